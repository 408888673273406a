// The vendor results as objects: appended to bzr.sdf as numbered batches
// (the fingerprint worker stopped first, the set regrouped), or made into a
// new set backed by an empty file in the temporary folder.
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Preferences/Options.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "molspecific/VendorImport.h"
#include "molspecific/WorkerThreads.h"
#include "Object/ObjectProps.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "src/tomove/ReplayFixture.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;

namespace {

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

QByteArray Journal()
{
    QFile f(g_logFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

BgThreadClass* Worker()
{
    if (!g_bgThread) g_bgThread = new BgThreadClass(&g_bgThread, nullptr);
    return g_bgThread;
}

// The temporary folder named by TMPDIR for the object's life.
class ScopedTempPath {
public:
    explicit ScopedTempPath(const QString& path) : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", path.toUtf8());
    }
    ~ScopedTempPath()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_old;
};

class VendorImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
    }
    void TearDown() override
    {
        if (g_bgThread) {
            g_bgThread->beforeItem = nullptr;
            WorkerThreadsAbort();
            WorkerThreadsWait();
        }
    }
    // bzr.sdf opened from a folder of the test's own.
    void OpenBzr()
    {
        const QString path = m_dir.filePath("bzr.sdf");
        ASSERT_TRUE(WriteSdFile(path, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"))));
        ASSERT_EQ(ObjectOpenFiles({path}), 163);
    }
    static bool PassDone()
    {
        return QTest::qWaitFor([] { return !FingerprintPassRunning() && g_fingerprintsReady; }, 60000);
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(VendorImport, AnAppendStopsTheWorkerAddsTheReadableEntriesAndRegroups)
{
    Worker();
    std::mutex lock;
    std::vector<std::pair<int, size_t>> seen;  // (objects of the pass, molecules in the store)
    // The set's pass is held at its 11th object until the append stops it;
    // what each object's step sees is noted once it may go on.
    fptest::ScopedGate gate(g_bgThread);
    const auto hold = g_bgThread->beforeItem;
    g_bgThread->beforeItem = [&, hold](int item) {
        hold(item);
        std::lock_guard<std::mutex> l(lock);
        seen.emplace_back(g_bgThread->itemCount, g_molStore.size());
    };
    gate.Arm(10);
    OpenBzr();
    ASSERT_TRUE(gate.Reached());
    ASSERT_TRUE(FingerprintPassRunning());
    const size_t storeBefore = g_molStore.size();
    QFile layout(g_dataDir + "0_x.layout");
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.close();

    int count = 0;
    const QString out = CapturedStdout([&] {
        count = Pg_ImportMolport({{"MP-1", "CCO"}, {"MP-2", "C1CC"}, {"MP-3", "c1ccccc1O"}});
    });
    EXPECT_EQ(count, 165);
    EXPECT_EQ(g_objCount, 165);
    EXPECT_THAT(out.toStdString(), HasSubstr("error with smile C1CC\n"));
    const QStringList ids{"MP-1", "MP-3"};
    for (int i = 0; i < 2; ++i) {
        const int obj = 163 + i;
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("ID"), ids[i]);
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("MolPort"), "1");
        EXPECT_EQ(g_objLabel[2][obj], ids[i]);
        EXPECT_NE(g_molStore[size_t(obj)], nullptr);
    }
    EXPECT_TRUE(g_setReady);
    EXPECT_EQ(g_popupOpen, 0);
    // Regrouped from scratch by the base grouping; the old layouts are gone.
    EXPECT_EQ(g_groupByProperty, g_baseGroupProp);
    EXPECT_EQ(g_baseGroupingShown, 1);
    for (int obj = 0; obj < g_objCount; ++obj) EXPECT_GE(g_objGroup[obj], 0) << obj;
    EXPECT_FALSE(QFileInfo::exists(g_dataDir + "0_x.layout"));
    // Journalled as edits.
    EXPECT_EQ(QString::fromUtf8(Journal()).count(QRegularExpression("\\bMP-[13]\\b")), 2);

    ASSERT_TRUE(PassDone());
    EXPECT_TRUE(QFileInfo::exists(g_dataDir + "FingerPrints.Rfp"));
    std::lock_guard<std::mutex> l(lock);
    bool rebuilt = false;
    for (const auto& [objects, store] : seen) {
        // The old pass never saw the store grow.
        if (objects == 163) EXPECT_EQ(store, storeBefore);
        rebuilt = rebuilt || objects == 165;
    }
    EXPECT_TRUE(rebuilt);
}

TEST_F(VendorImport, EveryCallIsABatchAndNothingReadableChangesNothing)
{
    OpenBzr();
    EXPECT_EQ(Pg_ImportMolport({}), 0);
    EXPECT_EQ(Pg_MolportBatch(), 1);
    EXPECT_EQ(g_objCount, 163);
    EXPECT_EQ(Pg_ImportMolport({{"MP-9", "CCN"}}), 164);
    EXPECT_EQ(g_objAttribs[163].value("MolPort"), "2");
    // Nothing readable: nothing changes but the batch number.
    EXPECT_EQ(Pg_ImportMolport({{"MP-X", "C1CC"}}), 0);
    EXPECT_EQ(g_objCount, 164);
    EXPECT_TRUE(g_setReady);
    EXPECT_EQ(Pg_MolportBatch(), 3);
}

TEST_F(VendorImport, WithNoSetTheResultsBecomeANewSetInTheTemporaryFolder)
{
    Worker();
    QTemporaryDir tmp;
    const ScopedTempPath path(tmp.path());

    // Nothing readable: no set.
    EXPECT_EQ(Pg_ImportMolport({{"A", "C1CC"}, {"B", "Q"}}), 0);
    EXPECT_EQ(g_objCount, 0);
    EXPECT_TRUE(g_dataFile.isEmpty());
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());

    const QMap<QString, QString> results{
            {"MP-1", "CCO"}, {"MP-2", "CCN"}, {"MP-3", "c1ccccc1"}, {"MP-4", "CC(=O)O"}, {"MP-5", "C1CCNCC1"}};
    EXPECT_EQ(Pg_ImportMolport(results), 5);
    EXPECT_EQ(g_objCount, 5);
    const QFileInfo file(g_dataFile);
    EXPECT_EQ(file.absolutePath(), QDir(tmp.path()).absolutePath());
    EXPECT_TRUE(QRegularExpression("\\AMolPortSearch\\{[0-9a-f-]{36}\\}\\.sdf\\z").match(file.fileName()).hasMatch())
            << file.fileName().toStdString();
    EXPECT_TRUE(file.isFile());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(g_dataDir, file.absolutePath() + "/" + file.completeBaseName() + "/");
    EXPECT_EQ(g_baseGroupProp, "MolPort");
    EXPECT_EQ(g_groupByProperty, "MolPort");
    EXPECT_EQ(GroupNames(), QStringList{"\\2"});  // the second batch: the first made nothing
    EXPECT_EQ(g_logFileName, g_dataDir + "log.log");
    const QByteArray journal = Journal();
    EXPECT_TRUE(journal.startsWith("MolPort\n")) << journal.left(200).toStdString();
    EXPECT_FALSE(journal.contains("MolPortSearch"));
    for (int obj = 0; obj < 5; ++obj) {
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("ID"), QString("MP-%1").arg(obj + 1));
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("MolPort"), "2");
    }
    EXPECT_EQ(g_fingerprintPath, g_dataDir + "FingerPrints.Rfp");
    EXPECT_TRUE(PassDone());
    EXPECT_TRUE(g_setReady);
}

