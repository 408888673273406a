// Layout files: the record format (checked by an independent decoder), the
// loading rules, slot orders that do not fit the group, save and load of
// random groups, damaged files and erasing the files.
#include <sys/resource.h>

#include <clocale>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "Object/ObjectMoves.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"
#include "src/tomove/ReplayFixture.h"
#include "support/FileFaults.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace clustertest;
using objtest::Group;
using objtest::Traced;

namespace {

// The data directory of the journal tests holds the layout files.
class ClusterLayout : public replaytest::Test {
protected:
    QString Path() const { return ClusterLayoutPath(g_groupByProperty); }
    QByteArray FileBytes() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QByteArray& bytes) const
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// The raw values of a slot-order text (16-bit, or of the width given),
// decoded by python3.
QString OracleValues(const QByteArray& text, int width = 2)
{
    QByteArray out;
    QString error;
    if (!RunOracle("tests/src/Cluster/layout_oracle.py", {QString::fromUtf8(text), QString::number(width)}, out, &error,
                   60000)) {
        ADD_FAILURE() << error.toStdString();
        return QString();
    }
    return QString::fromLatin1(out).trimmed();
}

// A slot-order text as the writer makes it, from raw 16-bit values.
QByteArray OrderText(const std::vector<int>& values)
{
    QByteArray raw;
    for (int v : values) {
        raw += char(v & 0xFF);
        raw += char((v >> 8) & 0xFF);
    }
    return qCompress(raw).toBase64();
}

// A whole record; text empty: the grid line ends in " 0".
QByteArray RecordBytes(const QByteArray& key, const QByteArray& state, const QByteArray& grid, const QByteArray& text)
{
    QByteArray out = key + "\n" + state + "\n" + grid;
    if (text.isEmpty()) return out + " 0\n";
    return out + " " + QByteArray::number(text.size() + 1) + "\n" + text + "\n\n";
}

std::vector<float> Colour(const float* c) { return {c[0], c[1], c[2], c[3]}; }

// Everything a layout restores of one group.
struct Snap {
    QString name;
    Vec3f position;
    std::vector<float> colour, own, innerColour;
    int done = 0;
    bool hidden = false, fixed = false;
    std::vector<int> slotTable;  // the order is stored for 3 members and more
    int lastSlot = 0, columns = 0;
};

Snap Of(const ClusterClass* g)
{
    Snap s;
    s.name = g->FullName();
    s.position = g->position;
    s.colour = Colour(g->colour);
    s.own = Colour(g->savedColour);
    if (g->innerGroup) s.innerColour = Colour(g->innerGroup->colour);
    s.done = g->done;
    s.hidden = g->hidden;
    s.fixed = g->fixed;
    const ClusterClass* cells = g->isSuper ? g->innerGroup : g;
    if (cells->memberCount >= 3) s.slotTable = cells->slotObject;
    s.lastSlot = cells->lastSlot;
    s.columns = cells->columns;
    return s;
}

void ExpectSame(const Snap& a, const Snap& b)
{
    SCOPED_TRACE(a.name.toStdString());
    for (float d : {a.position.x - b.position.x, a.position.y - b.position.y, a.position.z - b.position.z})
        EXPECT_LE(std::fabs(d), 1e-5f * std::max(1.0f, std::fabs(a.position.x) + std::fabs(a.position.y)));
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.own, b.own);
    EXPECT_EQ(a.innerColour, b.innerColour);
    EXPECT_EQ(a.done, b.done);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.fixed, b.fixed);
    EXPECT_EQ(a.slotTable, b.slotTable);
    EXPECT_EQ(a.lastSlot, b.lastSlot);
    EXPECT_EQ(a.columns, b.columns);
}

float RandomCoordinate() { return float(ProjectRand() % 200001 - 100000) / 7.0f; }

