// Workbooks as data files: each row below the header row is one object.
#pragma once

#include <QString>

// True when the file opens as a workbook with a valid used cell range;
// *lastRow gets the range's last row (the header row is row 1).
bool Pg_IsWorkbook(const QString& path, int* lastRow);
// Reads the workbook's rows as new objects after the current ones; the
// caller has made the table and the molecule store ready for them.  The
// number of rows read, 0 for an empty path.
int Pg_ReadXlsxFile(const QString& path, bool multipleFiles);
