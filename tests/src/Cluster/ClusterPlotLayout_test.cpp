// The group plot layout: the worked cases of the aggregation and scaling,
// the axis records and the state it leaves, the restore, the axis scaling,
// and properties that give nothing to plot.
#include <cmath>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "Cluster/ClusterPlotLayout.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "PropListClass/PropTypes.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/TestSupport.h"

using namespace clustertest;
using objtest::Popups;

namespace {

// Each test changes global plot state; the fixture copies the three axis records and the plot-on
// flag before the test and writes them back after, so one test's plot never shows up in the next
// test's checks.
class ClusterPlotLayout : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        // Copied after the base SetUp, so TearDown puts back exactly what the test found in
        // g_axes.
        for (int i = 0; i < 3; ++i) m_axes[i] = g_axes[i];
        m_plotOn = g_clusterPlotOn;
    }
    void TearDown() override
    {
        // Restored before the base TearDown runs; the saved positions, saved hidden flags and view
        // times are emptied so a restore in a later test finds nothing left from this one.
        for (int i = 0; i < 3; ++i) g_axes[i] = m_axes[i];
        g_clusterPlotOn = m_plotOn;
        g_plotSavedPositions.clear();
        g_plotSavedHidden.clear();
        g_objViewTime.clear();
        objtest::Test::TearDown();
    }

    // One group per entry, its objects with (X, Y) values; "-" leaves the
    // property out.  Group k stands at (100 k, 0).
    void Groups(const std::vector<std::vector<std::pair<QString, QString>>>& groups)
    {
        // Counts every object of every group so Start makes exactly that many; for {{a, b}, {c}} n
        // is 3 and the objects are 0, 1 and 2.
        int n = 0;
        for (const auto& g : groups) n += int(g.size());
        Start(n);
        // obj runs on across groups, so group k's members are the consecutive objects after those
        // of groups 0 to k-1, and groups are made in order, so G(k) in the tests is group k.
        int obj = 0;
        for (size_t k = 0; k < groups.size(); ++k) {
            std::vector<int> members;
            for (const auto& xy : groups[k]) {
                // A "-" sets no attribute at all, so the object has no value for that property
                // rather than an empty one.
                if (xy.first != "-") g_objAttribs[size_t(obj)]["X"] = xy.first;
                if (xy.second != "-") g_objAttribs[size_t(obj)]["Y"] = xy.second;
                members.push_back(obj++);
            }
            objtest::Group(QString("G%1").arg(k), members)->Place(Vec3f(100.0f * float(k), 0, 0), false, false);
        }
        // Called after all the setup, so the Records() and UndoEntries() a test reads come from
        // the plot only.
        Mark();
    }

    // The plot's spread for the current object count: with 3 objects it is 2 · √3 ≈ 3.464, which
    // the tests multiply by the cell size and divide by the axis's value span.
    static float Scale() { return 2 * std::sqrt(float(g_objCount)); }

    // The global axis records and plot flag as they stood before the test.
    AxisRecord m_axes[3];
    bool m_plotOn = false;
};

// "Group(s) hidden" in the plot dialog's context, and nothing else.
class PlotContextTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Qt treats an empty translation as none, so every other text keeps its source; only the
        // hidden-groups text in the plot dialog's context changes, which lets a test see that the
        // popup text is translated in that context.
        return QByteArray(context) == "ClusterPlotUIClass" && QByteArray(source) == "Group(s) hidden"
                       ? QStringLiteral(" groupe(s) cache(s)")
                       : QString();
    }
};

