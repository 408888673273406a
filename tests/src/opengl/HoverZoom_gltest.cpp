// The hover zoom under Xvfb: a fully risen picture and its frame fill the
// central square of a third of the view, the later of two equal heights is
// drawn first (under the other), finished entries leave the history, an
// empty history draws nothing, and the labels sit at their corners.
#include "src/opengl/DrawingGlFixture.h"

#include "Coloring/ColoredDispOptions.h"
#include "opengl/Overview.h"
#include "opengl/Picking.h"

using namespace clustertest;
using namespace drawtest;

namespace {

const GlRgba kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};

class HoverZoomGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(4);
        g_dOptions.molDrawStyle = 0;
        g_dOptions.showAtomNames = 0;
        g_dOptions.sceneFlagA = true;
        g_dOptions.sceneFlagC = false;
        g_dOptions.animDuration = 1000;
        g_colorOpts = ColoredDispOptions();
        g_tex3dButtons = GlLoadScenePicture(":/SirelMain/0Data/buttons2a.png");
        ASSERT_NE(g_tex3dButtons, 0u);
        // Four objects in cells of 10 x 10 near the view's middle.
        m_group = NewGroup(false, "A");
        m_group->AddObjects(Range(0, 4));
        m_group->Place(Vec3f(10, 20, 0), false, false);
        for (int k = 0; k < 4; ++k) g_objGroup[k] = m_group->id;
        g_mouse = MouseState();
        g_mouse.alt = g_mouse.control = 1;
        ObjSelect = -1;
        g_tickNow = 10000;
        // Zoomed out past the detail distance: the lifted pictures stand
        // 30 in front of the eye, beyond the near plane.
        Look(0, 10, 300);
    }
    void TearDown() override
    {
        for (GLuint list : m_lists) glDeleteLists(list, 1);
        const GLuint frame = g_tex3dButtons;
        glDeleteTextures(1, &frame);
        g_tex3dButtons = 0;
        g_hoverObjects.clear();
        g_hoverStates.clear();
        g_hoverTicks.clear();
        drawtest::Test::TearDown();
    }
    void Square(int obj, const GlRgba& c, float h)
    {
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glPushAttrib(GL_POLYGON_BIT | GL_CURRENT_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor4ub(c.r, c.g, c.b, 255);
        glBegin(GL_QUADS);
        glVertex3f(-h, -h, 0);
        glVertex3f(h, -h, 0);
        glVertex3f(h, h, 0);
        glVertex3f(-h, h, 0);
        glEnd();
        glPopAttrib();
        glEndList();
        g_objList[obj] = int(list);
        g_objScale[obj] = Vec3f(1, 1, 1);
        m_lists.push_back(list);
    }
    // An entry shown at its full height: up since its tick, 500 ms ago.
    static void Shown(int obj)
    {
        g_hoverObjects.push_back(obj);
        g_hoverStates.push_back(40);
        g_hoverTicks.push_back(g_tickNow - 500);
    }
    // The central square of a third of the view's width, in pixels.
    static QRect Centre() { return QRect(QPoint(kW / 3, kH / 2 - kW / 6), QPoint(2 * kW / 3 - 1, kH / 2 + kW / 6 - 1)); }

    ClusterClass* m_group = nullptr;
    std::vector<GLuint> m_lists;
};

}  // namespace

TEST_F(HoverZoomGl, ARisenPictureAndItsFrameFillTheCentralSquare)
{
    Square(3, kRed, 3);
    Shown(3);
    DrawHoverZoom();
    EXPECT_EQ(m_gl.Error(), 0u);
    const QRect square = Centre();
    // The frame covers the square (its rounded corners aside) ...
    const QRect inner = square.adjusted(6, 6, -6, -6);
    int dark = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const GlRgba p = m_gl.Pixel(x, y);
            dark += p.r + p.g + p.b == 0;
        }
    EXPECT_EQ(dark, 0);
    // ... and nothing outside it (the connector lines run inside).
    const auto [in, out] = LitInOut(square.adjusted(-1, -1, 1, 1));
    EXPECT_GT(in, square.width() * square.height() * 3 / 4);
    EXPECT_EQ(out, 0);
    // The picture is scaled from its cell onto the square: 3 / 10 of the
    // square's side either way from its middle.
    const QPoint c = square.center();
    const int half = int(0.3f * square.width());
    EXPECT_EQ(m_gl.Pixel(c.x(), c.y()), kRed);
    EXPECT_EQ(m_gl.Pixel(c.x() + half - 2, c.y() - half + 2), kRed);
    EXPECT_NE(m_gl.Pixel(c.x() + half + 3, c.y()), kRed);

    // Without frames: the picture alone.
    g_dOptions.sceneFlagA = false;
    Clear();
    DrawHoverZoom();
    EXPECT_EQ(m_gl.Pixel(c.x(), c.y()), kRed);
    EXPECT_EQ(m_gl.Pixel(inner.left() + 2, c.y()), GlRgba());
}

