// The group plot's model headless: axis values, which groups get a panel and
// where, ranges, animations on a hand-set clock, the queries of the layout
// code and the mouse's effects that need no picture.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QDateTime>

#include "Cluster/ClusterPlacement.h"
#include "Object/ObjectSelection.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "tomove/Lasso.h"

using namespace plottest;

namespace {

using PlotModel = plottest::Test;
using Values = std::map<int, float>;

// True only when all three components are finite; the hide and zero-duration cases use it to catch
// a NaN or infinite position from dividing by an empty scene box or a zero duration.
bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The point in the eye coordinates of the camera's modelview.
Vec3f EyeSpace(const Vec3f& p)
{
    // The matrix is read column-major, with m[12], m[13] and m[14] as the translation and w taken
    // as 1, so the bottom row is never used.
    const float* m = g_camera.modelview.m;
    return Vec3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                 m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// A camera above (0, 0) at height 200 looking down.
void CameraAbove()
{
    // A default CameraState first, so only the LookAt decides the view; the distance of 200 equals
    // the eye height, and the hide checks measure how far behind the eye panels land against it.
    g_camera = CameraState();
    g_camera.modelview.LookAt(Vec3f(0, 0, 200), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    g_camera.distance = 200;
}

// Local midnight of d in milliseconds since the epoch, narrowed through double to float, so the
// expected date values carry the same float rounding the plot's values do.
float DateValue(const QDate& d) { return float(double(QDateTime(d, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch())); }

// Two groups of four with X and Y values, the scene box known, the camera above.
struct TwoGroups {
    // Group A: objects 0 to 3 at the origin.
    ClusterClass* a;
    // Group B: objects 4 to 7 at (-100, 0, 0).
    ClusterClass* b;
};
// Callers must call StartPlot(8) first, because SetValues writes only as many objects as exist;
// object 4's X of -5 makes B's X range run from -5 to 8 while A's runs from 1 to 4.
TwoGroups PlotOfTwoGroups()
{
    SetValues("X", {"1", "2", "3", "4", "-5", "6", "7", "8"});
    SetValues("Y", {"10", "20", "30", "40", "50", "60", "70", "80"});
    TwoGroups t{Members("A", {0, 1, 2, 3}, Vec3f(0, 0, 0)), Members("B", {4, 5, 6, 7}, Vec3f(-100, 0, 0))};
    CameraAbove();
    // Cleared before ClusterSceneBounds so the box is taken from the two groups just placed.
    g_sceneBoundsValid = false;
    ClusterSceneBounds();
    return t;
}

}  // namespace

// ---------------------------------------------------------------- axis values

TEST_F(PlotModel, AxisValuesFollowTheWinningClassOfEachProperty)
{
    const QString none = Absent();
    // Built through DateValue so the expectations use local time and float rounding, as the plot
    // does.
    const float d1 = DateValue(QDate(2004, 11, 3)), d2 = DateValue(QDate(2039, 9, 7)),
                d3 = DateValue(QDate(2010, 1, 1));
    struct Case {
        const char* what;
        std::vector<QString> values;
        Values expected;
    };
    // Texts are placed in sorted order, each at the previous one's value plus their edit distance:
    // abc 0, abd 0+1 = 1, xyz 1+3 = 4; with the empty text first, abc 3, abd 4 and xyz 7. A tie of
    // two numbers against two texts goes to numbers, and the one date-time loses to three dates.
    const Case cases[] = {
        {"numbers", {"3", "1.5", "-2"}, {{0, 3}, {1, 1.5f}, {2, -2}}},
        {"texts: the first at 0, each next one its edit distance further", {"abc", "xyz", "abd"},
         {{0, 0}, {1, 4}, {2, 1}}},
        {"texts win: a missing value is the empty text, first", {"abc", none, "xyz", "abd"},
         {{0, 3}, {1, 0}, {2, 7}, {3, 4}}},
        {"numbers win: an object without the property is not plotted", {"1", none, "2"}, {{0, 1}, {2, 2}}},
        {"a tie goes to numbers, the texts get no value", {"1", "x", "2", "y"}, {{0, 1}, {2, 2}}},
        {"texts win over fewer numbers", {"1", "x", "y"}, {{0, 0}, {1, 1}, {2, 2}}},
        {"dates win, the date-time is left out", {"2004-11-03", "2039-09-07", "2020-06-15T13:47:12", "2010-01-01"},
         {{0, d1}, {1, d2}, {3, d3}}},
    };
    // Each case restarts with exactly as many objects as values, so no object from an earlier case
    // remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPlot(int(c.values.size()));
        SetValues("P", c.values);
        Values xs, ys;
        // The same property on both axes, so both maps must match the expectation.
        ASSERT_TRUE(GroupPlotBuild("P", "P", xs, ys));
        EXPECT_EQ(xs, c.expected);
        EXPECT_EQ(ys, c.expected);
        // The extremes are taken over the expected entries only: an object left out must not widen
        // the global ranges, which hold X low, X high, Y low, Y high in that order.
        float low = 1e30f, high = -1e30f;
        for (const auto& v : c.expected) {
            low = std::min(low, v.second);
            high = std::max(high, v.second);
        }
        EXPECT_EQ(g_plotGlobalRange[0], low);
        EXPECT_EQ(g_plotGlobalRange[1], high);
        EXPECT_EQ(g_plotGlobalRange[2], low);
        EXPECT_EQ(g_plotGlobalRange[3], high);
    }
}

// Milliseconds as a 32-bit float: 2^17 apart from 2004-11-03 (about 20:00) to 2039-09-07,
// so date-times less than about a minute apart share a value.
TEST_F(PlotModel, DateTimesAreMillisecondsRoundedToAFloat)
{
    // Two values near the ends of the float's spacing region and two only 28 s apart.
    const std::vector<QString> texts = {"2004-11-04T00:00:01", "2020-06-15T13:47:12", "2020-06-15T13:47:40",
                                        "2039-09-06T23:59:59"};
    StartPlot(int(texts.size()));
    SetValues("T", texts);
    Values xs, ys;
    ASSERT_TRUE(GroupPlotBuild("T", "T", xs, ys));
    ASSERT_EQ(xs.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        // Parsed as ISODate without a zone, hence local time, the same way the expectation for the
        // plot's value is built.
        const double ms = double(QDateTime::fromString(texts[k], Qt::ISODate).toMSecsSinceEpoch());
        EXPECT_EQ(xs[int(k)], float(ms)) << texts[k].toStdString();
        // At this magnitude neighbouring floats are 131072 apart, so every stored value is an
        // exact multiple of it.
        EXPECT_EQ(std::fmod(double(xs[int(k)]), 131072.0), 0.0) << texts[k].toStdString();
    }
    EXPECT_EQ(xs[1], xs[2]);  // 28 s apart
}

TEST_F(PlotModel, AnUnregisteredPropertyChangesNothing)
{
    StartPlot(4);
    SetValues("X", {"1", "2", "3", "4"});
    SetValues("Y", {"5", "6", "7", "8"});
    Members("A", {0, 1, 2, 3}, Vec3f(0, 0, 0));
    g_dOptions.noAnim = true;
    // A successful show stores the modes 1 and 2 in the options, which the later checks expect to
    // survive the failing calls.
    ASSERT_TRUE(GroupPlotShow("X", "Y", 1, 2));
    // The ranges after a good show, to prove that the failing builds and show below leave them
    // alone.
    const std::vector<float> range(g_plotGlobalRange, g_plotGlobalRange + 4);

    // Sentinel entries: a build that fails must neither clear nor fill the maps.
    Values xs{{9, 9}}, ys{{8, 8}};
    EXPECT_FALSE(GroupPlotBuild("Nope", "Y", xs, ys));
    EXPECT_FALSE(GroupPlotBuild("X", "Nope", xs, ys));
    EXPECT_EQ(xs, (Values{{9, 9}}));
    EXPECT_EQ(ys, (Values{{8, 8}}));
    // A failing show keeps the old panel, Y property, modes and shown flag, as the following
    // checks require.
    EXPECT_FALSE(GroupPlotShow("X", "Nope", 0, 0));
    EXPECT_EQ(std::vector<float>(g_plotGlobalRange, g_plotGlobalRange + 4), range);
    EXPECT_EQ(Plot().panels.size(), 1u);
    EXPECT_EQ(Plot().yProperty, "Y");
    EXPECT_EQ(g_dOptions.plotYProperty, "Y");
    EXPECT_EQ(g_dOptions.plotXMode, 1);
    EXPECT_EQ(g_dOptions.plotYMode, 2);
    EXPECT_TRUE(g_port->groupPlotShown);

    g_port = nullptr;  // no view: nothing to show
    EXPECT_FALSE(GroupPlotShow("X", "Y", 0, 0));
}

// ---------------------------------------------------------------- panels

TEST_F(PlotModel, OnlyRegularGroupsOfTwoWithAMemberHavingBothValuesGetAPanel)
{
    const QString none = Absent();
    StartPlot(9);
    // X is absent for object 6; Y is absent for objects 5 and 7.
    SetValues("X", {"1", "2", "3", "4", "5", "6", none, "8", "9"});
    SetValues("Y", {"1", "2", "3", "4", "5", none, "7", none, "9"});
    // Both members have both values: a panel with {0, 1}.
    ClusterClass* two = Members("Two", {0, 1}, Vec3f(0, 0, 0));
    // A single member gets no panel, whether or not it sits inside a supergroup.
    ClusterClass* one = Members("One", {2}, Vec3f(-50, 0, 0));
    ClusterClass* neither = Members("Neither", {5, 6}, Vec3f(-100, 0, 0));  // 5 lacks Y, 6 lacks X
    ClusterClass* some = Members("Some", {3, 7}, Vec3f(-150, 0, 0));       // 7 lacks Y
    // A regular group inside Super still gets its own panel, while Super, made with true, gets
    // none.
    ClusterClass* inner = Members("Inner", {4, 8}, Vec3f(-200, 0, 0));
    ClusterClass* super = clustertest::NewGroup(true, "Super");
    super->AddSubCluster(inner, false, false);
    super->AddSubCluster(one, false, false);
    // The supergroup's memberCount counts its two subgroups, not their objects.
    ASSERT_EQ(super->memberCount, 2);
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));

