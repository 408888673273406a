// Particles under Xvfb: a circuit emitter's pictures along its object's cell
// edge, the stencil clip from close by (and the stencil clear afterwards),
// the blending of both looks and the GL state cache after a frame.
#include "src/opengl/DrawingGlFixture.h"

#include "opengl/Particles.h"
#include "support/TestSupport.h"

using namespace clustertest;
using namespace drawtest;

namespace {

const char* const kTextures[10] = {
        ":/SirelMain/0Data/light.bmp",  ":/SirelMain/0Data/light.png",  ":/SirelMain/0Data/cloud.bmp",
        ":/SirelMain/0Data/star.bmp",   ":/SirelMain/0Data/spark.bmp",  ":/SirelMain/0Data/particle.bmp",
        ":/SirelMain/0Data/star1t.bmp", ":/SirelMain/0Data/star2t.bmp", ":/SirelMain/0Data/circle.bmp",
        ":/SirelMain/0Data/bubble.bmp",
};

class ParticlesGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(2);
        for (int k = 0; k < 10; ++k) {
            g_particleTextures[k] = GlLoadScenePicture(kTextures[k]);
            ASSERT_NE(g_particleTextures[k], 0u) << kTextures[k];
        }
        m_group = NewGroup(false, "A");
        m_group->AddObjects({0, 1});
        m_group->Place(Vec3f(0, 0, 0), false, false);
        for (int obj = 0; obj < 2; ++obj) {
            g_objGroup[obj] = m_group->id;
            const Box3f b = m_group->ObjectBox(obj);
            g_objPos[obj] = Vec3f((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, b.minZ);
        }
        m_cell = m_group->ObjectBox(0);
        // The first cell fills the middle of the picture; the clock stands.
        Look(g_objPos[0].x, g_objPos[0].y, 25);
        g_camera.areaPerDistance = 0;
        g_currentObject = -1;
        g_tickNow = g_particleLastTick = 5000;
        ProjectSrand(3);
    }
    void TearDown() override
    {
        ParticlesClearAll();
        for (unsigned& t : g_particleTextures) {
            glDeleteTextures(1, &t);
            t = 0;
        }
        drawtest::Test::TearDown();
    }
    // A circuit emitter on object 0 whose particles are white and opaque.
    ParticleEmitter* Circuit()
    {
        g_particleEmitters.push_back(new ParticleEmitter(kParticleCircuit, 0));
        ParticleEmitter* e = g_particleEmitters.back();
        e->texture = 5;
        for (Particle& p : e->particles) p.color = Vec3f(1, 1, 1);
        return e;
    }
    std::vector<uint8_t> Stencil() const
    {
        std::vector<uint8_t> s(size_t(kW) * kH, 0xff);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
        return s;
    }
    QRect CellRect() const { return WindowBox(m_cell); }

    ClusterClass* m_group = nullptr;
    Box3f m_cell;
};

}  // namespace

// From afar the particles are drawn whole along the bottom edge of the cell,
// from its right-hand corner; nothing in the middle of the cell.
TEST_F(ParticlesGl, ACircuitEmitterDrawsAlongItsCellEdge)
{
    Circuit();
    EXPECT_TRUE(ParticlesDraw());
    const QRect cell = CellRect();
    ASSERT_GT(m_gl.LitCount(), 20);
    const QRect lit = m_gl.LitRect();
    // The bottom edge of the cell runs through the lit band, on its right.
    EXPECT_LE(lit.top(), cell.top() + 2);
    EXPECT_GE(lit.bottom(), cell.top() - 2);
    EXPECT_LT(lit.bottom(), cell.top() + cell.height() / 4);
    EXPECT_GT(lit.right(), cell.right() - 3);
    EXPECT_EQ(m_gl.Pixel(cell.center().x(), cell.center().y()), GlRgba{});
    // Part of each quad hangs below the edge, outside the cell.
    EXPECT_GT(LitInOut(cell).second, 0);

    // Frozen, a frame later: drawn again where it was, and still live.
    const std::vector<GlRgba> before = m_gl.ReadAll();
    g_particleEmitters.front()->frozen = true;
    Clear();
    g_tickNow += 500;
    EXPECT_TRUE(ParticlesDraw());
    EXPECT_TRUE(m_gl.ReadAll() == before);
}

