/*
 * Computes RDKit descriptor families for a batch of molecules into a CSV file, and can load that
 * file back as object properties. DescriptorBatchRun is the producer: it hands a copy of each
 * chosen molecule through a ring with one slot per worker, paced by two semaphores. Consumer
 * threads sanitize each molecule, compute its values and append one line to a shared QSaveFile.
 * The bits of a mask pick the families; DescriptorNames and Compute must list them in the same
 * order and counts, because columns are matched by position. Failures are gathered under one lock
 * and reported after the workers are joined and the file is committed.
 */
#include "Pg_RDKit/Descriptors.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <limits>
#include <exception>
#include <memory>
#include <string>

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>

#include <RDGeneral/RDConfig.h>
#include <ForceField/ForceField.h>
#include <GraphMol/Descriptors/AUTOCORR2D.h>
#include <GraphMol/Descriptors/ConnectivityDescriptors.h>
#include <GraphMol/Descriptors/Crippen.h>
#include <GraphMol/Descriptors/Lipinski.h>
#include <GraphMol/Descriptors/MQN.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/Descriptors/MolSurf.h>
#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/UFF/Builder.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#ifdef RDK_BUILD_DESCRIPTORS3D
#include <GraphMol/Descriptors/AUTOCORR3D.h>
#include <GraphMol/Descriptors/GETAWAY.h>
#include <GraphMol/Descriptors/MORSE.h>
#include <GraphMol/Descriptors/PBF.h>
#include <GraphMol/Descriptors/PMI.h>
#include <GraphMol/Descriptors/RDF.h>
#include <GraphMol/Descriptors/USRDescriptor.h>
#include <GraphMol/Descriptors/WHIM.h>
#endif

#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DescriptorDialog.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "platform/SaveFile.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"

#ifndef RDK_BUILD_DESCRIPTORS3D
#error "RDKit is built without its 3D descriptors"
#endif

// Counts and per-family lines nobody reads in normal use; on with
// QT_LOGGING_RULES="veldra.descriptors.debug=true".
Q_LOGGING_CATEGORY(lcDescriptors, "veldra.descriptors", QtInfoMsg)

std::vector<DescriptorJob> g_descRing;
// Permits for jobs in flight, one per worker. A permit is taken before a slot is filled and given
// back only when the consumer has finished that job, so a slot is never overwritten before it is
// read.
QSemaphore g_descFree;
// One permit per filled slot; a consumer waits on it before reading.
QSemaphore g_descUsed;
std::mutex g_descRingMutex;
// Consumer-side position in the ring, advanced under g_descRingMutex. It follows HandOut::count,
// so slots are read in the order they were filled.
int g_descReadCount = 0;
int g_descThreads = 0;
// Family bits of the current run, read by every consumer and by GetawayLeftEmpty.
int g_descMask = 0;
QSaveFile* g_descOut = nullptr;
std::mutex g_descOutMutex;
// Set by a short write or a failed flush; the file is then not committed.
bool g_descOutFailed = false;
// Object indices of failed molecules, kept position for position with g_descFailedNames under
// g_descFailMutex.
std::vector<int> g_descFailedIdx;
std::vector<QByteArray> g_descFailedNames;
std::mutex g_descFailMutex;
// Start times in 100 ns ticks; DescriptorTimerElapsed uses only the last one.
std::vector<int64_t> g_descStartTicks;
int g_descConsumerIds = 0;
// When set, it is called on the worker thread with each job's object index, before sanitizing,
// inside the same try as the computation.
std::function<void(int object)> g_descJobHook;

