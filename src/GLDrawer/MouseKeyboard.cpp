/*
 * Turns the scene's mouse, wheel and key events into the shared input state and the actions that
 * follow from it. GLDrawer's overrides pass on each event that no scene item accepted to one
 * SceneInput, which is created lazily and wired to the drawer's members through a Host. Each mouse
 * event is first stamped by the clock and recorded into g_mouse by RecordEvent. The handler then
 * branches on the button that changed and on the last pick globals (ObjSelect, ClusterSelect and
 * the others). Presses start pans, drags or selections, moves advance them, and releases finish
 * them, fling the camera or drop groups inside undo macros. Right and middle single clicks wait
 * 100 ms on timers, so that a double click can cancel them.
 */
#include "GLDrawer/MouseKeyboard.h"

#include "platform/Platform.h"

MouseState g_mouse;
Vec3f g_mouseWorld;
bool g_mouseInView = false;
char g_viewPanning = 0;
char g_tmpWindowDrag = 0;
PortClass* g_pendingResizePort = nullptr;
int g_pendingResizeW = 0;
int g_pendingResizeH = 0;
uint32_t g_eventTick = 0;
double g_pressScenePos[2] = {0, 0};
int g_pressObject = -1;
int g_middleObject = -1;
char g_pressArmed = 0;
char g_leftDragBegun = 0;
int g_superDrag = -1;
char g_minimapDrag = 0;
char g_padDrag = 0;
int g_portMoveMode = 0;
int g_portGrab[2] = {0, 0};
int g_plotPointDrag = 0;
// Every tick stored by the handlers comes through this pointer, read once per event in PreEvent.
uint32_t (*g_inputClock)() = PlatformTickCount;

// For example, a delta of 120 is 15 degrees, or one notch, and 40 is a third of a notch. Only
// large positive steps are zeroed: a delta of -1000 gives -125 degrees, or about -8.3 notches.
float WheelNotches(int delta)
{
    const float degrees = float(delta) / 8;
    if (degrees > 100) return 0;
    return degrees / 15;
}

// A distance of 0 or NaN fails the first test. A 0 ms hold returns before the division. For
// example, 5 pixels in 100 ms is 0.05 px/ms and flings, while 0.1 pixel in 200 ms is 0.0005 px/ms
// and does not.
bool ReleaseIsFast(float distance, uint32_t holdMs)
{
    if (!(distance > 0)) return false;
    if (holdMs == 0) return true;
    return double(distance) / double(holdMs) > 0.001;
}

// ---------------------------------------------------------------- the scene's handlers

#include <cmath>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QTimerEvent>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/Picking.h"
#include "sirelmain/MainState.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

