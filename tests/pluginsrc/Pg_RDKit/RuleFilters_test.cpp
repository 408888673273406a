// Rule filters, ligand efficiency and SALI: the rules' bounds on injected
// descriptor values, the descriptors and verdicts of RDKit's own bindings on
// a real file, the flags the filters leave, the efficiency values and their
// dialog, and the activity-cliff pairs with their regrouping, resumed from
// the journal.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/RuleFilters.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgHooks.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "sirelmain/ModalScript.h"
#include "support/JournalTestSupport.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

namespace {

// Both RDKit tests read this file: 200 records that the Python script also describes, so the C++
// descriptors and verdicts can be compared record by record.
const QString kNci200 = QStringLiteral("/usr/share/RDKit/Data/NCI/first_200.props.sdf");

// One object per SMILES ("" leaves the object without a molecule).
void MakeSmilesSet(const std::vector<std::string>& smiles)
{
    // Rebuilds the whole table for n objects. The old table and molecules go first, then
    // attributes, table and count are sized to n, so each test starts from objects 0 to n-1 with
    // nothing left over.
    const int n = int(smiles.size());
    ObjectTableFree();
    MolStoreClear(1);
    // The attribute maps are assigned fresh, so no value from an earlier test reaches these
    // objects.
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    for (int i = 0; i < n; ++i)
        if (!smiles[size_t(i)].empty()) g_molStore[size_t(i)] = RDKit::SmilesToMol(smiles[size_t(i)]);
}

// Fingerprints given by their bits, ready and loaded.
void SetFingerprints(const std::vector<std::vector<int>>& bits)
{
    // The store is cleared for g_objCount slots before it is filled, so MakeSmilesSet must run
    // first. Only the first bits.size() slots get a vector; the rest stay as cleared.
    FingerprintStoreClear(g_objCount);
    for (size_t i = 0; i < bits.size(); ++i) {
        // Each vector has kFingerprintBits bits, so every bit index passed in must be below that
        // size.
        auto* fp = new ExplicitBitVect(kFingerprintBits);
        for (int b : bits[i]) fp->setBit(unsigned(b));
        g_fingerprints[i] = fp;
    }
    // Ready and loaded, with no reload pending, lets the SALI pass use these vectors as though a
    // fingerprint pass had made them.
    g_fingerprintsReady = g_fingerprintsLoaded = true;
    g_fingerprintsReload = false;
}

// Inclusive at both ends. Range(0, 9) gives the ten bits 0..9 and Range(0, 8) nine of them, so
// their Tanimoto similarity is 9 / 10 = 0.9.
std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int b = first; b <= last; ++b) out.push_back(b);
    return out;
}

// An absent attribute reads as an empty string, which the expectations for skipped objects rely
// on.
QString Value(int obj, const char* name) { return ObjectGetAttrib(obj, QString::fromUtf8(name)); }

QString Sali(int obj)
{
    // The three SALI attributes are joined by single spaces, so an object with none of them reads
    // as two spaces.
    return Value(obj, "sali") + " " + Value(obj, "saliSim") + " " + Value(obj, "saliCliff");
}

QStringList Popups()
{
    // Only info popups are kept, each as text/seconds, for example "Ligand Efficiency done/1".
    QStringList out;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::InfoPopup) out << QString("%1/%2").arg(s.text).arg(s.seconds);
    return out;
}

// A rule dialog answer: checks the dialog, picks the property and the unit
// (-1: none), then accepts.
ModalScript::Answer Pick(const QString& property, int unit, QStringList* seen = nullptr)
{
    ModalScript::Answer a;
    // Runs on the live dialog before it is accepted. An ASSERT inside this void lambda ends only
    // the lambda, not the test.
    a.fill = [=](QDialog* d) {
        auto* list = d->findChild<QListWidget*>("ShowlistWidget");
        ASSERT_NE(list, nullptr);
        if (seen)
            for (int i = 0; i < list->count(); ++i) *seen << list->item(i)->text();
        // With no exact match, the current row stays as the dialog set it. A unit below zero
        // leaves the combo box at its default.
        const QList<QListWidgetItem*> found = list->findItems(property, Qt::MatchExactly);
        if (!found.isEmpty()) list->setCurrentItem(found[0]);
        if (auto* units = d->findChild<QComboBox*>("combobox"); units && unit >= 0) units->setCurrentIndex(unit);
    };
    return a;
}

