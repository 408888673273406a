// The camera of the current view: a plane of groups seen from above.  The
// eye hangs over the look-at point; the wheel moves it toward that point,
// drags pan the plane, quick drags fling it, held keys step it, and fits and
// flights move it along precomputed 41-point paths.  A 3D navigation mode
// turns the camera with a quaternion.  g_lightCamera places the one light.
#pragma once

#include <cstdint>

#include "Math3D/Math3D.h"

struct MouseState;

struct CameraState {
    Vec3f center{0, 0, 0};        // look-at point; z 0 in 2D navigation
    Vec3f up{0, 1, 0};            // up vector of the modelview
    Vec3f right{1, 0, 0};         // right vector (3D strafing and panning)
    Vec3f axisZ{0, 0, 1};         // viewing axis handed to object rotation
    Vec3f targetEye{0, 0, 200};   // where the eye is going; the update copies it into eye
    Vec3f targetCenter{0, 0, 0};  // 3D: look-at point before the rotation
    Vec3f eye{0, 0, 200};         // eye position
    Vec3f baseUp{0, 1, 0};        // 3D: up before the rotation
    Vec3f baseRight{1, 0, 0};     // 3D: right before the rotation
    Vec3f viewDir{0, 0, -200};    // center - eye, not normalised
    Quatf rotation;               // 3D rotation
    Mat4f modelview;              // look-at of eye, center and up
    Mat4f projection;             // identity until set
    float distance = 200;         // |viewDir|: the zoom level
    float areaPerDistance = 0;    // pixelArea / distance
    float depthUnit = 2;          // distance / 100: lift of one nesting level
    float depthUnitFine = 0;      // distance / 1000
    float fov = 45;               // vertical field of view, degrees
    float orthoNearOffset = 0.001f;
    float orthoDepth = 5000;      // orthographic half depth
    float orthoHalfSize = 500;    // orthographic half extent, both axes
    Vec3f flingVector;            // fling direction times the distance at its start
    float flingSpeed = -1;        // drag length in pixels; <= 0 no fling
    int perspective = 1;          // 1 perspective, 0 orthographic
    float speed = 20;             // 3D navigation speed
    int animStep = 50;            // next flight point: 0..40 flying, 45 fling, 50 idle
    uint32_t flightStartTick = 0; // g_tickNow when the flight or fling started
    float aspect = 1;             // viewport width / height
    int viewChanged = 1;          // the next frame re-culls and clears it
    int fitRequest = 1;           // > 0 fit all groups, < 0 centre on one object, 0 none
    float pixelArea = 0;          // viewport width x height

    CameraState();
    // True when a vector, the rotation or a matrix differs beyond the relative
    // tolerance 1e-6, or a scalar or integer field differs at all.
    bool Differs(const CameraState& stored) const;
};

extern CameraState g_camera;
extern CameraState g_lightCamera;

// The flight path (41 points used) and its easing: x = y = i / sqrt(i^2 + 50)
// / 0.9847319, z = (20 - |20 - i|) / 20.
extern Vec3f g_flightPath[50];
extern Vec3f g_flightEase[41];
void FlightEaseFill();

// World point grabbed by a drag-pan; x above 1e20 means unset.
extern Vec3f g_panAnchor;
// Key-navigation velocity counters of the 2D mode, -50..50.
extern int g_camVelX;
extern int g_camVelY;
extern uint32_t g_lastCamUpdateTick;  // end of the last 2D update
extern float g_lastCamDistance;       // distance at the last depth rescale
extern float g_lightPosition[4];      // handed to GL_LIGHT0
extern float g_molZoom;               // size factor of every molecule
// The fling reads the tick fresh from this clock (PlatformTickCount; tests
// point it at their own).
extern uint32_t (*g_cameraClock)();

// Start values of the live camera and the light camera.
void CameraStartValues();

// Projection for the current viewport; true when it was unchanged.
bool CameraSetProjection();
void CameraSetEye(const Vec3f& p);
void CameraCenterOn(float x, float y);
void CameraCenterOnObject(int obj);
void CameraGoToObject(int obj, bool instant);
void CameraFlyTo(const Vec3f& target, bool instant);
void ZoomOnCluster(int group, bool animate);
void CameraFitView(bool fitAll, bool instant);
// Scales the camera about the origin; false when refused.
bool CameraScale(float factor);

// Held-key steps, velocity decays and the look-at point below the eye.
void CameraStepForward();
void CameraStepBack();
void CameraStepLeft();
void CameraStepRight();
void CameraDecayVelX();
void CameraDecayVelY();
void CameraRecenter();
void CameraPadMove(float dx, float dy);

void CameraStorePressPoint();
void CameraClearPressPoint();
void CameraFling(float dx, float dy);

// Per-frame updates; true when the camera moved.
bool CameraUpdate2D(MouseState& m);
bool CameraUpdate3D(MouseState& m, bool force);

void LightApplyProjection();
void LightApplyView();
void LightUpdate(MouseState& m);

// World corners, on the plane z = k x eye.z, of the screen box of a third of
// the viewport around its centre.
void CameraScreenBoxToWorld(float k, Vec3f& a, Vec3f& b);
