// The fingerprint worker's life cycle: one test per case.  Passes are held
// at a chosen object through the worker's per-object hook, so nothing here
// depends on timing.  Meant to run clean under ThreadSanitizer as well.
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include <QAction>
#include <QTextEdit>
#include <QSemaphore>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/DataSetOpen.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/SirelMain.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;
using namespace fptest;

namespace {

// What the worker reported.  Steps are taken on the worker itself, under a
// lock: the event queue that carries them to the window hands them over
// under Qt's own locks, which ThreadSanitizer cannot see.
class Reports : public QObject {
public:
    explicit Reports(WorkerThread* worker)
    {
        connect(worker, &WorkerThread::startGenerate, this,
                [this](const QString& title, QObject*, int n) { starts << title + " " + QString::number(n); });
        connect(
            worker, &WorkerThread::Step, this,
            [this](int n) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_steps << n;
            },
            Qt::DirectConnection);
        connect(worker, &WorkerThread::endGenerate, this, [this] { ++ends; });
    }
    QList<int> Steps()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_steps;
    }
    QStringList starts;
    int ends = 0;

private:
    std::mutex m_lock;
    QList<int> m_steps;
};

std::vector<int> Range(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

// Reads the file back as the first similarity command does.
void ReadBack()
{
    CapturedStderr([] { FingerprintOpen(); });
}

// The worker's pass ends once, with the fingerprints ready and a file that
// holds every one of the n objects.
void ExpectOneWholePass(WorkerThread* worker, const Reports& reports, int n)
{
    worker->wait();
    ProcessEvents();
    EXPECT_EQ(reports.ends, 1);
    EXPECT_TRUE(g_fingerprintsReady);
    ReadBack();
    EXPECT_TRUE(g_fingerprintsLoaded);
    EXPECT_EQ(Filled(), Range(n));
}

class WorkerThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogKeywordsInit();
        g_opt.noLog = false;
    }

    // A data file of n bzr.sdf records from record first.
    QString DataFile(const QString& name, int first, int n)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteSdFile(path, SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")).mid(first, n)));
        return path;
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(WorkerThreads, TheUsersAbortEndsThePassWithTheFingerprintsReady)
{
    MakeMoleculeSet(20);
    DataDir data;
    SirelMain window;
    QAction* similarity = window.Form().action("actionGroup_by_Similarity");
    BgThreadClass* worker = MakeWorker();
    Reports reports(worker);
    Gate gate(worker);
    gate.Arm(5);

    WorkerThreadStart(worker, data.Name(), 20);
    ASSERT_TRUE(gate.Reached());
    EXPECT_FALSE(g_fingerprintsReady);
    worker->aborted();  // the press on the progress bar
    gate.Release();
    worker->wait();
    ProcessEvents();

    EXPECT_EQ(reports.ends, 1);
    EXPECT_TRUE(g_fingerprintsReady);
    EXPECT_TRUE(similarity->isEnabled());
    // The pass stopped before object 6 and left a short file: the first
    // read finds it so and the fingerprints are not ready any more.
    g_fingerprintsLoaded = true;
    FingerprintOpen();
    const QString trace = window.LogView()->toPlainText();  // the window shows the trace lines
    EXPECT_THAT(trace.toStdString(), HasSubstr("FingerprintOpen:0:FP file corrupted! please recompute\n"));
    EXPECT_FALSE(g_fingerprintsReady);
    EXPECT_FALSE(g_fingerprintsLoaded);
    EXPECT_EQ(Filled(), Range(6));
}

TEST_F(WorkerThreads, StepsComeEveryHundredObjects)
{
    MakeMoleculeSet(250);
    DataDir data;
    Reports reports(MakeWorker());
    RunPass(data);
    EXPECT_EQ(reports.starts, QStringList{"FingerPrints: 250"});
    EXPECT_EQ(reports.Steps(), (QList<int>{0, 100, 200}));
    EXPECT_EQ(reports.ends, 1);
}

TEST_F(WorkerThreads, OpeningAnotherSetWaitsForThePassWhoseLateEndChangesNothing)
{
    const QString first = DataFile("first.sdf", 0, 30);
    const QString second = DataFile("second.sdf", 30, 8);
    SirelMain window;
    QAction* similarity = window.Form().action("actionGroup_by_Similarity");
    BgThreadClass* worker = MakeWorker();
    Reports reports(worker);
    Gate gate(worker);
    gate.Arm(10);
    ASSERT_EQ(ObjectOpenFiles({first}), 30);
    ASSERT_TRUE(gate.Reached());

    // Opening waits for the first pass; the second set's pass is held too.
    gate.Arm(2);
    ASSERT_EQ(ObjectOpenFiles({second}), 8);
    ASSERT_TRUE(gate.Reached());
    similarity->setEnabled(false);
    ProcessEvents();  // the first pass's end arrives now

    EXPECT_FALSE(g_fingerprintsReady);
    EXPECT_EQ(reports.ends, 0);
    EXPECT_FALSE(similarity->isEnabled());

    gate.Release();
    ExpectOneWholePass(worker, reports, 8);
}

TEST_F(WorkerThreads, AStartDuringAPassGivesOneWholePassOverTheNewCount)
{
    MakeMoleculeSet(30);
    DataDir data;
    BgThreadClass* worker = MakeWorker();
    Reports reports(worker);
    Gate gate(worker);
    gate.Arm(3);
    WorkerThreadStart(worker, data.Name(), 10);
    ASSERT_TRUE(gate.Reached());

    WorkerThreadStart(worker, data.Name(), 30);

    ExpectOneWholePass(worker, reports, 30);
    EXPECT_EQ(reports.starts, (QStringList{"FingerPrints: 10", "FingerPrints: 30"}));
}

TEST_F(WorkerThreads, TheFingerprintsAreNotReadyFromEveryStartUntilItsPassEnds)
{
    const QString first = DataFile("first.sdf", 0, 5);
    const QString appended = DataFile("appended.sdf", 5, 4);
    BgThreadClass* worker = MakeWorker();
    Gate gate(worker);
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"opening", [&] { Pg_OpenFiles({first}); }},
        {"appending", [&] { Pg_AddFiles({appended}); }},
        {"a start of its own", [&] { WorkerThreadStart(worker, g_dataDir + "FingerPrints", g_objCount); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fingerprintsReady = true;
        gate.Arm(0);
        c.start();
        ASSERT_TRUE(gate.Reached());
        EXPECT_FALSE(g_fingerprintsReady);
        gate.Release();
        worker->wait();
        ProcessEvents();
        EXPECT_TRUE(g_fingerprintsReady);
    }
    ReadBack();
    EXPECT_TRUE(g_fingerprintsLoaded);
    EXPECT_EQ(Filled(), Range(9));
}

TEST_F(WorkerThreads, WithoutADataDirectoryThePassCannotStart)
{
    MakeMoleculeSet(3);
    g_dataDir = m_dir.filePath("missing") + "/";
    BgThreadClass* worker = MakeWorker();
    Reports reports(worker);
    const QString out = CapturedStdout([&] {
        WorkerThreadStart(worker, g_dataDir + "FingerPrints", 3);
        worker->wait();
    });
    ProcessEvents();
    EXPECT_EQ(out, "BgThreadClass : init failed\n");
    EXPECT_EQ(reports.ends, 0);
    EXPECT_TRUE(g_fingerprintsReady);  // as after any pass
}

TEST_F(WorkerThreads, AnObjectWhoseFingerprintFailsGetsNoRecordAndTheOthersGoOn)
{
    MakeMoleculeSet(4);
    DataDir data;
    BgThreadClass* worker = MakeWorker();
    worker->beforeItem = [](int item) {
        if (item == 1) throw std::runtime_error("Invariant Violation");
    };
    const QString trace = CapturedStderr([&] { RunPass(data); });
    EXPECT_THAT(trace.toStdString(), HasSubstr("no fingerprint for object 1: Invariant Violation\n"));
    ReadBack();
    EXPECT_EQ(Filled(), (std::vector<int>{0, 2, 3}));
}

TEST_F(WorkerThreads, DeletingTheWorkerWaitsForItsPass)
{
    MakeMoleculeSet(10);
    DataDir data;
    BgThreadClass* worker = MakeWorker();
    Gate gate(worker);
    gate.Arm(4);
    WorkerThreadStart(worker, data.Name(), 10);
    ASSERT_TRUE(gate.Reached());
    delete worker;
    EXPECT_EQ(g_bgThread, nullptr);
    ProcessEvents();
}

// A pass yields to the window's threads, yet stays in the normal scheduling
// class with a share worth having: beside busy programs the idle class gets
// next to no time, and closing or replacing the set waits for the pass to
// stop (over a minute on a loaded machine).
TEST_F(WorkerThreads, APassRunsBelowTheWindowWithoutBeingStarved)
{
    MakeMoleculeSet(2);
    DataDir data;
    BgThreadClass* worker = MakeWorker();
    int policy = -1, nice = -100;
    worker->beforeItem = [&](int item) {
        if (item != 0) return;
        policy = sched_getscheduler(0);
        errno = 0;
        nice = getpriority(PRIO_PROCESS, 0);  // the calling thread's own on Linux
        if (errno != 0) nice = -100;
    };
    RunPass(data);
    const int window = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_GT(nice, window);
    EXPECT_LE(nice, window + 10);  // a tenth of the window's share or more
}
