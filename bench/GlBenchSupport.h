// The GL context of the GL benchmarks: the test fixture's, made once per run
// (after the application object and with llvmpipe's thread count fixed), its
// framebuffer bound for the whole run.  Run them under Xvfb.
#pragma once

#include <GL/glew.h>

#include "Camera/Camera.h"
#include "opengl/GLStateCache.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "support/GlTestSupport.h"

namespace bench {

// Null when no GL context could be made (no display).
inline GlTestContext* GlContext()
{
    static GlTestContext* context = [] {
        GlEnsureApplication();
        static GlTestContext gl(512, 512);
        return gl.Current() ? &gl : nullptr;
    }();
    return context;
}

// The scene's label font, made once; null when it cannot draw.
inline OGLFT::FastTexture* Font()
{
    static OGLFT::FastTexture* font = [] {
        static OGLFT::FastTexture f(PlatformFontFile("Arial").toLocal8Bit().constData(), false, false, false, 32,
                                    100);
        return f.Drawable() ? &f : nullptr;
    }();
    return font;
}

// The camera's matrices loaded on the viewport (x, y, width, height), the
// framebuffer cleared and the state cache reset, as a frame starts.
inline void LoadCamera(const int* viewport)
{
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(g_camera.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(g_camera.modelview.m);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLStateReset();
}

inline void LoadCamera(int size)
{
    const int viewport[4] = {0, 0, size, size};
    LoadCamera(viewport);
}

}  // namespace bench
