// Stubs of the application shell.
#include "PendingLog.h"

#include "ContextHelp/ContextHelp.h"
#include "GroupTree/GroupTree.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"

#include <QAction>
#include <QPoint>

void MainApplyPrefsToUi() { PendingCall(__func__); }

// The chooser runs through the dialog script, so tests answer it now.
void MainAskGroupingProperty(QString& name, QString& copyFrom, const QString& defaultName)
{
    PENDING_STUB(defaultName);
    ClusterPropSelector selector(PropListNames(true), defaultName, g_mainWindow);
    if (ModalScript::Exec(&selector) == QDialog::Accepted && !selector.chosenName.isEmpty()) {
        name = selector.chosenName;
        copyFrom = selector.copyFromName;
        return;
    }
    name = defaultName;
    copyFrom.clear();
}
void MainSetCurrSel(int selectionSet) { PENDING_STUB(QString::number(selectionSet)); }
void MainSpreadSheetOff() { PENDING_STUB(); }
void MainSpreadSheetOn() { PENDING_STUB(); }
void MainPropertyComboSync() { PENDING_STUB(); }
void MainComboBoxPropSetList(const QStringList& names, int count)
{
    PENDING_STUB(QString("%1 %2").arg(names.join(",")).arg(count));
}
void GroupTreeClose() { PENDING_STUB(); }
void GroupTreeShow(SirelMain* /*window*/) { PENDING_STUB(); }
void GroupTreeSelectGroup(int group) { PENDING_STUB(QString::number(group)); }
void MainGraphsSelectObject(int obj) { PENDING_STUB(QString::number(obj)); }
void MainGraphsDeselectObject(int obj) { PENDING_STUB(QString::number(obj)); }
void MainGraphsRefresh() { PENDING_STUB(); }
void MainSetFilterOn(bool on) { PENDING_STUB(on ? "true" : "false"); }
void MainClusterByComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSearchComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSplitterClose() { PENDING_STUB(); }
void MainClusterPlotOff() { PENDING_STUB(); }
void MainCheckFilterOnProperties(bool on) { PENDING_STUB(on ? "true" : "false"); }

void MainSetGroupSlider(const QStringList& names, const QList<int>& ids)
{
    QStringList idTexts;
    for (int id : ids) idTexts << QString::number(id);
    PENDING_STUB(names.join(',') + "|" + idTexts.join(','));
}

void myTreeView::MouseEntered() { PendingCall("myTreeView::MouseEntered"); }

void GroupCombosRefresh() { PENDING_STUB(); }
void DestinationComboRefresh() { PENDING_STUB(); }

static QString OnOff(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

void MainPropertyComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSortComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSetSortArrow(bool descending) { PENDING_STUB(OnOff(descending)); }
void MainSetBinText(double binWidth) { PENDING_STUB(QString::number(binWidth)); }
void MainCheckGraph(bool graphOn, bool hideGraphs) { PENDING_STUB(OnOff(graphOn) + " " + OnOff(hideGraphs)); }
void MainCheckClusterPlot(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheck3D(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckPad(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckMiniMap(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckInfos(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckToggleColored(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckColoredProperties(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckToggleFilter(bool on) { PENDING_STUB(OnOff(on)); }
void MainCheckObjectViewTime(bool on) { PENDING_STUB(OnOff(on)); }

// No picture loads yet.
unsigned LoadTexture(const QString& path)
{
    PENDING_STUB(path);
    return unsigned(PendingResult(__func__, 0));
}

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

void MainDrawProp3Dshader() { PENDING_STUB(); }

// ---- called by the scene's input handlers
void MainUncheckSelect() { PENDING_STUB(); }
void GroupTreeHover(const QPoint& globalPos) { PENDING_STUB(QString("%1 %2").arg(globalPos.x()).arg(globalPos.y())); }

// Parts of the main window built elsewhere.
void SirelMain::SetIconTheme(bool dark) { PendingCall("SirelMain::SetIconTheme", OnOff(dark)); }
void SirelMain::BuildRecentFileMenu() { PendingCall("SirelMain::BuildRecentFileMenu"); }
void SirelMain::AddRecentFile(const QString& path) { PendingCall("SirelMain::AddRecentFile", path); }
void SirelMain::ShowSpreadSheet() { PendingCall("SirelMain::ShowSpreadSheet"); }

// ---- the main window's slots and commands owned by later packages


void ComboFitPopupWidth(QComboBox* combo) { PENDING_STUB(combo ? combo->objectName() : QString("null")); }
void TagComboBox::editingFinished() { PendingCall("TagComboBox::editingFinished", QString::number(slot)); }

#define SHELL_SLOT_STUB(name) \
    void SirelMain::name() { PendingCall("SirelMain::" #name); }
#define SHELL_SLOT_STUB_ARG(name, type, text)                  \
    void SirelMain::name(type value) { PendingCall("SirelMain::" #name, text); }

SHELL_SLOT_STUB(On_plotgraph_Closed)
SHELL_SLOT_STUB_ARG(setMaximized, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(TagResizeLinedit, const QString&, value)
SHELL_SLOT_STUB(ComboBoxPropSetList)
SHELL_SLOT_STUB(ComboBoxDestClusterSetList)
SHELL_SLOT_STUB(ComboBoxClusterFocusSetList)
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
SHELL_SLOT_STUB_ARG(dockWidget_topLevelChanged, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(dockWidget_dockLocationChanged, Qt::DockWidgetArea, QString::number(int(value)))
SHELL_SLOT_STUB(ShowHelp)
SHELL_SLOT_STUB_ARG(OnTagPropSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnTagSelected, const QString&, value)
SHELL_SLOT_STUB_ARG(OnTagTextChanged, const QString&, value)
SHELL_SLOT_STUB(OnCloseFilterDialog)
SHELL_SLOT_STUB(openRecentFile)
SHELL_SLOT_STUB(ShaderOn)
SHELL_SLOT_STUB(ShaderOff)
SHELL_SLOT_STUB(DrawProp3Dshader)
SHELL_SLOT_STUB_ARG(setCurrSel, int, QString::number(value))
SHELL_SLOT_STUB_ARG(SetSortPropText, const QString&, value)
SHELL_SLOT_STUB_ARG(SetSortDir, bool, OnOff(value))
SHELL_SLOT_STUB_ARG(SetSearcPropText, const QString&, value)

// ---- called by the built-in commands

void MainRenameCurrentGroup() { PENDING_STUB(); }
void SirelMain::SaveShortcuts() { PendingCall("SirelMain::SaveShortcuts"); }
void SirelMain::ResetPrefs() { PendingCall("SirelMain::ResetPrefs"); }

ShortcutSettings::ShortcutSettings(const QList<QAction*>& actions, QWidget* parent) : QDialog(parent)
{
    PendingCall("ShortcutSettings::ShortcutSettings", QString::number(actions.size()));
}
ShortcutSettings::~ShortcutSettings() = default;
