// Reading SD and MOL files: real files checked against RDKit's own Python
// reading, the small fixtures of tests/data/sd, progress and status, bad input.
#include <algorithm>
#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/ROMol.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

// Lets gtest print QString values in failure messages as quoted text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Props = QMap<QString, QString>;

// What RDKit's Python reading says a good record becomes.
struct OracleRecord {
    // The record's position in the file, counting records the reader refuses, so it can differ
    // from the object number.
    int record = 0;
    QString name;
    // Kept as ordered pairs. ExpectedProps turns them into a map, where a later field of the same
    // name overwrites an earlier one.
    QList<QPair<QString, QString>> fields;
    double centroid[3] = {0, 0, 0};
    double radius = 0;
    bool is3D = false;
};

struct Oracle {
    // Stays -1 when the script reports no length, and also when the script fails.
    int length = -1;
    QVector<OracleRecord> records;
};

Oracle SdOracle(const QString& path)
{
    Oracle o;
    QByteArray out;
    QString error;
    // On failure a non-fatal failure is added and an empty Oracle is returned, which the callers'
    // record-count assertions then stop on.
    if (!RunOracle("tests/pluginsrc/Pg_RDKit/sd_oracle.py", {path}, out, &error)) {
        ADD_FAILURE() << "oracle failed: " << error.toStdString();
        return o;
    }
    const QJsonObject doc = QJsonDocument::fromJson(out).object();
    // The script prints one JSON object with "length" and "records". Each record holds record,
    // name, props as [name, value] pairs, centroid, radius and is3D.
    o.length = doc.value("length").toInt(-1);
    for (const QJsonValue& v : doc.value("records").toArray()) {
        const QJsonObject r = v.toObject();
        OracleRecord rec;
        rec.record = r.value("record").toInt();
        rec.name = r.value("name").toString();
        for (const QJsonValue& f : r.value("props").toArray())
            rec.fields.append({f.toArray().at(0).toString(), f.toArray().at(1).toString()});
        const QJsonArray c = r.value("centroid").toArray();
        for (int k = 0; k < 3; ++k) rec.centroid[k] = c.at(k).toDouble();
        rec.radius = r.value("radius").toDouble();
        rec.is3D = r.value("is3D").toBool();
        o.records.append(rec);
    }
    return o;
}

// The properties an object read from the record must hold.
Props ExpectedProps(const OracleRecord& r, int obj, const QString& sourceFile)
{
    Props p;
    for (const auto& f : r.fields)
        if (f.first != "FocusTime" && !f.second.isEmpty()) p[f.first] = f.second;
    if (!r.name.isEmpty()) p[" Title"] = r.name;
    // " index" is the object number, not the record number, so refused records leave no gap in it.
    p[" index"] = QString::number(obj);
    // SourceFile is expected only for appended files, where the caller passes the path.
    if (!sourceFile.isEmpty()) p["SourceFile"] = sourceFile;
    return p;
}

// One SD file opened or appended as the set opener does it: counted, the
// table and the store made ready, then read.  The objects it added.
int OpenSd(const QString& path, bool multipleFiles)
{
    // A negative count, meaning no table yet, counts as zero objects.
    const int before = std::max(g_objCount, 0);
    // -1 when the read reports failure, otherwise the number of objects it added.
    return Pg_ReadDataFile(path, multipleFiles) < 0 ? -1 : g_objCount - before;
}

// Any k other than 0 or 1 gives z.
float Component(const Vec3f& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// Every coordinate of every conformer of the object's molecule.
std::vector<double> Coordinates(int obj)
{
    std::vector<double> out;
    // The slot must hold a molecule.
    const RDKit::ROMol* mol = g_molStore[size_t(obj)];
    // Every conformer's atoms in order, three values per atom.
    for (auto it = mol->beginConformers(); it != mol->endConformers(); ++it)
        for (const RDGeom::Point3D& p : (*it)->getPositions()) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// Records each value the progress dialog's bar takes, with the status text of
// field 0 at that moment.
class ProgressRecorder : public QObject {
public:
    // Installed on the application, so it sees events of every object, including progress dialogs
    // the reader creates.
    ProgressRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    QList<QPair<int, QString>> seen;

protected:
    // The first event on a progress dialog not yet seen hooks up its bar, once per dialog, using
    // the first bar findChild returns.
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* dlg = qobject_cast<QProgressDialog*>(watched);
        if (dlg && !m_watched.contains(dlg)) {
            if (auto* bar = dlg->findChild<QProgressBar*>()) {
                m_watched.append(dlg);
                // Each change records the bar's value together with status label 0 of
                // g_mainWindow, so the tests create a SirelMain before the recorder.
                connect(bar, &QProgressBar::valueChanged, this, [this](int v) {
                    seen.append({v, g_mainWindow->StatusLabel(0)->text()});
                });
            }
        }
        // Returns false so every event still reaches its target.
        return false;
    }

private:
    // QPointer entries become null when a dialog is deleted.
    QList<QPointer<QProgressDialog>> m_watched;
};

class SdReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Colour mode sizes SD molecules to 0.45, as the scale checks below assume.
        g_colorMode = true;
        MolStoreClear(1);
    }
    void TearDown() override
    {
        // Table, attributes and molecules are all freed, so the next test starts empty.
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(0);
    }
};

