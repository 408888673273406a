// The scene's input handlers on synthetic scene events: the recorded state,
// the press rules in their order, releases, clicks and double clicks with
// their 100 ms timers on a real event loop, the middle button, the wheel,
// the keys and the context menu through the scripted modal path.
#include <QAction>
#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <QCursor>

#include "support/TestSupport.h"

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "ColorPicker/ColorButton.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/PropList.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "src/opengl/PickFixture.h"
#include "tomove/TempWindow.h"
#include "support/TreeProbe.h"

using namespace clustertest;
using namespace picktest;

namespace {

uint32_t s_now = 0;
// A clock the input code reads through g_inputClock; tests advance s_now by hand so hold times and
// speeds are exact.
uint32_t TestClock() { return s_now; }

// x, y, width and height of the GL viewport; y starts at 7, so the flip in Mouse has to include
// the offset.
constexpr int kViewport[4] = {0, 7, 400, 300};

// The two groups' plot shown and the mouse on the second group's panel.
void PlotPanelUnderMouse()
{
    plottest::SetValues("X", {"1", "2", "3", "4", "5", "6"});
    plottest::SetValues("Y", {"6", "5", "4", "3", "2", "1"});
    ASSERT_TRUE(GroupPlotShow("X", "Y", 0, 0));
    ASSERT_EQ(g_port->groupPlot->panels.size(), 2u);
    // Six objects get X and Y values; the plot shows one panel per group, and GraphSelect 1 puts
    // the pick on the second panel.
    GraphSelect = 1;
}

// One click case: modifiers, the state before, what must hold after.
struct ClickRow {
    // what names the case in failure output; set prepares picks and globals before the press;
    // check tells whether the expected state holds after it.
    const char* what;
    Qt::KeyboardModifiers mods;
    std::function<void()> set;
    std::function<bool()> check;
};

class Input : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        // Six objects, split three per group below.
        Start(6);
        g_dOptions = DOptions();
        g_dOptions.showMiniMap = false;
        g_currentObject = -1;
        g_inputClock = TestClock;
        // The clock starts at 1000 so press ticks are nonzero.
        s_now = 1000;
        cameratest::TopDown(0, 0, 200);
        CameraClearPressPoint();
        m_view = std::make_unique<PortClass>(g_objCount, 0, 0, 400, 300, nullptr);
        g_port = m_view.get();
        // A 400 by 300 view becomes the current view and its pointers are registered as live.
        PortLivePointersSet(g_port);
        // Group 0 holds objects 0 to 2, group 1 objects 3 to 5.
        for (int k = 0; k < 2; ++k) {
            ClusterClass* g = NewGroup(false, QString("G%1").arg(k));
            for (int s = 0; s < 3; ++s) {
                g->AddObject(3 * k + s, false, false, -1);
                g_objGroup[3 * k + s] = g->id;
            }
            // Group 0 is placed at x 0 and group 1 at x 100.
            g->Place(Vec3f(float(k) * 100, 0, 0), false, false);
        }
        g_mouseWorld = Vec3f(0, 0, 0);
        m_destIndex = g_destGroupIndex;
        // The destination group globals are kept here and put back in TearDown.
        m_destProperty = g_destGroupProperty;
        // The host points the input code at fixture members, so tests read back what the handlers
        // wrote.
        SceneInput::Host host;
        host.viewport = kViewport;
        host.buffer = &m_buffer;
        // newBuffer replaces any earlier buffer, records whether Shift was held at the press and
        // takes the current mouse position as its reference.
        host.newBuffer = [this](bool shift) {
            delete m_buffer;
            m_buffer = new MyBuffer();
            m_buffer->shiftAtPress = shift;
            m_buffer->refX = g_mouse.x;
            m_buffer->refY = g_mouse.y;
            return m_buffer;
        };
        host.capturedPort = &m_captured;
        host.moveCornerPort = &m_moveCorner;
        host.resizeCornerPort = &m_resizeCorner;
        host.rightPress = m_rightPress;
        // The context menu callback only records the point, so no real menu opens.
        host.contextMenu = [this](const QPoint& p) { m_menuPoints << p; };
        m_input = std::make_unique<SceneInput>(host);
        // Journal records and undo entries are counted from this mark on.
        Mark();
    }
    void TearDown() override
    {
        // The input goes first because its host points into this fixture's members.
        m_input.reset();
        delete m_buffer;
        g_destGroupIndex = m_destIndex;
        g_destGroupProperty = m_destProperty;
        g_port = nullptr;
        PortLivePointersSet(nullptr);
        // The current view and live pointers are cleared before the view they point to is
        // destroyed.
        m_view.reset();
        ClusterInvalidateBounds();
        clustertest::Test::TearDown();
    }

    // A mouse event at GL pixel (x, y) of the viewport.
    void Mouse(QEvent::Type type, Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButtons held = Qt::NoButton)
    {
        QGraphicsSceneMouseEvent e(type);
        // The GL y is turned into a scene y: 7 + 300 - y + 7 = 314 - y, so GL y 30 becomes scene y
        // 284, and the handler's flip gives 30 back.
        e.setScenePos(QPointF(x, kViewport[1] + kViewport[3] - y + kViewport[1]));
        e.setButton(button);
        // A press or double click holds its own button among the pressed ones.
        if (type == QEvent::GraphicsSceneMousePress || type == QEvent::GraphicsSceneMouseDoubleClick) held |= button;
        e.setButtons(held);
        e.setModifiers(mods);
        switch (type) {
        case QEvent::GraphicsSceneMousePress: m_input->Press(&e); break;
        case QEvent::GraphicsSceneMouseMove: m_input->Move(&e); break;
        case QEvent::GraphicsSceneMouseRelease: m_input->Release(&e); break;
        // Every other event type goes to DoubleClick.
        default: m_input->DoubleClick(&e); break;
        }
    }
    void Press(Qt::MouseButton b, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Mouse(QEvent::GraphicsSceneMousePress, b, x, y, m);
    }
    void Release(Qt::MouseButton b, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Mouse(QEvent::GraphicsSceneMouseRelease, b, x, y, m);
    }
    void Click(Qt::MouseButton b, int x, int y, uint32_t holdMs, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Press(b, x, y, m);
        // The hold time passes on the fake clock between press and release.
        s_now += holdMs;
        Release(b, x, y, m);
    }
    void Wheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::NoButton)
    {
        QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
        // Every wheel event comes at scene (50, 50).
        e.setScenePos(QPointF(50, 50));
        e.setDelta(delta);
        e.setModifiers(mods);
        e.setButtons(held);
        m_input->Wheel(&e);
    }
    // Counts selected objects with indices from from to to - 1.
    static int SelectedIn(int from, int to)
    {
        int n = 0;
        for (int i = from; i < to; ++i) n += g_objSelected[i] ? 1 : 0;
        return n;
    }

    cameratest::SavedSceneState m_scene;
    SavedPickState m_pick;
    std::unique_ptr<PortClass> m_view;
    std::unique_ptr<SceneInput> m_input;
    MyBuffer* m_buffer = nullptr;
    PortClass* m_captured = nullptr;
    PortClass* m_moveCorner = nullptr;
    PortClass* m_resizeCorner = nullptr;
    // Written through the host's rightPress pointer.
    float m_rightPress[2] = {0, 0};
    QList<QPoint> m_menuPoints;
    int m_destIndex = -1;
    QString m_destProperty;
};

