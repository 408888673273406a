// The screen aids' geometry and texts without GL: the preview box's extent,
// the overview's grid, name sizes and names, the minimap's window, the info
// panel's object, texts and extent, and the window point on the plane z = 0
// against GLU's projection.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>

#include "support/TestSupport.h"

#include "opengl/Overview.h"
#include "tomove/Journal.h"
#include "src/opengl/PickFixture.h"

using namespace clustertest;
using namespace picktest;

namespace {

class ScreenAids : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(6);
        g_dOptions = DOptions();
    }

    cameratest::SavedSceneState m_scene;
    SavedPickState m_pick;
};

TEST_F(ScreenAids, PreviewBoxTakesItsShorterSideFromTheCell)
{
    struct Case {
        const char* what;
        float w, h, cw, ch;
        float c, e, d;
    };
    const float k = 1 / 2.1f;
    const Case cases[] = {
        {"wider than high: from the cell height", 60, 40, 10, 8, 8 * k, 1.5f * 8 * k, 8 * k},
        {"higher than wide: from the cell width", 40, 60, 10, 8, 10 * k, 10 * k, 1.5f * 10 * k},
        {"square: from the cell width", 50, 50, 10, 8, 10 * k, 10 * k, 10 * k},
    };
    for (const Case& c : cases) {
        const PreviewExtent p = PreviewBoxExtent(c.w, c.h, c.cw, c.ch);
        EXPECT_FLOAT_EQ(p.c, c.c) << c.what;
        EXPECT_FLOAT_EQ(p.e, c.e) << c.what;
        EXPECT_FLOAT_EQ(p.d, c.d) << c.what;
        // The shorter side spans 2 / 2.1 of the cell along it; the other
        // side keeps the box's aspect.
        const bool wide = c.h < c.w;
        EXPECT_FLOAT_EQ(2 * (wide ? p.d : p.e), (wide ? c.ch : c.cw) * 2 / 2.1f) << c.what;
        EXPECT_FLOAT_EQ(p.e / p.d, c.w / c.h) << c.what;
    }
    // A box of no size has no extent (no division by zero).
    const PreviewExtent none = PreviewBoxExtent(0, 30, 10, 10);
    EXPECT_EQ(none.c, 0);
    EXPECT_EQ(none.e, 0);
}

TEST_F(ScreenAids, OverviewGridOfFiveGroupsOnAFourByThreePort)
{
    const int viewport[4] = {5, 7, 420, 320};
    const OverviewGrid g = OverviewLayout(5, viewport, 4.0f / 3);
    // ceil(sqrt(5 x 4 / 3)) = ceil(2.58) = 3 columns, 2 rows.
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rows, 2);
    EXPECT_FLOAT_EQ(g.left, 15);
    EXPECT_FLOAT_EQ(g.bottom, 17);
    EXPECT_FLOAT_EQ(g.right, 415);
    EXPECT_FLOAT_EQ(g.top, 317);
    EXPECT_FLOAT_EQ(g.cellWidth, 400.0f / 3);
    EXPECT_FLOAT_EQ(g.cellHeight, 150);
    // Row by row from the bottom left; the fifth group is in the middle of
    // the upper row, the sixth cell stays empty.
    const float centres[5][2] = {{15 + 200.0f / 3, 92},  {15 + 200, 92},  {15 + 1000.0f / 3, 92},
                                 {15 + 200.0f / 3, 242}, {15 + 200, 242}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(g.CentreX(k), centres[k][0]) << k;
        EXPECT_FLOAT_EQ(g.CentreY(k), centres[k][1]) << k;
    }
    EXPECT_FLOAT_EQ(g.RowBottom(4), 167);

    struct Case {
        int n;
        float aspect;
        int columns, rows;
    };
    const Case cases[] = {{1, 4.0f / 3, 2, 1}, {4, 1, 2, 2}, {7, 0.5f, 2, 4}, {100, 16.0f / 9, 14, 8}};
    for (const Case& c : cases) {
        const OverviewGrid o = OverviewLayout(c.n, viewport, c.aspect);
        EXPECT_EQ(o.columns, c.columns) << c.n;
        EXPECT_EQ(o.rows, c.rows) << c.n;
        EXPECT_GE(o.columns * o.rows, c.n);
    }

    // No group: the frame only, C = R = 0 and no cell size.
    const OverviewGrid empty = OverviewLayout(0, viewport, 4.0f / 3);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_EQ(empty.rows, 0);
    EXPECT_EQ(empty.cellWidth, 0);
    EXPECT_EQ(empty.cellHeight, 0);
    EXPECT_FLOAT_EQ(empty.right, 415);
}

