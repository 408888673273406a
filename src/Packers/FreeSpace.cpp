/*
 * Finds free rectangles between occupied boxes in three passes over the shared g_freeGrid and
 * g_freeRects. FindFreeSpace truncates the boxes to ints and marks their cells occupied on a grid
 * spanning their bounding box. It then runs seeding, overlap resolution and merging, in that
 * order. Seeding grows rectangles from free 2 by 2 blocks and may overlap earlier ones, resolution
 * carves each overlap out of the lower-quality rectangle, and merging joins edge neighbours into
 * squarer ones. Dropped rectangles stay in the list as invalid boxes until FindFreeSpace filters
 * them out and shifts the rest back by the grid offset.
 */
#include "Packers/FreeSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sirelmain/Diagnostics.h"

// FindFreeSpace resets both at its start, so each call begins from an empty grid and list.
FreeSpaceGrid g_freeGrid;
std::vector<FreeBox> g_freeRects;

namespace {

// Coordinates beyond this cannot come from a sane layout and would not
// survive the conversion to int.
constexpr float MAX_COORD = 1073741824.0f;   // 2^30

// Strict comparisons: rectangles that only share an edge line or a corner do not count as
// overlapping.
bool StrictOverlap(const FreeBox& a, const FreeBox& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Contains(const FreeBox& outer, const FreeBox& inner)
{
    return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 && inner.y1 <= outer.y1;
}

bool CellFree(int r, int c) { return g_freeGrid.At(r, c) == -1; }

// Row r over columns c0..c1: every cell free / no cell occupied.
bool RowFree(int r, int c0, int c1)
{
    for (int c = c0; c <= c1; ++c)
        if (g_freeGrid.At(r, c) != -1) return false;
    return true;
}

// Unlike RowFree, cells already claimed by an earlier rectangle (n > 0) pass; only occupied cells
// (0) stop the extension.
bool RowNoOccupied(int r, int c0, int c1)
{
    for (int c = c0; c <= c1; ++c)
        if (g_freeGrid.At(r, c) == 0) return false;
    return true;
}

// Column c over rows r0..r1.
bool ColFree(int c, int r0, int r1)
{
    for (int r = r0; r <= r1; ++r)
        if (g_freeGrid.At(r, c) != -1) return false;
    return true;
}

bool ColNoOccupied(int c, int r0, int r1)
{
    for (int r = r0; r <= r1; ++r)
        if (g_freeGrid.At(r, c) == 0) return false;
    return true;
}

// Appended at the end of g_freeRects, where the loops that read list.size() on each pass still
// reach them.
void AppendPieces(const std::vector<FreeBox>& pieces, size_t from)
{
    for (size_t k = from; k < pieces.size(); ++k) g_freeRects.push_back(pieces[k]);
}

}  // namespace

// Invalidated boxes fail on every axis; a box with a zero-length side still counts as valid.
bool FreeBoxValid(const FreeBox& b) { return b.x1 >= b.x0 && b.y1 >= b.y0 && b.z1 >= b.z0; }

void FreeBoxInvalidate(FreeBox& b)
{
    b.x0 = b.y0 = b.z0 = 999999;
    b.x1 = b.y1 = b.z1 = -999999;
}

float FreeBoxQuality(const FreeBox& b)
{
    // w * h / e with e = long side / short side is the short side squared.
    // Taken exactly: the rounded quotient can make two equal qualities
    // compare unequal, and merging then swaps two rectangles for ever.
    const int64_t w = int64_t(b.x1) - b.x0;
    const int64_t h = int64_t(b.y1) - b.y0;
    // A 6 by 2 box scores 4 and a 4 by 4 box scores 16. The int64 differences keep wide coordinate
    // spans from overflowing.
    if (w <= 0 || h <= 0) return 0.0f;
    const int64_t s = std::min(w, h);
    return float(s * s);
}

std::vector<FreeBox> RectSubtract(const FreeBox& a, const FreeBox& b)
{
    std::vector<FreeBox> pieces;
    // Max is treated as exclusive here, so pieces with zero width or height are dropped, and a b
    // that covers all of a yields no pieces.
    auto keep = [&pieces](int x0, int y0, int x1, int y1) {
        if (x1 - x0 > 0 && y1 - y0 > 0) pieces.push_back(FreeBox{x0, y0, 0, x1, y1, 0});
    };
    // Example: a (0,0)-(10,10) minus b (3,4)-(6,7) gives (0,0)-(3,10), (3,0)-(6,4), (3,7)-(6,10)
    // and (6,0)-(10,10).
    keep(a.x0, a.y0, std::min(b.x0, a.x1), a.y1);
    keep(std::max(b.x0, a.x0), a.y0, std::min(a.x1, b.x1), std::min(b.y0, a.y1));
    keep(std::max(b.x0, a.x0), std::max(b.y1, a.y0), std::min(a.x1, b.x1), a.y1);
    keep(std::max(b.x1, a.x0), a.y0, a.x1, a.y1);
    return pieces;
}

void FreeSpaceSeedRects()
{
    const int H = g_freeGrid.H;
    const int W = g_freeGrid.W;
    int r = 0;
    int c = 0;
    // Scans column by column, then row by row. Only a 2 by 2 block of free cells starts a
    // rectangle, so a free strip one cell wide never seeds one of its own.
    while (c < W) {
        if (r + 1 < H && c + 1 < W && CellFree(r, c) && CellFree(r + 1, c) && CellFree(r, c + 1) &&
            CellFree(r + 1, c + 1)) {
            int r0 = r, c0 = c, re = r + 1, ce = c + 1;
            // Free cells only: diagonally, along x, along y.
            while (re + 1 < H && ce + 1 < W && CellFree(re + 1, ce + 1) && RowFree(re + 1, c0, ce) &&
                   ColFree(ce + 1, r0, re)) {
                ++re;
                ++ce;
            }
            while (re + 1 < H && RowFree(re + 1, c0, ce)) ++re;
            while (ce + 1 < W && ColFree(ce + 1, r0, re)) ++ce;
            // Then also across earlier rectangles, never across occupied cells.
            while (c0 - 1 >= 0 && ColNoOccupied(c0 - 1, r0, re)) --c0;
            while (ce + 1 < W && ColNoOccupied(ce + 1, r0, re)) ++ce;
            while (r0 - 1 >= 0 && RowNoOccupied(r0 - 1, c0, ce)) --r0;
            while (re + 1 < H && RowNoOccupied(re + 1, c0, ce)) ++re;

            // Widened by one cell so it reaches onto the occupied cells around it.
            g_freeRects.push_back(FreeBox{std::max(r0 - 1, 0), std::max(c0 - 1, 0), 0, std::min(re + 1, H - 1),
                                          std::min(ce + 1, W - 1), 0});
            // n is the new rectangle's position + 1, so it never clashes with free (-1) or
            // occupied (0).
            const int32_t n = int32_t(g_freeRects.size());
            for (int cc = c0; cc <= ce; ++cc)
                for (int rr = r0; rr <= re; ++rr) g_freeGrid.At(rr, cc) = n;
            // Cells only ever leave the free state, so every seed the scan
            // has passed stays refused: it goes on in the seed's own column,
            // below the rows the rectangle now covers there.
            r = re;
            continue;
        }
        if (++r >= H) {
            r = 0;
            ++c;
        }
    }
}

void FreeSpaceResolveOverlaps()
{
    std::vector<FreeBox>& list = g_freeRects;
    // The list grows while this runs: appended pieces are later compared as j against this i and
    // then visited as i themselves.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!FreeBoxValid(list[i])) continue;
        FreeBox ri = list[i];
        for (size_t j = i + 1; j < list.size(); ++j) {
            FreeBox rj = list[j];
            if (!FreeBoxValid(rj) || !StrictOverlap(ri, rj)) continue;
            FreeBox cut{std::max(ri.x0, rj.x0), std::max(ri.y0, rj.y0), 0,
                        std::min(ri.x1, rj.x1), std::min(ri.y1, rj.y1), 0};
            // The lower-quality rectangle loses the common part, and on a tie the later one, rj,
            // does. Example: ri 10 by 2 (quality 4) against rj 4 by 4 (16) cuts ri.
            if (FreeBoxQuality(rj) <= FreeBoxQuality(ri)) {
                std::vector<FreeBox> pieces = RectSubtract(rj, cut);
                if (pieces.empty()) {
                    FreeBoxInvalidate(list[j]);
                } else {
                    list[j] = pieces[0];
                    AppendPieces(pieces, 1);
                }
            } else {
                std::vector<FreeBox> pieces = RectSubtract(ri, cut);
                if (pieces.empty()) {
                    FreeBoxInvalidate(ri);
                    // Nothing of ri is left, so no later j needs comparing; the invalidated box is
                    // written back below.
                    break;
                }
                ri = pieces[0];
                AppendPieces(pieces, 1);
            }
        }
        list[i] = ri;
    }
}

