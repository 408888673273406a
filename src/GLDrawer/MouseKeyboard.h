// Mouse and keyboard of the scene.  Every scene mouse event is recorded in
// g_mouse; the next frame's camera update, picking and dragging read it.
// Positions are GL viewport pixels, origin at the bottom left.
#pragma once

#include <cstdint>

#include "Math3D/Math3D.h"

class PortClass;

struct MouseState {
    int buttons = 0;                 // Qt button mask of the last event
    int x = 0, y = 0;                // position
    int prevX = 0, prevY = 0;        // position of the previous event
    int dx = 0, dy = 0;              // x - prevX, prevY - y (down the screen is positive)
    int leftDown = 0, rightDown = 0, middleDown = 0;
    int grabX = 0, grabY = 0;        // mouse minus the minimap's or pad's corner
    int leftDragged = 0, middleDragged = 0, rightDragged = 0;
    int leftDraggedPrev = 0, middleDraggedPrev = 0, rightDraggedPrev = 0;
    char contextMenuOpen = 0;
    int fresh = 0;                   // 1 once an event filled the record
    int leftPressX = 0, leftPressY = 0, rightPressX = 0, rightPressY = 0;
    int leftDouble = 0, rightDouble = 0, middleDouble = 0;       // per event
    int leftPressed = 0, rightPressed = 0, middlePressed = 0;    // per event
    int leftReleased = 0, middleReleased = 0, rightReleased = 0; // per event
    uint32_t leftHoldMs = 0, rightHoldMs = 0, middleHoldMs = 0;
    uint32_t leftPressTick = 0, rightPressTick = 0, middlePressTick = 0;
    uint32_t leftReleaseTick = 0, rightReleaseTick = 0, middleReleaseTick = 0;
    float wheel = 0;                 // notches waiting for the camera update
    float world[3] = {0, 0, 0};      // g_mouseWorld as MouseToWorld left it
    int modifiers = 0;               // Qt keyboard-modifier mask
    int shift = 0, control = 0, alt = 0, meta = 0;
};

extern MouseState g_mouse;

// The mouse's point on the plane z = 0, computed every frame.
extern Vec3f g_mouseWorld;

extern bool g_mouseInView;         // the mouse is over the scene view
extern char g_viewPanning;         // a left drag on empty space pans the view
extern char g_tmpWindowDrag;       // a right drag started on the temporary window
// The view whose new size the next frame applies, null none.
extern PortClass* g_pendingResizePort;
extern int g_pendingResizeW;
extern int g_pendingResizeH;