void RandomColour(float out[4])
{
    for (int k = 0; k < 3; ++k) out[k] = float(ProjectRand() % 1001) / 1000.0f;
    out[3] = 1;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const QByteArray kHeader = "1\n%2Fdata%2Fset.sdf\nOther\n";

// The objects whose group and slot are the same in both snapshots.
int KeptSlots(const replaytest::Snapshot& a, const replaytest::Snapshot& b)
{
    std::vector<std::pair<QString, int>> where(a.properties.size(), {QString(), -1});
    for (const replaytest::GroupState& g : a.groups)
        for (size_t s = 0; s < g.cells.size(); ++s)
            if (g.cells[s] >= 0 && size_t(g.cells[s]) < where.size()) where[size_t(g.cells[s])] = {g.name, int(s)};
    int kept = 0;
    for (const replaytest::GroupState& g : b.groups)
        for (size_t s = 0; s < g.cells.size(); ++s) {
            const int obj = g.cells[s];
            if (obj >= 0 && size_t(obj) < where.size() && where[size_t(obj)] == std::make_pair(g.name, int(s))) ++kept;
        }
    return kept;
}

// The groups of the fixture "layout/before_wide_orders.layout", which the
// program wrote before slot orders had a wide table, on 70,001 objects:
// hand-made orders with holes, a done and fixed group, a super group with a
// hidden sub-group and objects of its own, and a group holding objects
// beyond 16 bits.  Two, Three, Outer, In, Big.
std::vector<ClusterClass*> FixtureGroups()
{
    Start(70001, "Other");
    g_colorMode = false;
    ClusterClass* two = Group("Two", {0, 1});
    ClusterClass* three = Group("Three", {2, 3, 4});
    three->RemoveObject(2);
    three->AddObjectAt(2, 3);
    ClusterClass* outer = Group("Outer", {}, true);
    ClusterClass* in = Group("In", {5, 6, 7});
    outer->AddSubCluster(in, true, false);
    for (int obj : {9, 10, 11}) outer->AddObject(obj, true, false, -1);
    ClusterClass* big = Group("Big", {8, 69999, 70000});
    big->RemoveObject(8);
    big->AddObjectAt(8, 3);
    const std::vector<ClusterClass*> groups = {two, three, outer, in, big};
    const float colours[5][4] = {
        {0.25f, 0.5f, 0.75f, 1}, {0.5f, 0, 0, 1}, {0, 0, 0.5f, 1}, {0.125f, 0.25f, 0, 1}, {1, 0.5f, 0, 0.5f}};
    for (size_t k = 0; k < groups.size(); ++k) groups[k]->SetColour(colours[k]);
    two->Place(Vec3f(12.5f, -3.25f, 0), false, true);
    three->Place(Vec3f(-40, 20, 0), false, true);
    in->Place(Vec3f(-80, 20, 0), false, true);
    big->Place(Vec3f(100, -50, 0), false, true);
    three->ToggleDone(false);
    three->fixed = true;
    in->SetHidden(true, false);
    for (ClusterClass* g : groups) g->changed = g->isSuper;
    ClusterFitChangedSupers(false);
    return groups;
}

}  // namespace

