// Keyboard and window input of the main window: held keys and modifiers, the
// status fields' widths, dragging by the menu bar, the K listing and the dock
// taking the keyboard.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Preferences/Options.h"
#include "SheetFrame/SheetFrame.h"
#include "SheetFrame/SpreadSheetView.h"
#include "sirelmain/MainWidgets.h"
#include "src/Object/ObjectGroupFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/TestSupport.h"

using MainInput = windowtest::Test;

namespace {

// Builds the event with the local position mapped from the global point at send time and delivers
// it with sendEvent, so the target's handler has run by the time this returns; no keyboard
// modifiers are set.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

TEST_F(MainInput, ModifiersAndHeldKeys)
{
    // Emptied first so that keys recorded by earlier key events in this fixture cannot satisfy or
    // spoil the checks below.
    g_pressedKeys.clear();
    QTest::keyPress(window.data(), Qt::Key_Shift);
    EXPECT_EQ(g_mouse.shift, 1);
    QTest::keyPress(window.data(), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_FALSE(g_pressedKeys.contains(Qt::Key_A));  // a modifier is held
    QTest::keyRelease(window.data(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(window.data(), Qt::Key_Shift);
    EXPECT_EQ(g_mouse.shift, 0);

    // Pairs each modifier key with a pointer to the MouseState member it should set, so one loop
    // checks Control, Alt and Meta the same way Shift is checked above.
    struct Modifier {
        Qt::Key key;
        int MouseState::*flag;
    };
    for (const Modifier& m : {Modifier{Qt::Key_Control, &MouseState::control}, Modifier{Qt::Key_Alt, &MouseState::alt},
                              Modifier{Qt::Key_Meta, &MouseState::meta}}) {
        QTest::keyPress(window.data(), m.key);
        // Streaming the key makes a failure name the modifier that broke.
        EXPECT_EQ(g_mouse.*m.flag, 1) << m.key;
        QTest::keyRelease(window.data(), m.key);
        EXPECT_EQ(g_mouse.*m.flag, 0) << m.key;
    }

    g_pressedKeys.clear();
    QTest::keyPress(window.data(), Qt::Key_A);
    QTest::keyPress(window.data(), Qt::Key_A);  // auto-repeat: listed once
    // The keypad 5 is recorded under the plain Qt::Key_5 code, after A, so the list keeps
    // first-press order.
    QTest::keyPress(window.data(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(g_pressedKeys, (QList<int>{Qt::Key_A, Qt::Key_5}));
    QTest::keyRelease(window.data(), Qt::Key_A);
    // Releasing A removes only A; the keypad 5 stays until its own release.
    EXPECT_EQ(g_pressedKeys, QList<int>{Qt::Key_5});
    QTest::keyRelease(window.data(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_TRUE(g_pressedKeys.isEmpty());

    // Set beforehand so that the check below shows it was the PageDown release that cleared it.
    g_dOptions.sceneFlagF = true;
    QTest::keyRelease(window.data(), Qt::Key_PageDown);
    EXPECT_FALSE(g_dOptions.sceneFlagF);
}

TEST_F(MainInput, StatusFieldsShareTheWidthAndMinimisingIsRecorded)
{
    // The event is sent straight to the window without resizing it; with a new width of 600 shared
    // by five labels, each label's maximum comes to 600 / 5 = 120.
    QResizeEvent resize(QSize(600, 400), QSize(1010, 671));
    QApplication::sendEvent(window.data(), &resize);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window->StatusLabel(i)->maximumWidth(), 120) << i;
        EXPECT_EQ(window->StatusLabel(i)->minimumWidth(), 10) << i;
    }

    // Shown first so that minimising and restoring change the state of a window that is on screen.
    window->show();
    // Triggering the corner minimise command records 1 in g_windowMinimized, and showNormal below
    // records 0 again.
    window->cornerMin->trigger();
    EXPECT_EQ(g_windowMinimized, 1);
    window->showNormal();
    EXPECT_EQ(g_windowMinimized, 0);
}

TEST_F(MainInput, MenuBarDragLeavesFullScreenUntilAMenuOpens)
{
    // The mark and g_opt.fullScreen are set by hand to match the full-screen state, so the drag
    // below can be seen to clear all three.
    window->showFullScreen();
    QWidget* bar = window->Form().menuBar;
    QAction* full = Action("actionFull_screen_mode");
    full->setChecked(true);
    g_opt.fullScreen = 1;
    // Counts toggled signals: the drag must clear the mark without emitting one, so the
    // full-screen command's own slot never runs.
    QSignalSpy toggled(full, &QAction::toggled);

    // Between the menu titles and the corner buttons.
    const QPoint corner = window->geometry().topLeft();
    // Half the bar's width at 5 pixels down; the press has to land on empty bar, not on a menu
    // title, for a drag to start.
    const QPoint empty = bar->mapToGlobal(QPoint(bar->width() / 2, 5));
    SendMouse(bar, QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    // A move of (100, 40) with the left button held moves the window's top-left corner by the same
    // offset from where the full-screen window stood.
    SendMouse(bar, QEvent::MouseMove, empty + QPoint(100, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->geometry().topLeft(), corner + QPoint(100, 40));
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(g_opt.fullScreen, 0);
    EXPECT_FALSE(full->isChecked());
    EXPECT_EQ(toggled.count(), 0);
    SendMouse(bar, QEvent::MouseButtonRelease, empty + QPoint(100, 40), Qt::LeftButton, Qt::NoButton);

    // A press that opens a menu does not drag while the mouse moves into it.
    const QPoint moved = window->geometry().topLeft();
    // Measured again because the bar moved with the window during the first drag.
    const QPoint empty2 = bar->mapToGlobal(QPoint(bar->width() / 2, 5));
    SendMouse(bar, QEvent::MouseButtonPress, empty2, Qt::LeftButton, Qt::LeftButton);
    // Emitting aboutToShow stands for the File menu opening after the press, which stops the
    // following move from dragging.
    emit window->Form().menu("menuFile")->aboutToShow();
    SendMouse(bar, QEvent::MouseMove, empty2 + QPoint(50, 75), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->geometry().topLeft(), moved);
    // Any left release allows dragging again.
    SendMouse(window.data(), QEvent::MouseButtonRelease, empty2, Qt::LeftButton, Qt::NoButton);
    // After the release sent to the window, a new press and a move of (20, 0) drag by exactly that
    // offset again.
    SendMouse(bar, QEvent::MouseButtonPress, empty2, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, empty2 + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->geometry().topLeft(), moved + QPoint(20, 0));
}

TEST_F(MainInput, DockTakesTheKeyboardWhileTheMouseIsOverIt)
{
    window->show();
    // Made the active window so that keyboard focus can move between the dock and the main window
    // at all.
    QApplication::setActiveWindow(window.data());
    // With the flag on, ShowSpreadSheet puts a sheet in the dock, whose own mouseInside flag the
    // enter and leave events update too.
    g_spreadSheetOn = 1;
    window->ShowSpreadSheet();
    myQDockWidget* dock = window->dock;

    QEvent enter(QEvent::Enter);
    // Enter and Leave are sent directly to the dock, so no real pointer movement is needed.
    QApplication::sendEvent(dock, &enter);
    EXPECT_TRUE(dock->mouseInside);
    EXPECT_TRUE(dock->sheet->m_Sheet->mouseInside);
    EXPECT_TRUE(dock->hasFocus());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dock, &leave);
    EXPECT_FALSE(dock->mouseInside);
    EXPECT_FALSE(dock->hasFocus());
    // Leaving hands the keyboard back to the main window rather than leaving it nowhere.
    EXPECT_TRUE(window->hasFocus());
    EXPECT_FALSE(dock->sheet->m_Sheet->mouseInside);

    // Without a sheet only the flag and the focus change.
    g_spreadSheetOn = 0;
    window->ShowSpreadSheet();
    QApplication::sendEvent(dock, &enter);
    EXPECT_TRUE(dock->mouseInside);
}

using MainGroupListing = objtest::Test;

TEST_F(MainGroupListing, KPrintsTheGroupUnderTheMouse)
{
    // A window of its own on the object-group fixture, which sets up six clusters and one group
    // "G" with members 4, 1 and 3.
    SirelMain window;
    clustertest::Start(6);
    objtest::Group("G", {4, 1, 3});
    // With ClusterDrop at -1 there is no cluster under the mouse, so K prints nothing; with 0 it
    // prints cluster 0's full name and its group's members.
    ClusterDrop = -1;
    EXPECT_EQ(CapturedStdout([&] { QTest::keyClick(&window, Qt::Key_K); }), "");
    ClusterDrop = 0;
    const QString out = CapturedStdout([&] { QTest::keyClick(&window, Qt::Key_K); });
    const QStringList lines = out.split('\n');
    // The output ends in a newline, so splitting gives the name, the member line and an empty
    // third part.
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_EQ(lines[0], (*g_clusters)[0]->FullName());
    EXPECT_EQ(lines[1], "4 1 3 ");  // slot order
    EXPECT_EQ(lines[2], "");
}