namespace {

QString TrPlugin(const char* text) { return QCoreApplication::translate("Plugin", text); }

void PrintOut(const char* format, const QString& argument)
{
    std::printf(format, argument.toUtf8().constData());
    std::fflush(stdout);
}

// ---- names

const char* const kGlobalNames[] = {"SlogP", "SMR", "LabuteASA", "TPSA", "AMW", "ExactMW"};
const char* const kLipinskiNames[] = {
    "NumLipinskiHBA",          "NumLipinskiHBD",           "NumRotatableBonds",
    "NumHBD",                  "NumHBA",                   "NumAmideBonds",
    "NumHeteroatoms",          "NumRings",                 "NumAromaticRings",
    "NumSaturatedRings",       "NumAliphaticRings",        "NumAromaticHeterocycles",
    "NumSaturatedHeterocycles", "NumAliphaticHeterocycles", "NumAromaticCarbocycles",
    "NumSaturatedCarbocycles", "NumAliphaticCarbocycles",  "FractionCSP3",
    "NumSpiroAtoms",           "NumBridgeheadAtoms",       "NumHeterocycles",
    "FormalCharge"};
const char* const kChiNames[] = {"Chi0v", "Chi1v", "Chi2v", "Chi3v", "Chi4v", "Chi0n", "Chi1n",
                                 "Chi2n", "Chi3n", "Chi4n", "HallKierAlpha", "kappa1", "kappa2", "kappa3"};
const char* const kShapeNames[] = {"radiusOfGyration", "eccentricity", "asphericity", "spherocityIndex",
                                   "inertialShapeFactor", "PBF"};
const char* const kPmiNames[] = {"PMI1", "PMI2", "PMI3", "NPR1", "NPR2"};
// Seven weighting letters, each one closing a name. The Morse block is 7 × 32 = 224 names, and the
// RDF block is 7 × 30 = 210 (distances 10 to 155 in steps of 5), the counts Compute checks.
const char kWeightings[] = "umvepis";

// Names pattern%1 for 1 to count: ("MQN%1", 42) gives MQN1 to MQN42.
void Numbered(QStringList& out, const char* pattern, int count)
{
    for (int i = 1; i <= count; ++i) out << QString::fromLatin1(pattern).arg(i);
}

template <size_t N>
void Fixed(QStringList& out, const char* const (&names)[N])
{
    for (const char* name : names) out << QString::fromLatin1(name);
}

QStringList MorseNames()
{
    QStringList out;
    for (const char* w = kWeightings; *w; ++w)
        for (int i = 1; i <= 32; ++i) out << QString::asprintf("Mor%02d%c", i, *w);
    return out;
}

QStringList RdfNames()
{
    QStringList out;
    for (const char* w = kWeightings; *w; ++w)
        for (int d = 10; d <= 155; d += 5) out << QString::asprintf("RDF%03d%c", d, *w);
    return out;
}

// 4 leading names, 20 per weighting, 3 more, then 18 per weighting: 4 + 140 + 3 + 126 = 273, the
// count Compute checks and MaskUnwrittenLags indexes into.
QStringList GetawayNames()
{
    QStringList out{"ITH", "ISH", "HIC", "HGM"};
    for (const char* w = kWeightings; *w; ++w) {
        for (int i = 0; i <= 8; ++i) out << QString::asprintf("H%d%c", i, *w);
        out << QString::asprintf("HT%c", *w);
        for (int i = 0; i <= 8; ++i) out << QString::asprintf("HATS%d%c", i, *w);
        out << QString::asprintf("HATS%c", *w);
    }
    out << "RCON" << "RARS" << "REIG";
    for (const char* w = kWeightings; *w; ++w) {
        for (int i = 1; i <= 8; ++i) out << QString::asprintf("R%d%c", i, *w);
        out << QString::asprintf("RT%c", *w);
        for (int i = 1; i <= 8; ++i) out << QString::asprintf("R%d%c+", i, *w);
        out << QString::asprintf("RT%c+", *w);
    }
    for (QString& name : out) name.prepend(QLatin1String("GETAWAY_"));
    return out;
}

// ---- values

// A vector family whose size is not its column count would shift every
// later column: the molecule fails instead.
bool Append(std::vector<double>& values, const std::vector<double>& family, size_t columns, const char* label)
{
    // Append fails the whole molecule on a wrong size, so a bad family never leaves a short row.
    qCDebug(lcDescriptors) << label << family.size();
    if (family.size() != columns) {
        qCDebug(lcDescriptors) << label << "gave" << family.size() << "values for" << columns << "columns";
        return false;
    }
    values.insert(values.end(), family.begin(), family.end());
    return true;
}

// RDKit 2022.09's GETAWAY reads per-lag sums it never wrote when no atom pair
// of the molecule lies that many bonds apart: those columns, and the totals
// over the lags, take whatever an earlier call left in memory, different
// from run to run (and between RDKit's own bindings and us).  They have no
// value for such a molecule: "nan", the same every time.  Per weighting the
// columns are H0..H8 and HT at 4..13 of the 20, HATS0..HATS8 and HATS at
// 14..23, R1..R8, RT, R1+..R8+ and RT+ (the 18 after RCON, RARS and REIG).
void MaskUnwrittenLags(const RDKit::ROMol& mol, std::vector<double>& getaway)
{
    const unsigned n = mol.getNumAtoms();
    const double* distances = RDKit::MolOps::getDistanceMat(mol);
    double diameter = 0;
    // The largest topological distance over all atom pairs. With a diameter of 8 or more, every
    // lag from 0 to 8 has a pair and nothing is masked.
    for (unsigned k = 0; k < n * n; ++k) diameter = std::max(diameter, distances[k]);
    if (diameter >= 8) return;
    const int first = int(diameter) + 1;  // the first lag without a pair
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (int w = 0; w < 7; ++w) {
        // For w = 1: h = 24, hats = 34, r = 165. A diameter of 3 then masks H4..H8 at 28..32,
        // HATS4..HATS8 at 38..42, R4..R8 at 168..172 and R4+..R8+ at 177..181.
        const int h = 4 + 20 * w, hats = h + 10, r = 4 + 140 + 3 + 18 * w;
        for (int lag = first; lag <= 8; ++lag) {
            getaway[size_t(h + lag)] = none;
            getaway[size_t(hats + lag)] = none;
            getaway[size_t(r + lag - 1)] = none;
            getaway[size_t(r + 9 + lag - 1)] = none;
        }
        // Each total over the lags includes an unwritten lag whenever any lag is masked, so it is
        // masked too.
        getaway[size_t(h + 9)] = none;
        getaway[size_t(hats + 9)] = none;
        getaway[size_t(r + 8)] = none;
        getaway[size_t(r + 17)] = none;
    }
}

// Hydrogens, then one seeded distance-geometry conformer (ETKDG with another
// seed when that fails), minimised with UFF.
bool Prepare3D(RDKit::RWMol& mol)
{
    RDKit::MolOps::addHs(mol, false, true);
    RDKit::DGeomHelpers::EmbedParameters plain;
    // Fixed seeds keep the conformer, and so the 3D values, alike between runs on the same
    // molecule.
    plain.randomSeed = 239;
    int conformer = RDKit::DGeomHelpers::EmbedMolecule(mol, plain);
    if (conformer < 0) {
        RDKit::DGeomHelpers::EmbedParameters etkdg = RDKit::DGeomHelpers::ETKDG;
        etkdg.randomSeed = 1234;
        conformer = RDKit::DGeomHelpers::EmbedMolecule(mol, etkdg);
    }
    if (conformer < 0) {
        std::printf("Cannot generate 3D structure\n");
        std::fflush(stdout);
        return false;
    }
    // UFF field for the default conformer (-1), with interactions between fragments left out;
    // without a field the molecule fails.
    std::unique_ptr<ForceFields::ForceField> field(RDKit::UFF::constructForceField(mol, 10.0, -1, true));
    if (!field) return false;
    field->initialize();
    // minimize returns non-zero when its 1000 iterations end before convergence. Such a molecule
    // fails rather than giving values from an unrelaxed shape.
    const int notConverged = field->minimize(1000, 1e-4, 1e-6);
    field->calcEnergy();
    if (notConverged) {
        std::printf("Minimization did not converged\n");
        std::fflush(stdout);
        return false;
    }
    return true;
}

// Appends the families picked by mask, in the order DescriptorNames lists them. It returns false
// at the first family that fails and leaves v part-filled, so the caller must drop v.
bool Compute(RDKit::RWMol& mol, std::vector<double>& v, int mask)
{
    namespace D = RDKit::Descriptors;
    if (mask & (1 << 0)) {
        double logp = 0, mr = 0;
        D::calcCrippenDescriptors(mol, logp, mr, true, false);
        v.insert(v.end(), {logp, mr, D::calcLabuteASA(mol, true, false), D::calcTPSA(mol, false, false),
                           D::calcAMW(mol, false), D::calcExactMW(mol, false)});
    }
    if (mask & (1 << 2)) {
        v.insert(v.end(), {double(D::calcLipinskiHBA(mol)),
                           double(D::calcLipinskiHBD(mol)),
                           double(D::calcNumRotatableBonds(mol)),
                           double(D::calcNumHBD(mol)),
                           double(D::calcNumHBA(mol)),
                           double(D::calcNumAmideBonds(mol)),
                           double(D::calcNumHeteroatoms(mol)),
                           double(D::calcNumRings(mol)),
                           double(D::calcNumAromaticRings(mol)),
                           double(D::calcNumSaturatedRings(mol)),
                           double(D::calcNumAliphaticRings(mol)),
                           double(D::calcNumAromaticHeterocycles(mol)),
                           double(D::calcNumSaturatedHeterocycles(mol)),
                           double(D::calcNumAliphaticHeterocycles(mol)),
                           double(D::calcNumAromaticCarbocycles(mol)),
                           double(D::calcNumSaturatedCarbocycles(mol)),
                           double(D::calcNumAliphaticCarbocycles(mol)),
                           D::calcFractionCSP3(mol),
                           double(D::calcNumSpiroAtoms(mol)),
                           double(D::calcNumBridgeheadAtoms(mol)),
                           double(D::calcNumHeterocycles(mol)),
                           double(RDKit::MolOps::getFormalCharge(mol))});
    }
    if (mask & (1 << 3)) {
        if (!Append(v, D::calcSlogP_VSA(mol), 12, "SlogP_VSA")) return false;
        if (!Append(v, D::calcSMR_VSA(mol), 10, "SMR_VSA")) return false;
        if (!Append(v, D::calcPEOE_VSA(mol), 14, "PEOE_VSA")) return false;
    }
    if (mask & (1 << 4)) {
        v.insert(v.end(), {D::calcChi0v(mol), D::calcChi1v(mol), D::calcChi2v(mol), D::calcChi3v(mol),
                           D::calcChi4v(mol), D::calcChi0n(mol), D::calcChi1n(mol), D::calcChi2n(mol),
                           D::calcChi3n(mol), D::calcChi4n(mol), D::calcHallKierAlpha(mol), D::calcKappa1(mol),
                           D::calcKappa2(mol), D::calcKappa3(mol)});
    }
    if (mask & (1 << 5)) {
        const std::vector<unsigned> mqn = D::calcMQNs(mol);
        // MQNs come as unsigned counts and are widened to double before the length check.
        if (!Append(v, std::vector<double>(mqn.begin(), mqn.end()), 42, "MQNs")) return false;
        std::vector<double> family;
        D::AUTOCORR2D(mol, family);
        if (!Append(v, family, 192, "AUTOCORR2D")) return false;
    }
    // Bits 0 to 5 all lie below 64, so a mask without bits 6 and up skips the costly 3D
    // preparation. Mask 5 (global and Lipinski) returns here with 6 + 22 = 28 values.
    if (mask < 64) return true;

    // Hydrogens and a conformer are added only now, so the 2D values above were computed on the
    // molecule as the consumer passed it.
    if (!Prepare3D(mol)) return false;
    if (mask & (1 << 6)) {
        v.insert(v.end(), {D::radiusOfGyration(mol), D::eccentricity(mol), D::asphericity(mol),
                           D::spherocityIndex(mol), D::inertialShapeFactor(mol), D::PBF(mol)});
    }
    if (mask & (1 << 7)) v.insert(v.end(), {D::PMI1(mol), D::PMI2(mol), D::PMI3(mol), D::NPR1(mol), D::NPR2(mol)});
    std::vector<double> family;
    if (mask & (1 << 8)) {
        family.clear();
        D::AUTOCORR3D(mol, family);
        if (!Append(v, family, 80, "AUTOCORR3D")) return false;
    }
    if (mask & (1 << 9)) {
        family.clear();
        D::WHIM(mol, family, -1, 0.001);
        if (!Append(v, family, 114, "WHIM")) return false;
    }
    if (mask & (1 << 10)) {
        // USR is given a vector already sized to its 12 entries; the other families get an empty
        // one.
        family.assign(12, 0.0);
        D::USR(mol, family);
        if (!Append(v, family, 12, "USR")) return false;
    }
    if (mask & (1 << 11)) {
        family.clear();
        D::MORSE(mol, family, 0);
        if (!Append(v, family, 224, "morse")) return false;
    }
    if (mask & (1 << 12)) {
        family.clear();
        D::RDF(mol, family, 0);
        if (!Append(v, family, 210, "rdf")) return false;
    }
    if (mask & (1 << 13)) {
        // Between fragments RDKit's distance is 1e8, and its GETAWAY walks
        // every lag up to it: over a minute for two ethanes.  A molecule of
        // several fragments has no GETAWAY values here.
        std::vector<int> fragments;
        // getMolFrags returns the fragment count. Such a molecule still succeeds, with 273 NaN
        // columns that GetawayLeftEmpty later recognises.
        if (RDKit::MolOps::getMolFrags(mol, fragments) > 1) {
            qCDebug(lcDescriptors) << "GETAWAY 0: several fragments";
            v.insert(v.end(), 273, std::numeric_limits<double>::quiet_NaN());
            return true;
        }
        try {
            family.clear();
            D::GETAWAY(mol, family, -1, 2);
            // The masking writes at fixed positions, so it runs only on a vector of the expected
            // 273.
            if (family.size() == 273) MaskUnwrittenLags(mol, family);
            if (!Append(v, family, 273, "GETAWAY")) return false;
        } catch (...) {
            qCDebug(lcDescriptors) << "error in getaway ";
            return false;
        }
    }
    return true;
}

// ---- the batch

int64_t Ticks100ns()
{
    using namespace std::chrono;
    // Steady-clock time in ticks of 100 ns (10^7 per second), so changes to the wall clock do not
    // skew the timing.
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(steady_clock::now().time_since_epoch()).count();
}

void AppendNumber(std::string& line, double x)
{
    if (std::isnan(x)) {  // "%g" would write a sign-bit NaN as "-nan"
        line += ",nan";
        return;
    }
    char text[64];
    // Six significant digits in the shorter of fixed or exponent form, like %g but independent of
    // locale: 180.2 gives "180.2" and 1234567 gives "1.23457e+06".
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6);
    line += ',';
    line.append(text, end.ptr);
}

