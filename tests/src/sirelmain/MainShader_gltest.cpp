// The bump-mapped 3D columns under Xvfb: the unit box and its tangent
// frame, the program built by Mesa, the boxes it draws (pixels and depth),
// the objects it leaves out, the GL state it leaves, and what a broken
// source, a missing texture or a damaged 3D slot give.
#include <GL/glew.h>

#include <cmath>
#include <memory>

#include <QGLWidget>

#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "Math3D/Math3D.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "sirelmain/MainShader.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr int kW = 160, kH = 120;
const GlRgba kBackground = {51, 51, 51, 255};

struct V3 {
    float x, y, z;
};
V3 At(const float* a, int v) { return {a[v * 3], a[v * 3 + 1], a[v * 3 + 2]}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Minus(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Unit(V3 a) { return Scale(a, 1.0f / std::sqrt(Dot(a, a))); }
bool Near(V3 a, V3 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f; }

// The GL state cache's enable and disable calls, recorded.
std::vector<std::pair<bool, GLenum>>& CacheCalls()
{
    static std::vector<std::pair<bool, GLenum>> calls;
    return calls;
}

class ShaderGl : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        window->CreateGLView();
        m_gl = std::make_unique<GlTestContext>(*window->scene->m_glWidget, kW, kH);
        ASSERT_TRUE(m_gl->Created());
        ASSERT_TRUE(m_gl->Current());
        ShaderTestHook(ShaderInputs());
        g_dOptions = DOptions();
        g_opt.fastMode = false;
        g_dragObject = -1;

        // Objects 0..3 in the cells of one group, then moved where the test wants them.
        clustertest::Start(4);
        m_group = clustertest::NewGroup(false, "A");
        m_group->AddObjects(clustertest::Range(0, 4));
        for (int obj = 0; obj < 4; ++obj) {
            g_objGroup[obj] = m_group->id;
            g_objVisible[obj] = 1;
            g_objPropLevel[obj] = 0;
            g_objPos[obj] = Vec3f(100.0f * float(obj), 0, 0);
        }
        g_colored3DSlot = 0;
        g_objColor[0][0] = {0.9f, 0.6f, 0.2f, 1};
        for (int obj = 1; obj < 4; ++obj) g_objColor[0][obj] = g_objColor[0][0];
        g_lightCamera.eye = Vec3f(5, 5, 40);
    }
    void TearDown() override
    {
        // The program and its textures go while their context is current.
        ShaderTestHook(ShaderInputs());
        g_glStateCalls = GLStateDefaultCalls();
        EXPECT_EQ(m_gl->Error(), 0u);
        m_gl.reset();
        ClusterDeleteAll();
        ClusterDropHome();
        ObjectTableFree();
        windowtest::Test::TearDown();
    }

    // A top-down look at (x, y) from height z, matrices loaded, a grey frame.
    void Look(float x, float y, float z)
    {
        cameratest::TopDown(x, y, z, kW, kH);
        glViewport(0, 0, kW, kH);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(g_camera.projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(g_camera.modelview.m);
        m_gl->Clear(0.2f, 0.2f, 0.2f, 1);
        GLStateReset();
    }
    // The window rectangle (y from the bottom) of a world box's two faces.
    static QRect Projected(float x0, float y0, float x1, float y1, float z0, float z1)
    {
        QRect r;
        for (float x : {x0, x1})
            for (float y : {y0, y1})
                for (float z : {z0, z1}) {
                    Vec3f w;
                    ProjectPoint(Vec3f(x, y, z), g_camera.modelview, g_camera.projection, g_viewport, w);
                    const QPoint p(int(std::floor(w.x)), int(std::floor(w.y)));
                    r = r.isNull() ? QRect(p, p) : r.united(QRect(p, p));
                }
        return r;
    }
    // Pixels that differ from the background inside and outside a rectangle.
    std::pair<int, int> LitInOut(const QRect& r) const
    {
        int in = 0, out = 0;
        const std::vector<GlRgba> all = m_gl->ReadAll();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (all[size_t(y * kW + x)] != kBackground) (r.contains(x, y) ? in : out) += 1;
        return {in, out};
    }
    int Lit() const
    {
        const auto [in, out] = LitInOut(QRect());
        return in + out;
    }
    // The box object obj should get: its cell's half sizes over 2.3.
    QRect BoxOf(int obj) const
    {
        const float hw = m_group->cellWidth / 2.3f, hh = m_group->cellHeight / 2.3f;
        const Vec3f& p = g_objPos[obj];
        return Projected(p.x - hw, p.y - hh, p.x + hw, p.y + hh, p.z - 0.2f, 0);
    }
    static GLint Bound(GLenum unit)
    {
        glActiveTexture(unit);
        GLint texture = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        return texture;
    }
    void Draw() { window->DrawProp3Dshader(); }

    std::unique_ptr<GlTestContext> m_gl;
    ClusterClass* m_group = nullptr;
};

}  // namespace

