// The content of a view: groups, objects, moves, plots and screen aids.
#pragma once

#include <functional>
#include <vector>

#include "Math3D/Math3D.h"

class PortClass;

// Draws the current view's content after DrawPort loaded the matrices,
// extracted the frustum and stepped the move queue; clears g_needRedraw first.
// active: the view under the mouse, which also drags, lassos and picks.
void DrawWorld(int active, PortClass* view);

// The frame's work without GL: the mouse's world point, the group drag and
// animations, every object's position and visibility with incremental
// culling, the groups' in-view flags and the dragged object's drop point.
void WorldUpdate(int active);

// The mouse's point on the plane z = 0 through the live camera; a coordinate
// beyond 1e10, infinite, NaN or from a ray parallel to the plane gives 0.
Vec3f WorldMousePoint();

// One pass of the world drawing: whether it runs this frame and what it draws.
struct WorldPass {
    const char* name;
    std::function<bool(int active)> on;
    std::function<void(int active, PortClass* view)> draw;
};
// The passes in drawing order; tests replace a pass's draw with a recorder.
extern std::vector<WorldPass> g_worldPasses;
// The table as built in (tests put it back).
std::vector<WorldPass> WorldPassesDefault();

// Constants of the world pass, set by the GL start-up: the frame and handle
// colour of fixed groups; the label y offsets of the four label slots (slots
// 1 and 3 follow the label text size); the 2D overlay matrix over the
// viewport; the blend factors (source, destination) of inverted text.
extern float g_fixedGroupColor[4];
extern float g_labelOffsetY[4];
extern Mat4f g_overlayMatrix;
extern unsigned g_invertedTextBlend[2];