class RuleFilters : public chemtest::ChemSet {
protected:
    // ChemSet's own set-up runs first. The popup log is then emptied, so Popups() sees only what
    // the test's own calls show.
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        ModalScript::ClearShown();
    }
};

}  // namespace

// ---- the rules

TEST(RuleBounds, EachRuleFailsJustPastItsBoundsAndPassesOnThem)
{
    // Values that pass every rule.
    RuleDescriptors base;
    base.mw = 250;
    base.logP = 2;
    base.mr = 70;
    base.hbd = 1;
    base.hba = 2;
    base.rotatable = 2;
    base.atoms = 30;
    base.tpsa = 60;
    base.charge = 0;
    base.heavy = 18;
    base.rings = 2;
    // The loop proves the base lies inside every rule's bounds before any case moves a single
    // value.
    for (int rule = 0; rule < kRuleCount; ++rule) EXPECT_FALSE(RuleFails(rule, base)) << rule;

    // nextafter gives the nearest float above 500. A case that fails there but passes at 500 shows
    // the bound includes 500 itself.
    const float above500 = std::nextafter(500.0f, 600.0f);
    struct Case {
        int rule;
        const char* what;
        std::function<void(RuleDescriptors&)> set;
        bool fails;
    };
    // Each case names the rule, the change and the verdict. Passing at a value and failing one
    // step beyond marks an inclusive bound. Rule 5 fails at MW 400 and logP 5.0 and passes one
    // step below, so its upper bounds are strict. Rule 3 allows charge -2..2 and heavy atoms
    // 15..50. Rule 5 also fails with no ring. In rule 1, 22 atoms with 12 heavy pass, so ATOMS
    // counts hydrogens too.
    const Case cases[] = {
            {0, "MW 500, logP 5.0", [](RuleDescriptors& d) { d.mw = 500; d.logP = 5.0; }, false},
            {0, "MW above 500", [&](RuleDescriptors& d) { d.mw = above500; }, true},
            {0, "logP above 5", [](RuleDescriptors& d) { d.logP = std::nextafter(5.0, 6.0); }, true},
            {0, "HBD 5", [](RuleDescriptors& d) { d.hbd = 5; }, false},
            {0, "HBD 6", [](RuleDescriptors& d) { d.hbd = 6; }, true},
            {0, "HBA 10", [](RuleDescriptors& d) { d.hba = 10; }, false},
            {0, "HBA 11", [](RuleDescriptors& d) { d.hba = 11; }, true},
            {1, "MW 160, 480", [](RuleDescriptors& d) { d.mw = 160; }, false},
            {1, "MW below 160", [](RuleDescriptors& d) { d.mw = std::nextafter(160.0f, 0.0f); }, true},
            {1, "MW above 480", [](RuleDescriptors& d) { d.mw = std::nextafter(480.0f, 500.0f); }, true},
            {1, "logP -0.4", [](RuleDescriptors& d) { d.logP = -0.4; }, false},
            {1, "logP below -0.4", [](RuleDescriptors& d) { d.logP = std::nextafter(-0.4, -1.0); }, true},
            {1, "logP 5.6", [](RuleDescriptors& d) { d.logP = 5.6; }, false},
            {1, "logP above 5.6", [](RuleDescriptors& d) { d.logP = std::nextafter(5.6, 6.0); }, true},
            {1, "ATOMS 22 (12 heavy, 10 hydrogens)", [](RuleDescriptors& d) { d.atoms = 22; d.heavy = 12; }, false},
            {1, "ATOMS 20, 70", [](RuleDescriptors& d) { d.atoms = 20; }, false},
            {1, "ATOMS 19", [](RuleDescriptors& d) { d.atoms = 19; }, true},
            {1, "ATOMS 71", [](RuleDescriptors& d) { d.atoms = 71; }, true},
            {1, "MR 40", [](RuleDescriptors& d) { d.mr = 40; }, false},
            {1, "MR below 40", [](RuleDescriptors& d) { d.mr = std::nextafter(40.0f, 0.0f); }, true},
            {1, "MR 130", [](RuleDescriptors& d) { d.mr = 130; }, false},
            {1, "MR above 130", [](RuleDescriptors& d) { d.mr = std::nextafter(130.0f, 200.0f); }, true},
            {2, "ROT 10, TPSA 140", [](RuleDescriptors& d) { d.rotatable = 10; d.tpsa = 140; }, false},
            {2, "ROT 11", [](RuleDescriptors& d) { d.rotatable = 11; }, true},
            {2, "TPSA above 140", [](RuleDescriptors& d) { d.tpsa = std::nextafter(140.0f, 200.0f); }, true},
            {3, "MW 200", [](RuleDescriptors& d) { d.mw = 200; }, false},
            {3, "MW below 200", [](RuleDescriptors& d) { d.mw = std::nextafter(200.0f, 0.0f); }, true},
            {3, "MW 500, logP 5.0", [](RuleDescriptors& d) { d.mw = 500; d.logP = 5.0; }, false},
            {3, "MW above 500", [&](RuleDescriptors& d) { d.mw = above500; }, true},
            {3, "logP -5.0", [](RuleDescriptors& d) { d.logP = -5.0; }, false},
            {3, "logP below -5", [](RuleDescriptors& d) { d.logP = std::nextafter(-5.0, -6.0); }, true},
            {3, "HBD 6", [](RuleDescriptors& d) { d.hbd = 6; }, true},
            {3, "HBA 11", [](RuleDescriptors& d) { d.hba = 11; }, true},
            {3, "charge -2, ROT 8", [](RuleDescriptors& d) { d.charge = -2; d.rotatable = 8; }, false},
            {3, "charge 2", [](RuleDescriptors& d) { d.charge = 2; }, false},
            {3, "charge -3", [](RuleDescriptors& d) { d.charge = -3; }, true},
            {3, "charge 3", [](RuleDescriptors& d) { d.charge = 3; }, true},
            {3, "ROT 9", [](RuleDescriptors& d) { d.rotatable = 9; }, true},
            {3, "HEAVY 15", [](RuleDescriptors& d) { d.heavy = 15; }, false},
            {3, "HEAVY 14", [](RuleDescriptors& d) { d.heavy = 14; }, true},
            {3, "HEAVY 50", [](RuleDescriptors& d) { d.heavy = 50; }, false},
            {3, "HEAVY 51", [](RuleDescriptors& d) { d.heavy = 51; }, true},
            {4, "MW 300, logP 3, HBD 3, HBA 3, ROT 3",
             [](RuleDescriptors& d) { d.mw = 300; d.logP = 3; d.hbd = d.hba = d.rotatable = 3; }, false},
            {4, "MW above 300", [](RuleDescriptors& d) { d.mw = std::nextafter(300.0f, 400.0f); }, true},
            {4, "logP above 3", [](RuleDescriptors& d) { d.logP = std::nextafter(3.0, 4.0); }, true},
            {4, "HBD 4", [](RuleDescriptors& d) { d.hbd = 4; }, true},
            {4, "HBA 4", [](RuleDescriptors& d) { d.hba = 4; }, true},
            {4, "ROT 4", [](RuleDescriptors& d) { d.rotatable = 4; }, true},
            {5, "MW 400", [](RuleDescriptors& d) { d.mw = 400; }, true},
            {5, "MW below 400", [](RuleDescriptors& d) { d.mw = std::nextafter(400.0f, 0.0f); }, false},
            {5, "logP 5.0", [](RuleDescriptors& d) { d.logP = 5.0; }, true},
            {5, "logP below 5", [](RuleDescriptors& d) { d.logP = std::nextafter(5.0, 0.0); }, false},
            {5, "no ring", [](RuleDescriptors& d) { d.rings = 0; }, true},
            {5, "ROT 5", [](RuleDescriptors& d) { d.rotatable = 5; }, true},
            {5, "ROT 4, HBD 5, HBA 10", [](RuleDescriptors& d) { d.rotatable = 4; d.hbd = 5; d.hba = 10; }, false},
            {5, "HBD 6", [](RuleDescriptors& d) { d.hbd = 6; }, true},
            {5, "HBA 11", [](RuleDescriptors& d) { d.hba = 11; }, true},
    };
    for (const Case& c : cases) {
        // Each case works on a fresh copy of the base, so no change carries into the next case.
        RuleDescriptors d = base;
        c.set(d);
        EXPECT_EQ(RuleFails(c.rule, d), c.fails) << "rule " << c.rule << ": " << c.what;
    }
    // Rule numbers 6 and -1 report no failure, even for a mass of 10000, which is far past every
    // mass bound above.
    base.mw = 10000;
    EXPECT_FALSE(RuleFails(6, base));
    EXPECT_FALSE(RuleFails(-1, base));
}

