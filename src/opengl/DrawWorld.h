// The content of a view: groups, objects, moves, plots and screen aids.
#pragma once

class PortClass;

// Draws the current view's content after DrawPort loaded the matrices,
// extracted the frustum and stepped the move queue; clears g_needRedraw first.
void DrawWorld(int active, PortClass* view);
