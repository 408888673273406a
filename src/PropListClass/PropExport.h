// The property table of the open set written out as "export.csv" beside the
// data file or as an xlsx workbook, and property values read back from a
// ";"-separated table matched on a key property.  Exported are the objects
// that are neither deleted nor hidden, or only those of the current selection
// set when asked.
#pragma once

#include <QString>

// One ";"-terminated field per shown property (super-group columns left
// out), a header line first; ";" inside values becomes a blank.
void PropListExportCsv(bool selectedOnly);
// Asks for the file; "Image" in A1, the shown properties (super-group
// columns included) from column 2, the structures from the plug-in.  What
// the sheet cannot hold (texts beyond a cell's 32,767 characters, columns
// beyond its width, objects beyond its height) is cut or left out and named
// in the note.
void PropListExportXlsx(bool selectedOnly);
// Line 1 names the columns; each further line whose field in keyColumn
// equals an object's keyProperty gives that object (the last in index order,
// deleted ones included) the values of the other columns, each one journalled
// and undoable.
void PropListImportCsv(const QString& path, const QString& keyColumn, const QString& keyProperty);
