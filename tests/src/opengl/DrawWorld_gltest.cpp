// The world pass under Xvfb: the order and switches of its passes, and the
// pixels of what it draws itself: group pictures, the temporary window, the
// lasso and the navigation pad, on three molecules of bzr.sdf (rdkit-data).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "src/opengl/DrawingGlFixture.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

using namespace clustertest;
using namespace cameratest;

namespace {

// The fixture's framebuffer, camera viewport and view all use this 160 by 120 size, so window
// coordinates in these tests run from 0 to 159 across and 0 to 119 up.
constexpr int kW = 160, kH = 120;
const float kGrey[4] = {0.7f, 0.7f, 0.7f, 1};

// Each test starts with three molecules from the file, each in its own group, seen by a top-down
// camera over a cleared framebuffer. Tests that swap pass functions rely on TearDown to put back
// the default passes.
class DrawWorldGl : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        ASSERT_TRUE(m_gl.Created());
        ASSERT_TRUE(m_gl.Current());
        Start(1);
        // The check asks for more than three molecules, though the loop below uses only the first
        // three.
        ASSERT_GT(moltest::OpenSd(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")), 3);
        g_dOptions = DOptions();
        g_dOptions.molDrawStyle = 0;
        g_dOptions.showAtomNames = 0;
        g_dOptions.showMiniMap = false;
        g_colorMode = true;
        g_dragObject = -1;
        g_currentObject = -1;
        // Every object is first left without a group, so only objects 0 to 2 belong to one
        // afterwards.
        for (int i = 0; i < g_objCount; ++i) g_objGroup[i] = -1;
        for (int k = 0; k < 3; ++k) {
            ClusterClass* g = NewGroup(false, QString("G%1").arg(k));
            g->AddObject(k, false, false, -1);
            // The groups sit at x = -20, 20 and 60, all at y = 10: k * 40 - 20 for k = 0, 1, 2.
            g->Place(Vec3f(float(k) * 40 - 20, 10, 0), false, false);
            g_objGroup[k] = g->id;
            ObjGenList(k, kGrey);
        }
        TopDown(0, 0, 150, kW, kH);
        // The view is made after the camera is set and is published through g_port; TearDown
        // clears g_port before freeing the view.
        m_view = std::make_unique<PortClass>(g_objCount, 0, 0, kW, kH, nullptr);
        g_port = m_view.get();
        // The framebuffer is cleared and the GL state cache reset before the camera's matrices are
        // loaded, so each test starts from black.
        m_gl.Clear();
        GLStateReset();
        LoadCamera();
    }
    void TearDown() override
    {
        // Tests replace pass functions in g_worldPasses, so the defaults are restored before the
        // next test.
        g_worldPasses = WorldPassesDefault();
        LassoClear();
        g_port = nullptr;
        m_view.reset();
        MolStoreClear(0);
        EXPECT_EQ(m_gl.Error(), 0u);
        clustertest::Test::TearDown();
    }
    static void LoadCamera() { drawtest::LoadCamera(kW, kH); }
    // Only the named passes draw.
    static void Only(const QStringList& names)
    {
        // Passes keep their order and switches; an unnamed pass gets a draw that does nothing. A
        // name that matches no pass is ignored.
        g_worldPasses = WorldPassesDefault();
        for (WorldPass& p : g_worldPasses)
            if (!names.contains(p.name)) p.draw = [](int, PortClass*) {};
    }
    // Both corners are projected to window space; the smaller edges are floored and the larger
    // ones ceiled, so a corner at x = 12.3 to 47.6 gives columns 12 to 48.
    static QRect WindowBox(const Vec3f& a, const Vec3f& b)
    {
        Vec3f p, q;
        ProjectPoint(a, g_camera.modelview, g_camera.projection, g_viewport, p);
        ProjectPoint(b, g_camera.modelview, g_camera.projection, g_viewport, q);
        return QRect(QPoint(int(std::floor(std::min(p.x, q.x))), int(std::floor(std::min(p.y, q.y)))),
                     QPoint(int(std::ceil(std::max(p.x, q.x))), int(std::ceil(std::max(p.y, q.y)))));
    }
    std::pair<int, int> LitInOut(const QRect& r) const { return m_gl.LitInOut(r); }

    SavedSceneState m_saved;
    GlTestContext m_gl{kW, kH};
    std::unique_ptr<PortClass> m_view;
};

}  // namespace

