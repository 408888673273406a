// A GL context for the GL tests.
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>

// Makes a compatibility-profile context current on an offscreen surface for
// its lifetime; the tests assert Created() and Current() before drawing.
class GlTestContext {
public:
    GlTestContext();
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Created() const { return m_created; }
    bool Current() const { return m_current; }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    bool m_created = false;
    bool m_current = false;
};
