#include "opengl/GLContext.h"

#include <QOpenGLContext>

bool GLContextCurrent() { return QOpenGLContext::currentContext() != nullptr; }
