#include "Cluster/ClusterPacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QCoreApplication>
#include <QMultiMap>
#include <QString>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectTable.h"
#include "Packers/FreeRectPacker.h"
#include "Packers/FreeSpace.h"
#include "Packers/PackTree.h"
#include "Preferences/Options.h"
#include "PropListClass/TypedSort.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

ClusterPackingStats g_clusterPackingStats;

namespace {

// Above this many items the free-rectangle packer replaces the tree packer.
constexpr size_t TREE_MAX_INTS = 500;
// The start size s grows up to this value.
constexpr int LAST_SIZE = 1000;
// Footprints of more cells than this in one direction pack as 0.
constexpr float MAX_CELLS = 20000.0f;

using Bins = std::vector<std::vector<int>>;

ClusterClass* GroupAt(int id) { return (*g_clusters)[size_t(id)]; }

bool IsCandidate(const ClusterClass* g) { return g && g->memberCount >= 0 && g->parentId < 0 && !g->hidden; }

// Truncation towards zero that never leaves the int range: positions read
// from journals and layout files may be huge or not numbers.
int SafeTrunc(double v)
{
    if (!std::isfinite(v)) return 0;
    return int(std::max(-1e9, std::min(1e9, v)));
}

void UnionAt(Box3f& into, const Box3f& box, const Vec3f& at)
{
    if (!box.IsEmpty()) BoxUnion(into, box.Translated(at));
}

// Title and content box at the position, and the plot panel while group plots are shown.
Box3f Footprint(const ClusterClass* g)
{
    Box3f box = Box3f::Empty();
    UnionAt(box, g->titleBox, g->position);
    UnionAt(box, g->contentBox, g->position);
    if (g_groupPlotOn) {
        const Box3f panel = GroupPlotPanelBox(g->id);
        if (!panel.IsEmpty()) BoxUnion(box, panel);
    }
    return box;
}

// round(extent / cell) + 1, rounding half away from zero; a float result.
float CellCount(float extent, float cell)
{
    float v = extent / cell;
    v = v > 0 ? v + 0.5f : v - 0.5f;
    return std::trunc(v) + 1.0f;
}

// A cell size in -20000..20000, else 0 with a trace line under the caller's name.
int CheckedCells(float extent, float cell, const char* function, int id)
{
    const float v = CellCount(extent, cell);
    if (!(v >= -MAX_CELLS && v <= MAX_CELLS)) {
        DebugTrace(__FILE__, function, __LINE__, "coord too big %d\n", id);
        return 0;
    }
    return int(v);
}


float TitleHeight(const ClusterClass* g) { return g->titleBox.IsEmpty() ? 0.0f : g->titleBox.Height(); }

float PackDepth(const ClusterClass* g) { return g_camera.depthUnit * g->depthOffset; }

// A regular group's plot panel reaches right or up: the group moves away from it.
Vec3f PanelShifted(const ClusterClass* g, Vec3f target)
{
    if (g_groupPlotOn && !g->isSuper) {
        const Vec3f a = GroupPlotPanelAnchor(g->id);
        if (a.x > 0) target.x -= a.x;
        if (a.y > 0) target.y -= a.y;
    }
    return target;
}

// Target of a group packed at cell (x, y), relative to the corner `at`.
Vec3f CellTarget(const ClusterClass* g, int x, int y, float atX, float atY)
{
    const PackReach reach = ClusterPackReach(g, false);
    const Vec3f t(atX - (float(x) * g_cellWidth + reach.right), atY - float(y) * g_cellHeight - reach.top,
                  PackDepth(g));
    return PanelShifted(g, t);
}

// Fixed groups jump there; the others are animated.  Journalled and undoable.
void MoveTo(ClusterClass* g, const Vec3f& target)
{
    if (g->fixed)
        g->PlaceFixed(target, true, true);
    else
        g->AnimateStart(g->position, target, true);
}

// The content box standing at target: what the hidden-group column lines up against.
Box3f TargetContentBox(const ClusterClass* g, const Vec3f& target)
{
    const Box3f& c = g->contentBox;
    if (c.IsEmpty()) return Box3f(target.x, target.y, target.z, target.x, target.y, target.z);
    return Box3f(target.x - c.Width(), target.y - c.Height(), target.z - (c.maxZ - c.minZ), target.x, target.y,
                 target.z);
}

// Packing needs final positions: running animations end at once, unrecorded.
void FinishAnimations()
{
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (g && g->animating) g->AnimateStop();
    }
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (!g) continue;
        g->animating = false;
        g->animFirstStep = false;
    }
    if (g_groupPlotOn) GroupPlotRestorePanels();
}

