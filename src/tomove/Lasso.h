// Lasso selection in the scene: while lasso mode is on, the left drag adds
// world points on the plane z = 0 and the selection follows the lasso.  It
// is free-hand or, with g_dOptions.rectangleLasso, a rectangle from the
// first point to the mouse.  Inside one object's cell it selects atoms.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The lasso is drawing (its select command is on).
extern bool g_lassoActive;
// The lasso as a closed polygon in world units on the plane z = 0: the first
// g_lassoCount points are in use and the last of them repeats the first.
extern std::vector<std::pair<float, float>> g_lassoPoints;
extern int g_lassoCount;
// Box of the points: minimum x, y, maximum x, y; empty (1e10, 1e10, -1e10, -1e10).
extern float g_lassoBounds[4];
// The selection the lasso toggles against, one entry per object.
extern std::vector<int> g_lassoBaseSelection;
// Dash pattern of the drawn lasso; it turns one bit per frame.
extern uint16_t g_lassoStipple;
// The object whose atoms the lasso selects, -1 none.
extern int g_atomSelObject;

// Lasso mode on; append keeps the present selection as the base, otherwise
// the selection is cleared.
void LassoStart(bool append);
// Adds the mouse world point g_mouseWorld.
void LassoAddPoint();
// The selection from the lasso: objects inside differ from the base.
void LassoSelect();
// Strictly inside the points' box and inside the polygon (even-odd).
bool LassoContains(float x, float y);
void LassoDraw();
// Lasso mode off, the lasso emptied, no pending group name.
void LassoClear();

// The even-odd test of a point against the lasso polygon, without the
// bounding-box test: odd crossings of the edges left of x on the horizontal
// line through y.  False with fewer than two points.
bool LassoContainsEvenOdd(float x, float y);
