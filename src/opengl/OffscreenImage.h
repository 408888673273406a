// The one offscreen framebuffer that pictures of single objects are drawn
// into.  Both functions need the scene's GL context current.
#pragma once

#include <cstdint>

class QColor;

// The framebuffer and its colour (RGB8) and depth (32-bit float) textures, 0
// before the first creation; the size of the last creation, -1 at start.
extern uint32_t g_objImageFbo;
extern uint32_t g_objImageColorTexture;
extern uint32_t g_objImageDepthTexture;
extern int32_t g_objImageWidth;
extern int32_t g_objImageHeight;

// Makes the framebuffer w x h pixels, deleting the old one first; the same
// size again, or a side below 1, keeps the one there is.  Without GL nothing
// is made.
void FboInit(int32_t w, int32_t h);
// Draws the object (carbon in the foreground colour, on the background) into
// the framebuffer and copies the picture into out: w x h RGBA pixels, rows
// from the bottom up, alpha 255.  Refused (false, out untouched, one trace
// line) unless w x h is the framebuffer's size and it is complete.
bool FboRenderObject(int32_t obj, int32_t w, int32_t h, uint8_t* out, const QColor& foreground,
                     const QColor& background);
