// The group record: grid and boxes, membership, the slot and hit queries,
// sub-groups, the copy and the title.
#include <algorithm>
#include <array>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ClusterFixture.h"
#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"

using ::testing::HasSubstr;
using namespace clustertest;

using ClusterCopy = clustertest::Test;
using ClusterFlags = clustertest::Test;
using ClusterGrid = clustertest::Test;
using ClusterMembership = clustertest::Test;
using ClusterQueries = clustertest::Test;
using ClusterSubGroups = clustertest::Test;
using ClusterTitle = clustertest::Test;

namespace {

// Compares each bound with a tolerance of 1e-4 so float rounding in the layout arithmetic cannot
// fail a test; the expected array is ordered min x, min y, min z, max x, max y, max z.
void ExpectBox(const Box3f& b, std::array<float, 6> e)
{
    EXPECT_NEAR(b.minX, e[0], 1e-4);
    EXPECT_NEAR(b.minY, e[1], 1e-4);
    EXPECT_NEAR(b.minZ, e[2], 1e-4);
    EXPECT_NEAR(b.maxX, e[3], 1e-4);
    EXPECT_NEAR(b.maxY, e[4], 1e-4);
    EXPECT_NEAR(b.maxZ, e[5], 1e-4);
}

// Turns the slot's two corners into a Box3f so slot rectangles use the same ordered expectation
// and tolerance as boxes.
void ExpectSlot(const Slot& s, std::array<float, 6> e)
{
    ExpectBox(Box3f(s.x0, s.y0, s.z0, s.x1, s.y1, s.z1), e);
}

// Resets the four dirty flags and the global list flag so that the next call can be checked for
// exactly the flags it sets by itself.
void ClearFlags(ClusterClass* g)
{
    g->titleDirty = g->countsDirty = g->contentChanged = g->changed = false;
    g_clusterListDirty = false;
}

// The record's invariants for a regular group.
void ExpectConsistent(const ClusterClass* g, const char* where)
{
    // Labels any failure with the caller's stage, because this helper is called from several
    // points in the same test.
    SCOPED_TRACE(where);
    // lastSlot is -1 for a grid with no slots; anything lower would wrap n, so it is asserted
    // before n is formed.
    ASSERT_GE(g->lastSlot, -1);
    // n is the slot count: for example, lastSlot 8 gives the nine slots of a three by three grid.
    const size_t n = size_t(g->lastSlot + 1);
    ASSERT_EQ(g->slotRects.size(), n);
    ASSERT_EQ(g->slotObject.size(), n);
    ASSERT_EQ(g->slotVisible.size(), n);
    int occupied = 0;
    for (size_t s = 0; s < n; ++s) {
        const int o = g->slotObject[s];
        // Negative entries mark free slots and take no part in the reverse map.
        if (o < 0) continue;
        ++occupied;
        // Every occupied slot must be found in the reverse map, pointing back at the same slot.
        auto it = g->objectSlot.find(o);
        ASSERT_NE(it, g->objectSlot.end()) << "object " << o;
        EXPECT_EQ(it->second, int(s));
    }
    // The reverse direction: each map entry must lie inside the grid at a slot holding that
    // object, so together the two loops prove the maps are inverse.
    for (const auto& [o, s] : g->objectSlot) {
        ASSERT_GE(s, 0);
        ASSERT_LT(size_t(s), n);
        EXPECT_EQ(g->slotObject[size_t(s)], o);
    }
    // A memberCount of -1 marks an emptied group, which must then have no occupied slot; otherwise
    // the count equals the occupied slots.
    if (g->memberCount == -1)
        EXPECT_EQ(occupied, 0);
    else
        EXPECT_EQ(g->memberCount, occupied);
}

}  // namespace

