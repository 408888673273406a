// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"

// Every entry shows until the filter is built.
bool FileFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    PendingCall("FileFilterProxyModel::filterAcceptsRow", QString::number(sourceRow));
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// No plug-in commands until its menu is built.
void Pg_AddActionNames(QStringList& /*names*/) { PENDING_STUB(); }
bool Pg_CreateMenu(QObject* /*window*/, QMenuBar* /*bar*/)
{
    PENDING_STUB();
    return true;
}
bool Pg_AddToolbarActions(const QList<QToolBar*>& toolbars)
{
    PENDING_STUB(QString::number(toolbars.size()));
    return PendingResult(__func__, 0) != 0;
}
void Pg_SyncActions() { PENDING_STUB(); }

int Pg_OnMenu(QWidget* /*window*/, int index)
{
    PENDING_STUB(QString::number(index));
    return int(PendingResult(__func__, 0));
}

// ---- called by the main window's commands

void Pg_GroupBySimilarity(QWidget* /*window*/, bool subGroup) { PENDING_STUB(subGroup ? "true" : "false"); }
void Pg_SelectNeighbors(int obj, bool append) { PENDING_STUB(QString("%1 %2").arg(obj).arg(append ? "true" : "false")); }
