/*
 * Squeezes groups together and pushes neighbouring groups apart. Compact rebuilds a regular
 * group's slots without its free ones and records one undo step for it. For a super group,
 * CompactS packs the inner group and sub-groups with a tree packer. When a sub-group is fixed,
 * CompactSFixed treats the fixed ones as obstacles: it fills the free holes through PackIntoHole
 * and packs the rest beside them in compactRest. MakeRoomSolve computes pushes from repeated
 * pairwise overlap tests, and DoMakeRoom applies them inside one undo macro, either directly or as
 * animations. A SaneAspectScope keeps the camera aspect usable while a compaction runs.
 */
#include "Cluster/ClusterCompact.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <QString>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Packers/FreeSpace.h"
#include "Packers/PackTree.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace {

// The view's aspect made fit for the grid rule and the packers for the
// length of one compaction: a zero, negative, non-finite or extreme aspect
// would divide by zero, overflow or never let the shaping loop end.
class SaneAspectScope {
public:
    // Saves the camera aspect and replaces it with the sanitised value; the destructor puts the
    // saved one back. Compact and CompactS each hold one, so the inner scope saves and restores
    // the already sane value and the outer scope restores the real one.
    SaneAspectScope() : m_saved(g_camera.aspect) { g_camera.aspect = PackSaneAspect(m_saved); }
    ~SaneAspectScope() { g_camera.aspect = m_saved; }
    // Copying is refused so that only one object restores a given saved aspect.
    SaneAspectScope(const SaneAspectScope&) = delete;
    SaneAspectScope& operator=(const SaneAspectScope&) = delete;

private:
    float m_saved;
};

// A super group's frame is its slot area.
const Box3f& Frame(const ClusterClass* g) { return g->isSuper ? g->slotArea : g->contentBox; }

// Moves a group-relative box to world units by the group's position before merging it; an empty
// box is skipped, not translated.
void UnionAt(Box3f& into, const Box3f& box, const Vec3f& at)
{
    if (!box.IsEmpty()) BoxUnion(into, box.Translated(at));
}

// Title and frame in world units, with the handle when asked, and the plot
// panel of a regular group while group plots are shown when asked.
Box3f Footprint(const ClusterClass* g, bool withHandle, bool withPanel)
{
    // If title, frame and handle are all empty, the result stays empty and the callers skip that
    // sub-group.
    Box3f box = Box3f::Empty();
    UnionAt(box, g->titleBox, g->position);
    UnionAt(box, Frame(g), g->position);
    if (withHandle) UnionAt(box, g->handleBox, g->position);
    if (withPanel && g_groupPlotOn && !g->isSuper) {
        // The panel box is merged without translation, unlike the group-relative boxes above.
        const Box3f panel = GroupPlotPanelBox(g->id);
        if (!panel.IsEmpty()) BoxUnion(box, panel);
    }
    return box;
}


// The top of the title above the position.
float TitleTop(const ClusterClass* g) { return g->titleBox.IsEmpty() ? 0.0f : g->titleBox.maxY; }

// Round half away from zero.
double RoundAway(double v) { return v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5); }

// A cell count for the packers.  Outside -20000..20000 (NaN included) it is 0,
// with the trace line under `function` when one is given.
int CellCount(double cells, const char* function, int index)
{
    // Truncates toward zero, so 12.7 gives 12 cells and 25000 gives 0. NaN fails both comparisons
    // and also gives 0.
    if (cells >= -20000 && cells <= 20000) return int(cells);
    // Callers that pass a null function get the 0 without a trace line.
    if (function) DebugTrace(__FILE__, function, __LINE__, "coord too big %d\n", index);
    return 0;
}

// A fixed footprint on the grid of the free-space finder, one unit per cell,
// widened by one unit on the left and bottom and two on the right and top.
FloatBox FinderBox(const Box3f& b)
{
    // Example: minX 2.4 and maxX 5.6 give x0 = trunc(1.4) = 1 and a right edge of 1 + trunc(3.2 +
    // 3) = 7. trunc rounds toward zero, so a negative minX such as -2.4 gives trunc(-3.4) = -3.
    const float x0 = std::trunc(b.minX - 1);
    const float y0 = std::trunc(b.minY - 1);
    return FloatBox{x0, y0, 0, x0 + std::trunc(b.maxX - b.minX + 3), y0 + std::trunc(b.maxY - b.minY + 3), 0};
}