// Relayout marks the group changed when its left or bottom edge moved by a
// whole unit, also far beyond an int's range and at infinity.
TEST_F(ClusterGrid, RelayoutMarksAnEdgeThatMovedAWholeUnit)
{
    Start(2);
    struct Case {
        float from, to;
        bool changed;
    };
    // 0.25 to 0.75 stays inside one unit and 0.25 to 1.5 crosses one; the huge and infinite values
    // check that the whole-unit test still holds there, and infinity to infinity is no move.
    const Case cases[] = {
        {0.25f, 0.75f, false}, {0.25f, 1.5f, true}, {3e9f, 4e9f, true}, {-3e9f, -4e9f, true},
        {9e29f, 1.8e30f, true}, {5, INFINITY, true}, {INFINITY, INFINITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // A fresh group for each case keeps flags from one case out of the next.
        ClusterClass g(0, false);
        g.AddObjects({0, 1});
        // The first relayout sets the starting corner, and the flags are then cleared so only the
        // second relayout's effect is observed.
        g.Relayout(Vec3f(c.from, c.from, 0));
        ClearFlags(&g);
        // Relayout returns 0 in every case; only the changed flag differs.
        EXPECT_EQ(g.Relayout(Vec3f(c.to, c.to, 0)), 0);
        EXPECT_EQ(g.changed, c.changed);
    }
}

TEST_F(ClusterGrid, ColumnRuleAndBoxes)
{
    Start(20);
    // 0 or 1 member: one column and slot 0 one cell left of and below the corner, whatever lastSlot.
    for (int members : {0, 1}) {
        for (int extra : {0, 4}) {
            SCOPED_TRACE(testing::Message() << members << " members, last slot " << extra);
            ClusterClass g(0, false);
            // Grows lastSlot to extra without adding any member.
            for (int k = 0; k < extra; ++k) g.AppendSlot();
            // The one member goes into the last slot, so slot 0 stays free but is still laid out.
            if (members) g.AddObjectAt(3, extra);
            g.LayoutGrid();
            EXPECT_EQ(g.columns, 1);
            EXPECT_EQ(g.lastSlot, extra);
            ExpectSlot(g.slotRects[0], {-10, -10, 0, 0, 0, 0});
        }
    }

    // Seven objects: ceil(sqrt 7) = 3 columns, the third row padded with two free slots.
    ClusterClass g(0, false);
    // Cleared so that the changed check below reflects AddObjects alone.
    ClearFlags(&g);
    // AddObjects returns how many objects were added.
    EXPECT_EQ(g.AddObjects(Range(0, 7)), 7);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.lastSlot, 8);
    EXPECT_EQ(g.slotObject, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1, -1}));
    // Cells are 10 units and rows run downward: slot 0 is the top-left cell, slot 2 ends at the
    // group's position, and slot 6 starts the third row at y -30.
    ExpectSlot(g.slotRects[0], {-30, -10, 0, -20, 0, 0});
    ExpectSlot(g.slotRects[2], {-10, -10, 0, 0, 0, 0});
    ExpectSlot(g.slotRects[6], {-30, -30, 0, -20, -20, 0});
    ExpectSlot(g.slotRects[8], {-10, -30, 0, 0, -20, 0});
    // slotArea is the union of all nine cells.
    ExpectBox(g.slotArea, {-30, -30, 0, 0, 0, 0});
    EXPECT_TRUE(g.changed);  // one cell became three by three

    struct Look {
        bool colour;
        std::array<float, 6> content, handle;
    };
    const float mx = 3 * 21.0f / 512 * 10 * 256 / 235;
    // In the black-and-white look the content box grows by mx on every side and the handle moves
    // right and up by mx; the colour look keeps the slot area itself.
    const Look looks[] = {
        {true, {-30, -30, 0, 0, 0, 0}, {-2, 0, 0, 0, 2, 0}},
        {false, {-30 - mx, -30 - mx, 0, mx, mx, 0}, {mx - 2, mx, 0, mx, mx + 2, 0}},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.colour ? "colour look" : "black-and-white look");
        // The look is a global, so ComputeBoxes has to run again to pick it up.
        g_colorMode = look.colour;
        g.ComputeBoxes();
        ExpectBox(g.contentBox, look.content);
        ExpectBox(g.handleBox, look.handle);
        // Both looks keep the content box centred horizontally on the slot area, since the margin
        // is equal on left and right.
        EXPECT_FLOAT_EQ(g.contentBox.CentreX(), g.slotArea.CentreX());
    }
}

TEST_F(ClusterGrid, TitleBoxesStayCentredOnTheSlotArea)
{
    Start(10);
    ClusterClass g(0, false);
    // Both boxes are set before layout: the title box is 8 wide, the label box 4 wide.
    g.titleBox = Box3f(0, 0, 0, 8, 2, 0);
    g.labelBox = Box3f(5, 1, 0, 9, 3, 0);
    g.AddObjects(Range(0, 4));  // two by two
    // A two by two grid spans x -20..0 with centre -10, so the 8-wide title becomes -14..-6 and
    // the 4-wide label -12..-8; the y ranges are untouched.
    ExpectBox(g.titleBox, {-14, 0, 0, -6, 2, 0});
    ExpectBox(g.labelBox, {-12, 1, 0, -8, 3, 0});
}

TEST_F(ClusterMembership, EdgeCases)
{
    Start(10);
    {
        SCOPED_TRACE("removing the only member empties the group; the next object revives it");
        ClusterClass g(0, false);
        // With no requested slot (-1), the first member lands in slot 0.
        ASSERT_EQ(g.AddObject(4, false, false, -1), 0);
        // Removing the last member returns -2, unlike the -1 of a refusal, and leaves memberCount
        // at -1.
        EXPECT_EQ(g.RemoveObject(4), -2);
        EXPECT_EQ(g.memberCount, -1);
        // Cleared so the next lines can see that reviving the group sets the global list flag.
        g_clusterListDirty = false;
        EXPECT_EQ(g.AddObject(5, false, false, -1), 0);
        EXPECT_EQ(g.memberCount, 1);
        EXPECT_TRUE(g_clusterListDirty);
        ExpectConsistent(&g, "revived");
    }
    {
        SCOPED_TRACE("a free requested slot equal to lastSlot is taken");
        ClusterClass g(0, false);
        // ceil(sqrt 3) = 2 columns, so four slots in two rows.
        g.AddObjects({0, 1, 2});  // two columns, slot 3 pads the second row
        ASSERT_EQ(g.lastSlot, 3);
        // Slot 3 is free and equal to lastSlot, so the request is granted.
        EXPECT_EQ(g.AddObject(5, false, false, 3), 3);
        // With slot 3 now taken, the object goes after the last member and the grid grows to slot
        // 4.
        EXPECT_EQ(g.AddObject(6, false, false, 3), 4);  // occupied: after the last member
        ExpectConsistent(&g, "requested");
    }
    {
        SCOPED_TRACE("inserting before the object in the last slot grows the grid by one slot");
        ClusterClass g(0, false);
        g.AddObjects({7});
        ASSERT_EQ(g.lastSlot, 0);
        // In both insert cases here the return value equals the new lastSlot.
        EXPECT_EQ(g.InsertObjectBefore(8, 7, false), 1);
        EXPECT_EQ(g.lastSlot, 1);
        EXPECT_EQ(g.slotObject, (std::vector<int>{8, 7}));
        EXPECT_EQ(g.memberCount, 2);
        EXPECT_EQ(g.columns, 2);
        // Two columns, one row: slot 1 is now the cell that ends at the group's position.
        ExpectSlot(g.slotRects[1], {-10, -10, 0, 0, 0, 0});
        ExpectConsistent(&g, "inserted");
    }
    {
        SCOPED_TRACE("inserting in the middle moves the following slots, free ones too");
        ClusterClass g(0, false);
        g.AddObjects({0, 1, 2, 3});
        // Leaves slot 2 free between objects 1 and 3.
        g.RemoveObject(2);  // 0 1 - 3
        // Every slot from the anchor on moves one to the right, the free one too, so the grid
        // grows to five slots and the return is 4.
        EXPECT_EQ(g.InsertObjectBefore(9, 1, false), 4);
        EXPECT_EQ(g.slotObject[0], 0);
        EXPECT_EQ(g.slotObject[1], 9);
        EXPECT_EQ(g.slotObject[2], 1);
        EXPECT_EQ(g.slotObject[3], -1);
        EXPECT_EQ(g.slotObject[4], 3);
        ExpectConsistent(&g, "middle");
    }
}