TEST_F(DrawWorldGl, PassesRunInOrderWhenTheirSwitchesAreOn)
{
    QStringList ran;
    g_worldPasses = WorldPassesDefault();
    for (WorldPass& p : g_worldPasses) {
        const QString name = p.name;
        // Each pass records only its name, caught by value, so the list shows which passes ran and
        // in what order, with no drawing.
        p.draw = [&ran, name](int, PortClass*) { ran << name; };
    }
    struct Run {
        const char* what;
        std::function<void()> set;
        QStringList passes;
    };
    const Run runs[] = {
        {"marks below, bars behind, group pictures, overview",
         [] {
             g_dOptions.colorMarksOnTop = false;
             g_dOptions.coloredOn = true;
             g_dOptions.colorBarsInFront = false;
             g_dOptions.groupPictureMode = true;
             g_dOptions.particlesOn = true;
             g_clusterPlotOn = true;
             g_dOptions.objectViewTime = true;
             g_currentObject = 1;
             g_dOptions.overview = 1;
             ClustDrag = 99;
             g_dragObject = 2;
         },
         {"group frames", "colour marks below", "colour bars behind", "clear depth", "group pictures", "selection",
          "current glow", "trails", "lasso", "particles", "floating labels", "group plots", "plot axes", "line setup",
          "far disks", "temporary window", "preview box", "overview", "overview drag square", "hover zoom",
          "dragged object", "minimap", "info panel", "picking", "group plot hover"}},
        {"marks on top, bars in front, objects, pad",
         [] {
             g_dOptions.colorMarksOnTop = true;
             g_dOptions.coloredOn = true;
             g_dOptions.colorBarsInFront = true;
             g_dOptions.showPad = true;
         },
         {"group frames", "clear depth", "objects", "colour marks on top", "colour bars in front", "selection",
          "current glow", "trails", "lasso", "particles", "floating labels", "object labels", "group plots",
          "line setup", "temporary window", "hover zoom", "minimap", "pad", "info panel", "picking", "group plot hover"}},
        {"3D columns by shader", [] {
             g_dOptions.coloredOn = true;
             g_colored3DSlot = 1;
             g_dOptions.shader3D = true;
         },
         {"group frames", "clear depth", "objects", "colour marks on top", "3D columns shader", "selection",
          "current glow", "trails", "lasso", "particles", "floating labels", "object labels", "group plots",
          "line setup", "temporary window", "hover zoom", "minimap", "info panel", "picking", "group plot hover"}},
        {"3D columns fixed", [] {
             g_dOptions.coloredOn = true;
             g_colored3DSlot = 1;
             g_dOptions.shader3D = false;
             g_dOptions.particlesOn = false;
         },
         {"group frames", "clear depth", "objects", "colour marks on top", "3D columns", "selection", "current glow",
          "trails", "lasso", "floating labels", "object labels", "group plots", "line setup", "temporary window",
          "hover zoom", "minimap", "info panel", "picking", "group plot hover"}},
    };
    for (const Run& r : runs) {
        // Options, plot switch, current and dragged objects and camera distance are reset before
        // each run, so one run's settings never reach the next.
        g_dOptions = DOptions();
        g_clusterPlotOn = false;
        g_currentObject = g_dragObject = ClustDrag = -1;
        g_camera.distance = 150;
        r.set();
        ran.clear();
        DrawWorld(1, m_view.get());
        EXPECT_EQ(ran, r.passes) << r.what;
    }
    // The drag globals set in the first run are cleared so later tests see no drag.
    ClustDrag = -1;
    g_dragObject = -1;
}

TEST_F(DrawWorldGl, GroupPicturesLieInsideTheirGroupsBoxes)
{
    g_dOptions.groupPictureMode = true;
    Only({"group pictures"});
    DrawWorld(1, m_view.get());
    for (int k = 0; k < 3; ++k) {
        const ClusterClass* g = G(k);
        const Box3f b = g->contentBox.Translated(g->position);
        m_gl.Clear();
        // One group at a time: hide the others.
        for (int j = 0; j < 3; ++j) G(j)->hidden = j != k;
        GLStateReset();
        LoadCamera();
        DrawWorld(1, m_view.get());
        // A pixel of margin for the smoothed lines on the edge.
        const QRect box = WindowBox(Vec3f(b.minX, b.minY, 0), Vec3f(b.maxX, b.maxY, 0)).adjusted(-1, -1, 1, 1);
        const auto [in, out] = LitInOut(box);
        EXPECT_GT(in, 20) << k;
        // More than 20 lit pixels inside and none outside: a picture was drawn, and wholly inside
        // its box.
        EXPECT_EQ(out, 0) << k;
    }
}

