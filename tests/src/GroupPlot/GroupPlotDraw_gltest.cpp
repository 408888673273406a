// The group plot under Xvfb: a panel's pixels and texts with known ranges and
// camera, the blink and the highlight, the order of panels, hidden and
// deleted groups, the frame's follow and refresh, and picking through the
// scene's real selection pass with the mouse on points, handles and bodies.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GroupPlot/GroupPlot.h"
#include "opengl/DrawWorld.h"
#include "opengl/Picking.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "src/opengl/DrawingGlFixture.h"
#include "support/GlFeedback.h"

using namespace drawtest;

namespace {

std::vector<QString> Texts(std::initializer_list<float> values)
{
    std::vector<QString> out;
    for (float v : values) out.push_back(QString::number(double(v)));
    return out;
}

bool Red(const GlRgba& p) { return p.r > 200 && p.g < 80 && p.b < 80; }
bool Green(const GlRgba& p) { return p.g > 200 && p.r < 80 && p.b < 80; }

class PlotDrawGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        EaseTableFill();
        g_dOptions.noAnim = true;
        g_dOptions.graphGlobalScale = false;
        g_dOptions.graphPointSize = 1;
        g_tickNow = g_plotBlinkTick = 100000;
        g_plotBlink = false;
    }
    void TearDown() override
    {
        g_port = m_plotState.port;
        m_view.reset();
        drawtest::Test::TearDown();
    }

    // n objects with the values, one regular group of them (three columns)
    // with its top-right corner at `at` in the colour given, and the plot
    // of X and Y shown as placed.
    ClusterClass* Plot(const std::vector<QString>& xs, const std::vector<QString>& ys, int placement,
                       const Vec3f& rgb = Vec3f(0.2f, 0.4f, 0.6f), const Vec3f& at = Vec3f(0, 0, 0))
    {
        const int n = int(xs.size());
        clustertest::Start(n);
        m_view = std::make_unique<PortClass>(n, 0, 0, kW, kH, nullptr);
        g_port = m_view.get();
        plottest::SetValues("X", xs);
        plottest::SetValues("Y", ys);
        std::vector<int> members;
        for (int o = 0; o < n; ++o) members.push_back(o);
        ClusterClass* g = plottest::Members("G", members, at);
        g->SetGrid(n - 1, 3);
        g->colour[0] = rgb.x;
        g->colour[1] = rgb.y;
        g->colour[2] = rgb.z;
        g_dOptions.graphPlacement = placement;
        EXPECT_TRUE(GroupPlotShow("X", "Y", 0, 0));
        g_groupPlotOn = true;  // as command 74 leaves it
        return g;
    }
    GroupPlotPanel& P(int i = 0) const { return m_view->groupPlot->panels[size_t(i)]; }
    // A point of the panel (at rest, unturned) in the world, at its depth.
    Vec3f World(float px, float py, int i = 0) const { return P(i).position + Vec3f(px, py, 0.1f); }
    Vec3f PointOf(int member, int i = 0) const { return World(P(i).PointX(size_t(member)), P(i).PointY(size_t(member)), i); }
    // The camera over the panel's middle, the panel some 100 pixels wide.
    void LookAtPanel()
    {
        const GroupPlotPanel& p = P();
        Look(p.position.x + p.size.x / 2, p.position.y + p.size.y / 2, 1.6f * p.size.x);
    }
    // One frame of the plot pass on a cleared framebuffer; the frame's end
    // clears the groups' change flags.
    void Frame()
    {
        Clear();
        GroupPlotDraw(g_port);
        ClusterClearFrameFlags();
    }
    // Whether a pixel within two of the point's window pixel passes the test.
    bool Around(const Vec3f& world, bool (*test)(const GlRgba&)) const
    {
        const QPoint w = Window(world);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (test(m_gl.Pixel(w.x() + dx, w.y() + dy))) return true;
        return false;
    }
    // The frame's work up to the pick with the mouse on the world point.
    void PickAt(const Vec3f& world)
    {
        const QPoint w = Window(world);
        g_mouse.x = w.x();
        g_mouse.y = w.y();
        g_camera.viewChanged = 1;
        ExtractFrustum(g_camera.projection, g_camera.modelview);
        WorldUpdate(1);
        GroupPlotDraw(g_port);
        PickObjects();
        ClusterClearFrameFlags();
    }

    plottest::SavedPlotState m_plotState;
    std::unique_ptr<PortClass> m_view;
};

}  // namespace

