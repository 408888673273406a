/*
 * Draws one port for one frame and keeps the per-frame input state tied to it. DrawPort first
 * paints the background: a clear colour, a picture, or the nebula with the star field. It then
 * handles the light drag, hover history, freeze key and movement keys, and loads the camera
 * matrices and light. After extracting the frustum it draws the world, then runs the groups'
 * bookkeeping. SetViewport lays out g_viewport and the preview box that picking reads.
 * FreezeScreen saves and restores running object moves across a freeze, and MouseToWorld fills
 * g_mouseWorld for the pick.
 */
#include "opengl/PortDrawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"
#include "tomove/TempWindow.h"

// A placeholder size until SetViewport records the real one.
int g_viewport[4] = {0, 0, 500, 500};
int g_previewRect[4] = {0, 0, 0, 0};

float g_backgroundColor[4] = {0, 0, 0, 1};
int g_backgroundTexture = -1;
int g_backgroundTextureColor = 0;
int g_backgroundTextureBW = 0;

// Owned here through new[] and delete[] in FreezeScreen.
int* g_frozenAnimElapsed = nullptr;
int g_frozenAnimCount = 0;

std::vector<int> g_hoverObjects;
std::vector<int> g_hoverStates;
std::vector<uint32_t> g_hoverTicks;
// Set when alt or control is released, so the same object can be pushed again after the keys are
// pressed anew.
bool g_hoverRearmed = true;

char g_keyForward = 'W';
char g_keyLeft = 'A';

std::vector<Vec3f> g_starPositions;
std::vector<float> g_starColors;
std::vector<float> g_starSizes;
bool g_starsPending = true;

namespace {

// The view record whose move start ticks the frozen elapsed times belong to.
const ObjectViewArrays* s_frozenArrays = nullptr;

constexpr int kKeyPlus = 43;
constexpr int kKeyLess = 60;

bool KeyHeld(int key) { return g_pressedKeys.contains(key); }

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// Phase of an older hover entry when a new one arrives: on its way out.
int SendTowardEnd(int phase)
{
    if (phase < 6) return 85 - phase;
    if (phase < 80) return 81;
    return phase;
}

void HoverPush()
{
    const MouseState& m = g_mouse;
    // Hover push works only with alt and control held; releasing either rearms it.
    if (!m.alt || !m.control) {
        g_hoverRearmed = true;
        return;
    }
    if (m.leftDown || m.rightDown || m.middleDown || m.shift) return;
    const int obj = ObjSelect;
    if (obj < 0 || obj >= g_objCount || !g_objVisible) return;
    // The object picked last frame is not pushed again until rearmed, so hovering still does not
    // repeat an entry.
    if ((obj == g_prevObjSelect && !g_hoverRearmed) || !g_objVisible[obj]) return;
    const bool known = std::find(g_hoverObjects.begin(), g_hoverObjects.end(), obj) != g_hoverObjects.end();
    // Only when the camera is at least detailDistance away and the object is not already in the
    // history. The new entry starts at phase 0 with the current tick, while older entries are sent
    // toward their end.
    if (g_camera.distance >= g_dOptions.detailDistance && !g_objDeleted[obj] && !g_objHidden[obj] && !known) {
        for (int& phase : g_hoverStates) phase = SendTowardEnd(phase);
        g_hoverObjects.push_back(obj);
        g_hoverStates.push_back(0);
        g_hoverTicks.push_back(g_tickNow);
    }
    // Cleared even when nothing was pushed, so holding over one object tries only once.
    g_hoverRearmed = false;
}

void MovementKeys(bool active)
{
    if (!active) return;
    const bool back = KeyHeld('S') || KeyHeld(Qt::Key_Down);
    const bool left = KeyHeld(g_keyLeft) || KeyHeld(Qt::Key_Left);
    const bool forward = KeyHeld(g_keyForward) || KeyHeld(Qt::Key_Up);
    const bool right = KeyHeld('D') || KeyHeld(Qt::Key_Right);
    if (back) CameraStepBack();
    if (left) CameraStepLeft();
    if (forward) CameraStepForward();
    if (right) CameraStepRight();
    // Velocity on an axis decays only while neither key of that axis is held.
    if (!left && !right && g_camVelX != 0) CameraDecayVelX();
    if (!back && !forward && g_camVelY != 0) CameraDecayVelY();
    if (g_dOptions.mode3D)
        CameraUpdate3D(g_mouse, back || left || forward || right);
    else
        CameraUpdate2D(g_mouse);
}

void DrawStars()
{
    // The field is built once, on the first night-sky frame.
    if (g_starsPending) {
        g_starsPending = false;
        StarFieldBuild();
    }
    // The background pass ran in 2D, so the camera matrices are loaded here and popped afterwards;
    // the 2D state is not disturbed.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(g_camera.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(g_camera.modelview.m);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    // Additive blending, so overlapping stars brighten and black texels leave the nebula
    // unchanged.
    GLStateBlendFunc(GL_ONE, GL_ONE);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_particleTextures[6]);
    glPointSize(1);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < g_starPositions.size(); ++i) {
        const Vec3f& p = g_starPositions[i];
        if (!PointInFrustum(p.x, p.y, p.z)) continue;
        // Each star quad grows from its position by s along +x and +y; it does not face the
        // camera.
        const float s = g_starSizes[i];
        glColor4fv(&g_starColors[4 * i]);
        glTexCoord2f(0, 0);
        glVertex3f(p.x, p.y, p.z);
        glTexCoord2f(0, 1);
        glVertex3f(p.x, p.y + s, p.z);
        glTexCoord2f(1, 1);
        glVertex3f(p.x + s, p.y + s, p.z);
        glTexCoord2f(1, 0);
        glVertex3f(p.x + s, p.y, p.z);
    }
    glEnd();
    GLStateDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

