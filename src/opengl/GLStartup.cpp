/*
 * Runs the scene's one-time GL set-up after the first make-current. initextensions starts GLEW,
 * checks extensions, resets the state cache, then sets the fixed-function, font, camera and
 * viewport defaults before building the sphere buffers. Extension queries and the font file go
 * through the two replaceable function pointers, so tests can run the sequence without a driver or
 * installed fonts. DrawSuperGroupBackground emits quad vertices into a glBegin run opened by its
 * caller and uses the pending bits shared across its recursion.
 */
#include "opengl/GLStartup.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <QCoreApplication>
#include <QFile>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectGroups.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/PortDrawing.h"
#include "opengl/Sphere.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "tomove/Lasso.h"

namespace {

bool GlewSupported(const char* name) { return glewIsSupported(name) == GL_TRUE; }

// The start-up's trace lines carry its own name.
#define STARTUP_TRACE(...) DebugTrace(__FILE__, "initextensions", __LINE__, __VA_ARGS__)

// The extension checks; false when GLEW did not start or an extension the
// program was built for is missing.
bool CheckExtensions(bool glewReady)
{
    if (!glewReady) {
        STARTUP_TRACE("Glew init failed\n");
        return false;
    }
    // The flag stays in the options for later texture code; a missing extension here is reported
    // but does not fail the check.
    g_dOptions.npotUnsupported = !g_glExtensionSupported("GL_ARB_texture_non_power_of_two");
    if (g_dOptions.npotUnsupported) {
        printf("non_power_of_two unsupported\n");
        fflush(stdout);
    }
    STARTUP_TRACE("WGL pbuffer and pixel format checks skipped: no WGL on this platform\n");
    // Both depth-texture and shadow support are needed; either one missing makes the check fail.
    if (!g_glExtensionSupported("GL_ARB_depth_texture") || !g_glExtensionSupported("GL_ARB_shadow")) {
        STARTUP_TRACE("Opengl extension failed\n");
        return false;
    }
    return true;
}

// The two atlas fonts from the installed twin of Arial.  A font that cannot
// be made stays in place without a face; the text drawing copes with it.
void MakeFonts()
{
    const QString file = g_startupFontFile(QStringLiteral("Arial"));
    const QByteArray path = QFile::encodeName(file);
    // Deleting the old fonts first lets a repeated start-up replace them rather than keep two
    // sets.
    delete g_fontLarge;
    delete g_fontSmall;
    const bool shadow = g_dOptions.fontShadow, filter = g_dOptions.fontAntialiasing;
    g_fontLarge = new OGLFT::FastTexture(path.constData(), shadow, filter, false, 32.0f, 100);
    g_fontSmall = new OGLFT::FastTexture(path.constData(), shadow, filter, true, 10.0f, 100);
    // Each font without a usable face is reported separately; with no font file found the message
    // names the family instead of an empty path.
    for (const OGLFT::FastTexture* font : {g_fontLarge, g_fontSmall})
        if (!font->Valid() || font->FaceCount() == 0)
            std::cerr << "Could not construct face from " << (file.isEmpty() ? "Arial" : path.constData()) << std::endl;
}

void FixedFunctionDefaults()
{
    static const float one[4] = {1, 1, 1, 1};
    static const float ambient[4] = {0, 0, 0, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, specular[4] = {0, 0, 0, 0.1f},
                       emission[4] = {0, 0, 0, 1};
    // Byte alignment lets glyph rows of any width be uploaded without row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearDepth(1);
    // Capabilities the state cache tracks go through GLState* calls so its record stays equal to
    // GL; shade model, hints and lighting calls are not cached and go straight to GL.
    GLStateDepthFunc(GL_LEQUAL);
    GLStateEnable(GL_DEPTH_TEST);
    GLStateEnable(GL_NORMALIZE);
    GLStateEnable(GL_POINT_SMOOTH);
    GLStateEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearStencil(0);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    GLStateLineWidth(1.7f);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, one);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, one);
    glLightfv(GL_LIGHT0, GL_SPECULAR, one);
    // With colour material on, each glColor sets the diffuse material of both faces.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

// The live camera at its start values with its projection; the light camera
// beside it, with light 0 at its eye.
void CameraDefaults()
{
    CameraStartValues();
    CameraSetProjection();
    CameraState& l = g_lightCamera;
    l.orthoNearOffset = 0.01f;
    l.orthoDepth = 50;
    LightApplyProjection();
    const float position[4] = {l.eye.x, l.eye.y, l.eye.z, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    l.modelview.LookAt(l.eye, l.center, l.up);
    LightApplyView();
}

void ViewportDefaults()
{
    // The overlay matrix and preview rectangle are derived from the viewport as GL reports it at
    // this moment.
    glGetIntegerv(GL_VIEWPORT, g_viewport);
    const int x = g_viewport[0], y = g_viewport[1], w = g_viewport[2], h = g_viewport[3];
    g_overlayMatrix.Ortho(float(x), float(x + w), float(y), float(y + h), -100, 100);
    // The preview sits in the top-right corner, one sixth wide and one quarter high: a 600 x 400
    // viewport at 0,0 gives x 500, y 299, size 100 x 100.
    g_previewRect[0] = x + w - w / 6;
    g_previewRect[1] = y + h - h / 4 - 1;
    g_previewRect[2] = w / 6;
    g_previewRect[3] = h / 4;
}

}  // namespace

Mat4f g_overlayMatrix;
unsigned g_invertedTextBlend[2] = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR};

