// Group packing: the free-packing, fixed, sorted and hidden-group layouts,
// their journal records and undo steps, and bad viewports.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <QUndoGroup>
#include <QUndoStack>

#include "ClusterFixture.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "Cluster/ClusterPacking.h"
#include "GLDrawer/GLDrawer.h"
#include "Packers/FreeRectPacker.h"
#include "Packers/PackTree.h"
#include "platform/Platform.h"

using namespace clustertest;

using ClusterPackingTest = clustertest::Test;
using ClusterPackingFixedTest = clustertest::Test;
using ClusterPackingSortedTest = clustertest::Test;
using ClusterStackHidden = clustertest::Test;
using ClusterPackingRecords = clustertest::Test;
using ClusterPackingViewport = clustertest::Test;

namespace {

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// n objects, default animations, sorted packing, no group plots.
void StartPacking(int objects)
{
    Start(objects);
    EaseTableFill();
    g_dOptions.animDuration = 1000;
    g_dOptions.noAnim = false;
    g_dOptions.noGroupAnim = false;
    g_dOptions.displayHidden = false;
    g_tickNow = 5000;
    g_packRandomOrder = false;
    g_groupPlotOn = false;
    g_clusterPlotOn = false;
    g_camera.depthUnit = 2;
    g_camera.fitRequest = 0;
    g_needRedraw = false;
}

// A group whose content box is cw x ch units below and left of its position,
// with a title tw wide and th high centred above it.
ClusterClass* BoxGroup(const QString& name, float cw, float ch, float tw = 0, float th = 0,
                       const Vec3f& pos = Vec3f(500, 500, 0))
{
    ClusterClass* g = NewGroup(false, name);
    g->slotArea = g->contentBox = Box3f(-cw, -ch, 0, 0, 0, 0);
    g->titleBox = Box3f(-cw / 2 - tw / 2, 0, 0, -cw / 2 + tw / 2, th, 0);
    g->titleDirty = false;
    g->countsDirty = false;
    g->position = pos;
    return g;
}

// A group whose footprint is exactly w x h cells (no title).
ClusterClass* CellGroup(const QString& name, int w, int h, const Vec3f& pos = Vec3f(500, 500, 0))
{
    return BoxGroup(name, float(w - 1) * g_cellWidth, float(h - 1) * g_cellHeight, 0, 0, pos);
}

// Every running animation ends on the next frame.
void Settle()
{
    g_tickNow += 5000;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->animating) G(id)->AnimateStep();
}

Box3f WorldFootprint(const ClusterClass* g)
{
    Box3f b = g->contentBox.Translated(g->position);
    BoxUnion(b, g->titleBox.Translated(g->position));
    return b;
}

bool Overlap(const Box3f& a, const Box3f& b)
{
    const float e = 1e-3f;
    return a.minX < b.maxX - e && b.minX < a.maxX - e && a.minY < b.maxY - e && b.minY < a.maxY - e;
}

// Pairs of the groups whose footprints overlap, as "i/j".
QStringList Overlaps(const std::vector<ClusterClass*>& groups)
{
    QStringList out;
    for (size_t i = 0; i < groups.size(); ++i)
        for (size_t j = i + 1; j < groups.size(); ++j)
            if (Overlap(WorldFootprint(groups[i]), WorldFootprint(groups[j])))
                out << QString("%1/%2").arg(groups[i]->id).arg(groups[j]->id);
    return out;
}

// The cell (x, y) whose target the group stands on, or (-1, -1) when its
// position is no packed target.
std::pair<int, int> PackedCell(const ClusterClass* g)
{
    const PackReach reach = ClusterPackReach(g, false);
    const float fx = -(g->position.x + reach.right) / g_cellWidth;
    const float fy = -(g->position.y + reach.top) / g_cellHeight;
    const int x = int(std::lround(fx));
    const int y = int(std::lround(fy));
    if (std::fabs(fx - float(x)) > 1e-3f || std::fabs(fy - float(y)) > 1e-3f || x < 0 || y < 0) return {-1, -1};
    return {x, y};
}

std::vector<ClusterClass*> AllGroups()
{
    std::vector<ClusterClass*> out;
    for (int id = 0; id < g_clusterCount; ++id) out.push_back(G(id));
    return out;
}

std::vector<Vec3f> Positions()
{
    std::vector<Vec3f> out;
    for (int id = 0; id < g_clusterCount; ++id) out.push_back(G(id)->position);
    return out;
}

// In the black-and-white look: the content box with the margins the grid
// code gives a grid of that slot area.
void LookMargins(ClusterClass* g)
{
    if (g_colorMode) return;
    const float mx = -g->slotArea.minX * 0.041015625f / 0.91796875f;
    const float my = -g->slotArea.minY * 0.041015625f / 0.91796875f;
    g->contentBox = Box3f(g->slotArea.minX - mx, g->slotArea.minY - my, 0, mx, my, 0);
}

