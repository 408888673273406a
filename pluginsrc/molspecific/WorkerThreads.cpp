#include "molspecific/WorkerThreads.h"

#include <cstdio>
#include <exception>

#include <QMutexLocker>

#include "Pg_RDKit/Fingerprints.h"
#include "molspecific/PgHooks.h"
#include "platform/ThreadPriority.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

BgThreadClass* g_bgThread = nullptr;
FlipflopThreadClass* g_flipflopThread = nullptr;

namespace {

// The generation of the passes that may still change flags and report.
int s_generation = 0;

}  // namespace

WorkerThread::WorkerThread(QObject* parent) : QThread(parent)
{
    connect(this, &QThread::finished, this, &WorkerThread::end);
    // started() comes on the worker itself, before run().
    connect(this, &QThread::started, this, [] { PlatformLowerThreadPriority(); }, Qt::DirectConnection);
}

WorkerThread::~WorkerThread() { StopAndWait(); }

void WorkerThread::StopAndWait()
{
    {
        QMutexLocker lock(&mutex);
        abortFlag = true;
        waitCondition.wakeOne();
    }
    // A QThread destroyed while it runs ends the process.
    wait();
    Synchronise();
}

void WorkerThread::BeginPass(int generation)
{
    std::lock_guard<std::mutex> lock(m_passLock);
    m_passes.push_back(Pass{generation, false});
}

void WorkerThread::MarkRan()
{
    std::lock_guard<std::mutex> lock(m_passLock);
    if (!m_passes.empty()) m_passes.back().ran = true;
}

void WorkerThread::Synchronise() { std::lock_guard<std::mutex> lock(m_passLock); }

bool WorkerThread::EndPass()
{
    // Each pass ends with one finished(), in the order the passes ran.
    Pass pass;
    {
        std::lock_guard<std::mutex> lock(m_passLock);
        if (!m_passes.empty()) {
            pass = m_passes.front();
            m_passes.pop_front();
        }
    }
    {
        QMutexLocker lock(&mutex);
        if (!isRunning()) {
            restartFlag = false;
            abortFlag = false;
        }
        waitCondition.wakeOne();
    }
    if (pass.generation != s_generation) return false;
    if (pass.ran) emit endGenerate();
    return true;
}

void WorkerThread::end() { EndPass(); }

void WorkerThread::aborted() { abortFlag = true; }

BgThreadClass::BgThreadClass(BgThreadClass** owner, QObject* parent) : WorkerThread(parent), m_owner(owner) {}

BgThreadClass::~BgThreadClass()
{
    StopAndWait();
    if (m_owner && *m_owner == this) *m_owner = nullptr;
}

void BgThreadClass::run()
{
    const int count = itemCount;
    if (!FingerprintCreate(name + g_fingerprintExt, count)) {
        std::printf("BgThreadClass : init failed\n");
        std::fflush(stdout);
        Synchronise();
        return;
    }
    MarkRan();
    int i = 0;
    for (; i < count && !restartFlag && !abortFlag; ++i) {
        // An object whose fingerprint fails gets no record; the others go on.
        try {
            if (beforeItem) beforeItem(i);
            FingerprintCompute(i);
        } catch (const std::exception& e) {
            DEBUG_TRACE("no fingerprint for object %d: %s\n", i, e.what());
        } catch (...) {
            DEBUG_TRACE("no fingerprint for object %d\n", i);
        }
        if (i % 100 == 0) emit Step(i);
    }
    FingerprintClose(i == count ? source : QString());
    Synchronise();
}

void BgThreadClass::end()
{
    if (!EndPass()) return;
    // Also after a stopped pass: a short file is caught when it is read.
    g_fingerprintsReady = true;
    MainEnableSimActions();
}

FlipflopThreadClass::FlipflopThreadClass(FlipflopThreadClass** owner, QObject* parent)
    : WorkerThread(parent), m_owner(owner)
{
}

FlipflopThreadClass::~FlipflopThreadClass()
{
    StopAndWait();
    if (m_owner && *m_owner == this) *m_owner = nullptr;
}

void FlipflopThreadClass::run()
{
    MarkRan();
    for (int item : items) {
        if (abortFlag || restartFlag) break;
        Pg_FlipflopItem(item);
    }
    Synchronise();
}

void WorkerThreadStart(WorkerThread* thread, const QString& name, int count, const QString& source)
{
    if (!thread) {
        DEBUG_TRACE("no worker to start\n");
        return;
    }
    if (thread->isRunning()) {
        {
            QMutexLocker lock(&thread->mutex);
            thread->restartFlag = true;
            thread->waitCondition.wakeOne();
        }
        thread->wait();
        thread->Synchronise();
    }
    ++s_generation;
    thread->name = name;
    thread->nameList = QStringList{name};
    thread->source = source;
    thread->itemCount = count;
    thread->itemCount2 = count;
    thread->abortFlag = false;
    thread->restartFlag = false;
    if (qobject_cast<BgThreadClass*>(thread)) g_fingerprintsReady = false;
    thread->BeginPass(s_generation);
    // Linux's default scheduler ignores Qt's low priorities, and the idle
    // class starves the pass beside busy programs while the window waits for
    // it to stop: the worker lowers its own niceness instead (started()).
    thread->start();
    emit thread->startGenerate(g_fingerprintTitle, thread, count);
}

void WorkerThreadsAbort()
{
    ++s_generation;
    for (WorkerThread* thread : {static_cast<WorkerThread*>(g_flipflopThread), static_cast<WorkerThread*>(g_bgThread)})
        if (thread && thread->isRunning()) thread->abortFlag = true;
}

void WorkerThreadsWait()
{
    for (WorkerThread* thread : {static_cast<WorkerThread*>(g_flipflopThread), static_cast<WorkerThread*>(g_bgThread)}) {
        if (!thread) continue;
        thread->wait();
        thread->Synchronise();
    }
}

bool FingerprintPassRunning() { return g_bgThread && g_bgThread->isRunning(); }

void FingerprintPassStop()
{
    if (!FingerprintPassRunning()) return;
    g_bgThread->aborted();
    WorkerThreadsWait();
}
