/*
 * Moves the view camera and the light camera and keeps their matrices current. Fits, group zooms
 * and go-to-object calls fill g_flightPath with 41 eased points from g_flightEase. Flings set a
 * decaying vector, while held keys and pad moves shift the eye directly. Each frame,
 * CameraUpdate2D or CameraUpdate3D advances the flight or fling and applies wheel and drag input
 * from MouseState. It then copies targetEye into eye, rebuilds distance and modelview, and has
 * LightApplyView place the light. FlightEaseFill must run before any animated flight, because
 * flights read g_flightEase.
 */
#include "Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Lasso.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
// Far clip plane of the perspective projection, and the largest eye height the clamps and fits
// allow.
constexpr float kFarPlane = 10000;
// Marks g_panAnchor as unset; CameraUpdate2D treats an anchor x above 1e20 as no grab yet.
constexpr float kUnsetAnchor = 1e25f;

// The light starts 80 units along -z, with right and up flipped and no rotation, and copies eye
// and centre from g_camera. g_camera is defined above g_lightCamera in this file, so the static
// initialiser reads a constructed camera.
CameraState LightStart()
{
    CameraState c;
    c.perspective = 1;
    c.fov = 45;
    c.orthoHalfSize = 5;
    c.viewDir = Vec3f(0, 0, -80);
    c.right = c.baseRight = Vec3f(-1, 0, 0);
    c.up = c.baseUp = Vec3f(0, -1, 0);
    c.rotation = Quatf();
    c.modelview = Mat4f::Identity();
    c.projection = Mat4f::Identity();
    c.eye = g_camera.eye;
    c.targetEye = g_camera.targetEye;
    c.center = g_camera.center;
    c.targetCenter = g_camera.targetCenter;
    return c;
}