// n groups of random footprints (titles wider or narrower than the content)
// at random places, drawn from the project generator, with the look's margins.
void RandomGroups(int n, uint32_t seed, float maxSide = 120)
{
    ProjectSrand(seed);
    auto unit = [] { return float(ProjectRand()) / 32767.0f; };
    for (int i = 0; i < n; ++i) {
        const float cw = 5 + unit() * (maxSide - 5);
        const float ch = 5 + unit() * (maxSide - 5);
        const float tw = unit() * 1.3f * maxSide;
        const float th = unit() * 8;
        LookMargins(
            BoxGroup(QString("G%1").arg(i), cw, ch, tw, th, Vec3f(unit() * 4000 - 2000, unit() * 4000 - 2000, 0)));
    }
}

const std::pair<bool, const char*> kLooks[] = {{true, "colour look"}, {false, "black-and-white look"}};

}  // namespace

// ---------------------------------------------------------------- ClusterPacking

TEST_F(ClusterPackingTest, OneCandidateEndsAtTheOriginCorner)
{
    StartPacking(4);
    // A title 46 wide over a content box 30 wide reaches 8 units beyond it on the left.
    ClusterClass* g = BoxGroup("A", 30, 20, 46, 7.5f, Vec3f(100, -40, 0));
    g->depthOffset = 0.25f;
    g_camera.depthUnit = 2;
    g_sceneBoundsValid = true;
    g_clusterPlotOn = true;
    ClusterPacking(10);
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_FALSE(g_sceneBoundsValid);
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_TRUE(g->animating);
    EXPECT_EQ(g->animTo, Vec3f(-8, -7.5f, 0.5f));
    Settle();
    EXPECT_EQ(g->position, Vec3f(-8, -7.5f, 0.5f));
}

TEST_F(ClusterPackingTest, NoCandidateChangesNothing)
{
    StartPacking(4);
    ClusterClass* hidden = CellGroup("H", 2, 2, Vec3f(7, 7, 0));
    hidden->hidden = true;
    ClusterClass* deleted = CellGroup("D", 2, 2, Vec3f(9, 9, 0));
    deleted->memberCount = -1;
    g_sceneBoundsValid = true;
    Mark();
    ClusterPacking(10);
    EXPECT_EQ(g_camera.fitRequest, 0);
    EXPECT_TRUE(g_sceneBoundsValid);
    EXPECT_EQ(hidden->position, Vec3f(7, 7, 0));
    EXPECT_EQ(deleted->position, Vec3f(9, 9, 0));
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_TRUE(Records().isEmpty());
}

// 1 to 300 groups of random footprints, in sorted and random order: the tree
// packer up to 250 groups, the free-rectangle packer from 251 on.  Every
// group ends on a packed cell target, no two footprints overlap, and in
// sorted order a second packing from other places gives the same layout.
TEST_F(ClusterPackingTest, RandomGroupsNeverOverlap)
{
    for (const auto& look : kLooks) {
        for (int n : {1, 2, 3, 10, 57, 180, 249, 250, 251, 252, 300}) {
            for (bool randomOrder : {false, true}) {
                SCOPED_TRACE(QString("%1 groups, %2, %3")
                                 .arg(n)
                                 .arg(randomOrder ? "random" : "sorted", look.second)
                                 .toStdString());
                StartPacking(n);
                g_colorMode = look.first;
                RandomGroups(n, uint32_t(n) * 7 + randomOrder);
                // Few objects: the free-rectangle packer searches from a small bin.
                g_objCount = n;
                g_packRandomOrder = randomOrder;
                ProjectSrand(99);
                ClusterPacking(50);
                EXPECT_EQ(g_clusterPackingStats.freeRects, n > 250);
                Settle();
                const std::vector<ClusterClass*> groups = AllGroups();
                for (const ClusterClass* g : groups) {
                    EXPECT_FALSE(g->animating) << g->id;
                    const std::pair<int, int> cell = PackedCell(g);
                    EXPECT_NE(cell.first, -1) << g->id << " at " << g->position.x << " " << g->position.y;
                    // The footprint lies in the cells it was packed into, which
                    // grow from the origin towards negative x and y; a truncated
                    // overhang may reach less than a unit beyond.
                    const Box3f f = WorldFootprint(g);
                    const float right = -float(cell.first) * g_cellWidth;
                    const float top = -float(cell.second) * g_cellHeight;
                    EXPECT_LT(f.maxX, right + 1.0f) << g->id;
                    EXPECT_LE(f.maxY, top + 1e-3f) << g->id;
                    EXPECT_GE(f.minX, right - float(std::lround(f.Width() / g_cellWidth) + 1) * g_cellWidth) << g->id;
                    EXPECT_GE(f.minY, top - float(std::lround(f.Height() / g_cellHeight) + 1) * g_cellHeight) << g->id;
                }
                EXPECT_EQ(Overlaps(groups), QStringList());
                if (randomOrder) continue;

                const std::vector<Vec3f> first = Positions();
                for (ClusterClass* g : groups) g->Place(g->position + Vec3f(300, -77, 0), false, false);
                ClusterPacking(50);
                Settle();
                EXPECT_EQ(Positions(), first);
            }
        }
    }
}

