// Set-up of the fingerprint file and worker tests: a set of small molecules,
// the fingerprint worker in g_bgThread, a data directory, and the file's
// records as the reader should find them.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "support/TestSupport.h"

namespace fptest {

// A table of n objects, each with a small molecule; the slots listed in
// without stay null (as a workbook row whose SMILES does not parse leaves).
inline void MakeMoleculeSet(int n, const std::vector<int>& without = {})
{
    static const char* const kSmiles[] = {"CCO", "c1ccccc1", "CC(=O)N", "C1CCNCC1", "OC(=O)c1ccccc1", "CCCl"};
    ObjectTableFree();
    MolStoreClear(1);
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    for (int i = 0; i < n; ++i) {
        if (std::find(without.begin(), without.end(), i) != without.end()) continue;
        g_molStore[size_t(i)] = RDKit::SmilesToMol(kSmiles[i % 6]);
    }
}

// Every object's fingerprint computed as the program computes it, in a
// file at path, and taken as ready.
inline bool ComputeEveryFingerprint(const QString& path)
{
    g_fingerprintPath = path;
    if (!FingerprintCreate(g_fingerprintPath, g_objCount)) return false;
    for (int obj = 0; obj < g_objCount; ++obj) FingerprintCompute(obj);
    FingerprintClose();
    g_fingerprintsReady = g_fingerprintsLoaded = true;
    g_fingerprintsReload = false;
    return true;
}

// The fingerprint worker, deleted (and g_bgThread cleared) after the test.
inline BgThreadClass* MakeWorker()
{
    if (!g_bgThread) g_bgThread = new BgThreadClass(&g_bgThread, nullptr);
    return g_bgThread;
}

// A data directory of the test's own; g_fingerprintPath names its file.
class DataDir {
public:
    DataDir()
    {
        g_dataDir = m_dir.path() + "/";
        g_fingerprintPath = g_dataDir + "FingerPrints" + g_fingerprintExt;
    }
    QString Name() const { return g_dataDir + "FingerPrints"; }
    QByteArray Bytes() const
    {
        QFile f(g_fingerprintPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QByteArray& bytes) const
    {
        QFile f(g_fingerprintPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

private:
    QTemporaryDir m_dir;
};

// Runs a whole pass over the objects and lets its end arrive.
inline void RunPass(const DataDir& dir)
{
    WorkerThreadStart(MakeWorker(), dir.Name(), g_objCount);
    g_bgThread->wait();
    ProcessEvents();
}

// Holds one pass before one object until the test lets it go; a stop or a
// restart of the pass lets it go as well, as it would a real computation.
class Gate {
public:
    explicit Gate(WorkerThread* worker)
    {
        worker->beforeItem = [this, worker](int item) {
            if (item != m_item || !m_armed.exchange(false)) return;
            m_reached.release();
            while (!m_go.tryAcquire(1, 1))
                if (worker->abortFlag || worker->restartFlag) return;
        };
    }
    // Holds the next pass that reaches the object.
    void Arm(int item)
    {
        m_item = item;
        m_armed = true;
    }
    bool Reached() { return m_reached.tryAcquire(1, 60000); }
    void Release() { m_go.release(); }

private:
    std::atomic<int> m_item{-1};
    std::atomic<bool> m_armed{false};
    QSemaphore m_reached;
    QSemaphore m_go;
};

// A gate that, when it goes, stops the workers and unhooks the one it held,
// so that no later pass calls into it.
class ScopedGate : public Gate {
public:
    explicit ScopedGate(WorkerThread* worker) : Gate(worker), m_worker(worker) {}
    ~ScopedGate()
    {
        WorkerThreadsAbort();
        WorkerThreadsWait();
        if (g_bgThread == m_worker) m_worker->beforeItem = nullptr;
    }

private:
    WorkerThread* m_worker;
};

// One record of the file: "<index> <L>" and the pickle.
inline QByteArray Record(int index, const std::string& pickle)
{
    return QByteArray::number(index) + ' ' + QByteArray::number(int(pickle.size())) +
           QByteArray(pickle.data(), int(pickle.size()));
}

inline std::string Pickle(std::initializer_list<int> bits, unsigned size = kFingerprintBits)
{
    ExplicitBitVect bv(size);
    for (int b : bits) bv.setBit(unsigned(b));
    return bv.toString();
}

// The objects whose slot of the store holds a fingerprint.
inline std::vector<int> Filled()
{
    std::vector<int> filled;
    for (size_t i = 0; i < g_fingerprints.size(); ++i)
        if (g_fingerprints[i]) filled.push_back(int(i));
    return filled;
}

}  // namespace fptest