TEST_F(PlotDrawGl, APanelIsItsGroupsColourWithRedAndGreenAxesAndItsPoints)
{
    Plot(Texts({1, 2, 3, 4, 5, 6, 7, 8, 9}), Texts({9, 1, 5, 2, 8, 3, 7, 4, 6}), 3);
    g_dOptions.graphPointSize = 1.5f;
    LookAtPanel();
    Frame();
    const GroupPlotPanel& p = P();
    const float c[3] = {0.2f, 0.4f, 0.6f};
    // The background in the top-right margin: colour x 0.9 over black.
    const Vec3f corner = World(p.size.x - p.marginX / 2, p.size.y - p.marginY / 2);
    EXPECT_TRUE(Near(At(corner), Rgb(c[0] * 0.9f, c[1] * 0.9f, c[2] * 0.9f))) << At(corner);
    // A point: (1 - r, 1 - g, b) at 0.9 over the background.
    const GlRgba back = Rgb(c[0] * 0.9f, c[1] * 0.9f, c[2] * 0.9f);
    for (int member : {2, 4, 7}) {  // off the axes
        const GlRgba expected = Rgb(0.9f * (1 - c[0]) + 0.1f * back.r / 255.0f,
                                    0.9f * (1 - c[1]) + 0.1f * back.g / 255.0f, 0.9f * c[2] + 0.1f * back.b / 255.0f);
        EXPECT_TRUE(Near(At(PointOf(member)), expected)) << member << " " << At(PointOf(member));
    }
    // The axes: red along the bottom margin, green up the left one.
    const float lx = (p.xMax - p.xMin) * p.scaleX, ly = (p.yMax - p.yMin) * p.scaleY;
    EXPECT_TRUE(Around(World(p.marginX + 0.3f * lx, p.marginY), Red));
    EXPECT_TRUE(Around(World(p.marginX, p.marginY + 0.6f * ly), Green));
    EXPECT_FALSE(Around(World(p.marginX + 0.3f * lx, p.size.y / 2), Red));

    // Faded to a half: 0.45 of the colour.
    P().alpha = 0.5f;
    Frame();
    EXPECT_TRUE(Near(At(corner), Rgb(c[0] * 0.45f, c[1] * 0.45f, c[2] * 0.45f))) << At(corner);

    // Ranges zoomed in: a point beyond them is not drawn.
    P().alpha = 1;
    P().xMax = 6;
    P().autoRange = false;
    P().UpdateScales();
    Frame();
    const Vec3f beyond = PointOf(8);
    EXPECT_GT(beyond.x, p.position.x + p.size.x);
    EXPECT_TRUE(Near(At(beyond), Rgb(0, 0, 0))) << At(beyond);
}

