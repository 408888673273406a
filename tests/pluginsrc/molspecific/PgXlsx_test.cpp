// Workbooks as data sets, headless: workbooks written by openpyxl opened as
// the user opens them, the SMILES conversion, a bad SMILES, damaged
// workbooks, long shared strings in many cells and Save after opening one.  The export's pictures need GL
// (PgXlsx_gltest.cpp).
#include <cmath>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Conformer.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SDWriter.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgXlsx.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "support/XlsxTestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;

namespace {

QJsonArray Row(std::initializer_list<QJsonValue> cells) { return QJsonArray(cells); }

// The largest distance of an atom from the origin, as the molecule is stored.
float Radius(int obj)
{
    float r2 = 0;
    for (const RDGeom::Point3D& p : g_molStore[size_t(obj)]->getConformer().getPositions())
        r2 = std::max(r2, float(p.x * p.x + p.y * p.y + p.z * p.z));
    return std::sqrt(r2);
}

// The heavy-atom centroid of the stored molecule.
RDGeom::Point3D Centroid(int obj)
{
    const RDKit::ROMol& mol = *g_molStore[size_t(obj)];
    return MolCentroid(mol, mol.getConformer());
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One number of /proc/self/status ("VmRSS:", "VmSize:"), in kB.
long StatusKb(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// What body did in a child process of its own whose address space may grow
// by at most room bytes: its text, how it ended, and its peak resident size
// above what it had when it started (for a child that did not end by
// itself, the peak above what this process had).
struct ChildRun {
    QByteArray text;
    bool exited = false;  // ended by _exit, not by a signal (abort, kill)
    long peakGrowthKb = -1;
};

ChildRun RunInChildUnderLimit(const std::function<QByteArray()>& body, long long room)
{
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const long startKb = StatusKb("VmRSS:");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit limit{rlim_t(StatusKb("VmSize:") * 1024LL + room), rlim_t(StatusKb("VmSize:") * 1024LL + room)};
        setrlimit(RLIMIT_AS, &limit);
#endif
        try {
            const long childStartKb = StatusKb("VmRSS:");
            QByteArray text = body();
            text.prepend(QByteArray::number(qlonglong(StatusKb("VmHWM:") - childStartKb)) + '\n');
            if (write(fds[1], text.constData(), size_t(text.size())) < 0) _exit(2);
        } catch (...) {
            _exit(3);  // std::bad_alloc at the limit
        }
        _exit(0);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) run.text.append(buffer, int(got));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakGrowthKb = usage.ru_maxrss - startKb;
    const int line = run.text.indexOf('\n');
    if (run.exited && line > 0) {
        run.peakGrowthKb = run.text.left(line).toLong();
        run.text = run.text.mid(line + 1);
    }
    return run;
}

class Workbooks : public chemtest::ChemSet {
protected:
    QString Book(const QString& name, const QJsonObject& spec)
    {
        const QString path = Path(name);
        EXPECT_TRUE(XlsxMake(path, spec));
        return path;
    }
    QString Book(const QString& name, const QJsonArray& rows) { return Book(name, QJsonObject{{"rows", rows}}); }
};

}  // namespace

// Two rows of "SMILE", "MW" and "image": two objects with "MW", no "image",
// flat molecules centred and sized to 0.45 of the cell in both looks, no
// "SourceFile" for a workbook opened alone.
TEST_F(Workbooks, ARowIsAnObjectWithItsMoleculeAndProperties)
{
    const QString path = Book("two.xlsx", QJsonArray{Row({"SMILE", "MW", "image"}), Row({"OCC", 46.07, "x"}),
                                                    Row({"c1ccccc1C(=O)O", 122.12, QJsonValue()})});
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        g_colorMode = colour;
        ASSERT_EQ(ObjectOpenFiles({path}), 2);
        EXPECT_TRUE(g_dataFileIsWorkbook);
        EXPECT_EQ(g_objAttribs[0].value("MW"), "46.07");
        EXPECT_EQ(g_objAttribs[1].value("MW"), "122.12");
        EXPECT_GE(PropListColumnOf("MW"), 0);
        EXPECT_LT(PropListColumnOf("image"), 0);
        for (int obj = 0; obj < 2; ++obj) {
            SCOPED_TRACE(obj);
            EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("image"));
            EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("SourceFile"));
            EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("SMILE"));
            ASSERT_NE(g_molStore[size_t(obj)], nullptr);
            EXPECT_EQ(g_objDeleted[obj], 0);
            EXPECT_FALSE(g_molStore[size_t(obj)]->getConformer().is3D());
            EXPECT_EQ(g_objIs3D[obj], 0);
            const RDGeom::Point3D c = Centroid(obj);
            EXPECT_NEAR(c.length(), 0.0, 1e-4);
            // The scale the reader set, before the grouping fitted the object to its group's cells.
            EXPECT_NEAR(g_objScale[obj].x, 0.45f * g_cellWidth / Radius(obj), 1e-4);
            EXPECT_GT(g_bondUnit[obj], 0.5f);
        }
    }
}

