// The screen aids under Xvfb: the preview box's fill, border, picture and
// caption in both looks; the overview's frame, grid, pictures and names, and
// its pick on the cells drawn; the minimap's map, visible area, outlines and
// blinking look-at point; the info panel's colour, extent and text.  Objects
// are drawn from display lists of one-coloured squares, so every picture is
// told apart by its colour.
#include "src/opengl/DrawingGlFixture.h"

#include "Cluster/ClusterPlacement.h"
#include "PropListClass/PropList.h"
#include "opengl/GroupDrawing.h"
#include "opengl/Overview.h"
#include "opengl/Picking.h"
#include "src/opengl/PickFixture.h"

using namespace clustertest;
using namespace drawtest;

namespace {

class ScreenAidsGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(8);
        g_dOptions.molDrawStyle = 0;
        g_dOptions.showAtomNames = 0;
        g_dOptions.sceneFlagC = false;
        g_tickNow = 0;
        g_miniMapBlink = MiniMapBlink();
        g_viewport[0] = g_viewport[1] = 0;
        g_viewport[2] = kW;
        g_viewport[3] = kH;
        g_camera.aspect = float(kW) / kH;
        glViewport(0, 0, kW, kH);
    }
    void TearDown() override
    {
        for (GLuint list : m_lists) glDeleteLists(list, 1);
        if (m_smallFont) {
            delete g_fontSmall;
            g_fontSmall = m_savedSmall;
        }
        g_miniMapBlink = MiniMapBlink();
        g_baseGroupingShown = 0;
        ClusterInvalidateBounds();
        drawtest::Test::TearDown();
    }

    // The object's picture: a filled square of half side h (cell units) in
    // one colour, whatever mode the hooks draw it in.
    void Square(int obj, const GlRgba& c, float h = 4, float z = 0)
    {
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor4ub(c.r, c.g, c.b, 255);
        glBegin(GL_QUADS);
        glVertex3f(-h, -h, z);
        glVertex3f(h, -h, z);
        glVertex3f(h, h, z);
        glVertex3f(-h, h, z);
        glEnd();
        glPopAttrib();
        glEndList();
        g_objList[obj] = int(list);
        g_objScale[obj] = Vec3f(1, 1, 1);
        g_objRotation[obj] = Quatf();
        m_lists.push_back(list);
    }
    void UseSmallFont()
    {
        if (m_smallFont) return;
        m_savedSmall = g_fontSmall;
        g_fontSmall = new OGLFT::FastTexture(kTestFontFile, false, false, true, 10.0f, 100);
        m_smallFont = true;
        ASSERT_TRUE(g_fontSmall->Drawable());
    }
    void ClearTo(const GlRgba& c)
    {
        m_gl.Clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 0);
        GLStateReset();
    }
    // The pixels of a window rectangle (inclusive corners) that are not c.
    int Differing(int x0, int y0, int x1, int y1, const GlRgba& c, int tolerance = 2) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += !Near(m_gl.Pixel(x, y), c, tolerance);
        return n;
    }
    // Runs of grey (0.5) pixels along a row (horizontal) or a column.
    int GreyRuns(bool alongRow, int at) const
    {
        int runs = 0;
        bool in = false;
        const int n = alongRow ? kW : kH;
        for (int k = 0; k < n; ++k) {
            const GlRgba p = alongRow ? m_gl.Pixel(k, at) : m_gl.Pixel(at, k);
            const bool grey = Near(p, Rgb(0.5f, 0.5f, 0.5f), 2);
            runs += grey && !in;
            in = grey;
        }
        return runs;
    }

    picktest::SavedPickState m_pick;
    std::vector<GLuint> m_lists;
    bool m_smallFont = false;
    OGLFT::FastTexture* m_savedSmall = nullptr;
};

const GlRgba kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
             kYellow = {255, 255, 0, 255}, kMagenta = {255, 0, 255, 255}, kCyan = {0, 255, 255, 255},
             kBlack = {0, 0, 0, 255}, kWhite = {255, 255, 255, 255};

}  // namespace

