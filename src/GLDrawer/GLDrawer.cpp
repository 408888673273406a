#include "GLDrawer/GLDrawer.h"

int g_popupOpen = 0;
bool g_needRedraw = false;
float g_cellWidth = 10.0f;
float g_cellHeight = 10.0f;
uint32_t g_tickNow = 0;