// Whether ClusterStackHiddenGroups would move anything.
bool HiddenGroupsToStack()
{
    if (!g_dOptions.displayHidden) return false;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = GroupAt(id);
        if (g && g->hidden && g->parentId < 0) return true;
    }
    return false;
}

// The packing input of the candidates whose placed bit is clear.
struct PackInput {
    std::vector<int> sizes;      // w0, h0, w1, h1, ...
    std::vector<int> ids;        // group id per item, -1 for a block
};

PackInput CollectCandidates(const std::vector<bool>* placed, const char* checkedBy)
{
    PackInput in;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = GroupAt(id);
        if (!IsCandidate(g) || (placed && (*placed)[size_t(id)])) continue;
        const Box3f f = Footprint(g);
        int w, h;
        if (checkedBy) {
            w = CheckedCells(f.Width(), g_cellWidth, checkedBy, id);
            h = CheckedCells(f.Height(), g_cellHeight, checkedBy, id);
        } else {
            // Into a hole: a footprint too large for any hole simply does not fit.
            auto cells = [](float extent, float cell) {
                const float v = CellCount(extent, cell);
                return std::isfinite(v) && v <= 1e9f && v >= -1e9f ? int(v) : 1 << 30;
            };
            w = cells(f.Width(), g_cellWidth);
            h = cells(f.Height(), g_cellHeight);
        }
        in.sizes.push_back(w);
        in.sizes.push_back(h);
        in.ids.push_back(id);
    }
    return in;
}

// The tree packer's tries: the start size does not change what it does, so
// in sorted order a failure repeats itself and the first one ends the search.
bool TreeTries(const std::vector<int>& sizes, float aspect, int s, Bins& result)
{
    for (;;) {
        ++g_clusterPackingStats.tries;
        g_clusterPackingStats.size = s;
        if (PackTreeGrow(sizes, result, aspect, g_packRandomOrder, false) && result.size() <= 1) return true;
        if (!g_packRandomOrder || s >= LAST_SIZE) return false;
        ++s;
    }
}

// The free-rectangle packer's search for the first start size s whose bin of
// trunc(s x aspect) x s cells holds every item.  Sizes whose bin is smaller
// than the items' total area are skipped; each try stops once its first bin is
// full.  After a failed try the next size is estimated from how much of that
// bin was used, then a bisection between the largest failed and the smallest
// successful size follows: it finds the first fitting size whenever fitting
// grows with s, and a slightly larger one otherwise.  Past the last size, the
// try at the last size stands and only its first bin is used.
void FreeRectSearch(const std::vector<int>& sizes, float aspect, int s0, Bins& result)
{
    int widest = 0, tallest = 0;
    double total = 0;
    for (size_t k = 0; k + 1 < sizes.size(); k += 2) {
        widest = std::max(widest, sizes[k]);
        tallest = std::max(tallest, sizes[k + 1]);
        total += double(std::max(sizes[k], 0)) * double(std::max(sizes[k + 1], 0));
    }
    const int last = std::max(s0, LAST_SIZE);
    auto binW = [aspect](int s) { return std::max(0, SafeTrunc(std::trunc(float(s) * aspect))); };
    // The packer enlarges the bin to the widest and the tallest item.
    auto area = [&](int s) { return double(std::max(binW(s), widest)) * double(std::max(s, tallest)); };
    auto firstWithArea = [&](int from, double need) {
        int s = from;
        while (s < last && area(s) < need) ++s;
        return s;
    };

    FreeRectPacker packer;
    auto attempt = [&](int s, Bins& out) {
        ++g_clusterPackingStats.tries;
        return PackFreeRects(packer, sizes, out, binW(s), s, false, 1);
    };
    auto placedArea = [&](const Bins& bins) {
        double a = 0;
        if (bins.empty()) return a;
        for (size_t r = 0; r + 3 < bins[0].size(); r += 4) {
            const int item = bins[0][r];
            a += double(std::max(sizes[2 * size_t(item)], 0)) * double(std::max(sizes[2 * size_t(item) + 1], 0));
        }
        return a;
    };

    int lo = firstWithArea(s0, total);
    g_clusterPackingStats.size = lo;
    if (attempt(lo, result) || lo >= last) return;

    Bins trial;
    int hi = -1;
    int jump = 0;
    int failures = 0;
    while (hi < 0) {
        const double used = placedArea(result) / std::max(area(lo), 1.0);
        const double need = used > 0 ? total / used : total;
        // A full failed bin is used better than a bin that must hold
        // everything, so the estimate may fall short again and again; after
        // a few such steps the jumps double.
        jump = std::max(firstWithArea(lo + 1, need) - lo, ++failures > 6 ? 2 * jump : 1);
        const int next = std::min(last, lo + jump);
        const bool fits = attempt(next, trial);
        result.swap(trial);
        if (fits) {
            hi = next;
        } else {
            lo = next;
            if (lo >= last) {
                g_clusterPackingStats.size = lo;
                return;
            }
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (attempt(mid, trial)) {
            hi = mid;
            result.swap(trial);
        } else {
            lo = mid;
        }
    }
    g_clusterPackingStats.size = hi;
}

}  // namespace