TEST_F(ScreenAidsGl, PreviewBoxInBothLooks)
{
    UseFont();
    ClusterClass* g = NewGroup(false, "A");
    g->AddObjects(Range(0, 4));
    g->Place(Vec3f(10, 20, 0), false, false);
    float orange[4];
    SetColour(orange, 1, 0.5f, 0);
    g->SetColour(orange);
    for (int k = 0; k < 4; ++k) g_objGroup[k] = g->id;
    Square(1, kBlue, 4.5f);
    g_objPos[1] = Vec3f(3, 4, 0.2f);
    g_currentObject = 1;
    g_objLabel[2][1] = "Caption";
    // A box 60 x 40 with its corner at (90, 60): wider than high, so the
    // cell's height spans 2 / 2.1 of its 40 rows and the square of 0.9 cell
    // 0.9 x 2.1 / 2 of them; the aspect is kept along x.
    g_previewRect[0] = 90;
    g_previewRect[1] = 60;
    g_previewRect[2] = 60;
    g_previewRect[3] = 40;
    const float half = 4.5f / (10 / 2.1f) * 20;  // pixels from the centre (120, 80)
    const GlRgba background = Rgb(0.2f, 0.2f, 0.2f);

    struct Look {
        bool colour;
        GlRgba fill, border;
    };
    for (const Look& look : {Look{true, kBlack, kWhite}, Look{false, kWhite, kBlack}}) {
        SCOPED_TRACE(look.colour ? "colour look" : "black-and-white look");
        g_colorMode = look.colour;
        g_dOptions.labelsOn = false;
        ClearTo(background);
        DrawPreviewBox();
        // The border on the outermost pixels, the fill inside, nothing beside.
        for (const QPoint& p : {QPoint(90, 80), QPoint(149, 80), QPoint(120, 60), QPoint(100, 99)})
            EXPECT_TRUE(Near(m_gl.Pixel(p.x(), p.y()), look.border)) << p.x() << "," << p.y() << " "
                                                                       << m_gl.Pixel(p.x(), p.y());
        for (const QPoint& p : {QPoint(89, 80), QPoint(150, 80), QPoint(120, 59), QPoint(120, 100)})
            EXPECT_TRUE(Near(m_gl.Pixel(p.x(), p.y()), background)) << p.x() << "," << p.y();
        EXPECT_TRUE(Near(m_gl.Pixel(93, 63), look.fill));
        EXPECT_TRUE(Near(m_gl.Pixel(146, 96), look.fill));
        // The picture at the object's place, scaled to the box.
        EXPECT_EQ(m_gl.Pixel(120, 80), kBlue);
        EXPECT_EQ(m_gl.Pixel(int(120 + half - 1), 80), kBlue);
        EXPECT_EQ(m_gl.Pixel(int(119 - half + 1), 80), kBlue);
        EXPECT_TRUE(Near(m_gl.Pixel(int(120 + half + 1), 80), look.fill));
        EXPECT_TRUE(Near(m_gl.Pixel(int(119 - half - 1), 80), look.fill));
        EXPECT_EQ(m_gl.Pixel(120, 61), kBlue);  // the whole height between the borders
        EXPECT_EQ(m_gl.Pixel(120, 98), kBlue);
        EXPECT_EQ(m_gl.Error(), 0u);

        // Label slot 2 at the top left only with labels on: the group's
        // colour added in the colour look, black in the other.
        const auto caption = [&] {
            int n = 0;
            for (int y = 88; y <= 98; ++y)
                for (int x = 91; x <= 118; ++x) {
                    const GlRgba p = m_gl.Pixel(x, y);
                    n += look.colour ? p.r > 40 : (p.r < 200 && p.b < 200);
                }
            return n;
        };
        EXPECT_EQ(caption(), 0);
        g_dOptions.labelsOn = true;
        ClearTo(background);
        DrawPreviewBox();
        EXPECT_GT(caption(), 5);
        // The viewport is the scene's again.
        GLint vp[4] = {};
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(QRect(vp[0], vp[1], vp[2], vp[3]), QRect(0, 0, kW, kH));
    }
}

