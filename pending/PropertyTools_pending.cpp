// Stubs of the property tools.
#include "PendingLog.h"

#include "Preferences/Options.h"
#include "SheetFrame/SpreadSheet.h"

void SpreadSheetUpdateCell(int obj, const QString& property)
{
    if (!g_spreadSheetOn) return;  // the notifications do nothing while the sheet is closed
    PENDING_STUB(QString("%1 %2").arg(obj).arg(property));
}

void SpreadSheetAddColumn(int column)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(QString::number(column));
}

void SpreadSheetShowColumns(const QStringList& names)
{
    if (!g_spreadSheetOn) return;
    PENDING_STUB(names.join(","));
}
