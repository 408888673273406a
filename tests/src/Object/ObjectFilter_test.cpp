// Filter rule records and the filter engine: the rule kinds, the expression
// with its rule references, what a filtering changes and tells, and real data
// against RDKit's reading.
#include <climits>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterState.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectFilter.h"
#include "PropListClass/PropTypes.h"
#include "GraphWidget/GraphWidget.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

TEST(FilterRule, ConstructorsAndSettersGiveRulesOfTheirKind)
{
    const QDateTime from(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
    const QDateTime to(QDate(2021, 5, 6), QTime(7, 8), Qt::UTC);

    const FilterRule none;
    EXPECT_EQ(none.number, -1);
    EXPECT_TRUE(none.property.isEmpty());

    const FilterRule text(2, "P", 1, 0, "ab");
    EXPECT_EQ(text.kind, 0);
    EXPECT_EQ(text.number, 2);
    EXPECT_EQ(text.pattern, "ab");
    EXPECT_EQ(text.passUndefined, 1);
    EXPECT_EQ(text.min, 0.0f);

    const FilterRule range(3, "N", 0, 1, 1.5f, 4.0f);
    EXPECT_EQ(range.kind, 1);
    EXPECT_EQ(range.passInvalid, 1);
    EXPECT_EQ(range.max, 4.0f);

    const FilterRule dates(4, "D", 0, 0, from, to);
    EXPECT_EQ(dates.kind, 2);
    EXPECT_EQ(dates.from, from);
    EXPECT_EQ(dates.to, to);

    FilterRule rule = range;  // copies every field
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.min, 1.5f);

    rule.SetText("T", 1, 1, "x.*");
    EXPECT_EQ(rule.kind, 0);
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.property, "T");
    EXPECT_EQ(rule.min, 0.0f);
    EXPECT_EQ(rule.max, 0.0f);

    rule.SetDates("D", 0, 1, from, to);
    EXPECT_EQ(rule.kind, 2);
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.to, to);
    EXPECT_EQ(rule.max, 0.0f);

    rule.SetRange("N", 1, 0, -2.0f, 9.0f);
    EXPECT_EQ(rule.kind, 1);
    EXPECT_EQ(rule.number, 3);
    EXPECT_TRUE(rule.from.isNull());
    EXPECT_EQ(rule.min, -2.0f);

    rule.SetMinMax(0.5f, 0.75f);
    EXPECT_EQ(rule.kind, 1);
    EXPECT_EQ(rule.property, "N");
    EXPECT_EQ(rule.min, 0.5f);
    EXPECT_EQ(rule.max, 0.75f);
}

// ---------------------------------------------------------------- the engine

namespace {

using namespace clustertest;
using objtest::Group;

class ObjectFilters : public objtest::Test {
protected:
    // Objects 0..6: N numeric (1.5, 3, "x", none, 1.5, 1.5, 2), T text
    // ("xABy", "a b", "ab", none, .., .., none), D dates; 4 is deleted and 5
    // hidden, both filtered out beforehand.
    void SetUp() override
    {
        objtest::Test::SetUp();
        Start(7, "Cluster");
        const char* n[] = {"1.5", "3", "x", nullptr, "1.5", "1.5", "2"};
        const char* t[] = {"xABy", "a b", "ab", nullptr, "ab", "ab", nullptr};
        const char* d[] = {"2024-01-15T10:30:00", "2024-01-15T10:30:01", "2024-01-15", nullptr, nullptr, nullptr,
                           nullptr};
        for (int obj = 0; obj < 7; ++obj) {
            auto& props = g_objAttribs[size_t(obj)];
            if (n[obj]) props["N"] = n[obj];
            if (t[obj]) props["T"] = t[obj];
            if (d[obj]) props["D"] = d[obj];
        }
        g_objDeleted[4] = 1;
        g_objHidden[5] = 1;
        PropListRebuild();
        Preset();
    }
    static void Preset()
    {
        for (int obj = 0; obj < 7; ++obj) g_objFiltered[obj] = obj == 4 || obj == 5;
    }
    static QString Flags()
    {
        QString s;
        for (int obj = 0; obj < 7; ++obj) s += QString::number(g_objFiltered[obj]);
        return s;
    }
};

FilterRule Range(int number, int passUndefined, int passInvalid)
{
    return FilterRule(number, "N", passUndefined, passInvalid, 1.0f, 2.0f);
}
FilterRule Text(int number, const QString& pattern) { return FilterRule(number, "T", 0, 0, pattern); }
QDateTime At(int seconds) { return QDateTime(QDate(2024, 1, 15), QTime(10, 30, seconds), Qt::UTC); }

}  // namespace

