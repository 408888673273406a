// The camera of the current view.
#pragma once

#include "Math3D/Math3D.h"

struct CameraState {
    Vec3f up{0, 1, 0};      // up vector of the modelview
    Vec3f right{1, 0, 0};   // right vector
    Vec3f axisZ{0, 0, 1};   // viewing axis handed to object rotation
    Vec3f eye{0, 0, 200};   // eye position
    int fitRequest = 1;     // > 0 fit all groups, < 0 centre on one object, 0 none
    float aspect = 1;       // viewport width / height
    float distance = 200;   // eye to look-at point: the zoom level
    float depthUnit = 2;    // distance / 100: lift of one nesting level
    float fov = 45;         // vertical field of view in degrees
};

extern CameraState g_camera;

// Scales the camera about the origin; false when refused.
bool CameraScale(float factor);
// Flies (or, instant, jumps) to above the object's cell keeping the height.
void CameraGoToObject(int obj, bool instant);