// Text values are placed by their edit distance: against "A", "A" is 0 and "B" is 1, so groups 0
// and 1 get plotX 0 and group 2 gets 1.
TEST_F(ClusterPlotLayout, TextsLieApartByTheirEditDistances)
{
    Groups({{{"A", "1"}}, {{"A", "2"}}, {{"B", "3"}}});
    ClusterPlot("X", "Y", 0, 0, false);
    EXPECT_EQ(G(0)->plotX, 0);
    EXPECT_EQ(G(1)->plotX, 0);
    EXPECT_EQ(G(2)->plotX, 1);
    EXPECT_EQ(G(0)->position.x, 0);
    EXPECT_EQ(G(1)->position.x, 0);
    // The X values span 0 to 1, so the factor is Scale() · g_cellWidth / 1, times group 2's value
    // 1.
    EXPECT_NEAR(G(2)->position.x, Scale() * g_cellWidth / 1 * 1, 1e-4);
    // Y spans 1 to 3, a range of 2; group 2's Y of 3 is multiplied by Scale() · g_cellHeight / 2
    // without first taking off the minimum 1.
    EXPECT_NEAR(G(2)->position.y, Scale() * g_cellHeight / 2 * 3, 1e-4);

    // Equal X values everywhere: x is the value itself.
    Groups({{{"7.5", "1"}}, {{"7.5", "2"}}, {{"7.5", "3"}}});
    // Equal values give a span of 0, and the expected position is the value 7.5 itself, with no
    // factor applied.
    ClusterPlot("X", "Y", 0, 0, false);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(G(id)->position.x, 7.5f) << id;
}

