// The property table of the open set written out as "export.csv" beside the
// data file or as an xlsx workbook, and property values read back from a
// ";"-separated table matched on a key property.  Exported are the objects
// that are neither deleted nor hidden, or only those of the current selection
// set when asked.
#pragma once

#include <QtGlobal>
#include <QString>

// The import reads an outside file: a line longer than this is left out, and
// a first line longer than it or a file larger than kImportMaxBytes is
// refused whole.
constexpr qint64 kImportLineMaxBytes = qint64(1) << 20;
constexpr qint64 kImportMaxBytes = qint64(64) << 20;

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
// and undoable.  Only a regular file is read, within the limits above; the
// note names the lines left out.
void PropListImportCsv(const QString& path, const QString& keyColumn, const QString& keyProperty);
// The next line of an import file into line, without its line end (CR LF
// too); false at the end.  A line longer than kImportLineMaxBytes is read
// to its end and comes back empty with tooLong set.
class QFile;
bool PropListImportReadLine(QFile& file, QByteArray& line, bool& tooLong);