TEST_F(PlotDrawGl, AZeroLineOnlyWhereTheRangeSpansZero)
{
    struct Case {
        std::vector<QString> xs;
        bool line;
    };
    const Case cases[] = {{Texts({-1, -0.5f, 0, 0.5f, 1, 0.25f}), true}, {Texts({1, 2, 3, 4, 5, 6}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Plot(c.xs, Texts({0, 0, 0, 0, 0, 0}), 3);  // Y constant: the points on the bottom margin
        LookAtPanel();
        Frame();
        const GroupPlotPanel& p = P();
        // Along a row above the points, right of the Y labels: the background,
        // brighter only on the line.
        const float y = 0.6f * p.size.y;
        const QPoint from = Window(World(2 * p.marginX, y)), to = Window(World(p.size.x - 2 * p.marginX, y));
        const GlRgba plain = m_gl.Pixel(to.x(), to.y());
        int brightest = from.x(), most = 0;
        for (int x = from.x(); x <= to.x(); ++x) {
            const GlRgba q = m_gl.Pixel(x, from.y());
            if (q.b - plain.b > most) {
                most = q.b - plain.b;
                brightest = x;
            }
        }
        if (c.line) {
            EXPECT_GT(most, 8);  // a tenth of the colour again
            EXPECT_LE(std::abs(brightest - Window(World(p.size.x / 2, y)).x()), 1);  // mid-axis for (-1, 1)
        } else {
            EXPECT_LT(most, 4);
        }
    }
}

// The texts reach GL as one quad per glyph: X min and X max with four
// significant digits, the names cut to the title length with "...".
TEST_F(PlotDrawGl, AxisTextsAreFourDigitsAndCutNames)
{
    UseFont();
    clustertest::Start(3);
    m_view = std::make_unique<PortClass>(3, 0, 0, kW, kH, nullptr);
    g_port = m_view.get();
    const QString xName = "AVeryLongPropertyName", yName = "Short";
    plottest::SetValues(xName, {"0.5", "12.2549", "3"});
    plottest::SetValues(yName, {"-3.14159", "100", "2"});
    plottest::Members("G", {0, 1, 2}, Vec3f(0, 0, 0))->SetGrid(2, 3);
    g_dOptions.titleLength = 5;
    ASSERT_TRUE(GroupPlotShow(xName, yName, 0, 0));
    const GroupPlotPanel& p = P();
    const float lx = (p.xMax - p.xMin) * p.scaleX, ly = (p.yMax - p.yMin) * p.scaleY;

    FbWorldView();
    const auto drawn = GlFeedback([] { GroupPlotDraw(g_port); });
    FbWorldViewEnd();
    // Glyph quads by colour, each given to the nearest of its colour's anchors.
    struct Label {
        const char* text;
        bool red;
        Vec3f at;
        int glyphs = 0;
    };
    Label labels[] = {{"0.5", true, World(p.marginX, p.marginY - 0.035f * lx)},
                      {"12.25", true, World(lx, p.marginY - 0.035f * lx)},
                      {"AVery...", true, World(0.5f * lx + p.marginX, p.marginY - 0.035f * lx)},
                      {"-3.142", false, World(p.marginX - 0.025f * ly, 2 * p.marginY)},
                      {"100", false, World(p.marginX - 0.025f * ly, ly + p.marginY)},
                      {"Short", false, World(p.marginX - 0.025f * ly, 0.5f * ly + p.marginY)}};
    // Each glyph's quad reaches feedback as two triangles; the arrows, drawn
    // as outlines, as lines.
    for (const FbPrimitive& q : FbOfKind(drawn, FbPrimitive::Polygon)) {
        const float* rgba = q.v[0].rgba;
        const bool red = rgba[0] > 0.99f && rgba[1] < 0.01f && rgba[2] < 0.01f;
        const bool green = rgba[1] > 0.99f && rgba[0] < 0.01f && rgba[2] < 0.01f;
        if (!red && !green) continue;
        Vec3f centre;
        for (const FbVertex& v : q.v) centre += v.p * (1.0f / float(q.v.size()));
        Label* nearest = nullptr;
        for (Label& l : labels) {
            if (l.red != red) continue;
            // X texts lie along x, Y texts along y.
            const float d = red ? std::fabs(centre.x - l.at.x) : std::fabs(centre.y - l.at.y);
            if (!nearest || d < (red ? std::fabs(centre.x - nearest->at.x) : std::fabs(centre.y - nearest->at.y)))
                nearest = &l;
        }
        ++nearest->glyphs;
    }
    for (const Label& l : labels) EXPECT_EQ(l.glyphs, 2 * int(strlen(l.text))) << l.text;
}

TEST_F(PlotDrawGl, ASelectedPointBlinksAndTheHighlightedOneIsWhiteWithItsValues)
{
    UseFont();
    Plot(Texts({0.5f, 2, 3, 4, 5, 6}), Texts({12.25f, 1, 5, 2, 8, 3}), 3);
    g_dOptions.graphPointSize = 1.5f;
    LookAtPanel();
    g_objSelected[3] = 1;
    const Vec3f selected = PointOf(3), plain = PointOf(2);  // off the axes
    const GlRgba back = [&] {
        Frame();
        return At(World(P().size.x - P().marginX / 2, P().size.y - P().marginY / 2));
    }();
    // Shown, then left out and back every 500 ms; the others always shown.
    const std::pair<uint32_t, bool> phases[] = {{0, true}, {400, true}, {501, false}, {900, false}, {1002, true}};
    const uint32_t start = g_tickNow;
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.first);
        g_tickNow = start + phase.first;
        Frame();
        EXPECT_EQ(!Near(At(selected), back), phase.second) << At(selected);
        EXPECT_FALSE(Near(At(plain), back));
    }

    // The object under the mouse: a white point, its values beside it in black.
    GroupPlotHighlightObject(0);
    ASSERT_EQ(P().highlighted, std::vector<int>{0});
    FbWorldView();
    const auto drawn = GlFeedback([] { GroupPlotDraw(g_port); });
    FbWorldViewEnd();
    int black = 0;
    for (const FbPrimitive& q : FbOfKind(drawn, FbPrimitive::Polygon))
        if (q.v[0].rgba[0] < 0.01f && q.v[0].rgba[1] < 0.01f && q.v[0].rgba[2] < 0.01f && q.v[0].rgba[3] > 0.99f)
            ++black;
    EXPECT_EQ(black, 2 * int(strlen("(0.5,12.25)")));  // two triangles a glyph
    EXPECT_TRUE(P().highlighted.empty());  // for one frame
    GroupPlotHighlightObject(0);
    Frame();
    const float s = g_dOptions.graphPointSize;
    const Vec3f point = PointOf(0);
    EXPECT_TRUE(Near(At(point + Vec3f(-s / 2, -s / 2, 0)), Rgb(1, 1, 1))) << At(point + Vec3f(-s / 2, -s / 2, 0));
}

