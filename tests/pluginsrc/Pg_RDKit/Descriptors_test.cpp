// The descriptor calculator and batch: names and value counts over masks,
// every value against RDKit's own Python bindings on real records, the
// reference values shipped with the data, the 3D preparation and its real
// failures, the CSV, the objects chosen, the failure report, the workers
// (also under ThreadSanitizer), "Stop", the reload as properties and the
// output that cannot be written.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GraphMol/Conformer.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Descriptors.h"
#include "Pg_RDKit/MolStore.h"
#include "PropListClass/PropList.h"
#include "Object/ObjectRegroup.h"
#include "molspecific/PgHooks.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

namespace {

// Relative to the RDKit data folder through RdkitDataPath. The oracle test takes its first 50
// records and the reference test takes all 200.
const QString kNci200 = QStringLiteral("Data/NCI/first_200.props.sdf");
const QString kBzr = QStringLiteral("Projects/DbCLI/testData/bzr.sdf");
// Every batch that writes its file ends with this prefix plus the output path. The tests compare
// the whole message list, so any extra sentence (a failure or GETAWAY note) shows up as a
// mismatch.
const QString kSaved = QStringLiteral("Descriptors saved in ");
// The fixed head of the failure message. The failed indices follow it one per line, and the
// clipboard gets the same indices without this head.
const QString kFailedText =
    QStringLiteral("Calculation failed for the folowing molecules:\n (the list is copied in the clipboard) \n");

// The SMILES of first_5K.smi by the id in its second column.
QHash<int, std::string> Nci5k()
{
    // The file is read on the first call only and each later call returns a copy of the same map.
    // If that first read yields nothing, the map stays empty and the next call reads again.
    static QHash<int, std::string> byId;
    if (byId.isEmpty()) {
        QFile file(RdkitDataPath("Data/NCI/first_5K.smi"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!file.atEnd()) {
            // Each line is "SMILES<tab>id". Lines that do not split into exactly two fields are
            // skipped, and a repeated id keeps the SMILES read last.
            const QList<QByteArray> parts = file.readLine().trimmed().split('\t');
            if (parts.size() == 2) byId[parts[1].toInt()] = parts[0].toStdString();
        }
    }
    return byId;
}

// One object per molecule (null: an object without one), with the data file
// in folder/data.
void MakeSet(const std::vector<RDKit::ROMol*>& mols, const QString& folder)
{
    const int n = int(mols.size());
    // The old table and store are emptied before the new objects are allocated, so a test can call
    // MakeSet several times on one fixture.
    ObjectTableFree();
    MolStoreClear(1);
    // One empty attribute map per object, so every index from 0 to n - 1 has a row for
    // ObjectGetAttrib and for the reload.
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    // A null entry stays null: an object without a molecule, which the failure test expects in the
    // failed list.
    for (int i = 0; i < n; ++i) g_molStore[size_t(i)] = mols[size_t(i)];
    QDir(folder).mkpath("data");
    // The batch writes failed.csv in the folder of g_dataFile ("data/failed.csv"), whatever folder
    // the output lies in.
    g_dataFile = folder + "/data/set.sdf";
}

RDKit::ROMol* Smiles(const std::string& smiles, bool sanitize = true)
{
    // The third argument turns sanitisation off on request, so molecules with valence errors reach
    // the batch as stored. On a parse error the EXPECT reports it and the null is still returned.
    RDKit::ROMol* mol = RDKit::SmilesToMol(smiles, 0, sanitize);
    EXPECT_NE(mol, nullptr) << smiles;
    return mol;
}

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // A file ending in a newline splits into one empty last element, dropped so the count equals
    // the lines written: "a\nb\n" gives {"a", "b", ""} and then {"a", "b"}. Only one empty element
    // is removed, and a "\r" before a newline stays in its line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so comparisons with the expected bytes fail instead
    // of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first field of every line after the header.
std::vector<int> Indices(const QStringList& lines)
{
    std::vector<int> out;
    // Starts at 1 to skip the header. The text before the first comma goes through toInt, so a
    // non-numeric index would read as 0.
    for (int k = 1; k < lines.size(); ++k) out.push_back(lines[k].section(',', 0, 0).toInt());
    return out;
}

// The working copy a worker makes, sanitised, with its SMILES.
std::unique_ptr<RDKit::RWMol> WorkingCopy(int obj, std::string* smiles = nullptr)
{
    auto copy = std::make_unique<RDKit::RWMol>(*g_molStore[size_t(obj)]);
    // sanitizeMol throws on a valence error, so callers that may meet one catch it. The SMILES
    // comes from the sanitised copy with isomeric output turned off, matching the oracle's second
    // field.
    RDKit::MolOps::sanitizeMol(*copy);
    if (smiles) *smiles = RDKit::MolToSmiles(*copy, false);
    return copy;
}

class Descriptors : public chemtest::ChemSet {
protected:
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        ModalScript::ClearShown();
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        // The thread count and g_dataFile are saved because Workers and MakeSet change both
        // process-wide; TearDown puts them back.
        m_dataFile = g_dataFile;
    }
    void TearDown() override
    {
        // The job hook, the failure lists and the clipboard are process-wide. They are cleared so
        // a later test neither runs a hook nor reads failures or clipboard text left by this one.
        g_descJobHook = nullptr;
        g_descFailedIdx.clear();
        g_descFailedNames.clear();
        QGuiApplication::clipboard()->clear();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        g_dataFile = m_dataFile;
        chemtest::ChemSet::TearDown();
    }
    static void Workers(int n) { QThreadPool::globalInstance()->setMaxThreadCount(n); }
    // The batch with its stdout.
    QString Run(const QString& output, int mask, bool reload = false)
    {
        // Returns what the batch printed; some tests compare it to the exact error line.
        return CapturedStdout([&] { DescriptorBatchRun(output, mask, reload); });
    }

    int m_threads = 0;
    QString m_dataFile;
};

}  // namespace