    std::map<int, std::vector<int>> plotted;
    for (const GroupPlotPanel& p : Plot().panels) plotted[p.groupIndex] = p.members;
    // Some's panel lists only object 3, since 7 lacks Y; panels are keyed by group id.
    EXPECT_EQ(plotted, (std::map<int, std::vector<int>>{{two->id, {0, 1}}, {some->id, {3}}, {inner->id, {4, 8}}}));
    // Groups without a panel answer with an empty box.
    for (const ClusterClass* g : {one, neither, super}) EXPECT_TRUE(GroupPlotPanelBox(g->id).IsEmpty()) << g->id;
    EXPECT_EQ(Plot().panelCount, 3);
    const GroupPlotPanel* p = PanelOf(some);
    ASSERT_NE(p, nullptr);
    // Object 3 has "4" on both axes, so its single point is (4, 4).
    EXPECT_EQ(p->xValues, std::vector<float>{4});
    EXPECT_EQ(p->yValues, std::vector<float>{4});
}

TEST_F(PlotModel, ThePlacementPutsThePanelLeftRightBelowOrOverItsGroup)
{
    struct Case {
        int placement;
        float ox, oy;  // lower-left corner from the group's position, in widths and heights
        float ax, ay;  // the reach GroupPlotPanelAnchor gives
    };
    // Corner offsets in group widths and heights: for placement 2 the box runs from (30-w, 20-2h)
    // to (30, 20-h) and the anchor is (0, -h); placement 0 is left, 1 right, 2 below and 3 over
    // the group.
    const Case cases[] = {{0, -2, -1, -1, 0}, {1, 0, -1, 1, 0}, {2, -1, -2, 0, -1}, {3, -1, -1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        StartPlot(7);
        SetValues("X", {"1", "2", "3", "4", "5", "6", "7"});
        SetValues("Y", {"1", "2", "3", "4", "5", "6", "7"});
        // Six members give G a panel; Lone has one member and no panel, so its anchor must be
        // zero.
        ClusterClass* g = Members("G", {0, 1, 2, 3, 4, 5}, Vec3f(30, 20, 0));
        ClusterClass* lone = Members("Lone", {6}, Vec3f(-60, 0, 0));
        // The group's colour reaches the panel with the same red, green and blue and an alpha of
        // 0.9.
        g->colour[0] = 0.25f;
        g->colour[1] = 0.5f;
        g->colour[2] = 0.75f;
        g_dOptions.noAnim = true;
        g_dOptions.graphPlacement = c.placement;
        ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
        // The panel takes the size of the group's content box.
        const float w = g->contentBox.maxX - g->contentBox.minX, h = g->contentBox.maxY - g->contentBox.minY;
        const GroupPlotPanel* p = PanelOf(g);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->position, Vec3f(30 + c.ox * w, 20 + c.oy * h, 0));
        EXPECT_EQ(p->size, Vec3f(w, h, 0));
        EXPECT_EQ(GroupPlotPanelBox(g->id), Box3f(30 + c.ox * w, 20 + c.oy * h, 0, 30 + (c.ox + 1) * w,
                                                  20 + (c.oy + 1) * h, 0));
        EXPECT_EQ(GroupPlotPanelAnchor(g->id), Vec3f(c.ax * w, c.ay * h, 0));
        EXPECT_EQ(GroupPlotPanelAnchor(lone->id), Vec3f(0, 0, 0));
        const float colour[4] = {0.25f, 0.5f, 0.75f, 0.9f};
        EXPECT_TRUE(std::equal(colour, colour + 4, p->colour));
        // With only one panel the whole plot's bounds are that panel's box.
        EXPECT_EQ(GroupPlotBounds(), GroupPlotPanelBox(g->id));
    }
}