// Rotation part of m applied to v.
Vec3f Rotate(const Mat4f& m, const Vec3f& v)
{
    // Uses only the upper-left 3x3; elements 12..14 are never read, so any translation in m is
    // ignored.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The unit vector, or zero for a zero vector.
Vec3f Unit(const Vec3f& v)
{
    const float len = v.Length();
    return len > 0 ? v / len : Vec3f(0, 0, 0);
}

bool QuatDiffers(const Quatf& a, const Quatf& b)
{
    return !FloatAlmostEqual(a.w, b.w) || !FloatAlmostEqual(a.x, b.x) || !FloatAlmostEqual(a.y, b.y) ||
           !FloatAlmostEqual(a.z, b.z);
}

// Height that frames a w x h box with the margin factor; 20 for a point.
float FrameDistance(float w, float h, float factor)
{
    // Fits whichever side is tighter for the view's aspect. Example: fov 45 gives tanHalf ≈ 0.414;
    // with aspect 1.5 and a 30 x 10 box, 30 > 15, so d = 30·0.6/(0.414·1.5) ≈ 29.
    const float tanHalf = std::tan(g_camera.fov / 2 * kDegToRad);
    float d = w > h * g_camera.aspect ? w * factor / (tanHalf * g_camera.aspect) : h * factor / tanHalf;
    if (d == 0) d = 20;
    return d;
}

// The object's cell centre; false for an object without a group or cell.
bool ObjectCellCentre(int obj, Vec3f& out)
{
    // Rejects out-of-range ids and a missing group table before indexing g_objGroup.
    if (obj < 0 || obj >= g_objCount || !g_objGroup) return false;
    const ClusterClass* g = objgroups::GroupAt(g_objGroup[obj]);
    if (!g) return false;
    const Box3f b = g->ObjectBox(obj);
    if (b.IsEmpty()) return false;
    out = Vec3f(b.CentreX(), (b.minY + b.maxY) * 0.5f, (b.minZ + b.maxZ) * 0.5f);
    return true;
}

// Records the current object's group and slot for the focus marks.
void RecordFocus(int obj)
{
    // Indexes g_objGroup and g_clusters unchecked; both callers run it only after ObjectCellCentre
    // succeeded for obj.
    const int group = g_objGroup[obj];
    g_curObjGroup = group;
    const ClusterClass* g = (*g_clusters)[size_t(group)];
    focusbox = g->SlotOfObject(obj);
}

// Ends a running flight at its destination; 3D keeps its look-at point in
// targetCenter.
void EndFlight(bool mode3D)
{
    CameraState& c = g_camera;
    // animStep above 40 means no flight is running (45 fling, 50 idle). A running flight would
    // overwrite targetEye next frame and undo the caller's zoom, so it is finished first.
    if (c.animStep > 40) return;
    const Vec3f& p = g_flightPath[40];
    c.targetEye = p;
    if (mode3D) {
        c.eye = p;
        c.targetCenter = Vec3f(p.x, p.y, 0);
    } else {
        c.center = Vec3f(p.x, p.y, 0);
    }
    c.animStep = 50;
}

// Keeps the eye between the near plane and the far limit above the look-at point.
void ClampDistance()
{
    // Clamps against g_cellWidth + 1, one unit beyond the near plane CameraSetProjection uses. A
    // clamped eye is put straight above the centre, dropping any x/y offset: with cellWidth 10 and
    // distance 5 the eye goes to center + (0,0,11).
    CameraState& c = g_camera;
    c.eye = c.targetEye;
    c.viewDir = c.center - c.eye;
    c.distance = c.viewDir.Length();
    float lift = 0;
    if (c.distance < g_cellWidth + 1)
        lift = g_cellWidth + 1;
    else if (c.distance > kFarPlane)
        lift = kFarPlane;
    if (lift == 0) return;
    c.eye = c.targetEye = c.center + Vec3f(0, 0, lift);
    c.viewDir = c.center - c.eye;
    c.distance = lift;
}

// Keeps the orthographic half size in [0.1, 100].
void ClampHalfSize(float& half) { half = std::min(std::max(half, 0.1f), 100.0f); }

// Each notch changes the zoom by a fifth of its current value: 1 with +2 notches gives 1.4, and
// with -5 notches gives 0, clamped to 0.1.
void MolZoomStep(float notches) { g_molZoom = std::max(g_molZoom + notches * g_molZoom / 5, 0.1f); }

// One held-key step: along the axis in 2D (the counter runs toward the step),
// along the direction in 3D.
void HeldStep(int& counter, float Vec3f::*axis, const Vec3f& direction, float sign)
{
    // In 3D the step scales with frame time against a 16.66 ms frame, so at g_frameMs 33 it
    // roughly doubles. Eye, target and look-at move together, keeping the view direction.
    CameraState& c = g_camera;
    if (g_dOptions.mode3D) {
        const float s = c.speed / g_dOptions.perspectiveSpeed * float(g_frameMs) / 16.66f * sign;
        const Vec3f d = Unit(direction) * s;
        c.targetEye += d;
        c.eye += d;
        c.targetCenter += d;
        c.viewChanged = 1;
        return;
    }
    // 2D ignores direction: the counter (clamped to ±50) and one step of distance/perspectiveSpeed
    // go along the given axis, and CameraRecenter then places the look-at point.
    counter = std::min(std::max(counter + int(sign), -50), 50);
    const float s = c.distance / g_dOptions.perspectiveSpeed * sign;
    c.targetEye.*axis += s;
    c.eye.*axis += s;
    CameraRecenter();
}

bool NoModifier(const MouseState& m) { return !m.shift && !m.control && !m.alt && !m.meta; }

}  // namespace

// Member initialisers have run, so the modelview starts as the look-at of the default eye, centre
// and up.
CameraState::CameraState() { modelview.LookAt(eye, center, up); }

// Vectors, rotation and matrices compare with tolerance, scalars exactly. areaPerDistance,
// depthUnit, depthUnitFine and pixelArea are not compared.
bool CameraState::Differs(const CameraState& s) const
{
    const Vec3f CameraState::*vectors[] = {&CameraState::center,    &CameraState::up,        &CameraState::right,
                                           &CameraState::axisZ,     &CameraState::targetEye, &CameraState::targetCenter,
                                           &CameraState::eye,       &CameraState::baseUp,    &CameraState::baseRight,
                                           &CameraState::viewDir,   &CameraState::flingVector};
    for (auto v : vectors)
        if ((this->*v).Differs(s.*v)) return true;
    if (QuatDiffers(rotation, s.rotation)) return true;
    if (!modelview.ApproxEqual(s.modelview) || !projection.ApproxEqual(s.projection)) return true;
    return distance != s.distance || fov != s.fov || orthoNearOffset != s.orthoNearOffset ||
           orthoDepth != s.orthoDepth || orthoHalfSize != s.orthoHalfSize || flingSpeed != s.flingSpeed ||
           speed != s.speed || aspect != s.aspect || perspective != s.perspective || animStep != s.animStep ||
           flightStartTick != s.flightStartTick || viewChanged != s.viewChanged || fitRequest != s.fitRequest;
}

