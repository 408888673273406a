// Stubs of the application shell.
#include "PendingLog.h"

#include "GroupTree/GroupTree.h"
#include "sirelmain/MainState.h"

void MainApplyPrefsToUi() { PendingCall(__func__); }
void MainDisableSaveActions() { PENDING_STUB(); }
void MainEnableSaveActions() { PENDING_STUB(); }
void MainSetWindowModified(bool modified) { PENDING_STUB(modified ? "true" : "false"); }
void MainSetCurrSel(int selectionSet) { PENDING_STUB(QString::number(selectionSet)); }
void MainHideViews() { PENDING_STUB(); }
void MainShowSceneView() { PENDING_STUB(); }
void MainViewLoad() { PENDING_STUB(); }
void MainViewSave() { PENDING_STUB(); }
void MainViewsReset() { PENDING_STUB(); }
void MainSpreadSheetOff() { PENDING_STUB(); }
void MainSpreadSheetOn() { PENDING_STUB(); }
void MainPropertyComboSync() { PENDING_STUB(); }
void MainComboBoxPropSetList(const QStringList& names, int count)
{
    PENDING_STUB(QString("%1 %2").arg(names.join(",")).arg(count));
}
void GroupTreeClose() { PENDING_STUB(); }
void GroupTreeSelectGroup(int group) { PENDING_STUB(QString::number(group)); }
void MainGraphsSelectObject(int obj) { PENDING_STUB(QString::number(obj)); }
void MainGraphsDeselectObject(int obj) { PENDING_STUB(QString::number(obj)); }
void MainClusterByComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSearchComboSelect(const QString& text) { PENDING_STUB(text); }
void MainSplitterClose() { PENDING_STUB(); }
void MainClusterPlotOff() { PENDING_STUB(); }

void MainSetGroupSlider(const QStringList& names, const QList<int>& ids)
{
    QStringList idTexts;
    for (int id : ids) idTexts << QString::number(id);
    PENDING_STUB(names.join(',') + "|" + idTexts.join(','));
}

void myTreeView::MouseEntered() { PendingCall("myTreeView::MouseEntered"); }