TEST_F(PlotModel, RangesComeFromThePanelOrFromEveryObject)
{
    StartPlot(7);
    // Object 6, with X 100 and Y -50, sits alone in C: it has no panel but widens the global
    // ranges.
    SetValues("X", {"5", "5", "5", "1", "2", "3", "100"});
    SetValues("Y", {"1", "2", "3", "10", "20", "30", "-50"});
    ClusterClass* a = Members("A", {0, 1, 2}, Vec3f(0, 0, 0));
    ClusterClass* b = Members("B", {3, 4, 5}, Vec3f(-100, 0, 0));
    Members("C", {6}, Vec3f(-200, 0, 0));  // no panel, but in the global ranges
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));

    // A constant X: span 1, every point at the left margin.
    const GroupPlotPanel& pa = *PanelOf(a);
    EXPECT_EQ(pa.xMin, 5);
    EXPECT_EQ(pa.xMax, 5);
    // Equal minimum and maximum give a span of 1 rather than 0, so the scale stays finite and
    // every point lands at the left margin.
    EXPECT_EQ(pa.xSpan, 1);
    // groupToPanel maps a group id to its index in panels.
    const std::vector<GroupPlotPoint> points = GroupPlotPanelPoints(Plot().groupToPanel[a->id]);
    ASSERT_EQ(points.size(), 3u);
    for (const GroupPlotPoint& q : points) EXPECT_FLOAT_EQ(q.x, pa.position.x + pa.marginX);
    const GroupPlotPanel& pb = *PanelOf(b);
    EXPECT_EQ(std::vector<float>({pb.xMin, pb.xMax, pb.yMin, pb.yMax}), std::vector<float>({1, 3, 10, 30}));
    // B's X runs from 1 to 3, a span of 2, so the scale is the inner width over 2.
    EXPECT_FLOAT_EQ(pb.scaleX, (pb.size.x - 2 * pb.marginX) / 2);

    // The global scale: the ranges of every object for every panel.
    g_dOptions.graphGlobalScale = true;
    // Switching the option and recomputing the ranges is enough; no new show is needed.
    GroupPlotUpdateRanges();
    // X from 1 to 100 and Y from -50 to 30 over all seven objects, C's object 6 included.
    EXPECT_EQ(std::vector<float>(g_plotGlobalRange, g_plotGlobalRange + 4), std::vector<float>({1, 100, -50, 30}));
    for (const GroupPlotPanel& p : Plot().panels)
        EXPECT_EQ(std::vector<float>({p.xMin, p.xMax, p.yMin, p.yMax}), std::vector<float>({1, 100, -50, 30}));
}