TEST_F(Input, PositionIsFlippedAndDeltasFollowTheScreen)
{
    // Scene y 50 over a viewport from y 7, 300 high: 7 + 300 - (50 - 7) = 264.
    QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMouseMove);
    e.setScenePos(QPointF(10, 50));
    e.setModifiers(Qt::ShiftModifier | Qt::AltModifier);
    m_input->Move(&e);
    EXPECT_EQ(g_mouse.x, 10);
    EXPECT_EQ(g_mouse.y, 264);
    EXPECT_EQ(g_mouse.shift, 1);
    EXPECT_EQ(g_mouse.alt, 1);
    EXPECT_EQ(g_mouse.control, 0);
    EXPECT_EQ(g_mouse.fresh, 1);
    // A move marks the mouse fresh and requests a redraw.
    EXPECT_TRUE(g_needRedraw);
    // Down the screen and right: positive dx and dy.
    e.setScenePos(QPointF(15, 60));
    m_input->Move(&e);
    // Scene (10, 50) to (15, 60) gives dx 5 and dy 10, the screen's direction, while GL y falls
    // from 264 to 254; the old GL y is kept in prevY.
    EXPECT_EQ(g_mouse.dx, 5);
    EXPECT_EQ(g_mouse.dy, 10);
    EXPECT_EQ(g_mouse.prevY, 264);
}

