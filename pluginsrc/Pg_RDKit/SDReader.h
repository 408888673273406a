// Reading SD and MOL files into the molecule store and the object table.
// RDKit's SD supplier reads them unsanitised, hydrogens kept, strictly; a MOL
// file is an SD file of one record.  Paths and texts are UTF-8.  No RDKit
// types here.
#pragma once

#include <string>

#include <QString>

// Number of records, or -1 (and "file not readable <path>" on standard output)
// when the file cannot be read.
int SDFileCount(const QString& path);
// Reads the good records into store slots first, first + 1, ...; the number of
// molecules stored.  Unreadable records are traced and skipped; "Stop" in the
// progress dialog ends the reading with what was read.
int ReadMoleculeFile(const QString& path, int first);
// Reads one file as new objects after the current ones; the number added.
// multipleFiles tags each new object with "SourceFile".
int Pg_ReadSDFile(const QString& path, bool multipleFiles);
// Moves the molecule's data fields into the object's properties.
void ObjPropsFromMol(int obj);
// Reads the first record of an SD text into store slot obj; false when the
// text holds no record (slot unchanged) or the record cannot be read.
bool ObjFromSDString(const std::string& text, int obj);