CameraState g_camera;
CameraState g_lightCamera = LightStart();
// Fifty slots, of which only indices 0..40 are written and read.
Vec3f g_flightPath[50];
Vec3f g_flightEase[41];
Vec3f g_panAnchor(kUnsetAnchor, kUnsetAnchor, 0);
int g_camVelX = 0;
int g_camVelY = 0;
uint32_t g_lastCamUpdateTick = 0;
float g_lastCamDistance = 0;
// A fourth component of 0 makes GL_LIGHT0 directional, coming from the light eye's direction.
float g_lightPosition[4] = {0, 0, 200, 0};
float g_molZoom = 1;
uint32_t (*g_cameraClock)() = PlatformTickCount;

// Must run before any animated flight. The divisor makes e(40) = 40/sqrt(1650) ≈ 1, so point 40 is
// the destination. e rises fast, then settles: e(5) ≈ 0.586 after an eighth of the steps.
void FlightEaseFill()
{
    for (int i = 0; i <= 40; ++i) {
        const float e = float(i / std::sqrt(double(i) * i + 50) / 0.9847319);
        g_flightEase[i] = Vec3f(e, e, float(20 - std::abs(20 - i)) / 20);
    }
}

void CameraStartValues()
{
    g_camera = CameraState();
    // Reset after g_camera so LightStart copies the fresh eye and centre.
    g_lightCamera = LightStart();
}

bool CameraSetProjection()
{
    CameraState& c = g_camera;
    // A collapsed view keeps a finite projection.
    c.aspect = float(std::max(g_viewport[2], 1)) / float(std::max(g_viewport[3], 1));
    Mat4f p;
    if (c.perspective) {
        // The near plane is one cell width, so ClampDistance keeps the eye beyond it.
        p.Perspective(c.fov, c.aspect, g_cellWidth, kFarPlane);
    } else {
        // The orthographic depth range is centred on the eye-to-centre distance, ±orthoDepth
        // around it.
        const float h = c.orthoHalfSize, reach = c.viewDir.Length() + c.orthoNearOffset;
        p.Ortho(-h, h, -h, h, reach - c.orthoDepth, reach + c.orthoDepth);
    }
    // An unchanged projection leaves viewChanged alone, so no re-cull is forced.
    if (p.ApproxEqual(c.projection)) return true;
    c.projection = p;
    c.viewChanged = 1;
    return false;
}

void CameraSetEye(const Vec3f& p)
{
    CameraState& c = g_camera;
    // Setting targetEye too keeps the next update, which copies targetEye into eye, from moving
    // the eye back.
    c.targetEye = c.eye = p;
    c.viewDir = c.center - c.eye;
    c.distance = c.viewDir.Length();
    c.modelview.LookAt(c.eye, c.center, c.up);
    c.viewChanged = 1;
}

void CameraCenterOn(float x, float y)
{
    g_camera.center = Vec3f(x, y, 0);
    // Keeps the current target height, so only the look-at point moves.
    CameraSetEye(Vec3f(x, y, g_camera.targetEye.z));
}

void CameraCenterOnObject(int obj)
{
    Vec3f c;
    if (!ObjectCellCentre(obj, c)) {
        DEBUG_TRACE("CameraCenterOnObject! %d\n", obj);
        return;
    }
    g_camera.center = Vec3f(c.x, c.y, 0);
    // Jumps without a flight, at height 20 above the plane; the view no longer shows everything.
    CameraSetEye(Vec3f(c.x, c.y, 20));
    g_dOptions.fittedToAll = 0;
}

void CameraGoToObject(int obj, bool instant)
{
    Vec3f c;
    if (!ObjectCellCentre(obj, c)) {
        DEBUG_TRACE("CameraGoToObject! %d\n", obj);
        return;
    }
    RecordFocus(obj);
    // Keeps the current eye-above-centre height, raised by the cell's z: eye 200, centre 0 and
    // cell z 1 give 201.
    CameraFlyTo(Vec3f(c.x, c.y, g_camera.targetEye.z - g_camera.center.z + c.z), instant);
}

