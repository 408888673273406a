// The spreadsheet window's form, built in code (texts in the context
// "SheetFrameClass"): the six tool-bar actions, the sheet view and the
// status bar.  setupUi connects the window's on_<action>_<signal> slots.
#pragma once

class QAction;
class QMainWindow;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
class SpreadSheet;

class Ui_SheetFrameClass {
public:
    QAction* actionNew = nullptr;
    QAction* actionFx = nullptr;
    QAction* actionA = nullptr;  // not on the tool bar, not connected
    QAction* actionSelected = nullptr;
    QAction* actioncopyTitles = nullptr;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    SpreadSheet* m_Sheet = nullptr;
    QToolBar* mainToolBarf = nullptr;
    QStatusBar* statusBarf = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};