namespace {

// A left pan released sooner than this counts as a click, and only right releases quicker than
// this may fling.
constexpr uint32_t kQuickClickMs = 170;
// A plain left release held this long or longer does not make the object under the mouse current.
constexpr uint32_t kLongHoldMs = 1000;
constexpr int kSingleClickDelayMs = 100;

// The event's state, shared by the mouse handlers and the wheel.
template <typename Event>
void RecordEvent(const Event* e, const int* viewport)
{
    // The y flip maps scene y to GL y as 2*vy + h - y. With viewport {0, 0, 800, 600}, scene y 100
    // becomes 500.
    MouseState& m = g_mouse;
    const QPointF p = e->scenePos();
    const int x = int(p.x());
    const int y = viewport[1] + viewport[3] - (int(p.y()) - viewport[1]);
    m.prevX = m.x;
    m.prevY = m.y;
    m.x = x;
    m.y = y;
    m.dx = m.x - m.prevX;
    m.dy = m.prevY - m.y;
    m.modifiers = int(e->modifiers());
    m.buttons = int(e->buttons());
    m.leftDown = (e->buttons() & Qt::LeftButton) ? 1 : 0;
    m.rightDown = (e->buttons() & Qt::RightButton) ? 1 : 0;
    m.middleDown = (e->buttons() & Qt::MiddleButton) ? 1 : 0;
    m.shift = (m.modifiers & Qt::ShiftModifier) ? 1 : 0;
    m.control = (m.modifiers & Qt::ControlModifier) ? 1 : 0;
    m.alt = (m.modifiers & Qt::AltModifier) ? 1 : 0;
    m.meta = (m.modifiers & Qt::MetaModifier) ? 1 : 0;
    // Release handlers read the Prev flags, which hold what the last Move decided, because this
    // record clears the live flags.
    m.leftDraggedPrev = m.leftDragged;
    m.middleDraggedPrev = m.middleDragged;
    m.rightDraggedPrev = m.rightDragged;
    // The per-event flags are reset here, so a handler sets only the flags of its own button and
    // kind of event.
    m.leftDragged = m.middleDragged = m.rightDragged = 0;
    m.leftDouble = m.rightDouble = m.middleDouble = 0;
    m.leftPressed = m.rightPressed = m.middlePressed = 0;
    m.leftReleased = m.middleReleased = m.rightReleased = 0;
    m.fresh = 1;
}

// The flags come from the last recorded event, wheel events included.
bool AnyModifier() { return g_mouse.shift || g_mouse.control || g_mouse.alt || g_mouse.meta; }


void TriggerAction(const char* name)
{
    // A name that finds no action does nothing.
    if (QAction* a = MainFindAction(QString::fromLatin1(name))) a->trigger();
}

// Makes the object under the mouse current unless the click edits a label there.
void ClickCurrent()
{
    if (!EditLabelAtMouse(ObjSelect)) ObjectSetCurrent(ObjSelect);
}

// This is the Euclidean pixel distance from a press point to the current position. For example,
// from (10,10) to (13,14) it is 5.
float DistanceFrom(int x, int y) { return std::hypot(float(g_mouse.x - x), float(g_mouse.y - y)); }

// Rule 6 of the left press: the group a plain press drags, -1 none; super
// is set when it is a super group dragged by its empty area.
int GroupToDrag(bool& super)
{
    super = false;
    // The picks are tried in order: a handle beats a name, which beats a group body, which beats a
    // super group.
    if (ClusterHandleSelect >= 0) return ClusterHandleSelect;
    if (ClusterNameSelect >= 0) return ClusterNameSelect;
    if (ClusterSelect >= 0 && ObjSelect < 0) return ClusterSelect;
    // With Alt and a root inner cluster, a super group wins even over an object under the mouse.
    if (SclusterSelect >= 0 && (ObjSelect < 0 || (g_mouse.alt && g_rootInnerCluster))) {
        super = true;
        return SclusterSelect;
    }
    return -1;
}

bool NothingUnderMouse()
{
    // The minimap and pad count as something under the mouse, so pressing on them never starts a
    // pan.
    return ObjSelect < 0 && ClusterSelect < 0 && SclusterSelect < 0 && GraphSelect < 0 && ClusterNameSelect < 0 &&
           ClusterHandleSelect < 0 && !g_minimapHover && !g_padHover;
}

}  // namespace

