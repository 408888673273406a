// Writing the objects back as SD files.  No RDKit types here.
//
// Each save writes the file whole into a temporary file beside the target
// and puts it in place by rename only after a complete, checked write: a
// target that cannot be written or is no regular file (a device, FIFO,
// socket or directory; a link to a regular file is followed and kept), a
// failed write or "Stop" is reported and leaves the old file, the journal,
// the changed marks, the modified flag and g_droppedObjects as they were.
// A running fingerprint pass is stopped first (its end still marks the
// fingerprints ready).  Save and Save As write the set's new journal whole
// before the file is replaced, and put it in place after it
// (tomove/JournalFileState.h): a kill at any step leaves a data file and a
// journal that belong together.  Molecules RDKit refuses to perceive or kekulise are
// written as they were read.  When an object still cannot be written the
// user is asked, before anything is replaced, whether to save the others.
// Save and Save As also write the rows read without a structure (deleted
// objects without atoms that hold values) as records without atoms.
// A file another session numbers its objects by (its data directory, or the
// one its data directory links to, is held by another live process; this
// window opened the set without a journal beside another window's, which
// left its journal there; or a journal that numbers it holds edits the file
// lacks that this window has not resumed) is never replaced: the user is
// told, and for Save and Save As offered to save under another name.
// A value SD text cannot hold as it is (an empty line ends a value early and
// loses the fields after it, a line beginning with "$$$$" ends the record, a
// carriage return at a line's end is dropped) is written without its empty
// lines, with a blank before such a line and without such returns; a field
// whose name RDKit cannot give back (holding ">" or a line break, beginning
// with "_") is left out.  A name is written with its line breaks as blanks
// and with a blank before a leading "$$$$" (which would split the first
// record of a file in two).  Once the file is in place the user is told
// which fields and names of which records (the first 20); the session keeps
// them whole.
#pragma once

#include <QString>

// Puts the object's data fields on its molecule in place of any put there
// before: its properties shown in the property list (or not registered) but
// " Index" and " Title", in name order, as SD text can hold them (above),
// then "FocusTime" with its viewing time when above 100; " Title" becomes the
// name, as the name line can hold it (above).
void ObjPropsToMol(int obj);

// Save: every live object to g_dataFile, and the records the reader refused
// back at their places; the objects left out (deleted, or let go when they
// could not be written) become g_droppedObjects, the journal starts afresh
// with what the file does not hold (without a journal, what it would remove
// goes), the undo steps go and the set is not modified any more.  A set
// whose data file was read as a workbook asks for an SD file and saves as.
// True when the file was written.
bool ObjWrite();
// Save As: every live object to the path, which becomes the set's data file
// with its own data directory and a new journal (as Save starts it; the undo
// steps go).  Records the reader refused are left out, and the completion
// note says how many, unless the path is the set's own data file.  An empty path does nothing.
bool ObjWriteAs(const QString& path);
// Save Selected: the live selected objects to the path; nothing else
// changes.  Its note says how many refused records were left out.  An empty
// path does nothing; without a live selected object no file is written or
// replaced (Pg_SelectionToSave), nor the set's own data file while a
// journal numbers its objects (the user is told).
bool ObjWriteSelected(const QString& path);
// Whether a live object is selected for Save Selected; if not, the user is
// told so.  Asked before the file prompt, so no file is named for nothing.
bool Pg_SelectionToSave();
// Save As to the path given with "-out", when there is one.
void Pg_SaveToOutFile();
// The path chosen in the save dialog, empty when cancelled.
QString Pg_SaveFileDialog();

// The steps of Save and Save As after which a kill leaves the disk as it is,
// in order, for tests: each is passed to g_saveStepSeam when it is set.
enum class SaveStep {
    Writing,          // the new file half written beside the old one
    Written,          // written whole beside it
    JournalWritten,   // the new journal and layouts written whole beside the old ones
    Replaced,         // the new file in place, the old journal too
    JournalReplaced,  // the new journal in place
    Saved             // the save done
};
extern void (*g_saveStepSeam)(SaveStep step);