// Takes one unit off every x and y bound, which undoes the low-side widening of FinderBox. Indices
// follow the FloatBox{minX, minY, minZ, maxX, maxY, maxZ} order used above.
Box3f BackOneUnit(const FloatBox& b) { return Box3f(b[0] - 1, b[1] - 1, b[2], b[3] - 1, b[4] - 1, b[5]); }

}  // namespace

// ---------------------------------------------------------------- compaction

void ClusterClass::Compact(bool recursive, bool journal)
{
    // A hidden group is left untouched and nothing is journalled.
    if (hidden) return;
    // Nested compactions pass journal false, so one record, holding the full name and the
    // recursion flag as "1" or "0", stands for the whole tree.
    if (journal) LogWrite(LOG_CLUSTER_COMPACT, FullName(), recursive ? QStringLiteral("1") : QStringLiteral("0"));
    const SaneAspectScope aspect;
    // A running animation is finished at its end point before the slots are rebuilt, so Relayout
    // works from the final position.
    compacting = true;
    AnimateStop();
    if (isSuper) {
        CompactS(recursive);
    } else {
        // The old slot state is copied before anything changes, so the undo step can restore it.
        const std::vector<int> oldSlots = slotObject;
        const std::map<int, int> oldMap = objectSlot;
        const int oldLastSlot = lastSlot;
        const int oldColumns = columns;

        // The members keep their order in slots 0..n-1.
        std::vector<int> kept;
        kept.reserve(slotObject.size());
        for (int object : slotObject)
            if (object != -1) kept.push_back(object);
        // An emptied group keeps one free slot, so slotObject[0] below exists and lastSlot becomes
        // 0. Example: slots [5, -1, 7, -1] become [5, 7], with map {5:0, 7:1} and lastSlot 1.
        if (kept.empty()) kept.push_back(-1);
        slotObject = kept;
        objectSlot.clear();
        for (size_t s = 0; s < slotObject.size(); ++s)
            if (slotObject[s] != -1) objectSlot[slotObject[s]] = int(s);
        lastSlot = int(slotObject.size()) - 1;
        // Rectangles and visibility bits are resized to the new slot count before Relayout; any
        // added bits start false.
        slotRects.resize(slotObject.size());
        slotVisible.resize(slotObject.size(), false);
        Relayout(position);

        // Slot 0 holds -1 when the group is empty.
        SetFirstObject(slotObject[0]);
        // An inner group's slot state is undone through its super group.
        ClusterClass* owner = (id < 0 && parent && parent->innerGroup == this) ? parent : this;
        UndoPushClusterCompact(owner, oldLastSlot, lastSlot, oldColumns, columns, oldSlots, oldMap, slotObject,
                               objectSlot);
    }
    // Assigning through GroupFrameFlag also files the group with the registry, so the next frame
    // rebuilds its title and counts.
    titleDirty = true;
    countsDirty = true;
    // On the super path, CompactS has already cleared this flag.
    compacting = false;
}

void ClusterCompactAll(bool recursive)
{
    // One record covers the whole pass; each group below is compacted with journal false.
    LogWrite(LOG_COMPACT_ALL, QString(), QString());
    const int n = ClusterCountedGroups();
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = (*g_clusters)[size_t(id)];
        // Only top-level groups start a compaction; nested ones are reached through their super
        // group when recursive is set.
        if (!g || g->parentId >= 0 || g->parent) continue;
        // A super group with no sub-groups is still compacted when its inner group has members.
        const bool members =
            g->memberCount > 0 || (g->isSuper && g->innerGroup && g->innerGroup->memberCount > 0);
        if (members) g->Compact(recursive, false);
    }
    // Room is made only around the first group whose changed flag is raised. It uses mode 2, which
    // DoMakeRoom skips unless makeRoomOnGrow is set.
    for (int id = 0; id < n; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (g && g->changed) {
            DoMakeRoom(id, 2, 10);
            break;
        }
    }
}

// ---------------------------------------------------------------- super groups

