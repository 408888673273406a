// The one offscreen framebuffer that pictures of single objects are drawn into.
#pragma once

#include <cstdint>

// Makes the framebuffer w x h pixels; the same size again, or a zero side,
// keeps the one there is.  Needs the scene's GL context current.
void FboInit(int32_t w, int32_t h);