TEST_F(RuleFilters, DescriptorsAndVerdictsAreThoseOfRdkitsOwnBindings)
{
    // The objects must come in record order, because the oracle's array is matched to them index
    // by index.
    ASSERT_EQ(ReadSdIntoTable(kNci200), 200);
    QByteArray out;
    QString error;
    // The script reads the same file. It prints a JSON array with one object per record, holding
    // the descriptors and a "fails" list indexed by rule number.
    ASSERT_TRUE(RunOracle("tests/pluginsrc/Pg_RDKit/rules_oracle.py", {kNci200}, out, &error))
            << error.toStdString();
    const QJsonArray oracle = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(oracle.size(), 200);

    for (int obj = 0; obj < 200; ++obj) {
        SCOPED_TRACE(obj);
        const QJsonObject o = oracle[obj].toObject();
        RuleDescriptors d;
        ASSERT_TRUE(ObjRuleDescriptors(obj, d, "test"));
        // Mass, molar refractivity and TPSA are compared exactly after the oracle's double is
        // narrowed to float, so the C++ side must hold that same float. logP is compared as a
        // double within 1e-12.
        EXPECT_EQ(d.mw, float(o["mw"].toDouble()));
        EXPECT_NEAR(d.logP, o["logp"].toDouble(), 1e-12);
        EXPECT_EQ(d.mr, float(o["mr"].toDouble()));
        EXPECT_EQ(d.hbd, o["hbd"].toInt());
        EXPECT_EQ(d.hba, o["hba"].toInt());
        EXPECT_EQ(d.rotatable, o["rot"].toInt());
        EXPECT_EQ(d.atoms, o["atoms"].toInt());
        EXPECT_EQ(d.tpsa, float(o["tpsa"].toDouble()));
        EXPECT_EQ(d.charge, float(o["charge"].toInt()));
        EXPECT_EQ(d.heavy, o["heavy"].toInt());
        EXPECT_EQ(d.rings, o["rings"].toInt());
    }
    for (int rule = 0; rule < kRuleCount; ++rule) {
        // Each rule is applied to the whole table in turn. g_objFiltered then holds 1 for a
        // failing object and 0 for a passing one, which is matched against the oracle's boolean
        // for that rule.
        RuleFilterApply(rule);
        int differences = 0;
        for (int obj = 0; obj < 200; ++obj)
            if (g_objFiltered[obj] != int(oracle[obj].toObject()["fails"].toArray()[rule].toBool())) ++differences;
        EXPECT_EQ(differences, 0) << "rule " << rule;
    }
}