TEST_F(DrawWorldGl, ATemporaryWindowPictureLiesInsideItsScreenBox)
{
    Only({"temporary window"});
    g_dOptions.noAnim = true;
    m_view->tmpWindow->Layout();
    m_view->tmpWindow->Add(1);
    DrawWorld(1, m_view.get());
    ASSERT_EQ(m_view->tmpWindow->screenBoxes.size(), 1u);
    const TmpBox& b = m_view->tmpWindow->screenBoxes[0];
    // Entries 0 and 1 are taken as the lower corner and 3 and 4 as the upper corner of the screen
    // box; it grows by one pixel each way.
    const QRect box(QPoint(int(std::floor(b[0])) - 1, int(std::floor(b[1])) - 1),
                    QPoint(int(std::ceil(b[3])) + 1, int(std::ceil(b[4])) + 1));
    const auto [in, out] = LitInOut(box);
    EXPECT_EQ(out, 0);
    // More than the white outline: the molecule's bonds inside it.
    const QRect inner = box.adjusted(3, 3, -3, -3);
    EXPECT_GT(LitInOut(inner).first, 10);
    const float cx = (b[0] + b[3]) / 2, cy = (b[1] + b[4]) / 2;
    // A hit at the box's centre returns object 1, the one added to the window.
    EXPECT_EQ(m_view->tmpWindow->HitTest(cx, cy), 1);
}

TEST_F(DrawWorldGl, TheLassoLineIsCyanOverItsPointsAndItsDashesTurn)
{
    Only({"lasso"});
    g_dOptions.rectangleLasso = true;
    LassoStart(false);
    g_mouseWorld = Vec3f(-30, -20, 0);
    LassoAddPoint();
    g_mouseWorld = Vec3f(25, 15, 0);
    LassoAddPoint();
    // One active draw turns the pattern left by one bit: 0x00FF becomes 0x01FE.
    g_lassoStipple = 0x00FF;
    DrawWorld(1, m_view.get());
    EXPECT_EQ(g_lassoStipple, 0x01FE);
    // The lasso lies at z = 0.2; its lit rectangle must be within two pixels of that projected box
    // on each side.
    const QRect expected = WindowBox(Vec3f(-30, -20, 0.2f), Vec3f(25, 15, 0.2f));
    const QRect lit = m_gl.LitRect();
    EXPECT_LE(std::abs(lit.left() - expected.left()), 2);
    EXPECT_LE(std::abs(lit.right() - expected.right()), 2);
    EXPECT_LE(std::abs(lit.top() - expected.top()), 2);
    EXPECT_LE(std::abs(lit.bottom() - expected.bottom()), 2);
    for (const GlRgba& p : m_gl.ReadAll())
        if (p.r + p.g + p.b > 0) EXPECT_TRUE(p.r < 40 && p.g > 150 && p.b > 150);
    // An inactive view draws no lasso.
    m_gl.Clear();
    DrawWorld(0, m_view.get());
    EXPECT_EQ(m_gl.LitCount(), 0);
    for (int i = 0; i < 8; ++i) DrawWorld(1, m_view.get());
    // The inactive draw did not turn it; eight active ones turn 0x01FE left by eight bits, giving
    // 0xFE01.
    EXPECT_EQ(g_lassoStipple, 0xFE01);
}

TEST_F(DrawWorldGl, ThePadHangsFromItsPointTwiceItsWidth)
{
    Only({"pad"});
    GLuint white = 0;
    // A 2 by 2 all-white RGBA texture stands in for the pad picture, so the pad lights every pixel
    // it covers; the scene's own texture is saved and put back.
    const uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    const unsigned savedPad = g_texPad;
    g_texPad = white;
    g_dOptions.showPad = true;
    PortLivePointersSet(m_view.get());
    const int pad[4] = {80, 100, 20, 40};
    std::copy(pad, pad + 4, m_view->padRect);
    DrawWorld(1, m_view.get());
    // With padRect 80, 100, 20, 40 the lit square is 40 wide, twice 20, running from x 60 to 99
    // around 80, and from y 60 up to just below 100.
    EXPECT_EQ(m_gl.LitRect(200), QRect(60, 60, 40, 40));
    // With the overview on, the pad pass draws nothing.
    g_dOptions.overview = 1;  // no pad over the overview
    m_gl.Clear();
    DrawWorld(1, m_view.get());
    EXPECT_EQ(m_gl.LitCount(), 0);
    g_texPad = savedPad;
    glDeleteTextures(1, &white);
    // The live pointers set for the pad are cleared before the view is freed in TearDown.
    PortLivePointersSet(nullptr);
}
