// Opening data files as a new set and appending them: the data directory,
// the journal's header and first grouping, resuming, what a failing file
// costs, the fingerprint file, and the dialogs.  Files are cut from the real
// SD files of rdkit-data into a folder of the test's own.
#include <algorithm>
#include <cctype>
#include <functional>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <QGuiApplication>
#include <QLockFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include <DataStructs/ExplicitBitVect.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/SDReader.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/tomove/ReplayFixture.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "support/XlsxTestSupport.h"
#include "tomove/Journal.h"
#include "tomove/JournalCompaction.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

QList<QByteArray> Bzr() { return SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")); }

// The grouping prompt's answer: the property and the one to copy from.
void QueueGrouping(const QString& name, const QString& copyFrom = QString())
{
    ModalScript::Answer a;
    a.fill = [name, copyFrom](QDialog* d) {
        auto* selector = static_cast<ClusterPropSelector*>(d);
        selector->chosenName = name;
        selector->copyFromName = copyFrom;
    };
    ModalScript::Queue(a);
}

QStringList JournalLines()
{
    QFile f(g_logFileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n') : QStringList();
}

// Names of the groups holding objects.
QStringList GroupNames()
{
    QStringList names;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = (*g_clusters)[size_t(id)];
        if (g && !g->isSuper && g->memberCount > 0) names << g->FullName();
    }
    names.sort();
    return names;
}

bool AllHave(const QString& property)
{
    for (int obj = 0; obj < g_objCount; ++obj)
        if (!g_objAttribs[size_t(obj)].contains(property)) return false;
    return true;
}

class DataSetOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
    }

    QString File(const QString& name, const QList<QByteArray>& records)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteSdFile(path, records));
        return path;
    }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(DataSetOpen, TheDataDirectoryIsBesideTheDataFile)
{
    const QString file = File("set.final.sdf", Bzr().mid(0, 3));
    // An existing directory keeps its contents and its permissions.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("set.final"));
    File("set.final/keep.txt", {"x"});
    ASSERT_EQ(chmod(Path("set.final").toUtf8().constData(), 0750), 0);

    EXPECT_EQ(ObjectOpenFiles({file}), 3);

    EXPECT_EQ(g_dataFile, file);
    EXPECT_EQ(g_dataDir, Path("set.final/"));
    EXPECT_EQ(g_logFileName, Path("set.final/log.log"));
    EXPECT_EQ(g_fingerprintPath, Path("set.final/FingerPrints.Rfp"));
    EXPECT_EQ(QDir::currentPath(), m_dir.path());
    EXPECT_TRUE(QFileInfo::exists(Path("set.final/keep.txt")));
    struct stat st;
    ASSERT_EQ(stat(Path("set.final").toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(DataSetOpen, ANewJournalHeadsItsRecordsWithTheFilesAndTheGrouping)
{
    SirelMain window;
    const QString a = File("a.sdf", Bzr().mid(0, 3));
    const QString b = File("b b.sdf", Bzr().mid(3, 2));
    QueueGrouping(" Title");

    EXPECT_EQ(Pg_OpenFiles({a, b}), 5);

    EXPECT_EQ(g_objCount, 5);
    EXPECT_TRUE(AllHave("SourceFile"));
    EXPECT_EQ(g_objAttribs[4]["SourceFile"], b);
    EXPECT_EQ(g_dataDir, Path("a/"));
    EXPECT_EQ(JournalLines().mid(0, 4), (QStringList{"2", LogEscape(a), LogEscape(b), LogEscape(" Title")}));
    EXPECT_EQ(g_baseGroupProp, " Title");
    EXPECT_EQ(g_groupByProperty, " Title");
    EXPECT_EQ(GroupNames().size(), 5);  // bzr's names are all different
    EXPECT_EQ(window.StatusLabel(0)->text(), "Create SuperCluster");
    EXPECT_EQ(window.windowTitle(), a + "[*]");

    // Resumed, the property comes back whole, and nothing is asked but the resume.
    LogFileClose();
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Yes);
    EXPECT_EQ(ObjectOpenFiles({a, b}), 5);
    EXPECT_EQ(g_baseGroupProp, " Title");
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Question);
}

TEST_F(DataSetOpen, OneFileAloneIsNotTaggedWithItsSource)
{
    EXPECT_EQ(ObjectOpenFiles({File("one.sdf", Bzr().mid(0, 4))}), 4);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("SourceFile"));
}

TEST_F(DataSetOpen, TheDefaultGroupingIsItsClusterField)
{
    const QString file = File("egfr.sdf", SdRecords(RdkitDataPath("Contrib/PBF/testData/egfr.sdf")));
    EXPECT_EQ(ObjectOpenFiles({file}), 365);  // the prompt cancelled: the default
    EXPECT_EQ(g_baseGroupProp, "Cluster");
    EXPECT_EQ(GroupNames().size(), 40);
    EXPECT_EQ(JournalLines().value(2), "Cluster");
}

TEST_F(DataSetOpen, ACopyFromAnswerCopiesTheValuesIntoTheGroupingProperty)
{
    const QString file = File("set.sdf", Bzr().mid(0, 6));
    QueueGrouping("Potency", "ACTIVITY");
    journaltest::JournalMark();

    EXPECT_EQ(ObjectOpenFiles({file}), 6);

    for (int obj = 0; obj < g_objCount; ++obj)
        EXPECT_EQ(g_objAttribs[size_t(obj)]["Potency"], g_objAttribs[size_t(obj)]["ACTIVITY"]);
    EXPECT_EQ(g_baseGroupProp, "Potency");
    // Journalled as edits, one per object, after the header.
    EXPECT_EQ(JournalLines().filter("OBJ_PROP").size(), 6);
    EXPECT_EQ(JournalLines().value(2), "Potency");
}

TEST_F(DataSetOpen, AResumedJournalGivesTheGroupsWithoutAskingOrAHeader)
{
    const QString file = File("set.sdf", Bzr().mid(0, 6));
    QueueGrouping("ACTIVITY");
    ASSERT_EQ(ObjectOpenFiles({file}), 6);
    const QStringList groups = GroupNames();
    LogFileClose();
    const QStringList journal = JournalLines();

    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({file}), 6);

    EXPECT_EQ(ModalScript::ShownLog().size(), 1);  // the resume question only
    EXPECT_EQ(JournalLines().mid(0, journal.size() - 1), journal.mid(0, journal.size() - 1));
    EXPECT_EQ(g_baseGroupProp, "ACTIVITY");
    EXPECT_EQ(GroupNames(), groups);
}