TEST_F(ScreenAidsGl, OverviewOfFiveGroupsDrawsWhatItsPickFinds)
{
    // Five listed groups (and one empty, left out) on the 4:3 viewport:
    // 3 columns of 140 / 3 pixels and 2 rows of 50 inside the margins.
    g_baseGroupingShown = 1;
    const GlRgba colours[5] = {kRed, kGreen, kBlue, kYellow, kMagenta};
    std::vector<int> ids;
    g_clusterFirstObject.assign(8, -1);
    for (int k = 0, obj = 0; k < 6; ++k) {
        ClusterClass* g = picktest::Boxed(false, Vec3f(float(k) * 50, 0, 0), 10, 10);
        if (k == 2) {
            g->memberCount = 0;
            continue;
        }
        g->shortName = QString("G%1").arg(k);
        g_clusterFirstObject[size_t(g->id)] = obj;
        Square(obj, colours[obj]);
        ids.push_back(g->id);
        ++obj;
    }
    const GlRgba background = Rgb(0, 0, 0.5f);
    ClearTo(background);
    g_dOptions.overview = 1;
    DrawOverview();
    EXPECT_EQ(m_gl.Error(), 0u);

    // The margins keep the scene; inside, the dark frame (colour look).
    EXPECT_TRUE(Near(m_gl.Pixel(4, 60), background));
    EXPECT_TRUE(Near(m_gl.Pixel(80, 115), background));
    EXPECT_TRUE(Near(m_gl.Pixel(30, 107), kBlack));
    // 3 horizontal grid lines (seen along a column clear of pictures and
    // names) and 4 vertical ones.
    EXPECT_EQ(GreyRuns(false, 13), 3);
    EXPECT_EQ(GreyRuns(true, 57), 4);
    EXPECT_EQ(GreyRuns(true, 107), 4);

    const OverviewGrid grid = OverviewLayout(5, g_viewport, g_camera.aspect);
    ASSERT_EQ(grid.columns, 3);
    for (int k = 0; k < 5; ++k) {
        const int x = int(grid.CentreX(k)), y = int(grid.CentreY(k));
        // The group's picture fills the middle of its cell ...
        EXPECT_EQ(m_gl.Pixel(x, y), colours[k]) << k;
        EXPECT_EQ(m_gl.Pixel(x + 16, y - 16), colours[k]) << k;
        EXPECT_TRUE(Near(m_gl.Pixel(x + 20, y + 20), kBlack)) << k;
        // ... and the flat pick there finds that group.
        g_mouse.x = x;
        g_mouse.y = y;
        EXPECT_EQ(PickFlat(), k);
        EXPECT_EQ(ClusterDrop, ids[size_t(k)]) << k;
        EXPECT_EQ(ObjSelect, k);
    }
    // The sixth cell stays empty.
    EXPECT_EQ(Differing(int(grid.left + 2 * grid.cellWidth) + 3, 63, int(grid.right) - 3, 107, kBlack), 0);

    // A picture standing out of its plane (a 3D molecule) is whole, and the
    // scene's depth below the overview hides none of it.
    Square(0, kRed, 4, 3);
    Square(1, kGreen, 4, -3);
    m_gl.Clear(0, 0, 0.5f, 0);
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    GLStateReset();
    DrawOverview();
    EXPECT_EQ(m_gl.Pixel(int(grid.CentreX(0)), int(grid.CentreY(0))), kRed);
    EXPECT_EQ(m_gl.Pixel(int(grid.CentreX(1)), int(grid.CentreY(1))), kGreen);

    // The black-and-white look's frame is grey.
    g_colorMode = false;
    ClearTo(background);
    DrawOverview();
    EXPECT_TRUE(Near(m_gl.Pixel(30, 107), Rgb(0.5f, 0.5f, 0.5f)));
}