TEST_F(RuleFilters, FiltersSetLiveUnhiddenFlagsAndStopLeavesTheRest)
{
    // Every third object breaks Lipinski (more than ten acceptors); object 4
    // has no molecule and object 7 a molecule RDKit refuses to sanitise.
    std::vector<std::string> smiles;
    // The polyol has twelve oxygens, more than the ten acceptors rule 0 allows. Phenol passes
    // every bound of that rule.
    for (int i = 0; i < 250; ++i) smiles.push_back(i % 3 == 0 ? "OCC(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)C(O)CO" : "c1ccccc1O");
    smiles[4] = "";
    MakeSmilesSet(smiles);
    // The molecule is built by hand because a SMILES parse would reject it. The old molecule in
    // slot 7 is deleted first, then replaced.
    auto* bad = new RDKit::RWMol();
    bad->addAtom(new RDKit::Atom(6), true, true);
    bad->getAtomWithIdx(0)->setFormalCharge(0);
    bad->getAtomWithIdx(0)->setNoImplicit(true);
    bad->getAtomWithIdx(0)->setNumExplicitHs(5);  // pentavalent carbon
    delete g_molStore[7];
    g_molStore[7] = bad;
    // 7 is neither 0 nor 1, so any slot still holding it after the run was never written.
    for (int obj = 0; obj < 250; ++obj) g_objFiltered[obj] = 7;  // "untouched" marker
    // A deleted object and a hidden one must both be skipped by the filter.
    g_objDeleted[1] = 1;
    g_objHidden[2] = 1;
    // A user filter is present so the test can check that neither applying nor clearing a rule
    // alters g_filters.
    g_filters = {FilterRule(1, "P1", 0, 0, 10.0f, 60.0f)};
    g_camera.viewChanged = false;

    ModalScript::QueueProgressStop(3);  // at object 200
    // CapturedStderr runs the call and returns whatever it wrote to stderr.
    const QString trace = CapturedStderr([] { RuleFilterApply(0); });
    // One line for each object it could not describe (RDKit may add its own).
    EXPECT_EQ(trace.count("RuleFilterApply!"), 2) << trace.toStdString();
    EXPECT_TRUE(trace.contains("RuleFilterApply:0:RuleFilterApply! 4\n"));
    EXPECT_TRUE(trace.contains("RuleFilterApply:0:RuleFilterApply! 7\n"));
    for (int obj = 0; obj < 250; ++obj) {
        // Expected values: 7 for the deleted and hidden objects and for everything from 200 on,
        // which the stop left unreached. 1 for rule-0 failures (0, 3, 6, and so on) and for
        // objects 4 and 7, which could not be described and so count as failing. 0 for the rest.
        const int expected = obj == 1 || obj == 2 || obj >= 200 ? 7 : obj % 3 == 0 || obj == 4 || obj == 7 ? 1 : 0;
        EXPECT_EQ(g_objFiltered[obj], expected) << obj;
    }
    // viewChanged was cleared beforehand, so this check sees only what the apply did.
    EXPECT_TRUE(g_camera.viewChanged);

    g_camera.viewChanged = false;
    // Clearing writes 0 into every flag it reaches, including 200..249, which the stopped run
    // never touched. Deleted and hidden objects keep 7, and the user filter list keeps its one
    // entry.
    RuleFilterClear();
    for (int obj = 0; obj < 250; ++obj) EXPECT_EQ(g_objFiltered[obj], obj == 1 || obj == 2 ? 7 : 0) << obj;
    EXPECT_TRUE(g_camera.viewChanged);
    EXPECT_EQ(g_filters.size(), 1u);
}