// ---- names and counts

TEST(DescriptorNames, EveryMaskGivesItsFamiliesColumnsAndAsManyValues)
{
    // Bit 0 alone gives six names in this order.
    EXPECT_EQ(DescriptorNames(1),
              (QStringList{"SlogP", "SMR", "LabuteASA", "TPSA", "AMW", "ExactMW"}));
    // Columns per mask. Mask 0 and bit 1 (mask 2) add none. 61 is bits 0, 2, 3, 4 and 5: 6 + 22 +
    // 36 + 14 + 234 = 312. 16381 is every bit from 0 to 13 except bit 1, and its sum is 1236.
    const struct {
        int mask;
        int columns;
    } cases[] = {{0, 0},     {2, 0},     {1, 6},       {4, 22},      {8, 36},      {16, 14},
                 {32, 234},  {64, 6},    {128, 5},     {256, 80},    {512, 114},   {1024, 12},
                 {2048, 224}, {4096, 210}, {8192, 273}, {61, 312},  {16381, 1236}};
    // A drug-like record of bzr.sdf, stored as the reader stores it.
    std::unique_ptr<RDKit::ROMol> stored(
        RDKit::MolBlockToMol(SdRecords(RdkitDataPath(kBzr))[0].toStdString(), false, false));
    // Read with neither sanitising nor hydrogen removal, as the store keeps it.
    ASSERT_TRUE(stored);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QStringList names = DescriptorNames(c.mask);
        EXPECT_EQ(names.size(), c.columns);
        // A fresh copy per mask, because the 3D bits add hydrogens and a conformer to the molecule
        // they are given.
        RDKit::RWMol copy(*stored);
        RDKit::MolOps::sanitizeMol(copy);
        std::vector<double> values{-1.0};  // appended to, not replaced
        ASSERT_TRUE(DescriptorCompute(copy, values, c.mask));
        // The -1 placed first must still be there: the values are appended after it.
        EXPECT_EQ(int(values.size()), 1 + c.columns);
    }
    const QStringList all = DescriptorNames(kDescriptorAllMask);
    // All 1236 names are distinct.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 1236);
    for (const char* name : {"slogp_VSA1", "MQN42", "Mor01u", "Mor32s", "RDF010u", "RDF155s", "GETAWAY_ITH",
                             "GETAWAY_HATSs", "GETAWAY_RTs+", "AUTOCORR2D192", "USR12", "kappa3", "FormalCharge"})
        EXPECT_TRUE(all.contains(name)) << name;
    // Families in bit order, names in their listed order.
    EXPECT_EQ(all.indexOf("NumLipinskiHBA"), 6);
    EXPECT_EQ(all.indexOf("Mor02u"), all.indexOf("Mor01u") + 1);
    // The Mor names run 01..32 for each suffix in turn, so Mor01m follows Mor32u. The RDF names
    // step by 5, and the GETAWAY family, bit 13, comes last.
    EXPECT_EQ(all.indexOf("Mor01m"), all.indexOf("Mor32u") + 1);
    EXPECT_EQ(all.indexOf("RDF015u"), all.indexOf("RDF010u") + 1);
    EXPECT_EQ(all.last(), "GETAWAY_RTs+");
}

// ---- the oracle

// Every value of all families for 60 real records, read as the store reads
// them, equals what RDKit's Python bindings give with the same arguments.
TEST_F(Descriptors, EveryValueEqualsRdkitsOwnBindings)
{
    const struct {
        QString file;
        int count;
    } sets[] = {{kNci200, 50}, {kBzr, 10}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.file.toStdString());
        const QList<QByteArray> records = SdRecords(RdkitDataPath(set.file)).mid(0, set.count);
        const QString path = File("oracle.sdf", records);
        QByteArray out;
        QString error;
        // Each output line holds a status, the SMILES and the space-separated values, with one
        // line per record in file order.
        ASSERT_TRUE(RunOracle("tests/pluginsrc/Pg_RDKit/desc_oracle.py", {path, QString::number(set.count)}, out,
                              &error))
            << error.toStdString();
        const QList<QByteArray> expected = out.trimmed().split('\n');
        ASSERT_EQ(expected.size(), set.count);
        ASSERT_EQ(ObjectOpenFiles({path}), set.count);
        int compared = 0;
        for (int obj = 0; obj < set.count; ++obj) {
            SCOPED_TRACE(obj);
            const QList<QByteArray> fields = expected[obj].split('\t');
            std::string smiles;
            std::vector<double> values;
            bool ok = false;
            try {
                std::unique_ptr<RDKit::RWMol> copy = WorkingCopy(obj, &smiles);
                // The left operand runs first and sets ok, so the right operand reads the returned
                // result. A call counts as OK only if it returned true and printed nothing.
                ok = CapturedStdout([&] { ok = DescriptorCompute(*copy, values, kDescriptorAllMask); }).isEmpty() &&
                     ok;
            } catch (const std::exception&) {
                // Sanitisation throws on records the bindings also refuse; both sides must agree
                // on the refusal.
                ok = false;
            }
            ASSERT_EQ(ok, fields[0] == "OK");
            if (!ok) continue;
            EXPECT_EQ(smiles, fields[1].toStdString());
            const QList<QByteArray> numbers = fields[2].split(' ');
            ASSERT_EQ(int(values.size()), numbers.size());
            const QStringList names = DescriptorNames(kDescriptorAllMask);
            for (size_t k = 0; k < values.size(); ++k) {
                const double b = numbers[int(k)].toDouble();
                // NaN must match NaN; a difference involving NaN would fail the bound below.
                if (std::isnan(b)) {
                    EXPECT_TRUE(std::isnan(values[k])) << names[int(k)].toStdString();
                    continue;
                }
                // The tolerance is relative above 1 and absolute below it. For b = 300 the limit
                // is 3e-7; for b = 0.2 it is 1e-9.
                EXPECT_LE(std::fabs(values[k] - b), 1e-9 * std::max(1.0, std::fabs(b)))
                    << names[int(k)].toStdString() << " " << values[k] << " " << b;
            }
            ++compared;
        }
        // At most two records of each set may be ones both sides refuse.
        EXPECT_GE(compared, set.count - 2);
    }
}

