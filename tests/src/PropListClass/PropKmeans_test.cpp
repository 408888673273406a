// Grouping by chosen properties with k-means: the question and its answers,
// the coordinates of each property type before standardising, the
// standardising itself, and where " KmeanP" lands.
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PropListClass/PropKmeans.h"
#include "platform/Platform.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;
using namespace clustertest;

using PropKmeans = objtest::Test;

namespace {

// The distinct " KmeanP" values: the groups k-means made.
std::set<QString> Groups()
{
    std::set<QString> values;
    for (int obj = 0; obj < g_objCount; ++obj) values.insert(g_objAttribs[size_t(obj)].value(" KmeanP"));
    return values;
}

const ModalScript::Shown* Question()
{
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::Text) return &s;
    return nullptr;
}

}  // namespace

TEST_F(PropKmeans, TheQuestionAndWhereTheResultLands)
{
    Start(95, "Cluster");
    for (int obj = 0; obj < 95; ++obj) g_objAttribs[size_t(obj)]["N"] = QString::number(obj % 7);
    for (int obj = 0; obj < 20; ++obj) g_objDeleted[obj] = 1;
    g_objHidden[20] = 1;
    g_objFiltered[21] = 1;
    PropListRebuild();

    ProjectSrand(1);
    const QString trace = CapturedStderr([] { PropListKmeans({"N"}, false); });
    EXPECT_THAT(trace.toStdString(), HasSubstr("KmeanProp:0:9 9\n"));
    const ModalScript::Shown* q = Question();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->title, "Number of Groups?");
    EXPECT_EQ(q->text, "");
    EXPECT_EQ(q->defaultText, "9");
    // Seven values in nine groups: equal values share a group, the two
    // centres left over lose their points, and the numbers used have gaps.
    QString byValue[7];
    for (int obj = 0; obj < 95; ++obj) {
        const bool live = obj > 20;  // filtered 21 included
        const QString value = g_objAttribs[size_t(obj)].value(" KmeanP", "none");
        if (!live) {
            EXPECT_EQ(value, "none") << obj;
            continue;
        }
        bool ok = false;
        EXPECT_TRUE(value.toInt(&ok) >= 0 && ok && value.toInt() < 9) << obj << " " << value.toStdString();
        if (byValue[obj % 7].isEmpty()) byValue[obj % 7] = value;
        EXPECT_EQ(value, byValue[obj % 7]) << obj;
    }
    EXPECT_EQ(std::set<QString>(byValue, byValue + 7).size(), 7u);
    EXPECT_EQ(g_groupByProperty, " KmeanP");
    EXPECT_EQ(g_propList.StateOf(" KmeanP"), 1);

    // The answers: not a number or cancelled gives n / 10, at least 1, at most n.
    struct Case {
        int n;
        bool accepted;
        const char* answer;
        int k;
    };
    for (const Case& c : {Case{30, false, "", 3}, Case{30, true, "abc", 3}, Case{30, true, "7", 7},
                          Case{30, true, "1000000000", 30}, Case{30, true, "-4", 1}, Case{5, false, "", 1},
                          Case{5, true, "0", 1}}) {
        SCOPED_TRACE(QString("%1 %2").arg(c.n).arg(c.answer).toStdString());
        Start(c.n, "Cluster");
        for (int obj = 0; obj < c.n; ++obj) g_objAttribs[size_t(obj)]["N"] = QString::number(obj);
        PropListRebuild();
        ModalScript::Answer a;
        a.accepted = c.accepted;
        a.text = c.answer;
        ModalScript::Queue(a);
        ProjectSrand(uint32_t(c.n));
        CapturedStderr([] { PropListKmeans({"N"}, false); });
        // n distinct values: k-means makes exactly the k groups asked for.
        EXPECT_EQ(int(Groups().size()), c.k);
    }

    // No property: no question, nothing written.
    Start(10, "Cluster");
    ModalScript::ClearShown();
    PropListKmeans({}, false);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    EXPECT_FALSE(g_objAttribs[0].contains(" KmeanP"));
}