void CameraFlyTo(const Vec3f& t, bool instant)
{
    CameraState& c = g_camera;
    // Instant: the look-at point goes straight below the target. Otherwise a path is built from
    // the current targetEye.
    if (instant) {
        c.targetEye = c.eye = t;
        c.center = Vec3f(t.x, t.y, 0);
    } else {
        c.flightStartTick = g_tickNow;
        c.animStep = 0;
        const Vec3f s = c.targetEye;
        for (int i = 0; i <= 40; ++i) {
            const Vec3f& e = g_flightEase[i];
            // x eases with e.x; y and z both use e.y, which holds the same value.
            g_flightPath[i] = Vec3f(s.x + (t.x - s.x) * e.x, s.y + (t.y - s.y) * e.y, s.z + (t.z - s.z) * e.y);
        }
    }
    c.viewChanged = 1;
}

void ZoomOnCluster(int group, bool animate)
{
    const ClusterClass* g = objgroups::GroupAt(group);
    if (!g) return;
    // With a box selected, a super group frames its inner group instead of the whole frame.
    if (g->isSuper && BoxSelected >= 0 && g->innerGroup) g = g->innerGroup;
    Box3f box = g->contentBox;
    BoxUnion(box, g->labelBox);
    BoxUnion(box, g->handleBox);
    // The boxes are in group coordinates; translating puts them in world space before fitting.
    box = box.Translated(g->position);
    if (g_groupPlotOn) {
        const Box3f panel = GroupPlotPanelBox(group);
        if (!panel.IsEmpty()) BoxUnion(box, panel);
    }
    CameraState& c = g_camera;
    float cx = g->position.x, cy = g->position.y, d = 20;
    // An empty box falls back to the group position at height 20.
    if (!box.IsEmpty()) {
        cx = box.CentreX();
        cy = (box.minY + box.maxY) * 0.5f;
        d = FrameDistance(box.Width(), box.Height(), 0.6f);
    }
    c.center = Vec3f(cx, cy, 0);
    if (!animate) {
        CameraSetEye(Vec3f(cx, cy, d));
    } else {
        // Without a visible top-level group there is no overview to rise to.
        const Box3f scene = ClusterSceneBounds();
        const float v = scene.IsEmpty() ? d : FrameDistance(scene.Width(), scene.Height(), 0.54f);
        c.flightStartTick = g_tickNow;
        c.animStep = 0;
        const Vec3f s = c.targetEye;
        for (int i = 0; i <= 40; ++i) {
            const Vec3f& e = g_flightEase[i];
            // Height arcs from s.z to d, adding v·(1 − |2e − 1|), which peaks at e = 0.5. With s.z
            // 100, d 30 and v 500, the midpoint is 565 and the end is 30.
            g_flightPath[i] = Vec3f(s.x + (cx - s.x) * e.x, s.y + (cy - s.y) * e.y,
                                    (1 - std::fabs(2 * e.y - 1)) * v + (1 - e.y) * s.z + e.y * d);
        }
    }
    c.viewChanged = 1;
    // Titles are re-laid out and the tree follows the zoomed group.
    ClusterMarkAllTitles();
    GroupTreeSelectGroup(group);
}

void CameraFitView(bool fitAll, bool instant)
{
    CameraState& c = g_camera;
    g_dOptions.fittedToAll = fitAll ? 1 : 0;
    Vec3f target;
    Vec3f cell;
    // Cases in order: the whole scene, the current object's cell, the point under the mouse, or
    // straight down on the current centre.
    if (fitAll) {
        const Box3f box = ClusterSceneBounds();
        if (box.IsEmpty()) {
            c.center = Vec3f(0, 0, 0);
            target = Vec3f(0, 0, kFarPlane);  // clamped below
        } else {
            c.center = Vec3f(box.CentreX(), (box.minY + box.maxY) * 0.5f, 0);
            target = Vec3f(c.center.x, c.center.y, FrameDistance(box.Width(), box.Height(), 0.54f));
        }
    } else if (g_currentObject >= 0 && ObjectCellCentre(g_currentObject, cell)) {
        RecordFocus(g_currentObject);
        c.center = Vec3f(cell.x, cell.y, 0);
        target = Vec3f(cell.x, cell.y, 20);
    } else if (g_dOptions.zoomToMouse && g_mouseInView) {
        c.center.x = g_mouseWorld.x;
        c.center.y = g_mouseWorld.y;
        target = Vec3f(c.center.x, c.center.y, c.center.z + 20);
    } else {
        target = Vec3f(c.center.x, c.center.y, c.center.z + 20);
    }
    // Fits reset the camera to an unrolled view.
    c.right = c.baseRight = Vec3f(1, 0, 0);
    c.up = c.baseUp = Vec3f(0, 1, 0);
    // 9999 keeps the target just inside kFarPlane.
    if (!(std::fabs(target.z) < kFarPlane)) target.z = 9999;  // also NaN
    CameraFlyTo(target, instant);
    // Clears the pending fit so the frame loop does not repeat it.
    c.fitRequest = 0;
}