// The reference values shipped beside first_200.props.sdf and the records'
// own counts, through the batch's file.
TEST_F(Descriptors, TheDataSetsOwnValuesMatchTheFile)
{
    const QString path = File("nci.sdf", SdRecords(RdkitDataPath(kNci200)));
    ASSERT_EQ(ObjectOpenFiles({path}), 200);
    const QString output = Path("nci_desc.csv");
    // Mask 1 | 4 brings TPSA and AMW from bit 0 and the Lipinski counts from bit 2. The default
    // worker count applies, so rows are matched by the index in their first field, not by
    // position.
    Run(output, 1 | 4);
    const QStringList lines = Lines(output);
    ASSERT_EQ(lines.size(), 201);
    const QStringList header = lines[0].split(',');
    std::vector<double> tpsa;
    // Comment lines start with '#'. The last field is the TPSA, in record order, which is also
    // object order.
    for (const QString& line : Lines(RdkitDataPath("Data/NCI/first_200.tpsa.csv")))
        if (!line.startsWith('#')) tpsa.push_back(line.section(',', -1).toDouble());
    ASSERT_EQ(tpsa.size(), 200u);
    // Properties carried by the SD records themselves. The counts must match exactly, while AMW
    // may differ by 0.01.
    const struct {
        const char* property;
        const char* column;
        double tolerance;
    } columns[] = {{"NUM_LIPINSKIHACCEPTORS", "NumLipinskiHBA", 0},
                   {"NUM_LIPINSKIHDONORS", "NumLipinskiHBD", 0},
                   {"NUM_HETEROATOMS", "NumHeteroatoms", 0},
                   {"NUM_RINGS", "NumRings", 0},
                   {"NUM_ROTATABLEBONDS", "NumRotatableBonds", 0},
                   {"AMW", "AMW", 0.01}};
    std::set<int> seen;
    for (int k = 1; k < lines.size(); ++k) {
        const QStringList fields = lines[k].split(',');
        ASSERT_EQ(fields.size(), header.size());
        const int obj = fields[0].toInt();
        seen.insert(obj);
        EXPECT_NEAR(fields[header.indexOf("TPSA")].toDouble(), tpsa[size_t(obj)], 0.01) << obj;
        for (const auto& c : columns)
            EXPECT_NEAR(fields[header.indexOf(c.column)].toDouble(), ObjectGetAttrib(obj, c.property).toDouble(),
                        c.tolerance)
                << obj << " " << c.property;
    }
    // 200 distinct indices over 200 lines: each object appears exactly once.
    EXPECT_EQ(seen.size(), 200u);
}

// ---- 3D