// The "Cluster" values of Debian's egfr.sdf (rdkit-data) give 40 groups.
// Member counts per value "1".."40", counted with RDKit's SD supplier
// (unsanitised, hydrogens kept, strict: all 365 records read).
TEST_F(ClusterPackingTest, EgfrGroupsNeverOverlap)
{
    const std::vector<int> counts = {9, 183, 12, 1, 2, 9, 7, 1, 26, 10, 1,  6, 2, 11, 2, 16, 1, 10, 2, 3,
                                     1, 3,   2,  1, 3, 1, 2, 4, 1,  2,  10, 1, 6, 2,  2, 1,  2, 1,  2, 4};
    int total = 0;
    for (int c : counts) total += c;
    ASSERT_EQ(total, 365);
    for (const auto& look : kLooks) {
        for (float aspect : {1.0f, 1.6f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << aspect << ", " << look.second);
            StartPacking(total);
            g_colorMode = look.first;
            g_camera.aspect = aspect;
            int next = 0;
            for (size_t i = 0; i < counts.size(); ++i) {
                ClusterClass* g = NewGroup(false, QString::number(i + 1));
                g->AddObjects(Range(next, next + counts[i]));
                next += counts[i];
                // A title box as wide as the name at the full title size.
                const float tw = float(g->shortName.size() + 6) * 5.0f;
                const float centre = g->contentBox.CentreX();
                g->titleBox = Box3f(centre - tw / 2, 0, 0, centre + tw / 2, 6.7f, 0);
            }
            ClusterPacking(10);
            Settle();
            const std::vector<ClusterClass*> groups = AllGroups();
            for (const ClusterClass* g : groups) EXPECT_NE(PackedCell(g).first, -1) << g->id;
            EXPECT_EQ(Overlaps(groups), QStringList());
            const std::vector<Vec3f> first = Positions();
            ClusterPacking(10);
            Settle();
            EXPECT_EQ(Positions(), first);
        }
    }
}

// Above 250 groups the start size is searched instead of tried one by one:
// it settles on the first size whose bin holds everything, as trying every
// size from trunc(sqrt(object count)) on does, in far fewer tries.
TEST_F(ClusterPackingTest, FreeRectangleSearchSettlesOnTheFirstFittingSize)
{
    struct Case {
        int groups, maxCells, objects;
        float aspect;
    };
    for (const Case& c : {Case{251, 30, 0, 1}, Case{300, 8, 90, 1.7f}, Case{400, 20, 2000, 1}, Case{520, 3, 5, 0.6f}}) {
        SCOPED_TRACE(QString("%1 groups up to %2 cells, aspect %3").arg(c.groups).arg(c.maxCells).arg(c.aspect).toStdString());
        StartPacking(4);
        ProjectSrand(uint32_t(c.groups));
        std::vector<int> sizes;
        for (int i = 0; i < c.groups; ++i) {
            sizes.push_back(1 + ProjectRand() % c.maxCells);
            sizes.push_back(1 + ProjectRand() % c.maxCells);
            CellGroup(QString("G%1").arg(i), sizes[sizes.size() - 2], sizes.back());
        }
        g_camera.aspect = c.aspect;
        int firstFit = -1;
        int linearTries = 0;
        FreeRectPacker packer;
        std::vector<std::vector<int>> result;
        for (int s = int(std::sqrt(double(c.objects)));; ++s) {
            ++linearTries;
            if (PackFreeRects(packer, sizes, result, int(float(s) * c.aspect), s, false) && result.size() == 1) {
                firstFit = s;
                break;
            }
        }
        g_objCount = c.objects;
        ClusterPacking(10);
        g_objCount = 4;
        EXPECT_EQ(g_clusterPackingStats.size, firstFit);
        EXPECT_LT(g_clusterPackingStats.tries, linearTries);
        EXPECT_LE(g_clusterPackingStats.tries, 12);
        Settle();
        for (const ClusterClass* g : AllGroups()) EXPECT_NE(PackedCell(g).first, -1) << g->id;
        EXPECT_EQ(Overlaps(AllGroups()), QStringList());
    }
}

// The free-rectangle packer still needs several bins at s = 1000 (a view so
// narrow that each bin is one column): only the first bin's groups move.
TEST_F(ClusterPackingTest, GroupsOfLaterBinsStayWhereTheyAre)
{
    StartPacking(260);
    for (int i = 0; i < 260; ++i) CellGroup(QString("G%1").arg(i), 5, 30, Vec3f(1000 + 100 * i, 2000, 0));
    g_camera.aspect = 1e-4f;
    ClusterPacking(10);
    EXPECT_TRUE(g_clusterPackingStats.freeRects);
    // No smaller bin has the area for everything: only the last size is tried.
    EXPECT_EQ(g_clusterPackingStats.tries, 1);
    EXPECT_EQ(g_clusterPackingStats.size, 1000);
    Settle();
    std::vector<ClusterClass*> moved;
    for (int i = 0; i < 260; ++i) {
        ClusterClass* g = G(i);
        if (g->position == Vec3f(1000 + 100 * i, 2000, 0)) continue;
        moved.push_back(g);
        const std::pair<int, int> cell = PackedCell(g);
        EXPECT_EQ(cell.first, 0) << i;
        EXPECT_LE(cell.second + 30, 1000) << i;
    }
    // A column of 1000 cells holds 33 groups 30 cells high.
    EXPECT_EQ(moved.size(), 33u);
    EXPECT_EQ(Overlaps(moved), QStringList());
}

