// Lazy perception, canonical SMILES against RDKit's Python bindings, "3D to
// 2D", the perception walks, the flip, the minimisation, records RDKit
// refuses, and the commands refused while a fingerprint pass runs.
#include <functional>
#include <memory>
#include <set>

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/MolFileStereochem.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/SubstructSearch.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgHooks.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Lasso.h"

using namespace chemtest;
using ::testing::HasSubstr;

namespace {

// Tests the chemistry commands on molecules read from SD files: lazy aromaticity and stereo
// perception, canonical SMILES checked against a Python oracle, "3D to 2D", the perception walks,
// the flip, the stepwise minimisation, records RDKit refuses, and commands refused while a
// fingerprint pass runs. Each test opens a fresh set through the ChemSet fixture, runs a command,
// and reads back the per-object flags, attributes, coordinates and the shown notes. The helpers
// here read a molecule's conformer dimensionality and count the refusal lines in captured stderr.
bool Is3DConformer(int obj) { return g_molStore[size_t(obj)]->getConformer().is3D(); }

// Lines of the trace text that name the object as refused.
int RefusalLines(const QString& trace, int obj)
{
    int n = 0;
    // A line counts if it ends in "! obj" or contains "object obj " with a trailing space, so
    // object 1 does not also match object 12.
    for (const QString& line : trace.split('\n'))
        if (line.endsWith("! " + QString::number(obj)) || line.contains("object " + QString::number(obj) + " "))
            ++n;
    return n;
}

class Perception : public ChemSet {
protected:
    // The minimisation remembers its object between calls, so a step with no current object runs
    // first to reset it before the fixture frees the table.
    void TearDown() override
    {
        // The minimisation keeps its object between calls: it starts afresh.
        g_currentObject = -1;
        ObjMinimizeStep();
        ChemSet::TearDown();
    }
};

}  // namespace

TEST_F(Perception, SmilesPerceivesFullyButLeavesTheAromaticFlag)
{
    ASSERT_EQ(Open("three.sdf", Bzr().mid(0, 3)), 3);

    // Canonical SMILES needs stereo perception, which sets the stereo flag, but the aromatic flag
    // stays 0 until ObjAromaticity asks for it.
    EXPECT_FALSE(ObjSmiles(0).empty());
    EXPECT_EQ(g_stereoPerceived[0], 1);
    EXPECT_EQ(g_aromPerceived[0], 0);
    const RDKit::ROMol* perceived = g_molStore[0];
    EXPECT_TRUE(ObjAromaticity(0));
    EXPECT_EQ(g_aromPerceived[0], 1);
    EXPECT_TRUE(ObjPerceive(0));
    // The molecule pointer is unchanged: the second perception calls found their flags set and did
    // no work.
    EXPECT_EQ(g_molStore[0], perceived);  // neither did any work

    EXPECT_TRUE(ObjAromaticity(1));
    EXPECT_EQ(g_aromPerceived[1], 1);
    EXPECT_EQ(g_stereoPerceived[1], 0);
    EXPECT_TRUE(ObjPerceive(1));
    EXPECT_EQ(g_stereoPerceived[1], 1);
    // Object 2 was never queried, so both of its flags are still 0.
    EXPECT_EQ(g_stereoPerceived[2] + g_aromPerceived[2], 0);
}

TEST_F(Perception, CanonicalSmilesOfEveryLiveShownObjectAsRdkitWritesThem)
{
    const QString path = File("bzr.sdf", Bzr());
    ASSERT_EQ(ObjectOpenFiles({path}), 163);
    const QJsonArray oracle = Oracle({"smiles", path});
    ASSERT_EQ(oracle.size(), 163);
    // Object 7 is hidden and object 9 deleted; both must come out without a " Smile" attribute.
    g_objHidden[7] = 1;
    g_objDeleted[9] = 1;
    g_currentObject = 3;  // no current-object case here

    Pg_CanonicalSmiles();

    QFile journal(g_logFileName);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString journalText = QString::fromUtf8(journal.readAll());
    for (int obj = 0; obj < g_objCount; ++obj) {
        SCOPED_TRACE(obj);
        const QString smile = g_objAttribs[size_t(obj)].value(" Smile");
        if (obj == 7 || obj == 9) {
            EXPECT_TRUE(smile.isEmpty());
            continue;
        }
        EXPECT_EQ(smile, oracle[obj].toString());
        // Every written SMILES is marked changed and appears escaped in the journal, so the whole
        // set is logged.
        EXPECT_TRUE(g_objAttribsChanged[size_t(obj)].value(" Smile"));
        EXPECT_TRUE(journalText.contains(LogEscape(smile)));
    }
    EXPECT_TRUE(PropListNames(true).contains(" Smile"));
}

