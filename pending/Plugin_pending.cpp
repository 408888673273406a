// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "Pg_RDKit/SDWriter.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgXlsx.h"

void ObjMinimizeStep() { PENDING_STUB(); }

void Pg_XlsxWriteStructures(XlsxDocument& /*book*/, bool selectedOnly, int n)
{
    PENDING_STUB(QString("%1 %2").arg(selectedOnly ? "true" : "false").arg(n));
}

// No file is a workbook before the workbook reader is built.
bool Pg_IsWorkbook(const QString& path, int* lastRow)
{
    PENDING_STUB(path);
    if (lastRow) *lastRow = 0;
    return PendingResult(__func__, 0) != 0;
}

int Pg_ReadXlsxFile(const QString& path, bool multipleFiles)
{
    PENDING_STUB(path + (multipleFiles ? " true" : " false"));
    return 0;
}

void ObjWrite() { PENDING_STUB(); }
void Pg_SaveToOutFile() { PENDING_STUB(g_outputPath); }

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