TEST_F(PlotModel, TheSamePropertyOnBothAxesPutsEveryPointOnItsPanelsDiagonal)
{
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        StartPlot(8);
        // A negative value, a fraction and the duplicate 7 across the groups; Y is never set,
        // since X serves both axes.
        SetValues("X", {"0.5", "3", "-2", "7", "7", "1", "4", "2.25"});
        Members("A", {0, 1, 2, 3}, Vec3f(0, 0, 0));
        Members("B", {4, 5, 6, 7}, Vec3f(-100, 0, 0));
        g_dOptions.noAnim = true;
        g_dOptions.graphGlobalScale = global;
        ASSERT_TRUE(GroupPlotShow("X", "X", 0, 0));
        ASSERT_EQ(Plot().panels.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const GroupPlotPanel& p = Plot().panels[size_t(i)];
            for (const GroupPlotPoint& q : GroupPlotPanelPoints(i)) {
                // u and v are the point's fractions of the inner width and height; they are equal
                // on the diagonal under per-panel and global ranges alike.
                const float u = (q.x - p.position.x - p.marginX) / (p.size.x - 2 * p.marginX);
                const float v = (q.y - p.position.y - p.marginY) / (p.size.y - 2 * p.marginY);
                EXPECT_NEAR(u, v, 1e-5) << q.object;
            }
        }
    }
}

TEST_F(PlotModel, IndicesOfAbsentGroupsOrPanelsGiveNothing)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    // An empty member list skips AddObjects, so Lone gets an id but no panel.
    ClusterClass* lone = Members("Lone", {}, Vec3f(-300, 0, 0));
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    const GroupPlotPanel before = *PanelOf(t.a);
    // No panel for -1, for a group without one, or for an id past every group: an empty box, a
    // zero anchor, and following changes nothing.
    for (int group : {-1, lone->id, 999}) {
        SCOPED_TRACE(group);
        EXPECT_TRUE(GroupPlotPanelBox(group).IsEmpty());
        EXPECT_EQ(GroupPlotPanelAnchor(group), Vec3f(0, 0, 0));
        GroupPlotFollowCluster(group);
    }
    // Reset so that a wrongly decoded pick would show as a selection.
    ObjSelect = -1;
    // Only panels 0 and 1 exist, so 2 and 99 are out of range as much as -1.
    for (int panel : {-1, 2, 99}) {
        SCOPED_TRACE(panel);
        EXPECT_TRUE(GroupPlotPanelPoints(panel).empty());
        GroupPlotResetPanelRange(panel);
        GroupPlotDragStart(panel);
        EXPECT_EQ(Plot().draggedPanel, -1);
        GroupPlotZoomStart(panel, Vec3f(1, 1, 0));
        EXPECT_FALSE(g_plotZoomActive);
        // The same three-name form that selects object 2 at panel 0 below; with a bad panel it
        // decodes to -1 and selects nothing.
        const unsigned names[3] = {unsigned(panel), 10, 3};
        EXPECT_EQ(GroupPlotDecodePick(3, names), -1);
        EXPECT_EQ(ObjSelect, -1);
    }
    // None of the calls with bad indices may have moved or re-ranged A's panel.
    const GroupPlotPanel& after = *PanelOf(t.a);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.xMax, before.xMax);

    // A body hit carries two names: the panel, no value.
    const unsigned body[2] = {0, 100};
    // The pick decodes to panel 0 but selects no object.
    EXPECT_EQ(GroupPlotDecodePick(2, body), 0);
    EXPECT_EQ(ObjSelect, -1);
    const unsigned point[3] = {0, 10, 2};
    // With three names the third is the object: panel 0 is returned and ObjSelect becomes 2.
    EXPECT_EQ(GroupPlotDecodePick(3, point), 0);
    EXPECT_EQ(ObjSelect, 2);

    // Closed, the plot answers no mouse call.
    GroupPlotClose();
    EXPECT_TRUE(GroupPlotPanelPoints(0).empty());
    EXPECT_EQ(GroupPlotDecodePick(3, point), -1);
}

// ---------------------------------------------------------------- animations