TEST_F(ClusterLayout, RecordFormat)
{
    Start(70001, "Other");
    ClusterClass* two = Group("Two", {0, 1});
    ClusterClass* three = Group("Three", {2, 3, 4});
    ClusterClass* outer = Group("Outer", {}, true);
    outer->AddSubCluster(Group("In", {5, 6}), true, false);
    Group("a b'c&d/e\nf", {7});
    ClusterClass* big = Group("Big", {69999, 70000, 8});
    Group("Empty", {});
    three->Place(Vec3f(12.345678f, -0.5f, 0.25f), false, true);
    const float own[4] = {0.25f, 0.5f, 0.75f, 1};
    three->SetColour(own);
    three->ToggleDone(false);
    ClusterSaveLayout();

    const QList<QByteArray> lines = FileBytes().split('\n');
    auto recordAt = [&lines](const QByteArray& key) {
        const int at = lines.indexOf(key);
        EXPECT_GE(at, 0) << key.toStdString();
        return at;
    };
    // Keys: the super group's is marked, the special characters stay.
    for (const char* key : {"%5CTwo", "%5CThree", "Halbrin%5COuter", "%5COuter%5CIn", "%5Ca b'c&d/e f", "%5CBig"})
        recordAt(key);
    EXPECT_EQ(lines.indexOf("%5CEmpty"), -1);  // no members, no record

    const int t2 = recordAt("%5CTwo");
    EXPECT_EQ(lines[t2 + 2], QByteArray::number(two->lastSlot) + " " + QByteArray::number(two->columns) + " 0");
    EXPECT_EQ(lines[t2 + 3], "%5CThree");

    const int t3 = recordAt("%5CThree");
    // Own colour although shown green; done 1, hidden 0, fixed 0.
    EXPECT_EQ(lines[t3 + 1], "12.3457 -0.5 0.25 0 0.25 0.5 0.75 1 1 0 0");
    const QList<QByteArray> grid = lines[t3 + 2].split(' ');
    ASSERT_EQ(grid.size(), 3);
    EXPECT_EQ(grid[2].toInt(), lines[t3 + 3].size() + 1);
    EXPECT_EQ(lines[t3 + 4], "");
    QStringList expected;
    for (int obj : three->slotObject) expected << QString::number(obj + 1);
    EXPECT_EQ(OracleValues(lines[t3 + 3]), expected.join(' '));

    // The text holds the low 16 bits of the object number plus 1 (70000 is
    // 4465), as readers before the wide table read it; the line after it,
    // which they drop, holds the whole numbers.
    const int tb = recordAt("%5CBig");
    QStringList bigValues, wideValues;
    for (int obj : big->slotObject) {
        bigValues << QString::number((obj + 1) & 0xFFFF);
        wideValues << QString::number(obj + 1);
    }
    EXPECT_EQ(OracleValues(lines[tb + 3]), bigValues.join(' '));
    EXPECT_TRUE(bigValues.contains("4465"));
    ASSERT_TRUE(lines[tb + 4].startsWith("SLOTS32 "));
    EXPECT_EQ(OracleValues(lines[tb + 4].mid(8), 4), wideValues.join(' '));
    EXPECT_EQ(lines[tb + 5], "");

    // The super group's grid line is its inner group's: no members, " 0".
    const int to = recordAt("Halbrin%5COuter");
    EXPECT_TRUE(lines[to + 2].endsWith(" 0"));

    // Loading: the done group is green again, with its own colour kept.
    three->SetDone(false, false);
    three->SetColour(std::vector<float>{0, 0, 1, 1}.data());
    ASSERT_TRUE(ClusterLoadLayout());
    EXPECT_EQ(three->done, 1);
    EXPECT_EQ(Colour(three->colour), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(Colour(three->savedColour), Colour(own));
    // Reloading a big object's group keeps its order.
    const std::vector<int> bigOrder = big->slotObject;
    big->RemoveObject(bigOrder[0]);
    ASSERT_EQ(big->AddObjectAt(bigOrder[0], 3), 3);
    EXPECT_THAT(Traced([] { ClusterLoadLayout(); }), Not(HasSubstr("layout")));
    EXPECT_EQ(big->slotObject, bigOrder);
}

TEST_F(ClusterLayout, NumbersIgnoreTheUsersLocale)
{
    QTemporaryDir localeDir;
    Start(6, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    g->Place(Vec3f(12.5f, -3.25f, 0), false, true);
    if (!UseCommaDecimalLocale(localeDir)) GTEST_SKIP() << "no comma-decimal locale can be made here";
    ClusterSaveLayout();
    g->Place(Vec3f(0, 0, 0), false, true);
    const bool loaded = ClusterLoadLayout();
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_TRUE(loaded);
    EXPECT_THAT(FileBytes().toStdString(), HasSubstr("12.5 -3.25 0 0 "));
    EXPECT_FLOAT_EQ(g->position.x, 12.5f);
    EXPECT_FLOAT_EQ(g->position.y, -3.25f);
}

TEST_F(ClusterLayout, WhenLoadingReadsAndWhatItLeaves)
{
    Start(6, "Other");
    ClusterClass* g = Group("G", {0, 1, 2});
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* sub = Group("Sub", {3, 4});
    s->AddSubCluster(sub, true, false);
    g->Place(Vec3f(40, 20, 0), false, true);
    sub->Place(Vec3f(-40, 20, 0), false, true);
    sub->SetHidden(true, false);
    ClusterSaveLayout();
    ASSERT_TRUE(QFile::exists(Path()));

    // Not while the journal is suspended, nor for " FocusTime": nothing is read.
    g->Place(Vec3f(1, 1, 0), false, true);
    g_logSuspended = true;
    EXPECT_FALSE(ClusterLoadLayout());
    g_logSuspended = false;
    g_groupByProperty = " FocusTime";
    EXPECT_EQ(Traced([] { EXPECT_FALSE(ClusterLoadLayout()); }), "");
    g_groupByProperty = "Other";
    EXPECT_FLOAT_EQ(g->position.x, 1);

    // No undo step; one record, what was applied; the plot layout ends, the
    // camera fits.
    Mark();
    g_clusterPlotOn = true;
    g_camera.fitRequest = 0;
    sub->SetHidden(false, false);
    Mark();
    ASSERT_TRUE(ClusterLoadLayout());
    EXPECT_TRUE(UndoEntries().isEmpty());
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    const QStringList records = Records();
    ASSERT_EQ(records.size(), 1);
    const QStringList fields = records[0].split(' ');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], "LAYOUT");
    EXPECT_EQ(fields[1], "Other");
    bool ok = false;
    EXPECT_EQ(ClusterLayoutUnpack(fields[2], &ok), stored);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_FLOAT_EQ(g->position.x, 40);
    EXPECT_TRUE(sub->hidden);
    EXPECT_TRUE(s->hidden);  // its last visible sub-group was hidden: not journalled here either
    EXPECT_EQ(g_objHidden[3], 1);

    // A missing file.
    QFile::remove(Path());
    EXPECT_THAT(Traced([] { EXPECT_FALSE(ClusterLoadLayout()); }),
                HasSubstr("ClusterRestoreLayout: Cannot open Layout file for reading\n"));
}