TEST_F(DataSetOpen, AFailingFileCostsItselfAlone)
{
    const QString missing = Path("missing.sdf");
    // Opening stops at the second of three files: the first stays loaded,
    // and no journal is opened.
    {
        const QString a = File("a.sdf", Bzr().mid(0, 3));
        const QString c = File("c.sdf", Bzr().mid(3, 2));
        int result = 0;
        const QString out = CapturedStdout([&] { result = Pg_OpenFiles({a, missing, c}); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(g_objCount, 3);
        EXPECT_THAT(out.toStdString(), HasSubstr(" cannot read " + missing.toStdString() + "\n"));
        EXPECT_FALSE(g_logFile.isOpen());
        EXPECT_FALSE(QFileInfo::exists(Path("a/log.log")));
    }
    // Appending to a set of 100 objects.
    QList<QByteArray> withBroken = Bzr().mid(100, 8);
    const QList<QByteArray> broken = SdRecords(TestDataPath("sd/broken.sdf"));
    withBroken.insert(3, broken[2]);
    withBroken.insert(7, broken[5]);
    const QString base = File("base.sdf", Bzr().mid(0, 100));
    const QString ten = File("ten.sdf", Bzr().mid(100, 10));
    const QString tenBroken = File("broken ten.sdf", withBroken);
    const QString unreadable = "file not readable " + missing + "\n cannot read " + missing + "\n";
    struct Case {
        const char* what;
        QStringList files;
        int result, count;
        QString stdOut;
        QString dataFile;
    };
    const Case cases[] = {
        {"ten good records", {ten}, 10, 110, "", ten},
        {"two of ten broken", {tenBroken}, 10, 108, "warning: actual mol read 8 vs expected 10\n", tenBroken},
        {"an unreadable file is skipped", {missing, ten}, 10, 110, unreadable, ten},
        {"nothing read", {missing}, 0, 100, unreadable, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ObjectOpenFiles({base}), 100);
        int result = -2;
        const QString out = CapturedStdout([&] { result = Pg_AddFiles(c.files); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_objCount, c.count);
        EXPECT_EQ(out, c.stdOut);
        // The first file read becomes the set's file, with its data directory and journal.
        const QString dir = c.dataFile.left(c.dataFile.lastIndexOf('.')) + "/";
        EXPECT_EQ(g_dataFile, c.dataFile);
        EXPECT_EQ(g_dataDir, dir);
        EXPECT_EQ(g_logFileName, dir + "log.log");
        EXPECT_TRUE(g_logFile.isOpen());
        EXPECT_FALSE(g_logSuspended);
        // The combined set's journal names every file of it, in order.
        if (c.dataFile != base) {
            EXPECT_EQ(JournalLines().mid(0, 4),
                      (QStringList{"2", LogEscape(base), LogEscape(c.dataFile), LogEscape(g_familyWord)}));
        }
        EXPECT_TRUE(AllHave(" index"));
        EXPECT_EQ(g_objAttribs[size_t(g_objCount - 1)].contains("SourceFile"), c.count > 100);
    }
}

// An appended file's own data directory holds a journal and fingerprints of
// that file alone: the combined set's journal takes their place there.
TEST_F(DataSetOpen, AppendingAFileWithADataDirectoryOfItsOwnStartsItAfresh)
{
    const QString base = File("base.sdf", Bzr().mid(0, 5));
    const QString other = File("other.sdf", Bzr().mid(5, 3));
    ASSERT_EQ(ObjectOpenFiles({other}), 3);
    LogWrite(LOG_OBJ_PROP, "0", "x");
    File("other/FingerPrints.Rfp", {"0 14"});
    File("other/0_1.layout", {"x"});
    ASSERT_EQ(ObjectOpenFiles({base}), 5);
    ModalScript::ClearShown();

    EXPECT_EQ(Pg_AddFiles({other}), 3);

    EXPECT_EQ(ModalScript::ShownLog().size(), 1);  // the grouping prompt; no resume question
    EXPECT_EQ(JournalLines().mid(0, 4), (QStringList{"2", LogEscape(base), LogEscape(other), LogEscape(g_familyWord)}));
    EXPECT_FALSE(JournalLines().contains("x"));
    EXPECT_FALSE(QFileInfo::exists(Path("other/FingerPrints.Rfp")));
    EXPECT_FALSE(QFileInfo::exists(Path("other/0_1.layout")));
}

TEST_F(DataSetOpen, AnExistingFingerprintFileMakesTheFingerprintsReadyAtOnce)
{
    const QString file = File("set.sdf", Bzr().mid(0, 12));
    SirelMain window;
    QAction* similarity = window.Form().action("actionGroup_by_Similarity");
    BgThreadClass* worker = fptest::MakeWorker();
    ASSERT_EQ(ObjectOpenFiles({file}), 12);
    worker->wait();
    ProcessEvents();
    ASSERT_TRUE(QFileInfo::exists(Path("set/FingerPrints.Rfp")));
    LogFileClose();

    g_fingerprintsLoaded = true;  // the set before was read whole
    ModalScript::QueueButton(QMessageBox::Yes);  // resumed: the file stays
    similarity->setEnabled(false);
    ASSERT_EQ(ObjectOpenFiles({file}), 12);
    EXPECT_FALSE(g_fingerprintsLoaded);

    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_TRUE(similarity->isEnabled());
    EXPECT_FALSE(worker->isRunning());
    EXPECT_TRUE(g_fingerprints.empty());
    EXPECT_TRUE(g_fingerprintsReload);
    FingerprintOpen();
    EXPECT_TRUE(g_fingerprintsLoaded);
    EXPECT_EQ(std::count(g_fingerprints.begin(), g_fingerprints.end(), nullptr), 0);
}

TEST_F(DataSetOpen, TheOpenDialogRemembersTheFolderOfAnAcceptedPick)
{
    const QString saved = g_openDialogFolder;
    g_openDialogFolder.clear();
    const QString picked = File("pick.sdf", Bzr().mid(0, 1));
    QStringList startDirs;
    ModalScript::Answer accept;
    accept.fill = [&](QDialog* d) {
        auto* dialog = static_cast<QFileDialog*>(d);
        EXPECT_EQ(dialog->windowTitle(), "Open Molecule Files");
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{"Molecule Files (*.sdf *.mol)", "xlsx(*.xlsx)", "All Files (*.*)"}));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_NE(dynamic_cast<FileFilterProxyModel*>(dialog->proxyModel()), nullptr);
        EXPECT_EQ(g_popupOpen, 1);
        startDirs << dialog->directory().absolutePath();
        dialog->selectFile(picked);
    };
    ModalScript::Answer reject;
    reject.accepted = false;
    for (const ModalScript::Answer& a : {accept, reject, accept}) ModalScript::Queue(a);

    EXPECT_EQ(Pg_OpenFilesDialog(), QStringList{picked});
    EXPECT_EQ(Pg_OpenFilesDialog(), QStringList());
    EXPECT_EQ(Pg_OpenFilesDialog(), QStringList{picked});

    ASSERT_EQ(startDirs.size(), 2);
    EXPECT_NE(startDirs[0], m_dir.path());
    EXPECT_EQ(startDirs[1], m_dir.path());  // the cancelled dialog changed nothing
    EXPECT_EQ(g_popupOpen, 0);
    g_openDialogFolder = saved;
}

TEST_F(DataSetOpen, SavingBeforeAnOpenIsOfferedOnlyForAModifiedSet)
{
    struct Case {
        bool modified;
        QMessageBox::StandardButton answer;
        int asked, saved;
    };
    const Case cases[] = {{false, QMessageBox::Yes, 0, 0}, {true, QMessageBox::No, 1, 0}, {true, QMessageBox::Yes, 1, 1}};
    const QString file = File("ask.sdf", Bzr().mid(0, 2));
    ASSERT_EQ(ObjectOpenFiles({file}), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ModalScript::Enable();
        g_objAttribs[0]["Edited"] = "yes";  // only a save puts it in the file
        g_setModified = c.modified;
        ModalScript::QueueButton(c.answer);
        Pg_AskSaveBeforeOpen();
        ASSERT_EQ(ModalScript::ShownLog().size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(ModalScript::ShownLog()[0].title, "Save before open?");
            EXPECT_EQ(ModalScript::ShownLog()[0].text, "Would you like to save the current set?");
        }
        EXPECT_EQ(SdRecords(file).join().contains("Edited"), c.saved == 1);
        EXPECT_EQ(g_popupOpen, 0);
    }
}

TEST_F(DataSetOpen, RemovingTheFingerprintFileLeavesADirectoryOfItsName)
{
    for (bool directory : {false, true}) {
        SCOPED_TRACE(directory);
        const QString sub = directory ? "d" : "f";
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(sub));
        g_dataDir = Path(sub + "/");
        const QString path = g_dataDir + "FingerPrints.Rfp";
        if (directory)
            ASSERT_TRUE(QDir(g_dataDir).mkdir("FingerPrints.Rfp"));
        else
            File(sub + "/FingerPrints.Rfp", {"0 14"});
        Pg_RemoveFingerprintFile();
        EXPECT_EQ(QFileInfo::exists(path), directory);
    }
}