// From close by the particles show only inside the cell, and the stencil
// mark is gone afterwards, for the next emitter and the next frame.
TEST_F(ParticlesGl, CloseByTheCellClipsThemAndTheStencilIsClearedAgain)
{
    // The last particle fades: the colour it leaves must not keep the
    // clearing mark from passing the alpha test.
    Circuit()->particles.back().alpha = 0.3f;
    g_camera.areaPerDistance = 1500;
    EXPECT_TRUE(ParticlesDraw());
    const auto inOut = LitInOut(CellRect().adjusted(-1, -1, 1, 1));
    EXPECT_GT(inOut.first, 10);
    EXPECT_EQ(inOut.second, 0);
    for (uint8_t s : Stencil()) ASSERT_EQ(s, 0);
    EXPECT_FALSE(g_glState.enabled[kCapStencilTest]);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

// The colour look adds the particles (ONE, ONE); the black-and-white look
// multiplies what is there by its own alpha (ZERO, DST_ALPHA): on a grey of
// alpha one half the particles darken it and never brighten it.
TEST_F(ParticlesGl, BlendingFollowsTheLook)
{
    Circuit();
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        g_colorMode = colour;
        m_gl.Clear(0.5f, 0.5f, 0.5f, 0.5f);
        GLStateReset();
        ParticlesDraw();
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        EXPECT_EQ(src, GLint(colour ? GL_ONE : GL_ZERO));
        EXPECT_EQ(dst, GLint(colour ? GL_ONE : GL_DST_ALPHA));
        int brighter = 0, darker = 0;
        for (const GlRgba& p : m_gl.ReadAll()) {
            if (p.r > 130) ++brighter;
            if (p.r < 126) ++darker;
        }
        EXPECT_EQ(brighter > 0, colour);
        EXPECT_EQ(darker > 0, !colour);
    }
}

// After a frame of particles the cache and GL agree, so the passes after it
// issue exactly the calls they need.
TEST_F(ParticlesGl, TheStateCacheAgreesWithGlAfterAFrame)
{
    Circuit();
    g_particleEmitters.push_back(new ParticleEmitter(kParticleSwirl, 1));
    for (const float area : {0.0f, 2000.0f}) {
        SCOPED_TRACE(area);
        g_camera.areaPerDistance = area;
        g_tickNow += 50;
        ParticlesDraw();
        const GLenum caps[kCapCount] = {GL_BLEND,      GL_SCISSOR_TEST, GL_TEXTURE_2D,   GL_LIGHTING,   GL_DEPTH_TEST,
                                        GL_ALPHA_TEST, GL_FOG,          GL_STENCIL_TEST, GL_LINE_SMOOTH};
        for (int i = 0; i < kCapCount; ++i) EXPECT_EQ(g_glState.enabled[i], bool(glIsEnabled(caps[i]))) << i;
        GLint v = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &v);
        EXPECT_EQ(GLenum(v), g_glState.blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &v);
        EXPECT_EQ(GLenum(v), g_glState.blendDst);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
        EXPECT_EQ(GLenum(v), g_glState.alphaFunc);
        GLfloat ref = 0;
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_FLOAT_EQ(ref, g_glState.alphaRef);
        GLboolean depthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(bool(depthMask), g_glState.depthMask);
        glGetIntegerv(GL_STENCIL_FUNC, &v);
        EXPECT_EQ(GLenum(v), g_glState.stencilFunc);
        glGetIntegerv(GL_STENCIL_REF, &v);
        EXPECT_EQ(v, g_glState.stencilRef);
        glGetIntegerv(GL_STENCIL_FAIL, &v);
        EXPECT_EQ(GLenum(v), g_glState.stencilFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &v);
        EXPECT_EQ(GLenum(v), g_glState.stencilZPass);
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(GLenum(modes[0]), g_glState.polygonMode);
        EXPECT_EQ(GLenum(modes[1]), g_glState.polygonMode);
    }
}
