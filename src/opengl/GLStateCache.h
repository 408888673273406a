// Cache of the OpenGL state the scene changes most often, so the drawing loops
// issue a GL call only when a value really changes; and the small overlay
// helpers that draw text in window pixels over the scene.
//
// Direct GL calls elsewhere (the molecule drawing) leave the cache stale:
// every frame starts with GLStateReset, which sets GL and the cache together.
#pragma once

#include <GL/glew.h>

// The nine cached capabilities, in the order of the enabled flags.
enum GLStateCap {
    kCapBlend,
    kCapScissorTest,
    kCapTexture2D,
    kCapLighting,
    kCapDepthTest,
    kCapAlphaTest,
    kCapFog,
    kCapStencilTest,
    kCapLineSmooth,
    kCapCount
};

struct GLStateCache {
    GLenum blendSrc = 0, blendDst = 0;
    GLenum polygonMode = 0;
    GLenum alphaFunc = 0;
    float alphaRef = 0;
    GLenum stencilFunc = 0;
    GLint stencilRef = 0;
    GLuint stencilMask = 0;
    GLenum stencilFail = 0, stencilZFail = 0, stencilZPass = 0;
    GLenum depthFunc = 0;
    bool depthMask = false;
    bool enabled[kCapCount] = {};
    bool saved[kCapCount] = {};
    float lineWidth = -1;  // the first width is always sent
};

extern GLStateCache g_glState;

// The GL entry points the cache calls; tests point them at counters.  They
// default to the GL functions themselves.
struct GLStateCalls {
    void (*enable)(GLenum);
    void (*disable)(GLenum);
    void (*blendFunc)(GLenum, GLenum);
    void (*depthFunc)(GLenum);
    void (*depthMask)(GLboolean);
    void (*alphaFunc)(GLenum, GLclampf);
    void (*stencilFunc)(GLenum, GLint, GLuint);
    void (*stencilOp)(GLenum, GLenum, GLenum);
    void (*polygonMode)(GLenum, GLenum);
    void (*lineWidth)(GLfloat);
};
extern GLStateCalls g_glStateCalls;
GLStateCalls GLStateDefaultCalls();

// Index of a cached capability, -1 for any other.
int GLStateCapIndex(GLenum cap);

void GLStateEnable(GLenum cap);
void GLStateDisable(GLenum cap);
void GLStateSave(GLenum cap);
void GLStateRestore(GLenum cap);
void GLStateBlendFunc(GLenum src, GLenum dst);
void GLStateDepthFunc(GLenum func);
void GLStateDepthMask(bool mask);
void GLStateAlphaFunc(GLenum func, float ref);
void GLStateStencilFunc(GLenum func, GLint ref, GLuint mask);
void GLStateStencilOp(GLenum fail, GLenum zfail, GLenum zpass);
// The face is passed on but not compared: one mode serves front and back.
void GLStatePolygonMode(GLenum face, GLenum mode);
void GLStateLineWidth(float width);
// The frame's defaults, sent to GL and stored: blending on with (ONE, ZERO),
// depth test on with LEQUAL and writes, texturing, lighting, alpha test, fog,
// scissor and stencil off, stencil (ALWAYS, 0, 1) keeping everything, alpha
// (ALWAYS, 0), polygons as lines, line width 1.7.  Line smoothing is left as
// it is.
void GLStateReset();

// Window-pixel overlay: pushes both matrices, projection orthographic over the
// viewport (origin bottom left, depth 0..1), modelview identity; GLEnd2D pops.
void GLBegin2D();
void GLEnd2D();
// Text formatted into a 50000-character buffer (longer text is cut) and drawn
// with the large font at window pixel (x, y); nothing for a null format.
// Never pass data as the format: use "%s".
void GLPrint2D(float x, float y, float scale, const char* format, ...) __attribute__((format(printf, 4, 5)));
