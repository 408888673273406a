#include "molspecific/DataSetOpen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgXlsx.h"
#include "molspecific/WorkerThreads.h"
#include "platform/SaveFile.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalFileState.h"
#include "tomove/JournalNewObjects.h"
#include "tomove/JournalReader.h"
#include "tomove/JournalReplay.h"

QString g_openDialogFolder;
bool g_dataFileIsWorkbook = false;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

const QString kJournalName = QStringLiteral("log.log");
const QString kFingerprintName = QStringLiteral("FingerPrints");

// The files of the current open or append that were read as workbooks.
QStringList s_workbooksRead;
// The data files the set's objects were read from, each as it was when read
// (FingerprintSourceOf).
QStringList s_sourceFiles;
// The data files whose objects, read in this order, the set's journal
// numbers (absolute paths): those read, or the file a save wrote.  Empty
// when the set comes from no file (a vendor import).
QStringList s_setFiles;
// The journal the set's session resumed or started (absolute path); empty
// without one.
QString s_setJournal;
// Files were appended without a journal that covers the combined set: only
// memory holds it.
bool s_outsideFiles = false;

// In the data directory of a set that files were appended to: the path of
// the combined set's journal, as one journal field.
const QString kLinkName = QStringLiteral("log.link");

QString Absolute(const QString& path) { return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

// The same path, or the same file reached another way.  (QFileInfo's own
// comparison takes two missing files for the same.)
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo x(a);
    const QFileInfo y(b);
    if (QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath())) return true;
    return x.exists() && y.exists() && x.canonicalFilePath() == y.canonicalFilePath();
}

bool SameDir(const QString& a, const QString& b) { return SameFile(QDir::cleanPath(a), QDir::cleanPath(b)); }

bool Names(const QStringList& files, const QString& file)
{
    for (const QString& f : files)
        if (SameFile(f, file)) return true;
    return false;
}

QString DirOf(const QString& journal) { return QFileInfo(journal).absolutePath() + QLatin1Char('/'); }

// The file of the list whose data directory holds the journal.
QString DataFileOfJournal(const QStringList& files, const QString& journal)
{
    for (const QString& f : files)
        if (SameDir(Pg_DataDirOf(f), DirOf(journal))) return f;
    return QString();
}

// What the link of the data directory dir names, as it stands.
QString LinkTarget(const QString& dir)
{
    QFile f(dir + kLinkName);
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray word = f.read(1 << 16).trimmed();
    return word.isEmpty() || word.contains('\n') ? QString() : LogUnescape(QString::fromLatin1(word));
}

bool WriteLink(const QString& dir, const QString& journal)
{
    QSaveFile f(dir + kLinkName);
    if (!f.open(QIODevice::WriteOnly) || f.write(LogEscape(journal).toLatin1() + '\n') < 0 || !SaveFileCommit(f)) {
        DEBUG_TRACE("cannot write %s\n", (dir + kLinkName).toUtf8().constData());
        return false;
    }
    return true;
}