bool CameraScale(float f)
{
    CameraState& c = g_camera;
    // Refuses a non-finite factor and any scale that would lift the eye to kFarPlane or beyond: f
    // 2 is accepted at eye.z 200 but refused at 6000. Centre z is never scaled.
    if (!std::isfinite(f) || !(f * c.eye.z < kFarPlane)) return false;
    c.eye *= f;
    c.targetEye *= f;
    c.center.x *= f;
    c.center.y *= f;
    CameraSetEye(c.eye);
    printf("eye %.2f %.2f %.2f center %.2f %.2f\n", double(c.eye.x), double(c.eye.y), double(c.eye.z),
           double(c.center.x), double(c.center.y));
    fflush(stdout);
    return true;
}

// Forward and back move along y in 2D and along viewDir in 3D; left and right move along x or
// right.
void CameraStepForward() { HeldStep(g_camVelY, &Vec3f::y, g_camera.viewDir, 1); }
void CameraStepBack() { HeldStep(g_camVelY, &Vec3f::y, g_camera.viewDir, -1); }
void CameraStepRight() { HeldStep(g_camVelX, &Vec3f::x, g_camera.right, 1); }
void CameraStepLeft() { HeldStep(g_camVelX, &Vec3f::x, g_camera.right, -1); }

void CameraDecayVelX()
{
    // Moves the counter one unit toward zero per call, e.g. 3 becomes 2, so the look-at lead
    // fades.
    g_camVelX += g_camVelX > 0 ? -1 : (g_camVelX < 0 ? 1 : 0);
    CameraRecenter();
}

void CameraDecayVelY()
{
    g_camVelY += g_camVelY > 0 ? -1 : (g_camVelY < 0 ? 1 : 0);
    CameraRecenter();
}

void CameraRecenter()
{
    CameraState& c = g_camera;
    // With the perspective effect, the look-at point leads the eye by the velocity counters: eye
    // (10,5) with g_camVelX 3 gives centre (13,5,0).
    if (g_dOptions.perspectiveEffect)
        c.center = Vec3f(c.eye.x + float(g_camVelX), c.eye.y + float(g_camVelY), 0);
    else
        c.center = Vec3f(c.eye.x, c.eye.y, 0);
    c.viewChanged = 1;
}

void CameraPadMove(float dx, float dy)
{
    // Step grows with distance and frame time, so a pad push covers a similar share of the screen
    // at any zoom.
    const float s = g_camera.distance / 30 / g_dOptions.perspectiveSpeed * float(g_frameMs) / 16.66f;
    const Vec3f d(dx * s, dy * s, 0);
    g_camera.targetEye += d;
    g_camera.eye += d;
    CameraRecenter();
}

void CameraStorePressPoint()
{
    double x = 0, y = 0;
    MouseToWorld(&x, &y);
    g_panAnchor = Vec3f(float(x), float(y), 0);
}

void CameraClearPressPoint() { g_panAnchor = Vec3f(kUnsetAnchor, kUnsetAnchor, 0); }

void CameraFling(float dx, float dy)
{
    CameraState& c = g_camera;
    const Vec3f v = Unit(Vec3f(dx, dy, 0));
    // Speed is the drag length; a zero drag gives speed 0 and a zero vector, which CameraUpdate2D
    // ignores.
    c.flingSpeed = std::sqrt(dx * dx + dy * dy);
    c.flingVector = Vec3f(v.x * c.distance, v.y * c.distance, 0);
    // 50 stops any flight so the two cannot both drive targetEye.
    c.animStep = 50;
    c.flightStartTick = g_tickNow;
    c.viewChanged = 1;
    g_needRedraw = true;
}

