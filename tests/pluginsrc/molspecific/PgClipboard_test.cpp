// The clipboard's molecules, headless with the offscreen clipboard: "MDLCT"
// data read by their length bytes, the paste into the group under the
// mouse, what a paste does to a running fingerprint pass, and the outside
// editor started with "tmp.mol".  Pictures need GL (PgClipboard_gltest.cpp).
#include <atomic>
#include <functional>
#include <memory>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <DataStructs/BitOps.h>
#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "molspecific/PgClipboard.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Picking.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/Startup.h"
#include "src/tomove/ReplayFixture.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;

namespace {

// A MOL block of the SMILES with 2D coordinates and the title.
std::string MolBlock(const std::string& smiles, const std::string& title = std::string())
{
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(smiles));
    RDDepict::compute2DCoords(*mol);
    mol->setProp(RDKit::common_properties::_Name, title);
    return RDKit::MolToMolBlock(*mol);
}

// The text's lines each after a byte holding its length, as molecule
// editors put a MOL block on the clipboard.
QByteArray Mdlct(const std::string& text)
{
    QByteArray out;
    QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : lines) out += char(line.size()) + line;
    return out;
}

void ClipboardData(const QString& format, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(format, data);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

class Clipboard : public chemtest::ChemSet {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        chemtest::ChemSet::TearDown();
    }
    // bzr.sdf's first n records as the open set, in one group.
    void OpenBzr(int n) { ASSERT_EQ(Open("bzr.sdf", chemtest::Bzr().mid(0, n)), n); }
};

}  // namespace

// "MDLCT" read by its length bytes keeps lines that hold "E" or an
// apostrophe, empty lines and element symbols such as "Eu"; only data whose
// length bytes do not add up falls back to the byte substitution.
TEST(Mdlct, LinesAreReadByTheirLengthBytes)
{
    const std::string ethanol = "ETHANOL\n  it's mine\n\n" + MolBlock("CCO[Eu]").substr(MolBlock("CCO[Eu]").find("\n\n") + 2);
    ASSERT_THAT(ethanol, HasSubstr("Eu "));
    EXPECT_EQ(MolTextFromMdlct(Mdlct(ethanol)), ethanol);
    // Zero bytes after the last line are padding.
    EXPECT_EQ(MolTextFromMdlct(Mdlct(ethanol) + QByteArray(3, '\0')), ethanol);

    // A last length byte that claims more than there is: the bytes below
    // 32, "E" and apostrophes become line ends (length bytes of 39 and 69,
    // those of the counts and atom lines, among them), and so do the "E"s and
    // the apostrophe of the text itself.
    QByteArray broken = Mdlct(ethanol);
    broken.chop(1);
    const std::string got = MolTextFromMdlct(broken);
    EXPECT_EQ(got.substr(0, 20), "\nTHANOL\n  it\ns mine\n");
    EXPECT_THAT(got, ::testing::Not(HasSubstr("Eu")));
    EXPECT_EQ(got.substr(got.size() - 6), "\x06M  EN");  // the last six bytes as they were
    EXPECT_EQ(MolTextFromMdlct(QByteArray()), "");
}

// A benzene MOL block as "MDLCT" becomes a new object of the group under the
// mouse: sized to 0.45 of the cell, no label, home group 0, its grouping
// property journalled; the log view shows what was read.
TEST_F(Clipboard, AMolBlockPastesIntoTheGroupUnderTheMouse)
{
    OpenBzr(5);
    const int group = g_objGroup[2];
    ClusterClass* g = ClusterGroupAt(group);
    ASSERT_NE(g, nullptr);
    const std::string benzene = MolBlock("c1ccccc1");
    ClipboardData("MDLCT", Mdlct(benzene));
    QFile journal(g_logFileName);
    const qint64 before = QFileInfo(g_logFileName).size();

    const QString log = CapturedStderr([&] { Pg_PasteObject(group); });

    ASSERT_EQ(g_objCount, 6);
    EXPECT_THAT(log.toStdString(), HasSubstr("from clipboard: " + benzene));
    ASSERT_NE(g_molStore[5], nullptr);
    EXPECT_EQ(g_molStore[5]->getNumAtoms(), 6u);
    EXPECT_EQ(g_objDeleted[5], 0);
    float r = 0;
    for (const RDGeom::Point3D& p : g_molStore[5]->getConformer().getPositions()) r = std::max(r, float(p.length()));
    EXPECT_NEAR(g_objScale[5].x, 0.45f * g_cellWidth / r, 1e-4);
    EXPECT_TRUE(g_objLabel[2][5].isEmpty());
    EXPECT_EQ(g_objGroup[5], group);
    EXPECT_EQ(g_objHomeGroup[5], 0);
    EXPECT_GE(g->SlotOfObject(5), 0);
    EXPECT_EQ(ObjectGetAttrib(5, g_groupByProperty), g->shortName);
    EXPECT_FALSE(g_objAttribs[5].contains(" index"));
    EXPECT_FALSE(g_objAttribs[5].contains(" Title"));
    EXPECT_TRUE(g_setModified);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    ASSERT_TRUE(journal.seek(before));
    EXPECT_THAT(journaltest::ParseRecords(journal.readAll()).join('\n').toStdString(),
                HasSubstr("OBJ_MOVE " + g->FullName().toStdString() + " 5"));
}

