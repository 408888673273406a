// Lasso selection in the scene.
#pragma once

#include <utility>
#include <vector>

// The lasso is drawing (its select command is on).
extern bool g_lassoActive;
// The lasso as a closed polygon in world units on the plane z = 0: the first
// g_lassoCount points are in use and the last of them repeats the first.
extern std::vector<std::pair<float, float>> g_lassoPoints;
extern int g_lassoCount;
// The object whose atoms the lasso selects, -1 none.
extern int g_atomSelObject;

// The even-odd test of a point against the lasso polygon, without the
// bounding-box test: odd crossings of the edges left of x on the horizontal
// line through y.  False with fewer than two points.
bool LassoContainsEvenOdd(float x, float y);
