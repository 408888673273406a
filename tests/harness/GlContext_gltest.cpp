// Proves the GL tests run with a real context: clear to a colour, read it back.
#include <QOpenGLFunctions>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include "support/GlTestSupport.h"

TEST(GlContext, ClearsAndReadsBackAPixel)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());
    QOpenGLFramebufferObject fbo(16, 16);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 16, 16);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    fbo.release();
}