TEST_F(ClusterMembership, SetGridRefusals)
{
    Start(10);
    ClusterClass g(0, false);
    g.AddObjects({0, 1, 2});  // slots 0..3, slot 3 free
    // Snapshots taken so each refusal can be shown to leave the grid unchanged.
    const auto before = g.slotObject;
    const int columns = g.columns;
    struct Case {
        int last, cols;
    };
    // (1, 2) would drop slot 2, which holds object 2; (-1, 2) would drop every slot; 0 and -3 are
    // columns below one. Each must print "SetGrid!" and change nothing.
    for (const Case& c : {Case{1, 2}, Case{3, 0}, Case{-1, 2}, Case{5, -3}}) {
        SCOPED_TRACE(testing::Message() << "SetGrid(" << c.last << ", " << c.cols << ")");
        ClearFlags(&g);
        testing::internal::CaptureStderr();
        g.SetGrid(c.last, c.cols);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("SetGrid!"));
        EXPECT_EQ(g.lastSlot, 3);
        EXPECT_EQ(g.columns, columns);
        EXPECT_EQ(g.slotObject, before);
        // A refused call sets no dirty flag.
        EXPECT_FALSE(g.titleDirty || g.countsDirty || g.contentChanged);
    }
    // Dropping free slots and growing are accepted and laid out row by row.
    ClearFlags(&g);
    // Dropping only the free slot 3 is accepted and marks title, counts and content dirty.
    g.SetGrid(2, 3);
    EXPECT_EQ(g.lastSlot, 2);
    EXPECT_TRUE(g.titleDirty && g.countsDirty && g.contentChanged);
    // With three columns, slots 0 to 2 form one row and slot 2 ends at the group's position.
    ExpectSlot(g.slotRects[2], {-10, -10, 0, 0, 0, 0});
    // Five slots in three columns: slot 4 is the second cell of the second row, x -20..-10 and y
    // -20..-10.
    g.SetGrid(4, 3);
    EXPECT_EQ(g.lastSlot, 4);
    ExpectSlot(g.slotRects[4], {-20, -20, 0, -10, -10, 0});  // the last row is not filled up
    ExpectConsistent(&g, "after SetGrid");
}

TEST_F(ClusterGrid, RemoveSlot)
{
    Start(10);
    g_camera.aspect = 4;  // five slots make one row, four slots too
    ClusterClass g(0, false);
    g.AddObjects({0, 1, 2, 3, 4});
    ASSERT_EQ(g.lastSlot, 4);
    // Frees slot 2, the one removed later.
    g.RemoveObject(2);

    // The last slot, an occupied slot and slots outside the grid stay.
    testing::internal::CaptureStderr();
    // 4 is the last slot, 1 is occupied, and -1 and 9 lie outside the grid; each returns -1 with
    // the grid unchanged.
    for (int slot : {4, 1, -1, 9}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(g.RemoveSlot(slot), -1);
        EXPECT_EQ(g.lastSlot, 4);
        EXPECT_EQ(g.slotObject, (std::vector<int>{0, 1, -1, 3, 4}));
    }
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("RemoveSlot! slot 1 holds object 1"));

    // Slots 3 and 4 become 2 and 3.
    EXPECT_EQ(g.RemoveSlot(2), 0);
    EXPECT_EQ(g.lastSlot, 3);
    EXPECT_EQ(g.slotObject, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(g.objectSlot.at(3), 2);
    EXPECT_EQ(g.objectSlot.at(4), 3);
    EXPECT_EQ(g.columns, 4);
    // Four columns in one row: slot 3 is now the cell ending at the group's position.
    ExpectSlot(g.slotRects[3], {-10, -10, 0, 0, 0, 0});
    ExpectConsistent(&g, "after RemoveSlot");

    // The only slot of a grid stays; a super group works on its inner group.
    ClusterClass one(1, false);
    // A grid whose only slot is slot 0 refuses to drop it.
    EXPECT_EQ(one.RemoveSlot(0), -1);
    // Built with true, the group keeps its objects in innerGroup, which the following lines
    // inspect.
    ClusterClass s(2, true);
    s.AddObject(5, false, false, -1);
    s.AddObject(6, false, false, -1);
    s.AddObject(7, false, false, -1);
    // The three objects fill inner slots 0 to 2; removing 5 frees slot 0.
    s.RemoveObject(5);
    ASSERT_EQ(s.innerGroup->lastSlot, 2);
    // RemoveSlot on the super group acts on the inner grid.
    EXPECT_EQ(s.RemoveSlot(0), 0);
    // Laid out again: three columns, the row filled up with a free slot.
    EXPECT_EQ(s.innerGroup->slotObject, (std::vector<int>{6, 7, -1}));
    EXPECT_EQ(s.innerGroup->objectSlot.at(7), 1);
}

