// Sessions on bzr.sdf with the similarity and substring groupings and the
// group plot layout, closed without compaction and resumed from the
// journal: the resumed groups, members, positions and hidden flags are the
// ones left.
#include <functional>

#include <gtest/gtest.h>

#include "Cluster/ClusterPlotLayout.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectProps.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "src/tomove/ReplayFixture.h"
#include "support/JournalTestSupport.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

using namespace clustertest;

namespace {

const QString kProperty = QStringLiteral("ACTIVITY");

QString DataFile() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }

class ClusterRegroupingJournal : public replaytest::Test {
protected:
    void TearDown() override
    {
        FingerprintStoreClear(0);
        g_fingerprintsLoaded = g_fingerprintsReload = false;
        g_plotSavedPositions.clear();
        g_plotSavedHidden.clear();
        for (int i = 0; i < 2; ++i) g_axes[i] = AxisRecord();
        g_clusterPlotOn = false;
        MolStoreClear(0);
        replaytest::Test::TearDown();
    }

    // A new session grouped by ACTIVITY, with the objects' fingerprints.
    void OpenNew()
    {
        MolStoreClear(1);
        Start(0, kProperty);
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        StartJournal(DataFile(), kProperty);
        g_fingerprintPath = m_dir.path() + "/FingerPrints.Rfp";
        ASSERT_TRUE(FingerprintCreate(g_fingerprintPath, g_objCount));
        for (int obj = 0; obj < g_objCount; ++obj) FingerprintCompute(obj);
        FingerprintClose();
        g_fingerprintsReady = g_fingerprintsLoaded = true;
        g_fingerprintsReload = false;
    }

    // The set is opened again and its journal resumed.
    void Reopen()
    {
        CloseSet(kProperty);
        g_clusterPlotOn = false;
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        ASSERT_EQ(Resume(), 1);
    }

    QStringList Keywords() const
    {
        QStringList out;
        for (const QString& r : journaltest::ParseRecords(JournalBytes())) out << r.section(' ', 0, 0);
        return out;
    }
};

TEST_F(ClusterRegroupingJournal, ResumedSessionsGiveBackTheGroupsLeft)
{
    struct Session {
        const char* name;
        std::function<void()> edits;
    };
    const Session sessions[] = {
            {"similarity", [] { ClusterGroupBySimilarity(70); }},
            {"similarity, substring, plot and its restore",
             [] {
                 ClusterGroupBySimilarity(70);
                 ClusterGroupBySubstring(2, 2, 1, kProperty);
                 ClusterPlot(kProperty, QStringLiteral(" Title"), 1, 0, false);
                 ClusterPlotRestore();
             }},
            {"a plot that hides groups",
             [] {
                 for (int obj = 0; obj < 120; ++obj) ObjectEraseAttrib(obj, kProperty, true);
                 ClusterGroupBySimilarity(70);
                 ClusterPlot(kProperty, QStringLiteral(" Title"), 2, 0, false);
             }},
    };
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        OpenNew();
        s.edits();
        const replaytest::Snapshot live = replaytest::TakeSnapshot();
        int hidden = 0;
        for (const replaytest::GroupState& g : live.groups) hidden += g.hidden;
        if (QString(s.name).startsWith("a plot")) EXPECT_GT(hidden, 0);
        const QStringList keywords = Keywords();
        EXPECT_GE(keywords.count("OBJ_PROP"), 2 * 163);
        EXPECT_GE(keywords.count("RECLUSTER"), 2);
        Reopen();
        EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
        if (HasFailure()) break;
    }
}

}  // namespace
