// The content of a view: groups, objects, moves, plots and screen aids.
#pragma once

#include "Math3D/Math3D.h"

class PortClass;

// Draws the current view's content after DrawPort loaded the matrices,
// extracted the frustum and stepped the move queue; clears g_needRedraw first.
void DrawWorld(int active, PortClass* view);

// Constants of the world pass, set by the GL start-up: the frame and handle
// colour of fixed groups; the label y offsets of the four label slots (slots
// 1 and 3 follow the label text size); the 2D overlay matrix over the
// viewport; the blend factors (source, destination) of inverted text.
extern float g_fixedGroupColor[4];
extern float g_labelOffsetY[4];
extern Mat4f g_overlayMatrix;
extern unsigned g_invertedTextBlend[2];
