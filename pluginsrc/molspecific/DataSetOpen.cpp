#include "molspecific/DataSetOpen.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoGroup>
#include <QUndoStack>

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
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"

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

// After reading: the data directory beside the data file, its journal, the
// first grouping of a new journal and the fingerprints.  headerFiles are the
// files the header names.
void FinishLoading(const QString& dataFile, const QStringList& headerFiles, bool append)
{
    g_dataFile = dataFile;
    g_dataFileIsWorkbook = s_workbooksRead.contains(dataFile);
    s_workbooksRead.clear();
    g_dataDir = Pg_PrepareDataDir(dataFile);
    // Taken before anything of the directory is read or removed.
    Pg_LockDataDir(g_dataDir);
    KeepFingerprintsApart(Pg_DataDirForeign() || (append && g_opt.noLog));
    const QString journal = g_dataDir + kJournalName;
    // A journal beside an appended file describes that file alone: the
    // combined set starts a journal of its own, and the directory's layouts
    // and fingerprints go with the old one.
    if (append && !g_opt.noLog && QFileInfo(journal).isFile() && !QFile::remove(journal))
        DEBUG_TRACE("cannot remove the journal %s\n", journal.toUtf8().constData());

    if (LogFileOpen(journal) == 0) {
        QString name;
        QString copyFrom;
        MainAskGroupingProperty(name, copyFrom, g_builtinColumns.value(4, QStringLiteral("Cluster")));
        g_baseGroupProp = name;
        if (!append) g_groupByProperty = name;
        LogWriteHeader(headerFiles, g_groupByProperty);
        if (!copyFrom.isEmpty()) ObjectCopyAttrib(g_baseGroupProp, copyFrom);
        UndoRecordingOff();
        if (append && g_baseGroupingShown)
            ObjectReclusterCurrent();
        else
            ObjectRecluster(g_groupByProperty, 3);
        UndoRecordingRestore();
        MainStatusTextC("Create SuperCluster", 0);
    }
    PropListAdd(g_baseGroupProp, false);
    MainSetCurrentFile(g_dataFile);
    FindOrMakeFingerprints();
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
    int expected = 0;
    for (const QString& path : files) {
        const int n = ReadSourceFile(path, multipleFiles);
        // The files read so far stay loaded; no journal is opened.
        if (n < 0) return -1;
        expected += n;
    }
    PropListRebuild();
    return expected;
}

int Pg_OpenFiles(const QStringList& files)
{
    if (files.isEmpty()) return 0;
    const int expected = Pg_ReadDataSet(files);
    if (expected < 0) return -1;
    if (g_objCount <= 0) {
        // Nothing to show (the reader said so): no data directory, journal
        // or fingerprints are left for a later opening to offer.
        g_refusedRecords.clear();
        return -1;
    }

    // A resumed journal may add the objects the files lack.
    const int read = g_objCount;
    FinishLoading(files.first(), files, false);
    WarnIfShort(read, expected);
    return expected;
}

int Pg_AddFiles(const QStringList& files)
{
    if (files.isEmpty()) return 0;
    StopWorkersForLoading();

    const int before = std::max(g_objCount, 0);
    const size_t refusedBefore = g_refusedRecords.size();
    int expected = 0;
    QStringList read;
    for (const QString& path : files) {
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
    // The first file read becomes the set's data file: Save writes there.
    FinishLoading(read.first(), read, true);
    WarnIfShort(g_objCount - before, expected);
    return expected;
}

bool Pg_UnsavedWithoutJournal()
{
    if (g_objCount <= 0 || !g_setReady) return false;
    // A journal that could not be written lacks the edits made since.
    if (LogJournalBehind() && !LogCatchUp()) return true;
    if (g_logFile.isOpen()) return false;
    if (g_setModified) return true;
    if (g_undoGroup)
        for (const QUndoStack* stack : g_undoGroup->stacks())
            if (!stack->isClean()) return true;
    return false;
}

void Pg_ForgetSourceFiles() { s_sourceFiles.clear(); }

void Pg_MarkSaved()
{
    if (!g_undoGroup) return;
    for (QUndoStack* stack : g_undoGroup->stacks()) stack->setClean();
}

void Pg_DataDirAfresh(const QString& dir)
{
    if (dir.isEmpty() || Pg_DataDirForeign()) return;
    QDir data(dir);
    QStringList gone = data.entryList(QStringList{QStringLiteral("*.layout")}, QDir::Files | QDir::Hidden | QDir::System);
    gone << kJournalName << kFingerprintName + g_fingerprintExt << kFingerprintName + g_fingerprintExt + ".src";
    for (const QString& name : gone) {
        const QFileInfo info(data.filePath(name));
        if (info.isFile() && !QFile::remove(info.filePath()))
            DEBUG_TRACE("cannot remove %s\n", info.filePath().toUtf8().constData());
    }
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
