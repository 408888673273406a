// The classification commands on fingerprints read from a real fingerprint
// file: the prompts and their answers, the rows handed to k-means (checked
// by running the classifier on the rows the test expects, from the same
// seed), the results, the journal and the regrouping, the map's cells, and
// the keep-alive that lets the window paint but runs no user input.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QKeyEvent>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "KeepAlive/KeepAlive.h"
#include "Kmeans/Kmeans.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Similarity.h"
#include "PropListClass/PropKmeans.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTree.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "Preferences/Options.h"
#include "Som/SomClass.h"
#include "molspecific/PgClassify.h"
#include "molspecific/PgMenu.h"
#include "platform/Platform.h"
#include "pluginsrc/molspecific/ClassifyFixture.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"

using ::testing::HasSubstr;

namespace {

using Bits = std::vector<int>;

// n fingerprints of 60 random bits each.
std::vector<Bits> RandomBits(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Bits> out(static_cast<size_t>(n));
    for (Bits& b : out) {
        std::set<int> on;
        while (on.size() < 60) on.insert(int(random() % 1024));
        b.assign(on.begin(), on.end());
    }
    return out;
}

// Two far-apart patterns, objects below half on the first, each with one
// bit of its own.
std::vector<Bits> TwoPatterns(int n)
{
    std::vector<Bits> out;
    for (int i = 0; i < n; ++i) {
        Bits b;
        const int base = i < n / 2 ? 0 : 500;
        for (int k = 0; k < 100; ++k) b.push_back(base + k);
        b.push_back(200 + i);
        out.push_back(b);
    }
    return out;
}

QString Kmean(int obj) { return ObjectGetAttrib(obj, " Kmean"); }
QString KmeanP(int obj) { return ObjectGetAttrib(obj, " KmeanP"); }

// What KmeansPlusPlus gives on the rows from the seed, by object.
std::map<int, int> Classified(const std::vector<float>& rows, const std::vector<int>& objects, int d, int k,
                              uint32_t seed)
{
    const int n = int(objects.size());
    std::vector<int> cluster(static_cast<size_t>(n));
    ProjectSrand(seed);
    KmeansPlusPlus(n, k, d, rows.data(), 2, nullptr, cluster.data());
    std::map<int, int> out;
    for (int r = 0; r < n; ++r) out[objects[size_t(r)]] = cluster[size_t(r)];
    return out;
}

// The fingerprint command's result as the test works it out.
std::map<int, int> ExpectedKmean(int k, uint32_t seed)
{
    std::vector<float> rows;
    std::vector<int> indices;
    const int d = FingerprintFeatures(rows, indices, 1.0f);
    return Classified(rows, indices, d, k, seed);
}

const ModalScript::Shown* LastPrompt()
{
    const auto& log = ModalScript::ShownLog();
    for (int i = log.size() - 1; i >= 0; --i)
        if (log[i].kind == ModalScript::Kind::Text) return &log[i];
    return nullptr;
}

int CountedGroups()
{
    int groups = 0;
    for (int g = 0; g < g_clusterCount; ++g)
        if (const ClusterClass* c = ClusterGroupAt(g); c && c->memberCount > 0) ++groups;
    return groups;
}

class PgClassify : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        journaltest::OpenJournal();
        ModalScript::ClearShown();
    }
    QTreeView* View(QDialog* d, const char* name) { return d->findChild<QTreeView*>(QLatin1String(name)); }
    // Moves the named entries of the chooser's left list to its right one.
    ModalScript::Answer Choose(const QStringList& names)
    {
        ModalScript::Answer a;
        a.fill = [this, names](QDialog* d) {
            QTreeView* left = View(d, "ShowtreeView");
            left->clearSelection();
            QAbstractItemModel* model = left->model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (names.contains(model->index(row, 0).data().toString()))
                    left->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select);
            d->findChild<QPushButton*>(QStringLiteral("ToHidepushButton"))->click();
        };
        return a;
    }

    fptest::DataDir dir;
};

}  // namespace