void ClusterClass::CompactS(bool recursive)
{
    // This returns before the undo macro opens, so a refused call leaves no empty undo step.
    if (!isSuper || !innerGroup) return;
    ClusterClass* inner = innerGroup;
    const bool innerMembers = inner->memberCount > 0;
    if (memberCount < 1 && !innerMembers) return;
    const SaneAspectScope aspect;

    // Every return after this line must close the macro, as both the fixed-group exit and the end
    // of the method do.
    UndoMacroBegin(QStringLiteral("compact supergroup"));
    const bool anyFixed =
        std::any_of(subGroups.begin(), subGroups.end(), [](const ClusterClass* sub) { return sub && sub->fixed; });
    // CompactSFixed returns false only when no fixed sub-group has a visible footprint; the
    // ordinary packing below then runs instead.
    if (anyFixed && CompactSFixed()) {
        UndoMacroEnd();
        return;
    }

    Box3f innerBox = Box3f::Empty();
    if (innerMembers) {
        // The inner group is compacted first, so its measured box reflects its packed slots.
        inner->Compact(false, false);
        UnionAt(innerBox, inner->contentBox, inner->position);
    }
    // Smallest left and bottom edges of what was packed; FLT_MAX while nothing.
    float left = innerBox.IsEmpty() ? FLT_MAX : innerBox.minX;
    float bottom = innerBox.IsEmpty() ? FLT_MAX : innerBox.minY;

    if (memberCount > 0) {
        // Sub-groups are compacted before their footprints are measured, so the packer sizes them
        // after shrinking.
        if (recursive)
            for (ClusterClass* sub : subGroups)
                if (sub) sub->Compact(true, false);

        // A packing cell is 1/1.2 of a cell; the added 1 leaves some spacing.
        std::vector<int> sizes;
        std::vector<ClusterClass*> items;  // null: the inner group
        if (innerMembers) {
            // Sizes go in width/height pairs, one pair per items entry. Example: width 10 and cell
            // width 2 give trunc(10 × 1.2 / 2 + 1) = 7 packing cells.
            sizes.push_back(CellCount(std::trunc(double(innerBox.Width()) * 1.2 / g_cellWidth + 1),
                                      "ClusterClass::CompactS", -1));
            sizes.push_back(CellCount(std::trunc(double(innerBox.Height()) * 1.2 / g_cellHeight + 1),
                                      "ClusterClass::CompactS", -1));
            // The inner group's entry is null, so the placement loop skips it and it stays where
            // its own compaction left it.
            items.push_back(nullptr);
        }
        for (size_t k = 0; k < subGroups.size(); ++k) {
            ClusterClass* sub = subGroups[k];
            if (!sub) continue;
            // Animations are finished even for deleted or hidden sub-groups, which are then left
            // out of the packing.
            sub->AnimateStop();
            if (sub->memberCount < 0 || sub->hidden) continue;
            // The title is rebuilt first, so the footprint includes the current title box.
            if (sub->titleDirty) sub->BuildTitle();
            const Box3f fp = Footprint(sub, true, true);
            if (fp.IsEmpty()) continue;
            sizes.push_back(
                CellCount(std::trunc(double(fp.Width()) * 1.2 / g_cellWidth + 1), "ClusterClass::CompactS", int(k)));
            sizes.push_back(
                CellCount(std::trunc(double(fp.Height()) * 1.2 / g_cellHeight + 1), "ClusterClass::CompactS", int(k)));
            items.push_back(sub);
        }

        // Sorted order packs the same way every time: one try tells.
        std::vector<std::vector<int>> result;
        // The result is used only when packing succeeds in a single bin. Otherwise no sub-group
        // moves, and the frame below follows the inner group alone or stays as it was.
        if (PackTreeGrow(sizes, result, PackSaneAspect(g_camera.aspect), false, innerMembers) && result.size() == 1) {
            const std::vector<int>& bin = result[0];
            // The bin is a flat list of quadruples: item index, x cell, y cell and a fourth value
            // that is not read here.
            for (size_t r = 0; r + 3 < bin.size(); r += 4) {
                const int item = bin[r];
                if (item < 0 || size_t(item) >= items.size() || !items[size_t(item)]) continue;
                ClusterClass* sub = items[size_t(item)];
                const float x = float(bin[r + 1]);
                const float y = float(bin[r + 2]);
                const PackReach reach = ClusterPackReach(sub, true);
                // Packed cells are turned back into world units measured left and down from the
                // super group's corner. Example: x = 12 and cell width 2 give (10 + 1) × 2 = 22,
                // plus reach.right, so the footprint's edge rather than the position lands there.
                Vec3f target(position.x - ((x / 1.2f + 1) * g_cellWidth + reach.right),
                             position.y - ((y / 1.2f + 0.5f) * g_cellHeight + reach.top),
                             g_camera.depthUnit * sub->depthOffset);
                // Only positive anchor offsets move the target, pushing it further left or down.
                if (g_groupPlotOn && !sub->isSuper) {
                    const Vec3f a = GroupPlotPanelAnchor(sub->id);
                    if (a.x > 0) target.x -= a.x;
                    if (a.y > 0) target.y -= a.y;
                }
                // Placed without journalling; the Compact record already covers this move.
                sub->Place(target, false, true);

                // The footprint is measured again after the move, without the handle, to track the
                // lowest left and bottom edges reached.
                Box3f placed = Box3f::Empty();
                UnionAt(placed, sub->titleBox, sub->position);
                UnionAt(placed, Frame(sub), sub->position);
                if (g_groupPlotOn && !sub->isSuper) {
                    // The panel is moved to follow the group before its box is read.
                    GroupPlotFollowCluster(sub->id);
                    const Box3f panel = GroupPlotPanelBox(sub->id);
                    if (!panel.IsEmpty()) BoxUnion(placed, panel);
                }
                if (placed.IsEmpty()) continue;
                left = std::min(left, placed.minX);
                bottom = std::min(bottom, placed.minY);
            }
        }
    }
    compacting = false;

    // The frame reaches one cell beyond what was packed.  Nothing tracked (the
    // packer failed and the inner group is empty): the slot area stays.
    if (left < FLT_MAX && bottom < FLT_MAX && std::isfinite(left) && std::isfinite(bottom)) {
        const Box3f before = slotArea;
        // The frame's top-right stays at the position, because maxX and maxY are 0. Example:
        // position.x 100, left 60 and cell width 2 give minX = 60 − 2 − 100 = −42.
        slotArea = Box3f(left - g_cellWidth - position.x, bottom - g_cellHeight - position.y, 0, 0, 0, slotArea.maxZ);
        // Receives the old area, so the scene can update its bounds from the before and after
        // sizes.
        ClusterSceneBoundsResized(this, before);
    }
    // For a super group the content box is the same as the slot area.
    contentBox = slotArea;
    // Title and label keep their width and height and are recentred horizontally over the new slot
    // area.
    for (Box3f* box : {&titleBox, &labelBox}) {
        if (box->IsEmpty()) continue;
        const float width = box->Width();
        box->minX = (slotArea.minX + slotArea.maxX - width) * 0.5f;
        box->maxX = box->minX + width;
    }
    // The colour look's handle in both looks: the black-and-white one would be inverted.
    handleBox = Box3f(-0.5f * cellWidth, 0, 0, 0, 0.5f * cellHeight, 0);
    changed = true;
    // Raises changed on the ancestors as well, so each enclosing frame is revisited.
    if (parent) parent->MarkChangedUp();
    UndoMacroEnd();
}