TEST_F(Input, LeftPressRulesInOrder)
{
    // The rows follow the press rules in order; each sets only the picks its rule looks at.
    const ClickRow rows[] = {
        {"Alt over a group starts its drag before the rules", Qt::AltModifier,
         [] {
             ClusterSelect = 0;
             // Alt with a group and an object under the mouse grabs group 0 and records no pressed
             // object.
             ObjSelect = 1;
         },
         [] { return ClustDrag == 0 && g_pressObject == -1; }},
        {"Shift on the minimap", Qt::ShiftModifier, [] { g_minimapHover = 1; },
         [] { return g_minimapDrag == 1 && g_mouse.grabX == 20 - g_minimapRectPtr[0] && !g_viewPanning; }},
        {"Shift on the pad", Qt::ShiftModifier, [] { g_padHover = 1; },
         [] { return g_padDrag == 1 && g_mouse.grabY == 30 - g_padRectPtr[1]; }},
        {"Shift with nothing under the mouse inverts the group's selection", Qt::ShiftModifier,
         [] { ClusterSelect = 1; }, [] { return SelectedIn(3, 6) == 3 && SelectedIn(0, 3) == 0; }},
        {"Shift inverts the group of the handle first", Qt::ShiftModifier,
         [] {
             ClusterSelect = 1;
             ClusterHandleSelect = 0;
         },
         [] { return SelectedIn(0, 3) == 3 && SelectedIn(3, 6) == 0; }},
        {"move corner", Qt::NoModifier, [this] { m_moveCorner = g_port; },
         [this] { return m_captured == g_port && g_portMoveMode == 1 && g_portGrab[0] == 20 - g_port->x; }},
        {"resize corner", Qt::NoModifier, [this] { m_resizeCorner = g_port; },
         [this] { return m_captured == g_port && g_portMoveMode == 0; }},
        {"Shift on a plot panel drags it", Qt::ShiftModifier,
         [] {
             PlotPanelUnderMouse();
             ObjSelect = 1;
         },
         [] { return g_port->groupPlot->draggedPanel == 1 && !g_plotZoomActive; }},
        {"Shift on a plot panel's body drags it, though a group lies under it", Qt::ShiftModifier,
         [] {
             PlotPanelUnderMouse();
             ClusterSelect = 1;
         },
         [] { return g_port->groupPlot->draggedPanel == 1 && SelectedIn(0, 6) == 0; }},
        {"Alt on a plot panel draws a zoom rectangle", Qt::AltModifier, [] { PlotPanelUnderMouse(); },
         [] {
             // Alt on panel 1 starts a zoom rectangle and a point drag on it and drags no panel.
             return g_plotZoomActive && g_port->groupPlot->zoomPanel == 1 && g_plotPointDrag == 1 &&
                    g_port->groupPlot->draggedPanel == -1;
         }},
        {"a plain press on a plot panel neither drags nor pans", Qt::NoModifier, [] { PlotPanelUnderMouse(); },
         [] {
             // A plain press on a panel starts nothing: no panel drag, no zoom, no group drag and
             // no pan.
             return g_port->groupPlot->draggedPanel == -1 && !g_plotZoomActive && ClustDrag < 0 && !g_viewPanning;
         }},
        {"a group's handle", Qt::NoModifier,
         [] {
             ClusterHandleSelect = 1;
             ClusterSelect = 0;
         },
         [] { return ClustDrag == 1 && g_superDrag == -1; }},
        {"a group's name", Qt::NoModifier,
         [] {
             ClusterNameSelect = 1;
             ClusterSelect = 0;
         },
         [] { return ClustDrag == 1; }},
        {"a group's empty area", Qt::NoModifier, [] { ClusterSelect = 1; }, [] { return ClustDrag == 1; }},
        {"an object in a group drags nothing yet", Qt::NoModifier,
         [] {
             ClusterSelect = 1;
             // An object inside a group starts no drag; the object is only recorded as pressed.
             ObjSelect = 4;
         },
         [] { return ClustDrag == -1 && g_pressObject == 4 && !g_viewPanning; }},
        {"a super group's empty area", Qt::NoModifier,
         [] {
             G(1)->isSuper = true;
             // Group 1 marked super and picked as a super group: the drag starts and g_superDrag
             // names it.
             SclusterSelect = 1;
         },
         [] { return ClustDrag == 1 && g_superDrag == 1; }},
        {"Control and Alt on a name hide the group", Qt::ControlModifier | Qt::AltModifier,
         [] { ClusterNameSelect = 1; }, [] { return G(1)->hidden && ClustDrag == -1; }},
        {"Shift on an object selects the range from the current object", Qt::ShiftModifier,
         [] {
             g_currentObject = 3;
             // From current object 3 to object 5 selects 3..5, all of group 1, and nothing of
             // group 0.
             ObjSelect = 5;
         },
         [] { return SelectedIn(0, 3) == 0 && SelectedIn(3, 6) == 3; }},
        {"a plain press on nothing starts the pan", Qt::NoModifier, [] {},
         [] { return g_viewPanning == 1 && g_panAnchor.x < 1e20f && ClustDrag == -1; }},
        {"Control on nothing does not pan", Qt::ControlModifier, [] {},
         [] { return !g_viewPanning && g_panAnchor.x > 1e20f; }},
    };
    for (const ClickRow& r : rows) {
        SavedPickState::Reset();
        PortLivePointersSet(g_port);
        ClustDrag = -1;
        m_captured = m_moveCorner = m_resizeCorner = nullptr;
        g_currentObject = -1;
        for (int i = 0; i < g_objCount; ++i) g_objSelected[i] = g_objHidden[i] = 0;
        G(1)->hidden = false;
        G(1)->isSuper = false;
        G(0)->dragging = G(1)->dragging = false;
        CameraClearPressPoint();
        g_port->groupPlot->draggedPanel = -1;
        g_plotZoomActive = false;
        // Each row starts from cleared picks, drags, selection, hidden flags and plot state, so no
        // row sees another's effects.
        g_plotPointDrag = 0;
        r.set();
        // Every row presses at GL (20, 30); the grab offsets in the checks are measured from
        // there.
        Press(Qt::LeftButton, 20, 30, r.mods);
        EXPECT_TRUE(r.check()) << r.what;
        EXPECT_EQ(g_mouse.leftPressX, 20) << r.what;
        // Whatever the rule, the press position and its tick are recorded.
        EXPECT_EQ(g_mouse.leftPressTick, s_now) << r.what;
        ClusterDragEnd(G(0));
        // Any drag a row started is ended before the next row.
        ClusterDragEnd(G(1));
    }
}

TEST_F(Input, QuickLeftClicksOnEmptySpace)
{
    struct Row {
        const char* what;
        uint32_t holdMs;
        int moveX;
        bool fling;
    };
    // 10 pixels in 100 ms is 0.1 px/ms; 1 pixel in 169 ms is 0.006.
    const Row rows[] = {
        {"no movement never flings", 100, 0, false},
        {"a quick throw", 100, 10, true},
        {"a slow nudge still faster than 0.001 px/ms", 169, 1, true},
        {"a 0 ms click without movement", 0, 0, false},
        {"a 0 ms click with movement", 0, 3, true},
    };
    for (const Row& r : rows) {
        // A fling speed of -1 means no fling yet.
        g_camera.flingSpeed = -1;
        g_currentObject = 2;
        // With a current object set, a press on empty space starts the pan.
        Press(Qt::LeftButton, 50, 50);
        ASSERT_EQ(g_viewPanning, 1) << r.what;
        s_now += r.holdMs;
        Release(Qt::LeftButton, 50 + r.moveX, 50);
        // A fling is a positive speed; every release drops the current object, ends the pan and
        // records the hold time.
        EXPECT_EQ(g_camera.flingSpeed > 0, r.fling) << r.what;
        EXPECT_EQ(g_currentObject, -1) << r.what;
        EXPECT_EQ(g_viewPanning, 0) << r.what;
        EXPECT_EQ(g_mouse.leftHoldMs, r.holdMs) << r.what;
    }
    // A pan held 170 ms or more lets the plane go without a fling.
    g_camera.flingSpeed = -1;
    // 170 ms is past the fling window whatever the move; the pan anchor goes back to its unset
    // value above 1e20.
    Click(Qt::LeftButton, 50, 50, 170);
    EXPECT_LE(g_camera.flingSpeed, 0);
    EXPECT_GT(g_panAnchor.x, 1e20f);
}

