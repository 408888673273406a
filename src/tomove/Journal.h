// Session journal writing: records of edits appended to "log.log" in the
// hidden data directory, one line per keyword and per field, each line
// flushed as soon as it is written.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

// Record types: positions of the keywords in g_logKeywords.  The ids of the
// undo commands of the same edits are these numbers.
enum LogRecord {
    LOG_OBJ_MOVE = 0,
    LOG_OBJ_PROP = 1,
    LOG_OBJ_DELETE = 2,
    LOG_OBJ_RENAME = 3,  // ignored
    LOG_OBJ_SELECT = 4,  // ignored
    LOG_CLUSTER_CREATE = 5,
    LOG_CLUSTER_DELETE = 6,
    LOG_CLUSTER_MOVE = 7,
    LOG_CLUSTER_MERGE = 8,
    LOG_CLUSTER_RENAME = 9,
    LOG_CLUSTER_STATE = 10,
    LOG_TO_SUPERCLUSTER = 11,  // ignored
    LOG_CLUSTER_HIDE = 12,
    LOG_CLUSTER_COMPACT = 13,
    LOG_COMPACT_ALL = 14,
    LOG_HOMOTHETY = 15,
    LOG_UNDO = 16,
    LOG_REDO = 17,
    LOG_ADD_FILTER = 18,     // ignored
    LOG_REMOVE_FILTER = 19,  // ignored
    LOG_SET_SELECTION = 20,  // ignored
    LOG_RECLUSTER = 21,
    LOG_OBJ_DELPROP = 22,
    LOG_DELPROP = 23,
    LOG_PROTECT = 24,
    LOG_PROP_RENAME = 25,
    LOG_CLUSTER_ADD = 26,
    LOG_SET_CLUSTERPROP = 27,
    LOG_TAG_ADD = 28,
    LOG_TAG_CURRENT = 29,
    LOG_OBJ_PROPFULL = 30,
    LOG_PORT_ADD = 31,  // 31 to 40 ignored
    LOG_PORT_DELETE = 32,
    LOG_PORT_MOVE = 33,
    LOG_PORT_SIZE = 34,
    LOG_PORT_CHANGE = 35,
    LOG_FILTER_ADD = 36,
    LOG_FILTER_DELETE = 37,
    LOG_FILTER_FORMULA = 38,
    LOG_RAMP_ADD = 39,
    LOG_RAMP_DELETE = 40,
    LOG_LOGFOCUSTIME = 41,  // structures of their own, written by compaction
    LOG_COLPROP = 42,
    LOG_FILTERS = 43,
    LOG_OBJ_UNDELETE = 44,
    LOG_HIDDENPROP = 45,
    LOG_RECORD_COUNT = 46,
    // "LAYOUT": grouping property; the layout text applied to the groups at
    // that point (regrouping, the restore-layout command, the end of a
    // resume), packed by ClusterLayoutPack.  Outside the numbered table (46
    // to 49 are undo ids without a keyword): readers that do not know it skip
    // it as an unknown word with its two fields.
    LOG_LAYOUT = 50,
    // "GROUPS": grouping property; every group of that grouping as one word
    // (JournalGroups.h), written when a save starts a new journal.  Outside
    // the numbered table as "LAYOUT" is.
    LOG_GROUPS = 51,
    // "COMMAND": "BEGIN" or "END"; the command's name.  The marks around the
    // records of one run of a tool that writes many (a value per object, a
    // regrouping after them): a resume applies a run whose end it finds and
    // drops one a kill cut short.  Outside the numbered table as "LAYOUT" is.
    LOG_COMMAND = 55,
    // "STEP": "BEGIN" or "END"; the undo step's name.  The marks of an undo
    // step of several records that is no tool's run (an undo macro: a merge,
    // packing, a new group from the selection, a move of several objects):
    // "STEP BEGIN" right after its first record, "STEP END" after its last,
    // the landings of the group flights it started included.  A resume
    // makes the records between one step again, as the session's Ctrl+Z
    // took them back; a step whose end mark is missing (a kill in it)
    // comes back a step per record, as before.  A step of one record has
    // no marks.  Outside the numbered table as "LAYOUT" is: older readers
    // skip the marks and make a step of each record, as they always did.
    LOG_STEP = 56,
    // "OBJ_NEW": object number; the object as one word (JournalNewObjects.h):
    // an object the data file lacks (a paste, a vendor import), made again
    // before the records that name it.  Outside the numbered table as
    // "LAYOUT" is.
    LOG_OBJ_NEW = 60,
    // "BINS": the bin width in force; the width the base grouping's groups
    // were made with (ObjectRegroup.h), both as numbers.  Outside the
    // numbered table as "LAYOUT" is.
    LOG_BINS = 70,
    // "FILE_STATE": the size in bytes and the SHA-1 (hexadecimal) of the
    // data file the journal applies to: the first record after the header
    // of a journal of one data file (JournalFileState.h).  Outside the
    // numbered table as "LAYOUT" is.
    LOG_FILE_STATE = 72
};