namespace {

// The fingerprints RDKit's Python bindings give the records of an SD file,
// in record order.
std::vector<QByteArray> OracleFingerprints(const QString& sdFile, const QString& scratch)
{
    QByteArray ignored;
    QString error;
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/fp_oracle.py", {sdFile, scratch}, ignored, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return {};
    }
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    std::vector<QByteArray> out;
    int at = 0;
    while (at < data.size()) {
        const int blank = data.indexOf(' ', at);
        int end = blank + 1;
        while (end < data.size() && std::isdigit(static_cast<unsigned char>(data[end]))) ++end;
        const int length = data.mid(blank + 1, end - blank - 1).toInt();
        out.push_back(data.mid(end, length));
        at = end + length;
    }
    return out;
}

// Lets the fingerprint pass of the set end and reads the file back; every
// object's fingerprint must be RDKit's for its own molecule.
void ExpectFingerprintsOf(const QString& sdFile, const QString& scratch)
{
    g_bgThread->wait();
    ProcessEvents();
    const std::vector<QByteArray> expected = OracleFingerprints(sdFile, scratch);
    ASSERT_EQ(int(expected.size()), g_objCount);
    ASSERT_TRUE(g_fingerprintsReady);
    FingerprintOpen();
    ASSERT_TRUE(g_fingerprintsLoaded) << g_fingerprintPath.toStdString();
    int wrong = 0;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (!g_fingerprints[size_t(obj)] || QByteArray::fromStdString(g_fingerprints[size_t(obj)]->toString()) != expected[size_t(obj)])
            ++wrong;
    EXPECT_EQ(wrong, 0) << "of " << g_objCount;
}

// A lock file as a process that has ended left it.
void LeaveStaleLock(const QString& path)
{
    QByteArray content;
    {
        QLockFile probe(path + ".probe");
        ASSERT_TRUE(probe.tryLock(0));
        QFile f(path + ".probe");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    }
    QProcess ended;
    qint64 pid = 0;
    QObject::connect(&ended, &QProcess::started, [&] { pid = ended.processId(); });
    ended.start("/bin/true", QStringList());
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_GT(pid, 0);
    content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The "-out" save and Save selected onto file, each offered another name
// and declining it.
void SaveOutAndSelectedOnto(const QString& file)
{
    g_outputPath = file;
    ModalScript::QueueButton(QMessageBox::No);
    Pg_SaveToOutFile();
    g_outputPath.clear();
    g_objSelected[0] = 1;
    EXPECT_FALSE(ObjWriteSelected(file));
}

}  // namespace

// The fingerprint file always covers every object of the set in order, with
// or without a journal: after appending a file whose data directory holds
// its own fingerprints, and after a Save that left a deleted object out.
TEST_F(DataSetOpen, FingerprintsAlwaysBelongToTheMoleculesBesideThem)
{
    fptest::MakeWorker();
    for (bool noLog : {false, true}) {
        SCOPED_TRACE(noLog ? "-nolog" : "journal");
        QTemporaryDir dir;
        auto path = [&](const QString& name) { return dir.path() + "/" + name; };
        g_opt.noLog = noLog;

        // Appending: the appended file's own fingerprints describe it alone.
        ASSERT_TRUE(WriteSdFile(path("other.sdf"), Bzr().mid(5, 3)));
        ASSERT_TRUE(WriteSdFile(path("base.sdf"), Bzr().mid(0, 5)));
        ASSERT_TRUE(WriteSdFile(path("both.sdf"), Bzr().mid(0, 8)));
        ASSERT_EQ(ObjectOpenFiles({path("other.sdf")}), 3);
        g_bgThread->wait();
        ProcessEvents();
        ASSERT_TRUE(QFileInfo::exists(path("other/FingerPrints.Rfp")));
        ASSERT_EQ(ObjectOpenFiles({path("base.sdf")}), 5);
        g_bgThread->wait();
        ProcessEvents();
        ASSERT_EQ(Pg_AddFiles({path("other.sdf")}), 3);
        ASSERT_EQ(g_objCount, 8);
        ExpectFingerprintsOf(path("both.sdf"), path("scratch"));

        // A Save that leaves a deleted object out, then the set opened again.
        ASSERT_TRUE(WriteSdFile(path("six.sdf"), Bzr().mid(10, 6)));
        ASSERT_EQ(ObjectOpenFiles({path("six.sdf")}), 6);
        g_bgThread->wait();
        ProcessEvents();
        ASSERT_TRUE(QFileInfo::exists(path("six/FingerPrints.Rfp")));
        ObjectDelete(2);
        ASSERT_TRUE(ObjWrite());
        ModalScript::QueueButton(QMessageBox::Yes);  // resumed, where there is a journal
        ASSERT_EQ(ObjectOpenFiles({path("six.sdf")}), 5);
        ExpectFingerprintsOf(path("six.sdf"), path("scratch"));
        LogFileClose();
    }
}

// A fingerprint file is taken only for the very files it was made from.
// Under "-nolog" a set opened from one file of an earlier combination (its
// data directory holds the fingerprints of that combination), a file
// appended to such a set, and a file rewritten since its fingerprints were
// made all get RDKit's fingerprints of their own molecules, computed
// afresh; the file of the same data unchanged is still taken at once.
TEST_F(DataSetOpen, AFingerprintFileIsTakenOnlyForTheFilesItWasMadeFrom)
{
    fptest::MakeWorker();
    const QString base = File("base.sdf", Bzr().mid(0, 5));
    const QString other = File("other.sdf", Bzr().mid(5, 3));
    const QString both = File("both.sdf", Bzr().mid(0, 8));
    // An earlier session: base.sdf, then other.sdf appended, whose data
    // directory then holds the fingerprints of all eight objects.
    ASSERT_EQ(ObjectOpenFiles({base}), 5);
    g_bgThread->wait();
    ProcessEvents();
    ASSERT_EQ(Pg_AddFiles({other}), 3);
    ExpectFingerprintsOf(both, Path("scratch"));
    ASSERT_EQ(g_fingerprintPath, Path("other/FingerPrints.Rfp"));
    ASSERT_EQ(LogCleanup(), 0);

    g_opt.noLog = true;
    ASSERT_EQ(ObjectOpenFiles({other}), 3);
    ExpectFingerprintsOf(other, Path("scratch"));

    ASSERT_EQ(ObjectOpenFiles({base}), 5);
    g_bgThread->wait();
    ProcessEvents();
    ASSERT_EQ(Pg_AddFiles({other}), 3);
    ExpectFingerprintsOf(both, Path("scratch"));

    // The same file unchanged: its fingerprints are ready at once.
    ASSERT_EQ(ObjectOpenFiles({other}), 3);
    g_bgThread->wait();
    ProcessEvents();
    ASSERT_EQ(ObjectOpenFiles({other}), 3);
    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_FALSE(g_bgThread->isRunning());

    // Rewritten with other molecules since.
    const QString rewritten = File("rewritten.sdf", Bzr().mid(20, 3));
    ASSERT_TRUE(QFile::remove(other));
    ASSERT_TRUE(QFile::copy(rewritten, other));
    ASSERT_EQ(ObjectOpenFiles({other}), 3);
    ExpectFingerprintsOf(rewritten, Path("scratch"));
}

