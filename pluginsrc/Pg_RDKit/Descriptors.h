// RDKit descriptors: the column names and values of the descriptor families
// chosen by a bit mask, and the "Descriptors" command, which computes them for
// many objects on one worker thread per logical processor and writes a CSV.
// No RDKit types here but declared molecule classes.
//
// Mask bits, in column order: 0 global values (6), 2 Lipinski-like counts
// (22), 3 MOE-type VSA bins (36), 4 Chi, kappa and Hall-Kier (14), 5 MQNs and
// 2D autocorrelation (234), then the 3D families 6 shape (6), 7 principal
// moments (5), 8 3D autocorrelation (80), 9 WHIM (114), 10 USR (12),
// 11 MoRSE (224), 12 RDF (210), 13 GETAWAY (273).  Bit 1 and bits above 13
// have no family.  All families: kDescriptorAllMask, 1236 columns.
//
// The CSV (written to a temporary file beside the output, put in place after
// the workers are joined): "index,Name,smile" and the names, then one line
// per computed molecule in the order the workers finish them: object index,
// "_Name", non-isomeric canonical SMILES, the values as "%g" writes them in
// the C locale.  Failed objects get no line; they are listed in a message,
// on the clipboard and in "failed.csv" ("index,Name", one line each, one
// empty line) in the data file's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QSemaphore>
#include <QStringList>
#include <QThread>

class QSaveFile;
namespace RDKit {
class ROMol;
class RWMol;
}  // namespace RDKit

constexpr int kDescriptorAllMask = 16381;  // bits 0 and 2 to 13

// The column names of the mask's families, in value order.
QStringList DescriptorNames(int mask);

// Appends the values of the mask's families to values, in the order of
// DescriptorNames.  mol is the caller's own sanitised copy; a 3D family first
// gives it hydrogens and one new UFF-minimised conformer (id 0).  False when
// no conformer could be embedded ("Cannot generate 3D structure\n" on the
// standard output), the minimisation did not converge ("Minimization did not
// converged\n"), GETAWAY failed, or a family gave another number of values
// than it has columns; what was appended stays.  Other RDKit errors are
// thrown to the caller.  Safe on several threads, each with its own molecule.
bool DescriptorCompute(RDKit::RWMol& mol, std::vector<double>& values, int mask);

// One slot of the ring: an object and the working copy of its molecule, made
// at hand-out on the GUI thread and owned by the job.  An end marker has
// object -1 and no molecule.
struct DescriptorJob {
    int object = -1;
    RDKit::RWMol* molecule = nullptr;
};

// A worker of the batch; takes jobs until it takes an end marker.
class Consumer : public QThread {
public:
    explicit Consumer(int id);
    ~Consumer() override;

    int id;  // 1 .. worker count

protected:
    void run() override;
};

// The batch's process-wide state, kept between runs.  The semaphores pace
// the hand-out; every slot, line and failure is read and written under its
// mutex (standard ones, which ThreadSanitizer sees).
extern std::vector<DescriptorJob> g_descRing;  // one slot per worker
extern QSemaphore g_descFree;                  // free slots
extern QSemaphore g_descUsed;                  // filled slots not yet taken
extern std::mutex g_descRingMutex;             // the ring and g_descReadCount
extern int g_descReadCount;                    // jobs taken in this run
extern int g_descThreads;                      // workers of the run
extern int g_descMask;                         // families of the run
extern QSaveFile* g_descOut;                   // the output while a run writes it
extern std::mutex g_descOutMutex;              // g_descOut: whole lines only
extern bool g_descOutFailed;                   // a line could not be written
extern std::vector<int> g_descFailedIdx;       // failed objects, in report order
extern std::vector<QByteArray> g_descFailedNames;  // their names, UTF-8
extern std::mutex g_descFailMutex;             // both failure lists
extern std::vector<int64_t> g_descStartTicks;  // run starts, 100 ns units
extern int g_descConsumerIds;

// Runs in each job on the worker before the descriptors (tests make a job
// throw or slow it); empty in the program.
extern std::function<void(int object)> g_descJobHook;

// The command: the dialog, then the batch over the chosen objects (every
// selected one, or every live one when none is), the workers joined before
// it returns; the dialog comes back while the batch refuses its output.  Workers = QThreadPool::globalInstance()->maxThreadCount().
void Pg_DescriptorBatch();

// Runs the batch after the dialog: the CSV at output, its values read back
// as "d_" properties when reload is set.  False, with a message and nothing
// computed, when output is a file of the open set or lies in its data
// folder, or cannot be opened.
bool DescriptorBatchRun(const QString& output, int mask, bool reload);

// Reads a written file back: every column from the fourth on becomes the
// property "d_" + its name of the line's object (the field's text,
// journalled, marked changed); every header column is registered.  Lines
// with another field count, or whose first field is no index inside the
// table, are passed over.
void DescriptorReload(const QString& path);

// Steady clock in 100 ns units; a start is kept per run.
void DescriptorTimerStart();
double DescriptorTimerElapsed();  // seconds since the last start
uint64_t ProcessPeakMemory();     // peak resident size in bytes