bool FreeSpaceNeighbours(int index, std::vector<int>& neighbours, std::vector<int>& sides)
{
    neighbours.clear();
    sides.clear();
    const FreeBox k = g_freeRects[size_t(index)];
    for (size_t j = 0; j < g_freeRects.size(); ++j) {
        if (int(j) == index) continue;
        const FreeBox& n = g_freeRects[j];
        if (!FreeBoxValid(n)) continue;
        // Closed test: rectangles that merely touch, even at a corner, pass here, and the side
        // comes from the first shared edge line, y before x.
        if (!(n.x1 >= k.x0 && k.x1 >= n.x0 && n.y1 >= k.y0 && k.y1 >= n.y0)) continue;
        int side = 0;
        if (k.y0 == n.y1) side = 1;
        else if (k.y1 == n.y0) side = 2;
        else if (k.x0 == n.x1) side = 3;
        else if (k.x1 == n.x0) side = 4;
        if (side == 0) continue;
        neighbours.push_back(int(j));
        sides.push_back(side);
    }
    return !neighbours.empty();
}

void FreeSpaceMerge()
{
    std::vector<FreeBox>& list = g_freeRects;
    std::vector<int> neighbours;
    std::vector<int> sides;
    for (size_t i = 0; i < list.size(); ++i) {
        bool again = true;
        while (again) {
            again = false;
            if (!FreeBoxValid(list[i]) || !FreeSpaceNeighbours(int(i), neighbours, sides)) break;
            for (size_t k = 0; k < neighbours.size(); ++k) {
                const size_t ni = size_t(neighbours[k]);
                const FreeBox ri = list[i];
                const FreeBox n = list[ni];
                FreeBox u;
                // Sides 1 and 2 stack along y, so the union keeps the common x span and the joined
                // y span; sides 3 and 4 do the reverse.
                if (sides[k] <= 2)
                    u = FreeBox{std::max(ri.x0, n.x0), std::min(ri.y0, n.y0), 0,
                                std::min(ri.x1, n.x1), std::max(ri.y1, n.y1), 0};
                else
                    u = FreeBox{std::min(ri.x0, n.x0), std::max(ri.y0, n.y0), 0,
                                std::max(ri.x1, n.x1), std::min(ri.y1, n.y1), 0};
                // When the spans agree, the union is exact: i absorbs n, n is dropped, and with
                // again still false the work on i ends.
                if (Contains(u, ri) && Contains(u, n)) {
                    list[i] = u;
                    FreeBoxInvalidate(list[ni]);
                    break;
                }
                const float qu = FreeBoxQuality(u);
                // Example: ri (0,0)-(10,3) and n (2,3)-(8,6), both quality 9, give u (2,0)-(8,6)
                // with 36. ri leaves (0,0)-(2,3) in n's slot and (8,0)-(10,3) at the end, n leaves
                // nothing, and i becomes u.
                if (qu > FreeBoxQuality(ri) && qu > FreeBoxQuality(n)) {
                    std::vector<FreeBox> pieces = RectSubtract(ri, u);
                    std::vector<FreeBox> fromN = RectSubtract(n, u);
                    pieces.insert(pieces.end(), fromN.begin(), fromN.end());
                    if (pieces.empty()) {
                        FreeBoxInvalidate(list[ni]);
                    } else {
                        list[ni] = pieces[0];
                        AppendPieces(pieces, 1);
                    }
                    list[i] = u;
                    // i has grown, so its neighbours are searched again.
                    again = true;
                    break;
                }
            }
        }
    }
}