PackReach ClusterPackReach(const ClusterClass* g, bool withHandle)
{
    const Box3f& frame = g->isSuper ? g->slotArea : g->contentBox;
    PackReach reach;
    for (const Box3f* box : {&frame, withHandle ? &g->handleBox : nullptr}) {
        if (!box || box->IsEmpty()) continue;
        reach.right = std::max(reach.right, box->maxX);
        reach.top = std::max(reach.top, box->maxY);
    }
    if (!g->titleBox.IsEmpty()) {
        reach.top = std::max(reach.top, g->titleBox.maxY);
        if (!frame.IsEmpty()) reach.right += float(std::max(0, SafeTrunc(double(frame.minX) - double(g->titleBox.minX))));
    }
    return reach;
}

void ClusterPacking(int /*unused*/)
{
    g_clusterPlotOn = false;
    FinishAnimations();

    const PackInput in = CollectCandidates(nullptr, "ClusterPacking");
    if (in.ids.empty()) return;

    const float aspect = PackSaneAspect(g_camera.aspect);
    const int s0 = int(std::sqrt(double(std::max(g_objCount, 0))));
    g_clusterPackingStats = ClusterPackingStats();
    Bins result;
    if (in.sizes.size() > TREE_MAX_INTS) {
        g_clusterPackingStats.freeRects = true;
        FreeRectSearch(in.sizes, aspect, s0, result);
    } else {
        TreeTries(in.sizes, aspect, s0, result);
    }

    // Only the first bin is laid out; groups of later bins stay where they are.
    const bool moves = !result.empty() && !result[0].empty();
    const bool macro = moves || HiddenGroupsToStack();
    if (macro) UndoMacroBegin(QCoreApplication::translate("", "reorganize groups"));
    std::vector<Box3f> boxes;
    if (moves) {
        const std::vector<int>& bin = result[0];
        for (size_t r = 0; r + 3 < bin.size(); r += 4) {
            const size_t item = size_t(bin[r]);
            ClusterClass* g = GroupAt(in.ids[item]);
            const Vec3f target = CellTarget(g, bin[r + 1], bin[r + 2], 0, 0);
            MoveTo(g, target);
            boxes.push_back(TargetContentBox(g, target));
        }
    }
    g_sceneBoundsValid = false;
    // Inside the macro, so one undo also brings the hidden groups back.
    ClusterStackHiddenGroups(boxes);
    if (macro) UndoMacroEnd();
    g_camera.fitRequest = 1;
}

