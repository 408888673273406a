// Colouring by property: the colour of a value through the ramp and the
// bars, what a slot's recomputation touches, and the record the apply uses.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>

#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "sirelmain/SirelMain.h"
#include "src/sirelmain/WindowFixture.h"
#include "tomove/PortClass.h"

namespace {

const ObjColor kTransparent = {1, 1, 1, 0};
const ObjColor kMark = {0.25f, 0.5f, 0.75f, 1};  // a colour no computation gives

// The objects' values of "X" (null: the object lacks it) and of "Y" (the
// same values), registered and typed as the set opener leaves them.
class Colouring : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        g_port = nullptr;  // without a view the live record is the one used
        m_opacity = g_coloredOpacity;
        m_slot3D = g_colored3DSlot;
        g_coloredOpacity = 0.6f;
        g_colored3DSlot = -1;
        g_colorOpts = ColoredDispOptions();
    }
    void TearDown() override
    {
        g_coloredOpacity = m_opacity;
        g_colored3DSlot = m_slot3D;
        windowtest::Test::TearDown();
    }

    static void Values(const std::vector<const char*>& values)
    {
        g_objAttribs.clear();
        g_objAttribs.resize(values.size());
        for (size_t obj = 0; obj < values.size(); ++obj)
            if (values[obj]) {
                g_objAttribs[obj]["X"] = values[obj];
                g_objAttribs[obj]["Y"] = values[obj];
            }
        ObjectTableAlloc(int(values.size()));
        g_objCount = int(values.size());
        PropListRebuild();
    }
    static void MarkAll()
    {
        for (int k = 0; k < 4; ++k)
            for (int obj = 0; obj < g_objCount; ++obj) g_objColor[k][obj] = kMark;
        for (int obj = 0; obj < g_objCount; ++obj) g_objPropLevel[obj] = 0.5f;
    }
    // Slot k on "X" over [lo, hi] with the ramp red at 0, blue at 1.
    static void RedToBlue(int k, float lo, float hi, const QString& property = "X")
    {
        g_colorOpts.active[k] = true;
        g_colorOpts.property[k] = property;
        g_colorOpts.colorRamp[k] = true;
        g_colorOpts.vmin[k] = lo;
        g_colorOpts.vmax[k] = hi;
        g_colorOpts.rampStops[k] = {RampStop{0, Qt::red}, RampStop{1, Qt::blue}};
    }

    float m_opacity = 0;
    int m_slot3D = -1;
};