TEST_F(Input, LeftReleaseOnObjects)
{
    // Under 1000 ms the object becomes current; held longer nothing changes.
    ObjSelect = 4;
    ClusterSelect = 1;
    Click(Qt::LeftButton, 50, 50, 999);
    EXPECT_EQ(g_currentObject, 4);
    ObjSelect = 5;
    Click(Qt::LeftButton, 50, 50, 1000);
    EXPECT_EQ(g_currentObject, 4);
    // The press is still armed after the long release; the drag below clears it.
    EXPECT_EQ(g_pressArmed, 1);

    // Control toggles the selection of an object that was not dragged; the
    // group tree under the pointer gives no drop target then.
    TreeProbe tree;
    tree.Open();
    const QModelIndex firstRow = g_groupTreeView->model()->index(0, 0);
    ASSERT_EQ(firstRow.data().toString(), "G0");
    // The group tree is opened and the cursor put on its first row, G0, so a release that dropped
    // would find a target there.
    QCursor::setPos(g_groupTreeView->viewport()->mapToGlobal(g_groupTreeView->visualRect(firstRow).center()));
    Click(Qt::LeftButton, 50, 50, 10, Qt::ControlModifier);
    EXPECT_EQ(g_objSelected[5], 1);
    EXPECT_EQ(g_objGroup[5], 1);
    Click(Qt::LeftButton, 50, 50, 10, Qt::ControlModifier);
    // Two Control clicks on object 5 select it and then deselect it, and it stays in group 1
    // though the cursor is over G0's row.
    EXPECT_EQ(g_objSelected[5], 0);

    // A left drag after a release drags the object pressed on.
    Press(Qt::LeftButton, 50, 50);
    // A 30 px move with the left button held turns the armed press into a drag of object 5.
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 80, 50, Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(g_dragObject, 5);
    EXPECT_EQ(g_pressArmed, 0);
    Release(Qt::LeftButton, 80, 50);
    EXPECT_EQ(g_objGroup[5], 0) << "dropped on the tree's row";
}

TEST_F(Input, GroupDragEndsInsideOneUndoMacro)
{
    G(1)->Place(Vec3f(100, 0, 0), false, false);
    // Group 1 is placed again at x 100 and the mark set after it, so only the drag is journalled.
    Mark();
    ClusterHandleSelect = 1;
    Press(Qt::LeftButton, 50, 50);
    ASSERT_EQ(ClustDrag, 1);
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 90, 50, Qt::NoModifier, Qt::LeftButton);
    G(1)->position = Vec3f(150, 40, 0);  // where the frames dragged it
    ClusterHandleSelect = -1;
    // At the release no group lies under the mouse.
    ClusterSelect = -1;
    s_now += 300;
    Release(Qt::LeftButton, 90, 50);
    EXPECT_EQ(ClustDrag, -1);
    const QStringList entries = UndoEntries();
    // The whole drag ends in exactly one undo entry, a move group, together with a CLUSTER_MOVE
    // record.
    ASSERT_EQ(entries.size(), 1) << entries.join(" | ").toStdString();
    EXPECT_TRUE(entries[0].startsWith("move group[")) << entries[0].toStdString();
    EXPECT_TRUE(Records().join(" ").contains("CLUSTER_MOVE"));

    // With Alt the group dropped on another merges into it, in the same macro.
    Mark();
    ClusterHandleSelect = 1;
    Press(Qt::LeftButton, 50, 50);
    ASSERT_EQ(ClustDrag, 1);
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 10, 50, Qt::AltModifier, Qt::LeftButton);
    ClusterHandleSelect = -1;
    ClusterSelect = 0;
    // The drag goes left over group 0 with Alt held, and group 0 is picked at the release.
    Release(Qt::LeftButton, 10, 50, Qt::AltModifier);
    EXPECT_EQ(ClustDrag, -1);
    EXPECT_EQ(G(1)->memberCount, -1);
    // Group 1 is gone (memberCount -1) and group 0 holds all six objects, the merge part of the
    // single move entry.
    EXPECT_EQ(G(0)->memberCount, 6);
    ASSERT_EQ(UndoEntries().size(), 1);
    EXPECT_TRUE(UndoEntries()[0].startsWith("move group[merge group")) << UndoEntries()[0].toStdString();
}

