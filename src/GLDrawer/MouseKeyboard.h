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

// Input state of the handlers.
extern uint32_t g_eventTick;          // tick of the last scene mouse event
extern double g_pressScenePos[2];     // scene position of the last press
extern int g_pressObject;             // ObjSelect at the last press that records it, -1 none
extern int g_middleObject;            // ObjSelect at the middle press, -1 after the release
extern char g_pressArmed;             // the next left drag over an object drags it
// The held left button has moved the platform's drag distance since its
// press: from then on a grabbed group follows the mouse; released before,
// the press was a click.
extern char g_leftDragBegun;
extern int g_superDrag;               // super group dragged by its empty area, -1 none
extern char g_minimapDrag;            // a Shift drag moves the minimap rectangle
extern char g_padDrag;                // a Shift drag moves the pad rectangle
extern int g_portMoveMode;            // the captured view: 1 moved, 0 resized
extern int g_portGrab[2];             // mouse minus the captured view's corner
extern int g_plotPointDrag;           // 1 from an Alt press on a plot panel until the release
// The handlers' millisecond clock (PlatformTickCount; tests point it at their own).
extern uint32_t (*g_inputClock)();

// Wheel notches of a wheel delta (eighths of a degree): 0 above 100
// degrees, fractions for the small steps of touchpads and smooth wheels.
float WheelNotches(int delta);
// Whether a release flings: faster than 0.001 pixels per millisecond from
// the press point; a 0 ms hold with movement counts as fast.
bool ReleaseIsFast(float distance, uint32_t holdMs);

#include <functional>

#include <QObject>
#include <QPoint>

class GraphicsView;
class MyBuffer;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneWheelEvent;
class QKeyEvent;

// The scene's mouse, wheel and key handling.  The scene hands it the events
// its own items did not take; it decides from the last pick and leaves most
// effects to the next frame.  Its two single-shot timers (100 ms after a
// middle or right release) run the single-click actions.
class SceneInput : public QObject {
    Q_OBJECT
public:
    // What the handlers reach of the scene.
    struct Host {
        const int* viewport = nullptr;            // the scene viewport x, y, w, h (GL pixels)
        MyBuffer** buffer = nullptr;              // the press record of the frame's rotation step
        std::function<MyBuffer*(bool shift)> newBuffer;
        PortClass** capturedPort = nullptr;       // the view being moved or resized
        PortClass* const* moveCornerPort = nullptr;    // the view whose move corner is under the mouse
        PortClass* const* resizeCornerPort = nullptr;  // ... whose resize corner is under the mouse
        float* rightPress = nullptr;              // the right-press point (two floats)
        std::function<void(const QPoint& viewPoint)> contextMenu;
    };
    explicit SceneInput(Host host, QObject* parent = nullptr);

    void PreEvent(QGraphicsSceneMouseEvent* event);
    void Press(QGraphicsSceneMouseEvent* event);
    void Move(QGraphicsSceneMouseEvent* event);
    void Release(QGraphicsSceneMouseEvent* event);
    void DoubleClick(QGraphicsSceneMouseEvent* event);
    void Wheel(QGraphicsSceneWheelEvent* event);
    void Key(QKeyEvent* event);

    bool MiddleClickPending() const { return m_middleClickTimer >= 0; }
    bool ContextMenuPending() const { return m_contextMenuTimer >= 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void LeftPress();
    void RightPress();
    void LeftRelease();
    void RightRelease();
    void MiddleRelease();
    void MiddleClickTimeout();
    void ContextMenuTimeout();
    void StartSingleShot(int& timer);
    void StopSingleShot(int& timer);

    Host m_host;
    int m_middleClickTimer = -1;
    int m_contextMenuTimer = -1;
    bool m_releaseEndsDouble = false;  // a double click waits for its release
};