TEST_F(PgClassify, KmeanFingerAsksForTheClusterCountAndLimitsIt)
{
    struct Case {
        int n;
        const char* answer;  // null: cancelled
        int k;
    } cases[] = {{95, nullptr, 10}, {9, nullptr, 1},          {95, "abc", 10},  {95, "7", 7},
                 {95, "0", 1},      {95, "-5", 1},            {95, "1000000000", 95}};
    uint32_t seed = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << (c.answer ? c.answer : "cancel"));
        classifytest::MakeFingerprintSet(dir, RandomBits(c.n, unsigned(c.n)));
        if (c.answer)
            ModalScript::QueueText(c.answer);
        else
            ModalScript::QueueCancel();
        ModalScript::ClearShown();
        ProjectSrand(++seed);
        Pg_KmeanFinger();
        const ModalScript::Shown* prompt = LastPrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->title, "Kmean");
        EXPECT_EQ(prompt->text, "Please enter the number of clusters:");
        EXPECT_EQ(prompt->defaultText, QString::number(c.n / 10 + 1));  // what a cancel gives
        const std::map<int, int> expected = ExpectedKmean(c.k, seed);
        for (int obj = 0; obj < c.n; ++obj) EXPECT_EQ(Kmean(obj), QString::number(expected.at(obj))) << obj;
    }
}

TEST_F(PgClassify, KmeanFingerSplitsTwoPatternsJournalsAndRegroups)
{
    classifytest::MakeFingerprintSet(dir, TwoPatterns(40));
    journaltest::JournalMark();
    ModalScript::QueueText("2");
    Pg_KmeanFinger();
    const QString first = Kmean(0), second = Kmean(20);
    EXPECT_NE(first, second);
    EXPECT_TRUE((first == "0" && second == "1") || (first == "1" && second == "0"));
    for (int obj = 0; obj < 40; ++obj) EXPECT_EQ(Kmean(obj), obj < 20 ? first : second) << obj;
    int journalled = 0;
    for (const QString& r : journaltest::JournalRecords()) journalled += r.startsWith("OBJ_PROP  Kmean ") ? 1 : 0;
    EXPECT_EQ(journalled, 40);
    EXPECT_TRUE(g_propList.IsRegistered(" Kmean"));
    EXPECT_EQ(g_groupByProperty, " Kmean");
    EXPECT_EQ(CountedGroups(), 2);

    // Not ready, or no fingerprint at all: no prompt, nothing written (the
    // property k-means classifies the table's objects, fingerprints or not).
    for (const bool ready : {false, true}) {
        classifytest::MakeFingerprintSet(dir, TwoPatterns(10), ready ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                                                     : std::vector<int>{});
        g_fingerprintsReady = ready;
        ModalScript::ClearShown();
        Pg_KmeanFinger();
        Pg_SomClassify();
        if (!ready) KmeanPropFinger({" FINGERPRINT"}, 1.0f);
        EXPECT_TRUE(ModalScript::ShownLog().isEmpty()) << ready;
        EXPECT_EQ(Kmean(0), "");
        EXPECT_EQ(ObjectGetAttrib(0, "SOM"), "");
        EXPECT_EQ(KmeanP(0), "");
    }
}

TEST_F(PgClassify, ThePropertyChooserAndTheWeightPrompt)
{
    classifytest::MakeFingerprintSet(dir, TwoPatterns(40));
    for (int obj = 0; obj < 40; ++obj) g_objAttribs[size_t(obj)]["P"] = QString::number((obj % 4) * 100 + obj % 3);
    PropListRebuild();

    // The chooser: its captions and title, " FINGERPRINT" first; Cancel does nothing.
    ModalScript::Answer look;
    QStringList left;
    look.accepted = false;
    ModalScript::Queue(look);
    ModalScript::ClearShown();
    Pg_KmeanPropDialog(window.data());
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Dialog);
    EXPECT_EQ(ModalScript::ShownLog()[0].title, "Choose properties for kmean");
    EXPECT_EQ(KmeanP(0), "");
    ModalScript::Answer captions = Choose({});
    captions.fill = [&left](QDialog* d) {
        EXPECT_EQ(d->findChild<QLabel*>("label_3")->text(), "Properties not used for kmean");
        EXPECT_EQ(d->findChild<QLabel*>("label_4")->text(), "Properties used for kmean");
        left = PropTreeLeafTitles(static_cast<PropSelectorDialog*>(d)->shownTree->children());
    };
    ModalScript::Queue(captions);
    Pg_KmeanPropDialog(window.data());
    EXPECT_EQ(left.value(0), " FINGERPRINT");
    EXPECT_TRUE(left.contains("P"));

    // Without " FINGERPRINT": the property list's own k-means and its question.
    ModalScript::Queue(Choose({"P"}));
    ModalScript::QueueText("4");
    ModalScript::ClearShown();
    Pg_KmeanPropDialog(window.data());
    ASSERT_NE(LastPrompt(), nullptr);
    EXPECT_EQ(LastPrompt()->title, "Number of Groups?");
    EXPECT_NE(KmeanP(0), "");

    // With it: the weight.  "0" and a non-number give 1, under which the
    // tiny fingerprint columns leave the four clouds of P as they are; a
    // weight of 1000 lets the two fingerprint patterns split them.
    const struct {
        const char* answer;
        bool byCloud;
    } weights[] = {{"0", true}, {"heavy", true}, {"1000", false}};
    for (const auto& w : weights) {
        SCOPED_TRACE(w.answer);
        ModalScript::Queue(Choose({" FINGERPRINT", "P"}));
        ModalScript::QueueText(w.answer);
        ModalScript::QueueText("4");
        ModalScript::ClearShown();
        ProjectSrand(9);
        Pg_KmeanPropDialog(window.data());
        const auto& log = ModalScript::ShownLog();
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log[1].title, "Fingerprints");
        EXPECT_EQ(log[1].text, "Please enter Weight for fingerprints (>0-1024)");
        EXPECT_EQ(log[1].defaultText, "70");
        EXPECT_EQ(log[2].title, "Number of Clusters?");
        std::map<int, std::set<QString>> byCloud;
        for (int obj = 0; obj < 40; ++obj) byCloud[obj % 4].insert(KmeanP(obj));
        bool oneEach = true;
        std::set<QString> values;
        for (const auto& cloud : byCloud) {
            oneEach = oneEach && cloud.second.size() == 1;
            values.insert(*cloud.second.begin());
        }
        EXPECT_EQ(oneEach && values.size() == 4, w.byCloud);
    }
}

