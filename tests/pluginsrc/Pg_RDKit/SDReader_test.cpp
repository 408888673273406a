// Reading SD and MOL files: real files checked against RDKit's own Python
// reading, the small fixtures of tests/data/sd, progress and status, bad input.
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/ROMol.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Props = QMap<QString, QString>;

// What RDKit's Python reading says a good record becomes.
struct OracleRecord {
    int record = 0;
    QString name;
    QList<QPair<QString, QString>> fields;
    double centroid[3] = {0, 0, 0};
    double radius = 0;
    bool is3D = false;
};

struct Oracle {
    int length = -1;
    QVector<OracleRecord> records;
};

Oracle RunOracle(const QString& path)
{
    Oracle o;
    QProcess py;
    py.start("/usr/bin/python3", {QString(VELDRA_SOURCE_DIR) + "/tests/pluginsrc/Pg_RDKit/sd_oracle.py", path});
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "oracle failed: " << py.readAllStandardError().toStdString();
        return o;
    }
    const QJsonObject doc = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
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
    p[" index"] = QString::number(obj);
    if (!sourceFile.isEmpty()) p["SourceFile"] = sourceFile;
    return p;
}

// One SD file opened or appended as the set opener does it: counted, the
// table and the store made ready, then read.
int OpenSd(const QString& path, bool multipleFiles)
{
    const int records = SDFileCount(path);
    if (records < 0) return -1;
    if (g_objCount > 0) {
        ObjectTableGrow(g_objCount + records);
    } else {
        g_objAttribs.assign(size_t(records), {});
        ObjectTableAlloc(records);
    }
    MolStoreResize(g_objCount + records);
    return Pg_ReadSDFile(path, multipleFiles);
}

float Component(const Vec3f& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// Every coordinate of every conformer of the object's molecule.
std::vector<double> Coordinates(int obj)
{
    std::vector<double> out;
    const RDKit::ROMol* mol = g_molStore[size_t(obj)];
    for (auto it = mol->beginConformers(); it != mol->endConformers(); ++it)
        for (const RDGeom::Point3D& p : (*it)->getPositions()) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// Records each value the progress dialog's bar takes, with the status text of
// field 0 at that moment.
class ProgressRecorder : public QObject {
public:
    ProgressRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    QList<QPair<int, QString>> seen;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        auto* dlg = qobject_cast<QProgressDialog*>(watched);
        if (dlg && !m_watched.contains(dlg)) {
            if (auto* bar = dlg->findChild<QProgressBar*>()) {
                m_watched.append(dlg);
                connect(bar, &QProgressBar::valueChanged, this, [this](int v) {
                    seen.append({v, g_mainWindow->StatusLabel(0)->text()});
                });
            }
        }
        return false;
    }

private:
    QList<QPointer<QProgressDialog>> m_watched;
};

class SdReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_colorMode = true;
        MolStoreClear(1);
    }
    void TearDown() override
    {
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(0);
    }
};

class RealSdFile : public SdReader, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(RealSdFile, ReadsAsRdkitDoes)
{
    const QString path = RdkitDataPath(GetParam());
    const Oracle oracle = RunOracle(path);
    ASSERT_GT(oracle.records.size(), 0);

    EXPECT_EQ(SDFileCount(path), oracle.length);
    ASSERT_EQ(OpenSd(path, false), oracle.records.size());
    ASSERT_EQ(g_objCount, oracle.records.size());

    for (int obj = 0; obj < g_objCount; ++obj) {
        const OracleRecord& r = oracle.records[obj];
        SCOPED_TRACE(r.record);
        EXPECT_EQ(g_objAttribs[size_t(obj)], ExpectedProps(r, obj, QString()));
        EXPECT_EQ(g_objLabel[2][obj], r.name);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Component(g_objCentroid[obj], k), r.centroid[k], 1e-4);
        const float scale = 0.45f * 10.0f / float(r.radius);
        EXPECT_NEAR(g_objScale[obj].x, scale, 1e-4 * scale);
        EXPECT_EQ(g_objScale[obj].y, g_objScale[obj].x);
        EXPECT_EQ(g_objScale[obj].z, g_objScale[obj].x);
        EXPECT_EQ(g_objIs3D[obj], r.is3D ? 1 : 0);
        EXPECT_EQ(g_objList[obj], -1);
        EXPECT_TRUE(g_molStore[size_t(obj)]->getPropList(false, false).empty());  // the fields moved out
        ASSERT_NE(g_atomSelection[obj], nullptr);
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
    const Oracle a = RunOracle(first);
    const Oracle b = RunOracle(second);
    g_colorMode = false;  // the black-and-white look sizes SD molecules to 0.4

    ASSERT_EQ(OpenSd(first, true), a.records.size());
    ASSERT_EQ(OpenSd(second, true), b.records.size());
    ASSERT_EQ(g_objCount, a.records.size() + b.records.size());
    EXPECT_EQ(g_molStore.size(), size_t(g_objCount) + 1);
    for (int obj = 0; obj < g_objCount; ++obj) {
        const bool inFirst = obj < a.records.size();
        const OracleRecord& r = inFirst ? a.records[obj] : b.records[obj - a.records.size()];
        SCOPED_TRACE(obj);
        EXPECT_EQ(g_objAttribs[size_t(obj)], ExpectedProps(r, obj, inFirst ? first : second));
        const float scale = 0.4f * 10.0f / float(r.radius);
        EXPECT_NEAR(g_objScale[obj].x, scale, 1e-4 * scale);
        EXPECT_NE(g_atomSelection[obj], nullptr);
        EXPECT_EQ(g_bondUnit[obj], ObjBondUnit(obj));
    }
}