void StarFieldBuild()
{
    g_starPositions.resize(kStarCount);
    g_starColors.resize(4 * kStarCount);
    g_starSizes.resize(kStarCount);
    const float twoPi = 6.2831853f;
    for (int i = 0; i < kStarCount; ++i) {
        Vec3f& p = g_starPositions[size_t(i)];
        // x and y span ±10000 and z spans -3000 to -1, all behind the origin plane.
        p.z = RandomFloat(-3000, -1);
        p.y = RandomFloat(-10000, 10000);
        p.x = RandomFloat(-10000, 10000);
        const float t = RandomUnit();
        float* c = &g_starColors[4 * size_t(i)];
        // The same cosine curve with the three channels a tenth of a turn apart. Example: t=0
        // gives about (1, 0.905, 0.655). The clamp only absorbs rounding.
        c[0] = Clamp01(0.5f + 0.5f * std::cos(twoPi * t));
        c[1] = Clamp01(0.5f + 0.5f * std::cos(twoPi * (t + 0.1f)));
        c[2] = Clamp01(0.5f + 0.5f * std::cos(twoPi * (t + 0.2f)));
        c[3] = RandomFloat(0.5f, 1);
        g_starSizes[size_t(i)] = RandomFloat(0.1f, 100);
    }
    // Only positions are reordered. Colours and sizes keep their indices, so each sorted position
    // takes whatever colour and size share its new index.
    std::stable_sort(g_starPositions.begin(), g_starPositions.end(),
                     [](const Vec3f& a, const Vec3f& b) { return a.z < b.z; });
}