// A file from which no object comes (binary data, separators only, records
// the reader refuses) shows its message and leaves no data directory and no
// journal: the next opening has nothing to offer to resume.
TEST_F(DataSetOpen, AFileThatYieldsNoObjectLeavesNothingBehind)
{
    QByteArray binary;
    for (int k = 0; k < 4096; ++k) binary += char((k * 37) & 0xFF);
    QByteArray missingAtom = Bzr()[0];
    missingAtom.replace("  1  2  2  0", "  1 99  2  0");
    struct Case {
        const char* name;
        QList<QByteArray> records;
    };
    const Case cases[] = {
        {"binary", {binary}},
        {"separators", {"$$$$\n$$$$\n$$$$\n$$$$\n$$$$\n$$$$\n"}},
        {"refused", {missingAtom, missingAtom}},
    };
    const QString base = File("base.sdf", Bzr().mid(0, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = File(QString(c.name) + ".sdf", c.records);
        for (bool append : {false, true}) {
            SCOPED_TRACE(append ? "appended" : "opened");
            if (append) ASSERT_EQ(ObjectOpenFiles({base}), 2);
            ModalScript::ClearShown();
            if (append) {
                Pg_AddFiles({file});
                EXPECT_EQ(g_objCount, 2);
                EXPECT_EQ(g_dataFile, base);
                EXPECT_TRUE(g_logFile.isOpen());
            } else {
                // Refused: whatever was open stays so.
                const int before = g_objCount;
                const bool journal = g_logFile.isOpen();
                EXPECT_EQ(ObjectOpenFiles({file}), before);
                EXPECT_EQ(g_logFile.isOpen(), journal);
            }
            // An opening refuses the file before it reads it, and says why.
            const QStringList shown = ModalScript::ShownTexts();
            if (append)
                EXPECT_TRUE(shown.contains("Could not load Molecules..."));
            else
                EXPECT_THAT(shown.join('|').toStdString(), HasSubstr("Cannot open " + file.toStdString() + ":\n"));
            EXPECT_FALSE(QFileInfo::exists(Path(c.name))) << Listing(m_dir.path()).join(' ').toStdString();
            EXPECT_TRUE(g_refusedRecords.empty() || append);
        }
    }
}

// A file that cannot be read as a data set is refused before the set open
// now is closed: that set, its journal, its edits and the window's title
// stay, and one message titled "Cannot open" names the file and why.  With
// no set open, a bad file among good ones opens nothing (no half set, no
// data directory) and the message names every bad file.  A file whose first
// record is damaged but a later one reads opens as before.
TEST_F(DataSetOpen, AFileThatCannotBeReadLeavesTheOpenSetAsItIs)
{
    SirelMain window;
    QByteArray binary;
    for (int k = 0; k < 4096; ++k) binary += char((k * 37) & 0xFF);
    QByteArray missingAtom = Bzr()[0];
    missingAtom.replace("  1  2  2  0", "  1 99  2  0");
    QFile sample(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray cut = sample.read(1500);  // inside record 0, as a copy in progress leaves it
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.sdf"));
    ASSERT_EQ(mkfifo(Path("fifo.sdf").toUtf8().constData(), 0600), 0);
    const QJsonArray header{QJsonArray{"SMILE", "MW"}};
    ASSERT_TRUE(XlsxMake(Path("header.xlsx"), QJsonObject{{"rows", header}}));
    ASSERT_TRUE(XlsxMake(Path("text.xlsx"), QJsonObject{{"rows", header}, {"cut", 40}}));
    const QString none = "its one record cannot be read as a molecule (it may be no SD file, or be cut short)";
    struct Case {
        const char* name;
        QString path;
        QString why;
    };
    const Case cases[] = {
        {"missing", Path("missing.sdf"), "the file does not exist"},
        {"empty", File("empty.sdf", {}), "the file is empty"},
        {"a folder", Path("folder.sdf"), "it is a folder, not a data file"},
        {"a FIFO", Path("fifo.sdf"), "it is not a regular file"},
        {"blank lines", File("blank.sdf", {"\n\n\n\n\n\n"}), "it holds no molecule record"},
        {"binary", File("binary.sdf", {binary}), none},
        {"cut short", File("cut.sdf", {cut}), none},
        {"separators", File("separators.sdf", {"$$$$\n$$$$\n$$$$\n$$$$\n$$$$\n$$$$\n"}), none},
        {"refused", File("refused.sdf", {missingAtom, missingAtom}),
         "none of its 2 records can be read as a molecule (it may be no SD file, or be cut short)"},
        {"a header row only", Path("header.xlsx"), "the workbook has no rows below its header row"},
        {"a cut workbook", Path("text.xlsx"), "the workbook cannot be read: not a zip archive (or a damaged one)"},
    };

    // No set open: nothing of the good file is read or made.
    const QString base = File("base.sdf", Bzr().mid(0, 5));
    ModalScript::ClearShown();
    CapturedStdout([&] { EXPECT_EQ(ObjectOpenFiles({base, cases[1].path, cases[5].path}), 0); });
    EXPECT_EQ(ModalScript::ShownTexts(),
              QStringList{"Cannot open these files:\n" + cases[1].path + ": " + cases[1].why + ".\n" + cases[5].path +
                          ": " + cases[5].why + "."});
    EXPECT_EQ(g_objCount, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("base")));
    EXPECT_FALSE(g_logFile.isOpen());

    ASSERT_EQ(ObjectOpenFiles({base}), 5);
    ObjectSetAttrib(0, "Note", "kept", true, true);
    const QString title = window.windowTitle();
    const QStringList journal = JournalLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript::ClearShown();
        int opened = -1;
        CapturedStdout([&] { opened = ObjectOpenFiles({c.path}); });
        EXPECT_EQ(opened, 5);
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_EQ(ModalScript::ShownLog()[0].title, "Cannot open");
        EXPECT_EQ(ModalScript::ShownLog()[0].text,
                  "Cannot open " + c.path + ":\n" + c.why + ".\nThe set open now stays as it is.");
        EXPECT_EQ(g_objCount, 5);
        EXPECT_EQ(g_setReady, 1);
        EXPECT_EQ(g_dataFile, base);
        EXPECT_EQ(window.windowTitle(), title);
        EXPECT_EQ(ObjectGetAttrib(0, "Note"), "kept");
        EXPECT_TRUE(g_logFile.isOpen());
        EXPECT_EQ(JournalLines(), journal);
        EXPECT_FALSE(QFileInfo::exists(c.path.left(c.path.lastIndexOf('.')) + "/log.log"));
    }

    // A damaged first record with a good one after it is a data set.
    const QString later = File("later.sdf", {missingAtom, Bzr()[1]});
    ModalScript::ClearShown();
    EXPECT_EQ(ObjectOpenFiles({later}), 1);
    EXPECT_EQ(g_dataFile, later);
    EXPECT_EQ(window.windowTitle(), later + "[*]");
}

