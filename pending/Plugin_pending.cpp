// Link stubs of the molecule plug-in.
#include "PendingLog.h"

#include "molspecific/MolportDialog.h"
#include "molspecific/PgClipboard.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgXlsx.h"
#include "sirelmain/ModalScript.h"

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

// The clipboard holds no molecule until its reader is built.
std::string SDstringFromClipBoard()
{
    PENDING_STUB();
    return std::string();
}

// ---- called by the main window's commands

void Pg_CopyPicture() { PENDING_STUB(); }
void Pg_PasteObject(int group) { PENDING_STUB(QString::number(group)); }
void ObjEdit(int obj) { PENDING_STUB(QString::number(obj)); }

// ---- called by the plug-in's commands

MolportDialog::MolportDialog(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    PendingCall("MolportDialog::MolportDialog");
}