// ---- ligand efficiency

TEST_F(RuleFilters, LigandEfficiencyPerHeavyAtomFromTheActivity)
{
    // Eight decanes, ten heavy atoms each, and an empty slot 4.
    MakeSmilesSet({"CCCCCCCCCC", "CCCCCCCCCC", "CCCCCCCCCC", "CCCCCCCCCC", "", "CCCCCCCCCC", "CCCCCCCCCC",
                   "CCCCCCCCCC", "CCCCCCCCCC"});
    // Object 1 becomes a lone hydrogen, a molecule with no heavy atom.
    auto* hydrogen = new RDKit::RWMol();
    hydrogen->addAtom(new RDKit::Atom(1), true, true);
    delete g_molStore[1];
    g_molStore[1] = hydrogen;
    // One activity per case: 10 for ordinary objects, then 0, a non-number, -1, and nullptr for an
    // object without the property.
    const char* activities[] = {"10", "10", "0", "abc", "10", "-1", nullptr, "10", "10"};
    for (int obj = 0; obj < 9; ++obj)
        if (activities[obj]) g_objAttribs[size_t(obj)]["IC50"] = activities[obj];
    // A value already present must survive when the activity cannot be read.
    g_objAttribs[3]["LigandEfficiency"] = "kept";
    g_objDeleted[7] = 1;
    g_objHidden[8] = 1;
    journaltest::OpenJournal();
    journaltest::JournalMark();

    // Factor 1e-9 means the activities are in nM. Traced for a decane: ln(10 × 1e-9) = -18.42,
    // times -0.0019858775 × 300 gives 10.97, and over ten heavy atoms that is 1.097. This is the
    // same formula the dialog test writes out.
    const QString trace = CapturedStderr([] { ObjLigandEfficiency(0.0019858775f, "IC50", 1e-9f); });

    // Only the object without a molecule is traced. Bad activities, the hydrogen and the skipped
    // objects write nothing to stderr.
    EXPECT_EQ(trace, "ObjLigandEfficiency:0:ObjLigandEfficiency! 4\n");
    // inf and nan are formatted by the same QString::number call, so the expectation matches
    // whatever text Qt produces for them.
    const QString inf = QString::number(std::numeric_limits<float>::infinity(), 'f', 3);
    const QString nan = QString::number(std::numeric_limits<float>::quiet_NaN(), 'f', 3);
    // Decanes give 1.097. The hydrogen, with no heavy atom, gives -1.000. Activity 0 has ln of
    // minus infinity, which gives inf. "abc" leaves "kept" in place. No molecule, no activity or a
    // deleted object gives "". -1 has no real logarithm, which gives nan. The hidden object 8 is
    // still computed.
    const QString expected[] = {"1.097", "-1.000", inf, "kept", "", nan, "", "", "1.097"};
    for (int obj = 0; obj < 9; ++obj) EXPECT_EQ(Value(obj, "LigandEfficiency"), expected[obj]) << obj;
    EXPECT_FALSE(g_objAttribs[6].contains("LigandEfficiency"));
    EXPECT_FALSE(g_objAttribs[6].contains("IC50"));  // no empty value added
    // Five records, for objects 0, 1, 2, 5 and 8, the ones that got a new value.
    EXPECT_EQ(journaltest::JournalRecords().filter("OBJ_PROP LigandEfficiency").size(), 5);
    // The new property also becomes a column of the property list.
    EXPECT_GE(PropListColumnOf("LigandEfficiency"), 0);
    EXPECT_EQ(Popups(), QStringList{"Ligand Efficiency done/1"});
}