TEST_F(ShaderGl, TheUnitBoxAndItsTangentFrame)
{
    const ShaderBox& box = ShaderUnitBox();
    // Two triangles per face: 0 1 2, 2 3 0, then the same four vertices on.
    for (int f = 0; f < 6; ++f) {
        const int b = 4 * f;
        const std::vector<int> want = {b, b + 1, b + 2, b + 2, b + 3, b};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(box.indices[6 * f + i], want[size_t(i)]) << f << " " << i;
    }
    // The face table as given: the normal (0, 1, 0) is on the face y = 0.
    for (int v = 8; v < 12; ++v) {
        EXPECT_EQ(At(box.positions, v).y, 0.0f);
        EXPECT_TRUE(Near(At(box.normals, v), {0, 1, 0}));
    }
    EXPECT_TRUE(Near(At(box.normals, 16), {0, -1, 0}));
    EXPECT_EQ(At(box.positions, 16).y, 1.0f);

    for (int v = 0; v < 24; ++v) {
        const V3 n = At(box.normals, v), t = At(box.tangents, v), b = At(box.bitangents, v);
        EXPECT_NEAR(Dot(t, t), 1, 1e-5) << v;
        EXPECT_NEAR(Dot(b, b), 1, 1e-5) << v;
        EXPECT_NEAR(Dot(t, n), 0, 1e-5) << v;
        EXPECT_NEAR(Dot(b, n), 0, 1e-5) << v;
    }
    // Per face, from its corners: the tangent runs along u, and the
    // bitangent is the normal times the tangent with the handedness of v.
    for (int f = 0; f < 6; ++f) {
        V3 origin{}, alongU{}, alongV{};
        for (int c = 0; c < 4; ++c) {
            const int v = 4 * f + c;
            const float u = box.texCoords[2 * v], w = box.texCoords[2 * v + 1];
            if (u == 0 && w == 0) origin = At(box.positions, v);
            if (u == 1 && w == 0) alongU = At(box.positions, v);
            if (u == 0 && w == 1) alongV = At(box.positions, v);
        }
        const V3 n = At(box.normals, 4 * f), du = Minus(alongU, origin), dv = Minus(alongV, origin);
        const V3 t = Unit(Minus(du, Scale(n, Dot(n, du))));
        const float h = Dot(Cross(n, du), dv) < 0 ? -1.0f : 1.0f;
        const V3 b = Unit(Scale(Cross(n, t), h));
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(Near(At(box.tangents, 4 * f + c), t)) << "face " << f;
            EXPECT_TRUE(Near(At(box.bitangents, 4 * f + c), b)) << "face " << f;
        }
    }
    // Face 0, normal (-1, 0, 0): worked out by hand.
    for (int v = 0; v < 4; ++v) {
        EXPECT_TRUE(Near(At(box.tangents, v), {0, 0, -1})) << v;
        EXPECT_TRUE(Near(At(box.bitangents, v), {0, 1, 0})) << v;
    }
}

