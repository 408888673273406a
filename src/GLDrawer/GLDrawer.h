// The scene host and its frame.
#pragma once

#include <cstdint>

// Render pause: 1 while a popup, dialog or long operation is open.
extern int g_popupOpen;

// The request for the next frame, set by every operation that changes what is shown.
extern bool g_needRedraw;

// The standard object cell in scene units.
extern float g_cellWidth;
extern float g_cellHeight;

// Millisecond tick taken at the start of each drawn frame: the clock of every
// animation.  Differences are unsigned 32-bit, so a wrap-around is harmless.
extern uint32_t g_tickNow;