SceneInput::SceneInput(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {}

void SceneInput::PreEvent(QGraphicsSceneMouseEvent* event)
{
    g_needRedraw = true;
    // The tick is taken before recording, so press and release ticks share one clock. Wheel skips
    // PreEvent, and so changes neither the tick nor g_needRedraw.
    g_eventTick = g_inputClock();
    RecordEvent(event, m_host.viewport);
}

void SceneInput::timerEvent(QTimerEvent* event)
{
    // Each timeout stops its own timer first, which makes these repeating Qt timers act once.
    if (event->timerId() == m_middleClickTimer)
        MiddleClickTimeout();
    else if (event->timerId() == m_contextMenuTimer)
        ContextMenuTimeout();
}

void SceneInput::StartSingleShot(int& timer)
{
    // A running timer is killed first, so a second release restarts the 100 ms wait instead of
    // leaving two timers.
    StopSingleShot(timer);
    timer = startTimer(kSingleClickDelayMs, Qt::CoarseTimer);
}

void SceneInput::StopSingleShot(int& timer)
{
    // -1 marks no timer; the Pending() queries read it.
    if (timer >= 0) killTimer(timer);
    timer = -1;
}

void SceneInput::Press(QGraphicsSceneMouseEvent* event)
{
    // Cleared on every press, so a flag left by a double click whose release went to an item
    // cannot swallow the next release.
    m_releaseEndsDouble = false;
    PreEvent(event);
    MouseState& m = g_mouse;
    m.leftPressed = event->button() == Qt::LeftButton;
    m.rightPressed = event->button() == Qt::RightButton;
    m.middlePressed = event->button() == Qt::MiddleButton;
    g_pressScenePos[0] = event->scenePos().x();
    g_pressScenePos[1] = event->scenePos().y();
    // Called on each press of any button, before the per-button rules. Its return value is not
    // used here.
    if (m_host.newBuffer) m_host.newBuffer(m.shift);
    if (m.leftPressed) LeftPress();
    if (m.rightPressed) RightPress();
    if (m.middlePressed) {
        m.middlePressTick = g_eventTick;
        // The object under the middle press is kept, so middle-drag moves can tag the buffer with
        // it.
        g_pressObject = g_middleObject = ObjSelect;
    }
    event->accept();
}

void SceneInput::LeftPress()
{
    MouseState& m = g_mouse;
    m.leftPressX = m.x;
    m.leftPressY = m.y;
    m.leftPressTick = g_eventTick;
    g_leftDragBegun = 0;
    // Alt on a group starts its drag at once; the later rules still run.
    if (m.alt && ClusterSelect >= 0)
        ClustDragStart(ClusterSelect);
    else
        g_pressObject = ObjSelect;

    if (m.shift && g_minimapHover && g_minimapRectPtr) {
        g_minimapDrag = 1;
        // For example, a mouse at (300,200) with the rectangle corner at (250,180) grabs at
        // (50,20). Move then keeps the corner at the mouse minus the grab.
        m.grabX = m.x - g_minimapRectPtr[0];
        m.grabY = m.y - g_minimapRectPtr[1];
        return;
    }
    if (m.shift && g_padHover && g_padRectPtr) {
        g_padDrag = 1;
        m.grabX = m.x - g_padRectPtr[0];
        m.grabY = m.y - g_padRectPtr[1];
        return;
    }
    // A plot panel under the mouse takes Shift for its drag (below), also
    // where it lies over a group.
    if (m.shift && !m.control && ObjSelect < 0 && GraphSelect < 0) {
        // At most one group's selection is inverted, tried in handle, body, super order. A root
        // inner cluster takes the super group's inversion.
        if (ClusterHandleSelect >= 0)
            ClusterInvertSelection(ClusterHandleSelect);
        else if (ClusterSelect >= 0)
            ClusterInvertSelection(ClusterSelect);
        else if (SclusterSelect >= 0 && g_rootInnerCluster)
            g_rootInnerCluster->InvertSelection();
        else if (SclusterSelect >= 0)
            ClusterInvertSelection(SclusterSelect);
        return;
    }
    if (g_port && (*m_host.moveCornerPort || *m_host.resizeCornerPort)) {
        (*m_host.capturedPort) = g_port;
        // When both corners are under the mouse, the resize corner wins: mode 0 resizes and mode 1
        // moves.
        g_portMoveMode = *m_host.resizeCornerPort ? 0 : 1;
        g_portGrab[0] = m.x - g_port->x;
        g_portGrab[1] = m.y - g_port->y;
        return;
    }
    // A plain press on a plot panel skips the group-drag and hide-toggle rules below.
    bool toRule8 = false;
    if (GraphSelect >= 0) {
        if (m.shift) {
            GroupPlotDragStart(GraphSelect);
            return;
        }
        if (m.alt) {
            GroupPlotZoomStart(GraphSelect, g_mouseWorld);
            g_plotPointDrag = 1;
            return;
        }
        toRule8 = true;
    }
    if (!toRule8 && !g_lassoActive && !m.control) {
        bool super = false;
        const int group = GroupToDrag(super);
        if (group >= 0) {
            ClustDragStart(group);
            if (super) g_superDrag = group;
            return;
        }
    }
    if (!toRule8 && !g_lassoActive && m.control && m.alt && ClusterNameSelect >= 0) {
        ClusterChangeHideState(ClusterNameSelect);
        return;
    }
    // Shift selects the range from the current object to the clicked one.
    if (g_currentObject >= 0 && ObjSelect >= 0 && m.shift) {
        ObjectSelectRange(g_currentObject, ObjSelect);
    } else if (!AnyModifier() && NothingUnderMouse() && !g_lassoActive) {
        m.leftPressTick = g_eventTick;
        CameraStorePressPoint();
        // The camera press point is stored even when an Alt group drag started above, but then
        // panning stays off.
        if (ClustDrag < 0) g_viewPanning = 1;
    }
}

void SceneInput::RightPress()
{
    MouseState& m = g_mouse;
    m.rightPressTick = g_eventTick;
    g_pressObject = ObjSelect;
    // A right press on a plot panel resets its range, even when a temporary-window drag follows.
    if (GraphSelect >= 0) GroupPlotResetPanelRange(GraphSelect);
    if (g_tmpWindowHover) {
        g_tmpWindowDrag = 1;
        TmpWindowDragStart();
        return;
    }
    m.rightPressX = m.x;
    m.rightPressY = m.y;
    CameraStorePressPoint();
    // The right-press point is copied to the host for the drawer's use.
    m_host.rightPress[0] = float(m.x);
    m_host.rightPress[1] = float(m.y);
}

void SceneInput::Move(QGraphicsSceneMouseEvent* event)
{
    PreEvent(event);
    MouseState& m = g_mouse;
    const QPointF moved = event->scenePos() - QPointF(g_pressScenePos[0], g_pressScenePos[1]);
    // The distance is measured from the press in scene units, Manhattan style. With a drag
    // distance of 10, moving 6 right and 5 down gives 11 and counts. leftDragged can drop back
    // near the press point, but g_leftDragBegun stays set until the release.
    if (moved.manhattanLength() >= QApplication::startDragDistance()) {
        if (m.leftDown) m.leftDragged = g_leftDragBegun = 1;
        if (m.middleDown) m.middleDragged = 1;
        if (m.rightDown) m.rightDragged = 1;
    }
    // A temporary-window drag takes the whole move.
    if (m.rightDown && g_tmpWindowDrag) {
        TmpWindowDragMove();
        event->accept();
        return;
    }
    if (m.leftDown && (*m_host.capturedPort)) {
        if (g_portMoveMode == 1) {
            (*m_host.capturedPort)->Move(m.x - g_portGrab[0], m.y - g_portGrab[1]);
        } else {
            // Moves apply at once, while resizes are left for the next frame. With a view at
            // (100,50) and the mouse at (500,350), the pending size is 400x300.
            g_pendingResizePort = (*m_host.capturedPort);
            g_pendingResizeW = m.x - (*m_host.capturedPort)->x;
            g_pendingResizeH = m.y - (*m_host.capturedPort)->y;
        }
    } else if (g_minimapDrag && g_minimapRectPtr) {
        g_minimapRectPtr[0] = m.x - m.grabX;
        g_minimapRectPtr[1] = m.y - m.grabY;
    } else if (g_padDrag && g_padRectPtr) {
        g_padRectPtr[0] = m.x - m.grabX;
        g_padRectPtr[1] = m.y - m.grabY;
    }
    if (m.leftDown) {
        // A Control drag without Alt fires the select action on every move; Shift makes it append.
        if (!g_lassoActive && m.leftDragged && m.control && !m.alt)
            TriggerAction(m.shift ? "actionAppend_to_Selection" : "actionSelect");
        if (g_lassoActive) LassoAddPoint();
    }
    // The first plain drag after a left release had armed it hands g_pressObject to the object
    // drag, once only.
    if (!g_lassoActive && !m.shift && m.leftDragged && g_pressArmed && ClustDrag < 0 && g_superDrag < 0) {
        g_pressArmed = 0;
        g_dragObject = g_pressObject;
    }
    if (m.middleDown && m.fresh && !g_tmpWindowHover && (*m_host.buffer)) {
        (*m_host.buffer)->pending += 1;
        (*m_host.buffer)->object = g_middleObject;
    }
    event->accept();
}

void SceneInput::Release(QGraphicsSceneMouseEvent* event)
{
    MouseState& m = g_mouse;
    // The release that ends a double click runs no single-click action, even
    // when the mouse moved between them (the moves clear the per-event flags).
    if (m.leftDouble || m.rightDouble || m.middleDouble || m_releaseEndsDouble) {
        m_releaseEndsDouble = false;
        event->accept();
        return;
    }
    // Any release that is not part of a double click cancels a pending middle click. For example,
    // a left release within 100 ms of a middle release drops that middle click.
    StopSingleShot(m_middleClickTimer);
    PreEvent(event);
    m.leftReleased = event->button() == Qt::LeftButton;
    m.middleReleased = event->button() == Qt::MiddleButton;
    m.rightReleased = event->button() == Qt::RightButton;
    (*m_host.capturedPort) = nullptr;

    if (g_minimapDrag && g_minimapRectPtr) {
        g_minimapDrag = 0;
        g_minimapRectPtr[0] = m.x - m.grabX;
        g_minimapRectPtr[1] = m.y - m.grabY;
        // The anchors are fractions of the view. For a view at x 100, 800 wide, a rectangle at x
        // 500 gives 0.5. The size check keeps a zero-size view from dividing by zero.
        if (g_port && g_port->w > 0 && g_port->h > 0) {
            g_port->miniMapAnchor[0] = float(g_minimapRectPtr[0] - g_port->x) / float(g_port->w);
            g_port->miniMapAnchor[1] = float(g_minimapRectPtr[1] - g_port->y) / float(g_port->h);
        }
    }
    if (g_padDrag && g_padRectPtr) {
        g_padDrag = 0;
        // As with the minimap, the pad anchor is a view-relative fraction, guarded against a zero
        // size.
        if (g_port && g_port->w > 0 && g_port->h > 0) {
            g_port->padAnchor[0] = float(g_padRectPtr[0] - g_port->x) / float(g_port->w);
            g_port->padAnchor[1] = float(g_padRectPtr[1] - g_port->y) / float(g_port->h);
        }
        g_padRectPtr[0] = m.x - m.grabX;
        g_padRectPtr[1] = m.y - m.grabY;
    }
    if ((*m_host.buffer)) {
        // Updates counted by middle-drag moves are applied. The buffer is then deleted on every
        // release, so it lives from a press to the next release.
        if ((*m_host.buffer)->pending) (*m_host.buffer)->PerformUpdate();
        delete (*m_host.buffer);
        (*m_host.buffer) = nullptr;
    }
    if (m.leftReleased) LeftRelease();
    if (m.rightReleased) RightRelease();
    if (m.middleReleased) MiddleRelease();
    event->accept();
}

void SceneInput::LeftRelease()
{
    MouseState& m = g_mouse;
    m.leftReleaseTick = g_eventTick;
    // Unsigned subtraction keeps the hold time right across a wrap of the clock.
    m.leftHoldMs = m.leftReleaseTick - m.leftPressTick;
    // Arms the object drag for the next left drag (see Move).
    g_pressArmed = 1;
    if (g_viewPanning) {
        g_viewPanning = 0;
        if (m.leftHoldMs >= kQuickClickMs) {
            CameraClearPressPoint();
        } else {
            // The fling runs from the current point back to the press. A pan 30 px to the right
            // flings x by -30.
            if (ReleaseIsFast(DistanceFrom(m.leftPressX, m.leftPressY), m.leftHoldMs))
                CameraFling(float(m.leftPressX - m.x), float(m.leftPressY - m.y));
            ClickCurrent();
        }
    }
    // Read before the cancel below, so the click rules still treat a grabbed group as dragged.
    const bool groupDragged = ClustDrag >= 0 || g_superDrag >= 0;
    // A group grabbed by a click never followed the mouse: let go, it stays
    // where it is, merges into nothing and pushes no neighbour aside.
    const bool dragBegun = g_leftDragBegun;
    g_leftDragBegun = 0;
    if (!dragBegun) {
        ClustDragCancel();
        g_superDrag = -1;
    }
    bool toggled = false;
    if (m.control) {
        // Control toggles the object only when the last move was not a drag.
        if (!m.leftDraggedPrev && ObjSelect >= 0 && !groupDragged) {
            ObjectToggleSelect(ObjSelect);
            toggled = true;
        }
    } else if (!m.shift && m.leftHoldMs < kLongHoldMs && !groupDragged) {
        ClickCurrent();
    }
    if (!toggled) {
        // Unless the release toggled a selection, the group tree sees the cursor and dropped
        // objects move.
        GroupTreeHover(QCursor::pos());
        ObjectMoveSelectedToDrop();
    }
    if (ClustDrag >= 0) {
        // Alt merges the dragged group into the group under the mouse, or with -1 when there is
        // none. A merge result replaces ClustDrag, so the drop moves the merged group, all within
        // one undo step.
        const int target = ClusterSelect >= 0 ? ClusterSelect : SclusterSelect >= 0 ? SclusterSelect : -1;
        UndoMacroBegin(QCoreApplication::translate("", "move group"));
        if (m.alt) {
            const int merged = ClusterMerge(ClustDrag, target);
            if (merged >= 0) ClustDrag = merged;
        }
        ClustDragDrop();
        UndoMacroEnd();
        ClusterInvalidateBounds();
    }
    if (g_superDrag >= 0) {
        ClusterInvalidateBounds();
        ClusterLogPosition(g_superDrag);
        g_superDrag = -1;
    }
    if (g_lassoActive) {
        // Ends the lasso and its undo macro.
        LassoClear();
        MainUncheckSelect();
        UndoMacroEnd();
    }
    if (GraphSelect >= 0 && m.shift) GroupPlotDragEnd();
    if (g_plotZoomActive) GroupPlotZoomEnd(g_mouseWorld);
    g_plotPointDrag = 0;
}

void SceneInput::RightRelease()
{
    MouseState& m = g_mouse;
    m.rightReleaseTick = g_eventTick;
    m.rightHoldMs = m.rightReleaseTick - m.rightPressTick;
    // Started before the temporary-window check, so a right click there also schedules the menu.
    // The double-click handler stops it.
    if (!m.rightDraggedPrev) StartSingleShot(m_contextMenuTimer);
    if (g_tmpWindowDrag) {
        g_tmpWindowDrag = 0;
        TmpWindowDragEnd();
        return;
    }
    // A right drag flings only when released within 170 ms and fast enough.
    if (m.rightHoldMs < kQuickClickMs && ReleaseIsFast(DistanceFrom(m.rightPressX, m.rightPressY), m.rightHoldMs))
        CameraFling(float(m.rightPressX - m.x), float(m.rightPressY - m.y));
    g_opt.viewMoving = 0;
    CameraClearPressPoint();
}

void SceneInput::MiddleRelease()
{
    MouseState& m = g_mouse;
    m.middleReleaseTick = g_eventTick;
    m.middleHoldMs = m.middleReleaseTick - m.middlePressTick;
    g_middleObject = -1;
    // In Qt's press, release, double, release order, this timer from the first release is stopped
    // by DoubleClick.
    if (!m.middleDraggedPrev) StartSingleShot(m_middleClickTimer);
    g_opt.viewMoving = 0;
}

void SceneInput::DoubleClick(QGraphicsSceneMouseEvent* event)
{
    PreEvent(event);
    MouseState& m = g_mouse;
    // The release that follows is swallowed, so no single-click action runs after the double
    // click.
    m_releaseEndsDouble = true;
    switch (event->button()) {
    case Qt::LeftButton:
        m.leftDouble = 1;
        // Renames only on an undragged, unmodified double click on a group name.
        if (!m.leftDraggedPrev && !AnyModifier() && ClusterNameSelect >= 0) MainRenameCurrentGroup();
        break;
    case Qt::RightButton:
        m.rightDouble = 1;
        StopSingleShot(m_contextMenuTimer);
        g_pressObject = ObjSelect;
        if (ClusterNameSelect < 0) {
            // On an object, moves it to the destination group. On a group name, the done state is
            // toggled instead.
            if (ObjSelect >= 0)
                ObjectSetClusterWithSpace(ObjSelect, g_destGroupIndex, true, true, g_destGroupProperty == g_groupByProperty);
        } else {
            ClusterChangeDoneState(ClusterNameSelect);
        }
        break;
    case Qt::MiddleButton:
        m.middleDouble = 1;
        StopSingleShot(m_middleClickTimer);
        break;
    default: break;
    }
    event->accept();
}

void SceneInput::MiddleClickTimeout()
{
    StopSingleShot(m_middleClickTimer);
    // The pick at timeout time is used, not g_middleObject, which the release already reset to -1.
    const int obj = ObjSelect;
    if (obj < 0) return;
    // Control adds the object to the temporary window. Without Alt the camera goes to the object;
    // with Alt it centres when fitted to all, otherwise it asks for a fit.
    if (g_mouse.control) {
        TmpWindowAddObject(obj);
        return;
    }
    if (!g_mouse.alt)
        CameraGoToObject(obj, false);
    else if (g_dOptions.fittedToAll)
        CameraCenterOnObject(obj);
    else
        g_camera.fitRequest = 1;
    ClickCurrent();
}

void SceneInput::ContextMenuTimeout()
{
    StopSingleShot(m_contextMenuTimer);
    if (g_mouse.rightDraggedPrev || !m_host.contextMenu) return;
    // Undoes RecordEvent's y flip. With viewport {0, 0, 800, 600}, GL y 500 goes back to 100.
    m_host.contextMenu(QPoint(g_mouse.x, m_host.viewport[1] + m_host.viewport[3] - g_mouse.y));
}

void SceneInput::Wheel(QGraphicsSceneWheelEvent* event)
{
    RecordEvent(event, m_host.viewport);
    event->accept();
    const MouseState& m = g_mouse;
    // The wheel does nothing while the middle button is held.
    if (m.middleDown) return;
    const float notches = WheelNotches(event->delta());
    if (m.control && !m.shift && (g_clusterPlotOn || g_dOptions.splitterOn)) {
        // A step the wheel does not count scales nothing.
        if (notches == 0) return;
        // Any nonzero step, even a fraction, scales by one full factor. One notch up then one down
        // leaves 1.1 * 0.9 = 0.99.
        const float factor = notches > 0 ? 1.1f : 0.9f;
        // No group goes where a scene cannot hold it (a resume would refuse it).
        if (!ClusterHomothetyFits(factor) || !CameraScale(factor)) return;
        UndoMacroBegin(QCoreApplication::translate("", "homothety"));
        UndoPushHomothety(factor);
        ClusterHomothety(factor);
        if (g_clusterPlotOn) ClusterPlotAxesScale(factor);
        ClusterInvalidateBounds();
        UndoMacroEnd();
        return;
    }
    // Any other wheel step is kept as notches for the camera update.
    g_mouse.wheel = notches;
}

void SceneInput::Key(QKeyEvent* event)
{
    static int packCounter = 0;
    const int key = event->key();
    printf("%c\n", key);
    // '=' counts up and 'M' counts down a counter that is only printed. Both rerun the fixed
    // packing, and Y resets the current view's projection.
    if (key == Qt::Key_Equal || key == Qt::Key_M) {
        packCounter += key == Qt::Key_Equal ? 1 : -1;
        printf("%d\n", packCounter);
        ClusterPackingFixed();
    } else if (key == Qt::Key_Y && g_port) {
        g_port->ResetProjection();
    }
    fflush(stdout);
}

// ---------------------------------------------------------------- the scene's overrides

SceneInput* GLDrawer::Input()
{
    // Built on first use. The Host points into this drawer's members, and the input is a QObject
    // child of the drawer, so it is deleted with it.
    if (!m_input) {
        SceneInput::Host host;
        host.viewport = m_sceneViewport;
        host.buffer = &m_buffer;
        host.newBuffer = [this](bool shift) { return NewBuffer(shift); };
        host.capturedPort = &m_capturedPort;
        host.moveCornerPort = &m_moveCornerPort;
        host.resizeCornerPort = &m_resizeCornerPort;
        host.rightPress = m_rightPress;
        host.contextMenu = [this](const QPoint& p) {
            // Menu requests are dropped when the drawer has no view.
            if (m_view) m_view->on_customContextMenuRequested(p);
        };
        m_input = new SceneInput(std::move(host), this);
    }
    return m_input;
}

void GLDrawer::PreEvent(QGraphicsSceneMouseEvent* event) { Input()->PreEvent(event); }

// Each handler leaves an event an item of the scene took to that item.
void GLDrawer::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class runs first so scene items can take the event. Only an event left unaccepted
    // reaches SceneInput.
    QGraphicsScene::mousePressEvent(event);
    if (!event->isAccepted()) Input()->Press(event);
}

void GLDrawer::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
    if (!event->isAccepted()) Input()->Move(event);
}

void GLDrawer::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (!event->isAccepted()) Input()->Release(event);
}

void GLDrawer::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseDoubleClickEvent(event);
    if (!event->isAccepted()) Input()->DoubleClick(event);
}

void GLDrawer::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    QGraphicsScene::wheelEvent(event);
    if (!event->isAccepted()) Input()->Wheel(event);
}

void GLDrawer::keyPressEvent(QKeyEvent* event)
{
    // Every key goes to the input before the base class, which still delivers it to the items.
    Input()->Key(event);
    QGraphicsScene::keyPressEvent(event);
}

void GLDrawer::keyReleaseEvent(QKeyEvent* event) { QGraphicsScene::keyReleaseEvent(event); }