TEST_F(ClusterPackingTest, FootprintOver20000CellsPacksAsZero)
{
    struct Case {
        const char* name;
        float w, h;        // content box
        Vec3f position;
        int traces;
        int cellsW, cellsH;  // what the packer must be given
    };
    for (const Case& c : {Case{"wide", 200000, 20, Vec3f(0, 0, 0), 1, 0, 3},
                          Case{"tall", 20, 200010, Vec3f(0, 0, 0), 1, 3, 0},
                          Case{"just fits", 199990, 20, Vec3f(0, 0, 0), 0, 20000, 3},
                          Case{"not a number", 20, 20, Vec3f(kNan, 0, 0), 1, 0, 3},
                          Case{"infinite", 20, 20, Vec3f(kInf, kInf, 0), 2, 0, 0}}) {
        SCOPED_TRACE(c.name);
        StartPacking(4);
        CellGroup("A", 4, 3);
        ClusterClass* big = BoxGroup("B", c.w, c.h, 0, 0, c.position);
        testing::internal::CaptureStderr();
        ClusterPacking(10);
        const std::string err = testing::internal::GetCapturedStderr();
        std::string expected;
        for (int k = 0; k < c.traces; ++k) expected += "ClusterPacking:0:coord too big 1\n";
        EXPECT_EQ(err, expected);

        // The layout is the tree packer's for the sizes with that dimension as 0.
        std::vector<std::vector<int>> result;
        ASSERT_TRUE(PackTreeGrow({4, 3, c.cellsW, c.cellsH}, result, 1, false, false));
        Settle();
        for (size_t r = 0; r < result[0].size(); r += 4) {
            const ClusterClass* g = G(result[0][r]);
            EXPECT_EQ(g->position.x, -(float(result[0][r + 1]) * 10)) << g->shortName.toStdString();
            EXPECT_EQ(g->position.y, -(float(result[0][r + 2]) * 10)) << g->shortName.toStdString();
        }
        (void)big;
    }
}

// Footprints for which the tree packer cannot place every item after 100
// growths: in sorted order the first failure ends the tries, nothing moves,
// the hidden groups are still stacked and the view is still fitted.
TEST_F(ClusterPackingTest, FailedTreePackingMovesNothing)
{
    const std::vector<int> sizes = {19555, 4117, 302, 16986, 18735, 16910};
    {
        std::vector<std::vector<int>> result;
        ASSERT_FALSE(PackTreeGrow(sizes, result, 1, false, false)) << "the fixture needs a failing packing";
    }
    StartPacking(4);
    for (size_t k = 0; k < sizes.size(); k += 2)
        CellGroup(QString("G%1").arg(k / 2), sizes[k], sizes[k + 1], Vec3f(float(k) * 10, 5, 0));
    ClusterClass* hidden = BoxGroup("H", 20, 20, 30, 6, Vec3f(40, 40, 0));
    hidden->hidden = true;
    g_dOptions.displayHidden = true;
    const std::vector<Vec3f> before = Positions();
    g_sceneBoundsValid = true;
    Mark();
    ClusterPacking(10);
    EXPECT_EQ(g_clusterPackingStats.tries, 1);
    for (int id = 0; id < 3; ++id) {
        EXPECT_FALSE(G(id)->animating);
        EXPECT_EQ(G(id)->position, before[size_t(id)]);
    }
    // No box: the column starts one cell left of x = 0.
    Settle();
    EXPECT_EQ(hidden->position, Vec3f(-10, -6, 0));
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_FALSE(g_sceneBoundsValid);
    EXPECT_EQ(UndoEntries(), QStringList{"reorganize groups[group move]"});
}

TEST_F(ClusterPackingTest, FixedGroupsArePackedAndJump)
{
    StartPacking(4);
    CellGroup("A", 3, 3, Vec3f(0, 100, 0));
    ClusterClass* f = CellGroup("F", 4, 4, Vec3f(200, 100, 0));
    f->fixed = true;
    Mark();
    ClusterPacking(10);
    EXPECT_FALSE(f->animating);
    EXPECT_TRUE(f->fixed);
    EXPECT_NE(PackedCell(f).first, -1);
    // The largest item comes first and lands at the origin.
    EXPECT_EQ(f->position, Vec3f(0, 0, 0));
    EXPECT_TRUE(G(0)->animating);
}

