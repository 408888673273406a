// Stubs of the application shell.
#include "PendingLog.h"

#include "ContextHelp/ContextHelp.h"
#include "GroupTree/GroupTree.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"

#include <QAction>
#include <QPoint>

void GroupTreeClose() { PENDING_STUB(); }
// The window is not used; only the call is recorded.
void GroupTreeShow(SirelMain* /*window*/) { PENDING_STUB(); }
void GroupTreeSelectGroup(int group) { PENDING_STUB(QString::number(group)); }

void myTreeView::MouseEntered() { PendingCall("myTreeView::MouseEntered"); }

// Booleans are recorded as words, so UpdateState(true, false) is logged as
// "ContextHelp::UpdateState(true false)".
static QString OnOff(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// The constructor is recorded without arguments; the parent still owns the object through QObject.
ContextHelp::ContextHelp(QObject* parent) : QObject(parent) { PendingCall("ContextHelp::ContextHelp"); }
void ContextHelp::UpdateState(bool force, bool all)
{
    PendingCall("ContextHelp::UpdateState", OnOff(force) + " " + OnOff(all));
}
QRect ContextHelp::BoundingRect() const
{
    PendingCall("ContextHelp::BoundingRect");
    // A null QRect, with no area.
    return QRect();
}
void ContextHelp::LoadIcons() { PendingCall("ContextHelp::LoadIcons"); }
void ContextHelp::Rebuild() { PendingCall("ContextHelp::Rebuild"); }
// Only whether a help object was passed is recorded, not which one.
void ContextHelpConfigure(ContextHelp* help) { PENDING_STUB(help ? "help" : "null"); }
void ContextHelpSetTextSize(int size) { PENDING_STUB(QString::number(size)); }
void ContextHelpReset() { PENDING_STUB(); }

HelpWidget::HelpWidget(QWidget* parent, ContextHelp* help) : QWidget(parent)
{
    PendingCall("HelpWidget::HelpWidget", help ? "help" : "null");
}

// ---- called by the scene's input handlers
void GroupTreeHover(const QPoint& globalPos) { PENDING_STUB(QString("%1 %2").arg(globalPos.x()).arg(globalPos.y())); }

// ---- called by the built-in commands

void SirelMain::SaveShortcuts() { PendingCall("SirelMain::SaveShortcuts"); }

// Only the number of actions is recorded; the dialog is left empty.
ShortcutSettings::ShortcutSettings(const QList<QAction*>& actions, QWidget* parent) : QDialog(parent)
{
    PendingCall("ShortcutSettings::ShortcutSettings", QString::number(actions.size()));
}
// Defaulted: destroying the dialog records nothing.
ShortcutSettings::~ShortcutSettings() = default;