TEST_F(ClusterMembership, ObjectIndicesOutsideTheTable)
{
    Start(5);
    ClusterClass g(0, false);
    g.AddObjects({0, 1});
    // Each of these indices is refused by every entry point, with -1, nullptr or an empty box.
    for (int bad : {-1, 5, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(g.AddObject(bad, true, false, -1), -1);
        EXPECT_EQ(g.AddObjectAt(bad, 1), -1);
        EXPECT_EQ(g.InsertObjectBefore(bad, 0, false), -1);
        EXPECT_EQ(g.InsertObjectBefore(3, bad, false), -1);
        EXPECT_EQ(g.RemoveObject(bad), -1);
        EXPECT_EQ(g.SlotOfObject(bad), -1);
        EXPECT_EQ(g.SlotRect(bad), nullptr);
        EXPECT_TRUE(g.ObjectBox(bad).IsEmpty());
    }
    // Slot indices just past either end of the grid give -1.
    EXPECT_EQ(g.ObjectInSlot(g.lastSlot + 1), -1);
    EXPECT_EQ(g.ObjectInSlot(-1), -1);
    // Objects that are not members: refused with a trace, the count never drifts.
    testing::internal::CaptureStderr();
    // 3 is a valid object that is not a member.
    EXPECT_EQ(g.RemoveObject(3), -1);
    // The anchor 3 is not a member, so inserting 4 before it is refused.
    EXPECT_EQ(g.InsertObjectBefore(4, 3, false), -1);
    EXPECT_EQ(g.SlotRect(3), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("RemoveObject!"));
    EXPECT_THAT(err, HasSubstr("InsertObjectBefore!"));
    // The refusals leave the member count and record untouched.
    EXPECT_EQ(g.memberCount, 2);
    EXPECT_TRUE(g.ObjectBox(3).IsEmpty());
    ExpectConsistent(&g, "after refusals");
}

// Random sequences of membership and grid edits on a regular group and on a
// super group's inner group keep the record consistent.
TEST_F(ClusterMembership, InvariantsHoldOverRandomEdits)
{
    const int objects = 40;
    Start(objects);
    g_baseGroupingShown = 1;
    ClusterClass* regular = NewGroup(false, "R");
    ClusterClass* super = NewGroup(true, "S");
    // One entry per group id; the loop below indexes it by g->id.
    ASSERT_EQ(g_clusterFirstObject.size(), 2u);
    ClusterClass* groups[] = {regular, super};
    std::set<int> members[2];
    // A fixed seed makes any failing sequence reproducible.
    ProjectSrand(20240611);
    auto rnd = [](int n) { return ProjectRand() % n; };
    // Picks an object in neither group, or -1 after 100 tries so the step is skipped.
    auto freeObject = [&]() {
        for (int tries = 0; tries < 100; ++tries) {
            const int o = rnd(objects);
            if (!members[0].count(o) && !members[1].count(o)) return o;
        }
        return -1;
    };
    // Picks a random member of group k from the model set, or -1 when it is empty.
    auto anyMember = [&](int k) {
        if (members[k].empty()) return -1;
        auto it = members[k].begin();
        std::advance(it, rnd(int(members[k].size())));
        return *it;
    };

    for (int step = 0; step < 3000; ++step) {
        const int k = rnd(2);
        ClusterClass* g = groups[k];
        // A super group's slots live in its inner group, so the slot ranges and invariants are
        // taken from there.
        ClusterClass* grid = g->isSuper ? g->innerGroup : g;
        const int op = rnd(6);
        if (op == 0) {
            const int o = freeObject();
            // The mouse position is randomised before each AddObject, over -50..9 on each axis.
            g_mouseWorld = Vec3f(float(rnd(60)) - 50, float(rnd(60)) - 50, 0);
            // The requested slot runs from -1 (none) to lastSlot + 1, one past the end; the model
            // set changes only when the add returns a slot.
            if (o >= 0 && g->AddObject(o, false, rnd(2) == 0, rnd(grid->lastSlot + 3) - 1) >= 0) members[k].insert(o);
        } else if (op == 1) {
            const int o = freeObject();
            if (o >= 0 && g->AddObjectAt(o, rnd(grid->lastSlot + 3) - 1) >= 0) members[k].insert(o);
        } else if (op == 2) {
            const int o = freeObject();
            const int before = anyMember(k);
            if (o >= 0 && before >= 0 && g->InsertObjectBefore(o, before, false) >= 0) members[k].insert(o);
        } else if (op == 3 || op == 4) {
            const int o = anyMember(k);
            // -2 (the group emptied) is still a removal, so only -1 counts as a refusal.
            if (o >= 0 && g->RemoveObject(o) != -1) members[k].erase(o);
        } else {
            // lastSlot from -1 to lastSlot + 2 and columns 0 to 4, so many calls are refusals,
            // which must leave the record intact.
            g->SetGrid(rnd(grid->lastSlot + 4) - 1, rnd(5));
        }
        ExpectConsistent(grid, g->isSuper ? "inner group" : "regular group");
        std::set<int> held;
        // The reverse map's keys must equal the model's member set.
        for (const auto& entry : grid->objectSlot) held.insert(entry.first);
        ASSERT_EQ(held, members[k]) << "step " << step;
        // The global first-object entry must track slot 0 of the grid, or -1 when the grid has no
        // slots.
        const int first = grid->slotObject.empty() ? -1 : grid->slotObject[0];
        ASSERT_EQ(g_clusterFirstObject[size_t(g->id)], first) << "step " << step;
        // Stops at the first failure instead of repeating it for thousands of steps.
        if (HasFailure()) break;
    }
}

TEST_F(ClusterQueries, SlotUnderMouseAndHitTests)
{
    Start(10);
    ClusterClass g(0, false);
    g.AddObjects(Range(0, 6));  // three columns, two rows
    ASSERT_EQ(g.columns, 3);
    // The position is the slot area's top-right corner, so cells span x 70..100 and y 30..50, in
    // 10-unit cells.
    g.position = Vec3f(100, 50, 0);
    struct Point {
        float x, y;
        int slot;
    };
    // For example, (85, 41) lies in x 80..90 and y 40..50, the middle of the top row, so slot 1;
    // (99.5, 35) is the right cell of the second row, slot 5.
    const Point points[] = {
        {70.01f, 49.99f, 0},  // just inside the top-left cell
        {99.99f, 49.99f, 2},  // top right
        {99.5f, 35.0f, 5},    // second row, right
        {85.0f, 41.0f, 1},
        {101.0f, 45.0f, -1},  // right of the slot area
        {70.0f, 45.0f, -1},   // on its left edge: strict
        {80.0f, 29.0f, -1},   // below it
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        g_mouseWorld = Vec3f(p.x, p.y, 0);
        EXPECT_EQ(g.SlotUnderMouse(), p.slot);
        // HitSlotArea must agree with SlotUnderMouse on every point.
        EXPECT_EQ(g.HitSlotArea(p.x, p.y), p.slot >= 0);
    }

    // Handle (-2, 0)-(0, 2): widened by a third of a cell left, right and up, not down.
    struct Hit {
        float dx, dy;
        bool hit;
    };
    // A third of a 10-unit cell is about 3.33: the edges become -5.33 on the left, 3.33 on the
    // right and 5.33 at the top, while y 0 itself misses.
    const Hit hits[] = {
        {-1, 1, true},  {-5.3f, 1, true}, {-5.4f, 1, false}, {3.3f, 1, true}, {3.4f, 1, false},
        {-1, 5.3f, true}, {-1, 5.4f, false}, {-1, -0.01f, false}, {-1, 0, false},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << "handle " << h.dx << ", " << h.dy);
        EXPECT_EQ(g.HitHandle(100 + h.dx, 50 + h.dy), h.hit);
    }
    ClusterClass super(1, true);
    super.position = Vec3f(100, 50, 0);
    // The same offset would hit a regular group's handle, but this super group reports no hit.
    EXPECT_FALSE(super.HitHandle(99, 50.1f));

    // Relative x -20..-10 and y 1..3 put the label at world x 80..90 and y 51..53.
    g.labelBox = Box3f(-20, 1, 0, -10, 3, 0);
    EXPECT_TRUE(g.HitLabel(85, 52));
    EXPECT_FALSE(g.HitLabel(90, 52));  // on the edge

    // Boxes of the cells are world boxes; a super group answers from its inner group.
    const Box3f cell = g.ObjectBox(4);
    EXPECT_FLOAT_EQ(cell.minX, 80);
    EXPECT_FLOAT_EQ(cell.maxY, 40);
    super.AddObject(7, false, false, -1);
    super.innerGroup->position = Vec3f(95, 45, 0.2f);
    EXPECT_EQ(super.SlotOfObject(7), 0);
    EXPECT_EQ(super.ObjectInSlot(0), 7);
    // Slot 0 starts 10 left of the inner group's x of 95.
    EXPECT_FLOAT_EQ(super.ObjectBox(7).minX, 85);
    EXPECT_EQ(super.ContentPosition(), Vec3f(95, 45, 0.2f));
    // The expected end matches animTo plus the inner group's offset from the super group, (95 -
    // 100, 45 - 50) = (-5, -5): 10 - 5 = 5 and 20 - 5 = 15; z is the inner depth offset 0.1 times
    // the camera's depth unit.
    super.animating = true;
    super.animTo = Vec3f(10, 20, 0);
    super.depthOffset = 0.0f;
    super.innerGroup->depthOffset = 0.1f;
    const Vec3f end = super.Position();
    EXPECT_FLOAT_EQ(end.x, 5);
    EXPECT_FLOAT_EQ(end.y, 15);
    EXPECT_FLOAT_EQ(end.z, 0.1f * g_camera.depthUnit);
}