// A workbook as the second file of a set takes its own rows and names its
// own path; the first file's objects keep theirs.
TEST_F(Workbooks, ASecondFileWorkbookUsesItsOwnRowsAndPath)
{
    const QString sd = File("first.sdf", chemtest::Bzr().mid(0, 2));
    const QString book = Book("second.xlsx", QJsonArray{Row({"MW", "SMILE"}), Row({"10", "CCN"}), Row({"20", "CCCl"}),
                                                       Row({"30", "CCBr"})});
    ASSERT_EQ(ObjectOpenFiles({sd, book}), 5);
    for (int obj = 0; obj < 5; ++obj) EXPECT_EQ(g_objAttribs[size_t(obj)].value("SourceFile"), obj < 2 ? sd : book);
    EXPECT_EQ(g_objAttribs[0].value("MW"), "");
    EXPECT_EQ(g_objAttribs[2].value("MW"), "10");
    EXPECT_EQ(g_objAttribs[4].value("MW"), "30");
    EXPECT_EQ(ObjSmiles(3), "CCCl");
    EXPECT_EQ(ObjSmiles(4), "CCBr");
    EXPECT_FALSE(g_objAttribs[0].value("ACTIVITY").isEmpty());  // the SD file's own fields
    EXPECT_FALSE(g_dataFileIsWorkbook);
}

