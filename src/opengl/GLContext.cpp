#include "opengl/GLContext.h"

#include <QOpenGLContext>

bool GLContextCurrent() { return QOpenGLContext::currentContext() != nullptr; }

const void* GLContextId() { return QOpenGLContext::currentContext(); }
