// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterPlotLayout.h"

// ---- called by the journal and the undo commands

void ClusterPlotAxesScale(float factor) { PENDING_STUB(QString::number(double(factor))); }

// ---- called by the regrouping

void ClusterPlotRestore() { PENDING_STUB(); }
