// The state cache against real GL, and the overlay text.
#include <GL/glew.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "support/FontTestSupport.h"
#include "support/GlTestSupport.h"

namespace {

// Copies the global cache before each test and restores it afterwards, because `GLStateReset` and
// the overlay calls rewrite it.
class GLStateGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedState = g_glState;
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
    }
    void TearDown() override
    {
        EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
        g_glState = m_savedState;
    }
    GlTestContext gl{200, 120};

private:
    // A whole-value copy of the cache, restored in `TearDown`.
    GLStateCache m_savedState;
};

// The large font for the overlay, for the test's lifetime.
struct LargeFontInUse {
    OGLFT::FastTexture font{kTestFontFile, false, false, false, 32, 100};
    // The overlay draws through the global `g_fontLarge` pointer. The destructor clears it so
    // nothing points at the font once it is destroyed.
    LargeFontInUse() { g_fontLarge = &font; }
    ~LargeFontInUse() { g_fontLarge = nullptr; }
};

// The GL state the overlay may touch.
std::array<GLint, 8> OverlayState()
{
    // Layout: 0 and 1 are the front and back polygon modes, 2 is texturing, 3 and 4 are the stack
    // depths, 5 is the matrix mode, 6 is the bound texture and 7 is blending.
    std::array<GLint, 8> s{};
    glGetIntegerv(GL_POLYGON_MODE, &s[0]);  // front and back
    s[2] = glIsEnabled(GL_TEXTURE_2D);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s[3]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s[4]);
    glGetIntegerv(GL_MATRIX_MODE, &s[5]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s[6]);
    s[7] = glIsEnabled(GL_BLEND);
    return s;
}

}  // namespace

TEST_F(GLStateGl, ResetBringsCacheAndGLIntoAgreement)
{
    // The first reset brings cache and GL into agreement, so the direct calls below leave them
    // differing on every value checked later.
    GLStateReset();
    // Direct calls behind the cache's back, as the molecule drawing makes.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_LINE_SMOOTH);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_EQUAL, 3, 0xF0);
    glStencilOp(GL_ZERO, GL_INCR, GL_REPLACE);
    glAlphaFunc(GL_GREATER, 0.5f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(3);
    // Read before the second reset so the test can show that the reset leaves this entry
    // untouched.
    const bool smoothCached = g_glState.enabled[kCapLineSmooth];

    GLStateReset();

    // The order must follow the cache's capability indices, since entry `i` is compared with
    // `enabled[i]`.
    const GLenum caps[kCapCount] = {GL_BLEND,      GL_SCISSOR_TEST, GL_TEXTURE_2D,   GL_LIGHTING, GL_DEPTH_TEST,
                                    GL_ALPHA_TEST, GL_FOG,          GL_STENCIL_TEST, GL_LINE_SMOOTH};
    for (int i = 0; i < kCapCount; ++i) {
        if (caps[i] == GL_LINE_SMOOTH) continue;
        EXPECT_EQ(g_glState.enabled[i], bool(glIsEnabled(caps[i]))) << i;
    }
    // Line smoothing is not the reset's: GL and the cache keep theirs.
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(g_glState.enabled[kCapLineSmooth], smoothCached);

    GLint v[2] = {};
    GLfloat f = 0;
    glGetIntegerv(GL_BLEND_SRC, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.blendSrc);
    glGetIntegerv(GL_BLEND_DST, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.blendDst);
    // Beyond agreeing with GL, the reset has fixed values: blend ONE/ZERO, lines on both faces,
    // stencil ALWAYS with reference 0 and mask 1, and line width 1.7.
    EXPECT_EQ(g_glState.blendSrc, GLenum(GL_ONE));
    EXPECT_EQ(g_glState.blendDst, GLenum(GL_ZERO));
    glGetIntegerv(GL_POLYGON_MODE, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.polygonMode);
    EXPECT_EQ(GLenum(v[1]), g_glState.polygonMode);
    EXPECT_EQ(g_glState.polygonMode, GLenum(GL_LINE));
    glGetIntegerv(GL_ALPHA_TEST_FUNC, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.alphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &f);
    // Compared exactly, because both sides should hold the same float written and read back.
    EXPECT_EQ(f, g_glState.alphaRef);
    glGetIntegerv(GL_STENCIL_FUNC, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.stencilFunc);
    EXPECT_EQ(g_glState.stencilFunc, GLenum(GL_ALWAYS));
    glGetIntegerv(GL_STENCIL_REF, v);
    EXPECT_EQ(v[0], g_glState.stencilRef);
    EXPECT_EQ(g_glState.stencilRef, 0);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, v);
    EXPECT_EQ(GLuint(v[0]), g_glState.stencilMask);
    EXPECT_EQ(g_glState.stencilMask, 1u);
    glGetIntegerv(GL_STENCIL_FAIL, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.stencilFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.stencilZFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.stencilZPass);
    glGetIntegerv(GL_DEPTH_FUNC, v);
    EXPECT_EQ(GLenum(v[0]), g_glState.depthFunc);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(bool(mask), g_glState.depthMask);
    glGetFloatv(GL_LINE_WIDTH, &f);
    EXPECT_FLOAT_EQ(f, g_glState.lineWidth);
    EXPECT_FLOAT_EQ(f, 1.7f);
}