// Parameterised by a path relative to the RDKit data directory.
class RealSdFile : public SdReader, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(RealSdFile, ReadsAsRdkitDoes)
{
    const QString path = RdkitDataPath(GetParam());
    const Oracle oracle = SdOracle(path);
    ASSERT_GT(oracle.records.size(), 0);

    // The count must equal the oracle's length, which can include records RDKit cannot read. Only
    // the good records become objects.
    EXPECT_EQ(SDFileCount(path), oracle.length);
    ASSERT_EQ(OpenSd(path, false), oracle.records.size());
    ASSERT_EQ(g_objCount, oracle.records.size());

    for (int obj = 0; obj < g_objCount; ++obj) {
        const OracleRecord& r = oracle.records[obj];
        SCOPED_TRACE(r.record);
        // The property map must match exactly, with no extra or missing entries.
        EXPECT_EQ(g_objAttribs[size_t(obj)], ExpectedProps(r, obj, QString()));
        EXPECT_EQ(g_objLabel[2][obj], r.name);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Component(g_objCentroid[obj], k), r.centroid[k], 1e-4);
        // The scale is 0.45 × 10 over the radius, so a radius of 5 gives 0.9, and it is the same
        // on all three axes.
        const float scale = 0.45f * 10.0f / float(r.radius);
        EXPECT_NEAR(g_objScale[obj].x, scale, 1e-4 * scale);
        EXPECT_EQ(g_objScale[obj].y, g_objScale[obj].x);
        EXPECT_EQ(g_objScale[obj].z, g_objScale[obj].x);
        EXPECT_EQ(g_objIs3D[obj], r.is3D ? 1 : 0);
        EXPECT_EQ(g_objList[obj], -1);
        EXPECT_TRUE(g_molStore[size_t(obj)]->getPropList(false, false).empty());  // the fields moved out
        ASSERT_NE(g_atomSelection[obj], nullptr);
        // One selection bit per atom.
        EXPECT_EQ(g_atomSelection[obj]->getNumBits(), g_molStore[size_t(obj)]->getNumAtoms());
    }
}

INSTANTIATE_TEST_SUITE_P(Rdkit, RealSdFile,
                         ::testing::Values("Projects/DbCLI/testData/bzr.sdf", "Contrib/PBF/testData/egfr.sdf",
                                           "Data/NCI/first_200.props.sdf", "Projects/DbCLI/testData/pubchem.200.sdf"));

TEST_F(SdReader, AppendedFilesCarryTheirSourceAndContinueTheIndex)
{
    const QString first = RdkitDataPath("Projects/DbCLI/testData/bzr.sdf");
    const QString second = RdkitDataPath("Contrib/PBF/testData/egfr.sdf");
    const Oracle a = SdOracle(first);
    const Oracle b = SdOracle(second);
    g_colorMode = false;  // the black-and-white look sizes SD molecules to 0.4

    ASSERT_EQ(OpenSd(first, true), a.records.size());
    ASSERT_EQ(OpenSd(second, true), b.records.size());
    ASSERT_EQ(g_objCount, a.records.size() + b.records.size());
    // The store keeps one slot more than there are objects.
    EXPECT_EQ(g_molStore.size(), size_t(g_objCount) + 1);
    for (int obj = 0; obj < g_objCount; ++obj) {
        const bool inFirst = obj < a.records.size();
        const OracleRecord& r = inFirst ? a.records[obj] : b.records[obj - a.records.size()];
        SCOPED_TRACE(obj);
        // Indexes continue across files: the second file's first object has the first file's
        // record count as its index.
        EXPECT_EQ(g_objAttribs[size_t(obj)], ExpectedProps(r, obj, inFirst ? first : second));
        // Same rule as above with 0.4: a radius of 5 gives 0.8.
        const float scale = 0.4f * 10.0f / float(r.radius);
        EXPECT_NEAR(g_objScale[obj].x, scale, 1e-4 * scale);
        EXPECT_NE(g_atomSelection[obj], nullptr);
        // The stored bond unit must equal the one ObjBondUnit recomputes.
        EXPECT_EQ(g_bondUnit[obj], ObjBondUnit(obj));
    }
}

