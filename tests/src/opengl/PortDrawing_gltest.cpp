// Port drawing under Xvfb: the background (colour, picture, night sky), the
// per-frame keys, the hover-zoom history push and the viewport record.
#include <GL/glew.h>

#include <memory>

#include <gtest/gtest.h>

#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/Particles.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/GlTestSupport.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

using namespace cameratest;

namespace {

// Size of the GL test context and of the viewport each test starts from; 120 x 90 gives a 4:3
// aspect.
constexpr int kW = 120, kH = 90;

// A GL texture of one colour.
class FlatTexture {
public:
    // Uploads a 2 x 2 RGBA texture whose four texels all hold the given colour at full alpha.
    // Nearest filtering means every sampled point returns exactly that colour, so pixel checks can
    // compare against it. The texture stays bound to GL_TEXTURE_2D after construction.
    FlatTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t texels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
        glGenTextures(1, &m_id);
        glBindTexture(GL_TEXTURE_2D, m_id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    // Deleting a texture needs a current context, so each FlatTexture is scoped inside a test
    // body, while the fixture's context is still alive.
    ~FlatTexture() { glDeleteTextures(1, &m_id); }
    int Id() const { return int(m_id); }

private:
    GLuint m_id = 0;
};

// Gives each test a known drawing baseline: data set ready, no background picture, no keys held,
// camera still, nothing selected, every object visible, and a top-down camera at distance 300 over
// a kW x kH viewport.
class PortDrawing : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        clustertest::Start(3);
        // Stops the test before any GL call if the context cannot be made current.
        ASSERT_TRUE(m_gl.Current());
        g_dOptions = DOptions();
        g_setReady = 1;
        g_backgroundTexture = -1;
        g_mouse = MouseState();
        g_pressedKeys.clear();
        g_camVelX = g_camVelY = 0;
        ObjSelect = g_prevObjSelect = -1;
        for (int obj = 0; obj < g_objCount; ++obj) g_objVisible[obj] = 1;
        TopDown(0, 0, 300, kW, kH);
        glViewport(0, 0, kW, kH);
        g_camera.fitRequest = 0;
        // Resets the state cache and clears the framebuffer, so LitCount and LitRect see only what
        // the test itself draws.
        GLStateReset();
        m_gl.Clear();
        // The world's first pass counts the frames that reach the content.
        g_worldPasses.front().draw = [this](int, PortClass*) { ++m_worldFrames; };
    }
    // Tests that leave the screen frozen are toggled back by one more FreezeScreen. The world
    // passes are restored because SetUp and HoverZoomPush replace their draw functions.
    void TearDown() override
    {
        if (g_dOptions.screenFrozen) FreezeScreen();
        g_worldPasses = WorldPassesDefault();
        clustertest::Test::TearDown();
    }

    // Returns DrawPort's result: 0 when the frame drew nothing (as with no data set), 1 when it
    // drew.
    int Frame(int active)
    {
        GLStateReset();
        return DrawPort(active, nullptr);
    }

    SavedSceneState m_saved;
    // Built with the fixture, before SetUp runs, which is why SetUp can check that it is current.
    GlTestContext m_gl{kW, kH};
    int m_worldFrames = 0;
};