TEST_F(PlotModel, AnAnimationStepsAlongTheEaseTableAndEndsPastStep200)
{
    StartPlot(8);
    PlotOfTwoGroups();
    // The step is the elapsed ticks times 200 over animDuration, rounded down and capped at 200: 5
    // ticks give 1, 250 give 50, 999 give 199, and 1004 still gives 200.
    g_dOptions.animDuration = 1000;
    // The clock passes 2^32 after 512 ticks, so the later steps come out right only if elapsed
    // time is taken with wrapping unsigned subtraction.
    const uint32_t start = 0xFFFFFE00u;  // the clock wraps during the flight
    g_tickNow = start;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotPanel& p = Plot().panels[0];
    ASSERT_TRUE(p.animating);
    // Fade 0 is a fade-in, starting from alpha 0 in the group-side start position.
    EXPECT_EQ(p.fade, 0);
    EXPECT_EQ(p.alpha, 0);
    EXPECT_FALSE(p.hidden);
    const Vec3f from = p.startPosition, to = p.targetPosition;
    EXPECT_GT((to - from).Length(), 1);
    EXPECT_EQ(p.position, from);

    const std::pair<uint32_t, int> steps[] = {{0, 0}, {4, 0}, {5, 1}, {250, 50}, {999, 199}, {1000, 200}, {1004, 200}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.first);
        g_tickNow = start + s.first;
        p.AnimationStep();
        ASSERT_TRUE(p.animating);
        EXPECT_EQ(p.step, s.second);
        const Vec3f& e = g_easeTable[s.second];
        // Each step places the panel between start and target with the ease table's entry for that
        // step.
        EXPECT_EQ(p.position, Vec3f(from.x + (to.x - from.x) * e.x, from.y + (to.y - from.y) * e.y,
                                    from.z + (to.z - from.z) * e.y));
        // Fading in, the alpha is step over 200: step 50 gives 0.25.
        EXPECT_FLOAT_EQ(p.alpha, float(s.second) / 200);
        EXPECT_TRUE(std::isfinite(p.orientation.w));
        // A quarter of the way through the steps the eased panel has covered more than 5% of the
        // distance.
        if (s.second == 50) EXPECT_GT((p.position - from).Length(), 0.05f * (to - from).Length());
    }
    // One tick past the last held step the flight ends, exactly at the target with full alpha.
    g_tickNow = start + 1005;
    p.AnimationStep();
    EXPECT_FALSE(p.animating);
    EXPECT_EQ(p.position, to);
    EXPECT_EQ(p.alpha, 1);
    EXPECT_FALSE(p.hidden);
    EXPECT_NEAR(p.orientation.w, 1, 1e-6);  // at rest, unturned

    // Fading out: the alpha goes down and the panel ends hidden.
    GroupPlotHide();
    ASSERT_TRUE(p.animating);
    EXPECT_EQ(p.fade, 1);
    EXPECT_EQ(p.alpha, 1);
    // The fade-out counts from the tick at which the hide was asked.
    const uint32_t hideStart = g_tickNow;
    // 500 of 1000 ticks: alpha 1 - 0.5 = 0.5.
    g_tickNow = hideStart + 500;
    p.AnimationStep();
    EXPECT_FLOAT_EQ(p.alpha, 0.5f);
    EXPECT_FALSE(p.hidden);
    // Well past the duration: hidden, alpha 0, at the target.
    g_tickNow = hideStart + 2000;
    p.AnimationStep();
    EXPECT_FALSE(p.animating);
    EXPECT_TRUE(p.hidden);
    EXPECT_EQ(p.alpha, 0);
    EXPECT_EQ(p.position, p.targetPosition);
}

TEST_F(PlotModel, WithoutAnimationsPanelsShowInPlaceAndHideFarBehindTheCamera)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    for (const ClusterClass* g : {t.a, t.b}) {
        const GroupPlotPanel& p = *PanelOf(g);
        EXPECT_FALSE(p.animating);
        EXPECT_FALSE(p.hidden);
        EXPECT_EQ(p.alpha, 1);
        // Without animation each panel sits at its group's position plus its offset.
        EXPECT_EQ(p.position, g->position + p.offset);
    }
    const std::vector<Vec3f> places = {PanelOf(t.a)->position, PanelOf(t.b)->position};

    // Without animation the hide moves the panels at once, and the plot then reports empty bounds
    // and boxes.
    GroupPlotHide();
    EXPECT_TRUE(g_port->groupPlotsHidden);
    EXPECT_TRUE(GroupPlotBounds().IsEmpty());
    EXPECT_TRUE(GroupPlotPanelBox(t.a->id).IsEmpty());
    for (const GroupPlotPanel& p : Plot().panels) {
        EXPECT_FALSE(p.animating);
        EXPECT_TRUE(p.hidden);
        // In LookAt eye space visible points have negative z, so a positive z is behind the
        // camera.
        EXPECT_GE(EyeSpace(p.position).z, 199.9f);  // behind the eye, within two distances
        EXPECT_LE(EyeSpace(p.position).z, 400.1f);
    }

    // The unhide restores the exact places saved at the hide.
    GroupPlotUnhide();
    EXPECT_FALSE(g_port->groupPlotsHidden);
    for (size_t i = 0; i < 2; ++i) {
        const GroupPlotPanel& p = Plot().panels[i];
        EXPECT_FALSE(p.hidden);
        EXPECT_EQ(p.alpha, 1);
        EXPECT_EQ(p.position, places[i]);
    }
}

TEST_F(PlotModel, HidingTwiceIsHidingOnceAndUnhidingWithoutAHideDoesNothing)
{
    StartPlot(8);
    PlotOfTwoGroups();
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    // Settle finishes the show's fade-in so the resting positions are final.
    Settle();
    const std::vector<GroupPlotPanel> resting = Plot().panels;

    // An unhide without a hide must neither start an animation nor move anything.
    GroupPlotUnhide();
    for (size_t i = 0; i < resting.size(); ++i) {
        EXPECT_FALSE(Plot().panels[i].animating);
        EXPECT_EQ(Plot().panels[i].position, resting[i].position);
    }

    GroupPlotHide();
    const std::vector<GroupPlotPanel> flying = Plot().panels;
    // The hide saves one resting position per panel.
    const std::vector<Vec3f> saved = Plot().savedPositions;
    ASSERT_EQ(saved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(saved[i], resting[i].position);
        EXPECT_TRUE(flying[i].animating);
    }
    // A second hide must not save the flying positions over the resting ones, nor retarget the
    // flights.
    GroupPlotHide();
    EXPECT_EQ(Plot().savedPositions, saved);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Plot().panels[i].targetPosition, flying[i].targetPosition);

    // Shown again a while into the flight: they fly back.
    g_tickNow += 300;
    for (GroupPlotPanel& p : Plot().panels) p.AnimationStep();
    // The flight turns back: fade 0 again, with the saved resting place as the target.
    GroupPlotUnhide();

    for (size_t i = 0; i < 2; ++i) {
        const GroupPlotPanel& p = Plot().panels[i];
        EXPECT_TRUE(p.animating);
        EXPECT_EQ(p.fade, 0);
        EXPECT_EQ(p.targetPosition, resting[i].position);
    }

    // Shown again before the flight moved them: they stay, visible.
    Settle();
    // Hide and unhide with no tick in between, so the panels never moved.
    GroupPlotHide();
    GroupPlotUnhide();
    for (size_t i = 0; i < 2; ++i) {
        const GroupPlotPanel& p = Plot().panels[i];
        EXPECT_FALSE(p.animating);
        EXPECT_FALSE(p.hidden);
        EXPECT_EQ(p.alpha, 1);
        EXPECT_EQ(p.position, resting[i].position);
    }
}