// The molecules of the run whose GETAWAY values were left empty (several
// fragments), with their names; under g_descFailMutex.
std::vector<std::pair<int, QByteArray>> s_noGetaway;

// With GETAWAY, the last family of the row, every value of it NaN.
bool GetawayLeftEmpty(const std::vector<double>& values)
{
    // GETAWAY is the last family Compute adds, so its 273 columns are the tail of values; a tail
    // that is all NaN is what the several-fragment branch writes.
    if (!(g_descMask & (1 << 13)) || values.size() < 273) return false;
    return std::all_of(values.end() - 273, values.end(), [](double x) { return std::isnan(x); });
}

// The note that names them, after the message that tells where the file is.
QString NoGetawayNote()
{
    std::vector<std::pair<int, QByteArray>> none;
    {
        std::lock_guard<std::mutex> lock(g_descFailMutex);
        none = s_noGetaway;
    }
    if (none.empty()) return QString();
    // Sorted by object index, then by name, so the list reads in table order whatever order the
    // workers finished in.
    std::sort(none.begin(), none.end());
    // A long list is cut: the box must fit on the screen.
    const size_t shown = 30;
    QStringList lines;
    for (size_t k = 0; k < none.size() && k < shown; ++k)
        lines << (QString::number(none[k].first) + QLatin1Char(' ') + QString::fromUtf8(none[k].second)).trimmed();
    if (none.size() > shown) lines << TrPlugin("... (%1 in all)").arg(none.size());
    return TrPlugin("\n\nNo GETAWAY values for %1 molecules of several fragments:\n").arg(none.size()) +
           lines.join(QLatin1Char('\n'));
}

