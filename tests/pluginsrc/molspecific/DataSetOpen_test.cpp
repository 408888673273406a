// Opening data files as a new set and appending them: the data directory,
// the journal's header and first grouping, resuming, what a failing file
// costs, the fingerprint file, and the dialogs.  Files are cut from the real
// SD files of rdkit-data into a folder of the test's own.
#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "PendingLog.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/FileFilterProxyModel.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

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
        if (g && !g->isSuper && g->memberCount > 0) names << g->fullName;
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
        if (c.dataFile != base) {
            EXPECT_EQ(JournalLines().mid(0, 3), (QStringList{"1", LogEscape(c.dataFile), "Cluster"}));
        }
        EXPECT_TRUE(AllHave(" index"));
        EXPECT_EQ(g_objAttribs[size_t(g_objCount - 1)].contains("SourceFile"), c.count > 100);
    }
}

// An appended file's own data directory holds a journal and fingerprints of
// that file alone: the combined set starts afresh there.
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
    EXPECT_EQ(JournalLines().mid(0, 3), (QStringList{"1", LogEscape(other), "Cluster"}));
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

    PendingCallsClear();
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ModalScript::Enable();
        PendingCallsClear();
        g_setModified = c.modified;
        ModalScript::QueueButton(c.answer);
        Pg_AskSaveBeforeOpen();
        ASSERT_EQ(ModalScript::ShownLog().size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(ModalScript::ShownLog()[0].title, "Save before open?");
            EXPECT_EQ(ModalScript::ShownLog()[0].text, "Would you like to save the current set?");
        }
        EXPECT_EQ(PendingCallCount("ObjWrite"), c.saved);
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