TEST_F(ClusterLayout, SlotOrdersThatDoNotFitTheGroup)
{
    struct Case {
        const char* what;
        std::vector<int> values;  // object + 1 per slot
        const char* trace;        // "" none
        std::vector<int> slotTable;
    };
    const Case cases[] = {
        {"holes kept", {3, 0, 1, 2}, "", {2, -1, 0, 1}},
        {"a repeated entry", {3, 3, 1}, "Object already placed 1 2\n", {0, 1, 2}},
        {"a foreign entry", {1, 8, 3}, "objects does not belong 0 7\n", {0, 1, 2}},
        {"too few entries", {2, 1}, "corrupt layout 3 2 : reset\n", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(10, "Other");
        ClusterClass* g = Group("G", {2, 1, 0});
        const int last = int(c.values.size()) - 1;
        Write(RecordBytes("%5CG", "5 5 0 0 1 1 1 1 0 0 0", QByteArray::number(last) + " 1", OrderText(c.values)));
        const std::string trace = Traced([] { ASSERT_TRUE(ClusterLoadLayout()); });
        if (*c.trace) {
            EXPECT_THAT(trace, HasSubstr(c.trace));
            EXPECT_THAT(trace, HasSubstr("corrupt layout"));
        } else {
            EXPECT_THAT(trace, Not(HasSubstr("layout")));
        }
        std::vector<int> slotTable = g->slotObject;
        slotTable.resize(c.slotTable.size());
        EXPECT_EQ(slotTable, c.slotTable);
        for (size_t s = c.slotTable.size(); s < g->slotObject.size(); ++s) EXPECT_EQ(g->slotObject[s], -1);
        for (const auto& member : g->objectSlot) EXPECT_EQ(g->slotObject[size_t(member.second)], member.first);
    }
}

// A record finds its group by kind and full name, the first of a repeated
// key winning; names beyond ASCII and names with line feeds find theirs.
TEST_F(ClusterLayout, RecordsFindTheirGroupsByKindAndName)
{
    Start(10, "Other");
    ClusterClass* g = Group("G", {0});
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* accented = Group(QString::fromUtf8("Grüne Äpfel"), {1});
    ClusterClass* lines = Group("two\nlines", {2});
    ClusterClass* left = Group("Left", {3});
    for (ClusterClass* c : {g, s, accented, lines, left}) c->Place(Vec3f(-7, -7, 0), false, true);
    // Fixed, so the groups are placed at once.
    auto at = [](int x) { return QByteArray::number(x) + " 5 0 0 1 1 1 1 0 0 1"; };
    Write(RecordBytes("Halbrin%5CG", at(11), "0 1", "") + RecordBytes("%5CS", at(12), "0 1", "") +
          RecordBytes("%5CG", at(13), "0 1", "") + RecordBytes("%5CG", at(14), "0 1", "") +
          RecordBytes("Halbrin%5CS", at(15), "0 1", "") + RecordBytes("%5CGr%C3%BCne %c3%84pfel", at(16), "0 1", "") +
          RecordBytes("%5Ctwo lines", at(17), "0 1", "") + RecordBytes("%5CLeft%20", at(18), "0 1", ""));
    ASSERT_TRUE(ClusterLoadLayout());
    EXPECT_FLOAT_EQ(g->position.x, 13);
    EXPECT_FLOAT_EQ(s->position.x, 15);
    EXPECT_FLOAT_EQ(accented->position.x, 16);
    EXPECT_FLOAT_EQ(lines->position.x, 17);
    EXPECT_FLOAT_EQ(left->position.x, -7);
}

// Save, change everything, load: the saved state comes back, for random
// groups and super groups with holes in their slotTable.
TEST_F(ClusterLayout, SaveScrambleLoadRestoresRandomGroups)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        ProjectSrand(seed);
        Start(80, "Other");
        std::vector<int> pool;
        for (int obj = 0; obj < 80; ++obj) pool.push_back(obj);
        for (size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[size_t(ProjectRand()) % i]);
        size_t next = 0;
        auto take = [&](int n) {
            std::vector<int> out(pool.begin() + long(next), pool.begin() + long(next + size_t(n)));
            next += size_t(n);
            return out;
        };
        auto regular = [&](const QString& name) {
            ClusterClass* g = Group(name, take(2 + ProjectRand() % 6));
            // Holes: members leave their slotTable.
            for (int k = ProjectRand() % 3; k > 0 && g->memberCount > 1; --k) {
                const int obj = g->slotObject[size_t(ProjectRand()) % g->slotObject.size()];
                if (obj >= 0) g->RemoveObject(obj);
            }
            return g;
        };
        std::vector<ClusterClass*> all;
        for (int i = 0; i < 3 + ProjectRand() % 3; ++i) all.push_back(regular(QString("R%1").arg(i)));
        for (int i = 0; i < 1 + ProjectRand() % 2; ++i) {
            ClusterClass* s = Group(QString("S%1").arg(i), {}, true);
            all.push_back(s);
            // Some hold objects of their own only.
            const int subs = ProjectRand() % 3;
            for (int k = 0; k < subs; ++k) {
                ClusterClass* sub = regular(QString("S%1_%2").arg(i).arg(k));
                s->AddSubCluster(sub, true, false);
                all.push_back(sub);
            }
            if (subs == 0 || ProjectRand() % 2)
                for (int obj : take(3)) s->AddObject(obj, true, false, -1);
            if (subs == 0) s->Place(Vec3f(RandomCoordinate(), RandomCoordinate(), 0), false, true);
        }
        for (ClusterClass* g : all) {
            float c[4];
            RandomColour(c);
            g->SetColour(c);
            if (!g->isSuper) g->Place(Vec3f(RandomCoordinate(), RandomCoordinate(), float(ProjectRand() % 5)), false, true);
            if (ProjectRand() % 3 == 0) g->ToggleDone(false);
        }
        for (ClusterClass* g : all) {
            if (ProjectRand() % 4 == 0) g->SetHidden(true, false);
            if (ProjectRand() % 4 == 0) g->fixed = true;
        }
        for (ClusterClass* g : all) g->changed = g->isSuper;
        ClusterFitChangedSupers(false);
        std::vector<Snap> before;
        for (const ClusterClass* g : all) before.push_back(Of(g));
        ClusterSaveLayout();

        for (ClusterClass* g : all) {
            g->fixed = false;
            g->Place(Vec3f(RandomCoordinate(), RandomCoordinate(), 0), false, true);
            float c[4];
            RandomColour(c);
            g->SetDone(false, false);
            g->SetColour(c);
            ClusterClass* cells = g->isSuper ? g->innerGroup : g;
            if (cells->memberCount > 0) cells->Compact(false, false);
        }
        ClusterShowAll();
        ASSERT_TRUE(ClusterLoadLayout());
        for (size_t k = 0; k < all.size(); ++k) {
            Snap after = Of(all[k]);
            // A visible super group is fitted around its sub-groups, not placed.
            if (all[k]->isSuper && !all[k]->hidden && !all[k]->subGroups.empty()) after.position = before[k].position;
            ExpectSame(before[k], after);
        }
        if (HasFailure()) break;
    }
}