void RecordFailure(int object, const std::string& name)
{
    // Index and name are pushed under one lock so the two lists stay the same length;
    // ReportFailures pairs them by position.
    std::lock_guard<std::mutex> lock(g_descFailMutex);
    g_descFailedIdx.push_back(object);
    g_descFailedNames.push_back(QByteArray::fromStdString(name));
}

// Writes a whole line under the lock; a short write is remembered.
void WriteLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_descOutMutex);
    if (!g_descOut) return;
    // Every line is flushed as it is written. A failure sets g_descOutFailed, which keeps the
    // later commit from being tried, so a partial file never replaces the output.
    if (g_descOut->write(line.data(), qint64(line.size())) != qint64(line.size()) || !g_descOut->flush())
        g_descOutFailed = true;
}

// Puts one job (or an end marker) into the next slot.
class HandOut {
public:
    // Queues a copy of the object's stored molecule; an object without one
    // is a failure with an empty name (a null molecule is the end marker).
    void Job(int object)
    {
        // The stored molecule is copied, so sanitizing and adding hydrogens in a worker leave the
        // store untouched; the consumer owns and deletes the copy.
        const RDKit::ROMol* stored =
            object >= 0 && size_t(object) < g_molStore.size() ? g_molStore[size_t(object)] : nullptr;
        if (!stored) {
            DEBUG_TRACE("object %d has no molecule\n", object);
            RecordFailure(object, std::string());
            return;
        }
        // Blocks until a worker finishes a job when every slot is busy. Taking the permit before
        // copying keeps the number of live copies within the worker count.
        g_descFree.acquire();
        RDKit::RWMol* copy = nullptr;
        try {
            copy = new RDKit::RWMol(*stored);
        } catch (const std::exception& e) {
            DEBUG_TRACE("object %d not copied: %s\n", object, e.what());
        }
        if (!copy) {
            // The permit goes back unused, since no slot was filled.
            g_descFree.release();
            RecordFailure(object, std::string());
            return;
        }
        Put(DescriptorJob{object, copy});
    }
    void EndMarker()
    {
        // An end marker takes a permit like a job; the consumer that reads it returns the permit
        // before it stops.
        g_descFree.acquire();
        Put(DescriptorJob{});
    }
    int count = 0;  // jobs and markers handed out

private:
    void Put(const DescriptorJob& job)
    {
        {
            std::lock_guard<std::mutex> lock(g_descRingMutex);
            // Slot count % workers: with 4 workers the fifth item goes to slot 0 again, which its
            // reader has already emptied, since a permit was freed.
            g_descRing[size_t(count % g_descThreads)] = job;
        }
        // Only the producing thread touches count, so it is advanced outside the lock.
        ++count;
        // Released after the slot is written, so a consumer never reads an unfilled slot.
        g_descUsed.release();
    }
};

