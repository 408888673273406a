/*
 * Builds the spreadsheet window's form in code: seven actions, a central widget whose margin-free
 * layout holds the SpreadSheet view, a tool bar in the left area with 16-pixel icons, and a status
 * bar. setupUi makes every object and names it, then calls retranslateUi for texts, tool tips and
 * shortcuts, and last connectSlotsByName, which links each action's object name to the window's
 * on_<name>_<signal> slots. retranslateUi dereferences the actions and labels, so it may run only
 * after setupUi has made them. Six actions go on the tool bar; actionA is made and named but
 * placed nowhere.
 */
#include "SheetFrame/SheetFrameForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMetaObject>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "SheetFrame/SpreadSheetView.h"

namespace {

// All texts share the "SheetFrameClass" context, so a translation keyed to that context applies to
// every string of the form.
QString Tr(const char* text) { return QCoreApplication::translate("SheetFrameClass", text); }

// The action is parented to the window, which then owns it; its object name is what
// connectSlotsByName matches against the slot names. A null icon leaves a text-only action.
QAction* MakeAction(QMainWindow* window, const char* name, const char* icon, bool checkable)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    if (icon) action->setIcon(QIcon(QString::fromLatin1(icon)));
    return action;
}

}  // namespace

void Ui_SheetFrameClass::setupUi(QMainWindow* window)
{
    // Only an unnamed window gets "SheetFrameClass"; a name set before setupUi is kept.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("SheetFrameClass"));
    window->resize(545, 381);
    actionNew = MakeAction(window, "actionNew", ":/SirelMain/0Data/Ico_Newcluster2.png", false);
    actionFx = MakeAction(window, "actionFx", ":/SirelMain/0Data/Ico_fx.xpm", false);
    actionA = MakeAction(window, "actionA", nullptr, false);
    actionSelected = MakeAction(window, "actionSelected", ":/SirelMain/0Data/Ico_PropSelect.png", true);
    actioncopyTitles = MakeAction(window, "actioncopyTitles", nullptr, true);
    actionUndo = MakeAction(window, "actionUndo", nullptr, false);
    actionRedo = MakeAction(window, "actionRedo", nullptr, false);
    // Only with the focus in the sheet: beside the main window's own Undo
    // and Redo keys, a second active binding would make both keys ambiguous.
    actionUndo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actionRedo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the two actions to the window itself makes the window the widget whose children the
    // WidgetWithChildrenShortcut context covers, so the keys work while the focus is in the sheet.
    window->addAction(actionUndo);
    window->addAction(actionRedo);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // The view is a child of the central widget, so it sits inside the window's widget tree and is
    // reachable through m_Sheet.
    m_Sheet = new SpreadSheet(centralWidget);
    m_Sheet->setObjectName(QStringLiteral("m_Sheet"));
    verticalLayout->addWidget(m_Sheet);
    window->setCentralWidget(centralWidget);

    mainToolBarf = new QToolBar(window);
    mainToolBarf->setObjectName(QStringLiteral("mainToolBarf"));
    mainToolBarf->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::LeftToolBarArea, mainToolBarf);
    statusBarf = new QStatusBar(window);
    statusBarf->setObjectName(QStringLiteral("statusBarf"));
    window->setStatusBar(statusBarf);

    // actionA is left out of this list, so it gets no tool-bar button.
    for (QAction* action : {actionNew, actionFx, actionSelected, actioncopyTitles, actionUndo, actionRedo})
        mainToolBarf->addAction(action);

    retranslateUi(window);
    // This must follow every setObjectName above: an object named later would not be connected to
    // its slot.
    QMetaObject::connectSlotsByName(window);
}

void Ui_SheetFrameClass::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(Tr("SheetFrame"));
    actionNew->setText(Tr("new"));
    actionNew->setToolTip(Tr("New property"));
    actionFx->setText(Tr("fx"));
    actionFx->setToolTip(Tr("Column calculus"));
    actionA->setText(Tr("a"));
    actionSelected->setText(Tr("Selected"));
    actionSelected->setToolTip(Tr("Only show selected objects"));
    actioncopyTitles->setText(Tr("Titles"));
    actioncopyTitles->setToolTip(Tr("Add titles when copying cells"));
    actionUndo->setText(Tr("Undo"));
    actionUndo->setToolTip(Tr("Undo last edit"));
    // The key sequence also goes through Tr, so a translation can change the key, and calling
    // retranslateUi again resets it.
    actionUndo->setShortcut(QKeySequence(Tr("Ctrl+Z")));
    actionRedo->setText(Tr("Redo"));
    actionRedo->setToolTip(Tr("Redo last undone action"));
    actionRedo->setShortcut(QKeySequence(Tr("Ctrl+Y")));
}