TEST_F(PgClassify, TheRowsOfThePropertyKmeans)
{
    // Six objects: 4 deleted and 5 hidden take part with zero property
    // columns; 2 has no fingerprint.
    classifytest::MakeFingerprintSet(dir, {{1, 2}, {1, 3}, {}, {2, 3}, {1}, {3}}, {2});
    const char* text[] = {"abc", "xyz", "abd", nullptr, "zzz", "qq"};
    const char* num[] = {"2", "6", nullptr, "4", "3", "5"};
    const char* date[] = {"2024-01-01", "2024-01-03", "2024-01-02", nullptr, "2000-01-01", "2000-01-01"};
    for (int obj = 0; obj < 6; ++obj) {
        auto& p = g_objAttribs[size_t(obj)];
        if (text[obj]) p["T"] = text[obj];
        if (num[obj]) p["N"] = num[obj];
        if (date[obj]) p["D"] = date[obj];
    }
    g_objDeleted[4] = 1;
    g_objHidden[5] = 1;
    PropListRebuild();

    std::vector<float> rows;
    const float weight = 3.0f;
    const int d = KmeanPropRows({"T", " FINGERPRINT", "N", "D"}, weight, rows);
    ASSERT_EQ(d, 3 + 1024);
    // Texts in order "" (3), "abc", "abd", "xyz": 0, then +1 after the
    // undefined one, +1, +3; numbers over the range 4 (min 2, max 6; 3 has
    // none: -1); dates in milliseconds (3 has none: 0).
    const double day = 86400000.0, jan1 = 1704067200000.0;
    const std::vector<std::vector<double>> raw = {
        {1, 0.5, jan1}, {5, 1.5, jan1 + 2 * day}, {2, -1, jan1 + day}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    std::vector<std::vector<float>> expected(6, std::vector<float>(3));
    for (int obj = 0; obj < 6; ++obj)
        for (int c = 0; c < 3; ++c) expected[size_t(obj)][size_t(c)] = float(raw[size_t(obj)][size_t(c)]);
    ZScoreNormalize(expected);
    for (int obj = 0; obj < 6; ++obj)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rows[size_t(obj) * d + c], expected[size_t(obj)][size_t(c)], 1e-5) << obj << " " << c;

    // Then each object's own weighted fingerprint row; zeros without one.
    std::vector<float> features;
    std::vector<int> indices;
    ASSERT_EQ(FingerprintFeatures(features, indices, weight), 1024);
    ASSERT_EQ(indices, (std::vector<int>{0, 1, 3, 4, 5}));
    for (size_t r = 0; r < indices.size(); ++r)
        for (int j = 0; j < 1024; ++j)
            ASSERT_EQ(rows[size_t(indices[r]) * d + 3 + j], features[r * 1024 + size_t(j)]) << indices[r] << " " << j;
    for (int j = 0; j < 1024; ++j) ASSERT_EQ(rows[size_t(2) * d + 3 + j], 0.0f);

    // Only " FINGERPRINT": the weighted fingerprint rows alone.
    EXPECT_EQ(KmeanPropRows({" FINGERPRINT"}, weight, rows), 1024);
    for (size_t r = 0; r < indices.size(); ++r)
        EXPECT_TRUE(std::equal(features.begin() + long(r) * 1024, features.begin() + long(r + 1) * 1024,
                               rows.begin() + long(indices[r]) * 1024));

    // The command: the live objects get " KmeanP" from these rows, the
    // deleted and hidden ones nothing; the question offers n / 10.
    ModalScript::QueueText("2");
    ProjectSrand(4);
    KmeanPropFinger({"T", " FINGERPRINT", "N", "D"}, weight);
    KmeanPropRows({"T", " FINGERPRINT", "N", "D"}, weight, rows);
    const std::map<int, int> classes = Classified(rows, {0, 1, 2, 3, 4, 5}, d, 2, 4);
    for (int obj = 0; obj < 6; ++obj)
        EXPECT_EQ(KmeanP(obj), obj >= 4 ? QString() : QString::number(classes.at(obj))) << obj;
}