int DrawPort(int active, PortClass* port)
{
    // Returns 0 before touching the framebuffer.
    if (!g_setReady) return 0;
    DrawPortBackground();

    // The mouse delta is spent on the light, then zeroed so the camera update does not also turn
    // by it.
    if (g_mouse.shift && g_mouse.leftDown) {
        LightUpdate(g_mouse);
        g_mouse.dx = g_mouse.dy = 0;
    }
    HoverPush();
    g_dOptions.axisAltHeld = g_mouse.alt && g_clusterPlotOn;
    // The key is removed from the pressed set, so one press toggles the freeze once instead of
    // every frame.
    if (KeyHeld(kKeyPlus)) {
        FreezeScreen();
        g_pressedKeys.removeOne(kKeyPlus);
    }
    // The option flipped while the key is held: != acts as exclusive or.
    g_dOptions.groupPictureMode = g_opt.groupPictureKey != KeyHeld(kKeyLess);
    MovementKeys(active != 0);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(g_camera.projection.m);
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light position by the modelview current when it is set, and the camera
    // modelview is loaded only afterwards.
    const float light[4] = {g_lightCamera.eye.x, g_lightCamera.eye.y, g_lightCamera.eye.z, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glLoadMatrixf(g_camera.modelview.m);
    // Extracted after both matrices are loaded, for the culling done while drawing the world.
    ExtractFrustum(g_camera.projection, g_camera.modelview);

    // In 3D mode the camera's up (red) and right (blue) axes are drawn from its centre.
    if (g_dOptions.mode3D) {
        const Vec3f& c = g_camera.center;
        const Vec3f u = c + g_camera.up, r = c + g_camera.right;
        glBegin(GL_LINES);
        glColor3f(1, 0, 0);
        glVertex3f(c.x, c.y, c.z);
        glVertex3f(u.x, u.y, u.z);
        glColor3f(0, 0, 1);
        glVertex3f(c.x, c.y, c.z);
        glVertex3f(r.x, r.y, r.z);
        glEnd();
    }
    // A positive request is passed as true, a negative one as false.
    if (g_camera.fitRequest != 0) CameraFitView(g_camera.fitRequest > 0, false);
    ObjectAnimQueueStep();
    DrawWorld(active, port);
    // While minimisation runs, every frame asks for another, so the steps continue without input.
    if (g_opt.minimizeOn) {
        ObjMinimizeStep();
        g_needRedraw = true;
    }
    ClusterFitChangedSupers(true);
    ClusterRefreshChangedTitles();
    ClusterClearFrameFlags();

    // Deltas are consumed once per frame; the next frame starts from zero motion.
    g_mouse.dx = g_mouse.dy = 0;
    GLStateEnable(GL_BLEND);
    glColor4fv(g_dOptions.foreColor);
    if (g_dOptions.mode3D) GLPrint2D(10, 90, 1, "Speed: %.2f", double(g_camera.speed));
    return 1;
}

void DrawPortBackground()
{
    // The scissor keeps the clear inside this port's viewport when several ports share the window.
    GLStateEnable(GL_SCISSOR_TEST);
    glScissor(g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]);
    const int texture = g_dOptions.nightSky ? int(g_texNebula) : g_backgroundTexture;
    // -1 means no picture: all three buffers are cleared to the plain colour.
    if (texture == -1) {
        glClearColor(g_backgroundColor[0], g_backgroundColor[1], g_backgroundColor[2], g_backgroundColor[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    // Colour is left uncleared because the full-viewport quad covers it. The depth mask is off so
    // the quad leaves no depth behind.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLBegin2D();
    GLStateDisable(GL_BLEND);
    GLStateDepthMask(false);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    // The picture is tinted by the clear colour.
    glColor4fv(g_backgroundColor);
    const float w = float(g_viewport[2]), h = float(g_viewport[3]);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(w, 0);
    glTexCoord2f(0, 1);
    glVertex2f(0, h);
    glTexCoord2f(1, 1);
    glVertex2f(w, h);
    glEnd();
    GLStateDepthMask(true);
    GLStateDisable(GL_TEXTURE_2D);
    GLEnd2D();
    if (!g_dOptions.nightSky) return;
    // The nebula shows untinted from the next frame on.
    for (float& c : g_backgroundColor) c = 1;
    // Only the night-sky path turns the scissor off again before the stars.
    GLStateDisable(GL_SCISSOR_TEST);
    DrawStars();
}

void SetViewport(int x, int y, int w, int h)
{
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = w;
    g_viewport[3] = h;
    CameraSetProjection();
    glMatrixMode(GL_MODELVIEW);
    // The preview box takes the right sixth and top quarter of the viewport. Example:
    // (0,0,600,400) gives x 500, y 299, w 100, h 100.
    g_previewRect[2] = w / 6;
    g_previewRect[3] = h / 4;
    g_previewRect[0] = x + w - w / 6;
    g_previewRect[1] = y + h - h / 4 - 1;
    TmpWindowLayout();
}

void SetBackgroundTexture(bool load)
{
    // The current texture is deleted before the per-look slot is overwritten.
    if (g_backgroundTexture >= 0) {
        const GLuint name = GLuint(g_backgroundTexture);
        glDeleteTextures(1, &name);
    }
    if (!load) {
        g_backgroundTexture = -1;
        return;
    }
    int& slot = g_colorMode ? g_backgroundTextureColor : g_backgroundTextureBW;
    slot = int(LoadTexture(g_colorMode ? g_dOptions.backgroundImageColor : g_dOptions.backgroundImageBW));
    g_backgroundTexture = slot;
    // A texture name of 0 counts as a failed load and leaves no picture.
    if (slot == 0) {
        g_backgroundTexture = -1;
        DEBUG_TRACE("no BackTex %s %s\n", g_dOptions.backgroundImageBW.toLocal8Bit().constData(),
                    g_dOptions.backgroundImageColor.toLocal8Bit().constData());
    }
}

void FreezeScreen()
{
    // Each call flips the state, so freezing and thawing are the same call.
    g_dOptions.screenFrozen = g_dOptions.screenFrozen ? 0 : 1;
    if (g_dOptions.screenFrozen) {
        delete[] g_frozenAnimElapsed;
        // The array keeps its length: files appended while frozen grow the table past it.
        g_frozenAnimCount = std::max(g_objCount, 0);
        g_frozenAnimElapsed = new int[size_t(g_frozenAnimCount)];
        s_frozenArrays = g_objViewArrays;
        for (int obj = 0; obj < g_frozenAnimCount; ++obj) {
            // Elapsed time is recorded only for moves still before their last frame; every other
            // object gets 0.
            const bool running = g_objAnimating && g_objAnimating[obj] && g_objAnimFrame[obj] < g_objAnimEnd[obj];
            g_frozenAnimElapsed[obj] = running ? int(TickDiff(g_tickNow, g_objAnimStart[obj])) : 0;
        }
        return;
    }
    // Both clocks restart, so the first thawed frame sees no time passed for the freeze.
    g_tickNow = g_tickPrev = PlatformTickCount();
    g_frameMs = 0;
    if (!g_frozenAnimElapsed) return;
    // Only the view that froze gets its moves back where they stood.
    if (s_frozenArrays == g_objViewArrays && g_objAnimating) {
        // The table may have shrunk since the freeze, so only indices present in both are
        // restored.
        const int n = std::min(g_frozenAnimCount, g_objCount);
        for (int obj = 0; obj < n; ++obj)
            if (g_objAnimating[obj] && g_objAnimFrame[obj] < g_objAnimEnd[obj])
                g_objAnimStart[obj] = g_tickNow - uint32_t(g_frozenAnimElapsed[obj]);
    }
    delete[] g_frozenAnimElapsed;
    g_frozenAnimElapsed = nullptr;
    g_frozenAnimCount = 0;
    s_frozenArrays = nullptr;
}

void MouseToWorld(double* x, double* y)
{
    const Mat4f& mv = g_camera.modelview;
    const Mat4f& pr = g_camera.projection;
    double n[3] = {}, f[3] = {};
    // Unprojecting at window depths 0 and 1 gives the mouse ray's near and far points.
    UnProjectPoint(g_mouse.x, g_mouse.y, 0, mv, pr, g_viewport, &n[0], &n[1], &n[2]);
    UnProjectPoint(g_mouse.x, g_mouse.y, 1, mv, pr, g_viewport, &f[0], &f[1], &f[2]);
    const double dz = f[2] - n[2];
    // t is where the ray crosses z=0. Example: near z 10 and far z -90 give dz -100, so t is 0.1.
    // A ray parallel to the plane (dz 0) falls back to the near point.
    const double t = dz != 0 ? -n[2] / dz : 0;
    *x = n[0] + (f[0] - n[0]) * t;
    *y = n[1] + (f[1] - n[1]) * t;

    // The point on the plane through the origin facing the eye.
    const Vec3f right(mv[0], mv[4], mv[8]), up(mv[1], mv[5], mv[9]);
    const Vec3f normal = right.Cross(up);
    const float plane[4] = {normal.x, normal.y, normal.z, 0};
    RayPlaneIntersect(g_mouseWorld, Vec3f(float(n[0]), float(n[1]), float(n[2])),
                      Vec3f(float(f[0]), float(f[1]), float(f[2])), plane);
    g_mouse.world[0] = g_mouseWorld.x;
    g_mouse.world[1] = g_mouseWorld.y;
    g_mouse.world[2] = g_mouseWorld.z;
}