TEST_F(HoverZoomGl, TheLaterOfEqualHeightsIsDrawnFirst)
{
    Square(1, kRed, 3);
    Square(2, kGreen, 3);
    for (const bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red entry first" : "green entry first");
        g_hoverObjects.clear();
        g_hoverStates.clear();
        g_hoverTicks.clear();
        Shown(redFirst ? 1 : 2);
        Shown(redFirst ? 2 : 1);
        Clear();
        DrawHoverZoom();
        // The earlier entry is drawn last, over the later one.
        const QPoint c = Centre().center();
        EXPECT_EQ(m_gl.Pixel(c.x(), c.y()), redFirst ? kRed : kGreen);
        EXPECT_EQ(g_hoverObjects, (std::vector<int>{redFirst ? 2 : 1, redFirst ? 1 : 2}));
    }
}

TEST_F(HoverZoomGl, EmptyAndFinishedHistories)
{
    DrawHoverZoom();
    EXPECT_EQ(m_gl.LitCount(), 0);

    // A finished entry is drawn back on its cell one last time and leaves
    // the history; the shown one stays.  The cells lie left of the middle.
    Look(150, 10, 300);
    Square(0, kRed, 3);
    Square(3, kGreen, 3);
    g_hoverObjects = {0, 3};
    g_hoverStates = {104, 40};
    g_hoverTicks = {g_tickNow - 600, g_tickNow - 500};
    DrawHoverZoom();
    EXPECT_EQ(g_hoverObjects, std::vector<int>{3});
    EXPECT_EQ(g_hoverStates.size(), 1u);
    EXPECT_EQ(g_hoverTicks.size(), 1u);
    const Box3f cell = m_group->ObjectBox(0);
    EXPECT_EQ(At(Vec3f((cell.minX + cell.maxX) / 2, (cell.minY + cell.maxY) / 2, 0)), kRed);

    // An object gone from the table is not drawn and ends like the others.
    g_hoverObjects = {9};
    g_hoverStates = {104};
    g_hoverTicks = {g_tickNow};
    Clear();
    DrawHoverZoom();
    EXPECT_TRUE(g_hoverObjects.empty());
    EXPECT_EQ(m_gl.LitCount(), 0);
    EXPECT_EQ(m_gl.Error(), 0u);
}

TEST_F(HoverZoomGl, LabelsSitAtTheRectanglesCorners)
{
    UseFont();
    SetColour(g_dOptions.foreColor, 1, 1, 1);
    for (int j = 0; j < 4; ++j) {
        g_colorOpts.active[j] = true;
        g_objLabel[j][1] = "Label";
    }
    // A rectangle from (-20, 0) to (20, 30) on the plane, text 4 high.
    const Vec3f low(-20, 0, 0);
    const float x1 = 20, y1 = 30, size = 4;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateEnable(GL_TEXTURE_2D);
    struct Case {
        int slot;
        float x, y;  // the anchor
        bool right;
    };
    const Case cases[] = {{0, -20, 0, false}, {3, 20, 0, true}, {1, -20, 26, false}, {2, 20, 26, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        for (int j = 0; j < 4; ++j) g_colorOpts.active[j] = j == c.slot;
        Look(0, 15, 100);
        GLStateEnable(GL_TEXTURE_2D);
        GLStateEnable(GL_BLEND);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor4f(1, 1, 1, 1);  // slots other than 0 keep the current colour
        DrawObjectLabelsAt(1, low, x1, y1, size);
        const QRect lit = m_gl.LitRect(40);
        ASSERT_FALSE(lit.isNull());
        const QPoint anchor = Window(Vec3f(c.x, c.y, 0));
        // Starting or ending at the anchor, on its line (descenders aside).
        if (c.right)
            EXPECT_NEAR(lit.right(), anchor.x(), 2);
        else
            EXPECT_NEAR(lit.left(), anchor.x(), 2);
        EXPECT_NEAR(lit.top(), anchor.y(), 2);
        EXPECT_LE(lit.bottom(), Window(Vec3f(c.x, c.y + size, 0)).y() + 1);
    }
    // Size 0: nothing.
    Clear();
    DrawObjectLabelsAt(1, low, x1, y1, 0);
    EXPECT_EQ(m_gl.LitCount(), 0);
}