QString ProgressText(int jobs)
{
    const double seconds = DescriptorTimerElapsed();
    // The rate counts jobs handed out, including those still queued. Under a millisecond it shows
    // 0 rather than dividing by almost nothing.
    const double rate = seconds < 0.001 ? 0.0 : jobs / seconds;
    int failed = 0;
    {
        std::lock_guard<std::mutex> lock(g_descFailMutex);
        failed = int(g_descFailedIdx.size());
    }
    const int peakKb = int(float(ProcessPeakMemory()) * (1.0f / 1024));
    return TrPlugin("Total time %1s for %2 mols, %3 mol/s\n failed %4\n Peak memory:%5")
        .arg(seconds, 4, 'f', 0)
        .arg(jobs)
        .arg(rate, 4, 'f', 0)
        .arg(failed)
        .arg(peakKb);
}

// The chosen objects: the selected ones (in index order when all four sets
// are current, in selection order otherwise); empty when none is.
std::vector<int> ChosenObjects()
{
    std::vector<int> chosen;
    if (g_curSelSet < 0) {
        for (int obj = 0; obj < g_objCount; ++obj)
            if (g_objSelected && g_objSelected[obj]) chosen.push_back(obj);
    } else {
        chosen = g_selOrder;
    }
    return chosen;
}

