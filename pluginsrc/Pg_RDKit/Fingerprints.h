// The fingerprint store and the fingerprint file of the data directory.
// Every object with a molecule gets an RDKit path fingerprint of 1024 bits
// (paths of 1 to 4 bonds, 2 bits per path, hydrogens and bond orders used,
// branched paths, minimum size 128, no folding).  The file is a run of
// records "<index> <L>" followed by the L bytes of RDKit's bit-vector pickle,
// back to back, in object order.  No RDKit types here.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class ExplicitBitVect;

// One fingerprint per object, owned; null = none.  Written by the worker's
// pass and by FingerprintOpen; the GUI thread reads it only while
// g_fingerprintsReady holds (false for the whole of every pass).
extern std::vector<ExplicitBitVect*> g_fingerprints;
extern bool g_fingerprintsLoaded;  // the store holds the whole file
extern bool g_fingerprintsReload;  // set by the openers: read the file before the next use
// Bumped whenever the store's contents change (cleared, created, a slot
// computed, the file read), so copies made from it know when to rebuild.
unsigned FingerprintStoreGeneration();

// Writing, on the worker thread.  Create opens path for writing (through a
// temporary file beside it) and leaves count null slots in the store; false,
// store untouched, when the file cannot be made.  Compute fingerprints
// object obj, keeps it and writes its record: 1, or -1 when the object has
// no molecule.  Close puts the file in place when every byte was written
// (a stopped pass included); a failed write leaves no file.  With a source
// (FingerprintSourceOf; given for a pass that went over every object) the
// file's source file is written beside it: path + ".src", the file's size
// and modification time, then the source text.  Create removes it first, so
// a file is never described by what an earlier file was made from.
bool FingerprintCreate(const QString& path, int count);
int FingerprintCompute(int obj);
void FingerprintClose(const QString& source = QString());

// What a fingerprint file is made from: the data files the set was read
// from, in order, each with the size and modification time it had when it
// was read ("<size> <ms> <path>"), and the object count.
QString FingerprintSourceOf(const QStringList& files, int objects);
// The fingerprint file at path was made from source: its source file says
// so, and the file is the one it describes.
bool FingerprintFileMadeFrom(const QString& path, const QString& source);

// Fills the store from g_fingerprintPath while g_fingerprintsReady holds.
// The file is complete when every object with a molecule got its
// fingerprint from it: then g_fingerprintsLoaded is set; otherwise
// "FP file corrupted! please recompute" and neither flag holds.  Reading
// stops at the first bad record (trace line) and keeps what came before.
void FingerprintOpen();
// Deletes every fingerprint and leaves n null slots.
void FingerprintStoreClear(int n);

// The pickle of an RDKit path fingerprint: at most this many bytes are read
// for one record (a 1024-bit one takes about 1.04 kB at most).
constexpr unsigned kFingerprintMaxBytes = 4096;
constexpr unsigned kFingerprintBits = 1024;