void ClusterPackingFixed()
{
    g_clusterPlotOn = false;
    FinishAnimations();

    // Fixed footprints on a grid of half units, one unit of margin around.
    std::vector<FloatBox> fixedBoxes;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = GroupAt(id);
        if (!g || !g->fixed || g->parentId >= 0 || g->hidden) continue;
        if (g->isSuper && g->memberCount < 0 && (!g->innerGroup || g->innerGroup->memberCount <= 0)) continue;
        const Box3f f = Footprint(g);
        const float x0 = std::trunc(f.minX * 0.5f - 1);
        const float y0 = std::trunc(f.minY * 0.5f - 1);
        const float x1 = x0 + std::trunc((f.maxX - f.minX) * 0.5f + 3);
        const float y1 = y0 + std::trunc((f.maxY - f.minY) * 0.5f + 3);
        fixedBoxes.push_back({x0, y0, 0, x1, y1, 0});
    }

    if (fixedBoxes.size() < 2) {
        // One fixed group is packed like any other: it stays fixed and jumps
        // to its place (PlaceFixed), so its undo step can move it back.
        ClusterPacking(10);
        g_needRedraw = true;
        return;
    }

    UndoMacroBegin(QCoreApplication::translate("", "reorganize groups fixed"));
    std::vector<bool> placed(size_t(n), false);
    std::vector<FloatBox> free = FindFreeSpace(fixedBoxes);

    auto toWorld = [](const FloatBox& b) {
        return Box3f(b[0] * 2 - 2, b[1] * 2 - 2, b[2], b[3] * 2 - 2, b[4] * 2 - 2, b[5]);
    };
    Box3f block = Box3f::Empty();
    std::vector<Box3f> holes;
    std::vector<bool> used;
    for (const FloatBox& f : free) {
        const Box3f r = toWorld(f);
        BoxUnion(block, r);
        holes.push_back(r);
        used.push_back(r.Width() < g_cellWidth || r.Height() < g_cellHeight);
    }
    for (const FloatBox& f : fixedBoxes) BoxUnion(block, toWorld(f));

    // Snug places: a group with one to two cells of slack both ways is centred in a hole.
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (!IsCandidate(g) || g->fixed) {
            placed[size_t(id)] = true;
            continue;
        }
        const Box3f f = Footprint(g);
        for (size_t k = 0; k < holes.size(); ++k) {
            if (used[k]) continue;
            const Box3f& r = holes[k];
            const float sx = r.Width() - f.Width();
            const float sy = r.Height() - f.Height();
            if (!(g_cellWidth < sx && sx < 2 * g_cellWidth && g_cellHeight < sy && sy < 2 * g_cellHeight)) continue;
            // Centred: the footprint's corner, not the position, goes half the slack in.
            const PackReach reach = ClusterPackReach(g, false);
            const Vec3f target(r.maxX - sx * 0.5f - reach.right, r.maxY - sy * 0.5f - reach.top, PackDepth(g));
            MoveTo(g, PanelShifted(g, target));
            used[k] = true;
            placed[size_t(id)] = true;
            break;
        }
    }

    // The other holes, one cell inside their edges, take what fits.
    for (size_t k = 0; k < holes.size(); ++k) {
        if (used[k]) continue;
        const Box3f& r = holes[k];
        const Box3f shrunk(r.minX + g_cellWidth, r.minY + g_cellHeight, r.minZ, r.maxX - g_cellWidth,
                           r.maxY - g_cellHeight, r.maxZ);
        if (shrunk.Width() >= g_cellWidth || shrunk.Height() >= g_cellHeight) ClusterPackIntoHole(shrunk, placed);
        used[k] = true;
    }

    if (std::find(placed.begin(), placed.end(), false) != placed.end()) ClusterPackingRest(block, placed);
    UndoMacroEnd();
    g_needRedraw = true;
}

void ClusterPackIntoHole(const Box3f& rect, std::vector<bool>& placed)
{
    if (placed.size() < size_t(ClusterCountedGroups())) placed.resize(size_t(ClusterCountedGroups()), false);
    const PackInput in = CollectCandidates(&placed, nullptr);
    if (in.ids.empty()) return;
    Bins result;
    PackTreeFixed(in.sizes, result, SafeTrunc(double(rect.Width()) / double(g_cellWidth)),
                  SafeTrunc(double(rect.Height()) / double(g_cellHeight)), g_packRandomOrder);
    if (result.empty()) return;
    const std::vector<int>& bin = result.back();
    for (size_t r = 0; r + 3 < bin.size(); r += 4) {
        const size_t item = size_t(bin[r]);
        const int id = in.ids[item];
        ClusterClass* g = GroupAt(id);
        g->AnimateStart(g->position, CellTarget(g, bin[r + 1], bin[r + 2], rect.maxX, rect.maxY), true);
        placed[size_t(id)] = true;
    }
}