TEST_F(Descriptors, TheThreeDimensionalPreparationAndItsRealFailures)
{
    // Bit 6 alone: every hydrogen explicit, one conformer (0), six values.
    RDKit::RWMol ethanol(*std::unique_ptr<RDKit::ROMol>(Smiles("CCO")));
    std::vector<double> values;
    ASSERT_TRUE(DescriptorCompute(ethanol, values, 64));
    EXPECT_EQ(values.size(), 6u);
    // Bit 6 makes every hydrogen explicit on the molecule passed in: CCO has 3 heavy atoms and 6
    // hydrogens, giving 9.
    EXPECT_EQ(ethanol.getNumAtoms(), 9u);
    ASSERT_EQ(ethanol.getNumConformers(), 1u);
    EXPECT_EQ(ethanol.getConformer().getId(), 0u);
    EXPECT_TRUE(ethanol.getConformer().is3D());

    // A bzr.sdf record's file coordinates are dropped for the seeded
    // embedding: the same conformer whatever the coordinates were.
    const QList<QByteArray> bzr = SdRecords(RdkitDataPath(kBzr));
    std::unique_ptr<RDKit::ROMol> record(RDKit::MolBlockToMol(bzr[0].toStdString(), false, false));
    RDKit::RWMol a(*record), b(*record);
    // b's coordinates are shifted by (5, -3, 1). Equal values for a and b show the file conformer
    // plays no part.
    for (RDGeom::Point3D& p : b.getConformer().getPositions()) p += RDGeom::Point3D(5, -3, 1);
    const RDGeom::Point3D fileFirst = a.getConformer().getAtomPos(0);
    std::vector<double> va, vb;
    for (RDKit::RWMol* m : {&a, &b}) RDKit::MolOps::sanitizeMol(*m);
    ASSERT_TRUE(DescriptorCompute(a, va, 64 | 128));
    ASSERT_TRUE(DescriptorCompute(b, vb, 64 | 128));
    EXPECT_EQ(va, vb);
    // Atom 0 has moved from its file position, so the file conformer was replaced rather than
    // reused.
    EXPECT_GT((a.getConformer().getAtomPos(0) - fileFirst).length(), 1e-3);

    // The 2D values of 1|64 are those of 1 (before the hydrogens).
    for (int obj = 0; obj < 5; ++obj) {
        std::unique_ptr<RDKit::ROMol> m(RDKit::MolBlockToMol(bzr[obj].toStdString(), false, false));
        RDKit::RWMol one(*m), both(*m);
        RDKit::MolOps::sanitizeMol(one);
        RDKit::MolOps::sanitizeMol(both);
        std::vector<double> v1, v65;
        ASSERT_TRUE(DescriptorCompute(one, v1, 1));
        ASSERT_TRUE(DescriptorCompute(both, v65, 1 | 64));
        // 6 values from bit 0 and 6 from bit 6. The first six equal those of bit 0 alone, so the
        // 2D family sees the molecule before hydrogens are added.
        ASSERT_EQ(v65.size(), 12u);
        EXPECT_EQ(std::vector<double>(v65.begin(), v65.begin() + 6), v1);
    }

    // Real molecules neither embedding places, and one UFF does not settle.
    const struct {
        int id;
        int mask;
        const char* printed;
    } failures[] = {{785, 64, "Cannot generate 3D structure\n"},
                    {785, kDescriptorAllMask, "Cannot generate 3D structure\n"},
                    {1289, 64, "Minimization did not converged\n"}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.id);
        RDKit::RWMol mol(*std::unique_ptr<RDKit::ROMol>(Smiles(Nci5k()[f.id])));
        std::vector<double> v;
        bool ok = true;
        EXPECT_EQ(CapturedStdout([&] { ok = DescriptorCompute(mol, v, f.mask); }), f.printed);
        EXPECT_FALSE(ok);
    }
}

// RDKit's GETAWAY reads memory it never wrote for lags past the molecule's
// longest path: whatever the stack held before, the values are the same; a
// molecule of two fragments gets none (RDKit would take minutes).
namespace {
// noinline keeps the array in a frame of its own: 32768 doubles, 256 kB of stack. volatile keeps
// the stores, so the next call's frame starts in memory holding the pattern.
__attribute__((noinline)) void DirtyStack(double pattern)
{
    volatile double area[32768];
    for (double& x : const_cast<double(&)[32768]>(area)) x = pattern;
}
// Equal sizes, and at each position equal values or NaN on both sides.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
    return true;
}
}  // namespace

TEST(DescriptorGetaway, ValuesDoNotDependOnWhatMemoryHeldBefore)
{
    for (const char* smiles : {"C", "CCO", "CC1=CC(=O)C=CC1=O", "CC.CC", "CCCCCCCCCCCC", "c1ccccc1CCNC(=O)c1ccc(Cl)cc1"}) {
        SCOPED_TRACE(smiles);
        std::unique_ptr<RDKit::ROMol> mol(RDKit::SmilesToMol(smiles));
        std::vector<double> runs[3];
        const double patterns[3] = {0.0, 1e10, -12345.678};
        for (int k = 0; k < 3; ++k) {
            RDKit::RWMol copy(*mol);
            DirtyStack(patterns[k]);
            // 1 << 13 is the GETAWAY family alone, 273 values.
            ASSERT_TRUE(DescriptorCompute(copy, runs[k], 1 << 13));
        }
        EXPECT_TRUE(SameValues(runs[0], runs[1]));
        EXPECT_TRUE(SameValues(runs[0], runs[2]));
        const int undefined = int(std::count_if(runs[0].begin(), runs[0].end(), [](double x) { return std::isnan(x); }));
        // Two fragments leave all 273 values as NaN. The chain and the aromatic molecule must have
        // none; the others are only checked for equal runs.
        if (std::string(smiles) == "CC.CC") EXPECT_EQ(undefined, 273);  // several fragments: none
        if (smiles[0] == 'c' || std::string(smiles) == "CCCCCCCCCCCC")
            EXPECT_EQ(undefined, 0);  // every lag has a pair
    }
}

// ---- the file

