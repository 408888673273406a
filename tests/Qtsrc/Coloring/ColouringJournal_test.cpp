// A colouring and a committed filter survive the journal: compacted when the
// set closes, replayed when it is opened again.
#include <cmath>

#include <gtest/gtest.h>

#include "Coloring/ColoredDispOptions.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Undo/UndoHelpers.h"
#include "src/tomove/ReplayFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/JournalCompaction.h"

using namespace clustertest;

namespace {

// The one property used for everything here: the set is grouped by it, slot 0 colours by it and
// the range rule tests it.
const QString kProperty = QStringLiteral("ACTIVITY");

QString DataFile() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }

class ColouringJournal : public replaytest::Test {
protected:
    void SetUp() override
    {
        replaytest::Test::SetUp();
        MolStoreClear(1);
        // The test sets the 3D slot to 0 and Reopen sets it to -1, so the value from before the
        // test is kept here and put back in TearDown.
        m_slot3D = g_colored3DSlot;
    }
    void TearDown() override
    {
        g_colored3DSlot = m_slot3D;
        replaytest::Test::TearDown();
        MolStoreClear(0);
    }

    // A new session on bzr.sdf grouped by the activity, with its journal.
    void OpenNew()
    {
        Start(0, kProperty);
        ClusterDeleteAll();
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        // The journal is started only once the table holds all 163 records.
        StartJournal(DataFile(), kProperty);
    }
    // The set opened again, nothing of the colouring or the filter left.
    void Reopen()
    {
        // Every piece of colouring and filter state is reset after the close, so whatever matches
        // after Resume can only have come from replaying the journal.
        CloseSet(kProperty);
        g_colored3DSlot = -1;
        g_filters.clear();
        g_filterExpression.clear();
        ASSERT_EQ(ReadSdIntoTable(DataFile()), 163);
        ASSERT_EQ(Resume(), 1);
    }

    int m_slot3D = -1;
};

// Reals come back to the record's 6 significant digits.
void ExpectReal(double got, double want, const char* what)
{
    // The tolerance is relative above magnitude 1 and absolute below it: for 8.7654321 it is about
    // 4.4e-5, for 0.333333333 it is 5e-6.
    EXPECT_NEAR(got, want, 5e-6 * std::max(1.0, std::fabs(want))) << what;
}

// QColor::rgb() reports the colour as opaque, so alpha is not compared; the stop made with alpha
// 10 is checked only on red, green and blue.
void ExpectRgb(const QColor& got, const QColor& want, const char* what) { EXPECT_EQ(got.rgb(), want.rgb()) << what; }

}  // namespace