TEST_F(ScreenAidsGl, OverviewNamesSitCentredOnTheirRowBottom)
{
    UseFont();
    g_baseGroupingShown = 1;
    ClusterClass* g = picktest::Boxed(false, Vec3f(0, 0, 0), 10, 10);
    g->shortName = "Wide name";
    g->memberCount = 12;
    g_clusterFirstObject.assign(1, -1);  // no picture: the name alone
    g_dOptions.propTextSize = 1;
    ClearTo(kBlack);
    DrawOverview();
    // One group: 2 columns on the 4:3 port, the name in the left one at
    // size 1 x 70 / 10 = 7 pixels.
    const OverviewGrid grid = OverviewLayout(1, g_viewport, g_camera.aspect);
    const float s = OverviewTextSize(grid.cellWidth);
    ASSERT_FLOAT_EQ(s, 7);
    QRect lit;
    for (int y = 11; y < 109; ++y)
        for (int x = 11; x < 149; ++x) {
            const GlRgba p = m_gl.Pixel(x, y);
            if (p.r > 60 && !Near(p, Rgb(0.5f, 0.5f, 0.5f), 2)) lit |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(lit.isNull());
    EXPECT_NEAR(lit.center().x() + 0.5, grid.CentreX(0), 2);
    EXPECT_GE(lit.top(), int(grid.RowBottom(0)) - 2);  // QRect's top is the lowest row here
    EXPECT_LE(lit.bottom(), int(grid.RowBottom(0) + s) + 1);
    // "Wide name (12)" is cut to the title length.
    g_dOptions.titleLength = 4;
    ClearTo(kBlack);
    DrawOverview();
    QRect cut;
    for (int y = 11; y < 30; ++y)
        for (int x = 11; x < 149; ++x)
            if (m_gl.Pixel(x, y).r > 60 && !Near(m_gl.Pixel(x, y), Rgb(0.5f, 0.5f, 0.5f), 2)) cut |= QRect(x, y, 1, 1);
    EXPECT_LT(cut.width(), lit.width() / 2);
}

TEST_F(ScreenAidsGl, OverviewWithoutGroupsIsTheFrameAndGridOnly)
{
    g_baseGroupingShown = 1;
    ClearTo(Rgb(0, 0, 0.5f));
    DrawOverview();
    EXPECT_EQ(m_gl.Error(), 0u);
    // The bottom and left lines only.
    EXPECT_EQ(GreyRuns(false, 50), 1);
    EXPECT_EQ(GreyRuns(true, 60), 1);
    EXPECT_EQ(Differing(13, 13, 146, 106, kBlack), 0);
}

TEST_F(ScreenAidsGl, MiniMapShowsGroupsAndTheVisibleArea)
{
    using picktest::Boxed;
    // A 140 x 100 map at (10, 10); the scene x -20 .. 30, y -10 .. 20.
    int* r = g_minimapRectPtr;
    r[0] = r[1] = 10;
    r[2] = 140;
    r[3] = 100;
    ClusterClass* red = Boxed(false, Vec3f(0, 0, 0), 20, 10);
    SetColour(red->colour, 1, 0, 0);
    ClusterClass* super = Boxed(true, Vec3f(30, 0, 0), 20, 10);
    SetColour(super->colour, 0, 0, 1);  // not shown: super groups are white
    ClusterClass* done = Boxed(false, Vec3f(0, 20, 0), 20, 10);
    SetColour(done->colour, 0, 0, 1);
    done->done = 1;
    ClusterClass* fixed = Boxed(false, Vec3f(30, 20, 0), 20, 10);
    SetColour(fixed->colour, 0, 0, 1);
    fixed->fixed = true;
    ClusterClass* hidden = Boxed(false, Vec3f(-2, 8, 0), 4, 4);
    SetColour(hidden->colour, 1, 0, 1);
    hidden->hidden = true;
    ClusterClass* deleted = Boxed(false, Vec3f(8, 8, 0), 4, 4);
    SetColour(deleted->colour, 1, 0, 1);
    deleted->memberCount = -1;
    // A group less than a map pixel across: a dot of its colour.
    ClusterClass* tiny = Boxed(false, Vec3f(24.9f, 4.9f, 0), 0.3f, 0.3f);
    SetColour(tiny->colour, 0, 1, 1);
    ClusterInvalidateBounds();
    const Box3f scene = ClusterSceneBounds();
    float window[4];
    ASSERT_TRUE(MiniMapWindow(scene, 140, 100, window));
    // Map pixels of a world point.
    const auto pixel = [&](float x, float y) {
        return QPoint(int(std::floor(10 + (x - window[0]) / (window[1] - window[0]) * 140)),
                      int(std::floor(10 + (y - window[2]) / (window[3] - window[2]) * 100)));
    };
    // The colour at a world point, or within one pixel of it.
    const auto near = [&](float x, float y, const GlRgba& c) {
        const QPoint p = pixel(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(m_gl.Pixel(p.x() + dx, p.y() + dy), c, 3)) return true;
        return false;
    };
    // Seen from 20 over (4.6, 4.6): the visible area spans about 22 x 17.
    cameratest::TopDown(4.6f, 4.6f, 20, kW, kH);
    LoadCamera(kW, kH);
    const GlRgba background = Rgb(0, 0, 0.5f), grey = Rgb(0.5f, 0.5f, 0.5f);
    g_tickNow = 1571;  // the fixed groups' grey at its darkest
    g_miniMapBlink = MiniMapBlink{true, 1200};
    ClearTo(background);
    DrawMiniMap();
    EXPECT_EQ(m_gl.Error(), 0u);

    // The map is cleared, the visible area grey, the outlines in their colours.
    EXPECT_TRUE(Near(m_gl.Pixel(pixel(-10, 15).x(), pixel(-10, 15).y()), kBlack));
    EXPECT_TRUE(Near(m_gl.Pixel(pixel(5, 5).x(), pixel(5, 5).y()), grey));
    EXPECT_TRUE(near(-20, -5, kRed));
    EXPECT_TRUE(near(-10, -10, kRed));
    EXPECT_TRUE(near(10, -5, kWhite));
    EXPECT_TRUE(near(-20, 15, kGreen));
    EXPECT_FALSE(near(-10, -5, kRed));  // outlines, not fills
    EXPECT_TRUE(near(25, 5, kCyan));
    int magenta = 0;
    for (const GlRgba& p : m_gl.ReadAll()) magenta += Near(p, kMagenta, 3);
    EXPECT_EQ(magenta, 0);
    // The map's white outline, the scene untouched beside it.
    for (const QPoint& p : {QPoint(10, 50), QPoint(149, 50), QPoint(80, 10), QPoint(80, 109)})
        EXPECT_EQ(m_gl.Pixel(p.x(), p.y()), kWhite) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(9, 50), QPoint(150, 50), QPoint(80, 9), QPoint(80, 110)})
        EXPECT_TRUE(Near(m_gl.Pixel(p.x(), p.y()), background)) << p.x() << "," << p.y();

    // The fixed group pulses; the look-at point blinks at (4, 4), the
    // integer part of the camera's centre, flipping after more than 500 ms.
    const QPoint point = pixel(4, 4), unrounded = pixel(4.6f, 4.6f);
    ASSERT_NE(point, unrounded);
    struct Tick {
        uint32_t tick;
        bool on;
    };
    const Tick ticks[] = {{1600, true}, {1700, true}, {1701, false}, {2201, false},
                          {2202, true}, {2356, true}, {3142, false}};
    for (const Tick& t : ticks) {
        g_tickNow = t.tick;
        ClearTo(background);
        DrawMiniMap();
        EXPECT_TRUE(Near(m_gl.Pixel(point.x(), point.y()), t.on ? kWhite : kBlack)) << t.tick;
        EXPECT_TRUE(Near(m_gl.Pixel(unrounded.x(), unrounded.y()), grey)) << t.tick;
        // The fixed group's outline in the grey of the group drawing's pulse.
        const float pulse = FixedGroupPulse(t.tick);
        if (pulse > 0.3f) {
            EXPECT_TRUE(near(10, 15, Rgb(pulse, pulse, pulse))) << t.tick;
        }
    }

    // Not while the overview is shown or the option is off, nor without a
    // scene box: nothing drawn and no GL error.
    for (int k = 0; k < 3; ++k) {
        g_dOptions.overview = k == 0;
        g_dOptions.showMiniMap = k != 1;
        if (k == 2) {
            for (ClusterClass* g : {red, super, done, fixed, hidden, tiny}) g->hidden = true;
            ClusterInvalidateBounds();
            ASSERT_TRUE(ClusterSceneBounds().IsEmpty());
        }
        ClearTo(kBlack);
        DrawMiniMap();
        EXPECT_EQ(m_gl.LitCount(), 0) << k;
        EXPECT_EQ(m_gl.Error(), 0u) << k;
    }
}

