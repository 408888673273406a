#include "tomove/Lasso.h"

#include <algorithm>

bool LassoContainsEvenOdd(float x, float y)
{
    const int n = std::min(g_lassoCount, int(g_lassoPoints.size()));
    if (n < 2) return false;
    bool inside = false;
    for (int k = 1; k < n; ++k) {
        auto lo = g_lassoPoints[size_t(k - 1)], hi = g_lassoPoints[size_t(k)];
        if (lo.second > hi.second) std::swap(lo, hi);
        // A horizontal edge never crosses: its x at y is undefined.
        if (y < lo.second || y > hi.second || lo.second == hi.second) continue;
        const float xAtY = (y - lo.second) / (hi.second - lo.second) * (hi.first - lo.first) + lo.first;
        if (x > xAtY) inside = !inside;
    }
    return inside;
}