TEST_F(SdReader, StatusAndProgressEveryHundredMolecules)
{
    SirelMain window;
    ProgressRecorder recorder;
    ASSERT_EQ(OpenSd(RdkitDataPath("Data/NCI/first_200.props.sdf"), false), 200);
    // Two updates, at 100 and 200, with the count right-aligned after the label.
    const QList<QPair<int, QString>> expected = {{100, "Molecules read:   100"}, {200, "Molecules read:   200"}};
    EXPECT_EQ(recorder.seen, expected);
    // Each object is finished as its record is read: the last text is the count.
    EXPECT_EQ(window.StatusLabel(0)->text(), "Molecules read:   200");
}

TEST_F(SdReader, NinetyNineMoleculesNeverShowTheCount)
{
    QFile in(RdkitDataPath("Data/NCI/first_200.props.sdf"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray all = in.readAll();
    int end = 0;
    // Each search starts past the previous terminator, and +5 skips "$$$$\n", so end stops just
    // after the 99th record.
    for (int i = 0; i < 99; ++i) end = all.indexOf("$$$$\n", end) + 5;
    QTemporaryDir dir;
    QFile out(dir.filePath("first_99.sdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(all.left(end));
    out.close();
    ASSERT_EQ(SDFileCount(out.fileName()), 99);

    SirelMain window;
    ProgressRecorder recorder;
    window.StatusLabel(0)->setText("before");
    // The store is sized by hand because ReadMoleculeFile is called directly, not through the set
    // opener that OpenSd uses.
    MolStoreResize(99);
    EXPECT_EQ(ReadMoleculeFile(out.fileName(), 0), 99);
    // With fewer than a hundred molecules, neither the status text nor any progress bar changes.
    EXPECT_EQ(window.StatusLabel(0)->text(), "before");
    EXPECT_TRUE(recorder.seen.isEmpty());
}

TEST_F(SdReader, StopAtTheFirstHundredKeepsAHundredObjects)
{
    SirelMain window;
    // The stop comes at the first progress point, which is 100 molecules.
    ModalScript::QueueProgressStop(1);
    EXPECT_EQ(OpenSd(RdkitDataPath("Data/NCI/first_200.props.sdf"), false), 100);
    EXPECT_EQ(g_objCount, 100);
    // The last kept object is complete, fields and all: the stop drops later records, not half of
    // one.
    EXPECT_EQ(g_objAttribs[99].value(" index"), "99");
    EXPECT_FALSE(g_objAttribs[99].value("AMW").isEmpty());  // the kept objects are complete
}

TEST_F(SdReader, AMolFileWithoutTerminatorIsOneObject)
{
    // A file without "$$$$" still gives its one record.
    ASSERT_EQ(OpenSd(TestDataPath("sd/single.mol"), false), 1);
    EXPECT_EQ(g_objCount, 1);
    EXPECT_EQ(g_objAttribs[0].value(" Title"), "phenol");
    EXPECT_EQ(g_molStore[0]->getNumAtoms(), 7u);
}

TEST_F(SdReader, BrokenRecordsAreTracedAndSkipped)
{
    const QString path = TestDataPath("sd/broken.sdf");
    testing::internal::CaptureStderr();
    // Seven records, rec0 to rec6. rec2 and rec5 cannot be read, so five objects remain, with
    // consecutive indexes.
    ASSERT_EQ(OpenSd(path, false), 5);
    const std::string err = testing::internal::GetCapturedStderr();

    QStringList names;
    for (int obj = 0; obj < g_objCount; ++obj) {
        names << g_objLabel[2][obj];
        EXPECT_EQ(g_objAttribs[size_t(obj)].value(" index"), QString::number(obj));
    }
    EXPECT_EQ(names, (QStringList{"rec0", "rec1", "rec3", "rec4", "rec6"}));
    const std::string p = path.toStdString();
    // The trace counts records in the file, so it names object 2 and object 5 even though those
    // are not object numbers.
    EXPECT_THAT(err, HasSubstr("ReadMoleculeFile:0:Error reading object 2 in file " + p + "\n"));
    EXPECT_THAT(err, HasSubstr("ReadMoleculeFile:0:Error reading object 5 in file " + p + "\n"));
    EXPECT_EQ(QString::fromStdString(err).count("Error reading object"), 2);
}

TEST_F(SdReader, DataFieldsBecomePropertiesAndViewTimes)
{
    QLocale::setDefault(QLocale(QLocale::German));  // "150.5" is read in the C locale all the same
    ASSERT_EQ(OpenSd(TestDataPath("sd/fields.sdf"), false), 6);
    struct Case {
        float viewTime;
        int isProtected;
        Props props;
        QString label;
    };
    // Non-ASCII expectations are built from UTF-8 bytes.
    const QString mu = QString::fromUtf8("\xC2\xB5M");
    const QString mueller = QString::fromUtf8("M\xC3\xBCller");
    // One case per record: view time, protection flag, the full property map and the label. The
    // maps show which fields were dropped and which were replaced.
    const Case cases[] = {
        {250, 0, {{"Kept", "x"}, {" Title", "focus-whole"}, {" index", "0"}}, "focus-whole"},  // "Empty" dropped
        {150, 1, {{"PROTECT", "N"}, {" Title", "focus-fraction"}, {" index", "1"}}, "focus-fraction"},
        {0, 0, {{" Title", "focus-text"}, {" index", "2"}}, "focus-text"},  // the record's own " index" 42 replaced
        {1234570, 0, {{" Title", "from the field"}, {" index", "3"}}, ""},  // empty name keeps the field
        {0, 0,
         {{"IC50 unit", mu}, {QString::fromUtf8("K\xC3\xB6ln"), QString::fromUtf8("Stra\xC3\x9F" "e")},
          {" Title", mueller}, {" index", "4"}},
         mueller},
        {-7, 0, {{" Title", "named"}, {" index", "5"}}, "named"},  // the name replaces a " Title" field
    };
    for (int obj = 0; obj < 6; ++obj) {
        SCOPED_TRACE(obj);
        EXPECT_EQ(g_objViewTime[size_t(obj)], cases[obj].viewTime);
        EXPECT_EQ(g_objProtected[obj], cases[obj].isProtected);
        EXPECT_EQ(g_objAttribs[size_t(obj)], cases[obj].props);
        EXPECT_EQ(g_objLabel[2][obj], cases[obj].label);
        // ObjMolName must agree with label 2.
        EXPECT_EQ(ObjMolName(obj), cases[obj].label);
    }
}

TEST_F(SdReader, MoleculesWithoutHeavyAtomsOrRadiusStayFinite)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/special.sdf"), false), 3);
    // No atoms: the origin.  Hydrogens only: their centroid.  One atom: itself.
    const Vec3f centroids[] = {Vec3f(0, 0, 0), Vec3f(1.37f, 2, 3), Vec3f(1.5f, -2, 0.5f)};
    // The atomless and one-atom molecules scale to 4.5 = 0.45 × 10 / 1, so a radius of 1 stands in
    // where there is none. The hydrogen pair, radius 0.37, gives about 12.16.
    const float scales[] = {4.5f, 0.45f * 10.0f / 0.37f, 4.5f};
    for (int obj = 0; obj < 3; ++obj) {
        SCOPED_TRACE(obj);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Component(g_objCentroid[obj], k), Component(centroids[obj], k), 1e-5);
        EXPECT_NEAR(g_objScale[obj].x, scales[obj], 1e-4);
        for (double v : Coordinates(obj)) EXPECT_TRUE(std::isfinite(v));
        // For the hydrogen molecule the bond unit is its 0.74 bond over 1.4. Every other object
        // gets 1.
        EXPECT_EQ(g_bondUnit[obj], obj == 1 ? 0.74f / 1.4f : 1.0f);
    }
    // After centring, the single atom sits at the origin.
    EXPECT_EQ(Coordinates(2), (std::vector<double>{0, 0, 0}));
    // The first hydrogen lands at -0.37 on x, half the bond length from the centre.
    EXPECT_NEAR(Coordinates(1)[0], -0.37, 1e-9);
    EXPECT_NEAR(ObjCenter(1), 0.37f, 1e-6);  // centring again moves nothing
    EXPECT_NEAR(g_objCentroid[1].x, 0.0f, 1e-6);
    // Object numbers outside the table, -1 and 3, return 1.0.
    EXPECT_EQ(ObjCenter(-1), 1.0f);
    EXPECT_EQ(ObjCenter(3), 1.0f);
}

TEST_F(SdReader, UnreadablePathsGiveMinusOne)
{
    QTemporaryDir tmp;
    // The directory name holds a non-ASCII letter, so the message must print the path as UTF-8
    // bytes.
    const QString dir = tmp.path() + QString::fromUtf8("/M\xC3\xBCller");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile empty(dir + "/empty.sdf");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A missing file, an empty file and a directory each count as -1.
    for (const QString& path : {dir + "/missing.sdf", dir + "/empty.sdf", dir}) {
        SCOPED_TRACE(path.toStdString());
        testing::internal::CaptureStdout();
        EXPECT_EQ(SDFileCount(path), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "file not readable " + std::string(path.toUtf8()) + "\n");
    }
}

TEST_F(SdReader, ABinaryFileLoadsNothing)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/fields.sdf"), false), 6);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("picture.bin");
    QFile bin(path);
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // Every byte value from 0 to 255, repeated twenty times.
    for (int i = 0; i < 5120; ++i) bytes.append(char(i % 256));
    bin.write(bytes);
    bin.close();

    // The count sees one record, although no molecule can be read from it.
    EXPECT_EQ(SDFileCount(path), 1);
    ModalScript::ClearShown();
    testing::internal::CaptureStderr();
    // Appending this file returns 0, traces object 0, shows one popup and keeps the six existing
    // objects.
    EXPECT_EQ(Pg_ReadSDFile(path, true), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("ReadMoleculeFile:0:Error reading object 0 in file " + path.toStdString() + "\n"));
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Could not load Molecules..."});
    EXPECT_EQ(g_objCount, 6);
    // An empty path returns 0 without a new popup.
    EXPECT_EQ(Pg_ReadSDFile(QString(), false), 0);
    EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
}

TEST_F(SdReader, ARecordFromMemoryFillsOneSlot)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/fields.sdf"), false), 6);
    RDKit::ROMol* const before = g_molStore[2];
    // Empty text, whitespace and text without a record all give false and leave the slot alone.
    for (const char* text : {"", "   \n", "no record here"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ObjFromSDString(text, 2));
        EXPECT_EQ(g_molStore[2], before);
    }
    // Slot 99 lies outside the store, so the call gives false.
    EXPECT_FALSE(ObjFromSDString("x", 99));  // outside the store

    QFile f(TestDataPath("sd/single.mol"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mol = f.readAll();
    // Text holding two records still fills just the one slot.
    ASSERT_TRUE(ObjFromSDString(mol.toStdString() + "$$$$\n" + mol.toStdString(), 2));
    ASSERT_NE(g_molStore[2], before);
    EXPECT_EQ(g_molStore[2]->getNumAtoms(), 7u);
    EXPECT_EQ(ObjMolName(2), "phenol");
    delete before;  // replaced, not deleted: the slot's old molecule is the caller's

    QFile broken(TestDataPath("sd/broken.sdf"));
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    const QByteArray all = broken.readAll();
    const int start = all.indexOf("rec2");
    RDKit::ROMol* const good = g_molStore[2];
    // The slice runs from rec2's name line to just past its "$$$$\n" (+5): one broken record. It
    // fails and leaves the slot null, so the good molecule is freed here.
    EXPECT_FALSE(ObjFromSDString(all.mid(start, all.indexOf("$$$$", start) + 5 - start).toStdString(), 2));
    EXPECT_EQ(g_molStore[2], nullptr);
    delete good;
}

namespace {

// The records of the cdk2 sample (47, "$$$$"-terminated), as texts.
QList<QByteArray> Cdk2Records()
{
    // An unreadable file gives an empty list, which callers catch by asserting 47 records.
    QFile f(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Splitting drops the newlines, so each line gets one back below.
    QList<QByteArray> records = f.readAll().split('\n');
    QList<QByteArray> out{QByteArray()};
    for (const QByteArray& line : records) {
        out.last() += line + '\n';
        // A line starting with "$$$$" closes the record, and a new empty one begins.
        if (line.startsWith("$$$$")) out << QByteArray();
    }
    // The empty piece after the final newline fell into a record begun after the last terminator.
    // Dropping that record leaves only real ones.
    out.removeLast();
    return out;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile out(dir.filePath(name));
    // Returns an empty path on failure. The QFile closes, flushing the bytes, when the function
    // returns.
    if (!out.open(QIODevice::WriteOnly)) return QString();
    out.write(bytes);
    return out.fileName();
}

// Resident size now, in bytes.
qint64 ResidentBytes()
{
    // Linux only. Returns 0 when the file cannot be read.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> f = statm.readAll().split(' ');
    // The second field is resident pages, times the page size.
    return f.size() > 1 ? f[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

// A broken record costs that record alone: every later good record loads,
// and the trace names the broken one only.
TEST_F(SdReader, ABadRecordCostsThatRecordAlone)
{
    const QList<QByteArray> records = Cdk2Records();
    ASSERT_EQ(records.size(), 47);
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray from, to;
    };
    // Each case changes text in record 3 only. Four break the data-field header line; the last
    // removes the blank line that ends the final value.
    const Case cases[] = {
        {"old-style header", "> <Cluster>", "> DT12"},
        {"unclosed name", "> <Cluster>", "> <name"},
        {"empty name", "> <Cluster>", "> <>"},
        {"lone >", "> <Cluster>", ">"},
        {"value without the blank line after it", "\n\n$$$$", "\n$$$$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> copy = records;
        copy[3].replace(c.from, c.to);
        // Proves the replacement found its text.
        ASSERT_NE(copy[3], records[3]);
        const QString path = WriteFile(dir, "cdk2.sdf", copy.join(QByteArray()));

        testing::internal::CaptureStderr();
        const int n = OpenSd(path, false);
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        // At most record 3 is lost.
        EXPECT_GE(n, 46);
        EXPECT_EQ(g_objCount, n);
        // Every record after the broken one is there, in order.
        for (int obj = 4; obj < n; ++obj) {
            // With n of 47 loaded, object obj is record obj + 47 - n. When 46 load, object 4 is
            // record 5; when all 47 load, each object is its own record.
            const QByteArray& record = records[obj + 47 - n];
            // The label must be the record's first line, its name.
            EXPECT_EQ(g_objLabel[2][obj], QString(record.left(record.indexOf('\n'))));
        }
        // The broken record is named, with what was wrong (RDKit's complaint).
        if (n == 46)
            EXPECT_TRUE(err.contains("Error reading object 3 in file")) << err.toStdString();
        else if (c.from != "\n\n$$$$")
            EXPECT_TRUE(err.contains("record 3 of file " + path + " read in part: ")) << err.toStdString();
        else  // read within its own bounds, the value ends with the record
            EXPECT_EQ(g_objAttribs[3].value("MODEL.CCRATIO"), "1");
        // No other record may be named, either as a record or as an object.
        for (int record = 0; record < 47; ++record)
            if (record != 3) EXPECT_FALSE(err.contains(QString("record %1").arg(record)) ||
                                          err.contains(QString("object %1 ").arg(record)))
                << err.toStdString();
        // Reset between cases, so each file starts from an empty table.
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(1);
    }
}

// The record count follows RDKit's supplier on the texts where its rules
// show: no "$$$$" at the end, short or blank tails, CR LF lines, blank lines
// before the first record.
TEST_F(SdReader, CountsRecordsAsRdkitDoes)
{
    // The first record; chop removes its "$$$$\n".
    QByteArray mol = Cdk2Records().value(0);
    mol.chop(5);  // without its "$$$$" line
    // The record must end with the blank line before its terminator, which the cases build on.
    ASSERT_TRUE(mol.endsWith("\n\n"));
    const QByteArray term = mol + "$$$$\n";
    struct Case {
        const char* what;
        QByteArray text;
        int count;
    };
    // Two terminated records with every line ending in CR LF.
    QByteArray crlf = term + term;
    crlf.replace("\n", "\r\n");
    // For example, three lines after the last terminator make no record but four do. Four blank
    // lines before a record hide it, while three do not. A one-line record between two others
    // counts.
    const Case cases[] = {
        {"one newline", "\n", 0},
        {"four blank lines", "\n\n\n\n", 0},
        {"no terminator", mol, 1},
        {"terminated", term, 1},
        {"terminator without newline", mol + "$$$$", 1},
        {"two", term + term, 2},
        {"three lines after the last", term + "a\nb\nc\n", 1},
        {"four lines after the last", term + "a\nb\nc\nd\n", 2},
        {"four lines, the last unended", term + "a\nb\nc\nd", 1},
        {"four blank lines end the file", term + "\n\n\n\n" + term, 1},
        {"CR LF", crlf, 2},
        {"text after the terminator", mol + "$$$$ x\n" + mol, 2},
        {"four blank lines first", "\n\n\n\n" + mol, 0},
        {"three blank lines first", "\n\n\n" + mol, 1},
        {"a short record between", term + "a\n$$$$\n" + term, 2},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file.
        EXPECT_EQ(SDFileCount(WriteFile(dir, "c.sdf", c.text)), c.count);
    }
}

// Paths that are not regular files are refused at once, never read.
TEST_F(SdReader, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.sdf");
    // A FIFO, the endless /dev/zero and a directory. Each gives -1 and the message, reads 0
    // molecules and loads no objects.
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    for (const QString& path : {fifo, QString("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        testing::internal::CaptureStdout();
        EXPECT_EQ(SDFileCount(path), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "file not readable " + path.toStdString() + "\n");
        EXPECT_EQ(ReadMoleculeFile(path, 0), 0);
        ModalScript::ClearShown();
        EXPECT_EQ(Pg_ReadSDFile(path, false), 0);
        EXPECT_EQ(g_objCount, 0);
    }
}

// A V3000 record cannot make the reader reserve what its counts claim: the
// claim is bounded by the lines the record's own blocks have.
TEST_F(SdReader, CountsClaimingMoreThanTheRecordHoldsAreRefused)
{
    // Builds a V3000 record from a counts line and an atom block. The claim records give fewer
    // atom lines than their counts say.
    auto v3000 = [](const char* name, const char* counts, const char* atoms) {
        return QByteArray(name) + "\n  Veldra          2D\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
                                  "M  V30 BEGIN CTAB\nM  V30 COUNTS " + counts +
               "\nM  V30 BEGIN ATOM\n" + atoms +
               "M  V30 END ATOM\nM  V30 END CTAB\nM  END\n$$$$\n";
    };
    // The good record claims two atoms and has two atom lines.
    const QByteArray good = v3000("good", "2 0 0 0 0", "M  V30 1 C 0 0 0 0\nM  V30 2 O 1.2 0 0 0\n");
    QByteArray file = good;
    // Claims of ten million atoms, ten million bonds, a number beyond 64 bits, five million of
    // each, and three atoms: every one with only a single atom line.
    for (const char* counts : {"10000000 0 0 0 0", "1 10000000 0 0 0", "99999999999999999999 0 0 0 0",
                               "5000000 5000000 0 0 0", "3 0 0 0 0"})
        file += v3000("claim", counts, "M  V30 1 C 0 0 0 0\n");
    file += good;
    // The whole file is under 2 KB, so any large growth in memory could only come from reserving
    // what the claims say.
    ASSERT_LT(file.size(), 2048);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "claims.sdf", file);

    const qint64 before = ResidentBytes();
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSd(path, false), 2);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Memory may grow by less than 16 MiB.
    EXPECT_LT(ResidentBytes() - before, qint64(16) << 20);
    for (int record = 1; record <= 5; ++record)
        EXPECT_TRUE(err.contains(QString("Error reading object %1 in file").arg(record))) << record;
    // Each of the five refused records is traced with the claim as its reason.
    EXPECT_EQ(err.count("V3000 counts claim"), 5);
    // The second good record becomes object 1, with its two atoms.
    EXPECT_EQ(g_objLabel[2][1], "good");
    EXPECT_EQ(g_molStore[1]->getNumAtoms(), 2u);
}

// A coordinate that is not a finite float makes the record unreadable; no
// object ever gets a NaN or infinite centroid, scale or bond unit.
TEST_F(SdReader, NonFiniteCoordinatesMakeTheRecordUnreadable)
{
    // A two-atom V2000 record whose first x field is the given text, right-aligned into the
    // ten-character column.
    auto record = [](const char* name, const char* x) {
        return QByteArray(name) + "\n  Veldra          3D\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n" +
               QByteArray(x).rightJustified(10) + "    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
               "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
               "  1  2  2  0\nM  END\n$$$$\n";
    };
    QByteArray file = record("first", "0.0000");
    // 1e39 is beyond float's largest value, so as a float it would be infinite.
    for (const char* x : {"nan", "-inf", "inf", "1e39", "-1e39", "NaN"}) file += record(x, x);
    file += record("last", "-12.5");
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "coords.sdf", file);
    testing::internal::CaptureStderr();
    // Only "first" and "last" load.
    ASSERT_EQ(OpenSd(path, false), 2);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    for (int r = 1; r <= 6; ++r) EXPECT_TRUE(err.contains(QString("Error reading object %1 in").arg(r))) << r;
    EXPECT_EQ(g_objLabel[2][0], "first");
    EXPECT_EQ(g_objLabel[2][1], "last");
    for (int obj = 0; obj < 2; ++obj) {
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(Component(g_objCentroid[obj], k)));
        EXPECT_TRUE(std::isfinite(g_objScale[obj].x));
        EXPECT_TRUE(std::isfinite(g_bondUnit[obj]));
        for (double v : Coordinates(obj)) EXPECT_TRUE(std::isfinite(v));
    }
}

// Bytes that are not UTF-8 are replaced as before, and one trace line per
// file names the first record and field where that happened.
TEST_F(SdReader, TextThatIsNotUtf8IsReplacedWithOneTraceLine)
{
    QList<QByteArray> records = Cdk2Records().mid(0, 4);
    // A lone 0xF6, 0xDF or 0xFC byte is not valid UTF-8. Records 1, 2 and 3 get one each: in a
    // field name, in a value and in the name line.
    records[1].replace("> <id>", "> <K\xF6ln>");
    records[2].replace("> <Cluster>\n", "> <Cluster>\nStra\xDF" "e ");
    records[3].replace(0, records[3].indexOf('\n'), "M\xFCller");
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "latin1.sdf", records.join(QByteArray()));
    testing::internal::CaptureStderr();
    ASSERT_EQ(OpenSd(path, false), 4);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // One trace line for the whole file, though three records held such bytes.
    EXPECT_EQ(err.count("not UTF-8"), 1) << err.toStdString();
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_TRUE(err.contains("first in record 1, field K\xEF\xBF\xBDln")) << err.toStdString();
    const QString replacement(QChar(0xFFFD));
    EXPECT_TRUE(g_objAttribs[1].contains("K" + replacement + "ln"));
    EXPECT_TRUE(g_objAttribs[2].value("Cluster").startsWith("Stra" + replacement + "e"));
    EXPECT_EQ(g_objLabel[2][3], "M" + replacement + "ller");
}

// The file is read in blocks: records whose "$$$$" line, the four lines
// after it or a whole field straddle a block's end, and a field longer
// than a block, come out as RDKit's own supplier reads the whole file; a
// refused record keeps its text.
TEST_F(SdReader, RecordsAcrossBlockEdgesReadAsRdkitReadsThem)
{
    QByteArray mol = Cdk2Records().value(0);
    ASSERT_TRUE(mol.endsWith("\n\n$$$$\n"));
    mol.chop(5);
    // One block is 1 MiB.
    const qint64 block = qint64(1) << 20;
    QTemporaryDir dir;
    // The first record's padding puts the block's end k bytes after the
    // start of its "$$$$" line (negative: before it; past 5: in the lines
    // the end test reads).
    for (int k : {-8, -1, 0, 1, 3, 4, 5, 6, 9, 30, 60, 90, 120, 150}) {
        SCOPED_TRACE(k);
        QByteArray first = mol + "> <PAD>\n";
        // "$$$$" then starts at first.size() + pad + 2 = block - k, so the block ends k bytes
        // after it. For k = -8 the block ends 8 bytes before it.
        const int pad = int(block - k - (first.size() + 2));  // the padding's "\n\n", then "$$$$"
        first += QByteArray(pad, 'p') + "\n\n$$$$\n";
        // A record whose counts line is no counts line: refused.
        QList<QByteArray> lines = mol.split('\n');
        lines[3] = "not a counts line";
        const QByteArray broken = lines.join('\n');
        // The field is 123 bytes longer than a whole block.
        const QByteArray wide = mol + "> <WIDE>\n" + QByteArray(int(block + 123), 'w') + "\n\n$$$$\n";
        // Five records: the padded one, a plain one, the broken one, the wide one, and an
        // unterminated last.
        const QString path = WriteFile(dir, "edges.sdf", first + mol + "$$$$\n" + broken + "$$$$\n" + wide + mol);
        // RDKit's own supplier over the whole file, each record from its start.
        RDKit::SDMolSupplier whole(path.toStdString(), false, false, true);
        std::vector<std::string> names;
        ASSERT_EQ(whole.length(), 5u);
        for (unsigned i = 0; i < 5; ++i) {
            std::unique_ptr<RDKit::ROMol> m;
            try {
                // A record the supplier cannot read throws or gives null; either way its name is
                // left out.
                m.reset(whole[i]);
            } catch (...) {
            }
            std::string name;
            if (m && m->getPropIfPresent(RDKit::common_properties::_Name, name)) names.push_back(name);
        }
        // Four of the five records are readable.
        ASSERT_EQ(names.size(), 4u);
        ASSERT_EQ(SDFileCount(path), 5);
        // Cleared before the read, so only this file's refusal is counted.
        g_refusedRecords.clear();
        testing::internal::CaptureStderr();
        const int n = OpenSd(path, false);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(n, int(names.size()));
        for (int obj = 0; obj < n; ++obj) EXPECT_EQ(g_objLabel[2][obj].toStdString(), names[size_t(obj)]);
        // The padding arrives whole across the block edge.
        EXPECT_EQ(g_objAttribs[0].value("PAD").size(), pad);
        // The wide record is object 2 because the broken one was refused.
        EXPECT_EQ(g_objAttribs[2].value("WIDE"), QString(int(block + 123), 'w'));
        ASSERT_EQ(g_refusedRecords.size(), 1u);
        // The refused record keeps its text, terminator included.
        EXPECT_EQ(QByteArray::fromStdString(g_refusedRecords[0].text), broken + "$$$$\n");
        // Reset for the next k.
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(1);
        g_refusedRecords.clear();
    }
}
