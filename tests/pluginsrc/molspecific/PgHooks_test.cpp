// The plug-in's start-up defaults and its element colours.
#include <QVariant>

#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgOptions.h"

// gtest uses a PrintTo overload for a type, so QString values show up as quoted text in failure
// messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(PgInitDefaults, FillsTheBuiltInNamesTagsAndOptions)
{
    // Start from values the defaults must replace.
    DOptions& d = g_dOptions;
    // Every field is set away from its expected default, so the checks at the end pass only if
    // Pg_InitDefaults writes each one.
    d.fillSuperGroups = false;
    d.molDrawStyle = 6;
    d.selectionStyle = 2;
    d.gridLines = 0;
    d.sceneFlagA = false;
    d.alwaysRefresh = false;
    d.sceneFlagC = true;
    d.moleculesOverSelection = false;
    d.sceneFlagI = false;
    d.sceneFlagJ = false;
    d.colorMarksOnTop = true;
    d.colorBarsInFront = false;
    d.hideHydrogens = 0;
    d.makeRoomAfterMove = false;
    d.makeRoomOnGrow = false;
    d.makeRoomWhileMoving = true;
    d.rectangleLasso = true;
    g_opt.tagToolbar = true;
    // Stale entries here check that the names and slots are replaced, not appended to.
    g_builtinColumns = QStringList{"stale"};
    g_tagSlots[" Tags2"] = QStringList{"old"};

    Pg_InitDefaults();

    // Names are compared exactly as written, leading spaces included; "Cluster" has none, and the
    // five tag columns sit between it and " Title".
    EXPECT_EQ(g_builtinColumns, (QStringList{" Similarity", " SimScore", " FocusTime", " Index", "Cluster", " Tags1",
                                             " Tags2", " Tags3", " Tags4", " Tags5", " Title"}));
    EXPECT_EQ(g_tagProperties, (QStringList{" Tags1", " Tags2", " Tags3", " Tags4", " Tags5"}));
    // Five slots, not six, which shows that the stale " Tags2" list was reset under its own key.
    EXPECT_EQ(g_tagSlots.size(), 5);
    QStringList tenEmpty;
    for (int k = 0; k < 10; ++k) tenEmpty << QString();
    // Each tag gets ten empty strings, whatever it held before.
    for (const QString& tag : g_tagProperties) EXPECT_EQ(g_tagSlots.value(tag), tenEmpty);

    EXPECT_EQ(g_opt.toolbarProperty, " Title");
    EXPECT_EQ(g_baseGroupProp, "Cluster");
    EXPECT_EQ(g_groupByProperty, "Cluster");
    EXPECT_FALSE(g_opt.tagToolbar);

    EXPECT_FALSE(g_pgOptions.useChirality);
    EXPECT_FALSE(g_pgOptions.useAromaticity);
    EXPECT_EQ(g_pgOptions.bgColor, QColor(255, 255, 255, 255));
    EXPECT_EQ(g_pgOptions.fgColor, QColor(150, 150, 150, 255));
    EXPECT_EQ(g_pgOptions.scaffoldColor, QColor(255, 0, 0, 255));
    EXPECT_EQ(g_pgOptions.imageSize, 128);
    EXPECT_EQ(g_pgOptions.molportTimeout, 60);

    // Fields are read into QVariant when this array is built, after Pg_InitDefaults has run, so
    // bools and ints can share one table and compare by value.
    const std::tuple<const char*, QVariant, QVariant> fields[] = {
        {"fillSuperGroups", d.fillSuperGroups, true},
        {"molDrawStyle", d.molDrawStyle, 0},
        {"selectionStyle", d.selectionStyle, 0},
        {"gridLines", d.gridLines, 1},
        {"sceneFlagA", d.sceneFlagA, true},
        {"alwaysRefresh", d.alwaysRefresh, true},
        {"sceneFlagC", d.sceneFlagC, false},
        {"moleculesOverSelection", d.moleculesOverSelection, true},
        {"sceneFlagI", d.sceneFlagI, true},
        {"sceneFlagJ", d.sceneFlagJ, true},
        {"colorMarksOnTop", d.colorMarksOnTop, false},
        {"colorBarsInFront", d.colorBarsInFront, true},
        {"hideHydrogens", d.hideHydrogens, 1},
        {"makeRoomAfterMove", d.makeRoomAfterMove, true},
        {"makeRoomOnGrow", d.makeRoomOnGrow, true},
        {"makeRoomWhileMoving", d.makeRoomWhileMoving, false},
        {"rectangleLasso", d.rectangleLasso, false},
    };
    // The field name is streamed so a failure says which option kept its old value.
    for (const auto& f : fields) EXPECT_EQ(std::get<1>(f), std::get<2>(f)) << std::get<0>(f);
}

TEST(PgElementColor, TableEntriesAndNumbersOutsideIt)
{
    struct Case {
        int z;
        double r, g, b;
    };
    // Anything outside 1 to 116 (0, -1, 117, 1000) is expected to fall back to the same colour,
    // 0.07, 0.5, 0.7.
    const Case cases[] = {
        {0, 0.07, 0.5, 0.7},  {1, 1, 1, 1},       {6, 0, 0, 0},  {7, 0.05, 0.05, 1}, {8, 1, 0.05, 0.05},
        {116, 0.99, 0, 0.08}, {-1, 0.07, 0.5, 0.7}, {117, 0.07, 0.5, 0.7}, {1000, 0.07, 0.5, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const std::vector<ElementColor> colours = Pg_ElementColor(c.z);
        // Each atomic number gives exactly one colour, whether or not it is in the table.
        ASSERT_EQ(colours.size(), 1u);
        // EXPECT_EQ on doubles needs an exact match, so the table must hold these very literals.
        EXPECT_EQ(colours[0].r, c.r);
        EXPECT_EQ(colours[0].g, c.g);
        EXPECT_EQ(colours[0].b, c.b);
    }
    // Reads the table directly, apart from the lookup function, at index 53.
    EXPECT_EQ(g_elementColors[53].r, 0.58);
    EXPECT_EQ(g_elementColors[53].b, 0.58);
}
