// Finds the empty space between occupied boxes on a plane: a set of large,
// compact rectangles that do not overlap each other, touch the occupied
// boxes and lie inside their common bounding box.  Works on an integer
// occupancy grid whose unit the caller chooses.  The grid and the working
// list are process-wide: not reentrant, GUI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A box of six floats: min x, y, z, max x, y, z.
using FloatBox = std::array<float, 6>;

// Six ints, min x, y, z and max x, y, z, all inclusive.
struct FreeBox {
    int x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
};

inline bool operator==(const FreeBox& a, const FreeBox& b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.z0 == b.z0 && a.x1 == b.x1 && a.y1 == b.y1 && a.z1 == b.z1;
}
inline bool operator!=(const FreeBox& a, const FreeBox& b) { return !(a == b); }

bool FreeBoxValid(const FreeBox& b);
// Marks a box as dropped: min (999999, ...), max (-999999, ...).
void FreeBoxInvalidate(FreeBox& b);
// Area over elongation: a long thin rectangle scores low, a square the
// highest for its area.  0 for a rectangle without area.
float FreeBoxQuality(const FreeBox& b);

// Occupancy grid: row r runs along x, column c along y; cell (r, c) stands
// for the point (offX + r, offY + c).  -1 free, 0 occupied, n > 0 inside
// free rectangle number n (list position + 1).  Stored column by column, the
// order in which the seed scan reads it.
struct FreeSpaceGrid {
    int H = 0, W = 0, offX = 0, offY = 0;
    std::vector<int32_t> cells;

    int32_t& At(int r, int c) { return cells[size_t(c) * size_t(H) + size_t(r)]; }
    int32_t At(int r, int c) const { return cells[size_t(c) * size_t(H) + size_t(r)]; }
};

extern FreeSpaceGrid g_freeGrid;
extern std::vector<FreeBox> g_freeRects;

// Larger grids give no free rectangle (the boxes come from stored positions).
constexpr int64_t FREE_SPACE_MAX_CELLS = int64_t(1) << 24;

// The free rectangles between the boxes (z 0), in list order.  An empty
// input, a non-finite or huge coordinate or a grid above
// FREE_SPACE_MAX_CELLS gives an empty result.
std::vector<FloatBox> FindFreeSpace(const std::vector<FloatBox>& boxes);

// Inner steps, on g_freeGrid and g_freeRects.
void FreeSpaceSeedRects();
void FreeSpaceResolveOverlaps();
void FreeSpaceMerge();
// The valid rectangles sharing an edge line with rectangle index, with the
// side: 1 below along y, 2 above, 3 before along x, 4 after.
bool FreeSpaceNeighbours(int index, std::vector<int>& neighbours, std::vector<int>& sides);
// The pieces of a outside b: left, lower middle, upper middle, right; only
// pieces with positive width and height.
std::vector<FreeBox> RectSubtract(const FreeBox& a, const FreeBox& b);