TEST_F(PlotModel, APanelThatNeedsNoAnimationToFollowItsGroupStaysShown)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    Settle();
    GroupPlotPanel& p = *PanelOf(t.a);
    struct Case {
        const char* what;
        Vec3f to;
        bool noGroupAnim;
    };
    const Case cases[] = {{"group animations switched off meanwhile", Vec3f(10, 0, 0), true},
                          {"a move to where the panel already is", Vec3f(0, 0, 0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Case one: group animations off and a real move to (10, 0, 0); case two: animations on
        // but the group already sits at the origin.
        g_dOptions.noGroupAnim = c.noGroupAnim;
        t.a->animTo = c.to;
        t.a->animating = true;
        t.a->animFirstStep = true;
        GroupPlotFollowCluster(t.a->id);
        EXPECT_FALSE(p.hidden);
        // The panel is put straight at the destination plus offset and stays shown.
        EXPECT_EQ(p.position, c.to + p.offset);
        // The group is put back at rest and followed once more, so the next case starts from a
        // settled panel.
        t.a->animating = false;
        t.a->animFirstStep = false;
        GroupPlotFollowCluster(t.a->id);
    }
}

TEST_F(PlotModel, WithoutASceneBoxPanelsAppearInPlaceAndFlyAwayAlongTheViewAxis)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    // No scene box: the show puts the panels straight in place, without a flight or a fade.
    g_sceneBounds = Box3f::Empty();
    g_sceneBoundsValid = false;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    for (const ClusterClass* g : {t.a, t.b}) {
        const GroupPlotPanel& p = *PanelOf(g);
        EXPECT_FALSE(p.animating);
        EXPECT_EQ(p.alpha, 1);
        EXPECT_EQ(p.position, g->position + p.offset);
    }
    // Emptied again before the hide, so the hide too runs without a scene box.
    g_sceneBounds = Box3f::Empty();
    GroupPlotHide();
    for (GroupPlotPanel& p : Plot().panels) {
        ASSERT_TRUE(p.animating);
        ASSERT_TRUE(Finite(p.targetPosition));
        // The hide targets lie on the view axis, eye x and y near 0, at least a camera distance
        // behind the eye.
        const Vec3f e = EyeSpace(p.targetPosition);
        EXPECT_NEAR(e.x, 0, 1e-3);
        EXPECT_NEAR(e.y, 0, 1e-3);
        EXPECT_GE(e.z, 199.9f);
        for (uint32_t dt : {100u, 700u, 1500u}) {
            g_tickNow = p.startTick + dt;
            p.AnimationStep();
            EXPECT_TRUE(Finite(p.position));
        }
    }
}

TEST_F(PlotModel, AZeroDurationFinishesEveryPanelAnimationAtOnce)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    // Zero duration must not divide: every animation ends at once with finite positions and
    // orientations.
    g_dOptions.animDuration = 0;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    auto expectAtRest = [&](bool hidden) {
        for (const GroupPlotPanel& p : Plot().panels) {
            EXPECT_FALSE(p.animating);
            EXPECT_EQ(p.hidden, hidden);
            // Alpha 0 when hidden, 1 when shown.
            EXPECT_EQ(p.alpha, hidden ? 0 : 1);
            EXPECT_TRUE(Finite(p.position));
            EXPECT_TRUE(std::isfinite(p.orientation.w) && std::isfinite(p.orientation.x));
        }
    };
    expectAtRest(false);
    EXPECT_EQ(PanelOf(t.a)->position, t.a->position + PanelOf(t.a)->offset);
    GroupPlotHide();
    expectAtRest(true);
    GroupPlotUnhide();
    expectAtRest(false);
    // A group's animated move: its panel is there at once.
    t.a->animTo = Vec3f(40, 0, 0);
    t.a->animating = true;
    t.a->animFirstStep = true;
    GroupPlotFollowCluster(t.a->id);
    t.a->animating = false;
    EXPECT_EQ(PanelOf(t.a)->position, Vec3f(40, 0, 0) + PanelOf(t.a)->offset);
    expectAtRest(false);
}

// ---------------------------------------------------------------- the mouse