// Fixed sub-groups, and then the inner group's content, become obstacles for the free-space
// finder. It returns true as soon as one fixed footprint exists, even when nothing else moves.
bool ClusterClass::CompactSFixed()
{
    std::vector<FloatBox> boxes;
    for (ClusterClass* sub : subGroups) {
        // Animations are finished before any position is read, for unfixed sub-groups too.
        if (!sub || sub->memberCount < 0 || sub->hidden) continue;
        sub->AnimateStop();
        if (!sub->fixed) continue;
        const Box3f fp = Footprint(sub, true, false);
        if (!fp.IsEmpty()) boxes.push_back(FinderBox(fp));
    }
    if (boxes.empty()) return false;
    // The inner content is an obstacle only once at least one fixed box exists.
    if (innerGroup && !innerGroup->contentBox.IsEmpty())
        boxes.push_back(FinderBox(innerGroup->contentBox.Translated(innerGroup->position)));

    // Indexed like subGroups; a set bit means the sub-group needs no further placement.
    std::vector<bool> placed(subGroups.size(), false);
    const std::vector<FloatBox> free = FindFreeSpace(boxes);

    // Back to world units; the block covers the fixed boxes and the holes.
    Box3f block = Box3f::Empty();
    std::vector<Box3f> rects;
    std::vector<bool> used;
    for (const FloatBox& f : free) {
        rects.push_back(BackOneUnit(f));
        BoxUnion(block, rects.back());
        // Holes narrower or shorter than one cell start as used, so neither pass below fills them.
        used.push_back(rects.back().Width() < g_cellWidth || rects.back().Height() < g_cellHeight);
    }
    // The block spans the holes and the obstacles, so compactRest treats them as one item.
    for (const FloatBox& b : boxes) BoxUnion(block, BackOneUnit(b));

    // Snug places: a hole one to two cells larger than the sub-group each way.
    for (size_t k = 0; k < subGroups.size(); ++k) {
        ClusterClass* sub = subGroups[k];
        // Skipped and fixed sub-groups count as placed, so later passes leave them where they are.
        if (!sub || sub->memberCount < 0 || sub->hidden || sub->fixed) {
            placed[k] = true;
            continue;
        }
        const Box3f fp = Footprint(sub, false, false);
        if (fp.IsEmpty()) continue;
        for (size_t r = 0; r < rects.size(); ++r) {
            if (used[r]) continue;
            const Box3f& rect = rects[r];
            const float sx = rect.Width() - fp.Width();
            const float sy = rect.Height() - fp.Height();
            // The comparisons are strict. With cell width 2, a 10-wide hole and a 7-wide footprint
            // leave slack 3, which fits; slack 2 or 4 does not.
            if (!(g_cellWidth < sx && sx < 2 * g_cellWidth && g_cellHeight < sy && sy < 2 * g_cellHeight)) continue;
            // Centred: the footprint's corner, not the position, goes half the slack in.
            const PackReach reach = ClusterPackReach(sub, false);
            // The first fitting hole in finder order is taken, and the move is journalled.
            sub->AnimateStart(sub->position,
                              Vec3f(rect.maxX - sx * 0.5f - reach.right, rect.maxY - sy * 0.5f - reach.top,
                                    g_camera.depthUnit * sub->depthOffset),
                              true);
            used[r] = true;
            placed[k] = true;
            break;
        }
    }

    // The other holes, one cell in from their edges.
    for (size_t r = 0; r < rects.size(); ++r) {
        if (used[r]) continue;
        const Box3f& rect = rects[r];
        const Box3f shrunk(rect.minX + g_cellWidth, rect.minY + g_cellHeight, rect.minZ, rect.maxX - g_cellWidth,
                           rect.maxY - g_cellHeight, rect.maxZ);
        // The hole is marked used whether or not anything was packed into it.
        if (shrunk.Width() >= g_cellWidth || shrunk.Height() >= g_cellHeight) PackIntoHole(shrunk, placed);
        used[r] = true;
    }

    // Whatever is still unplaced is packed beside the block.
    if (std::find(placed.begin(), placed.end(), false) != placed.end()) compactRest(block, placed);
    return true;
}

