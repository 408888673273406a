// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "Pg_RDKit/SDWriter.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgXlsx.h"

void ObjGenList(int obj, const float colour[4])
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5").arg(obj).arg(colour[0]).arg(colour[1]).arg(colour[2]).arg(colour[3]));
}

void Pg_GroupingChanged(const QString& property, int mode) { PENDING_STUB(QString("%1 %2").arg(property).arg(mode)); }

// White, the black-and-white look's group colour.
void Pg_NewGroupColor(float out[4])
{
    PENDING_STUB();
    out[0] = out[1] = out[2] = out[3] = 1.0f;
}

void Pg_NewGroupColorStrong(float out[4])
{
    PENDING_STUB();
    out[0] = out[1] = out[2] = out[3] = 1.0f;
}

void ScaffListDelete(ScaffEntry* entry) { PENDING_STUB(entry ? "entry" : "null"); }

void Pg_GLInit() { PENDING_STUB(); }

PgViewState* Pg_NewViewState()
{
    PENDING_STUB();
    return nullptr;
}

void Pg_SetViewState(PgViewState* state) { PENDING_STUB(state ? "state" : "null"); }
void ObjMinimizeStep() { PENDING_STUB(); }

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

// Every entry shows until the filter is built.
bool FileFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    PendingCall("FileFilterProxyModel::filterAcceptsRow", QString::number(sourceRow));
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
