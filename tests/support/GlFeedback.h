// What GL draws, read back in feedback mode: the primitives in window
// coordinates with their colours.  A world-is-window view maps world units
// to window coordinates one to one, so tests compare vertices in world units.
#pragma once

#include <functional>
#include <vector>

#include "Math3D/Math3D.h"

struct FbVertex {
    Vec3f p;       // world position under FbWorldView, else window coordinates
    float rgba[4];
};

struct FbPrimitive {
    enum Kind { Point, Line, Polygon };
    Kind kind;
    std::vector<FbVertex> v;
};

// Viewport, projection and modelview such that a world point (x, y, z) with
// |x|, |y|, |z| < 500 lands at window (x + 500, y + 500) and depth z; the
// matrices are pushed, FbWorldViewEnd pops them.
void FbWorldView();
void FbWorldViewEnd();

// Runs draw in GL_FEEDBACK mode (3D and colour) and returns what it drew;
// under FbWorldView the positions are world positions.
std::vector<FbPrimitive> GlFeedback(const std::function<void()>& draw);

// The primitives of one kind.
std::vector<FbPrimitive> FbOfKind(const std::vector<FbPrimitive>& all, FbPrimitive::Kind kind);
