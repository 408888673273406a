// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"

// ---- called by the journal and the undo commands

void ClusterPlotAxesScale(float factor) { PENDING_STUB(QString::number(double(factor))); }

// ---- called by the filter engine

void ClusterPlot(const QString& xProperty, const QString& yProperty, int xMode, int yMode, bool fit)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(xProperty, yProperty).arg(xMode).arg(yMode).arg(fit ? 1 : 0));
}

// ---- called by the regrouping

void ClusterPlotRestore() { PENDING_STUB(); }

// ---- called by the main window's commands

void ClusterGotoRight() { PENDING_STUB(); }
void ClusterGotoLeft() { PENDING_STUB(); }
void ClusterGotoUp() { PENDING_STUB(); }
void ClusterGotoDown() { PENDING_STUB(); }
void ClusterGotoNextSelected() { PENDING_STUB(); }
void ClusterGotoPrevSelected() { PENDING_STUB(); }
void ClusterGroupBySubstring(int mode, int position, int length, const QString& property)
{
    PENDING_STUB(QString("%1 %2 %3 %4").arg(mode).arg(position).arg(length).arg(property));
}
void ClusterSplitBySubstring(int group, int mode, int position, int length, const QString& property)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(group).arg(mode).arg(position).arg(length).arg(property));
}
void ClusterGroupBySimilarity(float threshold) { PENDING_STUB(QString::number(double(threshold))); }
void ClusterSplitBySimilarity(int group, float threshold)
{
    PENDING_STUB(QString("%1 %2").arg(group).arg(double(threshold)));
}