// A press on a group that the mouse leaves within the platform's drag
// distance is a click, whatever grabbed the group: released, the group stays
// where it is, merges into nothing and pushes no neighbour aside (here one
// touching it on the right, which a drop would push); nothing is journalled
// and no undo step is made.
TEST_F(Input, AClickOnAGroupMovesNothing)
{
    // Group 1 is placed one content width to the right of group 0, so the two touch.
    G(1)->Place(Vec3f(G(0)->position.x + G(1)->contentBox.Width(), 0, 0), false, false);
    const Vec3f at[2] = {G(0)->position, G(1)->position};
    // One pixel less than the platform's drag distance keeps the move a click.
    const int within = QApplication::startDragDistance() - 1;
    struct Row {
        const char* what;
        Qt::KeyboardModifiers mods;
        std::function<void()> set;
    };
    const Row rows[] = {
        {"its handle", Qt::NoModifier, [] { ClusterHandleSelect = 0; }},
        {"its name", Qt::NoModifier, [] { ClusterNameSelect = 0; }},
        {"its empty area", Qt::NoModifier, [] { ClusterSelect = 0; }},
        {"a super group's empty area", Qt::NoModifier,
         [] {
             G(0)->isSuper = true;
             SclusterSelect = 0;
         }},
        {"Alt over it, another group under it at the release", Qt::AltModifier, [] { ClusterSelect = 0; }},
    };
    for (const Row& r : rows) {
        SavedPickState::Reset();
        r.set();
        // The mark follows set, so the press and what comes after are all that could be
        // journalled.
        Mark();
        Press(Qt::LeftButton, 50, 50, r.mods);
        // Each row's press grabs group 0.
        ASSERT_EQ(ClustDrag, 0) << r.what;
        Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 50 + within, 50, r.mods, Qt::LeftButton);
        // Group 1 is picked at the release, the group a drop would merge into or push aside.
        ClusterSelect = 1;
        s_now += 300;
        Release(Qt::LeftButton, 50 + within, 50, r.mods);
        EXPECT_EQ(ClustDrag, -1) << r.what;
        EXPECT_EQ(g_superDrag, -1) << r.what;
        EXPECT_FALSE(G(0)->dragging) << r.what;
        // dragStartPos is back at kNoPosition: no drag start is left behind.
        EXPECT_EQ(G(0)->dragStartPos, kNoPosition) << r.what;
        EXPECT_EQ(G(0)->memberCount, 3) << r.what;
        EXPECT_EQ(G(0)->position, at[0]) << r.what;
        EXPECT_EQ(G(1)->position, at[1]) << r.what;
        EXPECT_FALSE(G(1)->animating) << r.what;
        EXPECT_TRUE(Records().isEmpty()) << r.what << ": " << Records().join(" | ").toStdString();
        EXPECT_TRUE(UndoEntries().isEmpty()) << r.what << ": " << UndoEntries().join(" | ").toStdString();
        // The super flag is cleared for the next row.
        G(0)->isSuper = false;
    }
}

TEST_F(Input, RightClickOpensTheMenuAfter100MsUnlessDoubleClicked)
{
    Click(Qt::RightButton, 40, 60, 20);
    EXPECT_TRUE(m_input->ContextMenuPending());
    // A 20 ms right click only starts the menu timer.
    EXPECT_TRUE(m_menuPoints.isEmpty());
    // The real event loop runs until the 100 ms timer fires and the callback records the point.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_input->ContextMenuPending(); }, 10000));
    // Back to view coordinates: 7 + 300 - 60.
    EXPECT_EQ(m_menuPoints, QList<QPoint>{QPoint(40, 247)});

    // A right double click within the 100 ms cancels the menu and sends the
    // object to the destination group.
    m_menuPoints.clear();
    g_destGroupIndex = 1;
    g_destGroupProperty = g_groupByProperty;
    // Destination group 1 under the current grouping property; object 1 lies in group 0.
    ObjSelect = 1;
    Click(Qt::RightButton, 40, 60, 20);
    Mouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::RightButton, 40, 60);
    Release(Qt::RightButton, 40, 60);  // the release after the double click does nothing
    EXPECT_FALSE(m_input->ContextMenuPending());  // no timer left to open it
    EXPECT_TRUE(m_menuPoints.isEmpty());
    // The double click moved object 1 into group 1.
    EXPECT_EQ(g_objGroup[1], 1);

    // On a name it toggles the group's done mark instead.
    ClusterNameSelect = 0;
    Mouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::RightButton, 40, 60);
    // With group 0's name picked, the right double click sets its done mark to 1.
    EXPECT_EQ(G(0)->done, 1);

    // A right drag opens no menu.
    Press(Qt::RightButton, 40, 60);
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 80, 60, Qt::NoModifier, Qt::RightButton);
    Release(Qt::RightButton, 80, 60);
    // A 40 px right drag: its release starts no menu timer.
    EXPECT_FALSE(m_input->ContextMenuPending());

    // A left double click on a name renames the group (one "New name?"
    // prompt); its release does nothing, also after a move.
    SirelMain window;
    ModalScript::ClearShown();
    // A main window and one queued answer, Renamed, for the name prompt.
    ModalScript::QueueText("Renamed");
    ClusterNameSelect = 0;
    Press(Qt::LeftButton, 40, 60);
    Release(Qt::LeftButton, 40, 60);
    Mouse(QEvent::GraphicsSceneMouseDoubleClick, Qt::LeftButton, 40, 60);
    g_currentObject = 3;
    ObjSelect = 4;
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 41, 60, Qt::NoModifier, Qt::LeftButton);
    // After the double click, object 4 is picked and the mouse moves 1 px with the left button
    // held; the release neither makes it current nor opens a second prompt.
    Release(Qt::LeftButton, 41, 60);
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(G(0)->shortName, "Renamed");
    EXPECT_EQ(g_currentObject, 3);
}