void ClusterClass::PackIntoHole(const Box3f& rect, std::vector<bool>& placed)
{
    std::vector<int> sizes;
    std::vector<size_t> items;  // sub-group positions
    for (size_t k = 0; k < subGroups.size() && k < placed.size(); ++k) {
        const ClusterClass* sub = subGroups[k];
        if (placed[k] || !sub || sub->memberCount < 0 || sub->hidden) continue;
        const Box3f fp = Footprint(sub, false, false);
        if (fp.IsEmpty()) continue;
        // Footprint cells are rounded and padded by one. Example: 5.5 wide with cell width 2 gives
        // RoundAway(2.75) + 1 = 4.
        sizes.push_back(CellCount(RoundAway(double(fp.Width()) / g_cellWidth) + 1, nullptr, 0));
        sizes.push_back(CellCount(RoundAway(double(fp.Height()) / g_cellHeight) + 1, nullptr, 0));
        items.push_back(k);
    }
    if (items.empty()) return;

    std::vector<std::vector<int>> result;
    // The hole's size in whole cells, truncated and floored at 0.
    const int binW = std::max(CellCount(std::trunc(double(rect.Width()) / g_cellWidth), nullptr, 0), 0);
    const int binH = std::max(CellCount(std::trunc(double(rect.Height()) / g_cellHeight), nullptr, 0), 0);
    PackTreeFixed(sizes, result, binW, binH, g_packRandomOrder);
    if (result.empty()) return;
    // Only items listed in the last bin move; the others stay unplaced and are left for
    // compactRest.
    const std::vector<int>& bin = result.back();
    for (size_t r = 0; r + 3 < bin.size(); r += 4) {
        const int item = bin[r];
        if (item < 0 || size_t(item) >= items.size()) continue;
        const size_t k = items[size_t(item)];
        ClusterClass* sub = subGroups[k];
        const PackReach reach = ClusterPackReach(sub, false);
        // Targets count cells left and down from the hole's top-right corner, and the reach keeps
        // the footprint inside.
        const Vec3f target(rect.maxX - (float(bin[r + 1]) * g_cellWidth + reach.right),
                           rect.maxY - float(bin[r + 2]) * g_cellHeight - reach.top,
                           g_camera.depthUnit * sub->depthOffset);
        sub->AnimateStart(sub->position, target, true);
        placed[k] = true;
    }
}

