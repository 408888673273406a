// The tools that write a value per object (descriptors, the search bar's
// Select, the k-means and SOM classifications, Murcko scaffolds, the
// substring and similarity groupings, a formula column, ligand efficiency,
// SALI, canonical SMILES), run on bzr.sdf with the journal open: each run is
// one undo step, live and after a resume, and a run killed part way resumes
// as the session was before it.
#include <functional>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QThreadPool>

#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/Descriptors.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "Pg_RDKit/RuleFilters.h"
#include "Pg_RDKit/Scaffolds.h"
#include "PropListClass/PropKmeans.h"
#include "ReplayFixture.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "molspecific/PgClassify.h"
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/JournalReader.h"

using namespace clustertest;

namespace {

const QString kProperty = QStringLiteral("ACTIVITY");

QString DataFile() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }

struct Tool {
    const char* name;
    std::function<void(const QString& folder)> run;
};

// The largest regular group of the grouping shown.
int Largest()
{
    int best = -1;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (g && !g->isSuper && g->memberCount > 0 && (best < 0 || g->memberCount > G(best)->memberCount)) best = id;
    }
    return best;
}

const std::vector<Tool>& Tools()
{
    static const std::vector<Tool> tools = {
        {"descriptors", [](const QString& folder) { DescriptorBatchRun(folder + "/desc.csv", 1 << 2, true); }},
        {"search select", [](const QString&) { ObjectSearchWord("7.", kProperty, false, false); }},
        {"k-means on fingerprints",
         [](const QString&) {
             ModalScript::QueueText("6");
             Pg_KmeanFinger();
         }},
        {"k-means on properties",
         [](const QString&) {
             ModalScript::QueueText("5");
             PropListKmeans({kProperty}, false);
         }},
        {"k-means on properties and fingerprints",
         [](const QString&) {
             ModalScript::QueueText("5");
             KmeanPropFinger({kProperty, " FINGERPRINT"}, 1.0f);
         }},
        {"SOM", [](const QString&) { Pg_SomClassify(); }},
        {"Murcko", [](const QString&) { Pg_MurckoGroups(); }},
        {"substring", [](const QString&) { ClusterGroupBySubstring(1, 0, 1, kProperty); }},
        {"substring in a group", [](const QString&) { ClusterSplitBySubstring(Largest(), 3, 0, 1, kProperty); }},
        {"similarity", [](const QString&) { ClusterGroupBySimilarity(70); }},
        {"similarity in a group", [](const QString&) { ClusterSplitBySimilarity(Largest(), 60); }},
        {"formula column",
         [](const QString&) {
             SpreadSheetFormulaDlg dialog(PropListNames(true), nullptr);
             dialog.DestlineEdit->setEditText("Twice");
             dialog.FormulalineEdit->setText("$ACTIVITY$*2");
             dialog.accept();
         }},
        {"ligand efficiency", [](const QString&) { ObjLigandEfficiency(0.0019858775f, kProperty, 1.0f); }},
        {"SALI", [](const QString&) { Pg_Sali(kProperty); }},
        {"canonical SMILES", [](const QString&) { Pg_CanonicalSmiles(); }},
    };
    return tools;
}

// The values of every object, without the super-group path columns a
// sub-grouping writes and its undo leaves marked.
replaytest::Snapshot Values()
{
    replaytest::Snapshot s;
    for (int obj = 0; obj < g_objCount; ++obj) {
        QMap<QString, QString> values = g_objAttribs[size_t(obj)];
        for (const QString& name : values.keys())
            if (name.startsWith("SUPERCLUSTER_")) values.remove(name);
        s.properties.push_back(values);
    }
    s.protect = s.deleted = s.group = s.hidden = std::vector<int>(s.properties.size(), 0);
    return s;
}

// The groups as the scene shows them: super groups fitted around what they hold.
replaytest::Snapshot Settled()
{
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)) G(id)->changed = G(id)->isSuper;
    ClusterFitChangedSupers(false);
    return replaytest::TakeSnapshot();
}

// The groups as Settled() has them, with the values as Values() has them.
replaytest::Snapshot SettledGroups()
{
    replaytest::Snapshot s = Settled();
    s.properties = Values().properties;
    return s;
}

// Where each record of the journal from byte `from` on begins, and the
// journal's end.
std::vector<qint64> RecordStarts(const QByteArray& journal, qint64 from)
{
    QBuffer buffer;
    buffer.setData(journal);
    buffer.open(QIODevice::ReadOnly);
    JournalReader reader(&buffer, false);
    reader.ReadHeader();
    JournalRecord r;
    std::vector<qint64> starts;
    while (reader.Next(r))
        if (r.start >= from) starts.push_back(r.start);
    starts.push_back(journal.size());
    return starts;
}

class JournalCommands : public replaytest::Test {
protected:
    void SetUp() override
    {
        replaytest::Test::SetUp();
        m_threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(2);
    }
    void TearDown() override
    {
        ReleaseScaffoldState();
        FingerprintStoreClear(0);
        g_fingerprintsLoaded = g_fingerprintsReload = false;
        MolStoreClear(0);
        g_dataFile.clear();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
        replaytest::Test::TearDown();
    }
    static void ReleaseScaffoldState()
    {
        for (ScaffEntry* e : g_scaffoldLists) ScaffListDelete(e);
        g_scaffoldLists.clear();
        g_molScaffoldLists.clear();
        g_scaffoldGrouping.clear();
    }