TEST_F(Descriptors, TheFileHasAHeaderAndOneWholeLinePerComputedMolecule)
{
    QTemporaryDir localeDir;
    // The batch runs under a comma-decimal locale when one exists. The expected strings are built
    // after the C locale is restored, so the file must use '.' either way.
    const bool comma = UseCommaDecimalLocale(localeDir);
    // Methane's GETAWAY gives "nan"; small WHIM values take the exponent form.
    MakeSet({Smiles("C"), Smiles("CC(=O)Oc1ccccc1C(=O)O"), Smiles("O=C(O)CCCCCCCCCCCCCCCCCC"),
             Smiles("C1=CC=CC=C1N(=O)=O", false)},
            m_dir.path());
    const QString output = Path("all.csv");
    Run(output, kDescriptorAllMask);
    const QStringList lines = Lines(output);
    setlocale(LC_NUMERIC, "C");
    if (!comma) std::cout << "no comma-decimal locale: checked in the C locale only\n";

    ASSERT_GE(lines.size(), 1);
    EXPECT_EQ(lines[0], "index,Name,smile," + DescriptorNames(kDescriptorAllMask).join(','));
    // Each of the four objects either has a line or is in the failed list.
    EXPECT_EQ(int(lines.size()) - 1 + int(g_descFailedIdx.size()), 4);
    bool sawNan = false, sawExponent = false;
    for (int k = 1; k < lines.size(); ++k) {
        const QStringList fields = lines[k].split(',');
        // No field contains a comma, so the split gives exactly 3 + 1236 fields.
        ASSERT_EQ(fields.size(), 3 + 1236);
        // Each value as "%g" writes it in the C locale.
        const int obj = fields[0].toInt();
        std::vector<double> values;
        std::unique_ptr<RDKit::RWMol> copy = WorkingCopy(obj);
        ASSERT_TRUE(DescriptorCompute(*copy, values, kDescriptorAllMask));
        for (int j = 0; j < 1236; ++j) {
            // Each field is "%g" of a fresh computation on a working copy, which also needs the
            // values to repeat between runs.
            ASSERT_EQ(fields[3 + j], QString::asprintf("%g", values[size_t(j)])) << obj << " " << j;
            sawNan = sawNan || fields[3 + j] == "nan";
            sawExponent = sawExponent || fields[3 + j].contains("e-");
            EXPECT_FALSE(fields[3 + j].contains(' '));
        }
    }
    EXPECT_TRUE(sawNan);
    EXPECT_TRUE(sawExponent);

    // Mask 0: index, name and SMILES only; a name and the SMILES as written.
    RDKit::ROMol* named = Smiles("OCC");
    // _Name fills the Name column. The SMILES is rewritten canonically, so "OCC" appears as "CCO",
    // and an unnamed object leaves that field empty.
    named->setProp<std::string>("_Name", "ethanol");
    MakeSet({named, Smiles("c1ccccc1")}, m_dir.path());
    // One worker writes lines in index order, so the whole file can be compared.
    Workers(1);
    Run(output, 0);
    EXPECT_EQ(Lines(output), (QStringList{"index,Name,smile", "0,ethanol,CCO", "1,,c1ccccc1"}));
}

// ---- the objects

TEST_F(Descriptors, TheChosenObjects)
{
    Workers(1);  // lines in hand-out order
    std::vector<RDKit::ROMol*> mols;
    for (int i = 0; i < 8; ++i) mols.push_back(Smiles(std::string(size_t(i + 1), 'C')));
    MakeSet(mols, m_dir.path());
    const QString output = Path("chosen.csv");
    const struct {
        const char* what;
        int set;
        std::vector<int> order;  // selected, in selection order
        std::vector<int> lines;
    } cases[] = {{"all four sets: index order", -1, {5, 2, 7}, {2, 5, 7}},
                 {"one set: selection order", 1, {5, 2, 7}, {5, 2, 7}},
                 {"nothing selected: the live objects", 0, {}, {0, 2, 4, 5, 6, 7}}};
    // Object 1 is deleted and object 3 hidden. With nothing selected both are left out, giving 0,
    // 2, 4, 5, 6 and 7.
    g_objDeleted[1] = 1;
    g_objHidden[3] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 takes the selected objects of all sets in index order; set 1 keeps g_selOrder's
        // order.
        g_curSelSet = c.set;
        // Selection state is global and persists between cases, so it is reset each time.
        for (int i = 0; i < g_objCount; ++i) g_objSelected[i] = 0;
        for (int i : c.order) g_objSelected[i] = 1;
        g_selOrder = c.order;
        ModalScript::ClearShown();
        Run(output, 1);
        EXPECT_EQ(Indices(Lines(output)), c.lines);
        // All alkanes compute, so only the saved message is shown.
        EXPECT_EQ(ShownMessages(), QStringList{kSaved + output});
    }

    // An empty table: the header alone, and the message.
    g_selOrder.clear();
    MakeSet({}, m_dir.path());
    ModalScript::ClearShown();
    Run(output, 1);
    // With no objects the file still gets its header, and the saved message is still shown.
    EXPECT_EQ(Lines(output), QStringList{"index,Name,smile," + DescriptorNames(1).join(',')});
    EXPECT_EQ(ShownMessages(), QStringList{kSaved + output});
}

// ---- failures