TEST_F(SdReader, StatusAndProgressEveryHundredMolecules)
{
    SirelMain window;
    ProgressRecorder recorder;
    ASSERT_EQ(OpenSd(RdkitDataPath("Data/NCI/first_200.props.sdf"), false), 200);
    const QList<QPair<int, QString>> expected = {{100, "Molecules read:   100"}, {200, "Molecules read:   200"}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(window.StatusLabel(0)->text(), "Properties read:   100");  // then the properties
}

TEST_F(SdReader, NinetyNineMoleculesNeverShowTheCount)
{
    QFile in(RdkitDataPath("Data/NCI/first_200.props.sdf"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray all = in.readAll();
    int end = 0;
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
    MolStoreResize(99);
    EXPECT_EQ(ReadMoleculeFile(out.fileName(), 0), 99);
    EXPECT_EQ(window.StatusLabel(0)->text(), "before");
    EXPECT_TRUE(recorder.seen.isEmpty());
}

TEST_F(SdReader, StopAtTheFirstHundredKeepsAHundredObjects)
{
    SirelMain window;
    ModalScript::QueueProgressStop(1);
    EXPECT_EQ(OpenSd(RdkitDataPath("Data/NCI/first_200.props.sdf"), false), 100);
    EXPECT_EQ(g_objCount, 100);
    EXPECT_EQ(g_objAttribs[99].value(" index"), "99");
    EXPECT_FALSE(g_objAttribs[99].value("AMW").isEmpty());  // the kept objects are complete
}

TEST_F(SdReader, AMolFileWithoutTerminatorIsOneObject)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/single.mol"), false), 1);
    EXPECT_EQ(g_objCount, 1);
    EXPECT_EQ(g_objAttribs[0].value(" Title"), "phenol");
    EXPECT_EQ(g_molStore[0]->getNumAtoms(), 7u);
}

TEST_F(SdReader, BrokenRecordsAreTracedAndSkipped)
{
    const QString path = TestDataPath("sd/broken.sdf");
    testing::internal::CaptureStderr();
    ASSERT_EQ(OpenSd(path, false), 5);
    const std::string err = testing::internal::GetCapturedStderr();

    QStringList names;
    for (int obj = 0; obj < g_objCount; ++obj) {
        names << g_objLabel[2][obj];
        EXPECT_EQ(g_objAttribs[size_t(obj)].value(" index"), QString::number(obj));
    }
    EXPECT_EQ(names, (QStringList{"rec0", "rec1", "rec3", "rec4", "rec6"}));
    const std::string p = path.toStdString();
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
    const QString mu = QString::fromUtf8("\xC2\xB5M");
    const QString mueller = QString::fromUtf8("M\xC3\xBCller");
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
        EXPECT_EQ(ObjMolName(obj), cases[obj].label);
    }
}

TEST_F(SdReader, MoleculesWithoutHeavyAtomsOrRadiusStayFinite)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/special.sdf"), false), 3);
    // No atoms: the origin.  Hydrogens only: their centroid.  One atom: itself.
    const Vec3f centroids[] = {Vec3f(0, 0, 0), Vec3f(1.37f, 2, 3), Vec3f(1.5f, -2, 0.5f)};
    const float scales[] = {4.5f, 0.45f * 10.0f / 0.37f, 4.5f};
    for (int obj = 0; obj < 3; ++obj) {
        SCOPED_TRACE(obj);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Component(g_objCentroid[obj], k), Component(centroids[obj], k), 1e-5);
        EXPECT_NEAR(g_objScale[obj].x, scales[obj], 1e-4);
        for (double v : Coordinates(obj)) EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(g_bondUnit[obj], obj == 1 ? 0.74f / 1.4f : 1.0f);
    }
    EXPECT_EQ(Coordinates(2), (std::vector<double>{0, 0, 0}));
    EXPECT_NEAR(Coordinates(1)[0], -0.37, 1e-9);
    EXPECT_NEAR(ObjCenter(1), 0.37f, 1e-6);  // centring again moves nothing
    EXPECT_NEAR(g_objCentroid[1].x, 0.0f, 1e-6);
    EXPECT_EQ(ObjCenter(-1), 1.0f);
    EXPECT_EQ(ObjCenter(3), 1.0f);
}

TEST_F(SdReader, UnreadablePathsGiveMinusOne)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QString::fromUtf8("/M\xC3\xBCller");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile empty(dir + "/empty.sdf");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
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
    for (int i = 0; i < 5120; ++i) bytes.append(char(i % 256));
    bin.write(bytes);
    bin.close();

    EXPECT_EQ(SDFileCount(path), 1);
    ModalScript::ClearShown();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Pg_ReadSDFile(path, true), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("ReadMoleculeFile:0:Error reading object 0 in file " + path.toStdString() + "\n"));
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Could not load Molecules..."});
    EXPECT_EQ(g_objCount, 6);
    EXPECT_EQ(Pg_ReadSDFile(QString(), false), 0);
    EXPECT_EQ(ModalScript::ShownTexts().size(), 1);
}

TEST_F(SdReader, ARecordFromMemoryFillsOneSlot)
{
    ASSERT_EQ(OpenSd(TestDataPath("sd/fields.sdf"), false), 6);
    RDKit::ROMol* const before = g_molStore[2];
    for (const char* text : {"", "   \n", "no record here"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ObjFromSDString(text, 2));
        EXPECT_EQ(g_molStore[2], before);
    }
    EXPECT_FALSE(ObjFromSDString("x", 99));  // outside the store

    QFile f(TestDataPath("sd/single.mol"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mol = f.readAll();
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
    EXPECT_FALSE(ObjFromSDString(all.mid(start, all.indexOf("$$$$", start) + 5 - start).toStdString(), 2));
    EXPECT_EQ(g_molStore[2], nullptr);
    delete good;
}