TEST_F(RuleFilters, TheEfficiencyDialogOffersTheShownPropertiesAndTheUnits)
{
    MakeSmilesSet({"CCCCCCCCCC", "CCCCC"});
    g_objAttribs[0]["IC50"] = "10";
    g_objAttribs[1]["IC50"] = "10";
    g_objAttribs[0]["Name"] = "x";
    // The rebuild makes IC50 and Name shown properties, which the dialog lists.
    PropListRebuild();

    // Cancelled: nothing.
    ModalScript::QueueCancel();
    Pg_LigandEfficiencyDialog(nullptr);
    EXPECT_EQ(Value(0, "LigandEfficiency"), "");

    // The widgets, then nM.
    QStringList seen;
    // Unit index 3 is nM. seen collects every name the list offers.
    ModalScript::Answer a = Pick("IC50", 3, &seen);
    auto fill = a.fill;
    // Wraps the picker so the widgets' initial state is checked before the pick changes it.
    a.fill = [fill](QDialog* d) {
        auto* units = d->findChild<QComboBox*>("combobox");
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units->count(), 4);
        // Four units in order M, mM, µM, nM, with µM current at index 2 before the pick.
        EXPECT_EQ(units->itemText(0) + units->itemText(1) + units->itemText(2) + units->itemText(3),
                  QString::fromUtf8("MmMµMnM"));
        EXPECT_EQ(units->currentText(), QString::fromUtf8("µM"));
        EXPECT_EQ(d->findChild<QLabel*>("label_3")->text(), "Select IC50 property:");
        auto* layout = d->findChild<QVBoxLayout*>("verticalLayout_2");
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->spacing(), 6);
        EXPECT_TRUE(d->findChild<QDialogButtonBox*>("buttonBox")->centerButtons());
        // The first row is current on opening.
        EXPECT_EQ(d->findChild<QListWidget*>("ShowlistWidget")->currentRow(), 0);
        fill(d);
    };
    // The dialog must list exactly the shown properties, sorted.
    QStringList shown = PropListNames(true);
    std::sort(shown.begin(), shown.end());
    ModalScript::Queue(a);
    Pg_LigandEfficiencyDialog(nullptr);
    EXPECT_EQ(seen, shown);
    EXPECT_EQ(Value(0, "LigandEfficiency"), "1.097");
    // Five heavy atoms instead of ten double the value: 2.195.
    EXPECT_EQ(Value(1, "LigandEfficiency"), "2.195");

    // The default unit µM: the factor 1e-6.
    ModalScript::Queue(Pick("IC50", -1));
    Pg_LigandEfficiencyDialog(nullptr);
    const float micro = std::pow(10.0f, -6.0f);
    // With µM, 10 µM is 1e-5. ln(1e-5) = -11.51, times -0.5958 gives 6.86, and over ten atoms that
    // is 0.686.
    EXPECT_EQ(Value(0, "LigandEfficiency"), QString::number(std::log(10.0f * micro) * (-0.0019858775f * 300.0f) / 10.0f, 'f', 3));

    // No shown property: nothing is computed.
    PropListReset();
    ModalScript::ClearShown();
    ModalScript::Queue(Pick("IC50", 3));
    Pg_LigandEfficiencyDialog(nullptr);
    // The absent "done" popup shows that no pass ran.
    EXPECT_TRUE(Popups().isEmpty());
}

