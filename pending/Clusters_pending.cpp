// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterPlotLayout.h"

// ---- called by the journal and the undo commands

void ClusterPlotAxesScale(float factor) { PENDING_STUB(QString::number(double(factor))); }

// ---- called by the filter engine

void ClusterPlot(const QString& xProperty, const QString& yProperty, int xMode, int yMode, bool fit)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(xProperty, yProperty).arg(xMode).arg(yMode).arg(fit ? 1 : 0));
}

// ---- called by the regrouping

void ClusterPlotRestore() { PENDING_STUB(); }