// Cell texts as properties: shared and inline strings, numbers, booleans
// and cached formula results; empty cells give none, an empty header its
// column's name ("Column B"); a "smile" column in lower case is a property
// and gives no molecules; a header alone gives no object.
TEST_F(Workbooks, CellsBecomePropertiesAsTheirTexts)
{
    const QString sheet = "xl/worksheets/sheet1.xml";
    const QJsonArray rows{Row({"smile", "", "n", "flag", "f", "name"}),
                          Row({"CCO", "x", 180.2, true, QJsonObject{{"formula", "=C2*2"}}, "ethanol"}),
                          Row({"CCC", QJsonValue(), 2, false, QJsonObject{{"formula", "=C3*2"}}, QJsonValue()})};
    const QJsonArray cached{QJsonArray{sheet, "<f>C2*2</f><v></v>", "<f>C2*2</f><v>360.4</v>"},
                            QJsonArray{sheet, "<f>C3*2</f><v></v>", "<f>C3*2</f><v>4</v>"}};
    ASSERT_TRUE(XlsxMakeAll({{Path("inline.xlsx"), QJsonObject{{"rows", rows}, {"replace", cached}}},
                             {Path("shared.xlsx"), QJsonObject{{"rows", rows}, {"replace", cached}, {"shared", true}}},
                             {Path("header.xlsx"), QJsonObject{{"rows", QJsonArray{Row({"SMILE", "MW"})}}}}}));
    for (const QString name : {"inline.xlsx", "shared.xlsx"}) {
        SCOPED_TRACE(name.toStdString());
        ModalScript::ClearShown();
        ASSERT_EQ(ObjectOpenFiles({Path(name)}), 2);
        EXPECT_EQ(ShownMessages(),
                  QStringList{"The workbook has no \"SMILE\" column: its rows have no molecule. They are kept with "
                              "their values (a save writes them as records without atoms), but not drawn."});
        const QMap<QString, QString> expected[2] = {
                {{"smile", "CCO"}, {"Column B", "x"}, {"n", "180.2"}, {"flag", "true"}, {"f", "360.4"},
                 {"name", "ethanol"}},
                {{"smile", "CCC"}, {"n", "2"}, {"flag", "false"}, {"f", "4"}},
        };
        for (int obj = 0; obj < 2; ++obj) {
            SCOPED_TRACE(obj);
            QMap<QString, QString> props = g_objAttribs[size_t(obj)];
            props.remove(g_baseGroupProp);  // the first grouping's
            EXPECT_EQ(props, expected[obj]);
            // No "SMILE" column: no molecule, the row kept and marked deleted.
            EXPECT_EQ(g_molStore[size_t(obj)], nullptr);
            EXPECT_EQ(g_objDeleted[obj], 1);
        }
        EXPECT_GE(PropListColumnOf("Column B"), 0);
        EXPECT_LT(PropListColumnOf(""), 0);
        EXPECT_EQ(g_nbDeleted, 2);
    }
    // A header alone is no set: refused, the set open stays.
    ModalScript::ClearShown();
    CapturedStdout([&] { EXPECT_EQ(ObjectOpenFiles({Path("header.xlsx")}), 2); });
    EXPECT_EQ(ShownMessages(), QStringList{"Cannot open " + Path("header.xlsx") +
                                           ":\nthe workbook has no rows below its header row.\nThe set open now "
                                           "stays as it is."});
    EXPECT_EQ(g_objCount, 2);
}

// A SMILES RDKit refuses costs its row the molecule alone: the row keeps its
// properties and is marked deleted, the others are whole.
TEST_F(Workbooks, ABadSmilesCostsItsRowItsMoleculeAlone)
{
    const QString path = Book("bad.xlsx", QJsonArray{Row({"SMILE", "MW"}), Row({"CCO", 1}), Row({"C1CC", 2}),
                                                    Row({"", 3}), Row({"c1ccncc1", 4})});
    int opened = 0;
    ModalScript::ClearShown();
    const QString out = CapturedStdout([&] { opened = ObjectOpenFiles({path}); });
    ASSERT_EQ(opened, 4);
    // The window names the rows without a molecule, by their workbook row
    // numbers, as kept and not drawn.
    EXPECT_EQ(ShownMessages(),
              QStringList{"Workbook rows 3, 4 have no molecule (no SMILES, or one that cannot be read). They are kept "
                          "with their values (a save writes them as records without atoms), but not drawn."});
    EXPECT_THAT(out.toStdString(), HasSubstr("error with smile C1CC\n"));
    EXPECT_EQ(out.count("error with smile"), 1);  // an empty cell is no SMILES
    for (int obj = 0; obj < 4; ++obj) {
        SCOPED_TRACE(obj);
        const bool good = obj == 0 || obj == 3;
        EXPECT_EQ(g_molStore[size_t(obj)] != nullptr, good);
        EXPECT_EQ(g_objDeleted[obj], good ? 0 : 1);
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("MW"), QString::number(obj + 1));
    }
    EXPECT_EQ(ObjSmiles(3), "c1ccncc1");
    EXPECT_EQ(g_nbDeleted, 2);
}

