/*
 * Keeps one offscreen framebuffer, with a colour and a depth texture, and draws single objects
 * into it so they can be read back as pixels. FboInit creates or recreates it at a given size.
 * FboRenderObject refuses any other size, so FboInit must come first and must be called again
 * whenever the picture size changes. The completeness flag set at creation gates every render.
 * Both functions leave the caller's framebuffer bound when they return.
 */
#include "opengl/OffscreenImage.h"

#include <GL/glew.h>

#include <QColor>

#include "molspecific/PgDrawHooks.h"
#include "opengl/GLContext.h"
#include "opengl/GLStateCache.h"
#include "sirelmain/Diagnostics.h"

uint32_t g_objImageFbo = 0;
uint32_t g_objImageColorTexture = 0;
uint32_t g_objImageDepthTexture = 0;
int32_t g_objImageWidth = -1;
int32_t g_objImageHeight = -1;

namespace {

// Set by the last creation's status check and false until then; FboRenderObject refuses to draw
// while it is false.
bool s_objImageComplete = false;

// Framebuffer objects need a current context and GLEW's entry points.
bool FramebuffersAvailable()
{
    // Each of the three entry points is a function pointer loaded by GLEW, and it is null when the
    // driver lacks it.
    return GLContextCurrent() && glGenFramebuffers && glTexStorage2D && glFramebufferTexture;
}

void DeleteObjImage()
{
    if (g_objImageFbo != 0) glDeleteFramebuffers(1, &g_objImageFbo);
    if (g_objImageColorTexture != 0) glDeleteTextures(1, &g_objImageColorTexture);
    if (g_objImageDepthTexture != 0) glDeleteTextures(1, &g_objImageDepthTexture);
    // The names are zeroed so that a skipped or failed creation leaves nothing stale for the
    // checks in FboRenderObject.
    g_objImageFbo = g_objImageColorTexture = g_objImageDepthTexture = 0;
}

GLuint BoundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound);
}

}  // namespace

void FboInit(int32_t w, int32_t h)
{
    // A picture of no pixels cannot be drawn or read back.
    if ((w == g_objImageWidth && h == g_objImageHeight) || w < 1 || h < 1) return;
    if (!FramebuffersAvailable()) {
        DEBUG_TRACE("FboInit! no GL context for %d x %d\n", w, h);
        return;
    }
    // The size is stored before the framebuffer is built, so a later call with the same size
    // returns at the first check whatever the completeness status turned out to be.
    g_objImageWidth = w;
    g_objImageHeight = h;
    // Textures made by glTexStorage2D have immutable storage, so a new size needs new textures
    // rather than a resize.
    DeleteObjImage();

    // The caller's framebuffer is bound again afterwards (the scene's is 0).
    const GLuint previous = BoundFramebuffer();
    glGenFramebuffers(1, &g_objImageFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g_objImageFbo);

    glGenTextures(1, &g_objImageColorTexture);
    glBindTexture(GL_TEXTURE_2D, g_objImageColorTexture);
    // One mip level only; the linear minification filter set below means sampling never needs the
    // levels that do not exist.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGB8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    glGenTextures(1, &g_objImageDepthTexture);
    glBindTexture(GL_TEXTURE_2D, g_objImageDepthTexture);
    // The depth texture lets the depth test work while the object is drawn; only the colour
    // texture is read back.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT32F, w, h);

    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, g_objImageColorTexture, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, g_objImageDepthTexture, 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    s_objImageComplete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!s_objImageComplete) DEBUG_TRACE("FboInit! framebuffer %d x %d incomplete: 0x%x\n", w, h, status);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Unbinding the texture and rebinding the saved framebuffer leave the caller's bindings as
    // they were.
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

bool FboRenderObject(int32_t obj, int32_t w, int32_t h, uint8_t* out, const QColor& foreground,
                     const QColor& background)
{
    // The read-back fills exactly the framebuffer's pixels into out.
    if (!out || g_objImageFbo == 0 || !s_objImageComplete || w != g_objImageWidth || h != g_objImageHeight) {
        DEBUG_TRACE("FboRenderObject! %d x %d, framebuffer %d x %d\n", w, h, g_objImageWidth, g_objImageHeight);
        return false;
    }
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    GLStateEnable(GL_DEPTH_TEST);
    GLStateEnable(GL_BLEND);
    // A source factor of one expects colours already multiplied by their alpha.
    GLStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const GLuint previous = BoundFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, g_objImageFbo);
    glViewport(0, 0, w, h);
    // The clear's alpha does not reach out: the RGB8 texture reads back as RGBA with full alpha.
    glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With the identity modelview, this projection shows x and y from -5 to 5 around the origin,
    // and depths from 10 in front of the origin to 1000 behind it.
    glOrtho(-5, 5, -5, 5, -10, 1000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const float carbon[4] = {float(foreground.redF()), float(foreground.greenF()), float(foreground.blueF()), 1};
    Pg_DrawColoredObject(obj, carbon);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The picture is taken from the texture rather than from the framebuffer, so the framebuffer
    // can be unbound before the read.
    glBindFramebuffer(GL_FRAMEBUFFER, previous);

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Each RGBA row is 4 x w bytes, always a multiple of 4, so out receives w x h x 4 tightly
    // packed bytes; the caller's alignment is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, g_objImageColorTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return true;
}