// One set, one window: a set whose data directory another live process
// holds opens without a journal, neither resuming nor touching that
// process's journal, layouts or fingerprint file; once the lock is free
// (let go, or left by a process that died) the set journals again.  Its
// saves never replace the data file that journal numbers (Save, "-out",
// Save Selected), not even once the other window has closed and left its
// journal: Save As is offered instead, and the first window's edit comes
// back on its own molecule.
TEST_F(DataSetOpen, ASetOpenInAnotherWindowOpensWithoutAJournal)
{
    fptest::MakeWorker();
    const QString file = File("shared.sdf", Bzr().mid(0, 4));
    // The first window's session: its journal and a layout file.
    ASSERT_EQ(ObjectOpenFiles({file}), 4);
    g_bgThread->wait();
    ProcessEvents();
    LogWrite3(LOG_OBJ_PROP, "Note", "2", "first");
    File("shared/0_1.layout", {"first window's layout\n"});
    LogFileClose();
    Pg_UnlockDataDir();
    QLockFile first(Path("shared/log.lock"));
    first.setStaleLockTime(0);
    ASSERT_TRUE(first.tryLock(0));
    const QString dataDir = Path("shared/");
    const QStringList listing = Listing(dataDir);
    QMap<QString, QByteArray> contents;
    for (const QString& name : listing) {
        QFile f(dataDir + name);
        if (f.open(QIODevice::ReadOnly)) contents[name] = f.readAll();
    }

    ModalScript::ClearShown();
    ASSERT_EQ(ObjectOpenFiles({file}), 4);
    const QString message =
        "This data set is already open in another Veldra window; it opens without a session journal";
    EXPECT_EQ(ModalScript::ShownTexts().count(message), 1);
    for (const ModalScript::Shown& s : ModalScript::ShownLog()) EXPECT_NE(s.title, "Session File");
    EXPECT_FALSE(g_logFile.isOpen());
    g_bgThread->wait();
    ProcessEvents();
    EXPECT_FALSE(g_fingerprintPath.startsWith(dataDir));
    ExpectFingerprintsOf(file, Path("scratch"));
    ObjectSetAttrib(0, "Note", "second", true, true);
    ObjectDelete(1);
    const QByteArray original = SdRecords(file).join();
    const QString held = "This data set is open in another Veldra window, which keeps its session journal: saving "
                         "over " + file + " here would move that window's edits onto other molecules.";
    const QString left = "Another Veldra window left a session journal for " + file +
                         " holding edits the file does not have: saving over it here would move those edits onto "
                         "other molecules.";
    const QString instead = "Save under another name instead?";
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::No);
    EXPECT_FALSE(ObjWrite());
    SaveOutAndSelectedOnto(file);
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{held, held, held}));
    EXPECT_EQ(ModalScript::ShownLog().value(0).informative, instead);
    EXPECT_EQ(SdRecords(file).join(), original);
    // The first window closed: its journal stays and still numbers the file.
    first.unlock();
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::No);
    EXPECT_FALSE(ObjWrite());
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{left});
    EXPECT_EQ(SdRecords(file).join(), original);
    contents.remove("log.lock");
    EXPECT_EQ(Listing(dataDir), contents.keys());
    for (const QString& name : contents.keys()) {
        QFile f(dataDir + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), contents[name]) << name.toStdString();
    }
    // Save As, as offered, writes the set elsewhere.
    ModalScript::QueueButton(QMessageBox::Yes);
    ModalScript::QueueText(Path("elsewhere.sdf"));
    EXPECT_TRUE(ObjWrite());
    EXPECT_EQ(SdRecords(Path("elsewhere.sdf")).size(), 3);
    EXPECT_EQ(g_dataFile, Path("elsewhere.sdf"));
    EXPECT_EQ(SdRecords(file).join(), original);
    LogFileClose();

    // Let go: the next opening takes the lock and resumes the journal, whose
    // edit is on the molecule it was made on.
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({file}), 4);
    EXPECT_FALSE(ModalScript::ShownTexts().contains(message));
    EXPECT_TRUE(g_logFile.isOpen());
    EXPECT_FALSE(g_opt.noLog);
    EXPECT_EQ(ObjectGetAttrib(2, "Note"), "first");
    EXPECT_EQ(ObjectGetAttrib(1, "Note"), "");

    // Left behind by a process that died: taken over.
    LogFileClose();
    Pg_UnlockDataDir();
    LeaveStaleLock(Path("shared/log.lock"));
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({file}), 4);
    EXPECT_FALSE(ModalScript::ShownTexts().contains(message));
    EXPECT_TRUE(g_logFile.isOpen());
    QFile lock(Path("shared/log.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
}

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kUnresumed = QStringLiteral(
    "A session journal of %1 holds edits the file does not have, and this window has not resumed it: saving over "
    "the file here would lose those edits or move them onto other molecules.");

}  // namespace

// A save never replaces a data file whose session journal holds edits the
// file lacks when this window has not resumed that journal: the first
// window closed (its journal compacted) or was killed (its journal as the
// kill left it, its lock stale), then a window opened with "-nolog" saves
// (Save, "-out", Save Selected), or a window with a set and journal of its
// own saves as that file.  Each is refused with the offer of another name;
// file and journal stay, and the next resume has the edit on its molecule.
// A journal without edits still goes with a "-nolog" save.
TEST_F(DataSetOpen, ASaveNeverReplacesAJournalHoldingEditsTheFileLacks)
{
    const QString file = Path("shared.sdf");
    const QString other = File("other.sdf", Bzr().mid(10, 2));
    const QString journal = Path("shared/log.log");
    struct Case {
        const char* what;
        bool edit, killed, fromOwnSet;
    };
    const Case cases[] = {
        {"closed, then -nolog", true, false, false},
        {"killed, then -nolog", true, true, false},
        {"closed, then Save As from another set", true, false, true},
        {"killed, then Save As from another set", true, true, true},
        {"no edit, then -nolog", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(Path("shared")).removeRecursively());
        ASSERT_TRUE(WriteSdFile(file, Bzr().mid(0, 4)));
        g_opt.noLog = false;
        ASSERT_EQ(ObjectOpenFiles({file}), 4);
        if (c.edit) ObjectSetAttrib(2, "Note", "first", true, true);
        if (c.killed) {
            LogFileClose();
            Pg_UnlockDataDir();
            LeaveStaleLock(Path("shared/log.lock"));
        } else {
            ASSERT_EQ(LogCleanup(), 0);
            Pg_UnlockDataDir();
        }
        const QByteArray data = Bytes(file);
        const QByteArray kept = Bytes(journal);

        if (c.fromOwnSet) {
            ASSERT_EQ(ObjectOpenFiles({other}), 2);
            ModalScript::ClearShown();
            ModalScript::QueueButton(QMessageBox::No);
            EXPECT_FALSE(ObjWriteAs(file));
        } else {
            g_opt.noLog = true;
            ASSERT_EQ(ObjectOpenFiles({file}), 4);
            ObjectDelete(1);
            ModalScript::ClearShown();
            ModalScript::QueueButton(QMessageBox::No);
            const bool saved = ObjWrite();
            EXPECT_EQ(saved, !c.edit);
            if (!c.edit) {
                EXPECT_EQ(SdRecords(file).size(), 3);
                EXPECT_FALSE(QFileInfo::exists(journal));
                continue;
            }
            SaveOutAndSelectedOnto(file);
        }
        const QString text = kUnresumed.arg(file);
        for (const QString& shown : ModalScript::ShownTexts()) EXPECT_EQ(shown, text);
        EXPECT_EQ(ModalScript::ShownTexts().size(), c.fromOwnSet ? 1 : 3);
        EXPECT_EQ(ModalScript::ShownLog().value(0).informative, "Save under another name instead?");
        EXPECT_EQ(Bytes(file), data);
        EXPECT_EQ(Bytes(journal), kept);
        // Save As, as offered, writes the set elsewhere.
        ModalScript::QueueButton(QMessageBox::Yes);
        ModalScript::QueueText(Path("elsewhere.sdf"));
        EXPECT_TRUE(c.fromOwnSet ? ObjWriteAs(file) : ObjWrite());
        EXPECT_EQ(g_dataFile, Path("elsewhere.sdf"));
        EXPECT_EQ(Bytes(file), data);
        EXPECT_EQ(Bytes(journal), kept);

        // The next window resumes the first one's session.
        g_opt.noLog = false;
        ModalScript::ClearShown();
        ModalScript::QueueButton(QMessageBox::Yes);
        ASSERT_EQ(ObjectOpenFiles({file}), 4);
        EXPECT_EQ(ModalScript::ShownLog().value(0).title, "Session File");
        EXPECT_EQ(ObjectGetAttrib(2, "Note"), "first");
        LogFileClose();
        Pg_UnlockDataDir();
    }
}