// ObjFromSmiles as a table: what is refused changes nothing, what is read
// replaces the old molecule with a flat, wedged one.
TEST_F(Workbooks, ObjFromSmilesReplacesTheMoleculeOnlyWithAReadOne)
{
    struct Case {
        const char* text;
        const char* plain;  // the SMILES alone, or null when it is refused
        const char* name;
    };
    const Case cases[] = {
            {"", nullptr, nullptr},
            {"C1CC", nullptr, nullptr},
            {"[Xx]", nullptr, nullptr},
            {"c1ccccc1 benzene", "c1ccccc1", "benzene"},
            {"C[C@H](N)O |$;;;$|", "C[C@H](N)O", ""},
            {"F/C=C/Cl", "F/C=C/Cl", ""},
    };
    g_objAttribs.assign(2, {});
    ObjectTableAlloc(2);
    g_objCount = 2;
    MolStoreClear(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case replaces the molecule of the one before.
        ASSERT_TRUE(ObjFromSmiles(1, "CCCCCC"));
        ObjAtomSelectionNew(1);  // as the reader gives each new object one
        RDKit::ROMol* const old = g_molStore[1];
        g_objIs3D[1] = 1;
        g_objRotation[1] = Quatf(0, 1, 0, 0);
        bool ok = false;
        const QString out = CapturedStdout([&] { ok = ObjFromSmiles(1, c.text); });
        EXPECT_EQ(ok, c.plain != nullptr);
        if (!c.plain) {
            EXPECT_EQ(g_molStore[1], old);
            EXPECT_EQ(g_objIs3D[1], 1);
            EXPECT_EQ(out, QString(c.text).isEmpty() ? QString() : QString("error with smile %1\n").arg(c.text));
            continue;
        }
        EXPECT_TRUE(out.isEmpty());
        ASSERT_NE(g_molStore[1], old);
        const RDKit::ROMol& mol = *g_molStore[1];
        EXPECT_EQ(mol.getNumConformers(), 1u);
        EXPECT_FALSE(mol.getConformer().is3D());
        for (const RDGeom::Point3D& p : mol.getConformer().getPositions()) EXPECT_EQ(p.z, 0.0);
        EXPECT_EQ(g_objIs3D[1], 0);
        EXPECT_EQ(g_objRotation[1].w, 1.0f);
        EXPECT_EQ(g_objRotation[1].x, 0.0f);
        std::string name;
        mol.getPropIfPresent(RDKit::common_properties::_Name, name);
        EXPECT_EQ(name, c.name);
        // The stereocentre is drawn with a wedge or a hash.
        bool wedged = false;
        for (const RDKit::Bond* b : mol.bonds())
            wedged = wedged || b->getBondDir() == RDKit::Bond::BEGINWEDGE || b->getBondDir() == RDKit::Bond::BEGINDASH;
        EXPECT_EQ(wedged, QString(c.plain).contains('@'));
        // The canonical SMILES (its perception may replace the molecule).
        const std::unique_ptr<RDKit::RWMol> plain(RDKit::SmilesToMol(c.plain));
        EXPECT_EQ(ObjSmiles(1), RDKit::MolToSmiles(*plain));
        ASSERT_NE(g_atomSelection[1], nullptr);
        EXPECT_EQ(g_atomSelection[1]->getNumBits(), g_molStore[1]->getNumAtoms());
    }
    // An object outside the table: traced, nothing made.
    EXPECT_THAT(CapturedStderr([] { EXPECT_FALSE(ObjFromSmiles(5, "CC")); }).toStdString(), HasSubstr("ObjFromSmiles!"));
}