TEST_F(ShaderGl, TheProgramDrawsABoxUnderTheObject)
{
    g_objPropLevel[0] = 0.5f;
    Look(0, 0, 30);
    CacheCalls().clear();
    g_glStateCalls.enable = [](GLenum cap) {
        CacheCalls().push_back({true, cap});
        glEnable(cap);
    };
    g_glStateCalls.disable = [](GLenum cap) {
        CacheCalls().push_back({false, cap});
        glDisable(cap);
    };
    const QString out = CapturedStdout([&] { Draw(); });
    EXPECT_TRUE(ShaderReady());
    EXPECT_FALSE(out.contains("Unable to")) << out.toStdString();
    EXPECT_TRUE(g_dOptions.shader3D);

    const QRect box = BoxOf(0);
    const auto [in, out2] = LitInOut(box.adjusted(-1, -1, 1, 1));
    EXPECT_EQ(out2, 0);
    EXPECT_GT(in, box.width() * box.height() * 9 / 10);
    // The floor seen in the middle lies at -0.2.
    float depth = 0;
    const QPoint middle = box.center();
    glReadPixels(middle.x(), middle.y(), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    double wx, wy, wz;
    ASSERT_TRUE(UnProjectPoint(middle.x() + 0.5, middle.y() + 0.5, depth, g_camera.modelview, g_camera.projection,
                               g_viewport, &wx, &wy, &wz));
    EXPECT_NEAR(wz, -0.2, 0.01);

    // Afterwards: culling off through the cache, no program, units 1 and 0 empty.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    ASSERT_FALSE(CacheCalls().empty());
    EXPECT_EQ(CacheCalls().back(), std::make_pair(false, GLenum(GL_CULL_FACE)));
    EXPECT_EQ(CacheCalls().front(), std::make_pair(true, GLenum(GL_CULL_FACE)));
    GLint program = -1, unit = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(Bound(GL_TEXTURE1), 0);
    EXPECT_EQ(Bound(GL_TEXTURE0), 0);

    // ShaderOn and ShaderOff as slots around other drawing.
    window->ShaderOn();
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(program, 0);
    EXPECT_NE(Bound(GL_TEXTURE0), 0);
    EXPECT_NE(Bound(GL_TEXTURE1), 0);
    window->ShaderOff();
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(Bound(GL_TEXTURE1), 0);
    EXPECT_EQ(Bound(GL_TEXTURE0), 0);
}

// Objects 0..3 at x 0, 100, 200 and 300, each looked at alone: hidden,
// deleted and dragged objects never get a box; one not drawn in the last
// frame gets one only in fast mode.
TEST_F(ShaderGl, WhichObjectsGetABox)
{
    for (int obj = 0; obj < 4; ++obj) g_objPropLevel[obj] = 0.5f;
    g_objHidden[0] = 1;
    g_objDeleted[1] = 1;
    g_dragObject = 2;
    g_objVisible[3] = 0;
    for (bool fast : {false, true}) {
        g_opt.fastMode = fast;
        for (int obj = 0; obj < 4; ++obj) {
            Look(100.0f * float(obj), 0, 30);
            Draw();
            EXPECT_EQ(Lit() > 0, fast && obj == 3) << "fast " << fast << " object " << obj;
        }
    }
}

TEST_F(ShaderGl, WithNoObjectAboveLevelZeroThePassDrawsNothing)
{
    g_objPropLevel[0] = 0;
    g_objPropLevel[1] = -1;
    Look(50, 0, 60);
    Draw();
    EXPECT_TRUE(ShaderReady());  // the program was made and bound
    EXPECT_EQ(Lit(), 0);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(ShaderGl, ABuildFailureSwitchesTheOptionOffOnce)
{
    const QString vertex = "#version 120\nattribute vec4 vertex;\nvoid main() { gl_Position = vertex; }\n";
    struct Row {
        const char* name;
        QString vertex, fragment;
        const char* message;
    };
    const Row rows[] = {
            {"vertex", "#version 120\nvoid main() { gl_Position = nothing; }\n", QString(),
             "Unable to compile vertex shader. Log: "},
            {"fragment", QString(), "#version 120\nvoid main() { gl_FragColor = nope; }\n",
             "Unable to compile fragment shader. Log: "},
            {"link", vertex, "#version 120\nvarying vec3 never;\nvoid main() { gl_FragColor = vec4(never, 1.0); }\n",
             "Unable to link shader program. Log:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShaderInputs inputs;
        inputs.vertexSource = row.vertex;
        inputs.fragmentSource = row.fragment;
        ShaderTestHook(inputs);
        g_dOptions.shader3D = true;
        g_dOptions.coloredOn = true;
        g_objPropLevel[0] = 0.5f;
        Look(0, 0, 30);
        const QString out = CapturedStdout([&] { Draw(); });
        EXPECT_TRUE(out.startsWith(row.message)) << out.toStdString();
        EXPECT_GT(out.size(), QString(row.message).size() + 1);  // with the log
        EXPECT_EQ(out.count("Unable to"), 1);
        EXPECT_FALSE(g_dOptions.shader3D);
        EXPECT_FALSE(ShaderReady());
        EXPECT_EQ(Lit(), 0);

        // The next frame takes the plain pass.
        for (const WorldPass& pass : WorldPassesDefault()) {
            if (QString(pass.name) == "3D columns shader") EXPECT_FALSE(pass.on(0));
            if (QString(pass.name) == "3D columns") EXPECT_TRUE(pass.on(0));
        }
        // Chosen again, nothing new is made or bound and nothing printed.
        g_dOptions.shader3D = true;
        const QString again = CapturedStdout([&] {
            Draw();
            window->ShaderOn();
        });
        EXPECT_TRUE(again.isEmpty()) << again.toStdString();
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
        EXPECT_EQ(Lit(), 0);
        window->ShaderOff();
    }
}

TEST_F(ShaderGl, AMissingTextureIsPrintedAndTheBoxesStillDraw)
{
    ShaderInputs inputs;
    inputs.normalMap = "missing/normal.png";
    ShaderTestHook(inputs);
    g_objPropLevel[0] = 0.5f;
    Look(0, 0, 30);
    const QString out = CapturedStdout([&] { Draw(); });
    EXPECT_TRUE(out.contains("Cannot load texture: missing/normal.png\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("Cannot load texture: :/SirelMain/0Data/blank.png"));
    EXPECT_TRUE(ShaderReady());
    const auto [in, outside] = LitInOut(BoxOf(0).adjusted(-1, -1, 1, 1));
    EXPECT_GT(in, 0);
    EXPECT_EQ(outside, 0);
}

// A 3D slot from damaged settings or the journal: outside 0..3, or without
// colours, nothing is drawn and nothing is read.
TEST_F(ShaderGl, ADamagedSlotDrawsNothing)
{
    g_objPropLevel[0] = 0.5f;
    for (int slot : {-1, 4, 1000000, -7}) {
        g_colored3DSlot = slot;
        Look(0, 0, 30);
        Draw();
        EXPECT_EQ(Lit(), 0) << slot;
    }
    g_colored3DSlot = 1;
    ObjColor* colours = g_objColor[1];
    g_objColor[1] = nullptr;
    Look(0, 0, 30);
    Draw();
    g_objColor[1] = colours;
    EXPECT_EQ(Lit(), 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

// A column under a lifted picture (the world pass lifts objects by their
// level) rises from 0 to the picture, its outer faces lit through the
// normal map: many shades inside its rectangle, nothing outside.
TEST_F(ShaderGl, ALiftedColumnShowsTheNormalMap)
{
    g_objPropLevel[0] = 0.5f;
    g_objPos[0].z = 5;
    Look(3, 3, 30);
    Draw();
    const QRect box = BoxOf(0);
    const auto [in, out] = LitInOut(box.adjusted(-1, -1, 1, 1));
    EXPECT_EQ(out, 0);
    EXPECT_GT(in, 0);
    QSet<uint32_t> shades;
    for (const GlRgba& p : m_gl->ReadAll())
        if (p != kBackground) shades.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    EXPECT_GT(shades.size(), 20);
}
