// Notifications of the spreadsheet window, called after every change of the
// object table or the property list.  Each does nothing while the sheet is
// closed (g_spreadSheetOn clear or no window yet).  A bad object index writes
// the function's trace ("SpreadSheetSelect!" ...) and changes nothing.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// Repaints the cell of the object's row and the property's column.
void SpreadSheetUpdateCell(int obj, const QString& property);
// Announces the column the property list just registered; false while the
// sheet is closed.
bool SpreadSheetAddColumn(int column);
// Announces the object the table just appended and makes its row current.
void SpreadSheetAddRow(int obj);
// Shows the columns whose property name is in the list and hides the others.
void SpreadSheetShowColumns(const QStringList& names);
// In only-selected mode, while the pointer is outside the sheet: show / hide
// the object's row, hide every row, show only the listed objects' rows.
void SpreadSheetSelect(int obj);
void SpreadSheetDeSelect(int obj);
void SpreadSheetDeSelectAll();
void SpreadSheetSelectList(const std::vector<int>& objects);
// Makes the object's row current while the pointer is outside the sheet.
void SpreadSheetMovetoRow(int obj);
// Hides the row of a deleted object, whatever the mode and the pointer.
void SpreadSheetDelete(int obj);
// After a change of the object's deleted or hidden flag: its row is hidden
// exactly while the object is deleted or hidden (in only-selected mode also
// while it is not selected), whatever the pointer.
void SpreadSheetRefreshRow(int obj);
// The same for every row, after a change of many objects' flags at once
// (a regrouping, the groups of a journal, another view's flags).
void SpreadSheetRefreshRows();

// The menu paste into the open sheet; nothing without one.
void SpreadSheetPaste();