TEST_F(Input, MiddleClicksAndDrags)
{
    const ClickRow rows[] = {
        {"Control only adds the object to the temporary window", Qt::ControlModifier, [] {},
         [] { return g_port->tmpWindow->count == 1 && g_currentObject == -1; }},
        {"a plain click flies to the object and makes it current", Qt::NoModifier, [] {},
         [] { return g_camera.animStep <= 40 && g_currentObject == 4; }},
        {"Alt before a fit to all frames the whole scene", Qt::AltModifier,
         [] { g_dOptions.fittedToAll = 0; }, [] { return g_camera.fitRequest == 1 && g_currentObject == 4; }},
        {"Alt after a fit to all centres the object", Qt::AltModifier,
         [] {
             g_dOptions.fittedToAll = 1;
             g_camera.fitRequest = 0;
         },
         [] {
             // Alt after a fit to all keeps the fit request at 0 and centres the camera on the
             // middle of object 4's box, which must not be empty.
             const Box3f cell = G(1)->ObjectBox(4);
             return g_camera.fitRequest == 0 && std::abs(g_camera.center.x - (cell.minX + cell.maxX) / 2) < 1e-3 &&
                    !cell.IsEmpty();
         }},
    };
    for (const ClickRow& r : rows) {
        cameratest::TopDown(0, 0, 200);
        g_camera.fitRequest = 0;
        g_currentObject = -1;
        // Each row starts again from the top-down camera, no fit request, no current object and
        // object 4 picked.
        ObjSelect = 4;
        r.set();
        // A 30 ms middle click arms the 100 ms timer; the row's action runs when it fires.
        Click(Qt::MiddleButton, 40, 60, 30, r.mods);
        EXPECT_TRUE(m_input->MiddleClickPending()) << r.what;
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_input->MiddleClickPending(); }, 10000)) << r.what;
        EXPECT_TRUE(r.check()) << r.what;
    }

    // A middle drag arms one rotation of the object pressed on.
    ObjSelect = 2;
    Press(Qt::MiddleButton, 40, 60);
    ASSERT_NE(m_buffer, nullptr);
    Mouse(QEvent::GraphicsSceneMouseMove, Qt::NoButton, 60, 60, Qt::NoModifier, Qt::MiddleButton);
    EXPECT_EQ(m_buffer->pending, 1);
    // The middle press creates the rotation buffer; a 20 px move arms one pending turn of object
    // 2.
    EXPECT_EQ(m_buffer->object, 2);
    Release(Qt::MiddleButton, 60, 60);
    EXPECT_EQ(m_buffer, nullptr);
    // The release deletes the buffer, seen here as null, and clears the middle object.
    EXPECT_EQ(g_middleObject, -1);
    EXPECT_FALSE(m_input->MiddleClickPending());  // a drag is no click
}

TEST_F(Input, WheelNotches)
{
    struct Row {
        int delta;
        float notches;
    };
    // Most rows are delta / 120 notches (800 / 120, 15 / 120 = 0.125); the table also pins the
    // values expected for 960, -960 and 0.
    const Row rows[] = {{120, 1}, {-120, -1}, {960, 0}, {800, 800.0f / 120}, {-960, -8}, {15, 0.125f}, {0, 0}};
    for (const Row& r : rows) {
        // 99 makes the write visible even where the expected value is 0.
        g_mouse.wheel = 99;
        Wheel(r.delta);
        EXPECT_FLOAT_EQ(g_mouse.wheel, r.notches) << r.delta;
        // WheelNotches gives the same value without an event.
        EXPECT_FLOAT_EQ(WheelNotches(r.delta), r.notches) << r.delta;
    }
    g_mouse.wheel = 0;
    Wheel(120, Qt::NoModifier, Qt::MiddleButton);
    // With the middle button held the wheel records no notch.
    EXPECT_EQ(g_mouse.wheel, 0);
}

TEST_F(Input, ControlWheelScalesTheLayoutOnlyWhenTheCameraAccepts)
{
    g_clusterPlotOn = true;
    G(0)->Place(Vec3f(10, 20, 0), false, false);
    const AxisRecord axes[2] = {g_axes[0], g_axes[1]};
    g_axes[0].length = 10;
    g_axes[0].origin = Vec3f(-5, 20, 0);
    // In the cluster plot, group 0 at (10, 20) and two axes of lengths 10 and 30, the first
    // starting at (-5, 20).
    g_axes[1].length = 30;
    Mark();
    // One Control notch scales the layout by 1.1 about the origin, x 10 to 11 and y 20 to 22, and
    // moves the eye from z 200 to 220.
    CapturedStdout([this] { Wheel(120, Qt::ControlModifier); });
    EXPECT_NEAR(G(0)->position.x, 11, 1e-4);
    EXPECT_NEAR(g_camera.eye.z, 220, 1e-3);
    ASSERT_EQ(UndoEntries().size(), 1);
    // The whole step is one homothety undo entry.
    EXPECT_TRUE(UndoEntries()[0].startsWith("homothety")) << UndoEntries()[0].toStdString();
    // The plot's axes scale with the layout.
    EXPECT_NEAR(g_axes[0].length, 11, 1e-4);
    // The axes scale alike: (-5, 20) × 1.1 = (-5.5, 22), lengths 10 to 11 and 30 to 33.
    EXPECT_NEAR(g_axes[0].origin.x, -5.5, 1e-4);
    EXPECT_NEAR(g_axes[0].origin.y, 22, 1e-4);
    EXPECT_NEAR(g_axes[1].length, 33, 1e-4);
    // The notch is used by the scaling and not left for a zoom.
    EXPECT_EQ(g_mouse.wheel, 0);

    // The camera refuses: nothing scaled, nothing recorded.
    Mark();
    // With the eye at z 9500 the camera refuses the step.
    cameratest::TopDown(0, 0, 9500);
    Wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(G(0)->position.x, 11, 1e-4);
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_NEAR(g_axes[0].length, 11, 1e-4);

    // A group it would put beyond what a scene holds (and a resume refuses):
    // nothing scaled, nothing recorded.
    cameratest::TopDown(0, 0, 200);
    // 9.5e6 × 1.1 = 1.045e7 lies beyond what a scene holds, so the step is refused and the eye
    // stays at 200.
    G(0)->Place(Vec3f(9.5e6f, 20, 0), false, false);
    Mark();
    Wheel(120, Qt::ControlModifier);
    EXPECT_EQ(G(0)->position.x, 9.5e6f);
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_NEAR(g_camera.eye.z, 200, 1e-3);
    G(0)->Place(Vec3f(11, 22, 0), false, false);
    g_axes[0] = axes[0];
    // Group and axes are put back before the last case.
    g_axes[1] = axes[1];

    // Outside the cluster plot and split mode Control only zooms.
    g_clusterPlotOn = false;
    Wheel(-120, Qt::ControlModifier);
    // Outside the plot the Control notch is only recorded, -1 for this delta, for the zoom.
    EXPECT_EQ(g_mouse.wheel, -1);
    EXPECT_NEAR(G(0)->position.x, 11, 1e-4);
}