TEST_F(PlotDrawGl, PanelsAreDrawnNearestFirst)
{
    clustertest::Start(4);
    m_view = std::make_unique<PortClass>(4, 0, 0, kW, kH, nullptr);
    g_port = m_view.get();
    plottest::SetValues("X", Texts({1, 2, 3, 4}));
    plottest::SetValues("Y", Texts({1, 2, 3, 4}));
    ClusterClass* red = plottest::Members("Near", {0, 1}, Vec3f(0, 0, 0));
    ClusterClass* blue = plottest::Members("Far", {2, 3}, Vec3f(-100, 0, 0));
    red->colour[0] = 1;
    red->colour[1] = red->colour[2] = 0;
    blue->colour[2] = 1;
    blue->colour[0] = blue->colour[1] = 0;
    g_dOptions.graphPlacement = 3;
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    for (const Vec3f& eye : {Vec3f(0, 0, 100), Vec3f(-100, 0, 100)}) {
        cameratest::TopDown(eye.x, eye.y, eye.z, kW, kH);
        FbWorldView();
        const auto drawn = GlFeedback([] { GroupPlotDraw(g_port); });
        FbWorldViewEnd();
        std::vector<char> order;  // background quads, by colour
        for (const FbPrimitive& q : FbOfKind(drawn, FbPrimitive::Polygon)) {
            const float* c = q.v[0].rgba;
            if (std::fabs(c[3] - 0.9f) > 0.01f) continue;
            const char k = c[0] > 0.99f && c[2] < 0.01f ? 'r' : c[2] > 0.99f && c[0] < 0.01f ? 'b' : 0;
            if (k && (order.empty() || order.back() != k)) order.push_back(k);  // a quad is two triangles
        }
        EXPECT_EQ(order, eye.x == 0 ? std::vector<char>({'r', 'b'}) : std::vector<char>({'b', 'r'})) << eye.x;
    }
}