TEST_F(ScreenAids, OverviewNamesAndTheirSize)
{
    struct Size {
        float propTextSize, cellWidth, size;
    };
    const Size sizes[] = {
        {0.6f, 100, 6}, {0.6f, 5000, 100}, {1, 100, 10}, {0, 100, 10}, {-1, 100, 10}, {0.6f, 0, 10},
    };
    for (const Size& s : sizes) {
        g_dOptions.propTextSize = s.propTextSize;
        EXPECT_FLOAT_EQ(OverviewTextSize(s.cellWidth), s.size) << s.propTextSize << " " << s.cellWidth;
    }

    g_noInfo = "No_Info";
    ClusterClass* g = NewGroup(false, "Alpha");
    g->AddObjects(Range(0, 6));
    ASSERT_EQ(g->memberCount, 6);
    struct Name {
        QString shortName;
        int length;
        std::string text;
    };
    const Name names[] = {
        {"Alpha", 30, "Alpha (6)"},
        {"Alpha", 9, "Alpha (6)"},
        {"Alpha", 7, "Alpha ("},
        {"Alpha", 3, "Alp"},
        {"Alpha", 0, ""},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), 30, "\xE9t\xE9 ? (6)"},  // Latin-1, '?' for the euro sign
        {"", 30, "No_Info (6)"},  // a group without a name, as its title calls it
    };
    std::string out = "left over";
    for (const Name& n : names) {
        g->shortName = n.shortName;
        OverviewName(*g, n.length, out);
        EXPECT_EQ(out, n.text) << n.length;
    }
}

TEST_F(ScreenAids, MiniMapWindowKeepsTheMapsAspect)
{
    struct Case {
        const char* what;
        Box3f scene;
        int w, h;
        float window[4];
    };
    const Case cases[] = {
        // r = 2: 100 <= 2 x 50, so the height decides.
        {"height decides", Box3f(0, 0, 0, 100, 50, 0), 200, 100, {50 - 52, 50 + 52, 25 - 26, 25 + 26}},
        {"width decides", Box3f(-300, 0, 0, 0, 50, 0), 200, 100, {-150 - 156, -150 + 156, 25 - 78, 25 + 78}},
        {"tall map", Box3f(0, 0, 0, 40, 40, 0), 50, 100, {20 - 20.8f, 20 + 20.8f, 20 - 41.6f, 20 + 41.6f}},
    };
    for (const Case& c : cases) {
        float out[4] = {};
        ASSERT_TRUE(MiniMapWindow(c.scene, c.w, c.h, out)) << c.what;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], c.window[k], 1e-3) << c.what << " " << k;
        EXPECT_NEAR((out[1] - out[0]) / (out[3] - out[2]), float(c.w) / c.h, 1e-5) << c.what;
    }
    // Nothing to show: an empty box (no visible group), a box of one point
    // or a map of no size.
    float out[4] = {};
    EXPECT_FALSE(MiniMapWindow(Box3f::Empty(), 200, 100, out));
    EXPECT_FALSE(MiniMapWindow(Box3f(3, 3, 0, 3, 3, 0), 200, 100, out));
    EXPECT_FALSE(MiniMapWindow(Box3f(0, 0, 0, 10, 10, 0), 0, 100, out));
}

TEST_F(ScreenAids, InfoPanelShowsTheSlotUnderTheMouseElseTheObject)
{
    ClusterClass* regular = NewGroup(false, "R");
    regular->AddObjects({0, 1, 2});
    ClusterClass* super = NewGroup(true, "S");
    super->AddObjects({3, 4});
    struct Case {
        const char* what;
        int box, cluster, scluster, objSelect;
        int shown;
    };
    const Case cases[] = {
        {"the slot of the regular group", 1, regular->id, -1, 5, 1},
        {"the regular group before the super group", 2, regular->id, super->id, 5, 2},
        {"the super group's own cells", 1, -1, super->id, 5, 4},
        {"an empty slot", 7, regular->id, -1, 5, -1},
        {"a slot without a group", 1, -1, -1, 5, -1},
        {"no slot: the object under the mouse", -1, regular->id, -1, 5, 5},
        {"nothing", -1, -1, -1, -1, -1},
        {"an object outside the table", -1, -1, -1, 6, -1},
    };
    for (const Case& c : cases) {
        BoxSelected = c.box;
        ClusterSelect = c.cluster;
        SclusterSelect = c.scluster;
        ObjSelect = c.objSelect;
        EXPECT_EQ(InfoPanelObject(), c.shown) << c.what;
    }
}