extern QFile g_logFile;            // open while a session is journalled
extern QString g_logFileName;      // g_dataDir + "log.log", set by LogFileOpen
extern QTextStream g_logOut;       // on g_logFile; the writers below bypass it
extern QTextStream g_logIn;        // reads the journal during replay
extern QStringList g_logKeywords;  // the 46 keywords; empty until LogKeywordsInit
extern const QString g_logLayoutKeyword;  // "LAYOUT", the keyword of LOG_LAYOUT
extern const QString g_logGroupsKeyword;  // "GROUPS", the keyword of LOG_GROUPS
extern const QString g_logCommandKeyword;  // "COMMAND", the keyword of LOG_COMMAND
extern const QString g_logStepKeyword;  // "STEP", the keyword of LOG_STEP
extern const QString g_logObjNewKeyword;  // "OBJ_NEW", the keyword of LOG_OBJ_NEW
extern const QString g_logBinsKeyword;  // "BINS", the keyword of LOG_BINS
extern const QString g_logFileStateKeyword;  // "FILE_STATE", the keyword of LOG_FILE_STATE
// The user-interface text "No_Info" (a group without a name).  The journal's
// empty-field marker is always the literal "No_Info", whatever the interface
// language, so that a journal reads back under any translation.
extern QString g_noInfo;
extern const QString g_familyWord;  // "Halbrin": compaction's grouping word and marker
// Records in the journal file so far (those the replay read, then those
// written); an undo step names the first record of its edit by this count.
// A new journal starts it again and counts one generation on.
extern qint64 g_logRecordCount;
extern int g_logGeneration;

// Fills g_logKeywords; start-up calls it once (repeating it is harmless).
void LogKeywordsInit();

// Opens the journal at path: 1 when an existing journal was replayed, 255 when
// it could not be read, 0 when a new journal was created, when creating it
// failed (a message is shown) or under "-nolog".  A new journal deletes the
// "*.layout" files of its directory and the fingerprint file first.
int LogFileOpen(const QString& path);
int LogFileClose();  // 0
// Reopens the journal at path for appending; false, with the journal
// closed, when it cannot be opened.
bool LogFileAppend(const QString& path);
// Deletes the file at g_logFileName when it exists, closing it first when it
// is the open journal; a message when it cannot.
void LogFileDelete();

// A save starts its new journal beside the one it replaces, under that
// one's name followed by kLogPendingSuffix, and puts it in its place only
// once the data file it names is in place (JournalFileState.h).
extern const QString kLogPendingSuffix;  // ".saving"
// What a save keeps of the journal it closes to write the new one: where it
// is, and what of the session it still lacks (LogJournalBehind).
struct LogKept {
    QString path;
    QByteArray unwritten;
    bool lost = false;
};
// Closes the journal open now, as the save's new one replaces it.
LogKept LogFileKeep();
// Starts the new journal of path as LogFileOpen starts one, but at path +
// kLogPendingSuffix, touching nothing else of its directory; g_logFileName
// becomes path.  False, with the journal closed, when it cannot be made.
bool LogFileOpenPending(const QString& path);
// The pending journal whole on disk, its directory entry too: false, with
// the reason, when any of it could not be written.
bool LogFileSyncPending(QString& reason);
// The save could not put its file in place: the pending journal goes, and
// the kept one is the session's journal again, appended to (its records
// counted afresh, one generation on) when it is there.
void LogFileBackTo(const LogKept& kept);

