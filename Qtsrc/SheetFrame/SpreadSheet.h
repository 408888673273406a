// Notifications of the spreadsheet window; each does nothing while it is closed.
#pragma once

#include <QString>

// Repaints the cell of the object's row and the property's column.
void SpreadSheetUpdateCell(int obj, const QString& property);