TEST_F(PlotModel, AShiftDragMovesOnePanelAndAControlDragAllInProportion)
{
    StartPlot(6);
    SetValues("X", {"1", "2", "3", "4", "5", "6"});
    SetValues("Y", {"1", "2", "3", "4", "5", "6"});
    ClusterClass* wide = Members("Wide", {0, 1, 2, 3}, Vec3f(0, 0, 0));
    ClusterClass* narrow = Members("Narrow", {4, 5}, Vec3f(-100, 0, 0));
    // Grids of 3 by 4 and 1 by 2 make Wide's panel twice as wide as Narrow's, as the assert
    // checks.
    wide->SetGrid(3, 4);
    narrow->SetGrid(1, 2);
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotPanel& d = *PanelOf(wide);
    GroupPlotPanel& k = *PanelOf(narrow);
    ASSERT_FLOAT_EQ(k.size.x * 2, d.size.x);
    const Vec3f d0 = d.position, k0 = k.position, dOffset = d.offset;

    // Default mouse state, no control key: only the dragged panel moves.
    g_mouse = MouseState();
    g_mouseWorld = Vec3f(0, 0, 0);
    // The drag starts at the world origin; moving to (6, -4) shifts both the position and the
    // offset by that amount.
    GroupPlotDragStart(Plot().groupToPanel[wide->id]);
    g_mouseWorld = Vec3f(6, -4, 0);
    Plot().UpdateDrag();
    EXPECT_EQ(d.position, d0 + Vec3f(6, -4, 0));
    EXPECT_EQ(d.offset, dOffset + Vec3f(6, -4, 0));
    EXPECT_EQ(k.position, k0);

    // With control the motion since the last update, (10, 8), also moves every other panel scaled
    // by its size: Narrow, half as wide, moves 5 in x and 8 times its height ratio in y.
    g_mouse.control = 1;
    g_mouseWorld = Vec3f(16, 4, 0);
    Plot().UpdateDrag();
    EXPECT_EQ(d.position, d0 + Vec3f(16, 4, 0));
    EXPECT_EQ(k.position, k0 + Vec3f(5, 8 * k.size.y / d.size.y, 0));  // half as wide: half of dx

    // The panel keeps its new place beside its group.
    wide->Place(Vec3f(50, 0, 0), false, false);
    GroupPlotFollowCluster(wide->id);
    EXPECT_EQ(d.position, Vec3f(50, 0, 0) + dOffset + Vec3f(16, 4, 0));

    // After the drag ends, mouse motion no longer moves the panel.
    GroupPlotDragEnd();
    const Vec3f resting = d.position;
    g_mouseWorld = Vec3f(90, 90, 0);
    Plot().UpdateDrag();
    EXPECT_EQ(d.position, resting);

    // Hidden panels are not dragged.
    GroupPlotHide();
    // Hidden panels refuse a drag start.
    GroupPlotDragStart(0);
    EXPECT_EQ(Plot().draggedPanel, -1);
}

TEST_F(PlotModel, AZoomRectangleBecomesThePanelsRanges)
{
    StartPlot(8);
    PlotOfTwoGroups();
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotPanel& p = Plot().panels[0];
    // The inverse of the panel's mapping: a world coordinate back to a data value through the
    // margin, the scale and the minimum.
    auto dataX = [&p](float x) { return (x - p.position.x - p.marginX) / p.scaleX + p.xMin; };
    auto dataY = [&p](float y) { return (y - p.position.y - p.marginY) / p.scaleY + p.yMin; };
    // The corners are given right-lower first and left-upper second, so the zoom must sort them:
    // xMin from c2, xMax from c1, yMin from c1, yMax from c2.
    const Vec3f c1 = p.position + Vec3f(0.7f * p.size.x, 0.2f * p.size.y, 0);
    const Vec3f c2 = p.position + Vec3f(0.3f * p.size.x, 0.6f * p.size.y, 0);
    const float x1 = dataX(c1.x), x2 = dataX(c2.x), y1 = dataY(c1.y), y2 = dataY(c2.y);

    GroupPlotZoomStart(0, c1);
    EXPECT_TRUE(g_plotZoomActive);
    GroupPlotZoomEnd(c2);
    EXPECT_FALSE(g_plotZoomActive);
    EXPECT_FLOAT_EQ(p.xMin, x2);
    EXPECT_FLOAT_EQ(p.xMax, x1);
    EXPECT_FLOAT_EQ(p.yMin, y1);
    EXPECT_FLOAT_EQ(p.yMax, y2);
    EXPECT_FLOAT_EQ(p.scaleX, (p.size.x - 2 * p.marginX) / (x1 - x2));
    EXPECT_TRUE(p.autoRange);

    // A rectangle of no size: span 1.
    GroupPlotZoomStart(0, c1);
    GroupPlotZoomEnd(c1);
    EXPECT_EQ(p.xSpan, 1);
    EXPECT_EQ(p.ySpan, 1);

    // The panel is gone by the release: nothing changes.
    GroupPlotZoomStart(1, c1);
    SetValues("Y", {"1", "2", "3", "4", Absent(), Absent(), Absent(), Absent()});
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    ASSERT_EQ(Plot().panels.size(), 1u);
    const GroupPlotPanel kept = Plot().panels[0];
    GroupPlotZoomEnd(c2);
    EXPECT_FALSE(g_plotZoomActive);
    EXPECT_EQ(Plot().panels[0].xMin, kept.xMin);
    EXPECT_EQ(Plot().panels[0].yMax, kept.yMax);
}

TEST_F(PlotModel, TheLassoOverAPanelSelectsTheMembersWhosePointsItEncloses)
{
    StartPlot(8);
    PlotOfTwoGroups();
    g_dOptions.noAnim = true;
    // A rectangle lasso takes its two points as opposite corners.
    g_dOptions.rectangleLasso = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    // The panel of the group whose id is 0.
    const int panel = Plot().groupToPanel[0];
    const GroupPlotPanel& p = Plot().panels[size_t(panel)];
    const std::vector<GroupPlotPoint> points = GroupPlotPanelPoints(panel);
    ASSERT_EQ(points.size(), p.members.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The points are in world space: the panel's local PointX and PointY plus its position.
        EXPECT_FLOAT_EQ(points[i].x, p.PointX(i) + p.position.x);
        EXPECT_FLOAT_EQ(points[i].y, p.PointY(i) + p.position.y);
        EXPECT_EQ(points[i].object, p.members[i]);
    }

    // A rectangle around the second and third points only.
    GraphSelect = panel;
    LassoClear();
    LassoStart(false);
    // The corners are 0.1 outside points 1 and 2; since X and Y rise together over A's members,
    // points 0 and 3 fall outside.
    g_mouseWorld = Vec3f(points[1].x - 0.1f, points[1].y - 0.1f, 0);
    LassoAddPoint();
    g_mouseWorld = Vec3f(points[2].x + 0.1f, points[2].y + 0.1f, 0);
    LassoAddPoint();
    std::vector<int> selected;
    for (int o = 0; o < g_objCount; ++o)
        if (g_objSelected[o]) selected.push_back(o);
    EXPECT_EQ(selected, (std::vector<int>{points[1].object, points[2].object}));
    LassoClear();
}