std::vector<FloatBox> FindFreeSpace(const std::vector<FloatBox>& boxes)
{
    g_freeRects.clear();
    g_freeGrid = FreeSpaceGrid();
    std::vector<FloatBox> out;
    if (boxes.empty()) return out;

    for (const FloatBox& b : boxes) {
        for (float v : b) {
            // Checked before converting, because int() of a non-finite or out-of-range float is
            // undefined.
            if (!std::isfinite(v) || std::fabs(v) > MAX_COORD) {
                DEBUG_TRACE("box coordinate not finite or too large\n");
                return out;
            }
        }
    }

    std::vector<FreeBox> ints;
    ints.reserve(boxes.size());
    // trunc rounds toward zero: 1.9 becomes 1, -1.9 becomes -1.
    for (const FloatBox& b : boxes)
        ints.push_back(FreeBox{int(std::trunc(b[0])), int(std::trunc(b[1])), int(std::trunc(b[2])),
                               int(std::trunc(b[3])), int(std::trunc(b[4])), int(std::trunc(b[5]))});
    int offX = ints[0].x0, offY = ints[0].y0, maxX = ints[0].x1, maxY = ints[0].y1;
    for (const FreeBox& b : ints) {
        offX = std::min(offX, b.x0);
        offY = std::min(offY, b.y0);
        maxX = std::max(maxX, b.x1);
        maxY = std::max(maxY, b.y1);
    }
    // Rows run along x, so h counts x cells and w counts y cells. Max coordinates are inclusive,
    // hence + 1; x from 2 to 5 gives h = 4.
    const int64_t h = int64_t(maxX) - offX + 1;
    const int64_t w = int64_t(maxY) - offY + 1;
    // Happens when the largest max x lies below the smallest min x, or likewise for y.
    if (h <= 0 || w <= 0) {
        DEBUG_TRACE("boxes enclose no cell\n");
        return out;
    }
    if (h * w > FREE_SPACE_MAX_CELLS) {
        DEBUG_TRACE("grid of %lld cells too large\n", static_cast<long long>(h * w));
        return out;
    }

    g_freeGrid.H = int(h);
    g_freeGrid.W = int(w);
    g_freeGrid.offX = offX;
    g_freeGrid.offY = offY;
    g_freeGrid.cells.assign(size_t(h * w), -1);
    // Boxes are inclusive at both ends; a box with max below min on an axis marks no cell.
    for (const FreeBox& b : ints)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) g_freeGrid.At(x - offX, y - offY) = 0;

    FreeSpaceSeedRects();
    FreeSpaceResolveOverlaps();
    FreeSpaceMerge();

    std::vector<FreeBox> kept;
    // Drops invalid boxes and maps rows back to x (plus offX) and columns to y (plus offY).
    for (FreeBox r : g_freeRects) {
        if (!FreeBoxValid(r)) continue;
        r.x0 += offX;
        r.x1 += offX;
        r.y0 += offY;
        r.y1 += offY;
        const int64_t area = int64_t(r.y1 - r.y0) * (r.x1 - r.x0);
        if (area > 100000) printf("big %4d\n", int(area));
        kept.push_back(r);
    }
    // From here g_freeRects holds only the valid, shifted rectangles, so positions no longer match
    // the numbers written into g_freeGrid.
    g_freeRects = kept;
    out.reserve(kept.size());
    for (const FreeBox& r : kept)
        out.push_back(FloatBox{float(r.x0), float(r.y0), 0.0f, float(r.x1), float(r.y1), 0.0f});
    return out;
}
