#include "GLDrawer/GLDrawer.h"

int g_popupOpen = 0;