// Both dialogs list the shown properties sorted but preselect none the
// program made (" index", "Cluster" and the like sort first): the first of
// the data's own is current; with none of those no row is, and OK computes
// nothing.
TEST_F(RuleFilters, TheDialogsPreselectTheFirstPropertyOfTheData)
{
    Pg_InitDefaults();  // the built-in names, as at start-up
    MakeSmilesSet({"CCCCCCCCCC", "CCCCC"});
    for (size_t obj = 0; obj < 2; ++obj) {
        // " index" and "Cluster" stand for names the program itself makes. pIC50 and IC50 are the
        // data's own.
        g_objAttribs[obj][" index"] = QString::number(obj + 1);
        g_objAttribs[obj]["Cluster"] = "1";
        g_objAttribs[obj]["pIC50"] = "6";
        g_objAttribs[obj]["IC50"] = "10";
    }
    PropListRebuild();
    QString current;
    QStringList listed;
    bool keep = false;  // else no row is left current: nothing is computed
    ModalScript::Answer look;
    look.fill = [&](QDialog* d) {
        QListWidget* list = d->findChild<QListWidget*>("ShowlistWidget");
        listed.clear();
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        current = list->currentItem() ? list->currentItem()->text() : "<none>";
        // Clearing the current row makes OK compute nothing, so both dialogs run on the same
        // unchanged data.
        if (!keep) list->setCurrentRow(-1);
    };
    for (const bool sali : {false, true}) {
        SCOPED_TRACE(sali);
        ModalScript::Queue(look);
        sali ? Pg_SaliDialog(nullptr) : Pg_LigandEfficiencyDialog(nullptr);
        // Sorting puts the leading space and the capitals first, so IC50 comes before pIC50 and
        // the program's names lead the list.
        EXPECT_EQ(listed, (QStringList{" index", "Cluster", "IC50", "pIC50"}));
        EXPECT_EQ(current, "IC50");
    }

    // Only what the program made: nothing current, nothing computed.
    for (size_t obj = 0; obj < 2; ++obj) {
        g_objAttribs[obj].remove("IC50");
        g_objAttribs[obj].remove("pIC50");
    }
    PropListReset();
    PropListRebuild();
    keep = true;
    ModalScript::Queue(look);
    Pg_LigandEfficiencyDialog(nullptr);
    // With keep set, the row stays as the dialog left it, and none was current.
    EXPECT_EQ(current, "<none>");
    EXPECT_EQ(Value(0, "LigandEfficiency"), "");
}

// ---- SALI

TEST_F(RuleFilters, SaliPairsCloseNeighboursWhoseActivitiesDifferByMoreThanOne)
{
    // Nine identical molecules. Only the fingerprints and pIC50 decide the pairs.
    MakeSmilesSet(std::vector<std::string>(9, "C"));
    SetFingerprints({Range(0, 9), Range(0, 8),        // 0.9
                     Range(100, 109), Range(100, 109),  // 1.0
                     Range(200, 209), Range(200, 209),  // 1.0, difference 1.0
                     Range(300, 309), Range(300, 309),  // 1.0, but 7 is hidden
                     Range(400, 409)});
    // Object 8's "x" is not a number.
    const char* pic50[] = {"5.0", "7.0", "5.0", "6.5", "5.0", "6.0", "5.0", "8.0", "x"};
    for (int obj = 0; obj < 9; ++obj) g_objAttribs[size_t(obj)]["pIC50"] = pic50[obj];
    g_objHidden[7] = 1;
    g_objAttribs[8]["sali"] = "old";

    Pg_Sali("pIC50");

    // Each pair's members share a sali value naming their group: 0 for objects 0 and 1, and 2 for
    // objects 2 and 3. Object 1's cliff of 20.000 matches the difference of 2 over 1 - 0.9.
    EXPECT_EQ(Sali(0), "0 1.000 10.000");
    EXPECT_EQ(Sali(1), "0 0.900 20.000");
    EXPECT_EQ(Sali(2), "2 1.000 10.000");
    EXPECT_EQ(Sali(3), "2 1.000 150.000");
    // Pair 4/5 differs by exactly 1.0, not more, and pair 6/7 has a hidden member, so neither pair
    // is written.
    for (int obj : {4, 5, 6, 7}) EXPECT_EQ(Sali(obj), "  ") << obj;
    // The unreadable activity leaves the old sali value and adds no similarity or cliff.
    EXPECT_EQ(Sali(8), "old  ");
    // Regrouped by "sali".
    EXPECT_EQ(g_groupByProperty, "sali");
    // Grouping by sali keeps each pair together and the two pairs apart.
    EXPECT_EQ(g_objGroup[0], g_objGroup[1]);
    EXPECT_EQ(g_objGroup[2], g_objGroup[3]);
    EXPECT_NE(g_objGroup[0], g_objGroup[2]);
    for (const char* name : {"sali", "saliSim", "saliCliff"}) EXPECT_GE(PropListColumnOf(name), 0) << name;
}