void ClusterPackingRest(const Box3f& block, std::vector<bool>& placed)
{
    g_clusterPlotOn = false;
    const int n = ClusterCountedGroups();
    if (placed.size() < size_t(n)) placed.resize(size_t(n), false);
    PackInput in = CollectCandidates(&placed, "ClusterPackingRest");
    // The block already arranged is one more item.  Not rounded: truncated;
    // however large, it must keep the others off the fixed groups.
    auto blockCells = [](float extent, float cell) {
        return std::max(0, SafeTrunc(std::trunc(double(extent) / double(cell) + 1)));
    };
    in.sizes.push_back(blockCells(block.Width(), g_cellWidth));
    in.sizes.push_back(blockCells(block.Height(), g_cellHeight));
    in.ids.push_back(-1);

    const float aspect = PackSaneAspect(g_camera.aspect);
    const int s0 = int(std::sqrt(double(std::max(g_objCount, 0))));
    g_clusterPackingStats = ClusterPackingStats();
    Bins result;
    TreeTries(in.sizes, aspect, s0, result);

    std::vector<Box3f> boxes(static_cast<size_t>(n), Box3f());
    bool blockMoved = false;
    Vec3f d;
    if (!result.empty()) {
        const std::vector<int>& bin = result[0];
        for (size_t r = 0; r + 3 < bin.size(); r += 4) {
            const size_t item = size_t(bin[r]);
            const int id = in.ids[item];
            if (id < 0) {
                // The block keeps its size; its top-right corner moves to the cell.
                const Vec3f corner(-(float(bin[r + 1]) * g_cellWidth), -(float(bin[r + 2]) * g_cellHeight), 0);
                d = Vec3f(block.maxX, block.maxY, block.maxZ) - corner;
                blockMoved = true;
                continue;
            }
            ClusterClass* g = GroupAt(id);
            const Vec3f target = CellTarget(g, bin[r + 1], bin[r + 2], 0, 0);
            MoveTo(g, target);
            boxes[size_t(id)] = TargetContentBox(g, target);
        }
    }
    if (blockMoved) {
        // The fixed groups and those already placed in the block follow it.
        for (int id = 0; id < n; ++id) {
            ClusterClass* g = GroupAt(id);
            if (!IsCandidate(g) || !placed[size_t(id)]) continue;
            Vec3f target;
            if (g->fixed) {
                target = g->position - d;
                g->PlaceFixed(target, true, true);
            } else if (g->animating) {
                target = g->animTo - d;
                g->AnimateStart(g->animFrom, target, true);
            } else {
                // Placed at once (animations off): its place is where it stands.
                target = g->position - d;
                g->AnimateStart(g->position, target, true);
            }
            boxes[size_t(id)] = TargetContentBox(g, target);
        }
    }
    g_sceneBoundsValid = false;
    ClusterStackHiddenGroups(boxes);
    g_camera.fitRequest = 1;
}

void ClusterStackHiddenGroups(const std::vector<Box3f>& boxes)
{
    if (!g_dOptions.displayHidden) return;
    float left = 0;
    bool any = false;
    for (const Box3f& b : boxes) {
        if (b.IsEmpty()) continue;
        left = any ? std::min(left, b.minX) : b.minX;
        any = true;
    }
    float y = 0;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (!g || !g->hidden || g->parentId >= 0) continue;
        y -= TitleHeight(g);
        MoveTo(g, Vec3f(left - g_cellWidth, y, 0));
    }
}