TEST_F(Descriptors, FailedMoleculesAreListedInTheMessageTheClipboardAndFailedCsv)
{
    Workers(1);
    // Valence errors stored unsanitised, and an object without a molecule.
    RDKit::ROMol* mercury = Smiles(Nci5k()[2110], false);
    mercury->setProp<std::string>("_Name", "mercury");
    MakeSet({nullptr, mercury, Smiles("CCO"), Smiles(Nci5k()[3432], false)}, m_dir.path());
    QDir(m_dir.path()).mkpath("elsewhere");
    const QString output = Path("elsewhere/out.csv");
    const QString failed = m_dir.path() + "/data/failed.csv";
    Run(output, 1);

    EXPECT_EQ(Indices(Lines(output)), std::vector<int>{2});
    // The failed indices in index order, joined by newlines, without a trailing newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0\n1\n3");
    EXPECT_EQ(ShownMessages(), (QStringList{kSaved + output, kFailedText + "0\n1\n3"}));
    // A header, one line per failure with its name (empty when unnamed), and one extra empty line
    // at the end.
    EXPECT_EQ(Bytes(failed), "index,Name\n0,\n1,mercury\n3,\n\n");
    // failed.csv goes to the data folder, never beside the output.
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/elsewhere/failed.csv"));

    // A second run lists only its own failures.
    g_curSelSet = 0;
    g_objSelected[1] = 1;
    // Object 1 is selected alone in set 0. failed.csv is rewritten rather than appended, and the
    // clipboard holds "1" only.
    g_selOrder = {1};
    ModalScript::ClearShown();
    Run(output, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1");
    EXPECT_EQ(Bytes(failed), "index,Name\n1,mercury\n\n");
    EXPECT_EQ(ShownMessages().last(), kFailedText + "1");
}

// Molecules of several fragments get no GETAWAY values: the message that
// tells where the file is names them, by index and name, in index order.
TEST_F(Descriptors, MoleculesLeftWithoutGetawayValuesAreNamed)
{
    RDKit::ROMol* salt = Smiles("CCN.Cl");
    salt->setProp<std::string>("_Name", "salt");
    MakeSet({Smiles("CC.CC"), Smiles("CCO"), salt}, m_dir.path());
    const QString output = Path("getaway.csv");
    Run(output, 1 << 13);
    // Fragmented molecules still get a line (three lines plus the header). The note lists "0",
    // which has no name, and "2 salt".
    ASSERT_EQ(Lines(output).size(), 4);
    EXPECT_EQ(ShownMessages(), QStringList{kSaved + output + "\n\nNo GETAWAY values for 2 molecules of several fragments:\n0\n2 salt"});

    // Without GETAWAY nothing more is said.
    ModalScript::ClearShown();
    Run(output, 1);
    // Mask 1 has no GETAWAY family, so no note is added.
    EXPECT_EQ(ShownMessages(), QStringList{kSaved + output});
}

// ---- the workers

TEST_F(Descriptors, ManyWorkersWriteWholeLinesAndAreAllJoined)
{
    const QHash<int, std::string> nci = Nci5k();
    // The first 500 ids that exist and parse; SmilesToMol's nulls are skipped.
    std::vector<RDKit::ROMol*> mols;
    for (int id = 1; int(mols.size()) < 500; ++id)
        if (nci.contains(id))
            if (RDKit::ROMol* m = RDKit::SmilesToMol(nci[id])) mols.push_back(m);
    MakeSet(mols, m_dir.path());
    // A job that throws something RDKit never throws costs its molecule.
    g_descJobHook = [](int obj) {
        // Both a standard exception and an int must only cost that object, which ends in the
        // failed list while the other lines are written.
        if (obj == 7) throw std::runtime_error("test");
        if (obj == 11) throw 11;
    };
    QStringList runs[2];
    const int workers[2] = {8, 1};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(workers[r]);
        Workers(workers[r]);
        const QString output = Path(QString("w%1.csv").arg(workers[r]));
        // Mask 61 gives 312 value columns, with 8 workers and then 1.
        Run(output, 61);
        QStringList lines = Lines(output);
        ASSERT_FALSE(lines.isEmpty());
        const int columns = lines[0].count(',') + 1;
        // An equal field count on every line shows no two workers' lines were mixed.
        for (const QString& line : lines) EXPECT_EQ(line.count(',') + 1, columns) << line.toStdString();
        // Lines plus failures make 500: each molecule was handled once.
        EXPECT_EQ(int(lines.size()) - 1 + int(g_descFailedIdx.size()), 500);
        EXPECT_THAT(g_descFailedIdx, ::testing::IsSupersetOf({7, 11}));
        // After the run the two shared counters hold nothing and g_descConsumerIds is back at 0,
        // the state every finished batch must leave.
        EXPECT_EQ(g_descUsed.available(), 0);
        EXPECT_EQ(g_descFree.available(), 0);
        EXPECT_EQ(g_descConsumerIds, 0);
        lines.sort();
        runs[r] = lines;
    }
    // Sorted, the files of 8 and 1 workers are the same, so the content does not depend on the
    // worker count.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(Descriptors, StopWritesEveryJobHandedOutBefore)
{
    Workers(4);
    std::vector<RDKit::ROMol*> mols;
    for (int i = 0; i < 250; ++i) mols.push_back(Smiles(std::string(size_t(i % 20 + 1), 'C') + "O"));
    // The replaced molecule is deleted before its slot takes the pentavalent carbon, which fails
    // sanitisation.
    delete mols[3];
    mols[3] = Smiles("C(C)(C)(C)(C)C", false);  // a valence error
    MakeSet(mols, m_dir.path());
    // The stop comes at the second progress update. Every job handed out before it, 0 to 99, is
    // written, except the failing 3; nothing from 100 on is written.
    ModalScript::QueueProgressStop(2);  // the update at the 100th job
    const QString output = Path("stopped.csv");
    Run(output, 1, true);
    std::vector<int> got = Indices(Lines(output));
    std::sort(got.begin(), got.end());
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i)
        if (i != 3) expected.push_back(i);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ShownMessages(), (QStringList{kSaved + output, kFailedText + "3"}));
    // With the reload on, object 99 got its properties and object 100, never handed out, got none.
    EXPECT_EQ(ObjectGetAttrib(99, "d_SlogP").isEmpty(), false);
    EXPECT_EQ(ObjectGetAttrib(100, "d_SlogP"), "");
}

// ---- the reload