TEST_F(ClusterSubGroups, RefusalsAndRemovalOrder)
{
    Start(10);
    g_groupByProperty = "Other";  // no shared names
    ClusterClass* top = NewGroup(true, "Top");
    ClusterClass* mid = NewGroup(true, "Mid");
    ClusterClass* low = NewGroup(true, "Low");
    ClusterClass* a = NewGroup(false, "A");
    // Builds the chain Top, then Mid, then Low.
    ASSERT_EQ(top->AddSubCluster(mid, false, false), 0);
    ASSERT_EQ(mid->AddSubCluster(low, false, false), 0);
    Mark();

    struct Refusal {
        const char* what;
        ClusterClass* host;
        ClusterClass* sub;
    };
    // Null, self, parent and ancestor would break the tree or form a cycle; a regular group cannot
    // host sub-groups.
    const Refusal refusals[] = {
        {"null", low, nullptr},      {"itself", low, low},         {"its parent", low, mid},
        {"an ancestor", low, top},   {"into a regular group", a, low},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.host->AddSubCluster(r.sub, true, true), -1);
    }
    // Refusals leave no journal record and no undo entry, even with both flags true.
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_EQ(top->subGroups, std::vector<ClusterClass*>{mid});
    EXPECT_EQ(mid->subGroups, std::vector<ClusterClass*>{low});
    EXPECT_TRUE(low->subGroups.empty());
    // IsDescendantOf is strict, so a group is not its own descendant, and it holds in one
    // direction only.
    EXPECT_FALSE(top->IsDescendantOf(top));
    EXPECT_FALSE(top->IsDescendantOf(low));
    EXPECT_TRUE(low->IsDescendantOf(top));
    // a does not hold low, and a null sub-group is refused.
    EXPECT_EQ(a->RemoveSubCluster(low, true), -1);
    EXPECT_EQ(top->RemoveSubCluster(nullptr, true), -1);

    // Adding a sub-group again only marks the way up changed.
    top->changed = mid->changed = false;
    // low is already under mid, so the call returns 0, writes nothing and marks mid and top
    // changed.
    EXPECT_EQ(mid->AddSubCluster(low, true, true), 0);
    EXPECT_TRUE(mid->changed && top->changed);
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(UndoEntries().isEmpty());

    // Journalled add and remove; the last entry fills the gap.
    ClusterClass* b = NewGroup(false, "B");
    ClusterClass* c = NewGroup(false, "C");
    Mark();
    for (ClusterClass* sub : {a, b, c}) low->AddSubCluster(sub, false, true);
    // Removing the first entry moves the last one, c, into its place, giving {c, b}; subIds mirror
    // the order.
    EXPECT_EQ(low->RemoveSubCluster(a, true), 0);
    EXPECT_EQ(low->subGroups, (std::vector<ClusterClass*>{c, b}));
    EXPECT_EQ(low->subIds, (std::vector<int>{c->id, b->id}));
    // For this super group memberCount counts its two remaining sub-groups.
    EXPECT_EQ(low->memberCount, 2);
    EXPECT_EQ(a->parent, nullptr);
    // Detached, a is top-level, and its full name is just the root separator plus its short name.
    EXPECT_EQ(a->FullName(), "\\A");
    EXPECT_EQ(Records(), (QStringList{
                             // The journal names the sub-group as it was found before the edit.
                             "CLUSTER_ADD \\Top\\Mid\\Low \\A",
                             "CLUSTER_ADD \\Top\\Mid\\Low \\B",
                             "CLUSTER_ADD \\Top\\Mid\\Low \\C",
                             "CLUSTER_MERGE >OUT< \\Top\\Mid\\Low\\A",
                         }));
    // Each add and each remove gives one undo entry.
    EXPECT_EQ(UndoEntries(), (QStringList{"add group", "add group", "add group", "remove group"}));
    // Undo takes A back in, then out of the group again.
    UndoGroupUndo();
    EXPECT_EQ(a->parent, low);
    EXPECT_EQ(a->FullName(), "\\Top\\Mid\\Low\\A");
    // The second undo reverses the latest add, that of C, leaving A and B as the two members.
    UndoGroupUndo();
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(low->memberCount, 2);
}