// A double bond the SMILES leaves open stays open: on every WEHI row whose
// molecule has a double bond that can be E or Z (line 7496, row 7497 of the
// workbook, holds maleic or fumaric acid; line 6543 a ring of 16), and on
// rows of our own (chains fixed E and Z, a ring of 9 fixed Z and one left
// open), the SD file saved from the workbook and the program's SMILES say
// what RDKit's own bindings make of the text.
TEST_F(Workbooks, ADoubleBondTheSmilesLeavesOpenStaysOpen)
{
    const QString oracle = "tests/pluginsrc/molspecific/smiles_oracle.py";
    QFile wehi(RdkitDataPath("Data/Pains/test_data/wehi_mols.csv"));
    ASSERT_TRUE(wehi.open(QIODevice::ReadOnly));
    QFile csv(Path("smiles.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(wehi.readAll() + "\"F/C=C/Cl\",\"own\"\n\"F/C=C\\Cl\",\"own\"\n\"FC=C/C=C/Cl\",\"own\"\n"
                               "\"C1CCC/C=C\\CCC1\",\"own\"\n\"C1CCCC=CCCC1\",\"own\"\n");
    csv.close();
    QByteArray out;
    QString error;
    ASSERT_TRUE(RunOracle(oracle, {"pick", csv.fileName()}, out, &error)) << error.toStdString();
    const QJsonArray picked = QJsonDocument::fromJson(out).array();
    ASSERT_GT(picked.size(), 1000);
    QJsonArray rows{Row({"SMILE", "line"})};
    QMap<QString, QString> expected;  // line -> canonical SMILES
    for (const QJsonValue& v : picked) {
        const QJsonArray p = v.toArray();
        const QString line = QString::number(p[0].toInt());
        rows.append(Row({p[1].toString(), line}));
        expected[line] = p[2].toString();
    }
    ASSERT_TRUE(expected.contains("7496") && expected.contains("6543"));
    ASSERT_EQ(expected.value("10001"), "F/C=C/Cl");
    ASSERT_TRUE(expected.value("10004").contains('\\'));  // a ring of 9 fixed as Z
    ASSERT_EQ(ObjectOpenFiles({Book("wehi.xlsx", rows)}), int(picked.size()));

    // Each line's SMILES against RDKit's, the first few differences named.
    auto compare = [&expected](const QStringList& lines, const QJsonArray& got) {
        int wrong = 0;
        for (int k = 0; k < lines.size(); ++k) {
            if (got[k].toString() == expected.value(lines[k])) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << "line " << lines[k].toStdString() << ": " << got[k].toString().toStdString()
                              << ", RDKit " << expected.value(lines[k]).toStdString();
        }
        return wrong;
    };

    ModalScript::QueueText(Path("saved.sdf"));
    ASSERT_TRUE(ObjWrite());
    ASSERT_TRUE(RunOracle(oracle, {"sdf", Path("saved.sdf"), "line"}, out, &error)) << error.toStdString();
    QStringList lines;
    QJsonArray got;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array()) {
        lines << v.toArray()[0].toString();
        got << v.toArray()[1];
    }
    ASSERT_EQ(lines.size(), picked.size());
    EXPECT_EQ(compare(lines, got), 0);

    QFile ours(Path("ours.smi"));
    ASSERT_TRUE(ours.open(QIODevice::WriteOnly));
    lines.clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        lines << g_objAttribs[size_t(obj)].value("line");
        ours.write(QByteArray::fromStdString(ObjSmiles(obj)) + '\n');
    }
    ours.close();
    ASSERT_TRUE(RunOracle(oracle, {"canon", ours.fileName()}, out, &error)) << error.toStdString();
    EXPECT_EQ(compare(lines, QJsonDocument::fromJson(out).array()), 0);
}