TEST_F(Descriptors, TheReloadStoresTheFilesTextAsJournalledProperties)
{
    Workers(2);
    std::vector<RDKit::ROMol*> mols;
    for (const QByteArray& record : SdRecords(RdkitDataPath(kBzr)).mid(0, 6))
        mols.push_back(RDKit::MolBlockToMol(record.toStdString(), false, false));
    MakeSet(mols, m_dir.path());
    journaltest::OpenJournal();
    // The mark makes JournalRecords return only what the batch journals from here on.
    journaltest::JournalMark();
    const QString output = Path("bzr_desc.csv");
    // Mask 1 | 16 gives 6 + 14 = 20 value columns.
    Run(output, 1 | 16, true);
    const QStringList lines = Lines(output);
    ASSERT_EQ(lines.size(), 7);
    const QStringList header = lines[0].split(',');
    // Every header name, the first three included, has a "d_" column in the property list; yet the
    // index itself is not stored on the object.
    for (const QString& name : header) EXPECT_GE(PropListColumnOf("d_" + name), 0) << name.toStdString();
    for (int k = 1; k < lines.size(); ++k) {
        const QStringList fields = lines[k].split(',');
        const int obj = fields[0].toInt();
        // Values are stored as the file's text, unchanged.
        for (int j = 3; j < fields.size(); ++j) EXPECT_EQ(ObjectGetAttrib(obj, "d_" + header[j]), fields[j]);
        EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("d_index"));
    }
    const QStringList records = journaltest::JournalRecords().filter(QRegularExpression("^OBJ_PROP d_"));
    // One journal record per object and value column: 6 × 20 = 120.
    EXPECT_EQ(records.size(), 6 * (header.size() - 3));
    EXPECT_TRUE(records.contains(QString("OBJ_PROP d_TPSA 2 %1").arg(ObjectGetAttrib(2, "d_TPSA"))))
        << records.mid(0, 3).join('|').toStdString();

    // Lines the reload passes over: another field count, an index that is
    // not a number or not in the table.
    const QString crafted = Path("crafted.csv");
    QFile file(crafted);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("index,Name,smile,X\n"
               "1,a,C,one\n"
               "2,b,c,C,two\n"
               "zero,c,C,three\n"
               "-1,d,C,four\n"
               "6,e,C,five\n"
               "3,f,C,six\r\n");
    file.close();
    const QMap<QString, QString> before = g_objAttribs[0];
    // The reload's diagnostics go to stderr and are discarded here.
    CapturedStderr([&] { DescriptorReload(crafted); });
    EXPECT_EQ(ObjectGetAttrib(1, "d_X"), "one");
    EXPECT_EQ(ObjectGetAttrib(2, "d_X"), "");
    EXPECT_EQ(ObjectGetAttrib(3, "d_X"), "six");
    // Object 0 had no line and keeps its attributes unchanged.
    EXPECT_EQ(g_objAttribs[0], before);
}

// ---- output that cannot be written