void ClusterClass::compactRest(const Box3f& block, const std::vector<bool>& placed)
{
    // The block goes first, so it keeps the corner; its own groups stay put.
    std::vector<int> sizes;
    std::vector<ClusterClass*> items;  // null: the block
    // With an empty block there is no block item. With one, its null entry is skipped below, so
    // the fixed and hole-placed groups stay put.
    const bool hasBlock = !block.IsEmpty();
    if (hasBlock) {
        sizes.push_back(
            CellCount(std::trunc(double(block.Width()) / g_cellWidth + 1), "ClusterClass::compactRest", -1));
        sizes.push_back(
            CellCount(std::trunc(double(block.Height()) / g_cellHeight + 1), "ClusterClass::compactRest", -1));
        items.push_back(nullptr);
    }
    for (size_t k = 0; k < subGroups.size(); ++k) {
        ClusterClass* sub = subGroups[k];
        if ((k < placed.size() && placed[k]) || !sub || sub->memberCount < 0 || sub->hidden) continue;
        const Box3f fp = Footprint(sub, false, false);
        if (fp.IsEmpty()) continue;
        sizes.push_back(
            CellCount(RoundAway(double(fp.Width()) / g_cellWidth) + 1, "ClusterClass::compactRest", int(k)));
        sizes.push_back(
            CellCount(RoundAway(double(fp.Height()) / g_cellHeight) + 1, "ClusterClass::compactRest", int(k)));
        items.push_back(sub);
    }

    // The tree packer ignores the size; random order gives a new packing per
    // try, sorted order the same one, so it stops at the first failure.
    const float packAspect = PackSaneAspect(g_camera.aspect);
    std::vector<std::vector<int>> result;
    bool packed = false;
    // s only limits the number of tries. Sorted order tries once; random order can try up to 1000
    // − s + 1 times, for example 991 tries when memberCount is 100.
    for (int s = int(std::sqrt(double(std::max(memberCount, 0))));; ++s) {
        result.clear();
        // Zero bins also count as success; then only the inner group is placed.
        packed = PackTreeGrow(sizes, result, packAspect, g_packRandomOrder, hasBlock) && result.size() <= 1;
        if (packed || !g_packRandomOrder || s >= 1000) break;
    }
    if (!packed) return;

    // The inner group is placed only after a successful packing.
    if (innerGroup && innerGroup->memberCount > 0) PlaceInnerGroup();
    if (result.empty()) return;
    const std::vector<int>& bin = result[0];
    for (size_t r = 0; r + 3 < bin.size(); r += 4) {
        const int item = bin[r];
        if (item < 0 || size_t(item) >= items.size() || !items[size_t(item)]) continue;
        ClusterClass* sub = items[size_t(item)];
        const PackReach reach = ClusterPackReach(sub, false);
        // Cells become world units from this group's corner, shifted one of its own cells left and
        // half a cell down. Depth here adds position.z, unlike CompactS.
        const Vec3f target(position.x - (float(bin[r + 1]) * g_cellWidth + reach.right) - cellWidth,
                           position.y - float(bin[r + 2]) * g_cellHeight - reach.top - 0.5f * cellHeight,
                           position.z + g_camera.depthUnit * sub->depthOffset);
        sub->AnimateStart(sub->position, target, true);
    }
}

// ---------------------------------------------------------------- making room

