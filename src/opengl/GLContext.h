// Whether a GL context is current on this thread.  A file of its own: code
// that includes GLEW must not see Qt's GL headers.
#pragma once

#include <QPointer>

class QOpenGLContext;
class QSurface;

bool GLContextCurrent();
// The current context's identity (null without one): what was made in one
// context is not used in another.
const void* GLContextId();

// The context current when made, with its surface: Restore makes it current
// again after an event loop ran inside a long GL job (another widget's
// paint leaves its own context current).
class GLContextSaved {
public:
    GLContextSaved();
    void Restore() const;

private:
    QPointer<QOpenGLContext> m_context;  // gone with its widget
    QSurface* m_surface = nullptr;
};