// A damaged file: the records before the damage apply, the rest is
// ignored, nothing crashes or allocates what a number claims.
TEST_F(ClusterLayout, DamagedFilesKeepTheRecordsBefore)
{
    Start(12, "Other");
    const std::vector<ClusterClass*> groups = {Group("A", {0, 1, 2}), Group("B", {3}), Group("C", {4, 5, 6, 7}),
                                               Group("D", {8, 9})};
    for (size_t k = 0; k < groups.size(); ++k) groups[k]->Place(Vec3f(10.0f * float(k + 1), 5, 0), false, true);
    ClusterSaveLayout();
    const QByteArray good = FileBytes();
    // Where each record ends: where the next one starts.
    std::vector<int> ends;
    for (size_t k = 1; k < groups.size(); ++k) {
        const int at = good.indexOf("\n%5C" + groups[k]->shortName.toLatin1() + "\n");
        ASSERT_GE(at, 0);
        ends.push_back(at + 1);
    }
    ends.push_back(good.size());
    ASSERT_EQ(ends.size(), groups.size());
    const Vec3f away(-999, -999, 0);
    auto loadAndCount = [&](const QByteArray& bytes) {
        Write(bytes);
        for (ClusterClass* g : groups) g->Place(away, false, true);
        ClusterLoadLayout();
        int applied = 0;
        for (ClusterClass* g : groups) {
            for (const auto& member : g->objectSlot) EXPECT_EQ(g->slotObject[size_t(member.second)], member.first);
            if (g->position.x != away.x) ++applied;
        }
        return applied;
    };
    const long peak = PeakKilobytes();
    testing::internal::CaptureStderr();

    // Cut at every byte.
    for (int cut = 0; cut <= good.size(); ++cut) {
        const int applied = loadAndCount(good.left(cut));
        int complete = 0;
        while (complete < int(ends.size()) && ends[size_t(complete)] <= cut) ++complete;
        // A record cut just before its last line end may still read whole.
        EXPECT_GE(applied, complete) << cut;
        EXPECT_LE(applied, complete + 1) << cut;
    }

    // Flipped Base64 characters: the record applies, its slot order is whole or reset.
    int textStart = good.indexOf("%5CA\n");
    for (int line = 0; line < 3; ++line) textStart = good.indexOf('\n', textStart) + 1;
    for (int i = 0; i < 20; ++i) {
        QByteArray bytes = good;
        const int at = textStart + i;
        bytes[at] = bytes[at] == 'Q' ? 'R' : (i % 2 ? 'Q' : '*');
        EXPECT_EQ(loadAndCount(bytes), 4) << i;
    }

    // Bad numbers in the second record: the first applies, the rest does not.
    const QByteArray first = RecordBytes("%5CA", "10 5 0 0 1 1 1 1 0 0 0", "2 2", OrderText({1, 2, 3}));
    const QByteArray rest = RecordBytes("%5CC", "30 5 0 0 1 1 1 1 0 0 0", "3 2", "") +
                            RecordBytes("%5CD", "40 5 0 0 1 1 1 1 0 0 0", "1 1", "");
    for (const char* grid : {"-1 1 0", "999999999 1 0", "2 0 0", "2 99 0", "2 1 -5", "2 1 99999999", "2 1 abc",
                             "2147483648 1 0"}) {
        SCOPED_TRACE(grid);
        const QByteArray bad = "%5CB\n20 5 0 0 1 1 1 1 0 0 0\n" + QByteArray(grid) + "\nAAAA\n\n";
        EXPECT_EQ(loadAndCount(first + bad + rest), 1);
    }
    // A length header that claims 2 GB, and a stream that inflates far beyond its header.
    QByteArray huge("\x7f\xff\xff\xff", 4);
    huge += qCompress(QByteArray(8, '\1')).mid(4);
    QByteArray bomb("\0\0\0\x08", 4);
    bomb += qCompress(QByteArray(100000, '\0')).mid(4);
    for (const QByteArray& packed : {huge, bomb}) {
        EXPECT_EQ(loadAndCount(RecordBytes("%5CA", "10 5 0 0 1 1 1 1 0 0 0", "20 2", packed.toBase64()) + rest), 3);
        EXPECT_EQ(groups[0]->memberCount, 3);
    }
    // Not finite: that record is left out, the others apply.
    for (const char* state : {"nan 5 0 0 1 1 1 1 0 0 0", "10 inf 0 0 1 1 1 1 0 0 0", "10 5 0 0 -inf 1 1 1 0 0 0"}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(loadAndCount(RecordBytes("%5CA", state, "2 2", "") + rest), 2);
        EXPECT_EQ(groups[0]->position.x, away.x);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_LT(PeakKilobytes() - peak, 64 * 1024);
}

// The journal's form of a layout: one word of the unreserved characters
// that comes back byte for byte; a damaged word, or one that claims more
// than a layout may hold, comes back empty and not ok.
TEST_F(ClusterLayout, TheJournalsFormOfALayout)
{
    QByteArray text = "%5CG\n1 2 0 0 1 1 1 1 0 0 0\n0 1 0\n";
    for (int k = 0; k < 200; ++k) text += "%5CGroup%20" + QByteArray::number(k) + "\n-10 20 0 0 0.5 0.5 0.5 1 0 1 0\n0 1 0\n";
    const QString word = ClusterLayoutPack(text);
    EXPECT_LT(word.size(), text.size() / 2);
    EXPECT_EQ(LogEscape(word), word);  // one journal word as it is
    bool ok = false;
    EXPECT_EQ(ClusterLayoutUnpack(word, &ok), text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ClusterLayoutPack(QByteArray()), QString());
    EXPECT_EQ(ClusterLayoutUnpack(QString(), &ok), QByteArray());
    EXPECT_TRUE(ok);

    QByteArray huge = qCompress(QByteArray(64, 'x'));
    huge[0] = char(0x7f);  // claims two gigabytes
    for (const QString& bad : {QString("!!not*base64"), word.left(word.size() / 2), QString("AAAA"),
                               QString::fromLatin1(huge.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))}) {
        SCOPED_TRACE(bad.left(30).toStdString());
        ok = true;
        EXPECT_EQ(ClusterLayoutUnpack(bad, &ok), QByteArray());
        EXPECT_FALSE(ok);
    }
}

