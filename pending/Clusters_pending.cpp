// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPlotLayout.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalReplay.h"

int LogCleanup()
{
    PENDING_STUB();
    return int(PendingResult(__func__, 1));
}

static QString Flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// ---- called by the journal and the undo commands

// A new session: the result set for it, else 0.
int LogUseFile(const QString& path)
{
    PENDING_STUB(path);
    return int(PendingResult(__func__, 0));
}

void ClusterClass::SetDone(bool isDone, bool journal)
{
    PendingCall("ClusterClass::SetDone", QString("%1 %2 %3").arg(fullName, Flag(isDone), Flag(journal)));
}

void ClusterClass::SetHidden(bool hide, bool journal)
{
    PendingCall("ClusterClass::SetHidden", QString("%1 %2 %3").arg(fullName, Flag(hide), Flag(journal)));
}

void ClusterPlotAxesScale(float factor) { PENDING_STUB(QString::number(double(factor))); }

// ---- called by the regrouping

void ClusterSaveLayout() { PENDING_STUB(); }

// No layout files yet: the regrouping packs.
bool ClusterLoadLayout()
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}

void ClusterPlotRestore() { PENDING_STUB(); }