// While group plots are shown, the panels are put back at rest first, each
// footprint covers its group's panel and regular groups are shifted by their
// panel's reach: once the groups are there and the panels followed, no group
// or panel stands on another group's panel.
TEST_F(ClusterPackingTest, GroupPlotPanelsTakePart)
{
    for (int placement : {0, 1, 2, 3}) {
        SCOPED_TRACE(placement);
        StartPacking(12);
        std::vector<ClusterClass*> groups;
        for (int k = 0; k < 4; ++k) {
            ClusterClass* g = NewGroup(false, QString("G%1").arg(k));
            std::vector<int> members;
            for (int o = 3 * k; o < 3 * k + 2 + (k % 2); ++o) members.push_back(o);
            g->AddObjects(members);
            g->Place(Vec3f(float(k) * 7, 0, 0), false, false);  // crowded
            groups.push_back(g);
        }
        const plottest::ScopedPlot plot(placement);
        ASSERT_EQ(plot.Plot().panels.size(), 4u);
        // A fly-in under way: packing puts the panels at rest first.
        GroupPlotPanel& flying = plot.Plot().panels[0];
        const Vec3f place = flying.position;
        flying.position = Vec3f(900, 900, 50);
        flying.StartAnimation(flying.position, place, Quatf(), Quatf(), 0, true);
        ASSERT_TRUE(plot.Plot().panels[0].animating);
        ClusterPacking(10);
        for (const GroupPlotPanel& p : plot.Plot().panels) EXPECT_FALSE(p.animating);
        Settle();
        GroupPlotDraw(g_port);  // the frame's plot pass: the panels follow their groups
        for (ClusterClass* g : groups) {
            const Box3f panel = GroupPlotPanelBox(g->id);
            ASSERT_FALSE(panel.IsEmpty());
            for (ClusterClass* other : groups) {
                if (other == g) continue;
                EXPECT_FALSE(Overlap(WorldFootprint(other), panel)) << other->id << " on the panel of " << g->id;
                EXPECT_FALSE(Overlap(GroupPlotPanelBox(other->id), panel)) << other->id << " and " << g->id;
            }
        }
    }
}

// ---------------------------------------------------------------- hidden groups

TEST_F(ClusterStackHidden, ColumnOfTitlesLeftOfTheLeftmostBox)
{
    StartPacking(4);
    g_dOptions.noGroupAnim = true;
    ClusterClass* shown = CellGroup("S", 2, 2, Vec3f(3, 3, 0));
    ClusterClass* h1 = BoxGroup("H1", 20, 20, 30, 6, Vec3f(40, 40, 0));
    ClusterClass* h2 = BoxGroup("H2", 20, 20, 30, 4, Vec3f(50, 50, 0));
    ClusterClass* fixedHidden = BoxGroup("H3", 20, 20, 30, 5, Vec3f(60, 60, 0));
    h1->hidden = h2->hidden = fixedHidden->hidden = true;
    fixedHidden->fixed = true;
    const std::vector<Box3f> boxes = {Box3f(-50, -20, 0, -30, 0, 0), Box3f(-80, -90, 0, -60, -70, 0),
                                      Box3f::Empty()};

    g_dOptions.displayHidden = false;
    ClusterStackHiddenGroups(boxes);
    EXPECT_EQ(h1->position, Vec3f(40, 40, 0));
    EXPECT_EQ(h2->position, Vec3f(50, 50, 0));

    g_dOptions.displayHidden = true;
    ClusterStackHiddenGroups(boxes);
    EXPECT_EQ(h1->position, Vec3f(-90, -6, 0));
    EXPECT_EQ(h2->position, Vec3f(-90, -10, 0));
    EXPECT_EQ(fixedHidden->position, Vec3f(-90, -15, 0));
    EXPECT_EQ(shown->position, Vec3f(3, 3, 0));

    // After a packing: one cell left of the packed layout.
    ClusterPacking(10);
    const float left = WorldFootprint(shown).minX;
    EXPECT_EQ(h1->position, Vec3f(left - 10, -6, 0));
    EXPECT_EQ(h2->position, Vec3f(left - 10, -10, 0));
}

// ---------------------------------------------------------------- ClusterPackingFixed

// Fixed A footprint (-140, -40)-(-100, 0) and B (-40, -40)-(0, 0).  On the
// half-unit grid they are (-71, -21)-(-48, 2) and (-21, -21)-(2, 2); the free
// space between them is (-48, -21)-(-21, 2), in world units (-98, -44)-(-44, 2),
// 54 x 46.  S (40 x 30) has 14 and 16 units of slack there: it goes to the
// hole's corner less half the slack, (-51, -6).
TEST_F(ClusterPackingFixedTest, SnugGroupBetweenTwoFixedOnes)
{
    StartPacking(4);
    ClusterClass* a = BoxGroup("A", 40, 40, 0, 0, Vec3f(-100, 0, 0));
    ClusterClass* b = BoxGroup("B", 40, 40, 0, 0, Vec3f(0, 0, 0));
    a->fixed = b->fixed = true;
    ClusterClass* s = BoxGroup("S", 40, 30);
    Mark();
    ClusterPackingFixed();
    EXPECT_TRUE(g_needRedraw);
    EXPECT_EQ(g_camera.fitRequest, 0);
    Settle();
    EXPECT_EQ(a->position, Vec3f(-100, 0, 0));
    EXPECT_EQ(b->position, Vec3f(0, 0, 0));
    EXPECT_EQ(s->position, Vec3f(-51, -6, 0));
    EXPECT_EQ(Overlaps(AllGroups()), QStringList());
    EXPECT_EQ(UndoEntries(), QStringList{"reorganize groups fixed[group move]"});
}