    // A new session grouped by ACTIVITY, with the objects' fingerprints, and
    // one user edit.
    void OpenNew()
    {
        ReleaseScaffoldState();
        MolStoreClear(1);
        Start(0, kProperty);
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        g_dataFile = m_dir.path() + "/bzr.sdf";
        StartJournal(DataFile(), kProperty);
        ASSERT_TRUE(fptest::ComputeEveryFingerprint(m_dir.path() + "/FingerPrints.Rfp"));
        ObjectSetAttrib(3, "Note", "edited", true, true);
        ModalScript::ClearShown();
    }

    // The set is opened again (a new process after a kill) and its journal resumed.
    void Reopen()
    {
        ReleaseScaffoldState();
        CloseSet(kProperty);
        MolStoreClear(1);
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        ModalScript::ClearShown();
        ASSERT_EQ(Resume(), 1);
    }

    // The tool, in the grouping it leaves shown, where undo takes back its
    // run, its regrouping included.
    void Run(const Tool& tool) { CapturedStdout([&] { tool.run(m_out.path()); }); }

    int m_threads = 0;
    // Outside the data folder, which no output may replace.
    QTemporaryDir m_out;
};

}  // namespace

// [edit, tool] then Undo, Redo and kills with a resume in between, in the
// orders a user meets them: an Undo takes back the tool's values and leaves
// the edit; a Redo gives back the values and groups the run made, its
// regrouping and what it did in the grouping it made; the session killed
// then resumes as it was.
TEST_F(JournalCommands, EachRunIsOneUndoStepLiveAndAfterAResume)
{
    // U: Undo, R: Redo, K: kill and resume.
    const char* const sequences[] = {"U", "UR", "KU", "KUR", "UKR"};
    for (const Tool& tool : Tools()) {
        for (const std::string steps : sequences) {
            SCOPED_TRACE(std::string(tool.name) + ", " + steps);
            OpenNew();
            const auto before = Values();
            const replaytest::Snapshot unmade = SettledGroups();
            Run(tool);
            const auto after = Values();
            const replaytest::Snapshot made = Settled();
            ASSERT_NE(replaytest::Difference(after, before), "");  // the tool wrote values
            for (char step : steps) {
                if (step == 'K') Reopen();
                if (step == 'U') UndoGroupUndo();
                if (step == 'R') UndoGroupRedo();
            }
            EXPECT_EQ(ObjectGetAttrib(3, "Note"), "edited");
            if (steps.back() == 'U') {
                EXPECT_EQ(replaytest::Difference(Values(), before), "");
                EXPECT_EQ(replaytest::Difference(SettledGroups(), unmade), "");
            } else {
                EXPECT_EQ(replaytest::Difference(Values(), after), "");
                EXPECT_EQ(replaytest::Difference(Settled(), made), "");
            }
            const replaytest::Snapshot live = Settled();
            Reopen();
            EXPECT_EQ(replaytest::Difference(live, Settled()), "");
            if (HasFailure()) return;
        }
    }
}

// Each run killed after its first record, a middle one, and all but its
// last (or inside that one) resumes as the session was before the run, cut
// back to there, and the session goes on from it; the whole run resumes as
// after it.
TEST_F(JournalCommands, ARunKilledPartWayResumesAsBeforeIt)
{
    // The message names the command.
    auto droppedShown = [] {
        return ModalScript::ShownTexts().filter("was interrupted before it finished and has been dropped").size();
    };
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        OpenNew();
        const replaytest::Snapshot before = Settled();
        const QByteArray start = JournalBytes();
        CapturedStdout([&] { tool.run(m_out.path()); });
        const replaytest::Snapshot after = Settled();
        const QByteArray journal = JournalBytes();
        const std::vector<qint64> starts = RecordStarts(journal, start.size());
        const size_t records = starts.size() - 1;
        ASSERT_GE(records, 3u);

        LogFileClose();
        Reopen();
        EXPECT_EQ(replaytest::Difference(after, Settled()), "");

        const size_t last = records - 1;  // its index
        struct Cut {
            const char* what;
            qint64 at;
        };
        const Cut cuts[] = {{"after the first record", starts[1]},
                            {"after a middle record", starts[records / 2]},
                            {"before the last record", starts[last]},
                            {"inside the last record", starts[last] + (starts[last + 1] - starts[last]) / 2}};
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(cut.what);
            LogFileClose();
            WriteJournal(journal.left(int(cut.at)));
            Reopen();
            EXPECT_EQ(replaytest::Difference(before, Settled()), "");
            EXPECT_EQ(droppedShown(), 1);
            EXPECT_TRUE(JournalBytes() == start) << JournalBytes().size() << " bytes, not " << start.size();
            // The session goes on, is killed and resumes with its new edit.
            ObjectSetAttrib(7, "Note", "after the resume", true, true);
            const replaytest::Snapshot goneOn = Settled();
            Reopen();
            EXPECT_EQ(replaytest::Difference(goneOn, Settled()), "");
            EXPECT_EQ(droppedShown(), 0);
            if (HasFailure()) return;
        }
    }
}