TEST_F(RuleFilters, SaliStoppedOrWithoutFingerprintsStillRegroups)
{
    struct Case {
        const char* what;
        bool ready;
        bool stop;
        const char* second;  // object 2's values
    };
    // Every case rebuilds the set from scratch. In the stopped case, object 0's values are still
    // written but object 2's are not.
    for (const Case& c : {Case{"stopped after the first object", true, true, "  "},
                          Case{"no fingerprints", false, false, "  "}, Case{"whole", true, false, "2 1.000 10.000"}}) {
        SCOPED_TRACE(c.what);
        MakeSmilesSet(std::vector<std::string>(4, "C"));
        SetFingerprints({Range(0, 9), Range(0, 8), Range(100, 109), Range(100, 109)});
        // Only the second case clears ready. The store still holds vectors, so the flag alone must
        // keep the pass from using them.
        g_fingerprintsReady = c.ready;
        const char* pic50[] = {"5.0", "7.0", "5.0", "6.5"};
        for (int obj = 0; obj < 4; ++obj) g_objAttribs[size_t(obj)]["pIC50"] = pic50[obj];
        // Grouping starts as Cluster, so the switch to sali shows in every case, even when no
        // value was written.
        g_groupByProperty = "Cluster";
        if (c.stop) ModalScript::QueueProgressStop(1);
        Pg_Sali("pIC50");
        EXPECT_EQ(Sali(0), c.ready ? "0 1.000 10.000" : "  ");
        EXPECT_EQ(Sali(2), c.second);
        EXPECT_EQ(g_groupByProperty, "sali");
        // Regrouping leaves at least one counted group even when nothing was paired.
        EXPECT_GE(ClusterCountedGroups(), 1);
    }
}

TEST_F(RuleFilters, ResumedSaliGroupsAreTheGroupsLeft)
{
    // The first 60 records of the Bzr sample, written to a file of the fixture.
    const QString path = File("bzr.sdf", chemtest::Bzr().mid(0, 60));
    ASSERT_EQ(ObjectOpenFiles({path}), 60);
    // The fingerprints as a pass would leave them.
    FingerprintStoreClear(g_objCount);
    // Every object's fingerprint is computed here, outside any pass.
    for (int obj = 0; obj < g_objCount; ++obj) FingerprintCompute(obj);
    g_fingerprintsReady = g_fingerprintsLoaded = true;
    g_fingerprintsReload = false;

    Pg_Sali("ACTIVITY");
    // The group's short name for each object, or "-" when the object has no group.
    auto groupsOf = [] {
        QStringList out;
        for (int obj = 0; obj < g_objCount; ++obj)
            out << (g_objGroup[obj] >= 0 ? ClusterGroupAt(g_objGroup[obj])->shortName : QString("-"));
        return out;
    };
    const QStringList left = groupsOf();
    // More than two distinct names shows that some pairs were grouped.
    ASSERT_GT(QSet<QString>(left.begin(), left.end()).size(), 2);  // pairs were found

    // Closed without compaction, opened again and resumed.
    LogFileClose();
    ModalScript::ClearShown();
    // The queued Yes answers the message box shown by the reopening, so the journal is resumed.
    ModalScript::QueueButton(QMessageBox::Yes);
    ASSERT_EQ(ObjectOpenFiles({path}), 60);
    EXPECT_EQ(g_groupByProperty, "sali");
    // After resuming, every object is in the same group as before.
    EXPECT_EQ(groupsOf(), left);
}