// With a group that finds no place between them, the block (fixed groups,
// the hole and what it holds: (-144, -44)-(2, 2)) is packed with it as one
// item of 15 x 5 cells; it lands at the origin, so everything in it moves by
// (-2, -2).
TEST_F(ClusterPackingFixedTest, BlockMovesAsAWhole)
{
    for (bool animations : {true, false}) {
        SCOPED_TRACE(animations ? "animated" : "animations off");
        StartPacking(4);
        g_dOptions.noGroupAnim = !animations;
        ClusterClass* a = BoxGroup("A", 40, 40, 0, 0, Vec3f(-100, 0, 0));
        ClusterClass* b = BoxGroup("B", 40, 40, 0, 0, Vec3f(0, 0, 0));
        a->fixed = b->fixed = true;
        ClusterClass* s = BoxGroup("S", 40, 30);
        ClusterClass* r = BoxGroup("R", 20, 20);
        ClusterPackingFixed();
        EXPECT_EQ(g_camera.fitRequest, 1);
        Settle();
        EXPECT_EQ(a->position, Vec3f(-102, -2, 0));
        EXPECT_EQ(b->position, Vec3f(-2, -2, 0));
        EXPECT_EQ(s->position, Vec3f(-53, -8, 0));
        EXPECT_TRUE(a->fixed && b->fixed);
        EXPECT_NE(PackedCell(r).first, -1);
        EXPECT_EQ(Overlaps(AllGroups()), QStringList());
    }
}

// Holes too large for a snug fit are filled by the tree packer one cell inside their edges.
TEST_F(ClusterPackingFixedTest, WideHoleTakesSeveralGroups)
{
    StartPacking(4);
    ClusterClass* a = BoxGroup("A", 40, 100, 0, 0, Vec3f(-300, 0, 0));
    ClusterClass* b = BoxGroup("B", 40, 100, 0, 0, Vec3f(0, 0, 0));
    a->fixed = b->fixed = true;
    for (int i = 0; i < 6; ++i) CellGroup(QString("G%1").arg(i), 3, 3);
    ClusterPackingFixed();
    Settle();
    EXPECT_EQ(a->position, Vec3f(-300, 0, 0));
    EXPECT_EQ(b->position, Vec3f(0, 0, 0));
    for (int id = 2; id < 8; ++id) {
        const Box3f f = WorldFootprint(G(id));
        EXPECT_GT(f.minX, -300) << id;
        EXPECT_LT(f.maxX, -40) << id;
        EXPECT_GE(f.minY, -104) << id;
        EXPECT_LE(f.maxY, 2) << id;
    }
    EXPECT_EQ(Overlaps(AllGroups()), QStringList());
}

// Fixed groups too far apart for the free-space grid: no hole is found (the
// finder refuses grids above 16M cells) and the others are packed around the
// block of the fixed groups, which move together.
TEST_F(ClusterPackingFixedTest, FixedGroupsTooFarApartForTheGrid)
{
    StartPacking(4);
    ClusterClass* a = BoxGroup("A", 40, 40, 0, 0, Vec3f(-1e7f, 0, 0));
    ClusterClass* b = BoxGroup("B", 40, 40, 0, 0, Vec3f(0, 0, 0));
    a->fixed = b->fixed = true;
    ClusterClass* s = BoxGroup("S", 40, 30);
    for (int i = 0; i < 8; ++i) CellGroup(QString("G%1").arg(i), 3 + i % 3, 3);
    testing::internal::CaptureStderr();
    ClusterPackingFixed();
    testing::internal::GetCapturedStderr();
    Settle();
    const Vec3f d = Vec3f(0, 0, 0) - b->position;
    EXPECT_EQ(a->position, Vec3f(-1e7f, 0, 0) - d);
    EXPECT_NE(PackedCell(s).first, -1);
    EXPECT_EQ(Overlaps(AllGroups()), QStringList());
    // The others stay off the block, the gap between A and B included: on the
    // half-unit grid A and B reach from x = -5000021 to 2 and y = -21 to 2.
    const Box3f block = Box3f(-10000044, -44, 0, 2, 2, 0).Translated(Vec3f(0, 0, 0) - d);
    for (const ClusterClass* g : AllGroups()) {
        if (!g->fixed) {
            EXPECT_FALSE(Overlap(WorldFootprint(g), block)) << g->shortName.toStdString();
        }
    }
}

// Random layouts around two fixed groups with a hole between them that one
// group, its title wider than its content, fits snugly; the others go
// around.  In both looks no footprint, title included, overlaps another: a
// title must not hang over a fixed neighbour from the snug place.
TEST_F(ClusterPackingFixedTest, RandomLayoutsWithASnugGroupNeverOverlap)
{
    for (const auto& look : kLooks) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << look.second);
            StartPacking(4);
            g_colorMode = look.first;
            ProjectSrand(seed);
            auto unit = [] { return float(ProjectRand()) / 32767.0f; };
            // The hole between A and B is 54 x 46 units (SnugGroupBetweenTwoFixedOnes).
            BoxGroup("A", 40, 40, 0, 0, Vec3f(-100, 0, 0))->fixed = true;
            BoxGroup("B", 40, 40, 0, 0, Vec3f(0, 0, 0))->fixed = true;
            const float fw = 35 + unit() * 8, fh = 27 + unit() * 8;
            const float th = 3 + unit() * 5;
            BoxGroup("S", fw / (2 + unit()), fh - th, fw, th);
            const int others = ProjectRand() % 9;
            for (int k = 0; k < others; ++k) {
                const float cw = 5 + unit() * 60;
                BoxGroup(QString("G%1").arg(k), cw, 5 + unit() * 60, cw * (1 + unit()), unit() * 8);
            }
            for (ClusterClass* g : AllGroups()) LookMargins(g);
            ClusterPackingFixed();
            Settle();
            EXPECT_EQ(Overlaps(AllGroups()), QStringList());
        }
    }
}