bool CameraUpdate2D(MouseState& m)
{
    // The first call starts the fling timing from this tick, not from zero.
    static bool first = true;
    if (first) {
        first = false;
        g_lastCamUpdateTick = g_tickNow;
    }
    CameraState& c = g_camera;
    const float duration = g_dOptions.animDuration;
    double mx = 0, my = 0;
    MouseToWorld(&mx, &my);
    bool moved = false;

    if (c.flingSpeed > 0) {
        const uint32_t now = g_cameraClock();
        const uint32_t sinceStart = now - c.flightStartTick;
        if (duration > 0 && sinceStart == 0) {
            // The update falls in the fling's first millisecond: nothing to step yet.
            g_needRedraw = true;
        } else {
            const bool lasts = duration > 0 && duration > float(TickDiff(g_tickNow, c.flightStartTick));
            // The share of flingVector moved this frame falls as 1/time. Speed 100, duration 500,
            // 16 ms since the last update and 100 ms since start give e = 0.032.
            const float e = lasts ? float(now - g_lastCamUpdateTick) * c.flingSpeed / float(sinceStart) / duration : 0;
            // The fling ends when its share drops to 1% or below, or once the duration is over; a
            // duration of 0 ends it at once.
            if (lasts && e > 0.01f) {
                c.targetEye += c.flingVector * e;
                c.center = Vec3f(c.targetEye.x, c.targetEye.y, 0);
                c.animStep = 45;
                g_needRedraw = true;
                moved = true;
            } else {
                c.flingSpeed = -1;
            }
        }
    } else if (c.animStep <= 40) {
        int k = 40;
        if (duration > 0) {
            // The path completes in a quarter of the duration: duration 800 and 100 ms elapsed
            // give k 20; no duration jumps to point 40.
            const double steps = double(TickDiff(g_tickNow, c.flightStartTick)) / double(duration) * 4 * 40;
            k = int(std::min(std::trunc(steps), 40.0));
        }
        c.targetEye = g_flightPath[k];
        c.center = Vec3f(g_flightPath[k].x, g_flightPath[k].y, 0);
        // After point 40, animStep is 41 and the flight stops.
        c.animStep = k + 1;
        moved = true;
    }

    if (m.wheel != 0 && m.fresh) {
        const float notches = m.wheel;
        bool zoomIn = false;
        if (m.shift && m.alt && ObjSelect >= 0 && ObjSelect < g_objCount && g_objScale) {
            // Five notches down would turn the object inside out.
            const float s = g_objScale[ObjSelect].x * std::max(1 + notches / 5, 0.1f);
            g_objScale[ObjSelect] = Vec3f(s, s, s);
        } else if (m.alt) {
            MolZoomStep(notches);
        } else if (c.perspective) {
            EndFlight(false);
            // Moves the target a tenth of the distance per notch toward the centre: factor 1, one
            // notch and distance 200 give 20 units.
            const float f = g_dOptions.wheelZoomFactor * notches * c.distance / 10;
            c.targetEye += Unit(c.center - c.targetEye) * f;
            zoomIn = f > 0;
        } else {
            c.orthoHalfSize += std::fabs(c.orthoHalfSize) * notches * g_dOptions.wheelZoomFactor / 10;
            ClampHalfSize(c.orthoHalfSize);
        }
        // Applies targetEye to eye and keeps it between the near and far limits.
        ClampDistance();
        // After a zoom in, the view is rebuilt and the mouse re-measured; shifting by the
        // difference keeps the world point under the cursor still.
        if (zoomIn && g_dOptions.zoomToMouse) {
            c.modelview.LookAt(c.eye, c.center, c.up);
            double x1 = 0, y1 = 0;
            MouseToWorld(&x1, &y1);
            const Vec3f d(float(mx - x1), float(my - y1), 0);
            c.targetEye += d;
            c.center += d;
        }
        c.areaPerDistance = c.pixelArea / c.distance;
        m.wheel = 0;
        moved = true;
    }

    const bool panButton = m.rightDown || (m.leftDown && NoModifier(m) && g_viewPanning);
    if (panButton && m.fresh && !g_tmpWindowDrag && (m.dx || m.dy)) {
        double px = 0, py = 0;
        MouseToWorld(&px, &py);
        // Without an anchor, the first move grabs the point under the mouse, so it moves by zero.
        if (g_panAnchor.x > 1e20f) g_panAnchor = Vec3f(float(px), float(py), 0);
        const Vec3f d(float(px) - g_panAnchor.x, float(py) - g_panAnchor.y, 0);
        c.center -= d;
        c.eye -= d;
        c.targetEye -= d;
        // The modelview is rebuilt before the anchor is re-read, so the new anchor is measured in
        // the moved view.
        c.modelview.LookAt(c.eye, c.center, c.up);
        CameraStorePressPoint();
        g_opt.viewMoving = 1;
        moved = true;
    }

    // With nothing to do, the tick is still recorded so the next fling step measures from now.
    if (!moved && !c.viewChanged) {
        g_lastCamUpdateTick = g_tickNow;
        return false;
    }
    c.eye = c.targetEye;
    c.viewDir = c.center - c.eye;
    c.distance = c.viewDir.Length();
    c.depthUnit = c.distance / 100;
    c.depthUnitFine = c.distance / 1000;
    if (c.distance != g_lastCamDistance) {
        // Nesting depths scale with distance; titles are re-marked only after a change of more
        // than 10 units.
        ClusterSetDepthScale(c.distance / 100);
        if (std::fabs(c.distance - g_lastCamDistance) > 10) ClusterMarkAllTitles();
        g_lastCamDistance = c.distance;
    }
    LightApplyView();
    c.modelview.LookAt(c.eye, c.center, c.up);
    g_lastCamUpdateTick = g_tickNow;
    c.viewChanged = 1;
    return moved;
}