namespace {

void ExpectNote(int obj, const char* value)
{
    EXPECT_EQ(ObjectGetAttrib(obj, "Note").toStdString(), value) << "object " << obj;
}

// The record with a data field added after its own.
QByteArray WithField(const QByteArray& record, const QByteArray& name, const QByteArray& value)
{
    const int end = record.lastIndexOf("$$$$");
    return record.left(end) + "> <" + name + ">\n" + value + "\n\n" + record.mid(end);
}

}  // namespace

// A set with appended files resumes whole.  The combined set's journal lies
// beside the appended file (the set's data file) and names every file of the
// set in order; the first file's data directory links to it.  Closed or
// killed after edits before and after the append, the set reopened from
// either file comes back as it was left: every object, each edit on its own
// molecule, the groups where they were, and fingerprints of its molecules.
// A record of the first file with a "SourceFile" field of its own keeps its
// value, live and resumed; the others name their file.
TEST_F(DataSetOpen, AnAppendedSetResumesWholeFromEitherFile)
{
    fptest::MakeWorker();
    QList<QByteArray> records = Bzr().mid(0, 6);
    for (int k : {0, 3}) records[k] = WithField(records[k], "SourceFile", "own-" + QByteArray::number(k));
    const QString base = File("base.sdf", records);
    const QString added = File("added.sdf", Bzr().mid(20, 3));
    auto expectSources = [&] {
        const QStringList sources = {"own-0", base, base, "own-3", base, base, added, added, added};
        for (int obj = 0; obj < sources.size(); ++obj)
            EXPECT_EQ(ObjectGetAttrib(obj, "SourceFile").toStdString(), sources[obj].toStdString()) << "object " << obj;
    };
    const QString both = File("both.sdf", Bzr().mid(0, 6) + Bzr().mid(20, 3));
    for (bool killed : {false, true}) {
        for (const QString& opener : {base, added}) {
            SCOPED_TRACE(std::string(killed ? "killed" : "closed") + ", reopened from " + opener.toStdString());
            ASSERT_TRUE(QDir(Path("base")).removeRecursively());
            ASSERT_TRUE(QDir(Path("added")).removeRecursively());
            ASSERT_EQ(ObjectOpenFiles({base}), 6);
            ObjectSetAttrib(1, "Note", "before", true, true);
            ModalScript::ClearShown();
            ASSERT_EQ(ObjectAddFiles({added}), 9);
            EXPECT_EQ(ModalScript::ShownLog().size(), 1);  // the grouping prompt
            EXPECT_EQ(g_dataFile, added);
            EXPECT_EQ(g_logFileName, Path("added/log.log"));
            EXPECT_EQ(JournalLines().mid(0, 3), (QStringList{"2", LogEscape(base), LogEscape(added)}));
            EXPECT_FALSE(QFileInfo::exists(Path("base/log.log")));
            EXPECT_TRUE(QFileInfo::exists(Path("base/log.link")));
            ObjectSetAttrib(4, "Note", "after", true, true);
            ObjectSetAttrib(7, "Note", "appended", true, true);
            ObjectDelete(2);
            g_bgThread->wait();
            ProcessEvents();
            expectSources();
            const replaytest::Snapshot live = replaytest::TakeSnapshot();
            if (killed)
                LogFileClose();
            else
                ASSERT_EQ(LogCleanup(), 0);
            Pg_UnlockDataDir();

            ModalScript::ClearShown();
            ModalScript::QueueButton(QMessageBox::Yes);
            ASSERT_EQ(ObjectOpenFiles({opener}), 9);
            ASSERT_EQ(ModalScript::ShownLog().size(), 1);  // the resume question alone
            EXPECT_EQ(ModalScript::ShownLog()[0].title, "Session File");
            EXPECT_EQ(g_dataFile, added);
            EXPECT_TRUE(g_logFile.isOpen());
            EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
            ExpectNote(1, "before");
            ExpectNote(4, "after");
            ExpectNote(7, "appended");
            EXPECT_EQ(ObjectIsDeleted(2), 1);
            expectSources();
            ExpectFingerprintsOf(both, Path("scratch"));
            LogFileClose();
            Pg_UnlockDataDir();
        }
    }
}

// The combined set's session is resumed with every file or left as it is.
// With a file of the set gone, opening another resumes nothing: the user is
// told, the file opens alone without a journal, which stays for when the
// file is back, and its Save does not replace the file.  Saved as its first
// file, the set leaves no journal that would read that file with the other;
// declined, neither.
TEST_F(DataSetOpen, AnAppendedSetsJournalIsResumedWithEveryFileOrLeftAsItIs)
{
    const QString base = File("base.sdf", Bzr().mid(0, 6));
    const QString added = File("added.sdf", Bzr().mid(20, 3));
    const QString journal = Path("added/log.log");
    ASSERT_EQ(ObjectOpenFiles({base}), 6);
    ASSERT_EQ(ObjectAddFiles({added}), 9);
    ObjectSetAttrib(4, "Note", "after", true, true);
    ASSERT_EQ(LogCleanup(), 0);
    Pg_UnlockDataDir();
    const QByteArray kept = Bytes(journal);

    // A file of the set gone.
    ASSERT_TRUE(QFile::rename(base, Path("away.sdf")));
    const QByteArray data = Bytes(added);
    ModalScript::ClearShown();
    ASSERT_EQ(ObjectOpenFiles({added}), 3);
    ASSERT_FALSE(ModalScript::ShownTexts().isEmpty());
    EXPECT_THAT(ModalScript::ShownTexts()[0].toStdString(), HasSubstr(base.toStdString() + " cannot be found or read"));
    EXPECT_FALSE(g_logFile.isOpen());
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::No);
    EXPECT_FALSE(ObjWrite());
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{kUnresumed.arg(added)});
    EXPECT_EQ(Bytes(added), data);
    EXPECT_EQ(Bytes(journal), kept);
    ASSERT_TRUE(QFile::rename(Path("away.sdf"), base));

    // A window without the journal saves neither file of the set.
    Pg_UnlockDataDir();
    g_opt.noLog = true;
    for (const QString& file : {base, added}) {
        ASSERT_GT(ObjectOpenFiles({file}), 0);
        const QByteArray before = Bytes(file);
        ModalScript::ClearShown();
        ModalScript::QueueButton(QMessageBox::No);
        EXPECT_FALSE(ObjWrite());
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{kUnresumed.arg(file)});
        EXPECT_EQ(Bytes(file), before);
    }
    g_opt.noLog = false;
    EXPECT_EQ(Bytes(journal), kept);

    // The set open in another window: opened from the first file, it is the
    // whole set, without a journal, and its Save is refused.
    {
        Pg_UnlockDataDir();
        QLockFile other(Path("added/log.lock"));
        other.setStaleLockTime(0);
        ASSERT_TRUE(other.tryLock(0));
        ModalScript::ClearShown();
        ASSERT_EQ(ObjectOpenFiles({base}), 9);
        EXPECT_EQ(ModalScript::ShownTexts().value(0),
                  "This data set is already open in another Veldra window; it opens without a session journal");
        EXPECT_FALSE(g_logFile.isOpen());
        const QByteArray before = Bytes(base);
        ModalScript::ClearShown();
        ModalScript::QueueButton(QMessageBox::No);
        EXPECT_FALSE(ObjWriteAs(base));
        EXPECT_THAT(ModalScript::ShownTexts().value(0).toStdString(), HasSubstr("open in another Veldra window"));
        EXPECT_EQ(Bytes(base), before);
        Pg_UnlockDataDir();
    }
    EXPECT_EQ(Bytes(journal), kept);

    // Resumed from the appended file, then saved as the first one.
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({added}), 9);
    ExpectNote(4, "after");
    ASSERT_TRUE(ObjWriteAs(base));
    EXPECT_EQ(SdRecords(base).size(), 9);
    EXPECT_FALSE(QFileInfo::exists(journal));
    LogFileClose();
    Pg_UnlockDataDir();
    ModalScript::ClearShown();
    EXPECT_EQ(ObjectOpenFiles({added}), 3);
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);  // the grouping prompt: nothing to resume
    LogFileClose();
    Pg_UnlockDataDir();
    ModalScript::QueueButton(QMessageBox::Yes);
    EXPECT_EQ(ObjectOpenFiles({base}), 9);
    ExpectNote(4, "after");
    LogFileClose();
    Pg_UnlockDataDir();

    // Declined from the first file: a session of its own, and the set's
    // session goes, as a declined journal beside the file does; kept, it
    // would read the first file with its old numbering once that is saved.
    ASSERT_EQ(File("base.sdf", Bzr().mid(0, 6)), base);
    ASSERT_TRUE(QDir(Path("base")).removeRecursively());
    ASSERT_EQ(ObjectOpenFiles({base}), 6);
    ASSERT_EQ(ObjectAddFiles({added}), 9);
    ObjectSetAttrib(4, "Note", "after", true, true);
    ASSERT_EQ(LogCleanup(), 0);
    Pg_UnlockDataDir();
    ModalScript::ClearShown();
    ModalScript::QueueButton(QMessageBox::No);
    ASSERT_EQ(ObjectOpenFiles({base}), 6);
    EXPECT_EQ(ModalScript::ShownLog().size(), 2);  // the resume question, then the grouping prompt
    EXPECT_EQ(g_dataFile, base);
    EXPECT_TRUE(g_logFile.isOpen());
    EXPECT_FALSE(QFileInfo::exists(Path("base/log.link")));
    EXPECT_FALSE(QFileInfo::exists(journal));
    ObjectDelete(0);
    ASSERT_TRUE(ObjWrite());
    EXPECT_EQ(SdRecords(base).size(), 5);
    LogFileClose();
    Pg_UnlockDataDir();
    ModalScript::ClearShown();
    EXPECT_EQ(ObjectOpenFiles({added}), 3);
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);  // the grouping prompt: nothing to resume
}