// Records follow a header that cannot be read (bytes no writer writes in
// it, a count out of range): which files, and so which objects, they number
// is not known.  A header cut short with nothing after it (a journal
// interrupted as it was begun) holds no record to place.
bool HeaderLost(const QString& journal)
{
    QFile f(journal);
    if (!QFileInfo(journal).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    JournalReader reader(&f, false);
    return reader.ReadHeader().bad && !reader.AtEnd();
}

// The journal the data directory of dataFile links to, when its header
// cannot be read: it may number the file's objects among others.
QString LinkedJournalLost(const QString& dataFile)
{
    const QString target = LinkTarget(Pg_DataDirOf(dataFile));
    return !target.isEmpty() && HeaderLost(target) ? target : QString();
}

// The journals that number the objects of the data file: the one beside
// it, and the one its link leads to (also one whose header is lost).
QStringList JournalsOf(const QString& dataFile)
{
    QStringList journals;
    const QString beside = Pg_DataDirOf(dataFile) + kJournalName;
    if (QFileInfo::exists(beside)) journals << beside;
    QString linked = Pg_LinkedJournal(dataFile);
    if (linked.isEmpty()) linked = LinkedJournalLost(dataFile);
    if (!linked.isEmpty()) journals << linked;
    return journals;
}

bool OwnJournal(const QString& journal)
{
    return SameFile(journal, s_setJournal) || (g_logFile.isOpen() && SameFile(journal, g_logFileName));
}

// Reads the file as Pg_ReadDataFile does; a file that gave objects joins
// the set's source as it was before it was read.
int ReadSourceFile(const QString& path, bool multipleFiles)
{
    const QFileInfo info(path);
    const QString stamp = QStringLiteral("%1 %2 %3")
                              .arg(info.size())
                              .arg(info.lastModified().toMSecsSinceEpoch())
                              .arg(info.absoluteFilePath());
    const int before = std::max(g_objCount, 0);
    const int n = Pg_ReadDataFile(path, multipleFiles);
    if (g_objCount > before) s_sourceFiles << stamp;
    return n;
}

void PrintOut(const char* format, const QString& path)
{
    std::printf(format, path.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The table ready for rows more objects, the store for as many molecules.
void MakeRoomFor(int rows)
{
    if (rows <= 0) return;
    if (g_objCount > 0) {
        ObjectTableGrow(g_objCount + rows);
    } else {
        g_objAttribs.assign(size_t(rows), {});
        ObjectTableAlloc(rows);
    }
    MolStoreResize(g_objCount + rows);
}

// The fingerprints of a set its data directory does not describe (files
// appended without a journal, or a directory another window holds) are
// kept in a folder of this process's own: the directory's fingerprint file
// goes on belonging to its data file and journal.
std::unique_ptr<QTemporaryDir> s_apartDir;

void KeepFingerprintsApart(bool apart)
{
    s_apartDir.reset();
    if (!apart) return;
    s_apartDir = std::make_unique<QTemporaryDir>();
    if (!s_apartDir->isValid()) {
        DEBUG_TRACE("no folder for the fingerprints: %s\n", s_apartDir->errorString().toUtf8().constData());
        s_apartDir.reset();
    }
}

// The fingerprint file of the data directory is found, or a pass writes it
// for every object.  The path is set here, on the GUI thread, before a pass.
void FindOrMakeFingerprints()
{
    const QString name = (s_apartDir ? s_apartDir->path() + QLatin1Char('/') : g_dataDir) + kFingerprintName;
    g_fingerprintPath = name + g_fingerprintExt;
    // A file made from other files (another combination, a file rewritten
    // since) would give the objects other molecules' fingerprints.
    const QString source = FingerprintSourceOf(s_sourceFiles, g_objCount);
    if (FingerprintFileMadeFrom(g_fingerprintPath, source)) {
        g_fingerprintsReady = true;
        MainEnableSimActions();
    } else {
        WorkerThreadStart(g_bgThread, name, g_objCount, source);
    }
}

// How a set is opened: the files read, in order, the data file whose data
// directory holds the session journal, the answer to the resume question
// when it was asked before the files were read, and whether the set goes
// without a journal, leaving the one there as it is.
struct OpenPlan {
    QStringList files;
    QString dataFile;
    int resume = 0;
    bool journalOff = false;
};

// A save killed after it wrote its new journal beside the one it replaces
// (tomove/JournalFileState.h) left it pending: the file on disk tells which
// of the two belongs to it.  In the state the pending journal names, the
// save went through and the pending files take their places; in any other,
// it never did and they go.  The file is the one the pending journal names
// when it lies beside the directory (another file may share it), else
// dataFile.  A directory another live window holds is left alone: its save
// may be under way.
void SettleInterruptedSave(const QString& journal, const QString& dataFile)
{
    const QString pending = journal + kLogPendingSuffix;
    const QString dir = DirOf(journal);
    if (!QFileInfo(pending).isFile() || Pg_DataDirHeldElsewhere(dir)) return;
    QString file = dataFile;
    const JournalHeader header = JournalFileHeader(pending);
    if (header.files.size() == 1 && QFileInfo(header.files.first()).isFile() &&
        SameDir(Pg_DataDirOf(header.files.first()), dir))
        file = header.files.first();
    const QString name = QFileInfo(journal).fileName();
    const bool saved = LogFileInState(file, LogJournalFileState(pending));
    if (saved)
        LogPendingPutInPlace(dir, name);
    else
        LogPendingDrop(dir, name);
    DEBUG_TRACE("a save of %s was interrupted %s\n", file.toUtf8().constData(),
                saved ? "after the file was replaced: its new journal is put in place"
                      : "before the file was replaced: the file and its journal stay as they were");
}

// A journal of one file that names another state of it than the one on disk
// (the file was replaced or edited since, by another program, say) would move
// its edits onto other molecules or values: it is not resumed but kept aside
// under a name of its own, and the user is told; the file opens as it is,
// with a new session.  When it cannot be moved, the file opens without a
// journal and the journal stays as it is.
void SetAsideIfAnotherState(OpenPlan& plan, const QString& journal, const QString& dataFile)
{
    const LogFileState state = LogJournalFileState(journal);
    if (!state.Known() || Pg_DataDirHeldElsewhere(DirOf(journal)) || LogFileInState(dataFile, state)) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = journal + QStringLiteral(".%1.kept").arg(stamp);
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = journal + QStringLiteral(".%1-%2.kept").arg(stamp).arg(n);
    const bool moved = QFile::rename(journal, kept);
    const QString shown = QDir::toNativeSeparators(dataFile);
    const QString text =
        moved ? Tr("The session journal of %1 was written for the file as it was then, and the file has changed since "
                   "(it was replaced or edited): its edits would land on other molecules or values, so the session "
                   "is not resumed.  %1 opens as it is now, with a new session; the journal is kept as %2.")
                    .arg(shown, QDir::toNativeSeparators(kept))
              : Tr("The session journal of %1 was written for the file as it was then, and the file has changed since "
                   "(it was replaced or edited): its edits would land on other molecules or values, so the session "
                   "is not resumed.  %1 opens as it is now, without a session journal; the journal %2 is kept as it "
                   "is.")
                    .arg(shown, QDir::toNativeSeparators(journal));
    if (!moved) plan.journalOff = true;
    // Kept in the log view and on the standard output.
    DEBUG_TRACE("%s\n", text.toUtf8().constData());
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
    MainMessage(text);
}

// One file opened whose session covers a set of several (appended to it, or
// opened with it): the journal beside it, or the one its data directory
// links to, names every file of the set in order and numbers their objects
// so.  Resumed, every file of the set is read; declined, the file alone
// starts a new session and the set's journal goes.  When a file of the set
// cannot be read, or the journal beside the file does not name it, nothing
// is resumed and the file opens alone without a journal, which stays for
// when the files are back.
OpenPlan PlanOpening(const QStringList& files)
{
    OpenPlan plan{files, files.first()};
    // A journal switched off for the set before is on again.
    Pg_UnlockDataDir();
    const QString file = files.first();
    // Whichever journal a save killed midway left in place, the one that
    // belongs to the file on disk is there from now on.
    SettleInterruptedSave(Pg_DataDirOf(file) + kJournalName, file);
    const QString target = files.size() == 1 ? LinkTarget(Pg_DataDirOf(file)) : QString();
    if (!target.isEmpty()) SettleInterruptedSave(target, DataFileOfJournal(JournalFileHeader(target).files, target));
    if (g_opt.noLog) return plan;
    // Replayed onto the files opened, its records could land on other
    // molecules (those of a set of several files, numbered after another
    // file's): kept as it is, linked as it is, for a later look.
    const QString linked = files.size() == 1 ? Pg_LinkedJournal(file) : QString();
    const QString beside = Pg_DataDirOf(file) + kJournalName;
    QString lost = files.size() == 1 ? LinkedJournalLost(file) : QString();
    if (lost.isEmpty() && linked.isEmpty() && HeaderLost(beside)) lost = beside;
    if (!lost.isEmpty()) {
        const QString text =
            Tr("The session journal %1 cannot be resumed: its header, which names the data files of the session and "
               "so the molecules its edits belong to, cannot be read.  %2 opens without a session journal; the "
               "journal is kept as it is.")
                .arg(QDir::toNativeSeparators(lost),
                     files.size() == 1 ? QDir::toNativeSeparators(file) : Tr("The set"));
        // Kept in the log view and on the standard output.
        DEBUG_TRACE("%s\n", text.toUtf8().constData());
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        MainMessage(text);
        plan.journalOff = true;
        return plan;
    }
    if (linked.isEmpty()) {
        SetAsideIfAnotherState(plan, beside, file);
        if (plan.journalOff) return plan;
    }
    if (files.size() != 1) return plan;
    const QString journal = linked.isEmpty() ? beside : linked;
    bool readable = false;
    const JournalHeader header = JournalFileHeader(journal, &readable);
    // One file, or none: resumed onto the file as ever.
    if (!readable || header.bad || header.files.size() < 2) return plan;

    const QString shown = QDir::toNativeSeparators(file);
    QStringList listed;
    for (const QString& f : header.files) listed << QDir::toNativeSeparators(f);
    QString text;
    if (!Names(header.files, file)) {
        text = Tr("The session journal beside %1 belongs to a set of other files:\n%2\nIt is not resumed, and %1 "
                  "opens alone without a session journal; the journal is kept as it is.")
                   .arg(shown, listed.join(QLatin1Char('\n')));
    } else {
        for (const QString& f : header.files) {
            if (QFileInfo(f).isFile() && QFileInfo(f).isReadable()) continue;
            text = Tr("The session of %1 covers a set of %2 files:\n%3\n%4 cannot be found or read, so the session is "
                      "not resumed: %1 opens alone, without a session journal.  The journal is kept as it is, so that "
                      "the session resumes once the file is back.")
                       .arg(shown)
                       .arg(header.files.size())
                       .arg(listed.join(QLatin1Char('\n')), QDir::toNativeSeparators(f));
            break;
        }
    }
    if (!text.isEmpty()) {
        DEBUG_TRACE("%s\n", text.toUtf8().constData());
        MainMessage(text);
        plan.journalOff = true;
        return plan;
    }
    plan.files = header.files;
    plan.dataFile = linked.isEmpty() ? file : DataFileOfJournal(header.files, linked);
    // Another window has the set open: it opens without a journal there.
    if (Pg_DataDirHeldElsewhere(DirOf(journal))) return plan;
    plan.resume = MainAskResumeSession() == 1 ? 1 : 2;
    if (plan.resume != 1) {
        plan.files = files;
        plan.dataFile = file;
        // Declined, the set's session goes whole, as a journal beside the
        // file goes: kept, it would read this file with its old numbering
        // once the new session saves it.
        if (!linked.isEmpty() && !QFile::remove(linked))
            DEBUG_TRACE("cannot remove the journal %s\n", linked.toUtf8().constData());
    }
    return plan;
}

// The data file and its data directory, locked.
void SettleDataDir(const QString& dataFile)
{
    g_dataFile = dataFile;
    g_dataFileIsWorkbook = s_workbooksRead.contains(dataFile);
    s_workbooksRead.clear();
    g_dataDir = Pg_PrepareDataDir(dataFile);
    // Taken before anything of the directory is read or removed.
    Pg_LockDataDir(g_dataDir);
}

// The first grouping of a set without a resumed journal; headerFiles, when
// given, head the new journal.
void FirstGrouping(bool append, const QStringList* headerFiles)
{
    QString name;
    QString copyFrom;
    MainAskGroupingProperty(name, copyFrom, g_builtinColumns.value(4, QStringLiteral("Cluster")));
    g_baseGroupProp = name;
    if (!append) g_groupByProperty = name;
    if (headerFiles) {
        LogWriteHeader(*headerFiles, g_groupByProperty);
        // The file as it was read: the journal's records apply to it alone.
        if (headerFiles->size() == 1 && g_logFile.isOpen()) LogWriteFileState(LogFileStateOf(headerFiles->first()));
    }
    if (!copyFrom.isEmpty()) ObjectCopyAttrib(g_baseGroupProp, copyFrom);
    UndoRecordingOff();
    if (append && g_baseGroupingShown)
        ObjectReclusterCurrent();
    else
        ObjectRecluster(g_groupByProperty, 3);
    UndoRecordingRestore();
    MainStatusTextC("Create SuperCluster", 0);
}

void FinishSet()
{
    PropListAdd(g_baseGroupProp, false);
    MainSetCurrentFile(g_dataFile);
    FindOrMakeFingerprints();
}

// After reading a new set: its journal (resumed, or new with the first
// grouping) and fingerprints.
void FinishOpening(const OpenPlan& plan)
{
    SettleDataDir(plan.dataFile);
    if (plan.journalOff) Pg_SwitchJournalOff();
    // The fingerprint file there belongs to the journal's set.
    KeepFingerprintsApart(Pg_DataDirForeign() || plan.journalOff);
    const QString journal = g_dataDir + kJournalName;
    // Reading the files changed nothing; a resumed session's replay marks
    // the set changed where the session changed it.
    MainSetWindowModified(false);
    LogUseFileAnswer(plan.resume);
    const int opened = LogFileOpen(journal);
    LogUseFileAnswer(0);
    if (!g_opt.noLog && opened != 255) s_setJournal = Absolute(journal);
    if (opened == 0) {
        // A new session of the file alone: a link to a set's journal is old.
        if (g_logFile.isOpen()) Pg_ForgetLink(g_dataDir);
        FirstGrouping(false, &plan.files);
    }
    // Nor is the first grouping a change of the user's.
    if (opened != 1) MainSetWindowModified(false);
    FinishSet();
}

int CountRecords(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    JournalReader reader(&f, false);
    reader.ReadHeader();
    JournalRecord r;
    while (reader.Next(r)) {
    }
    return int(reader.RecordCount());
}

// The journal is now the one the session appends to, from its end.
bool AppendTo(const QString& journal)
{
    g_logFileName = journal;
    if (!LogFileAppend(journal)) {
        MainMessage(Tr("Cannot open logfile to append"));
        return false;
    }
    g_logSuspended = false;
    ++g_logGeneration;
    g_logRecordCount = CountRecords(journal);
    UndoStepBoundary();
    return true;
}

void ReplaceLayouts(const QString& fromDir, const QString& toDir)
{
    const QStringList pattern{QStringLiteral("*.layout")};
    const QDir::Filters kind = QDir::Files | QDir::Hidden | QDir::System;
    for (const QFileInfo& old : QDir(toDir).entryInfoList(pattern, kind)) QFile::remove(old.absoluteFilePath());
    for (const QFileInfo& layout : QDir(fromDir).entryInfoList(pattern, kind))
        QFile::copy(layout.absoluteFilePath(), toDir + layout.fileName());
}

// The journal of the set before an append (compacted as the append began)
// becomes the combined set's journal at `to`: its header names every file
// of the combined set in order, its records follow unchanged (they number
// the objects of the files before, which keep their places), and the
// session appends to it.  The directory of the journal before links to it,
// as do those that linked there, so that opening any file of the set
// resumes it whole.  False, with `from` as it was, when it cannot be done.
bool CarryJournal(const QString& from, const QString& to, const QStringList& files, const QStringList& previousFiles)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    JournalReader reader(&in, false);
    const JournalHeader header = reader.ReadHeader();
    if (header.bad || !header.countGiven || !in.seek(reader.Offset())) return false;
    QByteArray records = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    in.close();
    int lead = 0;
    while (lead < records.size() && std::isspace(static_cast<unsigned char>(records[lead]))) ++lead;
    records.remove(0, lead);

    QByteArray text = QByteArray::number(files.size()) + '\n';
    for (const QString& f : files) text += LogEscape(f).toLatin1() + '\n';
    text += LogEscape(header.groupingProperty).toLatin1() + '\n';
    text += records;
    const QString fromDir = DirOf(from);
    const QString toDir = DirOf(to);
    const bool moved = !SameDir(fromDir, toDir);
    // The appended file's own layouts and fingerprints describe it alone;
    // the set's layouts go with its journal.
    if (moved) {
        ReplaceLayouts(fromDir, toDir);
        Pg_RemoveFingerprintFile();
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !SaveFileCommit(out)) {
        DEBUG_TRACE("cannot write the journal %s: %s\n", to.toUtf8().constData(), out.errorString().toUtf8().constData());
        return false;
    }
    if (moved) {
        for (const QString& f : previousFiles) {
            const QString dir = Pg_DataDirOf(f);
            if (!SameDir(dir, fromDir) && SameFile(LinkTarget(dir), from)) WriteLink(dir, Absolute(to));
        }
        if (WriteLink(fromDir, Absolute(to)) && !QFile::remove(from))
            DEBUG_TRACE("cannot remove the journal %s\n", from.toUtf8().constData());
    }
    return AppendTo(to);
}

// After reading appended files: the combined set's journal (the set's
// journal carried over) or none, the first grouping and the fingerprints.
// previousFiles are the set's files before, files those of the combined set;
// the objects before `before` are those of the set before.
void FinishAppending(const QString& dataFile, const QStringList& files, const QStringList& previousFiles, int before)
{
    const QString journalBefore = s_setJournal;
    const bool wasWhole = LogLastCleanupWhole();
    s_setJournal.clear();
    SettleDataDir(dataFile);
    const QString journal = g_dataDir + kJournalName;
    bool carried = false;
    if (!g_opt.noLog) {
        QString why;
        if (!LogNewObjects().empty())
            why = Tr("it holds molecules that no data file holds");
        else if (journalBefore.isEmpty() || previousFiles.isEmpty() || !wasWhole || !SameFile(journalBefore, g_logFileName))
            why = Tr("it had no session journal");
        else if (!(carried = CarryJournal(journalBefore, journal, files, previousFiles)))
            why = Tr("the session journal could not be written");
        if (!carried) {
            Pg_SwitchJournalOff();
            const QString text =
                Tr("The files are appended, but the set cannot be kept in a session journal (%1): until it is saved, "
                   "closing the window or an interruption loses the set as it is now.")
                    .arg(why);
            DEBUG_TRACE("%s\n", text.toUtf8().constData());
            MainMessage(text);
        }
    }
    s_outsideFiles = !carried;
    KeepFingerprintsApart(!carried);
    if (carried) {
        s_setJournal = Absolute(journal);
        // Objects of a set of several files carry their file's name, as the
        // resume reads them: those of a file opened alone get it now.  A
        // record's own value stays; the resume's reading replaces it with
        // the name, so the journal restates it as it restates an edit.
        const QString source = QStringLiteral("SourceFile");
        if (previousFiles.size() == 1)
            for (int obj = 0; obj < before && size_t(obj) < g_objAttribs.size(); ++obj) {
                QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
                if (!props.contains(source))
                    props[source] = previousFiles.first();
                else if (props[source] != previousFiles.first() && size_t(obj) < g_objAttribsChanged.size())
                    g_objAttribsChanged[size_t(obj)][source] = true;
            }
    } else {
        // No journal: the one beside the file stays as it is.
        LogFileOpen(journal);
    }
    FirstGrouping(true, nullptr);
    // The combined set restated as a closed session's journal is: a resume
    // rebuilds its groups from the values, as every resume does, and not
    // from the grouping of the set before.  Not compacted, the journal is
    // whole all the same, only longer.
    if (carried) {
        LogCleanup();
        AppendTo(journal);
    }
    FinishSet();
}

void WarnIfShort(int read, int expected)
{
    if (read == expected) return;
    std::printf("warning: actual mol read %d vs expected %d\n", read, expected);
    std::fflush(stdout);
}

// Shared first steps: the workers stop before the store changes, and the
// next similarity grouping reads the fingerprint file first (what the store
// holds is no whole copy of the new set's file).
void StopWorkersForLoading()
{
    s_workbooksRead.clear();
    WorkerThreadsAbort();
    WorkerThreadsWait();
    g_fingerprintsReload = true;
    g_fingerprintsLoaded = false;
}

}  // namespace

int Pg_ReadDataFile(const QString& path, bool multipleFiles)
{
    int lastRow = 0;
    if (Pg_IsWorkbook(path, &lastRow)) {
        const int rows = std::max(lastRow - 1, 0);
        s_workbooksRead << path;
        MakeRoomFor(rows);
        Pg_ReadXlsxFile(path, multipleFiles);
        return rows;
    }
    const int records = SDFileCount(path);
    if (records < 0) {
        PrintOut(" cannot read %s\n", path);
        return -1;
    }
    MakeRoomFor(records);
    Pg_ReadSDFile(path, multipleFiles);
    return records;
}

QList<QPair<QString, QString>> Pg_UnreadableDataFiles(const QStringList& files)
{
    QList<QPair<QString, QString>> unreadable;
    for (const QString& path : files) {
        QString reason;
        int lastRow = 0;
        QString fault;
        if (Pg_IsWorkbook(path, &lastRow, &fault)) {
            if (lastRow >= 2) continue;
            reason = fault.isEmpty() ? Tr("the workbook has no rows below its header row")
                                     : Tr("the workbook cannot be read: %1").arg(fault);
        } else if (SDFileReadable(path, &reason)) {
            continue;
        }
        std::printf("cannot open %s: %s\n", path.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
        std::fflush(stdout);
        unreadable.append({path, reason});
    }
    return unreadable;
}

namespace {

QString DataDirName(const QFileInfo& info)
{
    const QString base = info.completeBaseName();
    return base.isEmpty() ? info.fileName() : base;  // ".sdf": never the folder itself
}

}  // namespace

QString Pg_DataDirOf(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    return info.absolutePath() + QLatin1Char('/') + DataDirName(info) + QLatin1Char('/');
}

QString Pg_PrepareDataDir(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    const QString folder = info.absolutePath();
    const QString base = DataDirName(info);
    QDir::setCurrent(folder);
    // Windows hides a directory it makes here; Linux has no such attribute.
    QDir dir(folder);
    if (!dir.exists(base) && !dir.mkdir(base))
        DEBUG_TRACE("cannot make the data directory %s\n", dir.filePath(base).toUtf8().constData());
    return folder + QLatin1Char('/') + base + QLatin1Char('/');
}

int Pg_ReadDataSet(const QStringList& files)
{
    const bool multipleFiles = files.size() > 1;
    StopWorkersForLoading();
    // The set before is closed: its data directory is free again.
    Pg_UnlockDataDir();
    KeepFingerprintsApart(false);

    for (QMap<QString, QString>& props : g_objAttribs) props.clear();
    g_objAttribs.clear();
    g_refusedRecords.clear();
    MolStoreClear(1);
    FingerprintStoreClear(0);  // the old set's; the new set's come from its file
    g_objCount = 0;

    s_sourceFiles.clear();
    s_setFiles.clear();
    s_setJournal.clear();
    s_outsideFiles = false;
    int expected = 0;
    QStringList read;
    for (const QString& path : files) {
        const int n = ReadSourceFile(path, multipleFiles);
        // The files read so far stay loaded; no journal is opened.
        if (n < 0) return -1;
        expected += n;
        read << Absolute(path);
    }
    s_setFiles = read;
    PropListRebuild();
    return expected;
}

int Pg_OpenFiles(const QStringList& files)
{
    if (files.isEmpty()) return 0;
    const OpenPlan plan = PlanOpening(files);
    const int expected = Pg_ReadDataSet(plan.files);
    if (expected < 0) return -1;
    if (g_objCount <= 0) {
        // Nothing to show (the reader said so): no data directory, journal
        // or fingerprints are left for a later opening to offer.
        g_refusedRecords.clear();
        return -1;
    }

    // A resumed journal may add the objects the files lack.
    const int read = g_objCount;
    FinishOpening(plan);
    WarnIfShort(read, expected);
    return expected;
}

int Pg_AddFiles(const QStringList& files)
{
    if (files.isEmpty()) return 0;
    StopWorkersForLoading();
    // The set's journal is compacted first (ObjectAddFiles has done it):
    // the combined set's journal starts from it.
    if (g_logFile.isOpen()) LogCleanup();

    const int before = std::max(g_objCount, 0);
    const size_t refusedBefore = g_refusedRecords.size();
    int expected = 0;
    QStringList read;
    for (const QString& given : files) {
        // As the combined set's journal names it, whatever the current folder.
        const QString path = Absolute(given);
        const int objects = g_objCount;
        const int n = ReadSourceFile(path, true);
        if (n < 0) continue;  // skipped; the others are still read
        expected += n;
        // A file that gave no object is no data file of the set.
        if (g_objCount > objects) read << path;
    }
    PropListRebuild();

    if (read.isEmpty()) {
        g_refusedRecords.resize(refusedBefore);
        // Nothing was appended: the set goes on with its journal and fingerprints.
        if (!g_opt.noLog && QFileInfo(g_logFileName).isFile() && LogFileAppend(g_logFileName)) g_logSuspended = false;
        FindOrMakeFingerprints();
        return 0;
    }
    // The combined set's journal numbers its objects as its files give them.
    const QStringList previous = s_setFiles;
    const QStringList combined = previous.isEmpty() ? QStringList() : previous + read;
    s_setFiles = combined;
    // The first file read becomes the set's data file: Save writes there.
    FinishAppending(read.first(), combined, previous, before);
    WarnIfShort(g_objCount - before, expected);
    return expected;
}

bool Pg_UnsavedWithoutJournal()
{
    if (g_objCount <= 0 || !g_setReady) return false;
    // A journal that could not be written lacks the edits made since.
    if (LogJournalBehind() && !LogCatchUp()) return true;
    if (g_logFile.isOpen()) return false;
    if (s_outsideFiles) return true;
    // A selection or a group's place is no edit a save would keep.
    return g_setModified;
}

void Pg_ForgetSourceFiles()
{
    s_sourceFiles.clear();
    s_setFiles.clear();
    s_setJournal.clear();
    s_outsideFiles = false;
}

void Pg_DataDirAfresh(const QString& dir)
{
    if (dir.isEmpty() || Pg_DataDirForeign()) return;
    QDir data(dir);
    QStringList gone = data.entryList(QStringList{QStringLiteral("*.layout")}, QDir::Files | QDir::Hidden | QDir::System);
    gone << kJournalName << kLinkName << kFingerprintName + g_fingerprintExt
         << kFingerprintName + g_fingerprintExt + ".src";
    for (const QString& name : gone) {
        const QFileInfo info(data.filePath(name));
        if (info.isFile() && !QFile::remove(info.filePath()))
            DEBUG_TRACE("cannot remove %s\n", info.filePath().toUtf8().constData());
    }
}

QString Pg_LinkedJournal(const QString& dataFile)
{
    const QString target = LinkTarget(Pg_DataDirOf(dataFile));
    if (target.isEmpty() || !QFileInfo(target).isFile()) return QString();
    bool readable = false;
    const JournalHeader header = JournalFileHeader(target, &readable);
    if (!readable || header.bad || header.files.size() < 2 || !Names(header.files, dataFile) ||
        DataFileOfJournal(header.files, target).isEmpty())
        return QString();
    return target;
}

void Pg_ForgetLink(const QString& dir)
{
    const QFileInfo link(dir + kLinkName);
    if (link.isFile() && !QFile::remove(link.filePath()))
        DEBUG_TRACE("cannot remove %s\n", link.filePath().toUtf8().constData());
}

bool Pg_LinkedDirHeldElsewhere(const QString& dataFile)
{
    const QString linked = Pg_LinkedJournal(dataFile);
    return !linked.isEmpty() && Pg_DataDirHeldElsewhere(DirOf(linked));
}

bool Pg_UnresumedEditsOf(const QString& dataFile)
{
    // A journal beside a file that is gone numbers nothing a save replaces.
    if (!QFileInfo::exists(dataFile)) return false;
    // Records after a header that cannot be read are not known to be no
    // edits, whatever they read as.
    for (const QString& journal : JournalsOf(dataFile))
        if (!OwnJournal(journal) && (HeaderLost(journal) || JournalHoldsEdits(journal))) return true;
    return false;
}

void Pg_SetIsFile(const QString& file, const QString& journal)
{
    // The set's journal before numbers this file as it was, which now holds
    // that session: a journal of a set of several files that names it goes.
    if (!s_setJournal.isEmpty() && !SameFile(s_setJournal, journal)) {
        bool readable = false;
        const JournalHeader header = JournalFileHeader(s_setJournal, &readable);
        if (readable && header.files.size() > 1 && Names(header.files, file) && !QFile::remove(s_setJournal))
            DEBUG_TRACE("cannot remove the journal %s\n", s_setJournal.toUtf8().constData());
    }
    s_setFiles = QStringList{Absolute(file)};
    s_setJournal = Absolute(journal);
    s_outsideFiles = false;
    // A new journal beside the file: a link to a set's journal is old.
    if (!journal.isEmpty()) Pg_ForgetLink(Pg_DataDirOf(file));
}

void Pg_RemoveFingerprintFile()
{
    for (const QString& suffix : {QString(), QStringLiteral(".src")}) {
        const QFileInfo info(g_dataDir + kFingerprintName + g_fingerprintExt + suffix);
        if (info.exists() && !info.isDir()) QFile::remove(info.filePath());
    }
}

QStringList Pg_OpenFilesDialog()
{
    g_popupOpen = 1;
    QFileDialog dialog(nullptr, Tr("Open Molecule Files"), g_openDialogFolder,
                       Tr("Molecule Files (*.sdf *.mol);; xlsx(*.xlsx);;All Files (*.*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The data directories beside the data files are no data files.
    dialog.setProxyModel(new FileFilterProxyModel(&dialog));
    QStringList files;
    if (ModalScript::Exec(&dialog) == QDialog::Accepted) {
        files = dialog.selectedFiles();
        if (!files.isEmpty()) g_openDialogFolder = QFileInfo(files.first()).absolutePath();
    }
    g_popupOpen = 0;
    return files;
}

void Pg_AskSaveBeforeOpen()
{
    if (!g_setModified && !Pg_UnsavedWithoutJournal()) return;
    g_popupOpen = 1;
    const QMessageBox::StandardButton answer =
        ModalScript::Question(nullptr, Tr("Save before open?"), Tr("Would you like to save the current set?"),
                              QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    g_popupOpen = 0;
    if (answer == QMessageBox::Yes) ObjWrite();
}
