// Writing the objects back as SD files.  No RDKit types here.
//
// Each save writes the file whole into a temporary file beside the target
// and puts it in place by rename only after a complete, checked write: a
// target that cannot be written, a failed write or "Stop" is reported and
// leaves the old file, the journal, the changed marks, the modified flag and
// g_droppedObjects as they were.  A running fingerprint pass is stopped
// first (its end still marks the fingerprints ready).  Molecules RDKit
// refuses to perceive are written as they were read.
#pragma once

#include <QString>

// Puts the object's data fields on its molecule in place of any put there
// before: its properties shown in the property list (or not registered) but
// " Index" and " Title", in name order, then "FocusTime" with its viewing
// time when above 100; " Title" becomes the name, line breaks as blanks.
void ObjPropsToMol(int obj);

// Save: every live object to g_dataFile; the deleted ones left out become
// g_droppedObjects, the journal starts afresh and the set is not modified
// any more.  A set whose data file was read as a workbook asks for an SD
// file and saves as.
void ObjWrite();
// Save As: every live object to the path, which becomes the set's data file
// with its own data directory and a new journal.  An empty path does nothing.
void ObjWriteAs(const QString& path);
// Save Selected: the live selected objects to the path; nothing else
// changes.  An empty path does nothing.
void ObjWriteSelected(const QString& path);
// Save As to the path given with "-out", when there is one.
void Pg_SaveToOutFile();
// The path chosen in the save dialog, empty when cancelled.
QString Pg_SaveFileDialog();