// 70,001 objects: 69,998 moved by hand into a group where no regrouping
// puts it, the grouping left and chosen again as the grouping list does,
// then the session killed and resumed from its journal, whose "LAYOUT"
// record alone carries the layout: every object keeps its group and slot.
TEST_F(ClusterLayout, HandMadeOrdersOfObjectsBeyond16BitsSurviveRegroupingAndAResume)
{
    const int n = 70001;
    Start(n, "Other");
    for (int obj = 0; obj < n; ++obj) {
        g_objAttribs[size_t(obj)]["Other"] = QString("G%1").arg(obj % 3);
        g_objAttribs[size_t(obj)]["Second"] = QStringLiteral("S");
    }
    StartJournal("/data/set.sdf", "Other");
    const int g0 = ClusterFindByName("\\G0", -1);
    ASSERT_GE(g0, 0);
    // 69,998 goes after 69,999, the last of G0: ascending order would put
    // it before.
    const int moved = n - 3;
    ObjectSetClusterWithSpace(moved, g0, false, false, true);
    ASSERT_EQ(g_objGroup[moved], g0);
    const replaytest::Snapshot live = replaytest::TakeSnapshot();

    // As the grouping list does, the objects' moves not animated.
    ObjectRecluster("Second", 3);
    ObjectRecluster("Other", 3);
    EXPECT_EQ(KeptSlots(live, replaytest::TakeSnapshot()), n);
    ASSERT_THAT(JournalBytes().toStdString(), HasSubstr("LAYOUT\nOther\n"));

    CloseSet("Other");
    QFile::remove(ClusterLayoutPath("Other"));
    ASSERT_EQ(Resume(), 1);
    EXPECT_EQ(KeptSlots(live, replaytest::TakeSnapshot()), n);
}