// Vendor results appended to a set are objects its data file lacks: the
// journal makes them again, with their values and later edits, in the groups
// the import's regrouping made, when the session resumes after a kill (the
// journal as written) and after a normal close (compacted).
TEST_F(VendorImport, AppendedResultsComeBackAfterAKillAndAfterAClose)
{
    const DOptions options = g_dOptions;
    g_dOptions.noGroupAnim = true;
    Worker();
    OpenBzr();
    CapturedStdout([] { Pg_ImportMolport({{"MP-1", "CCO"}, {"MP-2", "C1CC"}, {"MP-3", "c1ccccc1O"}}); });
    ASSERT_EQ(g_objCount, 165);
    ObjectSetAttrib(164, "Note", "kept", true, true);
    ObjectSetAttrib(12, "Note", "file", true, true);
    const replaytest::Snapshot live = replaytest::TakeSnapshot();
    auto smiles = [](int obj) { return g_molStore[size_t(obj)] ? RDKit::MolToSmiles(*g_molStore[size_t(obj)]) : ""; };
    const std::string ethanol = smiles(163);
    const std::string phenol = smiles(164);
    ASSERT_FALSE(ethanol.empty());

    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "closed");
        ASSERT_EQ(chemtest::ResumeAfter(kill, m_dir.filePath("bzr.sdf")), 165);
        EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
        EXPECT_EQ(smiles(163), ethanol);
        EXPECT_EQ(smiles(164), phenol);
        // A compacted journal restates the colouring, which gives every
        // label from its property.
        if (!kill) continue;
        EXPECT_EQ(g_objLabel[2][163], "MP-1");
        EXPECT_EQ(g_objLabel[2][164], "MP-3");
    }
    g_dOptions = options;
}

TEST(VendorImportDeathTest, ATemporaryFolderThatCannotTakeTheFileEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EXIT(
            {
                const ScopedTempPath path(plain.fileName() + "/below");
                Pg_ImportMolport({{"MP-1", "CCO"}});
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(255), "Cannot create output file. Closing");
}
