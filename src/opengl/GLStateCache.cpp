/*
 * Keeps a CPU record of nine enable bits and of the last blend, depth, alpha, stencil,
 * polygon-mode and line-width values, and sends a GL call only when a requested value differs.
 * Every call goes through g_glStateCalls, a table of function pointers that tests can replace. The
 * record matches GL only if all changes pass through these functions and GLStateReset has run once
 * in the context, because Reset writes every value unconditionally. GLBegin2D, GLEnd2D and
 * GLPrint2D wrap window-pixel overlay text on top of it.
 */
#include "opengl/GLStateCache.h"

#include <cstdarg>
#include <cstdio>

#include "opengl/TextRenderer.h"

GLStateCache g_glState;

GLStateCalls GLStateDefaultCalls()
{
    // The order must follow the field order of GLStateCalls, since the braces fill it
    // positionally.
    return {glEnable,    glDisable,   glBlendFunc,    glDepthFunc, glDepthMask,
            glAlphaFunc, glStencilFunc, glStencilOp, glPolygonMode, glLineWidth};
}

GLStateCalls g_glStateCalls = GLStateDefaultCalls();

// -1 marks a capability the cache does not track.
int GLStateCapIndex(GLenum cap)
{
    switch (cap) {
    case GL_BLEND: return kCapBlend;
    case GL_SCISSOR_TEST: return kCapScissorTest;
    case GL_TEXTURE_2D: return kCapTexture2D;
    case GL_LIGHTING: return kCapLighting;
    case GL_DEPTH_TEST: return kCapDepthTest;
    case GL_ALPHA_TEST: return kCapAlphaTest;
    case GL_FOG: return kCapFog;
    case GL_STENCIL_TEST: return kCapStencilTest;
    case GL_LINE_SMOOTH: return kCapLineSmooth;
    default: return -1;
    }
}

void GLStateEnable(GLenum cap)
{
    const int i = GLStateCapIndex(cap);
    if (i < 0) {
        // Untracked capabilities are always forwarded, with nothing recorded.
        g_glStateCalls.enable(cap);
        return;
    }
    // No GL call when the recorded bit already matches.
    if (g_glState.enabled[i]) return;
    g_glStateCalls.enable(cap);
    g_glState.enabled[i] = true;
}

void GLStateDisable(GLenum cap)
{
    const int i = GLStateCapIndex(cap);
    if (i < 0) {
        g_glStateCalls.disable(cap);
        return;
    }
    if (!g_glState.enabled[i]) return;
    g_glStateCalls.disable(cap);
    g_glState.enabled[i] = false;
}

void GLStateSave(GLenum cap)
{
    const int i = GLStateCapIndex(cap);
    // One level only: a second save overwrites the first.
    if (i >= 0) g_glState.saved[i] = g_glState.enabled[i];
}

void GLStateRestore(GLenum cap)
{
    const int i = GLStateCapIndex(cap);
    if (i < 0) return;
    // Goes through Enable and Disable, so restoring an unchanged value sends no call.
    if (g_glState.saved[i])
        GLStateEnable(cap);
    else
        GLStateDisable(cap);
}

void GLStateBlendFunc(GLenum src, GLenum dst)
{
    if (g_glState.blendSrc == src && g_glState.blendDst == dst) return;
    g_glStateCalls.blendFunc(src, dst);
    g_glState.blendSrc = src;
    g_glState.blendDst = dst;
}

void GLStateDepthFunc(GLenum func)
{
    if (g_glState.depthFunc == func) return;
    g_glStateCalls.depthFunc(func);
    g_glState.depthFunc = func;
}

void GLStateDepthMask(bool mask)
{
    if (g_glState.depthMask == mask) return;
    g_glStateCalls.depthMask(mask ? GL_TRUE : GL_FALSE);
    g_glState.depthMask = mask;
}

void GLStateAlphaFunc(GLenum func, float ref)
{
    // The reference value is compared exactly, so any float difference sends a call.
    if (g_glState.alphaFunc == func && g_glState.alphaRef == ref) return;
    g_glStateCalls.alphaFunc(func, ref);
    g_glState.alphaFunc = func;
    g_glState.alphaRef = ref;
}

void GLStateStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    if (g_glState.stencilFunc == func && g_glState.stencilRef == ref && g_glState.stencilMask == mask) return;
    g_glStateCalls.stencilFunc(func, ref, mask);
    g_glState.stencilFunc = func;
    g_glState.stencilRef = ref;
    g_glState.stencilMask = mask;
}

void GLStateStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    if (g_glState.stencilFail == fail && g_glState.stencilZFail == zfail && g_glState.stencilZPass == zpass) return;
    g_glStateCalls.stencilOp(fail, zfail, zpass);
    g_glState.stencilFail = fail;
    g_glState.stencilZFail = zfail;
    g_glState.stencilZPass = zpass;
}

void GLStatePolygonMode(GLenum face, GLenum mode)
{
    // Only the mode is compared; the face argument is passed on but not recorded.
    if (g_glState.polygonMode == mode) return;
    g_glStateCalls.polygonMode(face, mode);
    g_glState.polygonMode = mode;
}

void GLStateLineWidth(float width)
{
    if (g_glState.lineWidth == width) return;
    g_glStateCalls.lineWidth(width);
    g_glState.lineWidth = width;
}

void GLStateReset()
{
    GLStateCache& s = g_glState;
    const GLStateCalls& gl = g_glStateCalls;
    // Unlike the cached setters, this sends every call whatever the record says; GL_LINE_SMOOTH is
    // not among them and its bit keeps its previous value.
    const auto set = [&](GLenum cap, bool on) {
        (on ? gl.enable : gl.disable)(cap);
        s.enabled[GLStateCapIndex(cap)] = on;
    };
    set(GL_BLEND, true);
    set(GL_TEXTURE_2D, false);
    set(GL_LIGHTING, false);
    set(GL_ALPHA_TEST, false);
    set(GL_DEPTH_TEST, true);
    set(GL_FOG, false);
    set(GL_SCISSOR_TEST, false);
    set(GL_STENCIL_TEST, false);
    gl.depthMask(GL_TRUE);
    s.depthMask = true;
    gl.depthFunc(GL_LEQUAL);
    s.depthFunc = GL_LEQUAL;
    gl.blendFunc(GL_ONE, GL_ZERO);
    s.blendSrc = GL_ONE;
    s.blendDst = GL_ZERO;
    gl.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    s.stencilFail = s.stencilZFail = s.stencilZPass = GL_KEEP;
    gl.stencilFunc(GL_ALWAYS, 0, 1);
    s.stencilFunc = GL_ALWAYS;
    s.stencilRef = 0;
    s.stencilMask = 1;
    gl.alphaFunc(GL_ALWAYS, 0);
    s.alphaFunc = GL_ALWAYS;
    s.alphaRef = 0;
    // The reset leaves polygons in line mode; the start-up's fixed-function defaults then switch
    // to fill.
    gl.polygonMode(GL_FRONT_AND_BACK, GL_LINE);
    s.polygonMode = GL_LINE;
    gl.lineWidth(1.7f);
    s.lineWidth = 1.7f;
}

void GLBegin2D()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Origin bottom-left, one unit per window pixel, depth 0 to 1.
    glOrtho(0, viewport[2], 0, viewport[3], 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void GLEnd2D()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GLPrint2D(float x, float y, float scale, const char* format, ...)
{
    if (!format || !g_fontLarge) return;
    // Text longer than the buffer is cut off by vsnprintf.
    static char buffer[50000];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    // The overlay is drawn at 16 window pixels per unit.
    const float unit = 16;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    GLBegin2D();
    // Scaling by 16 while dividing x and y by 16 keeps the position in window pixels: x 160
    // becomes 10 units, drawn at 160 pixels, while glyphs grow 16 times scale.
    glScalef(unit, unit, unit);
    g_fontLarge->Draw(x / unit, y / unit, 0, scale, buffer);
    GLEnd2D();
    GLStateDisable(GL_TEXTURE_2D);
    // Always ends in line mode with texturing off, whatever the state was on entry.
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}