// A save that leaves objects out renumbers the stored layouts as its file
// numbers the objects: numbers beyond 16 bits keep their slots.
TEST_F(ClusterLayout, ASaveRenumbersOrdersBeyond16Bits)
{
    Start(70001, "Other");
    ClusterClass* g = Group("G", {69997, 69999, 70000});
    g->RemoveObject(69997);
    ASSERT_EQ(g->AddObjectAt(69997, 3), 3);
    const std::vector<int> order = g->slotObject;
    ClusterSaveLayout();
    const auto files = ClusterLayoutFiles();
    g_objDeleted[3] = 1;
    g_droppedObjects = {3};
    ClusterLayoutFilesRestore(files, LogNumbering(std::vector<int>()));
    g->Compact(false, false);
    ASSERT_NE(g->slotObject, order);
    EXPECT_THAT(Traced([] { ASSERT_TRUE(ClusterLoadLayout()); }), Not(HasSubstr("layout")));
    EXPECT_EQ(g->slotObject, order);
    g_droppedObjects.clear();
}

// Files and "LAYOUT" records the program wrote before slot orders had a
// wide table read as they did: orders, holes, colours and states come back,
// and the group of objects beyond 16 bits, whose low bits name no member,
// is reset to ascending order.  Today's writer gives the same bytes but for
// the lines those readers drop.
TEST_F(ClusterLayout, FilesAndRecordsWrittenBeforeWideOrdersReadAsBefore)
{
    QFile file(TestDataPath("layout/before_wide_orders.layout"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fixture = file.readAll();
    std::vector<Snap> expected;
    for (const ClusterClass* g : FixtureGroups()) expected.push_back(Of(g));
    expected[4].slotTable = {8, 69999, 70000, -1};
    ClusterSaveLayout();
    QList<QByteArray> lines = FileBytes().split('\n');
    for (QByteArray& line : lines)
        if (line.startsWith("SLOTS32 ")) line.clear();
    EXPECT_EQ(lines.join('\n'), fixture);

    const QByteArray word = ClusterLayoutPack(fixture).toLatin1();
    struct Case {
        const char* what;
        std::function<void()> read;
        std::vector<size_t> compared;  // the fixture's groups it holds
    };
    const Case cases[] = {
        {"the layout file", [&] { Write(fixture); ASSERT_TRUE(ClusterLoadLayout()); }, {0, 1, 2, 3, 4}},
        {"the layout of a LAYOUT record", [&] { ClusterApplyLayout(ClusterLayoutUnpack(QString::fromLatin1(word))); },
         {0, 1, 2, 3, 4}},
        {"a LAYOUT record in a resumed journal",
         [&] {
             // The regrouping makes Two, Three and Big again, without the super group.
             CloseSet("Other");
             WriteJournal(kHeader + "RECLUSTER Other Other\nLAYOUT Other " + word + "\n");
             ASSERT_EQ(Resume(), 1);
         },
         {0, 1, 4}},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a layout holds, changed.
        for (ClusterClass* g : FixtureGroups()) {
            g->fixed = false;
            g->SetDone(false, false);
            g->SetHidden(false, false);
            g->SetColour(white);
            if (!g->isSuper) g->Place(Vec3f(-999, -999, 0), false, true);
            ClusterClass* cells = g->isSuper ? g->innerGroup : g;
            if (cells->memberCount > 0) cells->Compact(false, false);
        }
        EXPECT_THAT(Traced(c.read), HasSubstr("corrupt layout 3 1 : reset"));
        for (size_t k : c.compared) {
            const int id = ClusterFindByName(expected[k].name, -1);
            ASSERT_GE(id, 0) << expected[k].name.toStdString();
            Snap got = Of(G(id));
            // A visible super group is fitted around its sub-groups, not placed.
            if (G(id)->isSuper && !G(id)->hidden && !G(id)->subGroups.empty()) got.position = expected[k].position;
            ExpectSame(expected[k], got);
        }
    }
}

// A record whose numbers lie beyond what a scene holds, in a layout file or
// in the "LAYOUT" record of a resumed journal, is refused alone: its group
// stays as without a record, the groups before and after it take theirs.
TEST_F(ClusterLayout, RecordsBeyondTheSceneAreRefusedAlone)
{
    const QByteArray a = RecordBytes("%5CA", "10 5 0 0 0.5 0.5 0.5 1 0 0 1", "1 2", "");
    const QByteArray c = RecordBytes("%5CC", "30 5 0 0 0.5 0.5 0.5 1 0 0 1", "3 2", OrderText({8, 0, 7, 6}));
    const QByteArray order = OrderText({4, 5, 3, 0});
    const QByteArray good = "20 5 0 0 0.25 0.25 0.25 1 0 0 1";
    // The groups after resuming a journal that groups 12 objects into A {0, 1},
    // B {2, 3, 4} and C {5, 6, 7} and the rest, with the layout as a file or
    // as the record after the regrouping.
    std::string trace;
    auto run = [&](const QByteArray& layout, bool record) {
        Start(12, "Other");
        g_colorMode = false;
        const char* values[] = {"A", "A", "B", "B", "B", "C", "C", "C", "D", "D", "D", "D"};
        for (int obj = 0; obj < 12; ++obj) g_objAttribs[size_t(obj)]["Other"] = values[obj];
        QByteArray journal = kHeader + "RECLUSTER Other Other\n";
        if (record) journal += "LAYOUT Other " + ClusterLayoutPack(layout).toLatin1() + "\n";
        WriteJournal(journal);
        trace = Traced([&] {
            ASSERT_EQ(Resume(), 1);
            if (!record) {
                Write(layout);
                ASSERT_TRUE(ClusterLoadLayout());
            }
        });
        std::vector<Snap> out;
        for (const char* name : {"\\A", "\\B", "\\C"}) {
            const int id = ClusterFindByName(name, -1);
            EXPECT_GE(id, 0) << name;
            if (id >= 0) out.push_back(Of(G(id)));
        }
        LogFileClose();
        return out;
    };
    struct Case {
        const char* what;
        QByteArray state, grid;
    };
    const Case cases[] = {
        {"x 9e29", "9e29 5 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"x 3.5e38", "3.5e38 5 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"x 1e39", "1e39 5 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"y -2e7", "20 -2e7 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"z 1e30", "20 5 1e30 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"y infinite", "20 -inf 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"x not a number", "nan 5 0 0 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"depth 1e39", "20 5 0 1e39 0.25 0.25 0.25 1 0 0 1", "3 2"},
        {"red 2", "20 5 0 0 2 0.25 0.25 1 0 0 1", "3 2"},
        {"green 1e39", "20 5 0 0 0.25 1e39 0.25 1 0 0 1", "3 2"},
        {"alpha -0.5", "20 5 0 0 0.25 0.25 0.25 -0.5 0 0 1", "3 2"},
        {"2^31 - 1 slots", good, "2147483647 1"},
        {"2^31 slots", good, "2147483648 2"},
        {"more slots than 12 objects fill", good, "65 1"},
        {"more columns than slots", good, "3 5"},
        {"no column", good, "3 0"},
        {"no slot", good, "-1 1"},
    };
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "LAYOUT record" : "layout file");
        const std::vector<Snap> without = run(a + c, record);
        ASSERT_EQ(without.size(), 3u);
        EXPECT_FLOAT_EQ(without[0].position.x, 10);
        EXPECT_FLOAT_EQ(without[2].position.x, 30);
        EXPECT_EQ(without[2].slotTable, (std::vector<int>{7, -1, 6, 5}));
        const std::vector<Snap> applied = run(a + RecordBytes("%5CB", good, "3 2", order) + c, record);
        ASSERT_EQ(applied.size(), 3u);
        EXPECT_FLOAT_EQ(applied[1].position.x, 20);
        EXPECT_EQ(applied[1].slotTable, (std::vector<int>{3, 4, 2, -1}));
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            const std::vector<Snap> got = run(a + RecordBytes("%5CB", k.state, k.grid, order) + c, record);
            ASSERT_EQ(got.size(), 3u);
            for (size_t g = 0; g < 3; ++g) ExpectSame(without[g], got[g]);
            EXPECT_THAT(trace, HasSubstr("ClusterRestoreLayout: record 1 beyond the scene\n"));
        }
    }
}

TEST_F(ClusterLayout, ErasingTheFiles)
{
    Start(2, "Other");
    const QDir dir(m_dir.path());
    for (const char* name : {"0_1.layout", ".0_2.layout", "keep.txt", "0_3.layout.bak"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir("x.layout"));
    ClusterEraseLayouts();
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"0_3.layout.bak", "keep.txt", "x.layout"}));

    QFile stuck(dir.filePath("0_4.layout"));
    ASSERT_TRUE(stuck.open(QIODevice::WriteOnly));
    stuck.close();
    UnwritableDir locked(m_dir.path());
    if (!locked.Active()) GTEST_SKIP() << "the folder cannot be locked here";
    EXPECT_THAT(Traced([] { ClusterEraseLayouts(); }),
                HasSubstr("Problem removing layout " + dir.filePath("0_4.layout").toStdString() + "\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath("0_4.layout")));
}