// What a paste takes and what it refuses, and tells, as a table over one set.
TEST_F(Clipboard, WhatThePasteTakesAndRefuses)
{
    OpenBzr(3);
    const int group = g_objGroup[0];
    const std::string ethanol = "ETHANOL\n" + MolBlock("CCO[Eu]").substr(MolBlock("CCO[Eu]").find('\n') + 1);
    struct Case {
        const char* what;
        std::function<void()> clipboard;
        int group;
        int objects;     // after the paste
        bool molecule;   // the new row has one
        const char* trace;
        const char* popup;  // what the window tells of a refused paste
    };
    const char* const noMolecule = "The clipboard holds no molecule to paste./2";
    const Case cases[] = {
            {"Eu and a title with E", [&] { ClipboardData("MDLCT", Mdlct(ethanol)); }, group, 4, true,
             "from clipboard: ETHANOL", ""},
            {"a MOL file format", [&] { ClipboardData("chemical/x-mdl-molfile", QByteArray::fromStdString(MolBlock("CCN"))); },
             group, 5, true, "from clipboard: ", ""},
            {"text only", [] { QGuiApplication::clipboard()->setText("CCO"); }, group, 5, false,
             "SDstringFromClipBoard:0:Cannot read from clipboard\n", noMolecule},
            {"no group", [&] { ClipboardData("MDLCT", Mdlct(ethanol)); }, -1, 5, false, "",
             "Point at a group to paste the molecule into it./2"},
            {"an unreadable record", [] { ClipboardData("MDLCT", Mdlct("x\n\n\n  2  1  0  0\nM  END\n")); }, group, 6,
             false, "from clipboard: ", "The molecule on the clipboard cannot be read: it is left out./2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.clipboard();
        const int before = g_objCount;
        ModalScript::ClearShown();
        const QString trace = CapturedStderr([&] { Pg_PasteObject(c.group); });
        EXPECT_EQ(g_objCount, c.objects);
        QStringList popups;
        for (const ModalScript::Shown& s : ModalScript::ShownLog())
            popups << QString("%1/%2").arg(s.text).arg(s.seconds);
        EXPECT_EQ(popups, *c.popup ? QStringList{c.popup} : QStringList());
        if (*c.trace) EXPECT_THAT(trace.toStdString(), HasSubstr(c.trace));
        if (g_objCount == before) {
            EXPECT_FALSE(trace.contains("from clipboard: ")) << trace.toStdString();
            continue;
        }
        const int obj = g_objCount - 1;
        EXPECT_EQ(ObjMolecule(obj) != nullptr, c.molecule);
        // A row RDKit cannot read stays, marked deleted and in no group.
        EXPECT_EQ(g_objDeleted[obj], c.molecule ? 0 : 1);
        EXPECT_EQ(ClusterGroupAt(group)->SlotOfObject(obj) >= 0, c.molecule);
    }
    const RDKit::ROMol& eu = *ObjMolecule(3);
    EXPECT_EQ(eu.getProp<std::string>(RDKit::common_properties::_Name), "ETHANOL");
    bool europium = false;
    for (const RDKit::Atom* a : eu.atoms()) europium = europium || a->getSymbol() == "Eu";
    EXPECT_TRUE(europium);
    EXPECT_EQ(g_nbDeleted, 1);
}

// A paste while the fingerprint pass runs stops the pass before the table
// grows (the abort, not the later restart, lets it go), and the new pass
// covers the new object: it is its original's nearest neighbour, and the
// file reads back whole.
TEST_F(Clipboard, APasteStopsTheFingerprintPassAndTheNewPassCoversTheObject)
{
    BgThreadClass* worker = fptest::MakeWorker();
    std::atomic<int> releasedBy{0};  // 1 abort, 2 restart
    std::atomic<bool> armed{true};
    QSemaphore reached;
    worker->beforeItem = [&](int item) {
        if (item != 5 || !armed.exchange(false)) return;
        reached.release();
        while (!worker->abortFlag && !worker->restartFlag) QThread::msleep(1);
        releasedBy = worker->abortFlag ? 1 : 2;
    };
    OpenBzr(20);
    ASSERT_TRUE(reached.tryAcquire(1, 60000));
    ASSERT_TRUE(FingerprintPassRunning());

    RDKit::ROMol copy(*ObjMolecule(7));
    ClipboardData("MDLCT", Mdlct(RDKit::MolToMolBlock(copy)));
    Pg_PasteObject(g_objGroup[0]);
    EXPECT_EQ(releasedBy, 1);
    ASSERT_EQ(g_objCount, 21);
    EXPECT_FALSE(g_fingerprintsReady);

    worker->wait();
    ProcessEvents();
    ASSERT_TRUE(g_fingerprintsReady);
    const QString trace = CapturedStderr([] { FingerprintOpen(); });
    EXPECT_FALSE(trace.contains("FP file corrupted")) << trace.toStdString();
    EXPECT_TRUE(g_fingerprintsLoaded);
    ASSERT_EQ(g_fingerprints.size(), 21u);
    ASSERT_NE(g_fingerprints[20], nullptr);
    EXPECT_DOUBLE_EQ(TanimotoSimilarity(*g_fingerprints[20], *g_fingerprints[7]), 1.0);
    double best = 0;
    for (int obj = 0; obj < 20; ++obj)
        best = std::max(best, TanimotoSimilarity(*g_fingerprints[20], *g_fingerprints[size_t(obj)]));
    EXPECT_DOUBLE_EQ(best, 1.0);
}

namespace {

// Every object's molecule as canonical SMILES, the empty text for none.
QStringList Smiles()
{
    QStringList out;
    for (int obj = 0; obj < g_objCount; ++obj)
        out << (ObjMolecule(obj) ? QString::fromStdString(RDKit::MolToSmiles(*ObjMolecule(obj))) : QString());
    return out;
}

}  // namespace

// A pasted molecule is an object the data file lacks: the journal makes it
// again, with its later edits, when the session resumes after a kill (the
// journal as written, no compaction) and after a normal close (compacted).
// Two pastes into different groups with one RDKit cannot read (a deleted
// row) in between, cells edited on them and on a file object.
TEST_F(Clipboard, APastedMoleculeComesBackAfterAKillAndAfterAClose)
{
    const DOptions options = g_dOptions;
    g_dOptions.noGroupAnim = true;
    OpenBzr(163);
    ObjectRecluster("ACTIVITY", 7);
    ClipboardData("MDLCT", Mdlct(MolBlock("c1ccccc1O", "phenol")));
    Pg_PasteObject(g_objGroup[2]);
    ClipboardData("MDLCT", Mdlct("x\n\n\n  2  1  0  0\nM  END\n"));
    Pg_PasteObject(g_objGroup[2]);
    ClipboardData("MDLCT", Mdlct(MolBlock("CC(=O)Nc1ccc(O)cc1")));
    Pg_PasteObject(g_objGroup[50]);
    ASSERT_EQ(g_objCount, 166);
    ObjectSetAttrib(163, "Note", "pasted", true, true);
    ObjectSetAttrib(165, "Note", "second", true, true);
    ObjectSetAttrib(4, "Note", "file", true, true);
    const replaytest::Snapshot live = replaytest::TakeSnapshot();
    const QStringList smiles = Smiles();
    ASSERT_FALSE(smiles[163].isEmpty());

    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "closed");
        ASSERT_EQ(chemtest::ResumeAfter(kill, Path("bzr.sdf")), 166);
        EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
        EXPECT_EQ(Smiles(), smiles);
        EXPECT_EQ(g_objDeleted[164], 1);
    }
    g_dOptions = options;
}