TEST_F(ScreenAids, InfoPanelTexts)
{
    const QStringList names = {"Name", "Missing", "LongPropertyName", "Value"};
    g_objAttribs[2] = {{"Name", "aspirin"}, {"LongPropertyName", "x"}, {"Value", "0123456789ABCDEF"}};
    struct Case {
        const char* what;
        bool compact, sameLine;
        int length;
        QString names, values;
        int lines;
    };
    const Case cases[] = {
        {"two columns", false, false, 40, "Name\nLongPropertyName\nValue", "aspirin\nx\n0123456789ABCDEF", 3},
        {"two columns, the missing one keeps its line", false, true, 40, "Name\n\nLongPropertyName\nValue",
         "aspirin\n\nx\n0123456789ABCDEF", 4},
        {"two columns cut", false, false, 8, "Name\nLongProp...\nValue", "aspirin\nx\n01234567...", 3},
        {"compact", true, false, 40, "Name: aspirin\nLongPropertyName: x\nValue: 0123456789ABCDEF", "", 3},
        {"compact, same line", true, true, 40, "Name: aspirin\n\nLongPropertyName: x\nValue: 0123456789ABCDEF", "",
         4},
        {"compact cut", true, false, 12, "Name: aspiri...\nLongProperty...\nValue: 01234...", "", 3},
    };
    for (const Case& c : cases) {
        g_dOptions.infoCompact = c.compact;
        g_dOptions.infoSameLine = c.sameLine;
        g_dOptions.infoLength = c.length;
        const InfoTexts t = InfoPanelTexts(2, names);
        EXPECT_EQ(t.names, c.names) << c.what;
        EXPECT_EQ(t.values, c.values) << c.what;
        EXPECT_EQ(t.lines, c.lines) << c.what;
    }

    // A missing first property keeps an empty first line; a value defined
    // empty is shown as a line of its own.
    g_dOptions.infoCompact = false;
    g_dOptions.infoSameLine = true;
    g_dOptions.infoLength = 40;
    g_objAttribs[3] = {{"Value", ""}};
    const InfoTexts t = InfoPanelTexts(3, {"Missing", "Value"});
    EXPECT_EQ(t.names, "\nValue");
    EXPECT_EQ(t.values, "\n");
    EXPECT_EQ(t.lines, 2);

    // The name column's filler: min(info length, longest name) letters p.
    g_dOptions.infoLength = 40;
    EXPECT_EQ(InfoPanelFiller(names), QString(16, 'p'));
    g_dOptions.infoLength = 5;
    EXPECT_EQ(InfoPanelFiller(names), "ppppp");
    EXPECT_EQ(InfoPanelFiller({}), "");

    // No object: nothing.
    EXPECT_TRUE(InfoPanelTexts(-1, names).names.isEmpty());
    EXPECT_TRUE(InfoPanelTexts(6, names).names.isEmpty());
}

TEST_F(ScreenAids, InfoPanelExtentLeavesTenPixelsRoundTheText)
{
    // Text at (10, vh - 30), values at N + 30; lines go down from there.
    const Box3f b = InfoPanelBox(50, 30, 3, 12, 300);
    EXPECT_EQ(b, Box3f(0, 300 - 40 - 24, 0, 120, 300 - 20 + 12, 0));
    const Box3f one = InfoPanelBox(50, 0, 1, 12, 300);
    EXPECT_EQ(one, Box3f(0, 260, 0, 90, 292, 0));
}

TEST_F(ScreenAids, WindowToWorldFindsThePlanePointsGluProjects)
{
    // A tilted perspective camera: points of the plane z = 0 projected by
    // GLU come back to where they were.
    g_viewport[0] = 20;
    g_viewport[1] = 10;
    g_viewport[2] = 640;
    g_viewport[3] = 480;
    g_camera.modelview.LookAt(Vec3f(30, -120, 90), Vec3f(5, 10, 0), Vec3f(0, 0, 1));
    g_camera.projection.Perspective(45, 640.0f / 480, 1, 1000);
    double mv[16], pr[16];
    for (int i = 0; i < 16; ++i) {
        mv[i] = g_camera.modelview.m[i];
        pr[i] = g_camera.projection.m[i];
    }
    const GLint vp[4] = {20, 10, 640, 480};
    const float points[][2] = {{0, 0}, {5, 10}, {-40, 25}, {60, -30}, {12.5f, 80}};
    for (const auto& p : points) {
        double wx = 0, wy = 0, wz = 0;
        ASSERT_TRUE(gluProject(p[0], p[1], 0, mv, pr, vp, &wx, &wy, &wz));
        float x = float(wx), y = float(wy);
        WindowToWorld(x, y);
        EXPECT_NEAR(x, p[0], 2e-3 * (1 + std::fabs(p[0]))) << p[0] << " " << p[1];
        EXPECT_NEAR(y, p[1], 2e-3 * (1 + std::fabs(p[1]))) << p[0] << " " << p[1];
    }

    // A ray parallel to the plane: the window centre of a camera looking
    // along the plane leaves the point as it was.
    g_camera.modelview.LookAt(Vec3f(0, -100, 0), Vec3f(0, 0, 0), Vec3f(0, 0, 1));
    float x = 20 + 320, y = 10 + 240;
    WindowToWorld(x, y);
    EXPECT_EQ(x, 340);
    EXPECT_EQ(y, 250);
}

}  // namespace