TEST_F(Perception, ThreeDToTwoDChoosesItsObjects)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int stopAt;  // the progress update that presses "Stop", 0 none
        std::set<int> redepicted;
    };
    // Objects 3 (deleted) and 5 (hidden) are never redepicted. The first case queues a Stop but
    // shows no progress, so object 2 is still done. With selection order 4, 1, 0 and Stop at
    // update 2, only 4 and 1 are done; across all sets, index order gives 0 and 1.
    const Case cases[] = {
        {"the current object alone, without progress", [] { g_currentObject = 2; }, 1, {2}},
        {"every live, shown object", [] {}, 0, {0, 1, 2, 4}},
        {"the selection order of the current set; Stop at position 2",
         [] {
             g_curSelSet = 0;
             for (int obj : {4, 1, 0}) ObjectSelect(obj);
         },
         2, {4, 1}},
        {"index order for all sets; Stop at position 2",
         [] {
             for (int obj : {4, 1, 0}) ObjectSelect(obj);
             // Setting the current set to -1 after selecting makes the command walk every set in
             // index order rather than the selection order.
             g_curSelSet = -1;
         },
         2, {0, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::Enable();
        ASSERT_EQ(Open(QString("set%1.sdf").arg(n++), Bzr().mid(0, 6)), 6);
        g_objHidden[5] = 1;
        g_objDeleted[3] = 1;
        g_currentObject = -1;
        g_curSelSet = 0;
        std::vector<float> scales, units;
        for (int obj = 0; obj < 6; ++obj) {
            // Rotation Quatf(0,1,0,0) marks an untouched object; a redepicted one is reset to the
            // identity Quatf(1,0,0,0).
            g_objRotation[obj] = Quatf(0, 1, 0, 0);
            scales.push_back(g_objScale[obj].x);
            units.push_back(g_bondUnit[obj]);
        }
        c.arrange();
        if (c.stopAt) ModalScript::QueueProgressStop(c.stopAt);

        Pg_To2D();

        for (int obj = 0; obj < 6; ++obj) {
            SCOPED_TRACE(obj);
            if (!c.redepicted.count(obj)) {
                EXPECT_TRUE(Is3DConformer(obj));
                EXPECT_EQ(g_objRotation[obj], Quatf(0, 1, 0, 0));
                continue;
            }
            EXPECT_FALSE(Is3DConformer(obj));
            EXPECT_EQ(g_objIs3D[obj], 0);
            EXPECT_EQ(g_objRotation[obj], Quatf(1, 0, 0, 0));
            // Scale and bond unit must both change, and g_bondUnit must match a fresh ObjBondUnit
            // query, so the cached unit tracks the new 2D bonds.
            EXPECT_NE(g_objScale[obj].x, scales[size_t(obj)]);
            EXPECT_NE(g_bondUnit[obj], units[size_t(obj)]);
            EXPECT_EQ(g_bondUnit[obj], ObjBondUnit(obj));
            // Hydrogens read from the file are gone; the highlight bits follow.
            EXPECT_EQ(g_atomSelection[obj]->getNumBits(), g_molStore[size_t(obj)]->getNumAtoms());
        }
        LogFileClose();
    }
}

TEST_F(Perception, WalksPerceiveTheirScopeAndStopWithANote)
{
    struct Case {
        const char* what;
        void (*walk)();
        int* const* flags;
        bool allGroups;
        int stopAt;
        QString note;
    };
    const Case cases[] = {
        {"aromaticity in the lasso's group", ObjAromaticityAll, &g_aromPerceived, false, 0, QString()},
        {"chirality over every group, stopped at 100", ObjPerceiveAll, &g_stereoPerceived, true, 2,
         "Chirality detection canceled\nSubsequent structure searches might be inaccurate"},
        {"aromaticity stopped at 100", ObjAromaticityAll, &g_aromPerceived, true, 2,
         "Aromaticity detection canceled\nSubsequent structure searches might be inaccurate"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::Enable();
        ASSERT_EQ(Open(QString("bzr%1.sdf").arg(n++), Bzr()), 163);
        // Two groups split at 50, with the lasso on object 5, so a walk limited to the lasso's
        // group covers objects 0 to 49.
        TwoGroups(50);
        g_atomSelObject = 5;
        g_opt.searchAllGroups = c.allGroups;
        g_objHidden[10] = 1;
        g_objDeleted[20] = 1;
        if (c.stopAt) ModalScript::QueueProgressStop(c.stopAt);
        ModalScript::ClearShown();

        c.walk();

        // A Stop at update 2 leaves objects 0 to 100 flagged; a full walk reaches 162, the last of
        // 163; the lasso-group walk ends at 49. The hidden object 10 is still perceived, but the
        // deleted object 20 never is.
        const int last = c.stopAt ? 100 : c.allGroups ? 162 : 49;
        for (int obj = 0; obj < g_objCount; ++obj)
            ASSERT_EQ((*c.flags)[obj], obj <= last && obj != 20 ? 1 : 0) << obj;
        EXPECT_EQ(g_setReady, 1);
        if (c.note.isEmpty()) {
            EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
        } else {
            ASSERT_EQ(ModalScript::ShownLog().size(), 1);
            EXPECT_EQ(ModalScript::ShownLog()[0].text, c.note);
            // The cancel note stays up for 2 seconds.
            EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 2);
        }
        LogFileClose();
    }
}

TEST_F(Perception, FlipMirrorsATwoDDepictionAndItsWedges)
{
    ASSERT_EQ(Open("two.sdf", Bzr().mid(0, 2)), 2);
    // Object 0 is 3D as read.
    const std::vector<double> threeD = Coordinates(0);
    // Flipping a 3D object leaves its coordinates exactly as read.
    ObjFlip(0, false);
    EXPECT_EQ(Coordinates(0), threeD);

    // SD-read molecules carry no wedges: this one comes from SMILES.
    std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol("C[C@H](N)[C@@H](O)c1ccccc1"));
    RDDepict::compute2DCoords(*mol);
    RDKit::WedgeMolBonds(*mol, &mol->getConformer());
    delete g_molStore[1];
    g_molStore[1] = mol.release();
    const RDKit::ROMol& flat = *g_molStore[1];
    std::vector<int> dirs;
    for (const RDKit::Bond* b : flat.bonds()) dirs.push_back(b->getBondDir());
    // The SMILES has two stereocentres, so wedging must leave at least one wedge or dash to test
    // the swap.
    ASSERT_TRUE(std::count(dirs.begin(), dirs.end(), RDKit::Bond::BEGINWEDGE) +
                    std::count(dirs.begin(), dirs.end(), RDKit::Bond::BEGINDASH) >
                0);
    const std::vector<double> before = Coordinates(1);
    double cx = 0, cy = 0;
    for (size_t k = 0; k < before.size(); k += 3) {
        cx += before[k];
        cy += before[k + 1];
    }
    // The centroid is the mean of the x and y values taken from the flat x, y, z triples.
    cx /= double(before.size() / 3);
    cy /= double(before.size() / 3);

    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        ObjFlip(1, vertical);
        const std::vector<double> after = Coordinates(1);
        for (size_t k = 0; k < before.size(); k += 3) {
            // A horizontal flip mirrors x about the centroid: x' = 2·cx − x, so with cx = 1 an
            // atom at x = 3 moves to −1, while y stays.
            EXPECT_NEAR(after[k], vertical ? before[k] : 2 * cx - before[k], 1e-9);
            EXPECT_NEAR(after[k + 1], vertical ? 2 * cy - before[k + 1] : before[k + 1], 1e-9);
        }
        size_t i = 0;
        for (const RDKit::Bond* b : flat.bonds()) {
            const int was = dirs[i++];
            // Mirroring turns each wedge into a dash and each dash into a wedge; other bond
            // directions stay as they were.
            const int swapped = was == RDKit::Bond::BEGINWEDGE  ? RDKit::Bond::BEGINDASH
                                : was == RDKit::Bond::BEGINDASH ? RDKit::Bond::BEGINWEDGE
                                                                : was;
            EXPECT_EQ(b->getBondDir(), swapped);
        }
        // Flipping again on the same axis must restore the coordinates and bond directions, so
        // each flip is its own inverse.
        ObjFlip(1, vertical);
        const std::vector<double> back = Coordinates(1);
        for (size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(back[k], before[k], 1e-9);
        i = 0;
        for (const RDKit::Bond* b : flat.bonds()) EXPECT_EQ(b->getBondDir(), dirs[i++]);
    }
}

