// Reading SD and MOL files into the molecule store and the object table.
// RDKit's SD supplier reads them unsanitised, hydrogens kept, strictly; a MOL
// file is an SD file of one record.  Paths and texts are UTF-8.  No RDKit
// types here but a declared molecule class.
#pragma once

#include <string>
#include <vector>

#include <QString>

namespace RDKit {
class ROMol;
}

// Number of records, or -1 (and "file not readable <path>" on standard output)
// when the file cannot be read or is not a regular file.  The record starts
// are kept for the next reading of the same, unchanged file.
int SDFileCount(const QString& path);
// Whether the file can be opened as an SD or MOL file: one of its records
// reads as a molecule.  Reads no further than the first that does.  When
// none does (or the file is missing, empty, a folder, unreadable), false,
// and *why says for the user what stands in the way.
bool SDFileReadable(const QString& path, QString* why);
// A record the reader refused, kept as its text so that Save can write it
// back where it was: before object at (the object read after it from its
// file), or after every object when at is the object count.
struct RefusedRecord {
    int at;
    std::string text;
};
// The refused records of the open set's files, in reading order.  They are
// no objects and appear nowhere else; opening a set empties the list.
extern std::vector<RefusedRecord> g_refusedRecords;

// Reads the good records into store slots first, first + 1, ...; the number of
// molecules stored.  Each record is read on its own, within its own bytes:
// an unreadable one (RDKit refuses it, its V3000 counts claim more than it
// can hold, a coordinate is not a finite float) is traced and skipped and
// costs no other.  "Stop" in the progress dialog ends the reading with what
// was read.
int ReadMoleculeFile(const QString& path, int first);
// Reads one file as new objects after the current ones; the number added.
// Each object is finished as its record is read; each refused record joins
// g_refusedRecords.  multipleFiles tags each new
// object with "SourceFile".  Text that is not UTF-8 is replaced, with one
// trace line per file naming the first record and field.
int Pg_ReadSDFile(const QString& path, bool multipleFiles);
// Moves the molecule's data fields into the object's properties.
void ObjPropsFromMol(int obj);
// Reads the first record of an SD text into store slot obj; false when the
// text holds no record (slot unchanged) or the record cannot be read.
bool ObjFromSDString(const std::string& text, int obj);
// The first record of an SD text read as the files are (the caller owns
// it); null when the text holds no record (*hasRecord false) or the record
// cannot be read.
RDKit::ROMol* MolFromSDString(const std::string& text, bool* hasRecord = nullptr);