namespace {

// The text's lines each after a byte holding its length, as molecule
// editors put a MOL block on the clipboard.
QByteArray Mdlct(const QByteArray& text)
{
    QByteArray out;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : lines) out += char(line.size()) + line;
    return out;
}

}  // namespace

// Where no journal can hold the combined set (the set had none, or holds a
// pasted molecule that no file has, whose number an appended file's object
// would take), the user is told, the set goes on without a journal, the
// appended file's own journal stays as it is, and closing asks to save.
TEST_F(DataSetOpen, AnAppendedSetThatNoJournalCanHoldMakesTheCloseAsk)
{
    const QString base = File("base.sdf", Bzr().mid(0, 6));
    const QString added = File("added.sdf", Bzr().mid(20, 3));
    ASSERT_EQ(ObjectOpenFiles({added}), 3);
    ObjectSetAttrib(0, "Note", "own", true, true);
    ASSERT_EQ(LogCleanup(), 0);
    const QByteArray own = Bytes(Path("added/log.log"));
    const QByteArray record = Bzr()[30];
    const QByteArray molBlock = record.left(record.indexOf("M  END") + 6) + "\n";
    struct Case {
        const char* what;
        bool noJournal, paste;
        const char* why;
    };
    const Case cases[] = {
        {"opened without a journal", true, false, "it had no session journal"},
        {"a pasted molecule", false, true, "it holds molecules that no data file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_opt.noLog = c.noJournal;
        ASSERT_EQ(ObjectOpenFiles({base}), 6);
        g_opt.noLog = false;  // as File > Add files sets it
        if (c.paste) {
            auto* mime = new QMimeData;
            mime->setData("MDLCT", Mdlct(molBlock));
            QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
            Pg_PasteObject(g_objGroup[0]);
            ASSERT_EQ(g_objCount, 7);
        }
        ModalScript::ClearShown();
        ASSERT_GT(ObjectAddFiles({added}), 0);
        EXPECT_EQ(ModalScript::ShownTexts().value(0),
                  QString("The files are appended, but the set cannot be kept in a session journal (%1): until it "
                          "is saved, closing the window or an interruption loses the set as it is now.")
                      .arg(c.why));
        EXPECT_FALSE(g_logFile.isOpen());
        EXPECT_EQ(Bytes(Path("added/log.log")), own);
        EXPECT_TRUE(Pg_UnsavedWithoutJournal());
        Pg_UnlockDataDir();
    }
}

// Files appended twice: every data directory of the set leads to the one
// journal, which names the three files, from whichever file it is opened.
TEST_F(DataSetOpen, ASetAppendedTwiceResumesFromAnyOfItsFiles)
{
    const QString first = File("first.sdf", Bzr().mid(0, 4));
    const QString second = File("second.sdf", Bzr().mid(30, 2));
    const QString third = File("third.sdf", Bzr().mid(40, 3));
    ASSERT_EQ(ObjectOpenFiles({first}), 4);
    ASSERT_EQ(ObjectAddFiles({second}), 6);
    ObjectSetAttrib(5, "Note", "second", true, true);
    ASSERT_EQ(ObjectAddFiles({third}), 9);
    ObjectSetAttrib(1, "Note", "first", true, true);
    ASSERT_EQ(LogCleanup(), 0);
    Pg_UnlockDataDir();
    for (const QString& opener : {first, second, third}) {
        SCOPED_TRACE(opener.toStdString());
        ModalScript::QueueButton(QMessageBox::Yes);
        ASSERT_EQ(ObjectOpenFiles({opener}), 9);
        EXPECT_EQ(g_dataFile, third);
        EXPECT_EQ(JournalLines().mid(0, 4), (QStringList{"3", LogEscape(first), LogEscape(second), LogEscape(third)}));
        ExpectNote(1, "first");
        ExpectNote(5, "second");
        LogFileClose();
        Pg_UnlockDataDir();
    }
}

// A journal whose header cannot be read (its file count or a path
// overwritten with NUL bytes, a count beyond any journal) is replayed onto
// no file: it may number the objects of a set of several files.  Opened from
// either file of an appended set, or a file's own journal so damaged opened
// alone, the file comes alone without a journal and without the edits, the
// user is told which journal, the journal and the link stay byte for byte,
// and a save does not replace the file they number.  Mended, the journal
// resumes the whole set.
TEST_F(DataSetOpen, AJournalWhoseHeaderCannotBeReadIsReplayedOntoNoFile)
{
    const QString base = File("base.sdf", Bzr().mid(0, 6));
    const QString added = File("added.sdf", Bzr().mid(20, 3));
    const QString alone = File("alone.sdf", Bzr().mid(40, 4));
    const QString journal = Path("added/log.log");
    const QString link = Path("base/log.link");
    ASSERT_EQ(ObjectOpenFiles({alone}), 4);
    ObjectSetAttrib(0, "Note", "edited", true, true);
    LogFileClose();  // killed
    Pg_UnlockDataDir();
    ASSERT_EQ(ObjectOpenFiles({base}), 6);
    ASSERT_EQ(ObjectAddFiles({added}), 9);
    ObjectSetAttrib(0, "Note", "edited", true, true);
    LogFileClose();
    Pg_UnlockDataDir();
    const QByteArray clean = Bytes(journal);
    const QByteArray linkBytes = Bytes(link);
    ASSERT_FALSE(linkBytes.isEmpty());
    ASSERT_TRUE(clean.startsWith("2\n%2F"));

    auto damage = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    struct Case {
        const char* what;
        std::function<QByteArray(const QByteArray&)> make;
    };
    const Case cases[] = {
        {"the count a NUL", [](const QByteArray& b) { return QByteArray(1, '\0') + b.mid(1); }},
        {"NULs over the first path", [](const QByteArray& b) { return b.left(5) + QByteArray(6, '\0') + b.mid(11); }},
        {"a count beyond any journal", [](const QByteArray& b) { return "100001" + b.mid(1); }},
    };
    struct Opener {
        QString file, journal;
        int objects;
    };
    const Opener openers[] = {{added, journal, 3}, {base, journal, 6}, {alone, Path("alone/log.log"), 4}};
    const QByteArray aloneClean = Bytes(openers[2].journal);
    for (const Case& c : cases) {
        for (const Opener& o : openers) {
            SCOPED_TRACE(std::string(c.what) + ", opened from " + o.file.toStdString());
            const QByteArray damaged = c.make(o.journal == journal ? clean : aloneClean);
            damage(o.journal, damaged);
            ModalScript::ClearShown();
            // Yes to what is asked first: a resume, were it offered.
            ModalScript::QueueButton(QMessageBox::Yes);
            ASSERT_EQ(ObjectOpenFiles({o.file}), o.objects);
            EXPECT_EQ(ModalScript::Pending(), 0);
            EXPECT_EQ(g_objCount, o.objects);
            EXPECT_EQ(g_dataFile, o.file);
            EXPECT_EQ(ModalScript::ShownTexts().value(0).toStdString(),
                      QString("The session journal %1 cannot be resumed: its header, which names the data files of "
                              "the session and so the molecules its edits belong to, cannot be read.  %2 opens "
                              "without a session journal; the journal is kept as it is.")
                          .arg(o.journal, o.file)
                          .toStdString());
            for (const ModalScript::Shown& shown : ModalScript::ShownLog())
                EXPECT_NE(shown.title.toStdString(), "Session File");
            EXPECT_FALSE(g_logFile.isOpen());
            for (int obj = 0; obj < g_objCount; ++obj) ExpectNote(obj, "");
            EXPECT_EQ(Bytes(o.journal), damaged);
            EXPECT_EQ(Bytes(link), linkBytes);
            // The file the journal numbers stays as it is.
            const QByteArray data = Bytes(o.file);
            ModalScript::ClearShown();
            ModalScript::QueueButton(QMessageBox::No);
            EXPECT_FALSE(ObjWrite());
            EXPECT_EQ(ModalScript::ShownTexts(), QStringList{kUnresumed.arg(o.file)});
            EXPECT_EQ(Bytes(o.file), data);
            Pg_UnlockDataDir();
            if (HasFailure()) return;
        }
    }

    // Mended, each journal resumes its set with the edit on its molecule.
    damage(journal, clean);
    damage(openers[2].journal, aloneClean);
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.file.toStdString());
        ModalScript::QueueButton(QMessageBox::Yes);
        ASSERT_EQ(ObjectOpenFiles({o.file}), o.file == alone ? 4 : 9);
        ExpectNote(0, "edited");
        for (int obj = 1; obj < g_objCount; ++obj) ExpectNote(obj, "");
        LogFileClose();
        Pg_UnlockDataDir();
    }
}