TEST_F(Perception, MinimisationIsReproducibleAndEmbedsEachNewObject)
{
    // Steps on object 0 after the moves given, from a freshly opened set.
    int n = 0;
    // Each run reopens the same two records under a new file name, so the runs start from
    // identical molecules.
    const auto run = [this, &n](const std::vector<int>& currents) {
        EXPECT_EQ(Open(QString("min%1.sdf").arg(n++), Bzr().mid(0, 2)), 2);
        // A new set has no current object at first.
        g_currentObject = -1;
        ObjMinimizeStep();
        for (int current : currents) {
            g_currentObject = current;
            ObjMinimizeStep();
        }
        std::vector<double> out = Coordinates(0);
        LogFileClose();
        return out;
    };
    const std::vector<double> oneStep = run({0});
    // More than 25 atoms' coordinates shows the step made the hydrogens explicit.
    ASSERT_GT(oneStep.size(), size_t(3 * 25));  // hydrogens made explicit
    EXPECT_EQ(run({0}), oneStep);
    const std::vector<double> threeSteps = run({0, 0, 0});
    EXPECT_EQ(run({0, 0, 0}), threeSteps);
    // Three steps must differ from one, so each step moves the atoms and does not only re-embed
    // them.
    EXPECT_NE(threeSteps, oneStep);
    // Another object, or none, in between: object 0 is embedded afresh.
    EXPECT_EQ(run({0, 0, 1, 0}), oneStep);
    EXPECT_EQ(run({0, 0, -1, 0}), oneStep);

    ASSERT_EQ(Open("min.sdf", Bzr().mid(0, 1)), 1);
    g_currentObject = 0;
    ObjMinimizeStep();
    // The minimised object becomes 3D and its atom selection is refitted to the atom count with
    // hydrogens.
    EXPECT_EQ(g_objIs3D[0], 1);
    EXPECT_EQ(g_atomSelection[0]->getNumBits(), g_molStore[0]->getNumAtoms());
}