// The data file of a set opened from a real file, its journal, fingerprint
// file and layout file, or any name in its data folder, typed as the output:
// refused with a message, nothing computed or replaced, and the dialog back
// with the choices made; the next path is taken.
TEST_F(Descriptors, TheOpenSetsOwnFilesAreNeverTheOutput)
{
    const QString data = File("bzr.sdf", chemtest::Bzr().mid(0, 20));
    fptest::MakeWorker();  // the window's fingerprint worker
    ASSERT_EQ(ObjectOpenFiles({data}), 20);
    // The fingerprint thread is waited for, so the file snapshot below sees FingerPrints.Rfp
    // complete.
    g_bgThread->wait();  // the fingerprint file is whole
    ProcessEvents();
    ObjectRecluster("ACTIVITY", 3);  // the first grouping's layout is saved
    // Flushed so log.log's bytes are final before the snapshot.
    g_logOut.flush();
    const QString folder = Path("bzr/");
    const QStringList layouts = QDir(folder).entryList({"*.layout"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(layouts.size(), 1);
    // A link to the data file must be refused as that file.
    ASSERT_TRUE(QFile::link(data, Path("link.sdf")));
    QHash<QString, QByteArray> before;
    // Every file in the set's folder, hidden ones too, is recorded to show afterwards that nothing
    // was replaced.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) before[name] = Bytes(folder + name);
    ASSERT_TRUE(before.contains("log.log") && before.contains("FingerPrints.Rfp"));
    const QByteArray dataBytes = Bytes(data);
    int jobs = 0;
    g_descJobHook = [&jobs](int) { ++jobs; };
    Workers(1);

    const QString ofTheSet = "it is a file of the open data set. Choose another output file.";
    // Any other path in the set's data folder, even a new name, gets this second reason.
    const QString inTheFolder = "it lies in the data folder of the open data set. Choose another output file.";
    const std::pair<QString, QString> cases[] = {
        {data, ofTheSet},
        {Path("./bzr.sdf"), ofTheSet},
        {Path("link.sdf"), ofTheSet},
        {"bzr.sdf", ofTheSet},  // typed relative to the set's folder
        {folder + "log.log", ofTheSet},
        {folder + "FingerPrints.Rfp", ofTheSet},
        {folder + layouts[0], inTheFolder},
        {folder + "new.csv", inTheFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        ModalScript::ClearShown();
        ModalScript::Answer answer;
        // The first answer unticks checkBox_2 and types the path under test.
        answer.fill = [&c](QDialog* d) {
            d->findChild<QCheckBox*>("checkBox_2")->setChecked(false);
            d->findChild<QLineEdit*>("lineEdit")->setText(c.first);
        };
        ModalScript::Queue(answer);
        ModalScript::Queue(ModalScript::Answer());  // the message's OK
        QString kept;
        bool familyKept = false;
        // The reopened dialog must show the typed path and the unticked box.
        answer.fill = [&](QDialog* d) {  // the dialog again, with its choices; then cancelled
            kept = d->findChild<QLineEdit*>("lineEdit")->text();
            familyKept = !d->findChild<QCheckBox*>("checkBox_2")->isChecked();
        };
        ModalScript::Queue(answer);
        ModalScript::Queue(ModalScript::Answer());
        CapturedStdout([] { Pg_DescriptorBatch(); });
        const QString refusal = "Descriptors cannot be saved in " + c.first + ":\n" + c.second;
        EXPECT_EQ(ShownMessages().join('|').toStdString(), (refusal + '|' + refusal).toStdString());
        EXPECT_EQ(kept.toStdString(), c.first.toStdString());
        EXPECT_TRUE(familyKept);
        // Every scripted answer was used and the refusal appeared twice.
        EXPECT_EQ(ModalScript::Pending(), 0);
    }
    // No job ran in any of the eight refusals; the data file and every recorded file still hold
    // their old bytes.
    EXPECT_EQ(jobs, 0);
    EXPECT_EQ(Bytes(data), dataBytes);
    for (auto it = before.cbegin(); it != before.cend(); ++it) EXPECT_EQ(Bytes(folder + it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "new.csv"));

    // Beside the set, the batch runs.
    ModalScript::ClearShown();
    ModalScript::Answer answer;
    // A path beside the set, outside its data folder, is accepted; the batch runs one job per
    // object.
    answer.fill = [this](QDialog* d) { d->findChild<QLineEdit*>("lineEdit")->setText(Path("bzr_desc.csv")); };
    ModalScript::Queue(answer);
    CapturedStdout([] { Pg_DescriptorBatch(); });
    EXPECT_EQ(ShownMessages().join('|').toStdString(), (kSaved + Path("bzr_desc.csv")).toStdString());
    EXPECT_EQ(jobs, 20);
}

TEST_F(Descriptors, AnOutputThatCannotBeWrittenIsReportedAndReplacesNothing)
{
    // The failure's name makes failed.csv longer than the size limit below.
    RDKit::ROMol* bad = Smiles("C(C)(C)(C)(C)C", false);
    // The 200-character name keeps failed.csv above the 100-byte limit set below.
    bad->setProp<std::string>("_Name", std::string(200, 'n'));
    MakeSet({Smiles("CCO"), bad}, m_dir.path());
    int jobs = 0;
    g_descJobHook = [&jobs](int) { ++jobs; };  // one worker at a time here
    Workers(1);
    // A missing folder and an empty name: both must be reported before any job runs.
    for (const QString& bad : {Path("missing/out.csv"), Path("")}) {
        SCOPED_TRACE(bad.toStdString());
        QString err;
        const QString out = CapturedStdout([&] { err = CapturedStderr([&] { DescriptorBatchRun(bad, 1, true); }); });
        // The exact stdout line, including the space before the newline.
        EXPECT_EQ(out, QString("cannot open outvals %1 \n").arg(bad));
        EXPECT_THAT(err.toStdString(), HasSubstr(QString("cannot open outvals %1").arg(bad).toStdString()));
        ASSERT_EQ(ShownMessages().size(), 1);
        EXPECT_EQ(ShownMessages()[0].section(':', 0, 0), "Descriptors could not be saved in " + bad);
        // Text after "<path>: " means a reason follows the colon.
        EXPECT_GT(ShownMessages()[0].size(), ("Descriptors could not be saved in " + bad + ": ").size());
        EXPECT_EQ(jobs, 0);
        ModalScript::ClearShown();
    }
    EXPECT_EQ(ShownMessages(), QStringList());

    // A write that fails leaves the old file and the old failed.csv.
    const QString output = Path("old.csv");
    const QString failed = m_dir.path() + "/data/failed.csv";
    for (const QString& path : {output, failed}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4000 bytes of old content in both files, checked unchanged afterwards.
        file.write(QByteArray(4000, 'x'));
    }
    {
        // The limit lasts only for this scope; neither the 1236-column output nor failed.csv fits
        // in 100 bytes.
        FileSizeLimit limit(100);
        Run(output, kDescriptorAllMask);
    }
    EXPECT_EQ(Bytes(output), QByteArray(4000, 'x'));
    EXPECT_EQ(Bytes(failed), QByteArray(4000, 'x'));
    // The failure list is still shown, even though failed.csv could not be written.
    ASSERT_EQ(ShownMessages().size(), 2);
    EXPECT_FALSE(ShownMessages()[0].startsWith(kSaved));
    EXPECT_TRUE(ShownMessages()[0].startsWith("Descriptors could not be saved in " + output));
    EXPECT_TRUE(ShownMessages()[1].startsWith(kFailedText));

    // failed.csv in a folder nothing can be written to.
    ModalScript::ClearShown();
    UnwritableDir locked(m_dir.path() + "/data");
    // Where no folder can be locked, the rest of the test is skipped.
    if (!locked.Active()) GTEST_SKIP() << "no way to lock a folder here";
    const QString printed = Run(output, 1);
    // The output is still written and reported as saved; only failed.csv fails, and that is
    // printed.
    EXPECT_EQ(printed, QString("cannot open failed file %1 \n").arg(failed));
    EXPECT_EQ(ShownMessages()[0], kSaved + output);
}