::testing::AssertionResult Near(const ObjColor& got, const ObjColor& want)
{
    for (int c = 0; c < 4; ++c)
        if (!(std::fabs(got[size_t(c)] - want[size_t(c)]) < 1e-5f))
            return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                                 << ") instead of (" << want[0] << ", " << want[1] << ", " << want[2]
                                                 << ", " << want[3] << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace

// One value per object through a record of ramp stops and bars; the colours
// are worked out by hand from the record, not from the code.
TEST_F(Colouring, TheColourOfAValue)
{
    const QColor green(0, 255, 0), yellow(255, 255, 0);
    struct Case {
        const char* name;
        float vmin, vmax;
        QVector<RampStop> stops;
        QVector<BarColorRange> bars;
        std::vector<std::pair<const char*, ObjColor>> values;
    };
    const QVector<RampStop> redBlue{{0, Qt::red}, {1, Qt::blue}};
    const Case cases[] = {
            {"worked example", 0, 10, redBlue, {},
             {{"0", {1, 0, 0, 0.6f}}, {"5", {0.5f, 0, 0.5f, 0.6f}}, {"10", {0, 0, 1, 0.6f}}, {"11", kTransparent},
              {"-1", kTransparent}, {nullptr, kTransparent}, {"text", kTransparent}}},
            {"a bar is half open", 0, 10, redBlue, {{2, 4, green}},
             {{"2", {0, 1, 0, 0.6f}}, {"3.5", {0, 1, 0, 0.6f}}, {"4", {0.6f, 0, 0.4f, 0.6f}}, {"1", {0.9f, 0, 0.1f, 0.6f}}}},
            {"a bar's low end above vmin", 0.3f, 1.3f, redBlue, {{0.7, 0.9, green}},
             {{"0.7", {0, 1, 0, 0.6f}}, {"0.9", {0.4f, 0, 0.6f, 0.6f}}}},
            {"a whole number on a bin edge", 0, 10, redBlue, {{7, 8, green}}, {{"7", {0, 1, 0, 0.6f}}}},
            {"the earlier of two bars", 0, 10, redBlue, {{1, 3, yellow}, {2, 4, green}},
             {{"2", {1, 1, 0, 0.6f}}, {"3", {0, 1, 0, 0.6f}}}},
            {"vmin equal to vmax", 3, 3, redBlue, {},
             {{"3", {1, 0, 0, 0.6f}}, {"3.5", kTransparent}, {"2", kTransparent}}},
            {"no stop: only the bars colour", 0, 10, {}, {{4, 6, green}},
             {{"2", kTransparent}, {"5", {0, 1, 0, 0.6f}}}},
            {"one stop", 0, 10, {{0.5, green}}, {}, {{"2", {0, 1, 0, 0.6f}}, {"9", {0, 1, 0, 0.6f}}}},
            {"beyond the last stop", 0, 10, {{0, Qt::red}, {0.5, green}}, {}, {{"8", {0, 1, 0, 0.6f}}}},
            {"two stops at one place", 0, 10, {{0, Qt::red}, {0, green}, {1, Qt::blue}}, {},
             {{"0", {0, 1, 0, 0.6f}}, {"10", {0, 0, 1, 0.6f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> values;
        for (const auto& v : c.values) values.push_back(v.first);
        Values(values);
        g_colorOpts = ColoredDispOptions();
        RedToBlue(0, c.vmin, c.vmax);
        g_colorOpts.rampStops[0] = c.stops;
        g_colorOpts.barColors[0] = c.bars;
        ColoredDispApplySlot(0);
        for (size_t obj = 0; obj < c.values.size(); ++obj)
            EXPECT_TRUE(Near(g_objColor[0][obj], c.values[obj].second)) << (c.values[obj].first ? c.values[obj].first : "none");
    }
}

// Deleted and hidden objects keep their colour, filtered ones follow
// "Include filtered"; the heights come from the 3D slot's property.
TEST_F(Colouring, WhatASlotTouches)
{
    Values({"0", "5", "10", "5", "5", "20"});
    g_objDeleted[1] = 1;
    g_objHidden[2] = 1;
    g_objFiltered[3] = 1;
    RedToBlue(0, 0, 10);
    g_colorOpts.includeFiltered[0] = false;
    g_colored3DSlot = 0;
    MarkAll();
    ColoredDispApplySlot(0);
    EXPECT_TRUE(Near(g_objColor[0][0], {1, 0, 0, 0.6f}));
    EXPECT_TRUE(Near(g_objColor[0][1], kMark));  // deleted
    EXPECT_TRUE(Near(g_objColor[0][2], kMark));  // hidden
    EXPECT_TRUE(Near(g_objColor[0][3], kTransparent));  // filtered out
    EXPECT_TRUE(Near(g_objColor[0][4], {0.5f, 0, 0.5f, 0.6f}));
    EXPECT_TRUE(Near(g_objColor[0][5], kTransparent));  // out of range
    const std::vector<float> heights(g_objPropLevel, g_objPropLevel + 6);
    EXPECT_EQ(heights, (std::vector<float>{0, 0, 0, 0, 0.5f, 0}));
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(Near(g_objColor[k][0], kMark)) << k;

    g_colorOpts.includeFiltered[0] = true;
    ColoredDispApplySlot(0);
    EXPECT_TRUE(Near(g_objColor[0][3], {0.5f, 0, 0.5f, 0.6f}));
    EXPECT_FLOAT_EQ(g_objPropLevel[3], 0.5f);

    // Another slot on another property leaves the heights; a slot that is
    // not the 3D slot sets none.
    RedToBlue(1, 0, 20, "Y");
    MarkAll();
    ColoredDispApplySlot(1);
    EXPECT_TRUE(Near(g_objColor[1][5], {0, 0, 1, 0.6f}));
    EXPECT_FLOAT_EQ(g_objPropLevel[4], 0.5f);
    EXPECT_FLOAT_EQ(g_objPropLevel[0], 0.5f);

    // An empty or unknown property leaves the slot as it was.
    for (const char* property : {"", "Unknown"}) {
        g_colorOpts.property[1] = property;
        g_colored3DSlot = 1;
        MarkAll();
        ColoredDispApplySlot(1);
        EXPECT_TRUE(Near(g_objColor[1][0], kMark)) << property;
        EXPECT_FLOAT_EQ(g_objPropLevel[0], 0.5f) << property;
    }
}

// The apply: slots with the ramp on and the 3D slot are computed, in slot
// order; labels of all four slots for every object; the check mark from the
// shown flags.
TEST_F(Colouring, TheApplyComputesTheRampsAndThe3DSlotAndSetsTheLabels)
{
    Values({"0", "5", "10", nullptr});
    g_objDeleted[2] = 1;
    QAction* mark = window->findChild<QAction*>("actionDisplay_colored_properties");
    ASSERT_NE(mark, nullptr);

    // Slots 0 and 3 on "X" with different ranges, 3 the 3D slot with its ramp
    // off: both computed, 3 last, so its heights stay.
    RedToBlue(0, 0, 10);
    RedToBlue(3, 0, 20);
    g_colorOpts.colorRamp[3] = false;
    g_colorOpts.active[0] = g_colorOpts.active[3] = false;
    g_colorOpts.property[1] = "Y";  // ramp off: labels only
    g_colored3DSlot = 3;
    MarkAll();
    for (int obj = 0; obj < 4; ++obj) g_objLabel[2][obj] = "stale";
    ColoredDispApply(nullptr);
    EXPECT_TRUE(g_dOptions.coloredOn);
    EXPECT_TRUE(Near(g_objColor[0][1], {0.5f, 0, 0.5f, 0.6f}));
    EXPECT_TRUE(Near(g_objColor[3][1], {0.75f, 0, 0.25f, 0.6f}));
    EXPECT_TRUE(Near(g_objColor[1][1], kMark));
    EXPECT_FLOAT_EQ(g_objPropLevel[1], 0.25f);
    EXPECT_EQ(g_objLabel[1][2], "10");  // deleted objects' labels too
    EXPECT_EQ(g_objLabel[0][1], "5");
    EXPECT_EQ(g_objLabel[0][3], "");
    EXPECT_EQ(g_objLabel[2][0], "");  // slot without a property
    EXPECT_FALSE(mark->isChecked());  // no slot shown, ramps or not

    // Only the slots with the ramp on are recomputed by the filter engine:
    // then slot 0, the last computed, gives the heights.
    ColoredDispApplySlot(0);
    EXPECT_FLOAT_EQ(g_objPropLevel[1], 0.5f);

    g_colorOpts.active[1] = true;
    g_colorOpts.colorRamp[0] = false;
    g_colored3DSlot = -1;
    MarkAll();
    ColoredDispApply(nullptr);
    EXPECT_FALSE(g_dOptions.coloredOn);
    EXPECT_TRUE(mark->isChecked());
    EXPECT_TRUE(Near(g_objColor[0][1], kMark));
}

// With a view, its record is the one used: a given record becomes it (and
// the live mirror), a null one recomputes from it.
TEST_F(Colouring, TheCurrentViewsRecordIsTheMaster)
{
    Values({"0", "5", "10"});
    PortClass view(3, 0, 0, 100, 100, nullptr);
    g_port = &view;
    ColoredDispOptions record;
    record.active[0] = true;
    record.property[0] = "X";
    record.colorRamp[0] = true;
    record.vmax[0] = 10;
    record.rampStops[0] = {RampStop{0, Qt::red}, RampStop{1, Qt::blue}};
    ColoredDispApply(&record);
    EXPECT_EQ(view.colorOpts.property[0], "X");
    EXPECT_EQ(g_colorOpts.vmax[0], 10.0f);
    EXPECT_TRUE(Near(g_objColor[0][1], {0.5f, 0, 0.5f, 0.6f}));

    // The mirror is not read: the view's record decides.
    g_colorOpts.vmax[0] = 5;
    view.colorOpts.vmax[0] = 20;
    ColoredDispApply(nullptr);
    EXPECT_TRUE(Near(g_objColor[0][1], {0.75f, 0, 0.25f, 0.6f}));
    EXPECT_EQ(g_colorOpts.vmax[0], 20.0f);
    g_port = nullptr;
}

// A filter commit recomputes the slots with the ramp on: objects the new
// rules reject lose their colour when the slot leaves them out.
TEST_F(Colouring, AFilterCommitRecolours)
{
    Values({"1", "5", "9"});
    RedToBlue(0, 0, 10);
    ColoredDispApply(nullptr);
    ASSERT_TRUE(Near(g_objColor[0][2], {0.1f, 0, 0.9f, 0.6f}));
    EXPECT_EQ(FiltersCommit(true, {FilterRule(1, "X", 0, 0, 0.0f, 6.0f)}, QString()), 1);
    EXPECT_TRUE(Near(g_objColor[0][2], kTransparent));
    EXPECT_TRUE(Near(g_objColor[0][1], {0.5f, 0, 0.5f, 0.6f}));
    g_filters.clear();
}