TEST_F(PgClassify, ThePropertyKmeansDefaultsAndFourClouds)
{
    // 40 objects, four tight clouds far apart, equal fingerprints: "4" gives
    // one value per cloud; the trace names the default.
    std::vector<Bits> same(40, Bits{5, 9, 700});
    classifytest::MakeFingerprintSet(dir, same);
    for (int obj = 0; obj < 40; ++obj) {
        g_objAttribs[size_t(obj)]["X"] = QString::number((obj % 4) * 1000 + obj % 5);
        g_objAttribs[size_t(obj)]["Y"] = QString::number((obj % 4 == 2 ? 500 : 0) + obj % 3);
    }
    PropListRebuild();
    ModalScript::QueueText("4");
    ModalScript::ClearShown();
    window->LogView()->clear();
    KmeanPropFinger({"X", " FINGERPRINT", "Y"}, 1.0f);
    EXPECT_THAT(window->LogView()->toPlainText().toStdString(), HasSubstr("KmeanPropFinger:0:4 4\n"));
    ASSERT_NE(LastPrompt(), nullptr);
    EXPECT_EQ(LastPrompt()->text, "");
    EXPECT_EQ(LastPrompt()->defaultText, "4");
    std::set<QString> values;
    for (int cloud = 0; cloud < 4; ++cloud) {
        std::set<QString> in;
        for (int obj = cloud; obj < 40; obj += 4) in.insert(KmeanP(obj));
        EXPECT_EQ(in.size(), 1u) << cloud;
        values.insert(*in.begin());
    }
    EXPECT_EQ(values, (std::set<QString>{"0", "1", "2", "3"}));
    EXPECT_EQ(g_groupByProperty, " KmeanP");
    EXPECT_EQ(CountedGroups(), 4);

    // Nine objects: n / 10 = 0 is raised to 1, cancelled or not.
    classifytest::MakeFingerprintSet(dir, RandomBits(9, 3));
    ModalScript::QueueCancel();
    KmeanPropFinger({" FINGERPRINT"}, 1.0f);
    EXPECT_EQ(LastPrompt()->defaultText, "0");
    for (int obj = 0; obj < 9; ++obj) EXPECT_EQ(KmeanP(obj), "0");
}