// Flags and counts over the fixture: the rule kinds, passUndefined and
// passInvalid, the combinations and references; deleted and hidden objects
// keep their flags whenever there are rules.
TEST_F(ObjectFilters, RulesAndExpressions)
{
    std::vector<FilterRule> twelve;
    for (int k = 1; k <= 11; ++k) twelve.push_back(Text(k, "never"));
    twelve.push_back(Range(12, 0, 0));
    struct Case {
        const char* what;
        std::vector<FilterRule> rules;
        QString expression;
        QString flags;
    };
    const Case cases[] = {
        {"no rules", {}, "", "0000000"},
        {"range, nothing passes", {Range(1, 0, 0)}, "", "0111110"},
        {"range, undefined passes", {Range(1, 1, 0)}, "", "0110110"},
        {"range, invalid passes", {Range(1, 0, 1)}, "", "0101110"},
        {"range, both pass", {Range(1, 1, 1)}, "", "0100110"},
        {"dates from = to", {FilterRule(1, "D", 0, 0, At(0), At(0))}, "", "0111111"},
        {"text anywhere, any case", {Text(1, "ab")}, "", "0101111"},
        {"all rules", {Range(1, 0, 0), Text(2, "ab")}, "", "0111111"},
        {"and", {Range(1, 0, 0), Text(2, "ab")}, "r1 and r2", "0111111"},
        {"and without blanks", {Range(1, 0, 0), Text(2, "ab")}, "(r1)and(r2)", "0111111"},
        {"and after a reference", {Range(1, 0, 0), Text(2, "ab")}, "r1and r2", "0111111"},
        {"floor", {Range(1, 0, 0), Text(2, "ab")}, "floor(r1) and r2", "0111111"},
        {"or not", {Range(1, 0, 0), Text(2, "ab")}, "r1 or not r2", "0010110"},
        {"a rule of twelve", twelve, "r12", "0111110"},
        {"positions answer for rules without number", {Range(-1, 0, 0), Text(-1, "ab")}, "r2", "0101111"},
        {"0.5 does not pass", {Range(1, 1, 1)}, "r1 / 2", "1111111"},
        {"NaN passes", {Range(1, 0, 0)}, "sqrt(-1) + r1", "0000110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preset();
        std::vector<FilterRule> rules = c.rules;
        const int failed = ObjectApplyFilters(rules, c.expression);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(failed, c.rules.empty() ? 0 : c.flags.left(4).count('1') + (c.flags[6] == '1'));
    }
}

TEST_F(ObjectFilters, ExpressionChecks)
{
    {
        SCOPED_TRACE("an expression that does not parse changes nothing");
        std::vector<FilterRule> rules{Range(1, 0, 0)};
        ModalScript::ClearShown();
        EXPECT_EQ(ObjectApplyFilters(rules, "r1 and ("), 0);
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Invalid Formula"});
        EXPECT_EQ(Flags(), "0000110");
        EXPECT_FALSE(g_dOptions.filterOn);
    }
    {
        SCOPED_TRACE("an invalid pattern matches everything");
        std::vector<FilterRule> rules{Text(1, "(")};
        EXPECT_EQ(ObjectApplyFilters(rules, ""), 2);  // 3 and 6 have no T
        EXPECT_EQ(rules[0].pattern, ".*");
        EXPECT_EQ(Flags(), "0001111");
    }
    {
        SCOPED_TRACE("references name the rules' own numbers after a removal");
        std::vector<FilterRule> rules{Range(2, 0, 0), Text(3, "ab")};
        EXPECT_TRUE(FilterCheckExpression("r2 and r3", rules));
        EXPECT_FALSE(FilterCheckExpression("r1 and r2", rules));
        EXPECT_EQ(ObjectApplyFilters(rules, "r3"), 3);
        EXPECT_EQ(Flags(), "0101111");
        ModalScript::ClearShown();
        Preset();
        EXPECT_EQ(ObjectApplyFilters(rules, "r1 and r2"), 0);
        EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Invalid Formula"});
        EXPECT_EQ(Flags(), "0000110");
    }
    const std::vector<FilterRule> two{Range(1, 0, 0), Text(2, "ab")};
    for (const char* accepted : {"r1 and not error", "floor(r1) and r2", "r1 or r2 and (r1 >= r2)"})
        EXPECT_TRUE(FilterCheckExpression(accepted, two)) << accepted;
    for (const char* refused : {"r1 and", "r3", "r1 or r10", "r99999999999"})
        EXPECT_FALSE(FilterCheckExpression(refused, two)) << refused;

    // Values: truncated toward zero, NaN and huge values pass without an
    // out-of-range conversion.
    const std::vector<std::vector<unsigned char>> results{{1, 0}, {0, 1}};
    const std::pair<const char*, int> values[] = {{"2.7", 2},     {"-2.7", -2}, {"r1 / 2", 0},
                                                  {"1e300", INT_MAX}, {"0 / 0", 1}, {"r1 + 10 * r2", 1}};
    for (const auto& v : values) EXPECT_EQ(FilterEvalExpression(v.first, two, results, 0), v.second) << v.first;
    EXPECT_EQ(FilterEvalExpression("r1 + 10 * r2", two, results, 1), 10);
}

// The objects of the points a plot curve keeps as not filtered out (its x is
// the object's place in the list the curve was made from).
static QString Unfiltered(const plotCurve* curve)
{
    QStringList out;
    for (size_t i = 0; i < curve->unfilteredSeries.size(); ++i)
        out << QString::number(curve->unfilteredSeries.sample(i).x());
    return out.join(',');
}

// Every filtering leaves the types stale, flags for a recount only the groups
// of objects whose flag changed, and tells the plots, the colouring and the
// group plot.
TEST_F(ObjectFilters, WhatAFilteringChangesAndTells)
{
    ClusterClass* a = Group("A", {0, 1});
    ClusterClass* b = Group("B", {2, 6});
    std::vector<FilterRule> rules{Range(1, 1, 1)};
    ASSERT_EQ(g_propList.GetType("T", false), PROP_ALPHANUM);
    a->countsDirty = b->countsDirty = false;
    // The open plot windows are told through the main window.
    SirelMain window;
    GraphWidget* plot = graphtest::PlotWithCurve(&window, {0, 1, 2, 3, 4, 5, 6});
    window.plotWindows.append(plot);
    const plotCurve* curve = plot->canvas()->curves.first();
    // Which colouring slots a filtering recomputed: their marks are gone.
    auto mark = [] {
        for (int k = 0; k < 4; ++k)
            for (int obj = 0; obj < 7; ++obj) g_objColor[k][obj] = {0.25f, 0.25f, 0.25f, 1.0f};
    };
    auto recoloured = [] {
        QString s;
        for (int k = 0; k < 4; ++k) s += g_objColor[k][0][3] != 1.0f ? '1' : '0';
        return s;
    };
    for (int k = 0; k < 4; ++k) {
        g_colorOpts.property[k] = "N";
        g_colorOpts.vmax[k] = 10;
    }
    mark();
    EXPECT_EQ(ObjectApplyFilters(rules, ""), 1);
    EXPECT_EQ(Flags(), "0100110");
    EXPECT_TRUE(a->countsDirty);
    EXPECT_FALSE(b->countsDirty);
    EXPECT_EQ(g_propList.CachedType("T"), PROP_TYPE_UNKNOWN);
    EXPECT_EQ(g_propList.GetType("T", false), PROP_ALPHANUM);
    EXPECT_EQ(Unfiltered(curve), "0,2,3,6");  // the plot rebuilt its series
    EXPECT_TRUE(g_plotSavedPositions.empty());  // no group plot laid out
    EXPECT_EQ(recoloured(), "0000");
    EXPECT_TRUE(g_dOptions.filterOn);

    // Object 3 has no group; the colour ramps and the group plot follow.
    a->countsDirty = false;
    g_dOptions.rampExcludeFiltered = true;
    g_colorOpts.colorRamp[1] = true;
    g_colored3DSlot = 3;
    g_clusterPlotOn = true;
    g_dOptions.plotXProperty = "X";
    g_dOptions.plotYProperty = "Y";
    g_dOptions.plotXMode = 1;
    g_dOptions.plotYMode = 2;
    for (int obj = 0; obj < 7; ++obj) {
        g_objAttribs[size_t(obj)]["X"] = QString::number(obj);
        g_objAttribs[size_t(obj)]["Y"] = QString::number(10 - obj);
    }
    const AxisRecord axes[2] = {g_axes[0], g_axes[1]};
    g_camera.fitRequest = 0;
    b->SetHidden(true, false);
    mark();
    rules = {Range(1, 0, 1)};
    EXPECT_EQ(ObjectApplyFilters(rules, ""), 2);
    EXPECT_FALSE(b->hidden);  // shown again first, and plotted by its values
    EXPECT_FALSE(a->countsDirty);
    EXPECT_EQ(Unfiltered(curve), "0,2,5,6");
    // The group plot is laid out again by its properties and modes, without a fit.
    EXPECT_EQ(g_plotSavedPositions.size(), size_t(g_clusterCount));
    EXPECT_EQ(g_axes[0].name, "X");
    EXPECT_EQ(g_axes[1].name, "Y");
    EXPECT_EQ(b->plotX, 4);  // the mean of 2 and 6
    EXPECT_EQ(b->plotY, 8);  // the greatest of 8 and 4
    EXPECT_EQ(g_camera.fitRequest, 0);
    g_plotSavedPositions.clear();
    EXPECT_EQ(recoloured(), "0101");
    EXPECT_TRUE(g_dOptions.filterOn);
    // Without rules the plots show every point again and the colouring
    // follows; the group plot is not laid out again.
    mark();
    rules.clear();
    EXPECT_EQ(ObjectApplyFilters(rules, ""), 0);
    EXPECT_EQ(Unfiltered(curve), "0,1,2,3,4,5,6");
    EXPECT_TRUE(g_plotSavedPositions.empty());
    EXPECT_EQ(recoloured(), "0101");
    g_clusterPlotOn = false;
    g_axes[0] = axes[0];
    g_axes[1] = axes[1];
    g_plotSavedHidden.clear();
}

// first_200 of rdkit-data, opened from a copy: a numeric rule on AMW and a
// text rule on ISM filter exactly what RDKit's Python reading says.
TEST_F(ObjectFilters, RealDataAsRdkitReadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/first_200.props.sdf";
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Data/NCI/first_200.props.sdf"), path));
    QByteArray out;
    QString error;
    ASSERT_TRUE(RunOracle("tests/src/Object/filter_oracle.py", {path}, out, &error)) << error.toStdString();
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();
    auto indices = [&](const char* key) {
        std::vector<int> v;
        for (const QJsonValue& x : oracle[key].toArray()) v.push_back(x.toInt());
        return v;
    };
    ASSERT_EQ(ReadSdIntoTable(path), 200);
    auto filtered = [] {
        std::vector<int> v;
        for (int obj = 0; obj < g_objCount; ++obj)
            if (g_objFiltered[obj]) v.push_back(obj);
        return v;
    };
    std::vector<FilterRule> rules{FilterRule(1, "AMW", 0, 0, 200.0f, 300.0f)};
    ObjectApplyFilters(rules, "");
    EXPECT_EQ(filtered(), indices("outside"));

    rules = {FilterRule(1, "ISM", 0, 0, QString("cl"))};
    ObjectApplyFilters(rules, "");
    std::vector<int> kept;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (!g_objFiltered[obj]) kept.push_back(obj);
    EXPECT_EQ(kept, indices("withCl"));
    EXPECT_FALSE(kept.empty());
}
