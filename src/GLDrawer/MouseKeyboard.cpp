#include "GLDrawer/MouseKeyboard.h"

Vec3f g_mouseWorld;