// A journal names the state of the file it was written for (its size and
// bytes): onto that file as it is, it resumes; a journal of today's program,
// which names none, resumes as it always did.  A file changed since (two
// molecules swapped, the size kept; another file of fewer records) is not
// replayed onto: the user is told, the journal is kept aside beside it, and
// the file opens as it is with a new session that names it.
TEST_F(DataSetOpen, AJournalIsResumedOnlyOntoTheFileStateItNames)
{
    const QList<QByteArray> records = Bzr().mid(0, 6);
    const QString file = File("set.sdf", records);
    ASSERT_EQ(ObjectOpenFiles({file}), 6);
    ObjectSetAttrib(2, "Note", "edited", true, true);
    LogFileClose();  // killed
    Pg_UnlockDataDir();
    const QString journal = Path("set/log.log");
    const QByteArray written = Bytes(journal);
    const QByteArray original = Bytes(file);
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.value(3), "FILE_STATE");
    EXPECT_EQ(lines.value(4), QByteArray::number(original.size()));
    EXPECT_EQ(lines.value(5), QCryptographicHash::hash(original, QCryptographicHash::Sha1).toHex());
    QByteArray older = lines.mid(0, 3).join('\n') + '\n' + lines.mid(6).join('\n');
    const QString swapped = File("swapped.sdf", QList<QByteArray>{records[1], records[0]} + records.mid(2));
    ASSERT_EQ(Bytes(swapped).size(), original.size());
    const QString shorter = File("shorter.sdf", records.mid(1));

    struct Case {
        const char* what;
        QString data;  // the file set.sdf is made a copy of
        QByteArray journal;
        bool resumed;
    };
    const Case cases[] = {
        {"the file the journal was written for", file, written, true},
        {"a journal that names no state", file, older, true},
        {"two molecules swapped since", swapped, written, false},
        {"another file of fewer records", shorter, written, false},
    };
    const QString copy = Path("copy.sdf");
    ASSERT_TRUE(QFile::copy(file, copy));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Path("set")).removeRecursively();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("set"));
        File("set/log.log", {c.journal});
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(c.data == file ? copy : c.data, file));
        const QByteArray data = Bytes(file);
        ModalScript::ClearShown();
        // Yes to the resume question, when it is asked.
        if (c.resumed) ModalScript::QueueButton(QMessageBox::Yes);

        const int opened = ObjectOpenFiles({file});

        EXPECT_EQ(opened, c.data == shorter ? 5 : 6);
        EXPECT_EQ(ModalScript::Pending(), 0);
        EXPECT_EQ(Bytes(file), data);
        const QStringList kept = QDir(Path("set")).entryList({"log.log.*.kept"}, QDir::Files);
        if (c.resumed) {
            ExpectNote(2, "edited");
            EXPECT_TRUE(kept.isEmpty());
        } else {
            for (int obj = 0; obj < g_objCount; ++obj) ExpectNote(obj, "");
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(Bytes(Path("set/") + kept[0]), written);
            EXPECT_EQ(ModalScript::ShownLog().value(0).kind, ModalScript::Kind::Message);
            EXPECT_EQ(ModalScript::ShownTexts().value(0).toStdString(),
                      QString("The session journal of %1 was written for the file as it was then, and the file has "
                              "changed since (it was replaced or edited): its edits would land on other molecules or "
                              "values, so the session is not resumed.  %1 opens as it is now, with a new session; the "
                              "journal is kept as %2.")
                          .arg(file, Path("set/") + kept[0])
                          .toStdString());
            // The new session's journal names the file as it is now, also
            // once compacted as closing the set compacts it.
            const QList<QByteArray> state{"FILE_STATE", QByteArray::number(data.size()),
                                          QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()};
            EXPECT_EQ(Bytes(journal).split('\n').mid(3, 3), state);
            EXPECT_EQ(LogCleanup(), 0);
            EXPECT_EQ(Bytes(journal).split('\n').mid(3, 3), state);
        }
        LogFileClose();
        Pg_UnlockDataDir();
    }
}