// The file the path names, links and "." or ".." followed where they exist.
QString Canonical(const QString& path)
{
    // An existing path resolves fully. For a new file only its folder can be resolved, and when
    // the folder is missing too the path is only cleaned: "/a/b/../c.csv" with no /a gives
    // "/a/c.csv".
    const QFileInfo info(path);
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

// Why the output would destroy the open set, or empty: it is one of the
// set's data files, or lies in its data folder (journal, layout files,
// fingerprint file).  A typed path never met the file dialog's question.
QString SetFileRefusal(const QString& output)
{
    // With no data set open there is nothing the output could overwrite.
    if (g_dataFile.isEmpty()) return QString();
    const QString target = Canonical(output);
    // Paths are compared in canonical form, so the same file spelt through a link or a ".." still
    // matches.
    QSet<QString> files{g_dataFile, g_logFileName, g_fingerprintPath};
    const QString source = QStringLiteral("SourceFile");
    // Each object's SourceFile attribute names a file the set was read from; duplicates collapse
    // in the set.
    for (int obj = 0; obj < g_objCount && size_t(obj) < g_objAttribs.size(); ++obj) {
        const auto it = g_objAttribs[size_t(obj)].constFind(source);
        if (it != g_objAttribs[size_t(obj)].cend()) files.insert(it.value());
    }
    for (const QString& file : files)
        if (!file.isEmpty() && Canonical(file) == target)
            return TrPlugin("Descriptors cannot be saved in %1:\nit is a file of the open data set. Choose another "
                            "output file.")
                .arg(output);
    const QString folder = g_dataDir.isEmpty() ? QString() : QDir(g_dataDir).canonicalPath();
    // The trailing '/' keeps a sibling such as /data/set2 from matching the folder /data/set.
    if (!folder.isEmpty() && target.startsWith(folder + QLatin1Char('/')))
        return TrPlugin("Descriptors cannot be saved in %1:\nit lies in the data folder of the open data set. "
                        "Choose another output file.")
            .arg(output);
    return QString();
}

}  // namespace

// Reads a file written by DescriptorBatchRun. The header names become properties prefixed "d_",
// and each line's values from the fourth field on are set on the object named by the first field.
void DescriptorReload(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        PrintOut("cannot open outvals %s \n", path);
        return;
    }
    QStringList names = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
    for (QString& name : names) name.prepend(QLatin1String("d_"));

    // A large table takes a while: a note after a second, with no Stop (half
    // a column set would be worse than waiting).
    std::unique_ptr<QProgressDialog> progress;
    if (g_mainWindow) {
        progress = std::make_unique<QProgressDialog>(TrPlugin("Adding descriptors to molecule properties"),
                                                     QString(), 0, 1000, g_mainWindow);
        progress->setWindowModality(Qt::WindowModal);
        progress->setWindowTitle(" ");
        progress->setMinimumDuration(1000);
        progress->setValue(0);
    }
    // At least 1 byte, so the progress division below never divides by zero.
    const double size = double(std::max<qint64>(1, file.size()));
    QElapsedTimer shown;
    shown.start();
    const UndoToolRun run(TrPlugin("descriptors"));

    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // The Text open mode has turned line endings into '\n', so chopping one character leaves
        // the last value whole.
        if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        // A line whose field count differs from the header's, such as an empty one, is skipped
        // rather than shifted into the wrong columns.
        if (fields.size() != names.size()) continue;
        bool ok = false;
        const int obj = fields[0].toInt(&ok);
        if (!ok || obj < 0 || obj >= g_objCount) {
            DEBUG_TRACE("no object %s\n", fields[0].toUtf8().constData());
            continue;
        }
        // Fields 1 and 2 are the name and the SMILES; only descriptor columns are set.
        for (int k = 3; k < fields.size(); ++k) ObjectSetAttribforLoop(obj, names[k], fields[k], true, true);
        // Progress is in thousandths of the bytes read, refreshed at most every 100 ms to keep the
        // loop cheap.
        if (progress && shown.elapsed() >= 100) {
            progress->setValue(int(1000.0 * double(file.pos()) / size));
            shown.restart();
        }
    }
    progress.reset();
    file.close();
    // Names go to the property list only after all values are set; only the last call passes true.
    for (int k = 0; k < names.size(); ++k) PropListAdd(names[k], k == names.size() - 1);
    for (const QString& name : names) PropListInvalidateType(name);
}

namespace {

void ReportFailures()
{
    std::vector<int> failed;
    std::vector<QByteArray> names;
    {
        std::lock_guard<std::mutex> lock(g_descFailMutex);
        failed = g_descFailedIdx;
        names = g_descFailedNames;
    }
    if (failed.empty()) return;
    QStringList indices;
    for (int obj : failed) indices << QString::number(obj);
    const QString list = indices.join(QLatin1Char('\n'));
    // The clipboard gets one object index per line.
    QGuiApplication::clipboard()->setText(list);
    MainMessage(TrPlugin("Calculation failed for the folowing molecules:\n (the list is copied in the clipboard) \n") +
                list);

    // failed.csv sits beside the data file. With no data file there is no path, and only a console
    // line is printed.
    const QString path = g_dataFile.isEmpty() ? QString() : QFileInfo(g_dataFile).absolutePath() + "/failed.csv";
    QSaveFile file(path);
    bool written = !path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QByteArray text("index,Name\n");
        for (size_t k = 0; k < failed.size(); ++k) text += QByteArray::number(failed[k]) + ',' + names[k] + '\n';
        text += '\n';
        // The commit is attempted only after a complete write.
        written = file.write(text) == text.size() && SaveFileCommit(file);
    }
    if (!written) PrintOut("cannot open failed file %s \n", path);
}

}  // namespace

