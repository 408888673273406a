// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Undo/UndoHelpers.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"

static QString KeywordText(int type)
{
    static const char* const keywords[] = {
        "OBJ_MOVE",      "OBJ_PROP",        "OBJ_DELETE",   "OBJ_RENAME",      "OBJ_SELECT",   "CLUSTER_CREATE",
        "CLUSTER_DELETE", "CLUSTER_MOVE",   "CLUSTER_MERGE", "CLUSTER_RENAME", "CLUSTER_STATE", "TO_SUPERCLUSTER",
        "CLUSTER_HIDE",  "CLUSTER_COMPACT", "COMPACT_ALL",  "HOMOTHETY",       "UNDO",         "REDO",
        "ADD_FILTER",    "REMOVE_FILTER",   "SET_SELECTION", "RECLUSTER",      "OBJ_DELPROP",  "DELPROP",
        "PROTECT",       "PROP_RENAME",     "CLUSTER_ADD",  "SET_CLUSTERPROP", "TAG_ADD",      "TAG_Current",
        "OBJ_PROPFULL",  "PORT_ADD",        "PORT_DELETE",  "PORT_MOVE",       "PORT_SIZE",    "PORT_CHANGE",
        "FILTER_ADD",    "FILTER_DELETE",   "FILTER_FORMULA", "RAMP_ADD",      "RAMP_DELETE",  "LOGFOCUSTIME",
        "COLPROP",       "FILTERS",         "OBJ_UNDELETE", "HIDDENPROP"};
    if (type < 0 || type >= int(sizeof keywords / sizeof keywords[0])) return QString::number(type);
    return QString::fromLatin1(keywords[type]);
}

void LogWrite(int type, const QString& first, const QString& second)
{
    PENDING_STUB(QString("%1 %2 %3").arg(KeywordText(type), first, second));
}

void LogWrite3(int type, const QString& first, const QString& second, const QString& third)
{
    PENDING_STUB(QString("%1 %2 %3 %4").arg(KeywordText(type), first, second, third));
}

int LogCleanup()
{
    PENDING_STUB();
    return int(PendingResult(__func__, 1));
}

void UndoPushObjProp(int obj, const QString& name, const QString& oldValue, const QString& newValue)
{
    PENDING_STUB(QString("%1 %2 %3 %4").arg(obj).arg(name, oldValue, newValue));
}

void UndoRecordingOff() { PENDING_STUB(); }
void UndoRecordingRestore() { PENDING_STUB(); }
void UndoRemoveStacks() { PENDING_STUB(); }

static QString Name(const ClusterClass* group) { return group ? group->fullName : QStringLiteral("null"); }
static QString Flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
static QString Point(const Vec3f& p) { return QString("%1 %2 %3").arg(p.x).arg(p.y).arg(p.z); }

static QString Ints(const std::vector<int>& v)
{
    QStringList parts;
    for (int x : v) parts << QString::number(x);
    return parts.join(',');
}

void UndoPushClusterCreate(ClusterClass* group, bool super) { PENDING_STUB(QString("%1 %2").arg(Name(group), Flag(super))); }
void UndoPushClusterDelete(ClusterClass* group) { PENDING_STUB(Name(group)); }

void UndoPushClusterMove(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    PENDING_STUB(QString("%1|%2|%3|%4").arg(tag, Name(group), Point(oldPos), Point(newPos)));
}

void UndoPushClusterMoveFixed(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    PENDING_STUB(QString("%1|%2|%3|%4").arg(tag, Name(group), Point(oldPos), Point(newPos)));
}

void UndoPushClusterRename(const QString& oldFullName, ClusterClass* group)
{
    PENDING_STUB(QString("%1 %2").arg(oldFullName, Name(group)));
}

void UndoPushClusterCompact(ClusterClass* group, int oldLastSlot, int newLastSlot, int oldColumns, int newColumns,
                            const std::vector<int>& oldSlots, const std::map<int, int>&,
                            const std::vector<int>& newSlots, const std::map<int, int>&)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5 %6 %7")
                     .arg(Name(group))
                     .arg(oldLastSlot)
                     .arg(newLastSlot)
                     .arg(oldColumns)
                     .arg(newColumns)
                     .arg(Ints(oldSlots), Ints(newSlots)));
}

void UndoPushClusterRemoveCluster(ClusterClass* sub, ClusterClass* parent)
{
    PENDING_STUB(QString("%1 %2").arg(Name(sub), Name(parent)));
}

void UndoPushClusterAddCluster(ClusterClass* sub, ClusterClass* parent)
{
    PENDING_STUB(QString("%1 %2").arg(Name(sub), Name(parent)));
}

void UndoMacroBegin(const QString& text) { PENDING_STUB(text); }
void UndoMacroEnd() { PENDING_STUB(); }

// The names are the members' own, so tests can tell them from free functions.
void ClusterClass::Compact(bool recursive, bool journal)
{
    PendingCall("ClusterClass::Compact", QString("%1 %2 %3").arg(fullName, Flag(recursive), Flag(journal)));
}

void DoMakeRoom(int group, int mode, int iterations)
{
    PENDING_STUB(QString("%1 %2 %3").arg(group).arg(mode).arg(iterations));
}
