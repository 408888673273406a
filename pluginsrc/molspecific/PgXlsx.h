// Workbooks as data files: each row below the header row is one object,
// its structure a SMILES text in the column "SMILE", every other column but
// "image" a property.  The export's side (Pg_XlsxWriteStructures) is
// declared with the hooks (molspecific/PgHooks.h).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class XlsxDocument;

// True when the file is meant as a workbook (its name ends in ".xlsx" or it
// is a zip archive); *lastRow gets its used range's last row (the header row
// is row 1).  A workbook that cannot be read whole counts the rows read
// before the fault, 0 when none; the fault is traced, given in *fault, and
// shown to the user when Pg_ReadXlsxFile reads the rows.  The workbook is
// kept for that reading while the file stays as it is.
bool Pg_IsWorkbook(const QString& path, int* lastRow, QString* fault = nullptr);
// Reads the workbook's rows as new objects after the current ones; the
// caller has made the table and the molecule store ready for them.  The
// number of rows read, 0 for an empty path.  A row without a readable
// SMILES keeps its properties and is marked deleted (saves still write it).
// A column with an empty header is named "Column " and its letters.
int Pg_ReadXlsxFile(const QString& path, bool multipleFiles);
// The molecules of objects first .. first + rows - 1 from the "SMILE" column
// of rows 2, 3, ..., each centred and sized to its cell; the column numbers
// (from 1) that are no properties: the SMILES column's, 0 without one.
QList<int> Pg_XlsxReadSmiles(const XlsxDocument& book, const QStringList& names, int first, int rows);
// The object's molecule from a SMILES text (a trailing name and CXSMILES
// allowed): sanitised, 2D coordinates, double-bond stereochemistry from
// them and wedges chosen; the object flat and unrotated.  False, molecule
// unchanged, for an empty text and ("error with smile <text>" on standard
// output) for one RDKit refuses.
bool ObjFromSmiles(int obj, const QString& text);