// Lists column names for mask in exactly the order and number Compute appends values; bit 1 picks
// nothing in either. Mask 1 | 4 gives the 6 global names, then the 22 Lipinski ones.
QStringList DescriptorNames(int mask)
{
    QStringList names;
    if (mask & (1 << 0)) Fixed(names, kGlobalNames);
    if (mask & (1 << 2)) Fixed(names, kLipinskiNames);
    if (mask & (1 << 3)) {
        Numbered(names, "slogp_VSA%1", 12);
        Numbered(names, "smr_VSA%1", 10);
        Numbered(names, "peoe_VSA%1", 14);
    }
    if (mask & (1 << 4)) Fixed(names, kChiNames);
    if (mask & (1 << 5)) {
        Numbered(names, "MQN%1", 42);
        Numbered(names, "AUTOCORR2D%1", 192);
    }
    if (mask & (1 << 6)) Fixed(names, kShapeNames);
    if (mask & (1 << 7)) Fixed(names, kPmiNames);
    if (mask & (1 << 8)) Numbered(names, "AUTOCORR3D%1", 80);
    if (mask & (1 << 9)) Numbered(names, "WHIM%1", 114);
    if (mask & (1 << 10)) Numbered(names, "USR%1", 12);
    if (mask & (1 << 11)) names << MorseNames();
    if (mask & (1 << 12)) names << RdfNames();
    if (mask & (1 << 13)) names << GetawayNames();
    return names;
}

bool DescriptorCompute(RDKit::RWMol& mol, std::vector<double>& values, int mask)
{
    // On false, values may hold a partial row; the molecule's _Name, when present, is only logged.
    if (Compute(mol, values, mask)) return true;
    std::string name;
    mol.getPropIfPresent("_Name", name);
    qCDebug(lcDescriptors) << "Molecule" << name.c_str() << "failed";
    return false;
}

Consumer::Consumer(int id) : QThread(nullptr), id(id) {}

// Waiting in the destructor means clearing the workers never destroys a running thread.
Consumer::~Consumer() { wait(); }

void Consumer::run()
{
    std::vector<double> values;
    std::string line;
    for (;;) {
        g_descUsed.acquire();
        DescriptorJob job;
        {
            std::lock_guard<std::mutex> lock(g_descRingMutex);
            DescriptorJob& slot = g_descRing[size_t(g_descReadCount % g_descThreads)];
            // The slot is copied and emptied under the lock, so this thread alone owns the
            // pointer.
            job = slot;
            slot = DescriptorJob{};
            ++g_descReadCount;
        }
        // A null molecule is an end marker: the thread returns its permit, which the producer's
        // final acquire counts, and stops.
        if (!job.molecule) {
            g_descFree.release();
            break;
        }
        // From here the copy is owned by this thread, so every way out of the job, normal or
        // thrown, deletes it.
        std::unique_ptr<RDKit::RWMol> mol(job.molecule);
        std::string name;
        bool computed = false;
        // Whatever a job throws costs that molecule alone.
        try {
            mol->getPropIfPresent("_Name", name);
            if (g_descJobHook) g_descJobHook(job.object);
            // Sanitizing may throw on a bad structure; computed then stays false, and the molecule
            // is recorded as failed.
            RDKit::MolOps::sanitizeMol(*mol);
            // Canonical SMILES without stereo, taken before Compute adds hydrogens.
            const std::string smiles = RDKit::MolToSmiles(*mol, false, false, -1, true, false, false);
            // The vector is reused across jobs, so its capacity carries over.
            values.clear();
            computed = DescriptorCompute(*mol, values, g_descMask);
            if (computed) {
                line.clear();
                line += std::to_string(job.object);
                line += ',';
                line += name;
                line += ',';
                line += smiles;
                // Line layout: index, name, SMILES, then one value per column name, as in
                // "12,name,SMILES,1.31,nan,...".
                for (double x : values) AppendNumber(line, x);
                line += '\n';
            }
        } catch (const std::exception& e) {
            DEBUG_TRACE("object %d: %s\n", job.object, e.what());
        } catch (...) {
            DEBUG_TRACE("object %d: unknown error\n", job.object);
        }
        // Writing happens outside the try, so only the computation's exceptions count as failures.
        if (computed) {
            WriteLine(line);
            if (GetawayLeftEmpty(values)) {
                std::lock_guard<std::mutex> lock(g_descFailMutex);
                s_noGetaway.emplace_back(job.object, QByteArray::fromStdString(name));
            }
        } else {
            RecordFailure(job.object, name);
        }
        mol.reset();
        // The copy is deleted before the permit returns, which keeps live copies within the worker
        // count.
        g_descFree.release();
    }
    qCDebug(lcDescriptors) << "End thread" << id;
}

void DescriptorTimerStart() { g_descStartTicks.push_back(Ticks100ns()); }

// Seconds since the last DescriptorTimerStart; 0 when it was never called.
double DescriptorTimerElapsed()
{
    if (g_descStartTicks.empty()) return 0;
    return double(Ticks100ns() - g_descStartTicks.back()) / 10000000.0;
}

uint64_t ProcessPeakMemory() { return PlatformPeakWorkingSet(); }