bool (*g_glExtensionSupported)(const char* name) = GlewSupported;
QString (*g_startupFontFile)(const QString& family) = PlatformFontFile;

Box3f MeasureText(const QString& text, float size)
{
    // Without the large font there is nothing to measure, so the zero box comes back.
    if (!g_fontLarge) return Box3f();
    return g_fontLarge->Measure(size, text.toLatin1().constData());
}

int initextensions()
{
    const bool glewReady = glewInit() == GLEW_OK;
    // A missing extension only shows a message; the rest of the set-up still runs.
    if (!CheckExtensions(glewReady)) MainMessage(QCoreApplication::translate("", "GL extension missing"));

    // Resets first so every later GLState* call compares against values GL really holds.
    GLStateReset();
    MakeFonts();
    // Sets the colour to 0.5, 0.5, 0, 1.
    for (int i = 0; i < 4; ++i) g_fixedGroupColor[i] = i < 2 ? 0.5f : i == 2 ? 0.0f : 1.0f;
    // Only slots 1 and 3 depend on the text size; slots 0 and 2 keep their existing values.
    g_labelOffsetY[1] = g_labelOffsetY[3] = -0.2f - g_dOptions.propTextSize;
    FixedFunctionDefaults();
    CameraDefaults();
    ViewportDefaults();
    // The meshes live in buffer objects, which need GLEW's entry points.
    if (glewReady) {
        BuildUVSphereBuffers();
        BuildGeodesicSphere();
    }
    g_lassoActive = false;
    // Writes the same pair as the initialiser, so a repeated start-up restores the values even if
    // they were changed in between.
    g_invertedTextBlend[0] = GL_ONE_MINUS_DST_COLOR;
    g_invertedTextBlend[1] = GL_ONE_MINUS_SRC_COLOR;
    return 1;
}

void DrawSuperGroupBackground(int group, std::vector<bool>& pending)
{
    // Out-of-range ids and groups already drawn return at once.
    if (group < 0 || size_t(group) >= pending.size() || !pending[size_t(group)]) return;
    const ClusterClass* g = objgroups::GroupAt(group);
    // Only a visible, non-dragged super group with a member count of zero or more gets a quad.
    if (!g || !g->isSuper || g->memberCount < 0 || g->hidden || g->dragging) return;

    float colour[4];
    // All four components, alpha included, are scaled by the same factor.
    for (int i = 0; i < 4; ++i) colour[i] = g->colour[i] * 0.8117647f;
    glColor4fv(colour);
    const Box3f& b = g->contentBox;
    const Vec3f& p = g->position;
    // The quad is inset by half a cell on every side and lies at the bottom z of the content box,
    // offset by the group's position.
    const float inset = g_cellWidth * 0.5f, z = b.minZ + p.z;
    const float x0 = b.minX + p.x + inset, x1 = b.maxX + p.x - inset;
    const float y0 = b.minY + p.y + inset, y1 = b.maxY + p.y - inset;
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    // Cleared before recursing, so a sub-group list that leads back to this group ends instead of
    // looping.
    pending[size_t(group)] = false;

    // Recursion follows at most memberCount entries, and never more than subIds holds.
    const int subs = std::min(g->memberCount, int(g->subIds.size()));
    for (int k = 0; k < subs; ++k) DrawSuperGroupBackground(g->subIds[size_t(k)], pending);
}