TEST_F(GLStateGl, Print2DDrawsAtWindowPixelsFromTheBottomLeft)
{
    LargeFontInUse large;
    ASSERT_TRUE(large.font.Drawable());
    const FtSizedFace oracle(kTestFontFile, 32, 100);
    const FtGlyphMetrics h = oracle.Glyph('H');
    const int dropped = large.font.FirstDroppedCode();
    // The lowest glyph bottom is taken over the same codes the atlas kept: up to the first dropped
    // code, or up to 254.
    const int lowest = oracle.LowestBottom(dropped < 0 ? 254u : unsigned(dropped));
    gl.Clear();
    GLStateReset();
    GLStateDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    const float scale = 4;  // a line of 4 x 16 window pixels
    // Converts font pixels to window pixels. A scale of 4 makes a 64-pixel line, so a line height
    // of 32 would give k = 2.
    const float k = scale * 16 / large.font.LineHeight();
    GLPrint2D(40, 25, scale, "%s", "H");
    const QRect lit = gl.LitRect();
    EXPECT_NEAR(lit.left(), 40 + h.left * k, 1.5);
    EXPECT_NEAR(lit.right() + 1, 40 + (h.left + h.width) * k, 1.5);
    // GL reads from the bottom left, so `QRect`'s top is the lowest lit row. The glyph's bottom is
    // `top - rows` shifted by the lowest bottom, as in the atlas tables; the tolerance is 1.5
    // pixels.
    EXPECT_NEAR(lit.top(), 25 + (h.top - h.rows - lowest) * k, 1.5);  // QRect's top: the lowest row
    EXPECT_NEAR(lit.bottom() + 1, 25 + (h.top - lowest) * k, 1.5);
    // Texturing off again and polygons back to lines, in GL and in the cache.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(g_glState.enabled[kCapTexture2D]);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(GLenum(mode[0]), GLenum(GL_LINE));
    EXPECT_EQ(g_glState.polygonMode, GLenum(GL_LINE));
}

TEST_F(GLStateGl, Print2DOfANullFormatChangesNothing)
{
    LargeFontInUse large;
    gl.Clear();
    GLStateReset();
    glColor4f(1, 1, 1, 1);
    const std::array<GLint, 8> before = OverlayState();
    const GLenum modeBefore = g_glState.polygonMode;
    const bool textureBefore = g_glState.enabled[kCapTexture2D];
    // A null format must return before touching any GL or cache state, checked against the
    // eight-value snapshot.
    GLPrint2D(40, 25, 4, nullptr);
    EXPECT_EQ(OverlayState(), before);
    EXPECT_EQ(g_glState.polygonMode, modeBefore);
    EXPECT_EQ(g_glState.enabled[kCapTexture2D], textureBefore);
    EXPECT_EQ(gl.LitCount(), 0);
}

TEST_F(GLStateGl, Print2DCutsTextLongerThanItsBuffer)
{
    LargeFontInUse large;
    // Code 1 neither draws nor moves the pen: only the final "H" can light
    // anything, and only while it still fits in the 50000 characters.
    for (const size_t fill : {size_t(49998), size_t(49999), size_t(70000)}) {
        gl.Clear();
        GLStateReset();
        GLStateDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        const std::string text = std::string(fill, '\x01') + "H";
        GLPrint2D(40, 25, 4, "%s", text.c_str());
        EXPECT_EQ(gl.LitCount() > 0, fill + 1 < 50000) << fill;
    }
}