GlRgba Rgb(int r, int g, int b) { return GlRgba{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// A tolerance of 2 per channel absorbs float-to-byte rounding; for example, 0.5 may land on 127 or
// 128.
bool Near(const GlRgba& a, const GlRgba& b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

}  // namespace

TEST_F(PortDrawing, NothingWithoutADataSet)
{
    // The red background would light every pixel if anything were drawn, so a lit count of 0 shows
    // that the frame stopped before the background.
    g_setReady = 0;
    g_backgroundColor[0] = 1;
    EXPECT_EQ(Frame(1), 0);
    EXPECT_EQ(m_gl.LitCount(), 0);
    EXPECT_EQ(m_worldFrames, 0);
}

TEST_F(PortDrawing, TheColourFillsOnlyThisViewport)
{
    const float orange[4] = {1, 0.5f, 0, 1};
    std::copy(orange, orange + 4, g_backgroundColor);
    // GL and the port's viewport record are set to the same 50 x 40 rectangle. Only that rectangle
    // may be lit, and (60, 50) lies inside it.
    glViewport(40, 30, 50, 40);
    SetViewport(40, 30, 50, 40);
    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(m_worldFrames, 1);
    EXPECT_EQ(m_gl.LitRect(), QRect(40, 30, 50, 40));
    EXPECT_TRUE(Near(m_gl.Pixel(60, 50), Rgb(255, 128, 0)));
    EXPECT_EQ(m_gl.Error(), 0u);
}

TEST_F(PortDrawing, APictureIsTintedByTheBackgroundColour)
{
    FlatTexture picture(200, 100, 50);
    g_backgroundTexture = picture.Id();
    // The picture is modulated by the colour: 200·0.5 = 100, 100·1 = 100, 50·0.5 = 25. Both
    // corners are checked, so the picture must cover the whole viewport.
    const float tint[4] = {0.5f, 1, 0.5f, 1};
    std::copy(tint, tint + 4, g_backgroundColor);
    DrawPortBackground();
    EXPECT_TRUE(Near(m_gl.Pixel(5, 5), Rgb(100, 100, 25)));
    EXPECT_TRUE(Near(m_gl.Pixel(kW - 1, kH - 1), Rgb(100, 100, 25)));
    EXPECT_EQ(m_gl.Error(), 0u);
}

TEST_F(PortDrawing, TheNightSkyTurnsTheBackgroundWhiteAndShowsStars)
{
    // The star field is global and this test rebuilds it, so it is saved here and restored at the
    // end.
    const std::vector<Vec3f> positions = g_starPositions;
    const std::vector<float> colours = g_starColors, sizes = g_starSizes;
    const bool pending = g_starsPending;
    const unsigned nebula = g_texNebula;
    FlatTexture sky(40, 20, 80);
    g_texNebula = unsigned(sky.Id());
    g_dOptions.nightSky = true;
    g_starsPending = true;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    std::copy(grey, grey + 4, g_backgroundColor);
    // A fixed seed makes the star field the same on every run.
    ProjectSrand(3);
    ExtractFrustum(g_camera.projection, g_camera.modelview);

    DrawPortBackground();
    for (float c : g_backgroundColor) EXPECT_EQ(c, 1);
    EXPECT_FALSE(g_starsPending);
    EXPECT_EQ(g_starPositions.size(), size_t(kStarCount));
    int stars = 0, sky_ = 0;
    // Pixels at half the nebula texture's colour count as sky; anything brighter than a channel
    // sum of 100 counts as a star.
    for (const GlRgba& p : m_gl.ReadAll()) {
        if (Near(p, Rgb(20, 10, 40))) ++sky_;
        else if (p.r + p.g + p.b > 100) ++stars;
    }
    EXPECT_GT(sky_, kW * kH / 2);
    EXPECT_GT(stars, 0);

    // Built once: a second night-sky frame keeps the field as it is.
    g_starSizes[0] = -7;
    DrawPortBackground();
    EXPECT_EQ(g_starSizes[0], -7);
    EXPECT_EQ(m_gl.Error(), 0u);

    g_texNebula = nebula;
    g_starPositions = positions;
    g_starColors = colours;
    g_starSizes = sizes;
    g_starsPending = pending;
}

TEST_F(PortDrawing, HeldKeysOfTheFrame)
{
    // '+' held over several frames toggles the frozen state once.
    g_pressedKeys << 43;
    for (int i = 0; i < 3; ++i) Frame(1);
    EXPECT_EQ(g_dOptions.screenFrozen, 1);
    EXPECT_FALSE(g_pressedKeys.contains(43));
    FreezeScreen();

    // '<' inverts the group-picture key while it is held.
    struct Case {
        // The mode is key XOR held.
        bool key, held, mode;
    } const cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        g_opt.groupPictureKey = c.key;
        g_pressedKeys.clear();
        if (c.held) g_pressedKeys << 60;
        Frame(1);
        EXPECT_EQ(g_dOptions.groupPictureMode, c.mode) << c.key << c.held;
    }
    g_pressedKeys.clear();

    // Left and Right together both step; the X counter does not decay.
    g_camVelX = 5;
    const float x = g_camera.eye.x;
    // Left and Right cancel, so eye.x stays put. g_camVelX holds at 5 while a key is held and
    // falls by one per frame once released (5 → 4). 'W' raises g_camVelY from 0 to 1.
    g_pressedKeys << Qt::Key_Left << Qt::Key_Right;
    Frame(1);
    EXPECT_EQ(g_camVelX, 5);
    EXPECT_NEAR(g_camera.eye.x, x, 1e-4);
    g_pressedKeys.clear();
    Frame(1);
    EXPECT_EQ(g_camVelX, 4);
    g_pressedKeys << 'W';
    Frame(1);
    EXPECT_EQ(g_camVelY, 1);
}

TEST_F(PortDrawing, AnInactivePortIgnoresMovesButNotFreezePictureOrLight)
{
    const CameraState camera = g_camera;
    const CameraState light = g_lightCamera;
    // On the inactive port, Up leaves g_camVelY at 0 and the camera is unchanged apart from
    // viewChanged. Yet '+' still freezes, '<' still sets the picture mode, the Shift-left drag
    // with dx 5 still moves the light camera, and dx is consumed.
    g_pressedKeys << Qt::Key_Up << 43 << 60;
    g_mouse.shift = g_mouse.leftDown = 1;
    g_mouse.dx = 5;
    Frame(0);
    EXPECT_EQ(g_camVelY, 0);
    EXPECT_EQ(g_camera.viewChanged, 0);  // the world pass culled
    g_camera.viewChanged = camera.viewChanged;
    EXPECT_FALSE(g_camera.Differs(camera));
    EXPECT_EQ(g_dOptions.screenFrozen, 1);
    EXPECT_TRUE(g_dOptions.groupPictureMode);
    EXPECT_TRUE(g_lightCamera.Differs(light));
    EXPECT_EQ(g_mouse.dx, 0);
}

TEST_F(PortDrawing, HoverZoomPush)
{
    // The object under the mouse is set by hand: no pick overwrites it; and
    // the pushes are read as made, before the hover zoom advances them.
    for (WorldPass& p : g_worldPasses)
        if (QString(p.name) == "picking" || QString(p.name) == "hover zoom") p.draw = [](int, PortClass*) {};
    g_hoverObjects = {1, 2, 3, 4};
    g_hoverStates = {3, 6, 79, 80};
    g_hoverTicks = {0, 0, 0, 0};
    g_hoverRearmed = true;
    // Holding Alt and Control arms the push for ObjSelect 0. The push appends object 0 with state
    // 0 and the current tick, and the older states become those shown in the expected vector.
    g_mouse.alt = g_mouse.control = 1;
    ObjSelect = 0;
    g_tickNow = 4321;
    Frame(1);
    EXPECT_EQ(g_hoverStates, (std::vector<int>{82, 81, 81, 80, 0}));
    EXPECT_EQ(g_hoverObjects.back(), 0);
    EXPECT_EQ(g_hoverTicks.back(), 4321u);
    EXPECT_FALSE(g_hoverRearmed);

    // The same object again: nothing until Alt or Control was released.
    g_prevObjSelect = 0;
    g_hoverObjects.clear();
    g_hoverStates.clear();
    g_hoverTicks.clear();
    Frame(1);
    EXPECT_TRUE(g_hoverObjects.empty());
    g_mouse.control = 0;
    Frame(1);
    EXPECT_TRUE(g_hoverRearmed);
    g_mouse.control = 1;
    // The world pass culled the groupless objects: drawn again for the pushes.
    const auto shown = [] { std::fill(g_objVisible, g_objVisible + g_objCount, 1); };
    shown();
    Frame(1);
    EXPECT_EQ(g_hoverObjects, std::vector<int>{0});

    // Closer than the detail distance: nothing pushed, but disarmed.
    g_hoverObjects.clear();
    g_hoverStates.clear();
    g_hoverTicks.clear();
    g_hoverRearmed = true;
    // Even on an inactive frame, a close camera disarms without pushing.
    g_camera.distance = 100;
    shown();
    Frame(0);
    EXPECT_TRUE(g_hoverObjects.empty());
    EXPECT_FALSE(g_hoverRearmed);
}

TEST_F(PortDrawing, ViewportRecordAndPreviewBox)
{
    // The current view's temporary window follows the viewport.
    PortClass view(g_objCount, 0, 0, 600, 400, nullptr);
    PortClass* const savedPort = g_port;
    // The temporary window follows the viewport only when this view is g_port, so g_port is
    // switched to it and restored afterwards.
    g_port = &view;
    view.tmpWindow->Add(0);
    SetViewport(0, 0, 300, 400);
    const float narrow = view.tmpWindow->rightEdge;
    SetViewport(0, 0, 600, 400);
    EXPECT_GT(view.tmpWindow->rightEdge, narrow * 1.5f);
    EXPECT_FLOAT_EQ(view.tmpWindow->leftEdge, -view.tmpWindow->rightEdge);
    g_port = savedPort;

    // The last viewport was 600 x 400: the preview box is 100 x 100 at x = 600 − 100 and y = 400 −
    // 100 − 1, and the aspect is 600 / 400 = 1.5.
    EXPECT_EQ(QRect(g_previewRect[0], g_previewRect[1], g_previewRect[2], g_previewRect[3]), QRect(500, 299, 100, 100));
    EXPECT_FLOAT_EQ(g_camera.aspect, 1.5f);
    // A zero-size viewport must not leave NaN or infinity in the camera.
    SetViewport(10, 20, 0, 0);  // collapsed
    EXPECT_TRUE(CameraFinite(g_camera));
}