// Mode 0 takes each group's minimum, 1 its mean and 2 its maximum: {1, 4, 7} gives 1, 4, 7 and
// {-2, 6} gives -2, 2, 6; the X axis range is then the lesser and greater of the two group values.
TEST_F(ClusterPlotLayout, ModesAggregateEachGroupsValues)
{
    struct Case {
        int mode;
        float g0, g1;  // plotX of the groups {1, 4, 7} and {-2, 6}
    };
    const Case cases[] = {{0, 1, -2}, {1, 4, 2}, {2, 7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Rebuilt for each mode, since the previous plot moved and changed the groups.
        Groups({{{"1", "0"}, {"4", "0"}, {"7", "0"}}, {{"-2", "0"}, {"6", "0"}}});
        // Only the X mode varies; the Y mode is 1 throughout and every Y is 0.
        ClusterPlot("X", "Y", c.mode, 1, false);
        EXPECT_EQ(G(0)->plotX, c.g0);
        EXPECT_EQ(G(1)->plotX, c.g1);
        EXPECT_EQ(g_axes[0].minValue, std::min(c.g0, c.g1));
        EXPECT_EQ(g_axes[0].maxValue, std::max(c.g0, c.g1));
    }

    // Filtered objects count only while filtered objects are shown.
    for (bool shown : {false, true}) {
        // Object 0, value 1, is filtered: with filtered objects not shown group 0 keeps only 4 and
        // its minimum is 4; shown, the minimum is 1.
        Groups({{{"1", "0"}, {"4", "0"}}, {{"9", "0"}}});
        g_objFiltered[0] = 1;
        g_dOptions.showFiltered = shown;
        ClusterPlot("X", "Y", 0, 0, false);
        EXPECT_EQ(G(0)->plotX, shown ? 1 : 4) << shown;
    }
}

TEST_F(ClusterPlotLayout, SuperGroupsAggregateEveryValueTheyHold)
{
    // S holds 10 itself, the sub-group A {20, 40} and the super group T,
    // which holds nothing itself and the sub-group C {8}.  B {60} stands
    // apart.  Every Y is 1.
    struct Case {
        int mode;
        float s, t, a;
    };
    // Mode 1 averages every object value S holds, at any depth: (10 + 20 + 40 + 8) / 4 = 19.5; T
    // holds only C's 8, A gives (20 + 40) / 2 = 30, and B stays at 60 in every mode.
    const Case cases[] = {{0, 8, 8, 20}, {1, (10 + 20 + 40 + 8) / 4.0f, 8, 30}, {2, 40, 8, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(5);
        const char* xs[] = {"10", "20", "40", "8", "60"};
        for (int obj = 0; obj < 5; ++obj) {
            g_objAttribs[size_t(obj)]["X"] = xs[obj];
            g_objAttribs[size_t(obj)]["Y"] = "1";
        }
        // The third argument true makes S and T super groups; T gets no objects of its own.
        ClusterClass* s = objtest::Group("S", {0}, true);
        ClusterClass* a = objtest::Group("A", {1, 2});
        ClusterClass* t = objtest::Group("T", {}, true);
        ClusterClass* cg = objtest::Group("C", {3});
        ClusterClass* b = objtest::Group("B", {4});
        // C goes into T before T goes into S, so S holds C two levels down and C's 8 still counts
        // for S.
        t->AddSubCluster(cg, true, false);
        s->AddSubCluster(t, true, false);
        s->AddSubCluster(a, true, false);
        // The same mode serves X and Y; with every Y at 1 each mode gives plotY 1.
        ClusterPlot("X", "Y", c.mode, c.mode, false);
        EXPECT_EQ(s->plotX, c.s);
        EXPECT_EQ(t->plotX, c.t);
        EXPECT_EQ(a->plotX, c.a);
        EXPECT_EQ(b->plotX, 60);
        EXPECT_EQ(s->plotY, 1);
        // Every object has both values, so no group is hidden, T included though it holds no
        // objects itself.
        EXPECT_FALSE(s->hidden || t->hidden || cg->hidden);
    }
}

TEST_F(ClusterPlotLayout, TheAxesAndTheStateItLeaves)
{
    // Group 2 has no Y value, which is what hides it below.
    Groups({{{"1", "10"}}, {{"3", "30"}}, {{"2", "-"}}});
    // View times and the camera's fit request are set first so the checks can tell what the plot
    // wrote; the translator is installed only around the one call that shows the popup.
    g_objViewTime.assign(3, 0);
    g_camera.fitRequest = 0;
    ModalScript::ClearShown();
    PlotContextTranslator french;
    QCoreApplication::installTranslator(&french);
    // X mode 2 takes maxima and Y mode 0 minima; this call passes true, and its CLUSTER_HIDE and
    // CLUSTER_MOVE records are checked below.
    ClusterPlot("X", "Y", 2, 0, true);
    QCoreApplication::removeTranslator(&french);

    // The group without Y is hidden, journalled, and goes to the unscaled minima.
    EXPECT_TRUE(G(2)->hidden);
    // The count of hidden groups, 1, leads the translated text.
    EXPECT_EQ(Popups(), QStringList{"1 groupe(s) cache(s)/2"});
    // The hidden group stands at the unscaled axis minima: X minimum 1, and Y minimum 0 because
    // its absent Y counts as 0, giving (1, 0, 0).
    EXPECT_EQ(G(2)->position, Vec3f(1, 0, 0));  // minY counts its 0
    // The X span is 3 - 1 = 2; the Y span is 30 - 0 = 30 because group 2's 0 set the minimum.
    const float sx = Scale() * g_cellWidth / 2, sy = Scale() * g_cellHeight / 30;
    EXPECT_NEAR(G(0)->position.x, sx * 1, 1e-4);
    EXPECT_NEAR(G(1)->position.y, sy * 30, 1e-3);
    const QStringList records = Records();
    EXPECT_TRUE(records.contains("CLUSTER_HIDE \\G2 YES")) << records.join(" | ").toStdString();
    // One move per group, the hidden one included.
    EXPECT_EQ(records.filter("CLUSTER_MOVE").size(), 3);
    // The plot leaves no undo step and leaves undo recording on.
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_TRUE(g_undoRecording);

    const AxisRecord& ax = g_axes[0];
    const AxisRecord& ay = g_axes[1];
    EXPECT_EQ(ax.direction, Vec3f(1, 0, 0));
    EXPECT_EQ(ay.direction, Vec3f(0, 1, 0));
    EXPECT_EQ(std::vector<float>(ax.color, ax.color + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(ay.color, ay.color + 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(ax.name, "X");
    EXPECT_EQ(ay.name, "Y");
    EXPECT_EQ(ax.minValue, 1);
    EXPECT_EQ(ax.maxValue, 3);
    EXPECT_EQ(ay.minValue, 0);
    EXPECT_EQ(ay.maxValue, 30);
    // Over the shown top-level groups 0 and 1.
    const Vec3f p0 = G(0)->position, p1 = G(1)->position;
    EXPECT_NEAR(ax.length, p1.x - p0.x, 1e-4);
    EXPECT_NEAR(ay.length, p1.y - p0.y, 1e-4);
    EXPECT_EQ(ax.origin, Vec3f(p0.x, p0.y - 1.5f * g_cellHeight, 0));
    EXPECT_EQ(ay.origin, Vec3f(p0.x - 1.5f * g_cellWidth, p0.y, 0));

    EXPECT_TRUE(g_clusterPlotOn);
    // The plot asks the camera for one fit and stores the properties and modes in the display
    // options.
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_EQ(g_dOptions.plotXProperty, "X");
    EXPECT_EQ(g_dOptions.plotYProperty, "Y");
    EXPECT_EQ(g_dOptions.plotXMode, 2);
    EXPECT_EQ(g_dOptions.plotYMode, 0);

    // " FocusTime" is written from the view times before it is read.
    Groups({{{"-", "1"}}, {{"-", "2"}}});
    // Neither group has X, so the " FocusTime" values come only from g_objViewTime as the plot
    // writes them: 40.2 becomes "40" and 12.7 plots as 12, so fractions are dropped, not rounded.
    g_objViewTime = {12.7f, 40.2f};
    ClusterPlot(ObjectFocusTimeName(), "Y", 0, 0, false);
    EXPECT_EQ(ObjectGetAttrib(1, ObjectFocusTimeName()), "40");
    EXPECT_EQ(G(0)->plotX, 12);
    EXPECT_EQ(G(1)->plotX, 40);
}

// Each value is placed by its distance in milliseconds from the earliest, which gets 0: a minute
// is 60000 and a day 86400000, so the groups land at 0, step and 2 · step.
TEST_F(ClusterPlotLayout, DatesAndTimesMinutesApartKeepDistinctPositions)
{
    struct Case {
        const char* name;
        QString a, b, c;
        double step;  // milliseconds between the values
    };
    const Case cases[] = {
            {"date-times", "2024-05-01T10:00:00", "2024-05-01T10:01:00", "2024-05-01T10:02:00", 60000},
            {"dates", "2024-05-01", "2024-05-02", "2024-05-03", 86400000},
            {"times", "10:00:00", "10:01:00", "10:02:00", 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle value is given first, so the earliest is neither group 0 nor the first value
        // read.
        Groups({{{c.b, "1"}}, {{c.a, "1"}}, {{c.c, "1"}}});
        ClusterPlot("X", "Y", 0, 0, false);
        EXPECT_EQ(G(1)->plotX, 0);
        // Compared exactly after conversion to float, so the offsets must come out as whole
        // milliseconds.
        EXPECT_EQ(G(0)->plotX, float(c.step));
        EXPECT_EQ(G(2)->plotX, float(2 * c.step));
        EXPECT_EQ(g_axes[0].maxValue, float(2 * c.step));
        const float x[3] = {G(1)->position.x, G(0)->position.x, G(2)->position.x};
        for (float v : x) EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(x[0], x[1]);
        EXPECT_LT(x[1], x[2]);
        // Equal steps in time must give equal gaps on screen, within 1e-3.
        EXPECT_NEAR(x[2] - x[1], x[1] - x[0], 1e-3);
    }
}

TEST_F(ClusterPlotLayout, RestorePutsEveryGroupBackAsItWas)
{
    // A super group with a sub-group, a group hidden before the plot, and
    // one the plot hides.
    Groups({{{"1", "1"}}, {{"2", "2"}}, {{"3", "-"}}, {{"4", "4"}}});
    // S is the fifth group, id 4, placed apart with G(3) moved inside it; G(1) is hidden before
    // the plot and G(2), lacking Y, is hidden by it.
    ClusterClass* super = objtest::Group("S", {}, true);
    super->Place(Vec3f(-200, -300, 0), false, false);
    super->AddSubCluster(G(3), true, false);
    G(3)->Place(Vec3f(-210, -310, 0), false, false);
    G(1)->SetHidden(true, false);
    // Every group's position and hidden flag, S's included, as the restore must give them back.
    std::vector<Vec3f> before;
    std::vector<bool> hidden;
    for (int id = 0; id < g_clusterCount; ++id) {
        before.push_back(G(id)->position);
        hidden.push_back(G(id)->hidden);
    }
    ClusterPlot("X", "Y", 0, 0, false);
    EXPECT_TRUE(G(2)->hidden);
    // The plot moved S too, so the restore has to put back more than the top-level groups it
    // plotted.
    EXPECT_NE(G(4)->position, before[4]);
    // Cleared so the check below shows that the restore sets it back to 1.
    g_dOptions.fittedToAll = 0;
    Mark();
    // Goes straight back with no undo step; unhiding group 2 is journalled.
    ClusterPlotRestore();
    for (int id = 0; id < g_clusterCount; ++id) {
        EXPECT_EQ(G(id)->position, before[size_t(id)]) << id;
        EXPECT_EQ(G(id)->hidden, hidden[size_t(id)]) << id;
    }
    EXPECT_EQ(g_dOptions.fittedToAll, 1);
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_TRUE(Records().contains("CLUSTER_HIDE \\G2 NO"));

    // A regrouping since: the counts differ, nothing changes.
    ClusterPlot("X", "Y", 0, 0, false);
    // One more group makes 6 where 5 were saved; the restore prints both counts, current first,
    // and leaves positions, hidden flags and records as they are.
    NewGroup(false, "new");
    const Vec3f plotted = G(0)->position;
    Mark();
    EXPECT_EQ(CapturedStdout([] { ClusterPlotRestore(); }), "ClusterPlotRestore problem 6 5\n");
    EXPECT_EQ(G(0)->position, plotted);
    EXPECT_TRUE(G(2)->hidden);
    EXPECT_TRUE(Records().isEmpty());
}

TEST_F(ClusterPlotLayout, AxesScaleTheirLengthAndOrigin)
{
    g_axes[0].length = 3;
    g_axes[0].origin = Vec3f(1, -2, 0.5f);
    g_axes[1].length = -4;
    g_axes[1].origin = Vec3f(0, 7, 0);
    g_axes[2].length = 9;
    // Lengths and origins of axes 0 and 1 are multiplied by the factor with their signs kept: 3 →
    // 6, -4 → -8, (1, -2, 0.5) → (2, -4, 1); axis 2's length stays 9.
    ClusterPlotAxesScale(2);
    EXPECT_EQ(g_axes[0].length, 6);
    EXPECT_EQ(g_axes[0].origin, Vec3f(2, -4, 1));
    EXPECT_EQ(g_axes[1].length, -8);
    EXPECT_EQ(g_axes[1].origin, Vec3f(0, 14, 0));
    EXPECT_EQ(g_axes[2].length, 9);
}

TEST_F(ClusterPlotLayout, NothingToPlot)
{
    // No object has the property: every group is hidden and counted.
    Groups({{{"1", "1"}}, {{"2", "2"}}, {{"3", "3"}}});
    // No object has "nowhere", so every group is hidden; the popup's count 3 is followed by the
    // untranslated text with no space, and the X axis gets no length.
    ClusterPlot("nowhere", "Y", 1, 1, false);
    for (int id = 0; id < 3; ++id) EXPECT_TRUE(G(id)->hidden) << id;
    EXPECT_EQ(Popups(), QStringList{"3Group(s) hidden/2"});
    EXPECT_EQ(g_axes[0].length, 0);

    // Values of the losing type count as missing: group 2's text.
    Groups({{{"1", "1"}}, {{"2", "2"}}, {{"abc", "3"}}});
    ModalScript::ClearShown();
    // The numbers prevail over the single text, so "abc" counts as no value and only group 2 is
    // hidden.
    ClusterPlot("X", "Y", 0, 0, false);
    EXPECT_FALSE(G(0)->hidden || G(1)->hidden);
    EXPECT_TRUE(G(2)->hidden);
    EXPECT_EQ(Popups(), QStringList{"1Group(s) hidden/2"});

    // An empty set plots nothing.
    Start(0);
    Mark();
    // The flag is cleared first so its staying false shows the empty plot did not turn it on; no
    // popup and no record follow even with true passed.
    g_clusterPlotOn = false;
    ModalScript::ClearShown();
    ClusterPlot("X", "Y", 0, 0, true);
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_TRUE(Popups().isEmpty());
    EXPECT_TRUE(Records().isEmpty());
}

}  // namespace