TEST_F(Input, Keys)
{
    g_port->camera.fitRequest = 0;
    QKeyEvent y(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
    const QString out = CapturedStdout([&] { m_input->Key(&y); });
    EXPECT_EQ(out, "Y\n");
    // The y key prints Y and sets the current view's fit request.
    EXPECT_EQ(g_port->camera.fitRequest, 1);

    g_dOptions.noGroupAnim = g_dOptions.noAnim = true;
    // Animations are off so the packing moves group 0 at once from its far place at (500, 500).
    G(0)->Place(Vec3f(500, 500, 0), false, false);
    QKeyEvent pack(QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier, "=");
    const QString packed = CapturedStdout([&] { m_input->Key(&pack); });
    // The output starts with the key itself.
    EXPECT_TRUE(packed.startsWith("=\n")) << packed.toStdString();
    EXPECT_NE(G(0)->position.x, 500);  // the fixed-group packing moved it
}

class ContextMenu : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        // The main window owns the named actions the menu looks up by object name.
        m_window = std::make_unique<SirelMain>();
        for (const char* name :
             {"actionMove_Molecule", "actionProtect_flag", "actionDelete_Molecule", "actionMolecule_animations",
              "actionBackground_color", "actionZoom_In_Out", "actionSubGroup_by_Similarity",
              "actionSubGroup_by_String", "actionFix_unfix", "actionHide_Cluster", "actionDelete_Cluster",
              "actionCompact", "actionSet_as_Destination_Cluster"}) {
            // The text is the name without its six-letter "action" prefix.
            auto* a = new QAction(QString(name).mid(6), m_window.get());
            a->setObjectName(name);
        }
        g_objAttribs[0]["A&B"] = "x";
        g_objAttribs[3]["A&B"] = "y";
        PropListAdd("A&B", true);
        // Objects 0 and 3 get values x and y of A&B; A&B and Mass are listed so the SubGroup by
        // submenu shows both.
        PropListAdd("Mass", true);
    }
    void TearDown() override
    {
        m_window.reset();
        Input::TearDown();
    }
    // Opens the menu; the texts of its entries in order ("-" a separator,
    // "name>" a submenu, "name=colour" the colour button).
    QStringList Open(const QString& choose = QString())
    {
        QStringList seen;
        ModalScript::Answer a;
        // The answer accepts the menu only when a choice is given, choosing the entry with that
        // text.
        a.accepted = !choose.isEmpty();
        a.text = choose;
        // The callback lists the menu as shown: its title, then each entry as "-", as a submenu's
        // title with its texts, as the colour button's name and ARGB colour, or as the action's
        // object name.
        a.menu = [&seen](QMenu* menu) {
            seen << menu->title();
            for (QAction* x : menu->actions()) {
                if (x->isSeparator())
                    seen << "-";
                else if (x->menu())
                    seen << x->menu()->title() + ">" + [x] {
                        QStringList inner;
                        for (QAction* i : x->menu()->actions()) inner << i->text();
                        return inner.join(",");
                    }();
                else if (auto* w = qobject_cast<QWidgetAction*>(x)) {
                    auto* b = qobject_cast<QSint::ColorButton*>(w->defaultWidget());
                    seen << x->text() + "=" + (b ? b->objectName() + " " + b->color().name(QColor::HexArgb) : "?");
                } else
                    seen << x->objectName();
            }
        };
        ModalScript::Queue(a);
        // The request at (10, 10) goes through the scripted modal path, which calls the callback
        // with the built menu.
        m_graphics.on_customContextMenuRequested(QPoint(10, 10));
        return seen;
    }

    std::unique_ptr<SirelMain> m_window;
    GraphicsView m_graphics;
};