// Save after opening a workbook asks for an SD file: the workbook keeps its
// bytes, the SD file holds the rows' molecules and properties.
TEST_F(Workbooks, SaveWritesAnSdFileNeverOverTheWorkbook)
{
    const QString path = Book("set.xlsx", QJsonArray{Row({"SMILE", "MW"}), Row({"CCO", 46.07}), Row({"CCN", 45.08})});
    ASSERT_EQ(ObjectOpenFiles({path}), 2);
    const QByteArray book = Bytes(path);
    ModalScript::ClearShown();
    ModalScript::QueueText(Path("saved.sdf"));
    EXPECT_TRUE(ObjWrite());
    ASSERT_FALSE(ModalScript::ShownLog().isEmpty());
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::SaveFile);
    EXPECT_EQ(Bytes(path), book);
    const QList<QByteArray> records = SdRecords(Path("saved.sdf"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_THAT(records[0].toStdString(), HasSubstr(">  <MW>  (1) \n46.07"));
    EXPECT_THAT(records[1].toStdString(), HasSubstr(">  <MW>  (2) \n45.08"));
    EXPECT_EQ(records[1].count(" N "), 1);
}

// One row without a molecule is named alone; a long list is cut after 20.
TEST_F(Workbooks, RowsWithoutAMoleculeAreNamedAsRows)
{
    QJsonArray one{Row({"SMILE", "MW"}), Row({"CCO", 1}), Row({"C1CC", 2})};
    QJsonArray many{Row({"SMILE", "MW"})};
    for (int k = 0; k < 30; ++k) many.append(Row({k % 5 == 0 ? "CCO" : "", k}));
    const struct {
        const char* what;
        QJsonArray rows;
        QString message;
    } cases[] = {
        {"one", one,
         "Workbook row 3 has no molecule (no SMILES, or one that cannot be read). It is kept with its values (a save "
         "writes it as a record without atoms), but not drawn."},
        {"twenty-four", many,
         "Workbook rows 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25, 26, ... (24 rows in all) "
         "have no molecule (no SMILES, or one that cannot be read). They are kept with their values (a save writes "
         "them as records without atoms), but not drawn."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Book(QString(c.what) + ".xlsx", c.rows);
        ModalScript::ClearShown();
        CapturedStdout([&] { ObjectOpenFiles({path}); });
        EXPECT_EQ(ShownMessages(), QStringList{c.message});
    }
}

// Damaged workbooks opened as the user opens them: a message and a trace
// line each, what was read before the fault kept; one that gives no row
// is refused.
TEST_F(Workbooks, DamagedWorkbooksAreReportedWhereTheUserOpensThem)
{
    const QString sheet = "xl/worksheets/sheet1.xml";
    const QJsonArray rows{Row({"SMILE", "MW"}), Row({"CCO", 1}), Row({"CCN", 2}), Row({"CCC", 3})};
    ASSERT_TRUE(XlsxMakeAll({
            {Path("cut.xlsx"), QJsonObject{{"rows", rows}, {"cut", 1500}}},
            {Path("xml.xlsx"),
             QJsonObject{{"rows", rows}, {"replace", QJsonArray{QJsonArray{sheet, "<row r=\"4\">", "<row r=\"4\"><"}}}}},
            {Path("index.xlsx"),
             QJsonObject{{"rows", rows},
                         {"shared", true},
                         {"replace", QJsonArray{QJsonArray{sheet, "<c r=\"A3\" t=\"s\"><v>3</v>",
                                                           "<c r=\"A3\" t=\"s\"><v>77</v>"}}}}},
    }));
    QFile text(Path("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("SMILE;MW\n");
    text.close();
    struct Case {
        const char* file;
        const char* fault;
        int objects;  // read before the fault
    };
    const Case cases[] = {
            {"text.xlsx", "not a zip archive", 0},
            {"cut.xlsx", "not a zip archive", 0},
            {"xml.xlsx", "malformed XML", 2},
            {"index.xlsx", "shared string 77 out of range", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ModalScript::ClearShown();
        int opened = -1;
        const QString trace = CapturedStderr([&] { CapturedStdout([&] { opened = ObjectOpenFiles({Path(c.file)}); }); });
        EXPECT_EQ(opened, c.objects);
        EXPECT_THAT(trace.toStdString(), HasSubstr(c.fault));
        ASSERT_FALSE(ModalScript::ShownLog().isEmpty());
        const ModalScript::Shown& message = ModalScript::ShownLog()[0];
        EXPECT_EQ(message.kind, ModalScript::Kind::Message);
        // One that gives no row is refused before anything is closed.
        EXPECT_THAT(message.text.toStdString(),
                    HasSubstr((c.objects > 0 ? "Cannot read the workbook " : "Cannot open ") + Path(c.file).toStdString()));
        EXPECT_THAT(message.text.toStdString(), HasSubstr(c.fault));
    }
    // The row whose SMILES cell was refused kept its property.
    EXPECT_EQ(g_objAttribs[1].value("MW"), "2");
    EXPECT_EQ(g_objDeleted[1], 1);
}

// Long shared strings named by many cells, opened as the user opens them in
// a process of its own that may map 1 GB more than the test does.  One
// string of 512 kB in 20,000 cells (a file of 490 kB) would make the cells
// hold 10 G characters: the workbook is refused with a message.  A 64 kB
// note down 2,000 rows (128 M characters, under the limit) opens, and the
// note is held once, not once per object.  The peaks are printed.
TEST_F(Workbooks, LongSharedStringsAreHeldOnceAndBeyondTheLimitTheWorkbookIsRefused)
{
    auto spec = [](int rows, int length, bool smiles) {
        QJsonArray down{QJsonObject{{"column", "B"}, {"rows", rows}, {"text", QJsonObject{{"random", length}}}}};
        if (smiles) down.append(QJsonObject{{"column", "A"}, {"rows", rows}, {"text", "CC(=O)O"}});
        return QJsonObject{{"rows", QJsonArray{Row({"SMILE", "Note"})}}, {"shared", true}, {"down", down}};
    };
    ASSERT_TRUE(XlsxMakeAll({{Path("wide.xlsx"), spec(20000, 512 * 1024, false)},
                             {Path("note.xlsx"), spec(2000, 64 * 1024, true)}}));
    EXPECT_LT(QFileInfo(Path("wide.xlsx")).size(), 600 * 1024);
    auto open = [](const QString& path) {
        return [path]() -> QByteArray {
            ModalScript::ClearShown();
            const int objects = ObjectOpenFiles({path});
            QByteArray out = "objects " + QByteArray::number(objects);
            const QString note = objects > 0 ? g_objAttribs[0].value("Note") : QString();
            int shared = 0;
            for (int obj = 0; obj < objects; ++obj)
                if (g_objAttribs[size_t(obj)].value("Note").constData() == note.constData()) ++shared;
            out += " holding one note " + QByteArray::number(shared);
            for (const ModalScript::Shown& s : ModalScript::ShownLog())
                if (s.kind == ModalScript::Kind::Message) out += "\nmessage " + s.text.toUtf8();
            return out;
        };
    };
    const long long room = 1LL << 30;

    const ChildRun wide = RunInChildUnderLimit(open(Path("wide.xlsx")), room);
    std::printf("20,000 cells of 512 kB: peak resident %ld MB above the start\n", wide.peakGrowthKb / 1024);
    RecordProperty("wide_peak_growth_kb", int(wide.peakGrowthKb));
    ASSERT_TRUE(wide.exited) << wide.text.toStdString();
    EXPECT_THAT(wide.text.toStdString(), HasSubstr("objects 0"));
    // No row read: refused before anything is opened.
    EXPECT_THAT(wide.text.toStdString(),
                HasSubstr("message Cannot open " + Path("wide.xlsx").toStdString() + ":\nthe workbook cannot be read: "));
    EXPECT_THAT(wide.text.toStdString(), HasSubstr("characters of text"));
    EXPECT_LT(wide.peakGrowthKb, 64 * 1024);

    const ChildRun note = RunInChildUnderLimit(open(Path("note.xlsx")), room);
    std::printf("2,000 cells of 64 kB: peak resident %ld MB above the start\n", note.peakGrowthKb / 1024);
    RecordProperty("note_peak_growth_kb", int(note.peakGrowthKb));
    ASSERT_TRUE(note.exited) << note.text.toStdString();
    EXPECT_EQ(note.text.toStdString(), "objects 2000 holding one note 2000");
    // 128 M characters copied per object would be 256 MB.
    EXPECT_LT(note.peakGrowthKb, 96 * 1024);
}
