// The lasso's even-odd test of a point against its polygon.
#include <gtest/gtest.h>

#include "tomove/Lasso.h"

TEST(LassoEvenOdd, CountsCrossingsLeftOfThePoint)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> points;  // closed: the last repeats the first
        float x, y;
        bool inside;
    };
    // A U shape: its notch (x 1..2, y 1..3) is outside.
    const std::vector<std::pair<float, float>> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1},
                                                    {1, 1}, {1, 3}, {0, 3}, {0, 0}};
    const std::vector<std::pair<float, float>> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const Case cases[] = {
        {"inside the square", square, 2, 2, true},
        {"left of it", square, -1, 2, false},
        {"right of it", square, 5, 2, false},
        {"above it", square, 2, 5, false},
        {"in a leg of the U", u, 0.5f, 2, true},
        {"in the U's notch", u, 1.5f, 2, false},
        {"in the U's base", u, 1.5f, 0.5f, true},
        {"one point", {{1, 1}}, 1, 1, false},
        {"no points", {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        g_lassoPoints = c.points;
        g_lassoCount = int(c.points.size());
        EXPECT_EQ(LassoContainsEvenOdd(c.x, c.y), c.inside) << c.what;
    }
    // Only the points in use count.
    g_lassoPoints = square;
    g_lassoCount = 1;
    EXPECT_FALSE(LassoContainsEvenOdd(2, 2));
    g_lassoPoints.clear();
    g_lassoCount = 0;
}