// Random nesting keeps counts, links, levels and full names in step.
TEST_F(ClusterSubGroups, InvariantsHoldOverRandomNesting)
{
    Start(10);
    g_groupByProperty = "Other";
    std::vector<ClusterClass*> groups;
    // The first five groups are super groups, the last five regular.
    for (int i = 0; i < 10; ++i) groups.push_back(NewGroup(i < 5, QString("G%1").arg(i)));
    ProjectSrand(77);
    for (int step = 0; step < 2000; ++step) {
        // Host and sub are drawn independently, so self, cycles, regular hosts and repeats all
        // occur; the record must stay consistent whether each call succeeds or is refused.
        ClusterClass* host = groups[size_t(ProjectRand() % 10)];
        ClusterClass* sub = groups[size_t(ProjectRand() % 10)];
        if (ProjectRand() % 3 == 0)
            host->RemoveSubCluster(sub, false);
        else
            host->AddSubCluster(sub, ProjectRand() % 2 == 0, false);
        for (ClusterClass* g : groups) {
            SCOPED_TRACE(g->FullName().toStdString());
            ASSERT_EQ(g->subIds.size(), g->subGroups.size());
            if (g->isSuper) {
                // For a super group, memberCount equals the number of sub-groups.
                ASSERT_EQ(size_t(g->memberCount), g->subGroups.size());
            }
            for (size_t k = 0; k < g->subGroups.size(); ++k) {
                // Each link needs a matching parent pointer, parentId and id entry.
                ASSERT_EQ(g->subGroups[k]->parent, g);
                ASSERT_EQ(g->subGroups[k]->parentId, g->id);
                ASSERT_EQ(g->subIds[k], g->subGroups[k]->id);
            }
            // Top-level groups are level 0, and each child is one level deeper than its parent.
            const int expectedLevel = g->parent ? g->parent->level + 1 : 0;
            ASSERT_EQ(g->level, expectedLevel);
            // The depth offset is 0.1 per level.
            ASSERT_FLOAT_EQ(g->depthOffset, float(g->level) * 0.1f);
            if (g->parent) {
                ASSERT_EQ(g->ParentFullName(), g->parent->FullName());
                ASSERT_EQ(g->FullName(), g->parent->FullName() + "\\" + g->shortName);
                // Exactly once, so repeated adds never duplicate a sub-group.
                ASSERT_TRUE(std::count(g->parent->subGroups.begin(), g->parent->subGroups.end(), g) == 1);
            } else {
                ASSERT_EQ(g->FullName(), "\\" + g->shortName);
            }
            // The inner group is one level deeper, and its full name repeats the group's short
            // name under the group.
            if (g->innerGroup) {
                ASSERT_EQ(g->innerGroup->level, g->level + 1);
                ASSERT_EQ(g->innerGroup->FullName(), g->FullName() + "\\" + g->shortName);
            }
        }
    }
}

