// Notifications of the spreadsheet window; each does nothing while it is closed.
#pragma once

#include <QString>
#include <QStringList>

// Repaints the cell of the object's row and the property's column.
void SpreadSheetUpdateCell(int obj, const QString& property);
// Inserts one empty column at that position into the sheet's source model.
void SpreadSheetAddColumn(int column);
// Shows the columns whose header text is in the list and hides the others.
void SpreadSheetShowColumns(const QStringList& names);