TEST_F(ScreenAidsGl, InfoPanelIsTranslucentBlueWithTheTextOnIt)
{
    UseSmallFont();
    PropListAdd("Name", false);
    PropListAdd("Value", false);
    g_objAttribs[2] = {{"Name", "aspirin"}, {"Value", "12"}};
    g_dOptions.showObjectProperties = true;
    g_dOptions.infoOpacity = 128;
    SetColour(g_dOptions.foreColor, 1, 1, 1);
    ObjSelect = 2;
    const GlRgba background = Rgb(0.2f, 0.4f, 0.6f);
    ClearTo(background);
    DrawInfoPanel();
    EXPECT_EQ(m_gl.Error(), 0u);

    const OGLFT::FastTexture& font = *g_fontSmall;
    const float N = font.Measure(-1, "ppppp").Width(), M = font.Measure(-1, "aspirin\n12").Width();
    const Box3f panel = InfoPanelBox(N, M, 2, float(font.LineHeight()), kH);
    // (0, 128, 255) at alpha 128 / 255 over the background.
    const float a = 128 / 255.0f;
    const GlRgba blue = Rgb(0.2f * (1 - a), (128 / 255.0f) * a + 0.4f * (1 - a), a + 0.6f * (1 - a));
    const int mid = int((panel.minY + panel.maxY) / 2);
    EXPECT_TRUE(Near(m_gl.Pixel(3, mid), blue)) << m_gl.Pixel(3, mid) << " " << blue;
    EXPECT_TRUE(Near(m_gl.Pixel(int(panel.maxX) - 1, mid), blue));
    EXPECT_TRUE(Near(m_gl.Pixel(int(panel.maxX) + 1, mid), background));
    EXPECT_TRUE(Near(m_gl.Pixel(3, int(panel.maxY) - 1), blue));
    EXPECT_TRUE(Near(m_gl.Pixel(3, int(panel.maxY) + 1), background));
    EXPECT_TRUE(Near(m_gl.Pixel(3, int(panel.minY)), blue));
    EXPECT_TRUE(Near(m_gl.Pixel(3, int(panel.minY) - 2), background));
    // White text in both columns.
    const auto bright = [&](int x0, int x1) {
        int n = 0;
        for (int y = int(panel.minY); y < int(panel.maxY); ++y)
            for (int x = x0; x < x1; ++x) n += m_gl.Pixel(x, y).r > 150;
        return n;
    };
    EXPECT_GT(bright(10, int(10 + N)), 10);
    EXPECT_GT(bright(int(N + 30), int(N + 30 + M)), 10);
    EXPECT_EQ(bright(int(panel.maxX) + 1, kW), 0);

    // Nothing without an object, with the option off, or fully transparent
    // (the text alone then).
    for (int k = 0; k < 2; ++k) {
        ObjSelect = k == 0 ? -1 : 2;
        g_dOptions.showObjectProperties = k != 1;
        ClearTo(background);
        DrawInfoPanel();
        EXPECT_EQ(Differing(0, 0, kW - 1, kH - 1, background, 0), 0) << k;
    }
    g_dOptions.showObjectProperties = true;
    g_dOptions.infoOpacity = 0;
    ClearTo(background);
    DrawInfoPanel();
    EXPECT_TRUE(Near(m_gl.Pixel(3, mid), background));
    EXPECT_GT(bright(10, int(10 + N)), 10);
}
