// Opening data files as a new set and appending them to the open set (the
// plug-in's side of ObjectOpenFiles and ObjectAddFiles; Pg_OpenFiles,
// Pg_AddFiles and Pg_RemoveFingerprintFile are declared with the other
// hooks in PgHooks.h), the open dialog and the question before an open.
#pragma once

#include <QString>
#include <QStringList>

// The files picked in the open dialog; empty when it was cancelled.  The
// dialog starts in g_openDialogFolder, which an accepted pick sets to the
// folder of the first file.
QStringList Pg_OpenFilesDialog();
extern QString g_openDialogFolder;  // empty at first; kept for the process only
// The set's data file was read as a workbook: Save must not write SD text
// over it.
extern bool g_dataFileIsWorkbook;
// Asked before an open: when the set differs from its files in what a save
// writes (g_setModified), or edits would be lost, offers to save it.
void Pg_AskSaveBeforeOpen();

// The open set has edits that only memory holds: no journal is open (it
// could not be made, "-nolog", or the data directory is another window's)
// and the set differs from its files (g_setModified), or files were
// appended to it, or the journal could not be written and what waits cannot
// be written yet either.
bool Pg_UnsavedWithoutJournal();
// The set about to be made comes from no data file (a vendor import): no
// fingerprint file is taken for the files read before.
void Pg_ForgetSourceFiles();
// A save wrote the set to file, whose objects the journal started beside it
// numbers from now on (empty: none).  A journal of the set before that
// names file among several files numbers objects the file no longer has
// there, and goes.
void Pg_SetIsFile(const QString& file, const QString& journal);

// Sets of several files.  The combined set's journal lies in the data
// directory of its data file and names every file of the set; the data
// directory of the set's file before an append holds the link "log.link"
// to it, so that opening any of them resumes the whole set.
// The journal the data directory of dataFile links to, when it is there and
// names dataFile among several files; empty otherwise.
QString Pg_LinkedJournal(const QString& dataFile);
// A new session in the data directory dir: its link goes.
void Pg_ForgetLink(const QString& dir);
// Another live process holds the data directory of the journal that
// dataFile's data directory links to.
bool Pg_LinkedDirHeldElsewhere(const QString& dataFile);
// dataFile exists, and a journal that numbers its objects (the one beside
// it, or the one linked) holds edits the file does not have, which this
// window's session neither resumed nor started: replacing the file would
// lose them or move them onto other molecules.
bool Pg_UnresumedEditsOf(const QString& dataFile);
// What a new journal does to its directory, for a set written without one:
// the journal of an older session, the layout files and the fingerprint
// file of dir go, since they no longer describe the data file.  Nothing is
// touched in a directory another window holds.
void Pg_DataDirAfresh(const QString& dir);

// Reads one data file after the current objects as the openers do: the
// table and the store made ready, the file read.  The number of objects it
// should give (its records, or its rows below the header), or -1 when it
// cannot be read (" cannot read <path>" on standard output).
int Pg_ReadDataFile(const QString& path, bool multipleFiles);

// Pg_OpenFiles' steps up to the property list: the workers stop, the old
// set's molecules and property maps go, every file is read as a new set,
// the property list is rebuilt.  The sum of the files' expected counts, or
// -1 when a file cannot be read (the files read before it stay loaded).
int Pg_ReadDataSet(const QStringList& files);

// The path of a data file's data directory (the file's folder and its name
// without the last extension, ending with "/"), made or not.
QString Pg_DataDirOf(const QString& dataFile);
// The data directory of a data file: the file's folder becomes the current
// folder, and a folder named after the file's name without its last
// extension is made there unless it exists (an existing one is left as it
// is).  Returns its path, ending with "/".
QString Pg_PrepareDataDir(const QString& dataFile);
