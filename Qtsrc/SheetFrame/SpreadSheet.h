// Notifications of the spreadsheet window; each does nothing while it is closed.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// Repaints the cell of the object's row and the property's column.
void SpreadSheetUpdateCell(int obj, const QString& property);
// Inserts one empty column at that position into the sheet's source model.
void SpreadSheetAddColumn(int column);
// Shows the columns whose header text is in the list and hides the others.
void SpreadSheetShowColumns(const QStringList& names);
// In only-selected mode: show / hide the object's row, hide every row, show
// only the listed objects' rows.
void SpreadSheetSelect(int obj);
void SpreadSheetDeSelect(int obj);
void SpreadSheetDeSelectAll();
void SpreadSheetSelectList(const std::vector<int>& objects);
// Makes the object's row current without feeding back into the scene.
void SpreadSheetMovetoRow(int obj);
// Hides the row of a deleted object.
void SpreadSheetDelete(int obj);

// Pastes the clipboard's table into the sheet at its current cell.
void SpreadSheetPaste();