TEST_F(PlotModel, TheHighlightHoldsTheObjectUnderTheMouseAndWithShiftTheEarlierOnes)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotPanel& p = *PanelOf(t.a);
    g_mouse = MouseState();
    // Without shift each highlight replaces the last: 2 then 1 leaves {1}.
    GroupPlotHighlightObject(2);
    GroupPlotHighlightObject(1);
    EXPECT_EQ(p.highlighted, std::vector<int>{1});
    g_mouse.shift = 1;
    // With shift the object is added once only, even when named twice.
    GroupPlotHighlightObject(3);
    GroupPlotHighlightObject(3);
    EXPECT_EQ(p.highlighted, (std::vector<int>{1, 3}));
    // An object of group B leaves A's list as it is.
    GroupPlotHighlightObject(5);  // another group's panel
    EXPECT_EQ(p.highlighted, (std::vector<int>{1, 3}));
    EXPECT_EQ(PanelOf(t.b)->highlighted, std::vector<int>{1});
    // -1 changes neither list.
    GroupPlotHighlightObject(-1);
    EXPECT_EQ(p.highlighted, (std::vector<int>{1, 3}));
}

// A regrouping replaces the groups: panels of the old ones answer for no group.
TEST_F(PlotModel, PanelsOfReplacedGroupsBelongToNoGroup)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    g_dOptions.noAnim = true;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    const int id = t.a->id;
    ASSERT_FALSE(GroupPlotPanelBox(id).IsEmpty());
    // All groups deleted; the new group gets the same id, yet the old panel must not answer for
    // it.
    ClusterDeleteAll();
    ClusterClass* fresh = Members("Fresh", {0, 1}, Vec3f(0, 0, 0));
    ASSERT_EQ(fresh->id, id);
    EXPECT_TRUE(GroupPlotPanelBox(id).IsEmpty());
    EXPECT_EQ(GroupPlotPanelAnchor(id), Vec3f(0, 0, 0));
    // A relayout builds a panel for the new group with its members 0 and 1.
    GroupPlotRelayout();
    EXPECT_FALSE(GroupPlotPanelBox(id).IsEmpty());
    EXPECT_EQ(PanelOf(fresh)->members, (std::vector<int>{0, 1}));
}

// A panel whose place is the origin: it flies in and fades in like any other.
TEST_F(PlotModel, APanelWhosePlaceIsTheOriginFliesAndFadesIn)
{
    StartPlot(4);
    SetValues("X", {"1", "2", "3", "4"});
    SetValues("Y", {"1", "2", "3", "4"});
    ClusterClass* g = Members("G", {0, 1, 2, 3}, Vec3f(0, 0, 0));
    // Placed at (w, h), so the over placement, whose corner is (-w, -h) from the group, gives a
    // target of exactly the origin.
    g->Place(Vec3f(g->contentBox.Width(), g->contentBox.Height(), 0), false, false);
    CameraAbove();
    g_sceneBoundsValid = false;
    ClusterSceneBounds();
    g_dOptions.graphPlacement = 3;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotPanel& p = Plot().panels[0];
    ASSERT_EQ(p.targetPosition, Vec3f(0, 0, 0));
    EXPECT_TRUE(p.animating);
    // Far past the flight's end, the panel must rest at the origin, fully faded in.
    g_tickNow += 2000;
    p.AnimationStep();
    EXPECT_EQ(p.position, Vec3f(0, 0, 0));
    EXPECT_EQ(p.alpha, 1);
    EXPECT_FALSE(p.hidden);
}

// A regrouping while the panels are hidden: the new ones wait hidden too,
// and come to their groups on the next unhide.
TEST_F(PlotModel, ARegroupingWhileHiddenKeepsTheNewPanelsHidden)
{
    StartPlot(8);
    const TwoGroups t = PlotOfTwoGroups();
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    GroupPlotHide();
    // A relayout while hidden builds panels that are hidden and still, and the plot reports empty
    // bounds.
    GroupPlotRelayout();
    ASSERT_EQ(Plot().panels.size(), 2u);
    EXPECT_TRUE(Plot().hidden);
    EXPECT_TRUE(GroupPlotBounds().IsEmpty());
    for (const GroupPlotPanel& p : Plot().panels) {
        EXPECT_TRUE(p.hidden);
        EXPECT_FALSE(p.animating);
    }
    // The unhide brings the new panels to their groups; Settle ends the flight.
    GroupPlotUnhide();
    Settle();
    for (const ClusterClass* g : {t.a, t.b}) {
        const GroupPlotPanel& p = *PanelOf(g);
        EXPECT_FALSE(p.hidden);
        EXPECT_EQ(p.alpha, 1);
        EXPECT_EQ(p.position, g->position + p.offset);
    }
}
