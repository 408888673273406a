// GLEW's start for the GL fixture.  A file of its own: Qt's GL headers may not
// follow GL/glew.h, and the fixture's other file needs them.
#include <GL/glew.h>

#include <cstdio>

bool GlTestInitGlew()
{
    if (glewInit() != GLEW_OK) return false;
    static const bool logged = [] {
        printf("GL_RENDERER %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        fflush(stdout);
        return true;
    }();
    return logged;
}