TEST_F(ClusterCopy, AnimatingGroupsAndInnerGroups)
{
    Start(10);
    ClusterClass* g = NewGroup(false, "A");
    g->AddObjects({1, 2, 3});
    // The source is set up mid-animation and mid-drag, with its dirty flags cleared and a scaffold
    // entry attached.
    g->position = Vec3f(-40, -10, 0.5f);
    g->animating = true;
    g->animTo = Vec3f(-100, 20, 0);
    g->dragging = true;
    g->compacting = true;
    g->titleDirty = g->countsDirty = g->contentChanged = false;
    auto* entry = new ScaffEntry;
    g->scaffoldEntry = entry;

    auto* copy = new ClusterClass(*g);
    // The copy starts at the source's animation target, as if the animation had finished.
    EXPECT_EQ(copy->position, g->animTo);
    // Each cell keeps the source's world position, so relative rectangles shift by the position
    // difference: here +60 in x, -30 in y and +0.5 in z.
    for (int s = 0; s <= g->lastSlot; ++s) {
        const Slot& a = g->slotRects[size_t(s)];
        const Slot& b = copy->slotRects[size_t(s)];
        EXPECT_FLOAT_EQ(b.x0 + copy->position.x, a.x0 + g->position.x);
        EXPECT_FLOAT_EQ(b.y1 + copy->position.y, a.y1 + g->position.y);
        EXPECT_FLOAT_EQ(b.z0 + copy->position.z, a.z0 + g->position.z);
    }
    EXPECT_EQ(copy->slotObject, g->slotObject);
    EXPECT_EQ(copy->objectSlot, g->objectSlot);
    EXPECT_EQ(copy->FullName(), g->FullName());
    // Transient states are cleared, and all three dirty flags are set on the copy.
    EXPECT_FALSE(copy->animating || copy->dragging || copy->compacting || copy->animFirstStep);
    EXPECT_TRUE(copy->titleDirty && copy->countsDirty && copy->contentChanged);
    EXPECT_EQ(copy->dragStartPos, Vec3f(-123456, -132456, -123456));
    EXPECT_EQ(copy->animTo, Vec3f());
    // The scaffold entry is not carried over.
    EXPECT_EQ(copy->scaffoldEntry, nullptr);
    delete copy;
    EXPECT_EQ(entry->list, -1);  // not shared, so not freed with the copy (AddressSanitizer)
    // Detached from g before deletion so g no longer points at freed memory.
    g->scaffoldEntry = nullptr;
    ScaffListDelete(entry);

    // A super copy deep-copies its inner group and keeps the sub-group links until relinked.
    ClusterClass* s = NewGroup(true, "S");
    // s holds g as a sub-group and object 5 in its inner group.
    s->AddSubCluster(g, false, false);
    s->AddObject(5, false, false, -1);
    auto* superCopy = new ClusterClass(*s);
    ASSERT_NE(superCopy->innerGroup, nullptr);
    // The copy has its own inner group, whose parent is the copy.
    EXPECT_NE(superCopy->innerGroup, s->innerGroup);
    EXPECT_EQ(superCopy->innerGroup->parent, superCopy);
    EXPECT_EQ(superCopy->innerGroup->parentId, superCopy->id);
    EXPECT_EQ(superCopy->innerGroup->slotObject, s->innerGroup->slotObject);
    // Sub-group pointers and ids are copied as they are, and those sub-groups still name s as
    // their parent (checked below).
    EXPECT_EQ(superCopy->subGroups, s->subGroups);
    EXPECT_EQ(superCopy->subIds, s->subIds);
    // Deleting the copy frees neither s's inner group nor its sub-groups.
    delete superCopy;  // the source's inner group and sub-groups live on
    EXPECT_EQ(s->innerGroup->parent, s);
    EXPECT_EQ(s->ObjectInSlot(0), 5);
    EXPECT_EQ(g->parent, s);

    // A last slot below -1 becomes -1 with empty slot vectors.
    ClusterClass odd(3, false);
    // Forced below -1 without touching the slot vectors.
    odd.lastSlot = -5;
    ClusterClass oddCopy(odd);
    EXPECT_EQ(oddCopy.lastSlot, -1);
    EXPECT_TRUE(oddCopy.slotObject.empty() && oddCopy.slotRects.empty() && oddCopy.slotVisible.empty());
}

TEST_F(ClusterTitle, CountsAndNames)
{
    Start(20);
    ClusterClass* g = NewGroup(false, "Name");
    g->AddObjects(Range(0, 12));
    struct Case {
        std::vector<int> filtered, selected;
        const char* title;
    };
    // The title shows the member count, then ":filtered" when that count is nonzero, then
    // "/selected" when that count is nonzero.
    const Case cases[] = {
        {{1, 2, 3}, {4, 5}, "Name (12:3/2)"},
        {{}, {}, "Name (12)"},
        {{}, {7, 8}, "Name (12/2)"},
        {{9}, {}, "Name (12:1)"},
    };
    for (const Case& c : cases) {
        // Both global arrays are reset for each case.
        std::fill(g_objFiltered, g_objFiltered + g_objCount, 0);
        std::fill(g_objSelected, g_objSelected + g_objCount, 0);
        for (int o : c.filtered) g_objFiltered[o] = 1;
        for (int o : c.selected) g_objSelected[o] = 1;
        // Set so the refresh recomputes the counts and rebuilds the title.
        g->countsDirty = true;
        ClusterRefreshChangedTitles();
        EXPECT_EQ(g->title, c.title);
        EXPECT_FALSE(g->countsDirty || g->titleDirty);
    }
    // Label sizes: slot area 40 wide, 11 characters.
    const float l = std::min(6.7f, 40 / (11 * 0.8f));
    EXPECT_FLOAT_EQ(g->labelSize, std::min(g_camera.distance / 20, l));
    // Without a font the title has no extent and sits at the group's centre
    // (the boxes with a font: GLStartup_gltest.cpp).
    EXPECT_EQ(g->labelBox, Box3f(g->contentBox.CentreX(), 0, 0, g->contentBox.CentreX(), 0, 0));

    // No name, and newlines in the name.
    g->SetName("", false);
    g->BuildTitle();
    EXPECT_EQ(g->title, "No_Info (12:1)");
    // The newline becomes a space in the title.
    g->SetName("two\nlines", false);
    g->BuildTitle();
    EXPECT_EQ(g->title, "two lines (12:1)");

    // A super group: live sub-groups and their members plus the inner group's.
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* dead = NewGroup(false, "Dead");
    ClusterClass* small = NewGroup(false, "Small");
    small->AddObjects({12, 13});
    s->AddSubCluster(dead, false, false);
    s->AddSubCluster(small, false, false);
    // Dead is marked emptied after being added, so it no longer counts as live.
    dead->memberCount = -1;
    s->AddObject(14, false, false, -1);
    s->AddObject(15, false, false, -1);
    s->AddObject(16, false, false, -1);
    s->BuildTitle();
    // 1 matches the one live sub-group, Small; 5 matches its two objects plus the inner group's
    // three.
    EXPECT_EQ(s->title, "S (1/5)");
    // Dragged groups keep their title.
    s->dragging = true;
    // The name changes while dragging, but the title must not.
    s->SetName("T", false);
    s->BuildTitle();
    EXPECT_EQ(s->title, "S (1/5)");
}

