// Stubs of the groups, the journal and undo.
#include "PendingLog.h"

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

void ClusterDeleteAll() { PENDING_STUB(); }
void ClusterSaveHome() { PENDING_STUB(); }
void ClusterDropHome() { PENDING_STUB(); }