std::map<int, Vec3f> MakeRoomSolve(int group, int iterations)
{
    // Maps group ids to new positions for the groups to push aside; the given group itself is
    // never in the result.
    std::map<int, Vec3f> result;
    const ClusterClass* gi = ClusterGroupAt(group);
    // A missing or hidden group, or one without a frame, pushes nothing.
    if (!gi || gi->hidden) return result;
    const Box3f& frameI = Frame(gi);
    if (frameI.IsEmpty()) return result;

    // From the bottom of the content to the top of the title.
    const Vec3f centre(gi->position.x + (frameI.minX + frameI.maxX) / 2,
                       (gi->position.y + frameI.minY + gi->position.y + TitleTop(gi)) / 2,
                       gi->position.z + (frameI.minZ + frameI.maxZ) / 2);

    // box is the world footprint that the passes move; dir and the pushes are measured from the
    // centre of the given group.
    struct Part {
        const ClusterClass* g;
        int id;
        Box3f box;
        Vec3f dir;
        float pushX = 0, pushY = 0;
        bool moved = false;
    };
    std::vector<Part> parts;
    // Frame plus plot panel, with the top set to the title's top, replacing whatever the frame or
    // panel reached.
    auto takePart = [&](const ClusterClass* g, int id) {
        const Box3f& frame = Frame(g);
        if (frame.IsEmpty()) return;
        Box3f box = frame.Translated(g->position);
        if (g_groupPlotOn && !g->isSuper) {
            const Box3f panel = GroupPlotPanelBox(id);
            if (!panel.IsEmpty()) BoxUnion(box, panel);
        }
        box.maxY = g->position.y + TitleTop(g);
        parts.push_back(Part{g, id, box, Vec3f()});
    };
    const ClusterClass* parent = gi->parentId >= 0 ? (gi->parent ? gi->parent : ClusterGroupAt(gi->parentId)) : nullptr;
    // At top level, every live, visible top-level group takes part; inside a super group, only its
    // sub-groups do.
    if (gi->parentId < 0) {
        const int n = ClusterCountedGroups();
        for (int id = 0; id < n; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            if (g && (g == gi || (g->memberCount >= 0 && g->parentId < 0 && !g->hidden))) takePart(g, id);
        }
    } else if (parent) {
        for (const ClusterClass* sub : parent->subGroups)
            if (sub && (sub == gi || (sub->memberCount >= 0 && !sub->hidden))) takePart(sub, sub->id);
    }

    // Visiting order: nearest to group i first; equal distances keep their order.
    std::vector<float> length(parts.size());
    // Recomputes the direction from the centre and its squared length, which serves as the sort
    // key.
    auto direct = [&](size_t k) {
        const Box3f& b = parts[k].box;
        parts[k].dir = Vec3f((b.minX + b.maxX) / 2 - centre.x, (b.minY + b.maxY) / 2 - centre.y,
                             (b.minZ + b.maxZ) / 2 - centre.z);
        const Vec3f& d = parts[k].dir;
        length[k] = d.x * d.x + d.y * d.y + d.z * d.z;
    };
    std::vector<size_t> order(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        order[k] = k;
        direct(k);
    }
    auto sortOrder = [&]() {
        // Nearest first; stable, so parts at equal distance keep their order.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return length[a] < length[b]; });
    };
    sortOrder();

    const float cw = g_cellWidth;
    const float ch = g_cellHeight;
    // In each pass, every nearer part pushes each farther one it overlaps; the given group pushes
    // others but is never pushed.
    for (int it = 0; it < iterations; ++it) {
        for (size_t a = 0; a < order.size(); ++a) {
            const Part& s = parts[order[a]];
            for (size_t b = a + 1; b < order.size(); ++b) {
                Part& t = parts[order[b]];
                if (t.g == gi) continue;
                const Box3f& S = s.box;
                Box3f& T = t.box;
                // Touching edges count as overlap.
                if (!(S.minX <= T.maxX && S.maxX >= T.minX && T.maxY >= S.minY && S.maxY >= T.minY)) continue;
                double px = 0, py = 0;
                // A part lying strictly inside another is moved past its right edge by the overlap
                // plus half a cell.
                if (S.minX < T.minX && T.maxX < S.maxX && S.minY < T.minY && T.maxY < S.maxY) {
                    // Inside: out past the right edge.
                    px = double(S.maxX) - T.minX + cw / 2;
                } else {
                    // Near-zero direction components are replaced by ±0.001 before dividing; an
                    // exact 0 becomes −0.001.
                    double ux = double(t.dir.x) - s.dir.x;
                    double uy = double(t.dir.y) - s.dir.y;
                    const double uz = double(t.dir.z) - s.dir.z;
                    if (std::fabs(ux) < 0.001) ux = ux > 0 ? 0.001 : -0.001;
                    if (std::fabs(uy) < 0.001) uy = uy > 0 ? 0.001 : -0.001;
                    const double len = std::sqrt(ux * ux + uy * uy + uz * uz);
                    ux /= len;
                    uy /= len;
                    const double ox = std::fabs(double(std::min(S.maxX, T.maxX)) - std::max(S.minX, T.minX));
                    const double oy = std::fabs(double(std::min(S.maxY, T.maxY)) - std::max(S.minY, T.minY));
                    // The push goes along the axis with less overlap. Example: ox 3, oy 8, ux > 0
                    // and cell width 2 give px = 1 + 3 = 4, and py follows the direction's slope.
                    if (ox < oy) {
                        if (std::fabs(ux) < 0.001) {
                            py = uy * ox;
                        } else {
                            px = ux > 0 ? cw / 2 + ox : -ox - cw / 2;
                            py = uy * px / ux;
                        }
                    } else {
                        if (std::fabs(uy) < 0.001) {
                            px = ux * oy;
                        } else {
                            py = uy > 0 ? ch / 2 + oy : -oy - ch / 2;
                            px = ux * py / uy;
                        }
                    }
                }
                const double sq = px * px + py * py;
                if (!std::isfinite(sq)) continue;  // boxes beyond any sane extent
                // Pushes longer than 150 (150² = 22500) are scaled down to 150; a push of 300
                // becomes 150.
                if (sq > 22500) {
                    const double scale = 150 / std::sqrt(sq);
                    px *= scale;
                    py *= scale;
                }
                // Only 30% of each push is applied. The box moves at once, so later pairs in the
                // same pass see its new place.
                const float dx = float(0.3 * px);
                const float dy = float(0.3 * py);
                T.minX += dx;
                T.maxX += dx;
                T.minY += dy;
                T.maxY += dy;
                t.pushX += dx;
                t.pushY += dy;
                t.moved = true;
            }
        }
        // Directions and order are recomputed after every pass, because the boxes have moved.
        for (size_t k = 0; k < parts.size(); ++k) direct(k);
        sortOrder();
    }

    // The old position plus the push: the boxes' margins do not shift it.
    for (size_t k : order) {
        const Part& p = parts[k];
        if (!p.moved || p.g == gi) continue;
        result[p.id] = Vec3f(p.g->position.x + p.pushX, p.g->position.y + p.pushY,
                             g_camera.depthUnit * p.g->depthOffset);
    }
    return result;
}