void ClusterPackingSorted(int key)
{
    g_clusterPlotOn = false;
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id)
        if (ClusterClass* g = GroupAt(id)) g->AnimateStop();
    if (g_groupPlotOn) GroupPlotRestorePanels();

    struct Item {
        int fw = 0, fh = 0, right = 0, top = 0;  // footprint size, its reach from the position
    };
    std::vector<Item> items(static_cast<size_t>(n));
    QMultiMap<QString, int> keyed;
    Box3f fixedBox = Box3f::Empty();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = GroupAt(id);
        if (!IsCandidate(g)) continue;
        if (g->fixed) {
            BoxUnion(fixedBox, Footprint(g));
            continue;
        }
        if (g->titleDirty) g->BuildTitle();
        QString text;
        switch (key) {
        case 0:
            text = g->shortName.isEmpty() ? g_noInfo : g->shortName;
            break;
        case 1:
            text = QString::number(g->memberCount);
            break;
        case 2:
            g->CountMembers();
            text = QString::number(g->selectedCount);
            break;
        case 3:
            g->CountMembers();
            text = QString::number(g->filteredCount);
            break;
        default:
            text = QString::number(double(g->MeanViewTime()), 'g', 6);
            break;
        }
        keyed.insert(text, id);
        const Box3f f = Footprint(g);
        Item& it = items[size_t(id)];
        it.fw = SafeTrunc(double(f.maxX) - double(f.minX));
        it.fh = SafeTrunc(double(f.maxY) - double(f.minY));
        const PackReach reach = ClusterPackReach(g, false);
        it.right = SafeTrunc(reach.right);
        it.top = SafeTrunc(reach.top);
    }
    if (keyed.isEmpty()) return;

    std::vector<int> order;
    SortTypedValues(keyed, order);
    if (key >= 1 && key <= 4) std::reverse(order.begin(), order.end());

    // Rows fill from the top down, left to right.
    const int count = int(order.size());
    const float aspect = PackSaneAspect(g_camera.aspect);
    const double colsWanted = std::trunc(std::ceil(std::sqrt(double(count) / double(aspect)))) * double(aspect);
    // At least one column, also in a very narrow view.
    const int c = std::max(1, SafeTrunc(colsWanted));
    const int t = int(float(count - 1) / float(c));
    const int rows = t + 1;
    auto colOf = [c](int k) { return k % c; };
    auto rowOf = [c, t](int k) { return t - k / c; };

    // Columns without a group count no width.
    std::vector<int> colW(size_t(c), 0), rowH(size_t(rows), 0);
    std::vector<int> widest(size_t(c), INT32_MIN), tallest(size_t(rows), INT32_MIN);
    for (int k = 0; k < count; ++k) {
        const Item& it = items[size_t(order[size_t(k)])];
        widest[size_t(colOf(k))] = std::max(widest[size_t(colOf(k))], it.fw);
        tallest[size_t(rowOf(k))] = std::max(tallest[size_t(rowOf(k))], it.fh);
    }
    for (int j = 0; j < c; ++j)
        if (widest[size_t(j)] != INT32_MIN) colW[size_t(j)] = SafeTrunc(double(widest[size_t(j)]) + g_cellWidth);
    for (int r = 0; r < rows; ++r)
        if (tallest[size_t(r)] != INT32_MIN) rowH[size_t(r)] = SafeTrunc(double(tallest[size_t(r)]) + g_cellHeight);
    std::vector<double> colX(size_t(c), 0), rowY(size_t(rows), 0);
    for (int j = 1; j < c; ++j) colX[size_t(j)] = colX[size_t(j - 1)] + colW[size_t(j - 1)];
    for (int r = 1; r < rows; ++r) rowY[size_t(r)] = rowY[size_t(r - 1)] + rowH[size_t(r - 1)];

    double ox = 0, oy = 0;
    if (!fixedBox.IsEmpty()) {
        // The grid's right edge two cells left of the fixed groups, centred on them vertically.
        const double H = rowY[size_t(t)] + rowH[size_t(t)];
        ox = 2.0 * g_cellWidth - fixedBox.minX + colW[size_t(c - 1)];
        oy = rowH[size_t(t)] - fixedBox.maxY + ((double(fixedBox.maxY) - fixedBox.minY) - H) * 0.5;
    }

    UndoMacroBegin(QCoreApplication::translate("", "Packing sorted"));
    std::vector<Box3f> boxes;
    for (int k = 0; k < count; ++k) {
        const int id = order[size_t(k)];
        ClusterClass* g = GroupAt(id);
        const Item& it = items[size_t(id)];
        const int col = colOf(k);
        const int row = rowOf(k);
        const int cx = SafeTrunc((colW[size_t(col)] - it.fw) * 0.5);
        const int cy = SafeTrunc((rowH[size_t(row)] - it.fh) * 0.5);
        const Vec3f target(float(colX[size_t(col)] + cx + it.fw - it.right - colX[size_t(c - 1)] - ox),
                           float(rowY[size_t(row)] + cy + it.fh - it.top - rowY[size_t(t)] - oy),
                           g->depthOffset);
        g->AnimateStart(g->position, target, true);
        boxes.push_back(TargetContentBox(g, target));
    }
    g_sceneBoundsValid = false;
    ClusterStackHiddenGroups(boxes);
    UndoMacroEnd();
    g_camera.fitRequest = 1;
}