// Every writer below hands its text to the system whole and at once.  A
// write that fails (a full disk, a file-size limit) is cut back off the file,
// so the journal never ends in half a record, and waits in memory: the user
// is told once ("The session journal could not be written: <reason>"), and
// what waits is written, in order, before the next unit once writing works
// again, so the file never skips an edit.

// Records of the given type with two or three fields; nothing while
// g_logSuspended is set or the journal is closed.
void LogWrite(int type, const QString& first, const QString& second);
void LogWrite3(int type, const QString& first, const QString& second, const QString& third);
// Raw text for the header: no encoding, no line end added, formatted in the C
// locale and written whole whatever its length.  Written also while the
// journal is suspended.  Data goes in through "%s", never as the format.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line and its line end, flushed, when the journal is open.
void LogWriteLine(const QString& text);
// The header of a new journal: the count, each data file and the grouping
// property, the texts encoded as fields.
void LogWriteHeader(const QStringList& files, const QString& groupingProperty);
// Whole records made elsewhere (records of them), written as one unit; not
// while the journal is suspended.
void LogWriteRecords(const QByteArray& text, int records);

// The marks of an undo step of several records (LOG_STEP), called by the
// undo macros.  Begin: the outermost macro of a step begins (at most one is
// under way).  End: it ended; flying: the groups whose flights it started
// are still under way (by full name), so the records of their landings are
// the step's too and its end mark follows the last of them.  Any other
// record written first ends the step before it, and so does a new step that
// writes a record.  Closing the journal drops a step under way: it has no
// end mark there.
void LogStepBegin(const QString& text);
void LogStepEnd(const QStringList& flying = QStringList());

// The journal file lacks edits of the session: what could not be written
// still waits (LogCatchUp tries again), or some will never reach it (more
// waited than is kept in memory, or the journal had to be closed), in which
// case nothing more is appended.  Its file then holds the session as it was
// at the first failed write.  A new journal, a resumed one and a compaction
// (a rewrite from memory) are whole.
bool LogJournalBehind();
// Writes what waits; true when the journal file holds every edit.
bool LogCatchUp();
// What waits to be written, in order.
const QByteArray& LogUnwritten();
// The journal file holds the whole session again (a rewrite from memory).
void LogMarkWhole();

// The field encoding: "" <-> "No_Info"; otherwise the UTF-8 bytes are
// percent-encoded except A-Z a-z 0-9 - . _ ~, so a field is always one word.
// A line feed is written as U+00EB in upper-case hexadecimal, "%C3%AB", as
// older journals have it; a real U+00EB as "%c3%ab", and the text "No_Info"
// as "No%5FInfo", which older writers never wrote: every text reads back as
// it was, and older journals read as they always did.
QString LogEscape(const QString& text);
QString LogUnescape(const QString& word);

// The "CLUSTER_MOVE" field text: "%.3f %.3f" of x and y in the C locale.
// A move no undo step holds (made while undo recording was off: the packing
// of a regrouping, room made around a group that grew, flights an undo
// started) is followed by the word kLogNoUndoStep, so that a replay places
// the group without a step of its own, which would take the place of what
// the session's Ctrl+Z and Ctrl+Y did next.  Readers take the first two words.
extern const char* const kLogNoUndoStep;
QString LogPositionText(float x, float y, bool undoStep = true);

// Object numbers in the journal and in the layout files are those of the data
// file as last saved: a save leaves the deleted objects out, and any it could
// not write (g_droppedObjects), and the objects after them move up, while the open set
// keeps its own numbers.  A journal resumed onto the saved file then names
// the objects the session did.  Before any save the two are the same.
class LogNumbering {
public:
    explicit LogNumbering(const std::vector<int>& dropped);
    bool Identity() const { return m_dropped.empty(); }
    // The file's number of a live object; -1 for one the save left out.
    int FileNumber(int obj) const;
    // The live object of a file number; -1 for none.
    int LiveObject(int number) const;

private:
    std::vector<int> m_dropped;        // ascending, each once
    mutable std::vector<int> m_live;   // by file number, made on first use
};
// The numbering of the present g_droppedObjects.
const LogNumbering& LogObjectNumbering();