TEST_F(ClusterFlags, MarkMovedAndSetInView)
{
    Start(4);
    ClusterClass* top = NewGroup(true, "Top");
    ClusterClass* a = NewGroup(false, "A");
    top->AddSubCluster(a, false, false);
    top->inView = false;
    // Setting a child in view sets its parent in view too.
    a->SetInView(true);
    EXPECT_TRUE(top->inView);
    // Clearing the parent does not reach the child.
    top->SetInView(false);
    EXPECT_TRUE(a->inView);  // only the way up

    g_sceneBounds = Box3f(-100, -100, 0, 100, 100, 0);
    g_sceneBoundsValid = true;
    // Marks the group, its sub-group and its inner group; all lie strictly inside the bounds, so
    // the bounds stay valid.
    top->MarkMoved(true);
    EXPECT_TRUE(top->moved && a->moved && top->innerGroup->moved);
    EXPECT_TRUE(g_sceneBoundsValid);  // strictly inside
    a->position = Vec3f(105, 0, 0);
    // x 105 is past the bound at 100, so the scene bounds are invalidated.
    a->MarkMoved(true);
    EXPECT_FALSE(g_sceneBoundsValid);
    // false clears the mark on the whole tree.
    top->MarkMoved(false);
    EXPECT_FALSE(top->moved || a->moved || top->innerGroup->moved);
}

TEST_F(ClusterQueries, MembersOfAGroupTree)
{
    Start(12);
    ClusterClass* s = NewGroup(true, "S");
    ClusterClass* a = NewGroup(false, "A");
    ClusterClass* b = NewGroup(false, "B");
    s->AddSubCluster(a, false, false);
    s->AddSubCluster(b, false, false);
    a->AddObjects({1, 2, 3});
    b->AddObjects({4});
    s->AddObject(5, false, false, -1);
    s->AddObject(6, false, false, -1);
    // a keeps 1 and 3, and the slot of 2 becomes free.
    a->RemoveObject(2);
    // The inner group's objects first, then each sub-group's in slot order.
    EXPECT_EQ(s->CollectObjects(), (QVector<int>{5, 6, 1, 3, 4}));

    // Whole numbers: each view time added to a truncated running sum.
    g_objViewTime[1] = 1.6f;
    g_objViewTime[3] = 2.7f;
    g_objViewTime[4] = 10.9f;
    g_objViewTime[5] = 4.0f;
    g_objViewTime[6] = 5.0f;
    EXPECT_EQ(a->MeanViewTime(), 1);  // int(int(1.6) + 2.7) / 2
    // One member: int(10.9) = 10.
    EXPECT_EQ(b->MeanViewTime(), 10);
    // The super mean weights each part by its member count: a's 1 twice, b's 10 once, the inner
    // group's int(4 + 5) / 2 = 4 twice, giving 20 / 5 = 4.
    EXPECT_EQ(s->MeanViewTime(), (2 * 1 + 1 * 10 + 2 * 4) / 5);

    // 3 lies in a, 5 in the inner group, and 4 in b.
    g_objFiltered[3] = g_objFiltered[5] = 1;
    g_objSelected[4] = 1;
    s->CountMembers();
    // s counts over its whole tree; a counts only its own members.
    EXPECT_EQ(s->filteredCount, 2);
    EXPECT_EQ(s->selectedCount, 1);
    EXPECT_EQ(a->filteredCount, 1);

    // Sub-groups recursively, not the inner group (its caller handles it).
    g_objSelected[4] = 0;
    // Selected through ObjectSelect, so the selection order list holds them too.
    for (int obj : {1, 3, 4, 5}) ObjectSelect(obj);
    s->DeselectMembers();
    for (int obj : {1, 3, 4}) EXPECT_EQ(g_objSelected[obj], 0) << obj;
    EXPECT_EQ(g_objSelected[5], 1);
    // Only the inner group's object stays in the selection order.
    EXPECT_EQ(g_selOrder, std::vector<int>{5});
    // Hiding follows the same rule: sub-group members are hidden, the inner group's object 5 is
    // not.
    s->SetObjectsHidden(true);
    for (int obj : {1, 3, 4}) EXPECT_EQ(g_objHidden[obj], 1);
    EXPECT_EQ(g_objHidden[5], 0);
}