bool CameraUpdate3D(MouseState& m, bool force)
{
    CameraState& c = g_camera;
    bool moved = false;
    // A 3D flight advances one point per call rather than by time.
    if (c.animStep <= 40) {
        const Vec3f& p = g_flightPath[c.animStep];
        c.targetCenter = Vec3f(p.x, p.y, 0);
        c.targetEye = p;
        ++c.animStep;
        moved = true;
    }
    if (m.wheel != 0) {
        if (m.alt) {
            MolZoomStep(m.wheel);
        } else if (c.perspective) {
            EndFlight(true);
            // In 3D the wheel changes navigation speed by a tenth per notch instead of moving the
            // eye.
            c.speed += c.speed * m.wheel / 10;
        } else {
            c.orthoHalfSize += std::fabs(c.orthoHalfSize) * m.wheel / 10;
            ClampHalfSize(c.orthoHalfSize);
        }
        m.wheel = 0;
        moved = true;
    }
    if (m.rightDown && !m.leftDown && (m.dx || m.dy)) {
        // Right drag pans a thousandth of the distance per pixel along up and right.
        const float v = float(m.dy) * 0.001f * c.distance, h = float(m.dx) * 0.001f * c.distance;
        const Vec3f d = c.up * v - c.right * h;
        c.targetEye += d;
        c.targetCenter += d;
        moved = true;
    }
    // Left drag orbits unless an object or group is being dragged or a lasso is open.
    if (m.leftDown && !m.rightDown && g_dragObject < 0 && ClustDrag < 0 && !g_lassoActive) {
        c.rotation.Rotate(-float(m.dx) / 5, c.up);
        c.rotation.Rotate(-float(m.dy) / 5, c.right);
        moved = true;
    }
    // Both buttons roll about the view direction.
    if (m.leftDown && m.rightDown && m.dy) {
        c.rotation.Rotate(-float(m.dy) / 250, Unit(c.viewDir));
        moved = true;
    }
    if (moved || force) {
        Mat4f r;
        c.rotation.ToMatrix(r);
        // Up, right and the look-at point are rebuilt from their unrotated forms, so rotations
        // never accumulate drift in them.
        c.up = Rotate(r, c.baseUp);
        c.right = Rotate(r, c.baseRight);
        c.eye = c.targetEye;
        c.center = c.targetEye + Rotate(r, c.targetCenter - c.targetEye);
        c.viewDir = c.center - c.eye;
        c.distance = c.viewDir.Length();
        LightApplyView();
    }
    // The modelview is rebuilt every call, even when nothing moved.
    c.modelview.LookAt(c.eye, c.center, c.up);
    return moved;
}

