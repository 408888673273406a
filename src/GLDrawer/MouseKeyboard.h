// Mouse and keyboard of the scene.
#pragma once

#include "Math3D/Math3D.h"

// The mouse's point on the plane z = 0, computed every frame.
extern Vec3f g_mouseWorld;