TEST_F(ClusterPackingFixedTest, OneFixedGroupIsPackedWithTheOthers)
{
    StartPacking(4);
    CellGroup("A", 3, 3, Vec3f(0, 100, 0));
    ClusterClass* f = CellGroup("F", 4, 4, Vec3f(200, 100, 0));
    f->fixed = true;
    Mark();
    ClusterPackingFixed();
    // It jumped to its packed place and is fixed again.
    EXPECT_FALSE(f->animating);
    EXPECT_TRUE(f->fixed);
    EXPECT_EQ(f->position, Vec3f(0, 0, 0));
    EXPECT_TRUE(g_needRedraw);
    Settle();
    EXPECT_EQ(Overlaps(AllGroups()), QStringList());
    UndoGroupUndo();
    EXPECT_EQ(f->position, Vec3f(200, 100, 0));
    EXPECT_EQ(G(0)->position, Vec3f(0, 100, 0));
}

// ---------------------------------------------------------------- ClusterPackingSorted

namespace {

// Equal footprints of 20 x 20 units in a grid of 30 x 30 cells, each centred
// 5 units in.
std::vector<ClusterClass*> EqualGroups(const std::vector<QString>& names)
{
    std::vector<ClusterClass*> out;
    for (const QString& name : names) out.push_back(BoxGroup(name, 20, 20));
    return out;
}

}  // namespace

TEST_F(ClusterPackingSortedTest, LargestGroupTopLeft)
{
    StartPacking(4);
    std::vector<ClusterClass*> g = EqualGroups({"a", "b", "c", "d"});
    g[0]->memberCount = 3;
    g[1]->memberCount = 9;
    g[2]->memberCount = 1;
    g[3]->memberCount = 5;
    ClusterPackingSorted(1);
    EXPECT_EQ(g_camera.fitRequest, 1);
    Settle();
    // Two columns, two rows: 9 and 5 on top, 3 and 1 below.
    EXPECT_EQ(g[1]->position, Vec3f(-5, 25, 0));
    EXPECT_EQ(g[3]->position, Vec3f(25, 25, 0));
    EXPECT_EQ(g[0]->position, Vec3f(-5, -5, 0));
    EXPECT_EQ(g[2]->position, Vec3f(25, -5, 0));
}

TEST_F(ClusterPackingSortedTest, NumericNamesByValue)
{
    StartPacking(4);
    std::vector<ClusterClass*> g = EqualGroups({"10", "2", "1"});
    ClusterPackingSorted(0);
    Settle();
    EXPECT_EQ(g[2]->position, Vec3f(-5, 25, 0));
    EXPECT_EQ(g[1]->position, Vec3f(25, 25, 0));
    EXPECT_EQ(g[0]->position, Vec3f(-5, -5, 0));
}

TEST_F(ClusterPackingSortedTest, SelectedAndFilteredCountsAreRecounted)
{
    for (int key : {2, 3}) {
        SCOPED_TRACE(key);
        StartPacking(6);
        ClusterClass* a = NewGroup(false, "A");
        a->AddObjects({0, 1, 2, 3});
        ClusterClass* b = NewGroup(false, "B");
        b->AddObjects({4, 5});
        int* flags = key == 2 ? g_objSelected : g_objFiltered;
        flags[0] = 1;
        flags[4] = flags[5] = 1;
        // The stored counts say nothing yet.
        ClusterPackingSorted(key);
        EXPECT_EQ(key == 2 ? b->selectedCount : b->filteredCount, 2);
        EXPECT_EQ(key == 2 ? a->selectedCount : a->filteredCount, 1);
        Settle();
        // B first: the left column.
        EXPECT_LT(WorldFootprint(b).maxX, WorldFootprint(a).minX);
    }
}

// Fixed F (-40, -40)-(0, 0) keeps its place; the grid's right edge lies two
// cells left of it (x = -60) and the grid is centred on it vertically.
TEST_F(ClusterPackingSortedTest, GridBesideFixedGroups)
{
    StartPacking(4);
    ClusterClass* f = BoxGroup("F", 40, 40, 0, 0, Vec3f(0, 0, 0));
    f->fixed = true;
    std::vector<ClusterClass*> g = EqualGroups({"a", "b"});
    ClusterPackingSorted(0);
    Settle();
    EXPECT_EQ(f->position, Vec3f(0, 0, 0));
    EXPECT_EQ(g[0]->position, Vec3f(-95, -10, 0));
    EXPECT_EQ(g[1]->position, Vec3f(-65, -10, 0));
}

