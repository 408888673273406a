// The GL fixture gives a real context: GLEW, the framebuffer with alpha,
// depth and stencil, read-back, the error check and the benchmark baseline
// drawing.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include "support/GlTestSupport.h"

TEST(GlContext, GivesAFramebufferWithAlphaDepthAndStencil)
{
    GlTestContext gl(40, 24);
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());
    EXPECT_NE(glGenBuffers, nullptr);  // GLEW initialised
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 24);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;

    gl.Clear(1.0f, 0.5f, 0.0f, 0.25f);
    EXPECT_EQ(gl.Pixel(39, 23), (GlRgba{255, 128, 0, 64}));  // alpha kept

    // Depth: a far quad drawn after a near one stays behind it.
    gl.Clear();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const auto quad = [](float x0, float x1, float z) {
        glBegin(GL_QUADS);
        glVertex3f(x0, -1, z);
        glVertex3f(x1, -1, z);
        glVertex3f(x1, 1, z);
        glVertex3f(x0, 1, z);
        glEnd();
    };
    glColor3f(0, 1, 0);
    quad(-1, 0, -0.5f);
    glColor3f(0, 0, 1);
    quad(-1, 1, 0.5f);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(gl.Pixel(5, 12), (GlRgba{0, 255, 0, 255}));
    EXPECT_EQ(gl.Pixel(35, 12), (GlRgba{0, 0, 255, 255}));

    // Stencil: mark the right half, then paint only where marked.
    gl.Clear();
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glRectf(0, -1, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glColor3f(1, 1, 1);
    glRectf(-1, -1, 1, 1);
    glDisable(GL_STENCIL_TEST);
    EXPECT_EQ(gl.LitRect(), QRect(20, 0, 20, 24));
    EXPECT_EQ(gl.LitCount(), 20 * 24);
    EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));

    glEnable(GL_NO_ERROR);  // not a capability
    EXPECT_EQ(gl.Error(), unsigned(GL_INVALID_ENUM));
    EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));  // drained
}

TEST(GlContext, BaselineSceneDrawsEveryObject)
{
    GlTestContext gl(90, 90);
    ASSERT_TRUE(gl.Current());
    gl.Clear();
    glColor3f(1, 1, 1);
    GlBaselineScene scene(9);
    scene.Draw();
    // A 3 x 3 grid: every 30-pixel cell holds a drawing.
    for (int cx = 0; cx < 3; ++cx)
        for (int cy = 0; cy < 3; ++cy) {
            int lit = 0;
            for (const GlRgba& p : gl.ReadRect(cx * 30, cy * 30, 30, 30)) lit += p.r > 0;
            EXPECT_GT(lit, 20) << cx << " " << cy;
        }
    EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
}
