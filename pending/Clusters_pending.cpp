// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterPlotLayout.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalReplay.h"

int LogCleanup()
{
    PENDING_STUB();
    return int(PendingResult(__func__, 1));
}

static QString Flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
static QString Point(const Vec3f& p) { return QString("%1 %2 %3").arg(p.x).arg(p.y).arg(p.z); }

// The names are the members' own, so tests can tell them from free functions.
void ClusterClass::Place(const Vec3f& pos, bool journal, bool markParent)
{
    PendingCall("ClusterClass::Place", QString("%1 %2 %3 %4").arg(fullName, Point(pos), Flag(journal), Flag(markParent)));
}

void ClusterClass::AnimateStop() { PendingCall("ClusterClass::AnimateStop", fullName); }

void ClusterClass::Compact(bool recursive, bool journal)
{
    PendingCall("ClusterClass::Compact", QString("%1 %2 %3").arg(fullName, Flag(recursive), Flag(journal)));
}

// The cached box when it is valid, else the empty box.
Box3f ClusterSceneBounds()
{
    PENDING_STUB();
    return g_sceneBoundsValid ? g_sceneBounds : Box3f::Empty();
}

void DoMakeRoom(int group, int mode, int iterations)
{
    PENDING_STUB(QString("%1 %2 %3").arg(group).arg(mode).arg(iterations));
}

// ---- called by the journal and the undo commands

// A new session: the result set for it, else 0.
int LogUseFile(const QString& path)
{
    PENDING_STUB(path);
    return int(PendingResult(__func__, 0));
}

void ClusterClass::PlaceFixed(const Vec3f& pos, bool journal, bool markParent)
{
    PendingCall("ClusterClass::PlaceFixed",
                QString("%1 %2 %3 %4").arg(fullName, Point(pos), Flag(journal), Flag(markParent)));
}

int ClusterClass::RemoveSlot(int slot)
{
    PendingCall("ClusterClass::RemoveSlot", QString("%1 %2").arg(fullName).arg(slot));
    return -1;
}

void ClusterClass::SetDone(bool isDone, bool journal)
{
    PendingCall("ClusterClass::SetDone", QString("%1 %2 %3").arg(fullName, Flag(isDone), Flag(journal)));
}

void ClusterClass::SetHidden(bool hide, bool journal)
{
    PendingCall("ClusterClass::SetHidden", QString("%1 %2 %3").arg(fullName, Flag(hide), Flag(journal)));
}

void ClusterInvalidateBounds()
{
    PENDING_STUB();
    g_sceneBoundsValid = false;
}

void ClusterPlotAxesScale(float factor) { PENDING_STUB(QString::number(double(factor))); }