TEST_F(ColouringJournal, ColouringAndFilterComeBackFromTheCompactedJournal)
{
    OpenNew();
    ColoredDispOptions record;
    record.active[0] = true;
    record.property[0] = kProperty;
    record.color1[0] = QColor(12, 34, 56);
    record.color2[0] = QColor(200, 100, 0);
    record.colorRamp[0] = true;
    record.bins[0] = 7;
    // Both bounds carry more digits than the six that come back, which puts ExpectReal's tolerance
    // to work.
    record.vmin[0] = 5.123456789f;
    record.vmax[0] = 8.7654321f;
    record.rampStops[0] = {RampStop{0, QColor(255, 0, 0)}, RampStop{0.333333333, QColor(0, 255, 0, 10)},
                           RampStop{1, QColor(0, 0, 255)}};
    record.barColors[0] = {BarColorRange{6.0, 6.5, QColor(1, 2, 3)}};
    // Slot 2 has no ramp, so it only labels; includeFiltered is set so that flag's round trip is
    // checked as well.
    record.active[2] = true;
    record.property[2] = " Title";
    record.includeFiltered[2] = true;
    // Slot 0 is the 3D slot, so the heights snapshotted below come from it.
    g_colored3DSlot = 0;
    ColoredDispApply(&record);

    FilterRule range(1, kProperty, 0, 1, 6.25f, 8.125f);
    // The spare fields get text with a space and a percent sign, and the comparison further down
    // checks that both come back unchanged.
    range.reserved1 = "spare one";
    range.reserved2 = "spare 100%";
    const std::vector<FilterRule> rules{range, FilterRule(3, " Title", 1, 0, QString("A"))};
    const int failed = FiltersCommit(true, rules, "r1 or not r3");
    // The count must fall strictly between 10 and 150 of the 163 objects, so the filter visibly
    // splits the set.
    ASSERT_GT(failed, 10);
    ASSERT_LT(failed, 150);

    const std::vector<int> filtered(g_objFiltered, g_objFiltered + g_objCount);
    const std::vector<ObjColor> colours(g_objColor[0], g_objColor[0] + g_objCount);
    const std::vector<float> heights(g_objPropLevel, g_objPropLevel + g_objCount);
    int coloured = 0;
    for (const ObjColor& c : colours) coloured += c[3] > 0;
    // Only a snapshot in which more than ten objects are visible gives the per-object comparison
    // after the reopen something to test.
    ASSERT_GT(coloured, 10);
    ASSERT_EQ(LogCleanup(), 0);

    Reopen();
    // This is 0 again even though Reopen set it to -1.
    EXPECT_EQ(g_colored3DSlot, 0);
    for (int k : {0, 2}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g_colorOpts.active[k], record.active[k]);
        EXPECT_EQ(g_colorOpts.property[k], record.property[k]);
        ExpectRgb(g_colorOpts.color1[k], record.color1[k], "color1");
        ExpectRgb(g_colorOpts.color2[k], record.color2[k], "color2");
        EXPECT_EQ(g_colorOpts.includeFiltered[k], record.includeFiltered[k]);
        EXPECT_EQ(g_colorOpts.colorRamp[k], record.colorRamp[k]);
    }
    EXPECT_EQ(g_colorOpts.bins[0], 7);
    ExpectReal(g_colorOpts.vmin[0], record.vmin[0], "vmin");
    ExpectReal(g_colorOpts.vmax[0], record.vmax[0], "vmax");
    ASSERT_EQ(g_colorOpts.rampStops[0].size(), 3);
    for (int s = 0; s < 3; ++s) {
        ExpectReal(g_colorOpts.rampStops[0][s].pos, record.rampStops[0][s].pos, "stop");
        ExpectRgb(g_colorOpts.rampStops[0][s].color, record.rampStops[0][s].color, "stop colour");
    }
    ASSERT_EQ(g_colorOpts.barColors[0].size(), 1);
    ExpectReal(g_colorOpts.barColors[0][0].lo, 6.0, "lo");
    ExpectReal(g_colorOpts.barColors[0][0].hi, 6.5, "hi");
    ExpectRgb(g_colorOpts.barColors[0][0].color, QColor(1, 2, 3), "bar colour");
    // Slots that were never activated must not come back active.
    EXPECT_FALSE(g_colorOpts.active[1]);
    EXPECT_FALSE(g_colorOpts.active[3]);

    EXPECT_EQ(g_filterExpression, "r1 or not r3");
    ASSERT_EQ(g_filters.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const FilterRule& got = g_filters[r];
        const FilterRule& want = rules[r];
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.property, want.property);
        EXPECT_EQ(got.passUndefined, want.passUndefined);
        EXPECT_EQ(got.passInvalid, want.passInvalid);
        EXPECT_EQ(got.min, want.min);
        EXPECT_EQ(got.max, want.max);
        EXPECT_EQ(got.pattern, want.pattern);
        EXPECT_EQ(got.reserved1, want.reserved1);
        EXPECT_EQ(got.reserved2, want.reserved2);
    }

    // The per-object filter flags, slot 0 colours and heights must match the snapshot taken before
    // the close.
    EXPECT_EQ(std::vector<int>(g_objFiltered, g_objFiltered + g_objCount), filtered);
    for (int obj = 0; obj < g_objCount; ++obj) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(g_objColor[0][obj][size_t(c)], colours[size_t(obj)][size_t(c)], 1e-4) << obj << " " << c;
        EXPECT_NEAR(g_objPropLevel[obj], heights[size_t(obj)], 1e-4) << obj;
        // Slot 2's labels must equal each object's " Title" value, looked up with the name exactly
        // as written.
        EXPECT_EQ(g_objLabel[2][obj], g_objAttribs[size_t(obj)].value(" Title")) << obj;
    }
}
