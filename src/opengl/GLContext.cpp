/*
 * Answers through Qt's current-context pointer, which also serves as the context's identity.
 */
#include "opengl/GLContext.h"

#include <QOpenGLContext>

bool GLContextCurrent() { return QOpenGLContext::currentContext() != nullptr; }

const void* GLContextId() { return QOpenGLContext::currentContext(); }

GLContextSaved::GLContextSaved()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    m_context = context;
    m_surface = context ? context->surface() : nullptr;
}

void GLContextSaved::Restore() const
{
    // Does nothing when the context is gone, had no surface, or is already current.
    if (m_context && m_surface && QOpenGLContext::currentContext() != m_context)
        m_context->makeCurrent(m_surface);
}
