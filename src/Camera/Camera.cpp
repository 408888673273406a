#include "Camera/Camera.h"

CameraState g_camera;
