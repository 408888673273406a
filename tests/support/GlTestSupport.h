// The GL fixture of the GL tests and benchmarks.  It includes no GL header,
// so it may come before or after GL/glew.h.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QImage>
#include <QRect>

class QGLWidget;

// The environment of a GL run, set before the application object exists:
// GLX integration (Debian's GLEW is built for GLX) and a fixed llvmpipe
// thread count.  Variables the caller already set are kept.
void GlTestEnvironment();
// For the benchmarks, which have no test main: the environment and one
// application object, made at the first call.
void GlEnsureApplication();

// The X clipboard is one per display and GL tests share the suite's display
// across processes: a test that sets or reads it holds this lock meanwhile.
class XClipboardLock {
public:
    XClipboardLock();
    ~XClipboardLock();
    XClipboardLock(const XClipboardLock&) = delete;
    XClipboardLock& operator=(const XClipboardLock&) = delete;

private:
    int m_fd = -1;
};

struct GlRgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const GlRgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const GlRgba& o) const { return !(*this == o); }
};

// Makes a compatibility-profile context current for its lifetime, with GLEW
// initialised, and binds a framebuffer of the chosen size with alpha, depth
// and stencil; the viewport covers it.  Pixel coordinates are window pixels,
// origin bottom left.  The tests assert Created() and Current() first.
class GlTestContext {
public:
    explicit GlTestContext(int width = 64, int height = 64);
    // Draws in the scene widget's own context instead (the widget is created
    // but never shown on screen).
    explicit GlTestContext(QGLWidget& widget, int width = 64, int height = 64);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Created() const;
    // Current, GLEW initialised and the framebuffer complete.
    bool Current() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Clears colour, depth (1) and stencil (0).
    void Clear(float r = 0, float g = 0, float b = 0, float a = 0);
    GlRgba Pixel(int x, int y) const;
    // Rows bottom first.
    std::vector<GlRgba> ReadRect(int x, int y, int width, int height) const;
    std::vector<GlRgba> ReadAll() const { return ReadRect(0, 0, m_width, m_height); }
    // Bounding box of the pixels whose red, green or blue exceeds threshold
    // (QRect's y counts from the bottom); a null rectangle when none.
    QRect LitRect(int threshold = 0) const;
    int LitCount(int threshold = 0) const;
    // Pixels that are not black inside and outside a rectangle (y from the bottom).
    std::pair<int, int> LitInOut(const QRect& r) const;
    // The first GL error since the last look, all pending ones drained;
    // GL_NO_ERROR (0) when none.
    unsigned Error() const;

private:
    void Attach(int width, int height);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_width = 0, m_height = 0;
};

// A compiled-in scene picture as the scene's textures hold it (row 0 at the
// bottom, RGBA bytes), and a texture made from it as the scene host makes
// them (linear, repeated) in the current context; 0 when it is missing.
QImage GlScenePicture(const char* path);
unsigned GlLoadScenePicture(const char* path);
// The drawing passes' textures (clouds, mask, gradient, undefined marks,
// frame and boxes) made from their pictures in the current context; false
// when one is missing.  GlFreeSceneTextures deletes them and zeroes their names.
bool GlLoadSceneTextures();
void GlFreeSceneTextures();

// The bare drawing loop the scene benchmarks compare with: per list push,
// translate, scale, glCallList and pop; then glFinish.  Three floats of
// position and of scale per list.
void GlBareListLoop(const std::vector<unsigned>& lists, const std::vector<float>& positions,
                    const std::vector<float>& scales);

// n display lists of 30 line segments each (a small molecule's wire
// drawing), spread over the viewport and drawn by the bare loop.
class GlBaselineScene {
public:
    explicit GlBaselineScene(int objects);
    ~GlBaselineScene();
    GlBaselineScene(const GlBaselineScene&) = delete;
    GlBaselineScene& operator=(const GlBaselineScene&) = delete;

    // Per object push, translate, scale, glCallList and pop; then glFinish.
    void Draw() const;

private:
    unsigned m_firstList = 0;
    int m_objects = 0;
    std::vector<unsigned> m_lists;
    std::vector<float> m_positions, m_scales;
};