TEST_F(PgClassify, TheMapsCellsAndScores)
{
    struct Case {
        int n;
        int side;
    } cases[] = {{40, 3}, {100, 5}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        classifytest::MakeFingerprintSet(dir, RandomBits(c.n, unsigned(c.n) + 7));
        ProjectSrand(77);
        Pg_SomClassify();

        // The same map from the same seed, trained on the same rows.
        std::vector<float> rows;
        std::vector<int> indices;
        const int d = FingerprintFeatures(rows, indices, 1.0f);
        std::vector<std::vector<float>> samples;
        for (size_t r = 0; r < indices.size(); ++r)
            samples.emplace_back(rows.begin() + long(r) * d, rows.begin() + long(r + 1) * d);
        SomClass map;
        ProjectSrand(77);
        map.Build(c.side, c.side, d);
        map.Train(samples);
        for (size_t r = 0; r < indices.size(); ++r) {
            int a = -1, b = -1;
            const float s = map.BestMatchingUnit(samples[r], a, b);
            EXPECT_EQ(ObjectGetAttrib(int(r), "SOM"), QString("%1 %2").arg(a).arg(b)) << r;
            EXPECT_EQ(ObjectGetAttrib(int(r), "SOMscore"), QString::number(s, 'g', 6)) << r;
            EXPECT_TRUE(a >= 0 && a < c.side && b >= 0 && b < c.side);
        }
        EXPECT_EQ(g_groupByProperty, "SOM");
    }
    for (int obj = 0; obj < 3; ++obj) EXPECT_EQ(ObjectGetAttrib(obj, "SOM"), "0 0");

    // Identical fingerprints share a cell; the same seed gives the same cells.
    std::vector<Bits> bits = RandomBits(30, 5);
    bits[17] = bits[3];
    classifytest::MakeFingerprintSet(dir, bits);
    ProjectSrand(8);
    Pg_SomClassify();
    QStringList first;
    for (int obj = 0; obj < 30; ++obj) first << ObjectGetAttrib(obj, "SOM");
    EXPECT_EQ(first[17], first[3]);
    ProjectSrand(8);
    Pg_SomClassify();
    QStringList second;
    for (int obj = 0; obj < 30; ++obj) second << ObjectGetAttrib(obj, "SOM");
    EXPECT_EQ(first, second);
}

TEST_F(PgClassify, RowsFollowTheirObjects)
{
    // Slot 2 null and the table two objects longer than the file: those
    // objects get no cell, the others their own row's.
    std::vector<Bits> bits = TwoPatterns(12);
    classifytest::MakeFingerprintSet(dir, bits, {2}, 14);
    ProjectSrand(12);
    Pg_SomClassify();
    for (int obj : {2, 12, 13}) {
        EXPECT_EQ(ObjectGetAttrib(obj, "SOM"), "") << obj;
        EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("SOMscore")) << obj;
    }
    // Eleven rows make a side of floor(sqrt(11 / 4)) = 1: one cell for all.
    for (int obj : {0, 1, 3, 11}) EXPECT_EQ(ObjectGetAttrib(obj, "SOM"), "0 0") << obj;

    // The property k-means: zero fingerprint columns for 2, 12 and 13.
    std::vector<float> rows;
    const int d = KmeanPropRows({" FINGERPRINT"}, 1.0f, rows);
    ASSERT_EQ(rows.size(), size_t(14) * size_t(d));
    for (int obj : {2, 12, 13})
        EXPECT_TRUE(std::all_of(rows.begin() + long(obj) * d, rows.begin() + long(obj + 1) * d,
                                [](float x) { return x == 0.0f; }))
            << obj;
    EXPECT_FALSE(std::all_of(rows.begin(), rows.begin() + d, [](float x) { return x == 0.0f; }));
}

TEST_F(PgClassify, TrainingShowsItsProgressAndRunsNoUserInput)
{
    // The plug-in's own hook, watched: the status text while it runs, and a
    // key press (Shift, which the window's key handler notes) posted
    // meanwhile arrives only once the command has returned.
    Pg_ClassifyInit();
    static void (*s_real)(const char*);
    static QStringList s_shown;
    static SirelMain* s_window;
    static bool s_keyPosted;
    static int s_shiftWhileRunning;
    s_real = g_keepAliveHook;
    s_shown.clear();
    s_window = window.data();
    s_keyPosted = false;
    s_shiftWhileRunning = 0;
    g_keepAliveClock = [] { return uint32_t(0); };
    g_keepAliveHook = [](const char* text) {
        if (!s_keyPosted) {
            s_keyPosted = true;
            QCoreApplication::postEvent(s_window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
        }
        s_real(text);
        s_shown << s_window->StatusLabel(0)->text();
        s_shiftWhileRunning = std::max(s_shiftWhileRunning, g_mouse.shift);
    };
    g_mouse.shift = 0;

    classifytest::MakeFingerprintSet(dir, RandomBits(250, 2));
    Pg_SomClassify();
    // The feature rows report at rows 100 and 200, then the training.
    EXPECT_EQ(s_shown, (QStringList{"sample:100 radius:100", "sample:200 radius:200", "sample:100 radius:4",
                                    "sample:200 radius:4", "sample:100 radius:3", "sample:200 radius:3",
                                    "sample:100 radius:2", "sample:200 radius:2", "sample:100 radius:1",
                                    "sample:200 radius:1"}));
    EXPECT_EQ(s_shiftWhileRunning, 0);
    ProcessEvents();
    EXPECT_EQ(g_mouse.shift, 1);  // held, not lost
}