// Very narrow and wide views: at least one column; columns without a group
// count no width, so the last occupied column ends at x = 0.
TEST_F(ClusterPackingSortedTest, NarrowAndWideViews)
{
    StartPacking(4);
    std::vector<ClusterClass*> one = EqualGroups({"a"});
    g_camera.aspect = 0.3f;
    ClusterPackingSorted(0);
    Settle();
    EXPECT_EQ(one[0]->position, Vec3f(25, 25, 0));

    StartPacking(4);
    std::vector<ClusterClass*> two = EqualGroups({"a", "b"});
    g_camera.aspect = 4;
    ClusterPackingSorted(0);
    Settle();
    EXPECT_EQ(two[0]->position, Vec3f(-35, 25, 0));
    EXPECT_EQ(two[1]->position, Vec3f(-5, 25, 0));
}

// ---------------------------------------------------------------- journal and undo

namespace {

struct Layout {
    const char* macro;
    std::function<void()> build;
    std::function<void()> run;
};

void ScatteredGroups()
{
    RandomGroups(8, 5, 60);
    ClusterClass* hidden = BoxGroup("Hidden", 20, 20, 30, 6, Vec3f(40, 40, 0));
    hidden->hidden = true;
    g_dOptions.displayHidden = true;
}

}  // namespace

// One macro per operation whose undo puts every group back, one
// "CLUSTER_MOVE" per moved group and no record of the packing itself.
TEST_F(ClusterPackingRecords, OneMacroOneRecordPerMovedGroup)
{
    const std::vector<Layout> layouts = {
        {"reorganize groups", ScatteredGroups, [] { ClusterPacking(10); }},
        {"reorganize groups fixed",
         [] {
             ScatteredGroups();
             BoxGroup("FA", 40, 40, 0, 0, Vec3f(-100, 0, 0))->fixed = true;
             BoxGroup("FB", 40, 40, 0, 0, Vec3f(0, 0, 0))->fixed = true;
             BoxGroup("Snug", 40, 30);
         },
         ClusterPackingFixed},
        {"Packing sorted", ScatteredGroups, [] { ClusterPackingSorted(0); }},
    };
    for (const Layout& layout : layouts) {
        for (bool animations : {true, false}) {
            SCOPED_TRACE(QString("%1, %2").arg(layout.macro, animations ? "animated" : "at once").toStdString());
            StartPacking(4);
            g_dOptions.noGroupAnim = !animations;
            layout.build();
            g_clusterPlotOn = true;
            const std::vector<Vec3f> before = Positions();
            Mark();
            layout.run();
            Settle();
            EXPECT_FALSE(g_clusterPlotOn);

            const QStringList entries = UndoEntries();
            ASSERT_EQ(entries.size(), 1) << entries.join("; ").toStdString();
            EXPECT_TRUE(entries[0].startsWith(QString(layout.macro) + "[")) << entries[0].toStdString();

            std::map<QString, int> recordsPerGroup;
            for (const QString& record : Records()) {
                const QStringList words = record.split(' ');
                ASSERT_EQ(words.size(), 4) << record.toStdString();
                EXPECT_EQ(words[0], "CLUSTER_MOVE");
                ++recordsPerGroup[words[1]];
            }
            std::map<QString, int> moved;
            for (int id = 0; id < g_clusterCount; ++id)
                if (G(id)->position != before[size_t(id)]) moved[G(id)->FullName()] = 1;
            EXPECT_GT(moved.size(), 2u);
            if (animations) {
                EXPECT_EQ(recordsPerGroup, moved);
            } else {
                // Placed at once, a group moved into a hole and then with the
                // block writes both moves.
                for (const auto& entry : moved) EXPECT_GE(recordsPerGroup[entry.first], 1) << entry.first.toStdString();
                for (const auto& entry : recordsPerGroup) EXPECT_EQ(moved.count(entry.first), 1u);
            }

            UndoGroupUndo();
            EXPECT_EQ(Positions(), before);
        }
    }
}

// ---------------------------------------------------------------- bad viewports

// An aspect that is not a finite number above 0 packs as aspect 1.
TEST_F(ClusterPackingViewport, BadAspectPacksAsAspectOne)
{
    struct Scene {
        const char* name;
        std::function<void()> build;
        std::function<void()> run;
    };
    const std::vector<Scene> scenes = {
        {"tree packer", [] { RandomGroups(12, 3); }, [] { ClusterPacking(10); }},
        {"free-rectangle packer", [] { RandomGroups(260, 4, 40); }, [] { ClusterPacking(10); }},
        {"fixed",
         [] {
             RandomGroups(6, 5);
             BoxGroup("FA", 40, 40, 0, 0, Vec3f(-100, 0, 0))->fixed = true;
             BoxGroup("FB", 40, 40, 0, 0, Vec3f(0, 0, 0))->fixed = true;
         },
         ClusterPackingFixed},
        {"sorted", [] { RandomGroups(12, 6); }, [] { ClusterPackingSorted(1); }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        auto layout = [&](float aspect) {
            StartPacking(4);
            scene.build();
            g_camera.aspect = aspect;
            scene.run();
            Settle();
            return Positions();
        };
        const std::vector<Vec3f> reference = layout(1);
        for (float aspect : {0.0f, -2.0f, kNan, kInf, -kInf}) {
            SCOPED_TRACE(aspect);
            EXPECT_EQ(layout(aspect), reference);
        }
    }
}