TEST_F(Perception, ARefusedRecordCostsItselfAlone)
{
    // Record 1 is the one RDKit refuses; records 0 and 2 must still get their SMILES and flags.
    ASSERT_EQ(Open("refused.sdf", Refused()), 3);
    const RDKit::ROMol* asRead = g_molStore[1];
    const std::vector<double> coordinates = Coordinates(1);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"3D to 2D", Pg_To2D},
        {"Canonical Smile", Pg_CanonicalSmiles},
        {"Use Aromaticity", ObjAromaticityAll},
        {"Use Chirality", ObjPerceiveAll},
        {"minimisation",
         [] {
             g_currentObject = 1;
             for (int k = 0; k < 3; ++k) ObjMinimizeStep();
             g_currentObject = -1;
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QString trace = CapturedStderr(s.act);
        // Each command logs exactly one refusal for object 1 and leaves its molecule, coordinates
        // and flags as read.
        EXPECT_EQ(RefusalLines(trace, 1), 1) << trace.toStdString();
        EXPECT_EQ(g_molStore[1], asRead);
        EXPECT_EQ(Coordinates(1), coordinates);
        EXPECT_EQ(g_stereoPerceived[1] + g_aromPerceived[1], 0);
    }
    EXPECT_FALSE(g_objAttribs[1].contains(" Smile"));
    for (int obj : {0, 2}) {
        EXPECT_FALSE(g_objAttribs[size_t(obj)].value(" Smile").isEmpty());
        // Objects 0 and 2 have both flags set: aromaticity plus stereo gives 2.
        EXPECT_EQ(g_stereoPerceived[obj] + g_aromPerceived[obj], 2);
    }
    EXPECT_EQ(ObjSmiles(1), "");
}

TEST_F(Perception, CommandsThatChangeMoleculesWaitForTheFingerprintPass)
{
    using namespace fptest;
    ASSERT_EQ(Open("busy.sdf", Bzr().mid(0, 4)), 4);
    BgThreadClass* worker = MakeWorker();
    Gate gate(worker);
    // The gate stops the fingerprint worker at its first object and holds it there, so the pass is
    // still running for every command below.
    gate.Arm(1);
    WorkerThreadStart(worker, g_dataDir + "FingerPrints", g_objCount);
    ASSERT_TRUE(gate.Reached());
    const std::vector<double> coordinates = Coordinates(0);
    const std::string query = SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"))[0].toStdString();

    g_currentObject = 0;
    ObjMinimizeStep();
    // The minimisation step is refused while the pass runs and leaves the coordinates as they
    // were.
    EXPECT_EQ(Coordinates(0), coordinates);
    g_currentObject = -1;
    // Notes shown before this point are cleared, so the log holds only what the next five calls
    // show.
    ModalScript::ClearShown();
    for (auto command : {Pg_To2D, Pg_CanonicalSmiles, ObjAromaticityAll, ObjPerceiveAll}) command();
    EXPECT_EQ(ObjAlignFromMolBlock(query), 0);
    const QString busy = "Fingerprint calculation ongoing. Cancel to proceed";
    // Four commands plus the alignment give five identical "busy" notes.
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{busy, busy, busy, busy, busy}));
    // The busy note stays up for 1 second.
    EXPECT_EQ(ModalScript::ShownLog()[0].seconds, 1);
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_stereoPerceived[obj] + g_aromPerceived[obj], 0);
    EXPECT_EQ(Coordinates(0), coordinates);
    EXPECT_FALSE(g_objAttribs[0].contains(" Smile"));
    // Finding changes no molecule: it goes on.
    g_opt.findOnly = true;
    // Finding changes no molecule, so it runs during the pass and returns at least one match.
    EXPECT_GE(ObjFindFromMolBlock(query), 1);

    // Releasing the gate and waiting lets the worker finish; processing events delivers its queued
    // signals before the fixture frees the table.
    gate.Release();
    worker->wait();
    ProcessEvents();
}