void DoMakeRoom(int group, int mode, int iterations)
{
    // Pairwise pushing: too slow for many groups; the plot layout owns the places.
    if (g_clusterPlotOn || g_clusterCount > 500) return;
    if (!ClusterGroupAt(group)) {
        DEBUG_TRACE("DoMakeRoom!\n");
        return;
    }
    // Mode 1 follows a move and mode 2 a growth, each behind its option. Mode 0 always runs and
    // places groups immediately.
    if (mode == 1 && !g_dOptions.makeRoomAfterMove) return;
    if (mode == 2 && !g_dOptions.makeRoomOnGrow) return;
    // These moves are journalled: a replay applies the room the session made
    // from its records, whatever view the session had when it made it.
    if (mode != 0 && g_logReplaying) return;

    // Positions are captured by id before solving, so each animation starts where its group stands
    // now.
    std::vector<Vec3f> before;
    if (mode != 0) {
        const int n = ClusterCountedGroups();
        before.reserve(size_t(n));
        for (int id = 0; id < n; ++id) {
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            before.push_back(g ? g->position : Vec3f());
        }
    }
    const std::map<int, Vec3f> moves = MakeRoomSolve(group, iterations);
    // Nothing to push aside: no empty undo step either.
    if (moves.empty() || (moves.size() == 1 && moves.begin()->first == group)) return;

    // All the moves form one undo step.
    UndoMacroBegin(QStringLiteral("make room"));
    for (const auto& move : moves) {
        ClusterClass* g = ClusterGroupAt(move.first);
        // The given group is skipped, even though the solver leaves it out already.
        if (!g || move.first == group) continue;
        if (mode == 0)
            g->Place(move.second, false, true);
        else
            g->AnimateStart(size_t(move.first) < before.size() ? before[size_t(move.first)] : g->position,
                            move.second, true);
    }
    UndoMacroEnd();
}