TEST_F(ContextMenu, ContentsBySituation)
{
    G(1)->colour[0] = 1;
    G(1)->colour[1] = 0.5f;
    G(1)->colour[2] = 0;
    // Group 1 orange (1, 0.5, 0) and a black background: the colour button reads #ffff8000 over a
    // group and #ff000000 over nothing.
    g_dOptions.backColor[0] = g_dOptions.backColor[1] = g_dOptions.backColor[2] = 0;
    const QString colour = "Cluster Color=colorbutton ";
    const QString subGroupBy = "SubGroup by>A&B,Mass";
    struct Row {
        const char* what;
        std::function<void()> set;
        QStringList entries;
    };
    const Row rows[] = {
        {"an object in a group",
         [] {
             ObjSelect = 4;
             ClusterSelect = 1;
         },
         {"ContextMenu", colour + "#ffff8000", "actionMove_Molecule", "actionProtect_flag", "actionDelete_Molecule",
          "actionMolecule_animations", "-", "-", "actionSubGroup_by_Similarity", "actionSubGroup_by_String",
          subGroupBy, "actionFix_unfix", "actionHide_Cluster", "actionDelete_Cluster", "actionCompact",
          "actionSet_as_Destination_Cluster"}},
        {"nothing: the background's colour", [] {},
         {"ContextMenu", colour + "#ff000000", "-", "actionBackground_color", "actionZoom_In_Out",
          "actionSet_as_Destination_Cluster"}},
        {"a group's handle counts as the group",
         [] { ClusterHandleSelect = 1; },
         {"ContextMenu", colour + "#ffff8000", "-", "actionBackground_color", "actionZoom_In_Out", "-",
          "actionSubGroup_by_Similarity", "actionSubGroup_by_String", subGroupBy, "actionFix_unfix",
          "actionHide_Cluster", "actionDelete_Cluster", "actionCompact", "actionSet_as_Destination_Cluster"}},
        {"a super group: its four group actions move last",
         [] {
             SclusterSelect = 1;
             g_rootInnerCluster = G(1)->innerGroup ? G(1)->innerGroup : G(0);
         },
         {"ContextMenu", colour + "#ffff8000", "-", "actionBackground_color", "actionZoom_In_Out", "-",
          "actionSubGroup_by_Similarity", "actionSubGroup_by_String", subGroupBy, "-", "actionFix_unfix",
          "actionHide_Cluster", "actionDelete_Cluster", "actionCompact", "actionSet_as_Destination_Cluster"}},
    };
    for (const Row& r : rows) {
        SavedPickState::Reset();
        r.set();
        EXPECT_EQ(Open(), r.entries) << r.what;
        EXPECT_EQ(ClusterSelect, -1) << r.what;
        EXPECT_EQ(SclusterSelect, -1) << r.what;
        EXPECT_EQ(g_popupOpen, 0) << r.what;
        // After each menu the picks are cleared and neither the pause nor the menu-open mark is
        // left set.
        EXPECT_EQ(g_mouse.contextMenuOpen, 0) << r.what;
    }

    // Not over a plot panel, with a modifier or after a right drag.
    const std::function<void()> blockers[] = {[] { GraphSelect = 0; }, [] { g_mouse.alt = 1; },
                                              [] { g_mouse.rightDraggedPrev = 1; }};
    // Each blocker alone keeps the menu from opening: nothing passes through the modal script.
    for (const auto& block : blockers) {
        SavedPickState::Reset();
        g_mouse = MouseState();
        block();
        ModalScript::ClearShown();
        Open();
        EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
        ModalScript::Enable();
    }
}

TEST_F(ContextMenu, SubGroupByAPropertyWithAnAmpersand)
{
    ObjSelect = 4;
    ClusterSelect = 0;
    // Group 0 is picked; the answer chooses the submenu entry whose text is A&B.
    Open("A&B");
    QStringList popups;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::InfoPopup) popups << s.text;
    // One info popup, carrying the property name with its ampersand intact.
    EXPECT_EQ(popups, QStringList{"A&B"});
    // Group 0 was split by the property's values: object 0 sits in a
    // sub-group named after its value.
    const ClusterClass* g = G(g_objGroup[0]);
    // Object 0's group is now named after its value, x, and has a parent.
    EXPECT_EQ(g->shortName, "x");
    EXPECT_GE(g->parentId, 0);
}

TEST_F(ContextMenu, SelectedColourGoesToTheGroupTheSuperGroupOrTheBackground)
{
    ClusterSelect = 0;
    // With group 0 picked, red goes to that group.
    m_graphics.on_SelectColor(QColor(255, 0, 0));
    EXPECT_FLOAT_EQ(G(0)->colour[0], 1);
    EXPECT_FLOAT_EQ(G(0)->colour[1], 0);

    // With the base grouping shown its home group takes the colour too.
    ClusterSaveHome();
    // Home clusters are saved and the base grouping shown.
    g_baseGroupingShown = 1;
    m_graphics.on_SelectColor(QColor(0, 255, 255));
    EXPECT_FLOAT_EQ(G(0)->colour[1], 1);
    EXPECT_FLOAT_EQ(g_homeClusters[0]->colour[1], 1);
    // Home cluster 1 keeps group 1's colour.
    EXPECT_FLOAT_EQ(g_homeClusters[1]->colour[1], G(1)->colour[1]);
    g_baseGroupingShown = 0;

    ClusterSelect = -1;
    SclusterSelect = 1;
    // With a super group picked, blue goes to group 1.
    m_graphics.on_SelectColor(QColor(0, 0, 255));
    EXPECT_FLOAT_EQ(G(1)->colour[2], 1);
    EXPECT_FLOAT_EQ(G(1)->colour[0], 0);

    SclusterSelect = -1;
    // With nothing picked, green goes to the background in the options, the global and the current
    // view, and group 0 stays as it was.
    m_graphics.on_SelectColor(QColor(0, 255, 0));
    EXPECT_FLOAT_EQ(g_dOptions.backColor[1], 1);
    EXPECT_FLOAT_EQ(g_backgroundColor[1], 1);
    EXPECT_FLOAT_EQ(g_port->backgroundColor[1], 1);
    EXPECT_FLOAT_EQ(G(0)->colour[0], 0);
}

}  // namespace
