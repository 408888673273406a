#include "GLDrawer/MouseKeyboard.h"

MouseState g_mouse;
Vec3f g_mouseWorld;
bool g_mouseInView = false;
char g_viewPanning = 0;
char g_tmpWindowDrag = 0;
PortClass* g_pendingResizePort = nullptr;
int g_pendingResizeW = 0;
int g_pendingResizeH = 0;
