// The main window's form, built in code from the command table: actions,
// menus, the two form toolbars, the central widget with the start page and
// the status bar.
#pragma once

#include <QHash>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
class myMenuBar;

class Ui_SirelMainClass {
public:
    QWidget* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;  // the scene view joins it later
    QLabel* Startlabel = nullptr;
    myMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QToolBar* AdvancedToolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* window);
    // The form's action / menu with that object name; null when there is none.
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    // Sets the check mark of the action with that name, if there is one;
    // blocked: its "toggled" listeners do not run.
    void setChecked(const char* name, bool on, bool blocked = false) const;

private:
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
};
