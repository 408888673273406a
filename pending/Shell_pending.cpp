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

void MainPropertyComboSync() { PENDING_STUB(); }
void GroupTreeClose() { PENDING_STUB(); }
void GroupTreeShow(SirelMain* /*window*/) { PENDING_STUB(); }
void GroupTreeSelectGroup(int group) { PENDING_STUB(QString::number(group)); }
void MainClusterByComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSearchComboSelect(const QString& text) { PENDING_STUB(text); }


void myTreeView::MouseEntered() { PendingCall("myTreeView::MouseEntered"); }

void GroupCombosRefresh() { PENDING_STUB(); }
void DestinationComboRefresh() { PENDING_STUB(); }

static QString OnOff(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

void MainPropertyComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSortComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSetSortArrow(bool descending) { PENDING_STUB(OnOff(descending)); }


ContextHelp::ContextHelp(QObject* parent) : QObject(parent) { PendingCall("ContextHelp::ContextHelp"); }
void ContextHelp::UpdateState(bool force, bool all)
{
    PendingCall("ContextHelp::UpdateState", OnOff(force) + " " + OnOff(all));
}
QRect ContextHelp::BoundingRect() const
{
    PendingCall("ContextHelp::BoundingRect");
    return QRect();
}
void ContextHelp::LoadIcons() { PendingCall("ContextHelp::LoadIcons"); }
void ContextHelp::Rebuild() { PendingCall("ContextHelp::Rebuild"); }
void ContextHelpConfigure(ContextHelp* help) { PENDING_STUB(help ? "help" : "null"); }

HelpWidget::HelpWidget(QWidget* parent, ContextHelp* help) : QWidget(parent)
{
    PendingCall("HelpWidget::HelpWidget", help ? "help" : "null");
}


// ---- called by the scene's input handlers
void GroupTreeHover(const QPoint& globalPos) { PENDING_STUB(QString("%1 %2").arg(globalPos.x()).arg(globalPos.y())); }

// Parts of the main window built elsewhere.
void SirelMain::BuildRecentFileMenu() { PendingCall("SirelMain::BuildRecentFileMenu"); }
void SirelMain::AddRecentFile(const QString& path) { PendingCall("SirelMain::AddRecentFile", path); }

// ---- the main window's slots and commands owned by later packages


void ComboFitPopupWidth(QComboBox* combo) { PENDING_STUB(combo ? combo->objectName() : QString("null")); }
void TagComboBox::editingFinished() { PendingCall("TagComboBox::editingFinished", QString::number(slot)); }

#define SHELL_SLOT_STUB(name) \
    void SirelMain::name() { PendingCall("SirelMain::" #name); }
#define SHELL_SLOT_STUB_ARG(name, type, text)                  \
    void SirelMain::name(type value) { PendingCall("SirelMain::" #name, text); }

SHELL_SLOT_STUB_ARG(setMaximized, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(TagResizeLinedit, const QString&, value)
SHELL_SLOT_STUB_ARG(onClusterBySelected, const QString&, value)
SHELL_SLOT_STUB(onBin)
SHELL_SLOT_STUB_ARG(OnPropertySelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnSortSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnDestClusterSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnSelectCluster, const QString&, value)
SHELL_SLOT_STUB_ARG(OnClusterFocusSelected, const QString&, value)
SHELL_SLOT_STUB(OnSearchText)
SHELL_SLOT_STUB_ARG(OnSearchPrev, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnSearchNext, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnSearchDone, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnsortDir, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnSearchSelect, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnSearchAppend, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(OnSearchSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(SetBinText, double, QString::number(value))
SHELL_SLOT_STUB(ShowHelp)
SHELL_SLOT_STUB_ARG(OnTagPropSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnTagSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnTagTextChanged, const QString&, value)
SHELL_SLOT_STUB(openRecentFile)
SHELL_SLOT_STUB_ARG(setCurrSel, int, QString::number(value))
SHELL_SLOT_STUB_ARG(SetSortPropText, const QString&, value)
SHELL_SLOT_STUB_ARG(SetSortDir, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(SetSearcPropText, const QString&, value)

// ---- called by the built-in commands

void SirelMain::SaveShortcuts() { PendingCall("SirelMain::SaveShortcuts"); }

ShortcutSettings::ShortcutSettings(const QList<QAction*>& actions, QWidget* parent) : QDialog(parent)
{
    PendingCall("ShortcutSettings::ShortcutSettings", QString::number(actions.size()));
}
ShortcutSettings::~ShortcutSettings() = default;

// ---- called by the window services (the combos' lists, the icon themes)

static QString IdsText(const std::vector<int>& ids)
{
    QStringList texts;
    for (int id : ids) texts << QString::number(id);
    return texts.join(',');
}

void SirelMain::ComboBoxPropSetList(const QStringList& names, int count)
{
    PendingCall("SirelMain::ComboBoxPropSetList", QString("%1 %2").arg(names.join(",")).arg(count));
}
void SirelMain::ComboBoxDestClusterSetList(const QStringList& names, const std::vector<int>& ids)
{
    PendingCall("SirelMain::ComboBoxDestClusterSetList", names.join(",") + "|" + IdsText(ids));
}
void SirelMain::ComboBoxClusterFocusSetList(const QStringList& names, const std::vector<int>& ids)
{
    PendingCall("SirelMain::ComboBoxClusterFocusSetList", names.join(",") + "|" + IdsText(ids));
}
void SirelMain::SetIconTheme(bool dark) { PendingCall("SirelMain::SetIconTheme", OnOff(dark)); }