void LightApplyProjection()
{
    CameraState& l = g_lightCamera;
    if (l.perspective)
        l.projection.Perspective(l.fov, 1, 0.1f, 100);
    else
        l.projection.Ortho(-l.orthoHalfSize, l.orthoHalfSize, -l.orthoHalfSize, l.orthoHalfSize, -50, 50);
}

void LightApplyView()
{
    CameraState& l = g_lightCamera;
    Mat4f r;
    l.rotation.ToMatrix(r);
    // The light orbits its centre: the rotation turns the offset of targetEye from the centre.
    l.eye = Rotate(r, l.targetEye - l.center) + l.center;
    l.up = Rotate(r, l.baseUp);
    l.right = Rotate(r, l.baseRight);
    l.viewDir = l.center - l.eye;
    l.modelview.LookAt(l.eye, l.center, l.up);
    g_lightPosition[0] = l.eye.x;
    g_lightPosition[1] = l.eye.y;
    g_lightPosition[2] = l.eye.z;
    g_lightPosition[3] = 0;
}

void LightUpdate(MouseState& m)
{
    CameraState& l = g_lightCamera;
    // The light's axes are opposite to the camera's, so screen drags move it the other way round.
    l.up = -g_camera.up;
    l.right = -g_camera.right;
    if (m.wheel != 0) {
        // The wheel only re-applies the light projection and is consumed, so the camera update
        // does not also zoom.
        LightApplyProjection();
        m.wheel = 0;
    }
    const float half = l.orthoHalfSize;
    if (m.middleDown && (m.dx || m.dy)) {
        const float vw = float(std::max(g_viewport[2], 1)), vh = float(std::max(g_viewport[3], 1));
        // Pan scales with the light's half size per pixel: half 5, viewport height 500 and dy 10
        // give 0.5 units.
        const Vec3f d = l.up * (float(m.dy) * 5 * half / vh) - l.right * (float(m.dx) * 5 * half / vw);
        l.targetEye += d;
        l.center += d;
    }
    if (m.rightDown && m.dy) {
        if (!l.perspective) {
            l.orthoHalfSize += std::fabs(half) * float(m.dy) / 10;
            ClampHalfSize(l.orthoHalfSize);
            LightApplyProjection();
        } else {
            // A dolly of the target eye along its line to the centre.
            const Vec3f toCentre = l.center - l.targetEye;
            // Each pixel moves the eye 1% of its distance to the centre.
            l.targetEye += Unit(toCentre) * (float(m.dy) * toCentre.Length() / 100);
        }
    }
    if (m.leftDown) {
        l.rotation.Rotate(-float(m.dx), l.up);
        l.rotation.Rotate(-float(m.dy), l.right);
    }
    LightApplyView();
}

void CameraScreenBoxToWorld(float k, Vec3f& a, Vec3f& b)
{
    const float x = float(g_viewport[0]), y = float(g_viewport[1]);
    const float w = float(g_viewport[2]), h = float(g_viewport[3]);
    const float aspect = g_camera.aspect;
    // Since aspect = w/h, h/6·aspect equals w/6, so the box is a square w/3 pixels wide around the
    // viewport centre.
    const float corners[2][2] = {{x + w / 2 - w / 6, y + h / 2 - h / 6 * aspect},
                                 {x + w / 2 + w / 6, y + h / 2 + h / 6 * aspect}};
    const float planeZ = k * g_camera.eye.z;
    Vec3f* out[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        double p0[3] = {}, p1[3] = {};
        UnProjectPoint(corners[i][0], corners[i][1], 0, g_camera.modelview, g_camera.projection, g_viewport, &p0[0],
                       &p0[1], &p0[2]);
        UnProjectPoint(corners[i][0], corners[i][1], 1, g_camera.modelview, g_camera.projection, g_viewport, &p1[0],
                       &p1[1], &p1[2]);
        // Unprojecting at depths 0 and 1 gives a ray; t puts it on the plane. A ray parallel to
        // the plane keeps the near point at planeZ.
        const double dz = p1[2] - p0[2];
        const double t = dz != 0 ? (planeZ - p0[2]) / dz : 0;
        *out[i] = Vec3f(float(p0[0] + (p1[0] - p0[0]) * t), float(p0[1] + (p1[1] - p0[1]) * t), planeZ);
    }
}