TEST_F(PlotDrawGl, AHiddenGroupsPanelIsPickedButNotDrawnAndADeletedGroupsNeither)
{
    ClusterClass* g = Plot(Texts({1, 2, 3, 4, 5, 6}), Texts({1, 2, 3, 4, 5, 6}), 1);
    LookAtPanel();
    const Vec3f body = World(P().size.x * 0.6f, P().size.y * 0.6f);
    const QRect panel = WindowBox(P().Box());
    struct Case {
        const char* what;
        bool hidden, deleted;
        bool drawn, picked;
    };
    const Case cases[] = {{"shown", false, false, true, true},
                          {"hidden", true, false, false, true},
                          {"deleted", false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g->hidden = c.hidden;
        g->memberCount = c.deleted ? -1 : 6;
        Frame();
        EXPECT_EQ(LitInOut(panel).first > panel.width() * panel.height() / 2, c.drawn);
        PickAt(body);
        EXPECT_EQ(GraphSelect, c.picked ? 0 : -1);
    }
    g->hidden = false;
    g->memberCount = 6;
}

TEST_F(PlotDrawGl, TheMouseOnAPointSelectsItsObjectAndABodyHitOnlyThePanel)
{
    Plot(Texts({1, 2, 3, 4, 5, 6}), Texts({3, 1, 2, 6, 5, 4}), 1);
    g_dOptions.graphPointSize = 1.5f;
    LookAtPanel();
    for (int member : {0, 3, 5}) {
        PickAt(PointOf(member));
        EXPECT_EQ(GraphSelect, 0) << member;
        EXPECT_EQ(ObjSelect, P().members[size_t(member)]) << member;
    }
    PickAt(World(P().size.x * 0.9f, P().size.y * 0.1f + P().marginY));
    EXPECT_EQ(GraphSelect, 0);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(P().overAxisHandle, 0);

    // Zoomed in, a point beyond the ranges is not drawn but still picked,
    // outside the panel.
    P().xMax = 3;
    P().autoRange = false;
    P().UpdateScales();
    const Vec3f beyond = PointOf(5);
    ASSERT_GT(beyond.x, P().position.x + P().size.x + 2 * g_dOptions.graphPointSize);
    PickAt(beyond);
    EXPECT_EQ(GraphSelect, 0);
    EXPECT_EQ(ObjSelect, P().members[5]);
    // Away from every panel and point: nothing.
    PickAt(beyond + Vec3f(0, P().size.y, 0));
    EXPECT_EQ(GraphSelect, -1);
}

TEST_F(PlotDrawGl, AButtonHeldOnTheXMaxHandleZoomsEveryFrame)
{
    Plot(Texts({1, 2, 3, 4, 5, 6}), Texts({3, 1, 2, 6, 5, 4}), 1);
    LookAtPanel();
    GroupPlotPanel& p = P();
    const float lx = (p.xMax - p.xMin) * p.scaleX;
    const Vec3f handle = World(0.8f * lx, p.marginY / 2);  // X max: right half of the bottom strip
    const float span = p.xMax - p.xMin;

    g_mouse = MouseState();
    g_mouse.leftDown = 1;
    for (int frame = 0; frame < 10; ++frame) PickAt(handle);
    EXPECT_EQ(GraphSelect, 0);
    EXPECT_NEAR(p.xMax - p.xMin, span * std::pow(0.9f, 10.0f), 1e-4f * span);
    EXPECT_EQ(p.xMin, 1);
    EXPECT_FALSE(p.autoRange);

    // Over a handle the ranges stay through an update and a right press.
    const float zoomed = p.xMax;
    g_mouse.leftDown = 0;
    PickAt(handle);
    EXPECT_EQ(p.overAxisHandle, -1);
    GroupPlotUpdateRanges();
    GroupPlotResetPanelRange(GraphSelect);
    EXPECT_EQ(p.xMax, zoomed);

    // The right button widens by a tenth per frame.
    g_mouse.rightDown = 1;
    for (int frame = 0; frame < 3; ++frame) PickAt(handle);
    EXPECT_NEAR(p.xMax - p.xMin, (zoomed - 1) * std::pow(1.1f, 3.0f), 1e-4f * span);
    g_mouse.rightDown = 0;

    // Held with Shift nothing changes; on the body a right press resets.
    g_mouse.leftDown = 1;
    g_mouse.shift = 1;
    const float before = p.xMax;
    PickAt(handle);
    EXPECT_EQ(p.xMax, before);
    g_mouse = MouseState();
    PickAt(World(0.6f * p.size.x, 0.7f * p.size.y));
    EXPECT_EQ(p.overAxisHandle, 0);
    GroupPlotResetPanelRange(GraphSelect);
    EXPECT_EQ(p.xMax, 6);
}

TEST_F(PlotDrawGl, TheFramePassFollowsGroupsRefreshesMembersAndCallsHiddenPanelsToTheNewPlace)
{
    ClusterClass* g = Plot(Texts({1, 2, 3, 4, 5, 6, 7}), Texts({1, 2, 3, 4, 5, 6, 7}), 1);
    // Object 6 leaves the group at once: six members in the panel.
    g->RemoveObject(6);
    GroupPlotDraw(g_port);
    EXPECT_EQ(P().members, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const Vec3f offset = P().offset;

    // A moved group takes its panel along.
    g->Place(Vec3f(30, 10, 0), false, false);
    GroupPlotDraw(g_port);
    EXPECT_EQ(P().position, Vec3f(30, 10, 0) + offset);

    // Moved while hidden: shown again at the new place.
    GroupPlotHide();
    g->Place(Vec3f(-70, 40, 0), false, false);
    GroupPlotDraw(g_port);
    EXPECT_TRUE(m_view->groupPlot->movedWhileHidden);
    GroupPlotUnhide();
    EXPECT_EQ(P().position, Vec3f(-70, 40, 0) + offset);
    EXPECT_FALSE(P().hidden);

    // No member with both values left: the old points stay, but the panel
    // is neither drawn nor picked until members return.
    for (int o = 0; o < 6; ++o) g->RemoveObject(o);
    g->AddObject(6, false, false, -1);
    m_view->groupPlot->objectX.erase(6);
    g->contentChanged = true;
    LookAtPanel();
    Frame();
    EXPECT_EQ(P().members, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(P().skip);
    EXPECT_EQ(m_gl.LitCount(), 0);
    PickAt(World(P().size.x / 2, P().size.y / 2));
    EXPECT_EQ(GraphSelect, -1);
}
