// The plug-in's two worker threads: the fingerprint worker, which writes the
// fingerprint file of a newly opened set at low priority, and the flip-flop
// worker, which is made and wired up but never started.  Both report by
// signals that reach the main window queued.
//
// Passes carry a generation: WorkerThreadsAbort and every start begin a new
// one, and a pass's end changes flags or reports only while its generation
// is the current one, so a pass stopped because its set went away cannot
// touch the next set.  The user's own abort (the aborted slot) keeps the
// generation: that pass still ends with the fingerprints ready.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

// What both workers share.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    explicit WorkerThread(QObject* parent);
    ~WorkerThread() override;

    std::atomic<bool> abortFlag{false};  // stop the pass before its next item
    QMutex mutex;
    int itemCount = 0;                   // items of the pass
    QWaitCondition waitCondition;
    std::atomic<bool> restartFlag{false};  // a new start stops the pass before its next item
    QString name;                          // the file path without extension
    QString source;                        // what the set was read from (FingerprintSourceOf); empty: unknown
    QStringList nameList;
    std::vector<int> items;
    int itemCount2 = 0;
    // Runs on the worker before each item (tests slow a pass or make an item fail).
    std::function<void(int item)> beforeItem;

    // Called by WorkerThreadStart on the GUI thread, before the pass runs.
    void BeginPass(int generation);
    // Returns once everything the worker wrote is visible here; after wait().
    void Synchronise();

signals:
    void startGenerate(const QString& st, QObject* ptr, int n);
    void Step(int n);
    void endGenerate();

public slots:
    // Runs on the GUI thread after each pass (the thread's finished()).
    virtual void end();
    void aborted();

protected:
    // Marks the running pass as past the opening of its output.
    void MarkRan();
    // The finished pass's bookkeeping: resets the flags when no newer pass
    // runs, emits endGenerate when the pass got going; true when the pass is
    // of the current generation.
    bool EndPass();
    // Sets the abort flag, wakes a waiter and waits for the pass to end.
    void StopAndWait();

private:
    struct Pass {
        int generation = -1;
        bool ran = false;
    };
    // Passes started whose end() has not run yet, the running one last.
    // The lock also orders the worker's writes before the GUI thread's reads.
    std::mutex m_passLock;
    std::deque<Pass> m_passes;
};

class BgThreadClass : public WorkerThread {
    Q_OBJECT
public:
    // owner: the global that holds the instance; it is cleared when the
    // instance goes.
    BgThreadClass(BgThreadClass** owner, QObject* parent);
    ~BgThreadClass() override;

public slots:
    // Also marks the fingerprints ready and enables the similarity commands.
    void end() override;

protected:
    // The fingerprint file name + g_fingerprintExt over objects 0 .. itemCount - 1.
    void run() override;

private:
    BgThreadClass** m_owner;
};

class FlipflopThreadClass : public WorkerThread {
    Q_OBJECT
public:
    FlipflopThreadClass(FlipflopThreadClass** owner, QObject* parent);
    ~FlipflopThreadClass() override;

signals:
    void InfoBox(const QString& st, int n);

protected:
    // Pg_FlipflopItem for each item.
    void run() override;

private:
    FlipflopThreadClass** m_owner;
};

extern BgThreadClass* g_bgThread;
extern FlipflopThreadClass* g_flipflopThread;

// Starts a pass over items 0 .. count - 1 with the name (the fingerprint
// file without extension).  A pass that runs is stopped and waited for
// first, so the new one always runs whole.  Starting the fingerprint
// worker makes the fingerprints not ready until the pass ends.  A
// fingerprint pass given the source of the set (FingerprintSourceOf) that
// goes over every object writes it beside its file.
void WorkerThreadStart(WorkerThread* thread, const QString& name, int count, const QString& source = QString());