// The outside editor: "tmp.mol" in the current folder with the centred
// molecule and no data fields, the program named by "isis.path" started
// directly with that one argument; what goes wrong is shown at once.
TEST_F(Clipboard, TheOutsideEditorGetsTmpMolAsItsOneArgument)
{
    OpenBzr(2);
    g_objAttribs[1]["Note"] = "not for the editor";
    QTemporaryDir install;
    QTemporaryDir work;
    g_installDataDir = install.path() + "/";
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QString bin = install.path() + "/my editor";
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString script = bin + "/record args.sh";
    // Each start also leaves a line in a file outside the current folder.
    const QString starts = install.path() + "/starts.txt";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho started >> '" + starts.toUtf8() + "'\n"
                "{ pwd; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > args.txt.part\n"
                "mv args.txt.part args.txt\n");
        f.close();
        ASSERT_EQ(chmod(script.toUtf8().constData(), 0755), 0);
    }
    auto isisPath = [&](const QByteArray& text) {
        QFile f(g_installDataDir + "isis.path");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const QString args = work.path() + "/args.txt";
    auto waitForArgs = [&] {
        QTest::qWaitFor([&] { return QFile::exists(args); }, 60000);
        QFile f(args);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    // A program path with blanks on a line ending in CR LF.
    isisPath(script.toUtf8() + "  \r\nsecond line\n");
    ModalScript::ClearShown();
    ObjEdit(1);
    EXPECT_EQ(waitForArgs(), QDir(work.path()).canonicalPath() + "\n1\n[tmp.mol]\n");
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    const QList<QByteArray> records = SdRecords(work.path() + "/tmp.mol");
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].endsWith("M  END\n$$$$\n"));
    EXPECT_FALSE(records[0].contains(">  <"));
    std::unique_ptr<RDKit::ROMol> written(RDKit::MolBlockToMol(records[0].toStdString(), false, false));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getNumAtoms(), ObjMolecule(1)->getNumAtoms());
    EXPECT_NEAR(MolCentroid(*written, written->getConformer()).length(), 0.0, 1e-3);

    struct Case {
        const char* what;
        std::function<void()> arrange;
        int obj;
        const char* shown;   // the message, empty for none
        const char* trace;
    };
    const Case cases[] = {
            {"no isis.path", [&] { QFile::remove(g_installDataDir + "isis.path"); }, 0, "No isis.path file!", ""},
            {"a missing program", [&] { isisPath("/no/such/editor\n"); }, 0,
             "Execution of '\"/no/such/editor\" tmp.mol' failed.", ""},
            {"an object outside the table", [] {}, 7, "", "ObjEdit:0:ObjEdit!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ModalScript::ClearShown();
        const QString trace = CapturedStderr([&] { ObjEdit(c.obj); });
        EXPECT_EQ(ModalScript::ShownTexts(), *c.shown ? QStringList{c.shown} : QStringList());
        if (*c.trace) EXPECT_THAT(trace.toStdString(), HasSubstr(c.trace));
    }

    // A folder nothing can be written in: said so, and nothing is started.
    QFile::remove(args);
    isisPath(script.toUtf8());
    {
        UnwritableDir locked(work.path());
        if (!locked.Active()) GTEST_SKIP() << "no way to make a folder unwritable here";
        ModalScript::ClearShown();
        CapturedStderr([] { ObjEdit(0); });
        ASSERT_EQ(ModalScript::ShownLog().size(), 1);
        EXPECT_THAT(ModalScript::ShownLog()[0].text.toStdString(), HasSubstr("Cannot write"));
        EXPECT_THAT(ModalScript::ShownLog()[0].text.toStdString(), HasSubstr("tmp.mol"));
    }
    // The next edit starts the editor: once it has run, it was started twice
    // in all, at the first edit and now.
    EXPECT_FALSE(QFile::exists(args));
    ObjEdit(0);
    EXPECT_EQ(waitForArgs(), QDir(work.path()).canonicalPath() + "\n1\n[tmp.mol]\n");
    QFile log(starts);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("started\nstarted\n"));
}
