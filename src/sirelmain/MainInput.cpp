// Keyboard and window input of the main window: the held modifiers, the
// overview key and the held plain keys the scene reads every frame, the
// status fields' widths, dragging the frameless window by its menu bar and
// the spreadsheet dock taking the keyboard while the mouse is over it.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "SheetFrame/SheetFrame.h"
#include "opengl/Picking.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"

namespace {

// Mouse position relative to the window's corner at the last press on the menu bar.
int s_grabX = 0;
int s_grabY = 0;

int* ModifierFlag(int key)
{
    switch (key) {
    case Qt::Key_Shift: return &g_mouse.shift;
    case Qt::Key_Control: return &g_mouse.control;
    case Qt::Key_Alt: return &g_mouse.alt;
    case Qt::Key_Meta: return &g_mouse.meta;
    default: return nullptr;
    }
}

// The group's name, then its objects' indices, on the process's standard output.
void PrintGroupObjects(int group)
{
    if (!g_clusters || group < 0 || group >= int(g_clusters->size()) || !(*g_clusters)[size_t(group)]) return;
    const ClusterClass* g = (*g_clusters)[size_t(group)];
    std::printf("%s\n", g->FullName().toLocal8Bit().constData());
    for (int obj : g->CollectObjects()) std::printf("%d ", obj);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

void SirelMain::InstallInputFilters()
{
    installEventFilter(new KeyPressEater(this));
    qApp->installEventFilter(this);
}

bool SirelMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) g_windowMinimized = isMinimized() ? 1 : 0;
    return QMainWindow::event(event);
}

bool SirelMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Tab is the overview key, not a focus step, while the scene has the keyboard.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        (watched == this || (view && (watched == view || watched == view->viewport())))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress)
            keyPressEvent(key);
        else
            keyReleaseEvent(key);
        return true;
    }
    if (watched == ui.menuBar && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            if (type == QEvent::MouseButtonPress) {
                const QPoint grab = mouse->globalPos() - geometry().topLeft();
                s_grabX = grab.x();
                s_grabY = grab.y();
            } else if (dragAllowed) {
                showNormal();
                g_opt.fullScreen = 0;
                if (QAction* full = ui.action(QStringLiteral("actionFull_screen_mode"))) {
                    const QSignalBlocker blocker(full);
                    full->setChecked(false);
                }
                move(mouse->globalPos() - QPoint(s_grabX, s_grabY));
            }
        }
    }
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        dragAllowed = true;
    return QMainWindow::eventFilter(watched, event);
}

void SirelMain::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab) {
        g_dOptions.overview = 1;
        return;
    }
    if (int* flag = ModifierFlag(key)) *flag = 1;
    if (key == Qt::Key_K && ClusterDrop >= 0) PrintGroupObjects(ClusterDrop);
    QWidget::keyPressEvent(event);
}

void SirelMain::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab) {
        g_dOptions.overview = 0;
        return;
    }
    if (key == Qt::Key_PageDown) {
        g_dOptions.sceneFlagF = false;
        return;
    }
    if (int* flag = ModifierFlag(key)) *flag = 0;
    QWidget::keyReleaseEvent(event);
}

void SirelMain::resizeEvent(QResizeEvent* event)
{
    // The fields share the status bar and never vanish.
    const int width = event->size().width() / 5;
    for (QLabel* label : m_status)
        if (label) {
            label->setMaximumWidth(width);
            label->setMinimumWidth(10);
        }
    QMainWindow::resizeEvent(event);
}

bool KeyPressEater::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if ((modifiers == Qt::NoModifier || (modifiers & Qt::KeypadModifier)) && !g_pressedKeys.contains(key->key()))
            g_pressedKeys.append(key->key());
    } else if (type == QEvent::KeyRelease) {
        g_pressedKeys.removeOne(static_cast<QKeyEvent*>(event)->key());
    }
    return QObject::eventFilter(watched, event);
}

bool myQDockWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        mouseInside = true;
        if (sheet) sheet->SetMouseInside(true);
        setFocus();
    } else if (event->type() == QEvent::Leave) {
        mouseInside = false;
        if (sheet) sheet->SetMouseInside(false);
        clearFocus();
        if (window) window->setFocus();
    }
    // The dock's own title bar and painting need every event.
    return QDockWidget::event(event);
}
