// OK and Cancel of the plug-in's preferences page remake the offscreen
// framebuffer at the page's picture size, only when the size changes.
#include <GL/glew.h>

#include "PgPrefsPageFixture.h"
#include "opengl/OffscreenImage.h"
#include "support/GlTestSupport.h"

using namespace prefstest;

namespace {

struct Framebuffer {
    uint32_t fbo;
    int w, h;
    bool operator==(const Framebuffer& o) const { return fbo == o.fbo && w == o.w && h == o.h; }
};

// The framebuffer now, its size read from its colour texture.
Framebuffer Now()
{
    Framebuffer f{g_objImageFbo, 0, 0};
    glBindTexture(GL_TEXTURE_2D, g_objImageColorTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &f.w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &f.h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return f;
}

}  // namespace

TEST_F(PgPrefsPage, OkAndCancelRemakeTheFramebufferAtANewSizeOnly)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.Current());
    FboInit(g_pgOptions.imageSize, g_pgOptions.imageSize);  // as the plug-in's GL start-up
    const Framebuffer start = Now();
    ASSERT_TRUE(start == (Framebuffer{start.fbo, 128, 128}));

    ASSERT_NE(Add(), nullptr);
    Pg_PrefsShow(2);
    Pg_PrefsAccept(2);  // nothing changed
    EXPECT_TRUE(Now() == start);
    Size()->setValue(256);
    Pg_PrefsReject();  // cancelled before OK: nothing made
    EXPECT_TRUE(Now() == start);

    Pg_PrefsShow(2);
    Size()->setValue(256);
    Pg_PrefsAccept(2);
    const Framebuffer bigger = Now();
    EXPECT_EQ(bigger.w, 256);
    EXPECT_EQ(bigger.h, 256);
    Pg_PrefsAccept(2);  // again unchanged
    EXPECT_TRUE(Now() == bigger);

    // Cancel after an OK goes back to the size at opening; 0 is the default size.
    Pg_PrefsReject();
    EXPECT_EQ(Now().w, 128);
    Pg_PrefsShow(2);
    Size()->setValue(0);
    Pg_PrefsAccept(2);
    EXPECT_EQ(Now().w, 128);
    EXPECT_EQ(g_objImageWidth, 128);
    EXPECT_EQ(gl.Error(), 0u);
}