// Returns false only when the output is refused or cannot be opened, which sends
// Pg_DescriptorBatch back to its dialog. Once workers run it returns true whatever happens, after
// showing its own messages.
bool DescriptorBatchRun(const QString& output, int mask, bool reload)
{
    const QString refusal = SetFileRefusal(output);
    if (!refusal.isEmpty()) {
        MainMessage(refusal);
        return false;
    }
    {
        // Lists from an earlier run are cleared, so the report names only this run's molecules.
        std::lock_guard<std::mutex> lock(g_descFailMutex);
        g_descFailedIdx.clear();
        g_descFailedNames.clear();
        s_noGetaway.clear();
    }
    const std::vector<int> chosen = ChosenObjects();
    // One worker per pool thread, at least one. This number also sizes the ring, the free permits
    // and the count of end markers.
    g_descThreads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    g_descMask = mask;

    // Written beside the output and put in place after the join, so a
    // failed or stopped run never leaves half a file in its place.
    auto out = std::make_unique<QSaveFile>(output);
    const bool folder = QFileInfo(output).isDir();
    if (folder || !out->open(QIODevice::WriteOnly | QIODevice::Text)) {
        PrintOut("cannot open outvals %s \n", output);
        DEBUG_TRACE("cannot open outvals %s \n", output.toUtf8().constData());
        MainMessage(TrPlugin("Descriptors could not be saved in %1: %2")
                        .arg(output, folder ? TrPlugin("it is a folder") : out->errorString()));
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_descOutMutex);
        g_descOut = out.get();
        g_descOutFailed = false;
    }
    std::string header = "index,Name,smile";
    for (const QString& name : DescriptorNames(mask)) header += ',' + name.toStdString();
    header += '\n';
    WriteLine(header);
    DescriptorTimerStart();
    g_descReadCount = 0;

    std::vector<std::unique_ptr<Consumer>> workers;
    for (int k = 0; k < g_descThreads; ++k) {
        workers.push_back(std::make_unique<Consumer>(++g_descConsumerIds));
        workers.back()->start(QThread::InheritPriority);
    }
    // Tops the free permits up to the worker count; after an earlier run's final acquire this
    // starts from zero.
    if (g_descFree.available() < g_descThreads) g_descFree.release(g_descThreads - g_descFree.available());
    {
        std::lock_guard<std::mutex> lock(g_descRingMutex);
        // The ring is reset after the workers start; they are still waiting on g_descUsed, which
        // nothing has released yet.
        g_descRing.assign(size_t(g_descThreads), DescriptorJob{});
    }

    HandOut hand;
    const QString label = TrPlugin("Calculating descriptors");
    if (!chosen.empty()) {
        MainProgressCreate(int(chosen.size()), label);
        for (size_t p = 0; p < chosen.size(); ++p) {
            // Progress is updated at every 100th position. A Stop ends the hand-out, but jobs
            // already queued still finish and are written.
            if (p % 100 == 0 && !MainProgressUpdate(int(p), ProgressText(hand.count))) break;
            hand.Job(chosen[p]);
        }
    } else {
        MainProgressCreate(g_objCount, label);
        for (int obj = 0; obj < g_objCount; ++obj) {
            // Without a selection, every object that is neither deleted nor hidden is computed.
            if (g_objDeleted[obj] || g_objHidden[obj]) continue;
            if (obj % 100 == 0 && !MainProgressUpdate(obj, ProgressText(hand.count))) break;
            hand.Job(obj);
        }
    }
    MainProgressClose();

    // One end marker per worker: each worker stops after reading exactly one.
    for (int k = 0; k < g_descThreads; ++k) hand.EndMarker();
    // Getting every permit back means each job and marker has been read and finished; the threads
    // are then joined.
    g_descFree.acquire(g_descThreads);
    for (auto& worker : workers) worker->wait();
    workers.clear();
    g_descConsumerIds = 0;

    bool written = false;
    QString error;
    {
        std::lock_guard<std::mutex> lock(g_descOutMutex);
        // The commit replaces the output only when every line was written; g_descOut is cleared
        // under the same lock.
        written = !g_descOutFailed && SaveFileCommit(*out);
        if (!written) error = out->errorString();
        g_descOut = nullptr;
    }
    if (written) {
        MainMessage(TrPlugin("Descriptors saved in ") + output + NoGetawayNote());
        if (reload) DescriptorReload(output);
    } else {
        DEBUG_TRACE("descriptors not written to %s: %s\n", output.toUtf8().constData(), error.toUtf8().constData());
        MainMessage(TrPlugin("Descriptors could not be saved in %1: %2").arg(output, error));
    }
    // Failures are reported whether or not the file was saved.
    ReportFailures();
    return true;
}

void Pg_DescriptorBatch()
{
    QString input, output;
    bool reload = false;
    int mask = 0;
    // The dialog starts from the open data file; a cancel ends the command without a run.
    DescriptorDialog dialog(g_dataFile, g_mainWindow);
    // An output the batch cannot take brings the dialog back with the choices made.
    do {
        if (ModalScript::Exec(&dialog) != QDialog::Accepted) return;
        dialog.GetChoices(input, output, reload, mask);
    } while (!DescriptorBatchRun(output, mask, reload));
}
