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
#include "pluginsrc/Pg_RDKit/FingerprintFixture.h"
#include "support/JournalTestSupport.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

using namespace clustertest;

namespace {

const QString kProperty = QStringLiteral("ACTIVITY");

QString DataFile() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }

class ClusterRegroupingJournal : public replaytest::Test {
protected:
    // Every global the sessions set (fingerprints, saved plot positions and hidden flags, both
    // axes, the plot flag, the molecule store) goes back to empty before the base fixture tears
    // down, so each test starts from the same state.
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
        // bzr.sdf must yield 163 objects; the journal counts checked in the test are built on that
        // number.
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        StartJournal(DataFile(), kProperty);
        ASSERT_TRUE(fptest::ComputeEveryFingerprint(m_dir.path() + "/FingerPrints.Rfp"));
    }

    // The set is opened again and its journal resumed.
    void Reopen()
    {
        CloseSet(kProperty);
        // The plot flag is cleared before the set is read again, so any plot seen after the resume
        // comes from the journal and not from the closed session.
        g_clusterPlotOn = false;
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        ASSERT_EQ(Resume(), 1);
    }

    QStringList Keywords() const
    {
        QStringList out;
        // Each record's keyword is its text up to the first space, e.g. "RECLUSTER  sub_P  sub_P"
        // gives RECLUSTER.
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
                 // Objects 0 to 119 lose ACTIVITY, leaving 43 of the 163 with a value; this
                 // session is the only one that must end with at least one hidden group.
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
        // The journal must hold at least 2 × 163 = 326 property records and at least two
        // regroupings, so the resume has real edits to replay rather than a bare start.
        EXPECT_GE(keywords.count("OBJ_PROP"), 2 * 163);
        EXPECT_GE(keywords.count("RECLUSTER"), 2);
        Reopen();
        EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
        // After the first failing session the loop stops instead of reopening the next one on a
        // broken state.
        if (HasFailure()) break;
    }
}

}  // namespace

// The substring grouping cuts characters, not UTF-16 units: a cut never
// splits a character outside the basic plane, and the values and group
// names are the same after a kill and a resume.
TEST_F(ClusterRegroupingJournal, SubstringsCutWholeCharacters)
{
    const QString value = QString::fromUtf8("a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x80" "c");  // a😀b😀c
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        int kind, start, length;
        QString cut;
    };
    // Cuts count the five characters of the value: kind 2 from 1 for 2 gives the emoji and b; from
    // 3 for 9 runs past the end and keeps the last two; from 5 is past the last index and gives an
    // empty cut; kind 3 for 3 takes the last three from the right.
    const Case cases[] = {{1, 0, 2, "a" + emoji},
                          {2, 1, 2, emoji + "b"},
                          {2, 3, 9, emoji + "c"},
                          {2, 5, 1, ""},
                          {3, 0, 3, "b" + emoji + "c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut.toStdString());
        OpenNew();
        // Odd objects hold the value itself and even ones an "x" before it, so object 1, the one
        // checked, is cut from the bare value.
        for (int obj = 0; obj < g_objCount; ++obj)
            ObjectSetAttrib(obj, "Text", obj % 2 ? value : "x" + value, true, true);
        ClusterGroupBySubstring(c.kind, c.start, c.length, "Text");
        EXPECT_EQ(ObjectGetAttrib(1, " sub_Text"), c.cut);
        // An empty cut is checked only as a value; no group name is compared for it.
        if (!c.cut.isEmpty()) {
            EXPECT_EQ(G(g_objGroup[1])->shortName, c.cut);
        }
        const replaytest::Snapshot live = replaytest::TakeSnapshot();
        Reopen();
        EXPECT_EQ(replaytest::Difference(live, replaytest::TakeSnapshot()), "");
        EXPECT_EQ(ObjectGetAttrib(1, " sub_Text"), c.cut);
        if (HasFailure()) break;
    }
}