TEST_F(PropKmeans, FourCloudsGiveFourGroupsAndTheSameSeedTheSameValues)
{
    // Two properties, four tight clouds far apart: object i is in cloud i % 4.
    Start(40, "Cluster");
    for (int obj = 0; obj < 40; ++obj) {
        const int cloud = obj % 4;
        g_objAttribs[size_t(obj)]["X"] = QString::number((cloud % 2) * 1000 + obj % 5);
        g_objAttribs[size_t(obj)]["Y"] = QString::number((cloud / 2) * 1000 + obj % 3);
    }
    PropListRebuild();
    QStringList runs[2];
    for (QStringList& values : runs) {
        ProjectSrand(21);
        ModalScript::QueueText("4");
        ModalScript::ClearShown();
        CapturedStderr([] { PropListKmeans({"X", "Y"}, false); });
        ASSERT_NE(Question(), nullptr);
        EXPECT_EQ(Question()->title, "Number of Groups?");
        for (int obj = 0; obj < 40; ++obj) values << g_objAttribs[size_t(obj)].value(" KmeanP");
    }
    std::set<QString> all;
    for (int cloud = 0; cloud < 4; ++cloud) {
        std::set<QString> in;
        for (int obj = cloud; obj < 40; obj += 4) in.insert(runs[0][obj]);
        EXPECT_EQ(in.size(), 1u) << cloud;  // none mixed
        all.insert(in.begin(), in.end());
    }
    EXPECT_EQ(all, (std::set<QString>{"0", "1", "2", "3"}));
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(g_groupByProperty, " KmeanP");
}

TEST_F(PropKmeans, CoordinatesBeforeStandardising)
{
    Start(6, "Cluster");
    // Object 4 is deleted and 5 hidden: their rows stay 0.
    const char* num[] = {"2", "4", nullptr, "2", "100", "-50"};
    const char* same[] = {"7", "7", "7", "7", "1", "1"};
    const char* date[] = {"2024-01-01", "2024-01-03", nullptr, "2024-01-02", "1990-01-01", nullptr};
    const char* text[] = {"xyz", "abc", "abd", "abc", "aaa", nullptr};
    const char* gap[] = {"zzz", nullptr, "mmm", "mmm", nullptr, nullptr};
    for (int obj = 0; obj < 6; ++obj) {
        auto& props = g_objAttribs[size_t(obj)];
        if (num[obj]) props["Num"] = num[obj];
        props["Same"] = same[obj];
        if (date[obj]) props["Date"] = date[obj];
        if (text[obj]) props["Text"] = text[obj];
        if (gap[obj]) props["Gap"] = gap[obj];
    }
    g_objDeleted[4] = 1;
    g_objHidden[5] = 1;
    PropListRebuild();

    const auto rows = PropListKmeansPoints({"Num", "Same", "Date", "Text", "Gap"}, false);
    ASSERT_EQ(rows.size(), 6u);
    const float day = 86400000.0f;
    const float range = 2 * day;
    const float jan1 = float(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    const std::vector<std::vector<float>> expected = {
        {1, 7, jan1 / range, 4, 4},            // "xyz" after "abd" or "mmm": + 3 edits
        {2, 7, (jan1 + range) / range, 0, 0},  // "abc" first; no Gap: first, at 0
        {-1, 7, 0, 1, 1},                      // no number, no date; "mmm" after an undefined one: 1
        {1, 7, (jan1 + day) / range, 0, 1},    // equal texts share their place
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    };
    for (size_t obj = 0; obj < rows.size(); ++obj)
        for (size_t c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(rows[obj][c], expected[obj][c]) << obj << " " << c;
}

TEST(ZScoreNormalize, ColumnsAreStandardisedUnlessConstant)
{
    std::vector<std::vector<float>> rows{{1, 5}, {3, 5}};
    ZScoreNormalize(rows);
    EXPECT_EQ(rows, (std::vector<std::vector<float>>{{-1, 5}, {1, 5}}));
    std::vector<std::vector<float>> none{{}, {}};
    ZScoreNormalize(none);
    EXPECT_EQ(none.size(), 2u);
    std::vector<std::vector<float>> empty;
    ZScoreNormalize(empty);
}
