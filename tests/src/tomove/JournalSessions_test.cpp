// Whole sessions on a real data set (bzr.sdf from rdkit-data, read with the
// SD reader): random edits with the journal open, then the set is closed
// and opened again, and the resumed state must be the state left.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <GraphMol/ROMol.h>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterState.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Pg_RDKit/SDWriter.h"
#include "Pg_RDKit/Scaffolds.h"
#include "ReplayFixture.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "sirelmain/SirelMain.h"
#include "support/FileFaults.h"
#include "support/JournalTestSupport.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"
#include "molspecific/PgClipboard.h"
#include "molspecific/PgHooks.h"
#include "tomove/JournalCompaction.h"
#include "tomove/JournalNewObjects.h"
#include "tomove/JournalReader.h"
#include "tomove/Lasso.h"

using namespace clustertest;

namespace {

const QString kProperty = QStringLiteral("ACTIVITY");

QString DataFile() { return RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"); }

// What a session may do; each step is one user action, journalled and undoable.
enum Op {
    SetProperty, EraseProperty, Protect, MoveObject, Select, CreateGroup, NewSuperGroup, Rename, Hide, Done,
    MergeRegular, MergeIntoSuper, Release, CompactGroup, CompactAll, Pack, Homothety, Delete, Undo, Redo,
    ShowAll, Regroup, Save
};

// The grouping a regrouping goes to from the base grouping, and back.
const QString kOtherGrouping = QStringLiteral("Note");

class JournalSessions : public replaytest::Test {
protected:
    void SetUp() override
    {
        replaytest::Test::SetUp();
        MolStoreClear(1);
        m_startCamera = g_camera;
    }
    void TearDown() override
    {
        // What a Murcko run leaves.
        for (ScaffEntry* e : g_scaffoldLists) ScaffListDelete(e);
        g_scaffoldLists.clear();
        g_molScaffoldLists.clear();
        g_scaffoldGrouping.clear();
        replaytest::Test::TearDown();
        MolStoreClear(0);
        g_dataFile.clear();
    }

    // The objects of the data file, as the set opener reads them.
    void ReadObjects()
    {
        ClusterDeleteAll();
        const int read = ReadSdIntoTable(m_dataFile);
        if (m_dataFile == DataFile()) ASSERT_EQ(read, 163);
        ASSERT_GT(read, 0);
    }

    // A new session: the journal's header and the grouping, recording off.
    // A set that is saved is a copy of the file (bzr.sdf unless another is
    // named), in a folder of its own.
    void OpenNew(bool toSave = false, const QString& source = DataFile())
    {
        m_dataFile = DataFile();
        if (toSave) {
            m_dataFile = m_setDir.path() + "/" + QFileInfo(source).fileName();
            QFile::remove(m_dataFile);
            ASSERT_TRUE(QFile::copy(source, m_dataFile));
            QFile(m_dataFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        g_dataFile = m_dataFile;
        MolStoreClear(1);  // the table's allocation drops the store's slots
        g_camera = m_startCamera;
        Start(0, m_base);
        ReadObjects();
        StartJournal(m_dataFile, m_base);
    }

    // The set is opened again and its journal resumed.
    void Reopen()
    {
        CloseSet(m_base);
        g_tagAddedValues.clear();
        // The tag bar's slots, empty, as the tag bar makes them.
        for (const QString& tag : g_tagProperties) g_tagSlots[tag] = QVector<QString>(10).toList();
        g_colored3DSlot = -1;
        g_filters.clear();
        g_filterExpression.clear();
        g_camera = m_startCamera;  // a new process
        ReadObjects();
        ASSERT_EQ(Resume(), 1);
    }

    int CountRecords(const char* keyword) const
    {
        return journaltest::ParseRecords(JournalBytes()).filter(QRegularExpression(QString("^") + keyword + " ")).size();
    }

    void RunSessions(const std::vector<Op>& ops, int steps, bool saveLayout,
                     const std::function<void(const std::vector<QString>&)>& check);

    CameraState m_startCamera;
    QTemporaryDir m_setDir;
    QString m_dataFile;
    QString m_base = kProperty;  // the grouping a set opens with
};

int Pick(int n) { return n > 0 ? ProjectRand() % n : -1; }

std::vector<int> Groups(bool super)
{
    std::vector<int> ids;
    for (int id = 0; id < g_clusterCount; ++id) {
        const ClusterClass* g = G(id);
        if (!g || g->isSuper != super) continue;
        if (super ? g->memberCount >= 0 : g->memberCount > 0) ids.push_back(id);
    }
    return ids;
}

int AnyOf(const std::vector<int>& ids) { return ids.empty() ? -1 : ids[size_t(Pick(int(ids.size())))]; }

// Regular groups and super groups take names of their own: the journal names
// groups by full name only, so a super group and a regular group of the
// same full name would be told apart by id alone.
const QStringList kNames = {"X", "Y", "X_1", "Z"};
const QStringList kSuperNames = {"S", "T", "S_1"};

QString NameFor(bool super)
{
    const QStringList& names = super ? kSuperNames : kNames;
    return names[ProjectRand() % names.size()];
}

void StepImpl(Op op, std::vector<QString>& log);

// A group of the other kind already has the full name a group under parent
// would get: regrouping makes a regular group of a value that was a super
// group's name (an object moved into its own area), and the journal, which
// names groups by full name only, could not tell the two apart.
bool NameOfTheOtherKind(const ClusterClass* parent, const QString& name, bool super)
{
    return ClusterFindByName((parent ? parent->FullName() : QString()) + "\\" + name, super ? 0 : 1) >= 0;
}

// What the scene's next frame does to the groups: the changed super groups
// fitted, titles refreshed, the frame's flags cleared.
void Frame()
{
    ClusterFitChangedSupers(false);
    ClusterRefreshChangedTitles();
    ClusterClearFrameFlags();
}

// Each step leaves one entry in the log, "skip" when it found nothing to do,
// and is followed by a frame.
void Step(Op op, std::vector<QString>& log)
{
    const size_t before = log.size();
    StepImpl(op, log);
    if (log.size() == before) log.push_back("skip");
    Frame();
}

void StepImpl(Op op, std::vector<QString>& log)
{
    const int obj = Pick(g_objCount);
    switch (op) {
    case SetProperty: {
        const char* names[] = {"Note", "PROTECT", "Assay value"};
        const QString name = names[Pick(3)];
        ObjectSetAttrib(obj, name, QString("v%1 \n x").arg(Pick(5)), true, true);
        log.push_back("set " + name);
        break;
    }
    case EraseProperty:
        ObjectEraseAttrib(obj, Pick(2) ? "Note" : "PROTECT", true);
        log.push_back("erase");
        break;
    case Protect:
        ObjectToggleProtect(obj);
        log.push_back("protect");
        break;
    case MoveObject: {
        const int to = AnyOf(Pick(4) ? Groups(false) : Groups(true));
        if (to < 0 || g_objHidden[obj]) return;
        ObjectSetClusterWithSpace(obj, to, false, false, true);
        log.push_back(QString("move %1 to %2").arg(obj).arg(to));
        break;
    }
    case Select:
        ObjectToggleSelect(obj);
        log.push_back("select");
        break;
    case CreateGroup: {
        if (g_objHidden[obj]) return;
        UndoMacroBegin("new group from selection");
        const int id = ClusterNew(false, true, true);
        G(id)->SetName(NameFor(false), true);
        ObjectSetClusterWithSpace(obj, id, false, false, true);
        UndoMacroEnd();
        log.push_back("new group");
        break;
    }
    case NewSuperGroup: {
        const QString name = NameFor(true);
        if (NameOfTheOtherKind(nullptr, name, true)) return;
        UndoMacroBegin("new super group");
        G(ClusterNew(true, true, true))->SetName(name, true);
        UndoMacroEnd();
        log.push_back("new super group");
        break;
    }
    case Rename: {
        const int id = AnyOf(Groups(Pick(3) == 0));
        if (id < 0) return;
        const QString name = NameFor(G(id)->isSuper);
        if (NameOfTheOtherKind(G(id)->parent, name, G(id)->isSuper)) return;
        G(id)->SetName(name, true);
        log.push_back("rename");
        break;
    }
    case Hide: {
        const int id = AnyOf(Groups(false));
        if (id >= 0) ClusterChangeHideState(id);
        log.push_back("hide");
        break;
    }
    case Done: {
        const int id = AnyOf(Groups(Pick(3) == 0));
        if (id >= 0) ClusterChangeDoneState(id);
        log.push_back("done");
        break;
    }
    case MergeRegular: {
        const int a = AnyOf(Groups(false));
        const int b = AnyOf(Groups(false));
        if (a < 0 || a == b || b < 0 || G(a)->hidden || G(b)->hidden) return;
        ClusterMerge(a, b);
        log.push_back("merge");
        break;
    }
    case MergeIntoSuper: {
        const int a = AnyOf(Pick(3) ? Groups(false) : Groups(true));
        const int s = AnyOf(Groups(true));
        if (a < 0 || s < 0 || a == s || G(a)->hidden || G(s)->hidden) return;
        ClusterMerge(a, s);
        log.push_back("nest");
        break;
    }
    case Release: {
        std::vector<int> subs;
        for (int id : Groups(false))
            if (G(id)->parent) subs.push_back(id);
        const int sub = AnyOf(subs);
        if (sub < 0) return;
        ClusterMerge(sub, -1);
        log.push_back("release");
        break;
    }
    case CompactGroup: {
        const int id = AnyOf(Groups(Pick(3) == 0));
        if (id >= 0) G(id)->Compact(false, true);
        log.push_back("compact");
        break;
    }
    case CompactAll:
        UndoMacroBegin("compact");
        ClusterCompactAll(false);
        UndoMacroEnd();
        log.push_back("compact all");
        break;
    case Pack:
        ClusterPacking(50);
        log.push_back("pack");
        break;
    case Homothety: {
        // As the wheel does it: the camera first.
        const float factor = Pick(2) ? 1.1f : 0.9f;
        if (!CameraScale(factor)) return;
        UndoMacroBegin("homothety");
        UndoPushHomothety(factor);
        ClusterHomothety(factor);
        UndoMacroEnd();
        log.push_back("homothety");
        break;
    }
    case Delete:
        if (g_objDeleted[obj] || g_objHidden[obj]) return;
        ObjectDelete(obj);
        log.push_back(QString("delete %1").arg(obj));
        break;
    case ShowAll:
        ClusterShowAll();
        log.push_back("show all");
        break;
    case Regroup: {
        // As the grouping combo does: the stored layout first.
        const QString to = g_groupByProperty == kProperty ? kOtherGrouping : kProperty;
        ObjectRecluster(to, 7);
        log.push_back("regroup by " + to);
        break;
    }
    case Save:
        // The set's own file: a copy, when the session was opened to save.
        if (!ObjWrite()) return;
        log.push_back("save");
        break;
    case Undo:
        UndoGroupUndo();
        log.push_back("undo");
        break;
    case Redo:
        UndoGroupRedo();
        log.push_back("redo");
        break;
    }
}

// The groups as the scene shows them: super groups fitted around what they
// hold.
replaytest::Snapshot Settled()
{
    for (int id = 0; id < g_clusterCount; ++id) G(id)->changed = G(id)->isSuper;
    ClusterFitChangedSupers(false);
    return replaytest::TakeSnapshot();
}

}  // namespace

// Random sessions of `steps` edits drawn from ops on a new set: each ends
// (with its layout saved, or interrupted) and is resumed, and the resumed
// state must be the one left.  check runs after each step.
void JournalSessions::RunSessions(const std::vector<Op>& ops, int steps, bool saveLayout,
                                  const std::function<void(const std::vector<QString>&)>& check)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        OpenNew();
        ProjectSrand(seed);
        std::vector<QString> log;
        for (int k = 0; k < steps; ++k) {
            Step(ops[size_t(Pick(int(ops.size())))], log);
            if (check) check(log);
        }
        const replaytest::Snapshot live = Settled();
        if (saveLayout) ClusterSaveLayout();
        Reopen();
        const std::string difference = replaytest::Difference(live, Settled());
        EXPECT_EQ(difference, "") << QStringList(log.begin(), log.end()).join(", ").toStdString();
        if (HasFailure()) break;
    }
}

// Every kind of edit, undo and redo included; the set is closed without
// compaction (its layout saved) and resumed.  Merging two regular groups
// writes one "CLUSTER_MERGE".
TEST_F(JournalSessions, RoundTripOfRandomEdits)
{
    int merges = 0;
    RunSessions({SetProperty, EraseProperty, Protect, MoveObject, CreateGroup, NewSuperGroup, Rename, Hide, Done,
                 MergeRegular, MergeIntoSuper, Release, CompactGroup, Homothety, Delete, Undo, Redo, Undo},
                60, true, [&](const std::vector<QString>& log) {
                    const int now = CountRecords("CLUSTER_MERGE");
                    if (log.size() == 1) merges = 0;  // a new session
                    if (log.back() == "merge") EXPECT_EQ(now, merges + 1);
                    merges = now;
                });
}

// Packing, compaction, selection, object moves, undo and redo of those
// several-step edits; the session is interrupted (no layout saved) and
// resumed.
TEST_F(JournalSessions, InterruptedSessionWithUndoOfSeveralStepEdits)
{
    RunSessions({Pack, CompactAll, CompactGroup, Select, Select, MoveObject, MoveObject, SetProperty, Delete, Undo, Undo,
                 Redo},
                50, false, nullptr);
}

// The compacted journal gives back what the session left: properties,
// deleted objects, view times above 100, tags, colouring, the filter and
// hidden properties.
TEST_F(JournalSessions, CompactedJournalGivesBackTheState)
{
    const std::vector<Op> ops = {SetProperty, EraseProperty, Protect, MoveObject, CreateGroup, Rename, Delete, Undo, Redo};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        OpenNew();
        ProjectSrand(seed);
        std::vector<QString> log;
        for (int k = 0; k < 40; ++k) Step(ops[size_t(Pick(int(ops.size())))], log);
        for (int obj = 0; obj < g_objCount; ++obj) g_objViewTime[size_t(obj)] = float(Pick(4000)) / 8.0f;
        g_tagProperties = QStringList{"Tag"};
        g_tagAddedValues["Tag"] = QStringList{"first", "second one"};
        g_tagSlots["Tag"] = QStringList{"", "slot\ntext", "", "x", "", "", "", "", "", ""};
        g_colored3DSlot = 1;
        for (int k : {1, 3}) {
            g_colorOpts.active[k] = true;
            g_colorOpts.property[k] = k == 1 ? kProperty : "Assay value";
            g_colorOpts.color1[k] = QColor(10, 20, 30);
            g_colorOpts.color2[k] = QColor(200, 100, 0);
            g_colorOpts.includeFiltered[k] = k == 3;
            g_colorOpts.colorRamp[k] = k == 1;
        }
        g_colorOpts.bins[1] = 7;
        g_colorOpts.vmin[1] = 0.5f;
        g_colorOpts.vmax[1] = 9.25f;
        g_colorOpts.barColors[1] = {BarColorRange{1.5, 2.5, QColor(1, 2, 3)}};
        g_colorOpts.rampStops[1] = {RampStop{0, QColor(0, 0, 0)}, RampStop{1, QColor(255, 255, 255)}};
        PropListSetShown({" Title", " index"}, false);
        if (seed % 2) ObjectRecluster(" Title", 0);  // another grouping shown

        // The filter: a range on the activity or a title without "a".
        g_filters = {FilterRule(1, kProperty, 0, 1, 6.5f, 8.25f), FilterRule(3, " Title", 1, 0, QString("A"))};
        g_filters[1].from = QDateTime::fromMSecsSinceEpoch(1234, Qt::UTC);
        g_filterExpression = "r1 or not r3";
        const int failed = ObjectApplyFilters(g_filters, g_filterExpression);
        ASSERT_GT(failed, 0);
        ASSERT_LT(failed, g_objCount - 10);

        const auto properties = g_objAttribs;
        const std::vector<int> deleted(g_objDeleted, g_objDeleted + g_objCount);
        const std::vector<int> filtered(g_objFiltered, g_objFiltered + g_objCount);
        const std::vector<FilterRule> rules = g_filters;
        const std::vector<float> times = g_objViewTime;
        const auto slotTexts = g_tagSlots;
        const auto added = g_tagAddedValues;
        const ColoredDispOptions colouring = g_colorOpts;
        QStringList hidden = PropListNames(false);
        hidden.sort();
        const QString shown = g_groupByProperty;
        ASSERT_EQ(LogCleanup(), 0);

        Reopen();
        // Deleted objects keep what the file gives them.
        EXPECT_EQ(std::vector<int>(g_objDeleted, g_objDeleted + g_objCount), deleted);
        for (int obj = 0; obj < g_objCount; ++obj)
            if (!deleted[size_t(obj)]) EXPECT_EQ(g_objAttribs[size_t(obj)], properties[size_t(obj)]) << obj;
        EXPECT_EQ(g_nbDeleted, int(std::count(deleted.begin(), deleted.end(), 1)));
        EXPECT_EQ(std::vector<int>(g_objFiltered, g_objFiltered + g_objCount), filtered);
        EXPECT_EQ(g_filterExpression, "r1 or not r3");
        ASSERT_EQ(g_filters.size(), rules.size());
        auto fields = [](const FilterRule& f) {
            return QStringList{QString::number(f.kind), QString::number(f.number), f.property,
                               QString::number(f.passUndefined), QString::number(f.passInvalid),
                               QString::number(double(f.min)), QString::number(double(f.max)), f.pattern,
                               QString::number(f.from.isValid() ? f.from.toMSecsSinceEpoch() : 0)};
        };
        for (size_t r = 0; r < rules.size(); ++r) EXPECT_EQ(fields(g_filters[r]), fields(rules[r])) << r;
        for (int obj = 0; obj < g_objCount; ++obj) {
            if (deleted[size_t(obj)]) continue;
            const float t = times[size_t(obj)];
            if (t > 100)
                EXPECT_NEAR(g_objViewTime[size_t(obj)], t, 1e-5 * t) << obj;
            else
                EXPECT_EQ(g_objViewTime[size_t(obj)], 0.0f) << obj;
        }
        EXPECT_EQ(g_tagAddedValues, added);
        EXPECT_EQ(g_tagSlots, slotTexts);
        EXPECT_EQ(g_colored3DSlot, 1);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(g_colorOpts.active[k], colouring.active[k]);
            EXPECT_EQ(g_colorOpts.property[k], colouring.property[k]);
            EXPECT_EQ(g_colorOpts.color1[k], colouring.color1[k]);
            EXPECT_EQ(g_colorOpts.color2[k], colouring.color2[k]);
            EXPECT_EQ(g_colorOpts.includeFiltered[k], colouring.includeFiltered[k]);
            EXPECT_EQ(g_colorOpts.colorRamp[k], colouring.colorRamp[k]);
            EXPECT_EQ(g_colorOpts.bins[k], colouring.bins[k]);
            EXPECT_EQ(g_colorOpts.vmin[k], colouring.vmin[k]);
            EXPECT_EQ(g_colorOpts.vmax[k], colouring.vmax[k]);
            EXPECT_EQ(g_colorOpts.barColors[k].size(), colouring.barColors[k].size());
            EXPECT_EQ(g_colorOpts.rampStops[k].size(), colouring.rampStops[k].size());
        }
        EXPECT_EQ(g_colorOpts.barColors[1][0].color, QColor(1, 2, 3));
        EXPECT_EQ(g_colorOpts.rampStops[1][1].color, QColor(255, 255, 255));
        QStringList hiddenAfter = PropListNames(false);
        hiddenAfter.sort();
        EXPECT_EQ(hiddenAfter, hidden);
        EXPECT_EQ(g_groupByProperty, shown);
        if (HasFailure()) break;
    }
}

namespace {

int Named(const QString& fullName) { return ClusterFindByName(fullName, 0); }

// Regular groups with at least n members, in id order.
std::vector<int> GroupsOfAtLeast(int n)
{
    std::vector<int> ids;
    for (int id : Groups(false))
        if (G(id)->memberCount >= n && !G(id)->hidden) ids.push_back(id);
    return ids;
}

}  // namespace

// The layout stored when the session was closed, or when its grouping was
// left and shown again, holds the groups as they were then; edits after it
// are in the journal, which wins: each session is killed (no compaction)
// and resumed, and is the session it was.
TEST_F(JournalSessions, EditsAfterTheStoredLayoutSurviveAKill)
{
    enum Saved { AtClose, LeavingTheGrouping };
    enum Edit { HideOne, ShowOne, ShowAll, MarkDone, UndoOne, SlotMoves };
    const char* savedNames[] = {"normal close", "leaving the grouping"};
    const char* editNames[] = {"hide", "show", "show all", "done", "undo", "slot moves"};
    for (Saved saved : {AtClose, LeavingTheGrouping}) {
        for (Edit edit : {HideOne, ShowOne, ShowAll, MarkDone, UndoOne, SlotMoves}) {
            SCOPED_TRACE(std::string(savedNames[saved]) + ", then " + editNames[edit]);
            OpenNew();
            // Before the layout is stored: one group hidden, one done, one
            // with a hole among its slots.
            std::vector<int> big = GroupsOfAtLeast(3);
            ASSERT_GE(big.size(), 4u);
            const QString hidden = G(big[0])->FullName();
            const QString done = G(big[1])->FullName();
            const QString holed = G(big[2])->FullName();
            const QString other = G(big[3])->FullName();
            ClusterChangeHideState(big[0]);
            ClusterChangeDoneState(big[1]);
            const int leaving = G(big[2])->slotObject[0];
            ObjectSetClusterWithSpace(leaving, big[3], false, false, true);
            ASSERT_EQ(G(big[2])->slotObject[0], -1);

            if (saved == AtClose) {
                ASSERT_EQ(LogCleanup(), 0);
                Reopen();
            } else {
                ObjectRecluster(" Title", 7);
                ObjectRecluster(kProperty, 7);
            }
            ASSERT_TRUE(QFile::exists(ClusterLayoutPath(kProperty)));
            ASSERT_TRUE(G(Named(hidden))->hidden);
            ASSERT_TRUE(G(Named(done))->done);
            Frame();
            const replaytest::Snapshot stored = replaytest::TakeSnapshot();

            // A group none of the above.
            int visible = -1;
            for (int id : GroupsOfAtLeast(3))
                if (visible < 0 && !QStringList{hidden, done, holed, other}.contains(G(id)->FullName())) visible = id;
            ASSERT_GE(visible, 0);
            switch (edit) {
            case HideOne:
                ClusterChangeHideState(visible);
                break;
            case ShowOne:
                ClusterChangeHideState(Named(hidden));
                break;
            case ShowAll:
                ClusterShowAll();
                break;
            case MarkDone:
                ClusterChangeDoneState(visible);
                ClusterChangeDoneState(Named(done));
                break;
            case UndoOne:
                ClusterChangeHideState(visible);
                ClusterChangeDoneState(Named(done));
                UndoGroupUndo();
                break;
            case SlotMoves: {
                const ClusterClass* from = G(Named(other));
                ObjectSetClusterWithSpace(from->slotObject[0], Named(holed), false, false, true);
                ObjectSetClusterWithSpace(from->slotObject[1], visible, false, false, true);
                G(Named(other))->Compact(false, true);
                break;
            }
            }
            const replaytest::Snapshot live = Settled();
            ASSERT_NE(replaytest::Difference(stored, live), "");  // the edit changed what the layout holds
            Reopen();
            EXPECT_EQ(replaytest::Difference(live, Settled()), "");
            if (HasFailure()) return;
        }
    }
}


// Random sessions with regrouping back and forth (and, for odd seeds, a
// normal close and resume first), killed at random moments: between two
// edits, or inside the first record of the next one (a torn record, cut off
// and reported once).  Each resumes to the state after the last whole edit;
// a torn one then takes further edits, is killed again and resumes with
// every one of them.  States are compared as the scene shows them, without
// fitting what its frames would not.
TEST_F(JournalSessions, KilledAtRandomMomentsResumesTheLastEdit)
{
    const std::vector<Op> ops = {SetProperty, SetProperty, EraseProperty, Protect, MoveObject, MoveObject, CreateGroup,
                                 NewSuperGroup, Rename, Hide, Hide, ShowAll, Done, MergeRegular, MergeIntoSuper, Release,
                                 CompactGroup, CompactAll, Pack, Homothety, Select, Delete, Undo, Undo, Redo, Regroup,
                                 Regroup};
    const QString incomplete = "The last record of the session journal was incomplete (the session was interrupted "
                               "while writing it) and has been dropped.";
    auto step = [&ops](std::vector<QString>& log) { Step(ops[size_t(Pick(int(ops.size())))], log); };
    auto resumed = [this] {
        Reopen();
        Frame();
        return replaytest::TakeSnapshot();
    };
    int torn = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        OpenNew();
        ProjectSrand(seed);
        std::vector<QString> log;
        if (seed % 2) {
            for (int k = 0; k < 8; ++k) step(log);
            ASSERT_EQ(LogCleanup(), 0);
            Reopen();
            Frame();
            log.push_back("close and resume");
        }
        // After each edit: the journal's length and the state.
        std::vector<qint64> ends{JournalBytes().size()};
        std::vector<replaytest::Snapshot> states{replaytest::TakeSnapshot()};
        std::vector<QString> edits{log.empty() ? QString("start") : log.back()};
        for (int k = 0; k < 40; ++k) {
            step(log);
            ends.push_back(JournalBytes().size());
            states.push_back(replaytest::TakeSnapshot());
            edits.push_back(log.back());
        }
        const QByteArray journal = JournalBytes();
        const std::string done = QStringList(log.begin(), log.end()).join(", ").toStdString();
        for (int kill = 0; kill < 4; ++kill) {
            const size_t k = size_t(Pick(int(ends.size())));
            // Torn inside the next edit's first record, when there is one.
            qint64 cut = ends[k];
            if (kill % 2 && k + 1 < ends.size() && ends[k + 1] > ends[k]) {
                const QByteArray next = journal.mid(int(ends[k]), int(ends[k + 1] - ends[k]));
                const int lines = journaltest::ParseRecords(next).value(0).startsWith("OBJ_PROP") ? 4 : 3;
                int length = 0;
                for (int line = 0; line < lines && length < next.size(); ++line) length = next.indexOf('\n', length) + 1;
                if (length <= 0) length = next.size();
                cut += 1 + Pick(length - 1);
            }
            SCOPED_TRACE("killed after " + edits[k].toStdString() + " (edit " + std::to_string(k) + "), at byte " +
                         std::to_string(cut) + " of " + std::to_string(journal.size()));
            LogFileClose();
            WriteJournal(journal.left(int(cut)));
            ModalScript::ClearShown();
            EXPECT_EQ(replaytest::Difference(states[k], resumed()), "") << done;
            const bool cutInside = cut != ends[k];
            EXPECT_EQ(ModalScript::ShownTexts().count(incomplete), cutInside ? 1 : 0);
            if (HasFailure()) return;
            if (!cutInside) continue;
            ++torn;
            // Cut back to the last whole record, whatever the resume appended since.
            EXPECT_TRUE(JournalBytes().startsWith(journal.left(int(ends[k]))));
            EXPECT_FALSE(JournalBytes().mid(int(ends[k])).startsWith(journal.mid(int(ends[k]), 1)));
            std::vector<QString> more;
            for (int e = 0; e < 6; ++e) step(more);
            const replaytest::Snapshot left = replaytest::TakeSnapshot();
            EXPECT_EQ(replaytest::Difference(left, resumed()), "")
                << QStringList(more.begin(), more.end()).join(", ").toStdString();
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(torn, 10);
}

// A journal that could not be written for a while (a full disk, here a
// file-size limit) goes on whole once writing works again: the records that
// waited are written before the next, so a kill then resumes the session
// as it is, not a state with the edits of the failing time left out.  A
// kill while writing still fails resumes the session as it was at the
// first failure.  The user is told once.
TEST_F(JournalSessions, AJournalThatCouldNotBeWrittenForAWhileResumesWhole)
{
    const std::vector<Op> ops = {SetProperty, SetProperty, EraseProperty, Protect, MoveObject, CreateGroup, Rename,
                                 Hide, Done, Delete, Pack, Undo, Redo};
    const QString failed = "The session journal could not be written: File too large";
    auto step = [&ops](std::vector<QString>& log) { Step(ops[size_t(Pick(int(ops.size())))], log); };
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        OpenNew();
        ProjectSrand(seed);
        ModalScript::ClearShown();
        std::vector<QString> log;
        for (int k = 0; k < 6; ++k) step(log);
        const replaytest::Snapshot beforeFailure = Settled();
        QByteArray killedMeanwhile;
        {
            FileSizeLimit limit(JournalBytes().size());
            for (int k = 0; k < 8; ++k) step(log);
            killedMeanwhile = JournalBytes();
        }
        log.push_back("space back");
        for (int k = 0; k < 8; ++k) step(log);
        const std::string done = QStringList(log.begin(), log.end()).join(", ").toStdString();
        EXPECT_EQ(ModalScript::ShownTexts().count(failed), 1) << done;
        const replaytest::Snapshot live = Settled();
        Reopen();
        EXPECT_EQ(replaytest::Difference(live, Settled()), "") << done;

        LogFileClose();
        WriteJournal(killedMeanwhile);
        Reopen();
        EXPECT_EQ(replaytest::Difference(beforeFailure, Settled()), "") << done;
        if (HasFailure()) return;
    }
}

// Values holding the separator (stereo SMILES, Windows paths) name groups
// whole: a session sub-grouped and regrouped by them, killed and resumed,
// has the same groups under the same names.
TEST_F(JournalSessions, SubGroupsNamedByValuesWithTheSeparatorComeBack)
{
    const QStringList values = {"F/C=C\\F", "Cl\\C=C\\Cl", "C:\\data\\x.sdf", "a\\b", "plain"};
    OpenNew();
    for (int obj = 0; obj < g_objCount; ++obj) {
        ObjectSetAttrib(obj, "Stereo", values[obj % values.size()], true, true);
        ObjectSetAttrib(obj, "Path", values[(obj / 2) % values.size()], true, true);
    }
    auto subGroup = [](const QString& property) {
        const std::vector<int> big = GroupsOfAtLeast(6);
        ASSERT_FALSE(big.empty());
        ASSERT_GT(ObjectSubRecluster(big[0], property, false), 0);
        Frame();
    };
    // In the base grouping, then in the grouping by the values themselves.
    subGroup("Stereo");
    ObjectRecluster("Stereo", 7);
    Frame();
    std::set<QString> shortNames;
    for (int id = 0; id < g_clusterCount; ++id)
        if (G(id)->memberCount > 0) shortNames.insert(G(id)->shortName);
    for (const QString& value : values) EXPECT_EQ(shortNames.count(value), 1u) << value.toStdString();
    subGroup("Path");
    ObjectRecluster(kProperty, 7);
    Frame();
    ObjectRecluster("Stereo", 7);
    Frame();

    const replaytest::Snapshot live = Settled();
    Reopen();
    EXPECT_EQ(replaytest::Difference(live, Settled()), "");
    // And back in the base grouping, with its sub-groups.
    ObjectRecluster(kProperty, 7);
    Frame();
    const replaytest::Snapshot base = Settled();
    Reopen();
    EXPECT_EQ(replaytest::Difference(base, Settled()), "");
}

// A save starts a new journal on the file it wrote, which holds the groups,
// values and states the file does not: killed right after the save, or after
// further edits, the session resumes as it was.  Before the save: groups
// made by hand, nested, hidden, done, one with a hole, objects deleted (the
// save leaves them out and the objects after them move up), hidden values, a
// title with a line feed, an empty value, a filter and a colouring; with the
// base grouping shown or another one.
TEST_F(JournalSessions, AKillAfterASaveResumesTheSessionAsItIs)
{
    for (bool other : {false, true}) {
        SCOPED_TRACE(other ? "another grouping shown" : "the base grouping shown");
        OpenNew(true);
        for (int obj = 0; obj < g_objCount; ++obj) ObjectSetAttrib(obj, kOtherGrouping, QString("n%1").arg(obj % 4), true, true);
        std::vector<int> big = GroupsOfAtLeast(3);
        ASSERT_GE(big.size(), 6u);
        ClusterChangeHideState(big[0]);
        ClusterChangeDoneState(big[1]);
        ObjectSetClusterWithSpace(G(big[2])->slotObject[0], big[3], false, false, true);
        UndoMacroBegin("new group from selection");
        const int x = ClusterNew(false, true, true);
        G(x)->SetName("X", true);
        ObjectSetClusterWithSpace(G(big[4])->slotObject[1], x, false, false, true);
        UndoMacroEnd();
        const int super = ClusterNew(true, true, true);
        G(super)->SetName("S", true);
        ClusterMerge(big[5], super);
        for (int obj : {4, 70}) ObjectDelete(obj);
        for (int obj = 0; obj < g_objCount; obj += 9) ObjectSetAttrib(obj, "Secret", QString("s%1").arg(obj), true, true);
        PropListSetShown({"Secret"}, false);
        ObjectSetAttrib(5, " Title", "two\nlines", true, true);
        ObjectSetAttrib(6, "Assay", "", true, true);
        ObjectSetAttrib(7, "Assay", "a\n\nb", true, true);
        g_filters = {FilterRule(1, kProperty, 0, 1, 6.5f, 8.25f)};
        g_filterExpression = "r1";
        ObjectApplyFilters(g_filters, g_filterExpression);
        g_colorOpts.active[1] = true;
        g_colorOpts.property[1] = kProperty;
        if (other) ObjectRecluster(kOtherGrouping, 7);
        Frame();

        ASSERT_TRUE(ObjWrite());
        EXPECT_EQ(g_droppedObjects, (std::vector<int>{4, 70}));
        EXPECT_EQ(UndoStackCount(), 0);
        const replaytest::Snapshot saved = replaytest::AsSaved(Settled(), g_droppedObjects);
        const QByteArray journal = JournalBytes();

        // Edits after the save, numbered as the file numbers the objects.
        big = GroupsOfAtLeast(3);
        ClusterChangeHideState(big[0]);
        ObjectSetClusterWithSpace(G(big[1])->slotObject[0], big[2], false, false, true);
        ObjectSetAttrib(100, "Assay", "after", true, true);
        ObjectDelete(120);
        G(big[3])->SetName("Renamed", true);
        UndoGroupUndo();
        Frame();
        const replaytest::Snapshot edited = replaytest::AsSaved(Settled(), g_droppedObjects);
        Reopen();
        EXPECT_EQ(replaytest::Difference(edited, Settled()), "");
        EXPECT_EQ(g_filterExpression, "r1");
        EXPECT_TRUE(g_colorOpts.active[1]);
        EXPECT_EQ(PropListNames(false), QStringList{"Secret"});
        if (other) {
            // The base grouping comes back from its home groups as it was.
            ObjectRecluster(kProperty, 7);
            Frame();
            EXPECT_TRUE(G(ClusterFindByName("\\X", 0))->memberCount == 1);
        }

        // Killed right after the save.
        LogFileClose();
        WriteJournal(journal);
        Reopen();
        EXPECT_EQ(replaytest::Difference(saved, Settled()), "");
        if (HasFailure()) return;
    }
}

// Random sessions with saves in the mix, killed at random moments: each
// resumes, on the data file as the last save before the kill wrote it, to
// the state after the last whole edit; one killed inside a record then
// takes further edits (saves too), is killed again and resumes with them.
TEST_F(JournalSessions, KilledAfterSavesResumesTheLastEdit)
{
    const std::vector<Op> ops = {SetProperty, SetProperty, EraseProperty, Protect, MoveObject, MoveObject, CreateGroup,
                                 NewSuperGroup, Rename, Hide, ShowAll, Done, MergeRegular, MergeIntoSuper, Release,
                                 CompactGroup, Pack, Homothety, Delete, Delete, Undo, Undo, Redo, Regroup, Save, Save};
    auto step = [&ops](std::vector<QString>& log) { Step(ops[size_t(Pick(int(ops.size())))], log); };
    auto state = [] { return replaytest::AsSaved(replaytest::TakeSnapshot(), g_droppedObjects); };
    auto fileBytes = [this] {
        QFile f(m_dataFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto resumed = [this] {
        Reopen();
        Frame();
        return replaytest::TakeSnapshot();
    };
    // Groups jump where packing puts them, as the frames that end their
    // moves would leave them: a base grouping shown again without its
    // layout (which a save removes) is packed.
    const bool noGroupAnim = g_dOptions.noGroupAnim;
    g_dOptions.noGroupAnim = true;
    int saves = 0;
    int torn = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        OpenNew(true);
        ProjectSrand(seed);
        std::vector<QString> log;
        // After each edit: the journal, the data file and the state.
        std::vector<QByteArray> journals{JournalBytes()};
        std::vector<QByteArray> files{fileBytes()};
        std::vector<replaytest::Snapshot> states{state()};
        std::vector<QString> edits{"start"};
        for (int k = 0; k < 40; ++k) {
            step(log);
            if (log.back() == "save") ++saves;
            journals.push_back(JournalBytes());
            files.push_back(log.back() == "save" ? fileBytes() : files.back());
            states.push_back(state());
            edits.push_back(log.back());
        }
        const std::string done = QStringList(log.begin(), log.end()).join(", ").toStdString();
        for (int kill = 0; kill < 4; ++kill) {
            const size_t k = size_t(Pick(int(journals.size())));
            // Torn inside the next edit's first record, when it appended one.
            QByteArray journal = journals[k];
            if (kill % 2 && k + 1 < journals.size() && journals[k + 1].size() > journal.size() &&
                journals[k + 1].startsWith(journal)) {
                const QByteArray next = journals[k + 1].mid(journal.size());
                const int line = next.indexOf('\n');
                journal += next.left(1 + Pick(std::max(line, 1)));
            }
            SCOPED_TRACE("killed after " + edits[k].toStdString() + " (edit " + std::to_string(k) + ")");
            LogFileClose();
            QFile data(m_dataFile);
            ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
            data.write(files[k]);
            data.close();
            WriteJournal(journal);
            EXPECT_EQ(replaytest::Difference(states[k], resumed()), "") << done;
            if (HasFailure()) return;
            if (journal.size() == journals[k].size()) continue;
            ++torn;
            std::vector<QString> more;
            for (int e = 0; e < 6; ++e) step(more);
            const replaytest::Snapshot left = state();
            EXPECT_EQ(replaytest::Difference(left, resumed()), "")
                << QStringList(more.begin(), more.end()).join(", ").toStdString();
            if (HasFailure()) return;
        }
    }
    g_dOptions.noGroupAnim = noGroupAnim;
    EXPECT_GT(saves, 20);
    EXPECT_GT(torn, 5);
}

// What the saved file lacks.  An object the save could not write (it has no
// molecule), let go by the user, is not in the file: the journal numbers the
// objects after it as the file does, and its cell is free when the session
// resumes.  A data file changed after the save (a record added) no longer
// fits the groups the journal restated: the resume groups the objects by the
// property, as an opening does, each live object in its value's group.
TEST_F(JournalSessions, WhatTheSavedFileLacksIsTakenCareOf)
{
    OpenNew(true);
    const int lost = 20;
    delete g_molStore[lost];
    g_molStore[lost] = nullptr;
    ObjectDelete(5);
    ModalScript::QueueButton(QMessageBox::Save);
    ASSERT_TRUE(ObjWrite());
    EXPECT_EQ(g_droppedObjects, (std::vector<int>{5, lost}));
    ObjectSetAttrib(100, "Assay", "after", true, true);
    ClusterChangeHideState(g_objGroup[120]);
    Frame();
    replaytest::Snapshot edited = replaytest::AsSaved(Settled(), g_droppedObjects);
    // The lost object's cell is free, and its group holds one object less.
    for (replaytest::GroupState& g : edited.groups) {
        if (g.super) continue;
        while (!g.cells.empty() && g.cells.back() == -1) g.cells.pop_back();
        g.memberCount = int(std::count_if(g.cells.begin(), g.cells.end(), [](int c) { return c >= 0; }));
    }
    const QByteArray journal = JournalBytes();
    Reopen();
    ASSERT_EQ(g_objCount, 161);
    EXPECT_EQ(g_objAttribs[98].value("Assay"), "after");
    EXPECT_EQ(replaytest::Difference(edited, Settled()), "");

    // A record added to the file since.
    LogFileClose();
    QFile data(m_dataFile);
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    QByteArray bytes = data.readAll();
    bytes += bytes.left(bytes.indexOf("$$$$\n") + 5);
    data.seek(0);
    data.write(bytes);
    data.close();
    WriteJournal(journal);
    const QString trace = CapturedStderr([&] { Reopen(); });
    ASSERT_EQ(g_objCount, 162);
    EXPECT_NE(trace.indexOf("another number of objects"), -1) << trace.toStdString();
    EXPECT_EQ(g_groupByProperty, kProperty);
    for (int obj = 0; obj < g_objCount; ++obj) {
        const ClusterClass* g = g_objGroup[obj] >= 0 ? G(g_objGroup[obj]) : nullptr;
        ASSERT_TRUE(g && g->SlotOfObject(obj) >= 0) << obj;
        EXPECT_EQ(g->shortName, g_objAttribs[size_t(obj)].value(kProperty, g_noInfo)) << obj;
    }
    // The edits after the save still count.
    EXPECT_EQ(g_objAttribs[98].value("Assay"), "after");
}

// Any text comes back exactly, line feeds and "ë" included: values, a
// property name and a group name, from the journal of a killed session (the
// whole session as it was) and from the compacted journal of a closed one.
TEST_F(JournalSessions, EveryTextComesBackExactly)
{
    const QStringList texts = {QString::fromUtf8("Zoë, Noël and Citroën"),
                               "two\nlines",
                               QString::fromUtf8("ë\në\n"),
                               QString::fromUtf8("%C3%AB %c3%ab ë"),
                               "No_Info",
                               QString::fromUtf8("a\xF0\x9F\x98\x80" "b"),
                               "empty"};
    const QString name = QString::fromUtf8("Société ë");
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "killed");
        OpenNew();
        for (int k = 0; k < texts.size(); ++k) {
            ObjectSetAttrib(k, "Note", texts[k], true, true);
            ObjectSetAttrib(k, name, texts[k], true, true);
        }
        const int group = g_objGroup[10];
        G(group)->SetName(QString::fromUtf8("Citroën"), true);
        Frame();
        const replaytest::Snapshot live = Settled();
        if (closed) ASSERT_EQ(LogCleanup(), 0);
        Reopen();
        for (int k = 0; k < texts.size(); ++k) {
            EXPECT_EQ(ObjectGetAttrib(k, "Note"), texts[k]) << k;
            EXPECT_EQ(ObjectGetAttrib(k, name), texts[k]) << k;
        }
        EXPECT_EQ(G(g_objGroup[10])->shortName, QString::fromUtf8("Citroën"));
        // A compacted journal makes the groups again, in another order.
        if (!closed) {
            EXPECT_EQ(replaytest::Difference(live, Settled()), "");
        }
    }
}

// Grouped by a tag property, a new tag typed in the tag bar makes an empty
// group of that name, and the tag command moves the object under the mouse
// (with the selection) into it.  Killed and resumed, the objects are in that
// group with the tag as their value.
TEST_F(JournalSessions, TaggingIntoANewTagsGroupSurvivesAKill)
{
    const QString tag = " Tags1";
    const QStringList tagProperties = g_tagProperties;
    const QString tagProperty = g_tagProperty;
    const int under = ObjSelect;
    g_tagProperties = QStringList{tag};
    OpenNew();
    g_tagSlots[tag] = QVector<QString>(10).toList();
    g_tagProperty = tag;
    ObjectRecluster(tag, 7);
    Frame();
    MainTagTextCommit(3, "hit");
    g_tagNames[3] = "hit";  // the slot shows the new text
    const int group = ClusterFindByName("\\hit", 0);
    ASSERT_GE(group, 0);
    ObjSelect = 17;
    ObjectTag(3);
    ObjectSelect(40);
    ObjectSelect(90);
    ObjSelect = 90;
    ObjectTag(3);
    Frame();
    EXPECT_EQ(G(group)->memberCount, 3);
    const replaytest::Snapshot live = Settled();

    Reopen();
    for (int obj : {17, 40, 90}) {
        EXPECT_EQ(ObjectGetAttrib(obj, tag), "hit") << obj;
        EXPECT_EQ(g_objGroup[obj], group) << obj;
    }
    EXPECT_EQ(g_tagAddedValues.value(tag), QStringList{"hit"});
    EXPECT_EQ(replaytest::Difference(live, Settled()), "");

    ObjSelect = under;
    g_tagProperty = tagProperty;
    g_tagProperties = tagProperties;
    g_tagNames[3].clear();
}

namespace {

QString PubchemFile() { return RdkitDataPath("Projects/DbCLI/testData/pubchem.200.sdf"); }

int Defining(const QString& property)
{
    int n = 0;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (!g_objDeleted[obj] && g_objAttribs[size_t(obj)].contains(property)) ++n;
    return n;
}

int HiddenObjects() { return int(std::count(g_objHidden, g_objHidden + g_objCount, 1)); }

}  // namespace

// A save restates what the data file cannot hold (a hidden column, empty
// cells) after the new journal's header: none of it is part of the user's
// next undo step.  pubchem.200.sdf saved, a molecule deleted and the
// deletion undone (and redone), killed: the resumed session has the values
// the live one has, and the same undo history.
TEST_F(JournalSessions, WhatASaveRestatesIsNoPartOfTheNextUndoStep)
{
    const QString cid = "PUBCHEM_COMPOUND_CID";
    const QString column = "Column_01";
    for (bool redo : {false, true}) {
        for (bool hidden : {true, false}) {
            SCOPED_TRACE(std::string(hidden ? "hidden column" : "empty cells") + (redo ? ", undo, redo" : ", undo"));
            OpenNew(true, PubchemFile());
            ASSERT_EQ(g_objCount, 200);
            if (hidden) {
                PropListSetShown({cid}, false);
            } else {
                // As a formula column whose cells are all empty writes them.
                for (int obj = 0; obj < g_objCount; ++obj) ObjectSetAttribforLoop(obj, column, "", true, true);
                PropListAdd(column, true);
            }
            const QString property = hidden ? cid : column;
            ASSERT_EQ(Defining(property), 200);
            ASSERT_TRUE(ObjWrite());
            ObjectDelete(17);
            UndoGroupUndo();
            if (redo) UndoGroupRedo();
            Frame();
            const replaytest::Snapshot live = replaytest::AsSaved(Settled(), g_droppedObjects);
            const QUndoStack* stack = g_undoGroup->activeStack();
            ASSERT_NE(stack, nullptr);
            const int steps = stack->count();
            const int index = stack->index();
            EXPECT_EQ(Defining(property), redo ? 199 : 200);

            Reopen();  // killed: the journal as it was written
            EXPECT_EQ(Defining(property), redo ? 199 : 200);
            EXPECT_EQ(replaytest::Difference(live, Settled()), "");
            stack = g_undoGroup->activeStack();
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->count(), steps);
            EXPECT_EQ(stack->index(), index);
            if (HasFailure()) return;
        }
    }
}

// A group of the base grouping hidden, another grouping shown, every group
// shown there (Show All), the base grouping shown again: the layout stored
// when it was left hides the group again.  A save before Show All keeps that
// layout, so the session, live and killed and resumed, is the same with the
// save as without it.
TEST_F(JournalSessions, AHiddenGroupComesBackHiddenWithOrWithoutASaveInBetween)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved in between" : "not saved");
        OpenNew(true);
        for (int obj = 0; obj < g_objCount; ++obj)
            ObjectSetAttrib(obj, kOtherGrouping, QString("n%1").arg(obj % 4), true, true);
        const std::vector<int> big = GroupsOfAtLeast(3);
        ASSERT_FALSE(big.empty());
        ClusterChangeHideState(big[0]);
        const int hidden = HiddenObjects();
        ASSERT_GT(hidden, 0);
        ObjectRecluster(kOtherGrouping, 7);
        Frame();
        if (save) ASSERT_TRUE(ObjWrite());
        ClusterShowAll();
        ObjectRecluster(kProperty, 7);
        Frame();
        EXPECT_EQ(HiddenObjects(), hidden);
        const replaytest::Snapshot live = replaytest::AsSaved(Settled(), g_droppedObjects);
        Reopen();
        EXPECT_EQ(HiddenObjects(), hidden);
        EXPECT_EQ(replaytest::Difference(live, Settled()), "");
        if (HasFailure()) return;
    }
}

// Hide Selected, Hide Unselected and Show All over several groups are one
// undo step each: one Ctrl+Z gives the groups and their objects back as they
// were, one Ctrl+Y does the command again, each with one record, live and
// after a kill and a resume.
TEST_F(JournalSessions, HidingOrShowingSeveralGroupsIsOneStepLiveAndResumed)
{
    struct Case {
        const char* name;
        void (*command)();
        bool hideFirst;  // five groups hidden first, else an object of each selected
    };
    const Case cases[] = {
            {"Hide Selected", ClusterHideWithSelection, false},
            {"Hide Unselected", ClusterHideWithoutSelection, false},
            {"Show All", [] { ClusterShowAll(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNew();
        const std::vector<int> groups = GroupsOfAtLeast(2);
        ASSERT_GE(groups.size(), 7u);
        for (size_t k = 0; k < 5; ++k) {
            if (c.hideFirst)
                ClusterChangeHideState(groups[k]);
            else
                ObjectSelect(G(groups[k])->CollectObjects().front());
        }
        Frame();
        const replaytest::Snapshot before = Settled();
        c.command();
        Frame();
        const replaytest::Snapshot after = Settled();
        ASSERT_NE(replaytest::Difference(before, after), "");
        const QByteArray killed = JournalBytes();
        auto undoAndRedo = [&](const char* when) {
            SCOPED_TRACE(when);
            const int undos = CountRecords("UNDO");
            const int redos = CountRecords("REDO");
            UndoGroupUndo();
            Frame();
            EXPECT_EQ(replaytest::Difference(before, Settled()), "") << "after Ctrl+Z";
            UndoGroupRedo();
            Frame();
            EXPECT_EQ(replaytest::Difference(after, Settled()), "") << "after Ctrl+Y";
            EXPECT_EQ(CountRecords("UNDO"), undos + 1);
            EXPECT_EQ(CountRecords("REDO"), redos + 1);
        };
        undoAndRedo("live");

        LogFileClose();
        WriteJournal(killed);
        Reopen();
        Frame();
        EXPECT_EQ(replaytest::Difference(after, Settled()), "") << "resumed";
        undoAndRedo("resumed");
        if (HasFailure()) return;
    }
}

namespace {

// The saved copy of the base grouping: each object's home group and its cell
// there, each home group's member count and cells, and the deleted count.
struct Homes {
    std::vector<int> group, cell, members;
    std::vector<std::vector<int>> cells;
    int deleted = 0;
};

Homes TakeHomes()
{
    Homes h;
    for (int obj = 0; obj < g_objCount; ++obj) {
        const int id = g_objHomeGroup[obj];
        h.group.push_back(id);
        const bool kept = id >= 0 && size_t(id) < g_homeClusters.size() && g_homeClusters[size_t(id)];
        h.cell.push_back(kept ? g_homeClusters[size_t(id)]->SlotOfObject(obj) : -1);
    }
    for (int id = 0; id < g_homeClusterCount; ++id) {
        const ClusterClass* g = g_homeClusters[size_t(id)];
        const ClusterClass* cells = g && g->isSuper ? g->innerGroup : g;
        h.members.push_back(g ? g->memberCount : -2);
        h.cells.push_back(cells ? cells->slotObject : std::vector<int>());
    }
    h.deleted = g_nbDeleted;
    return h;
}

std::string Difference(const Homes& a, const Homes& b)
{
    if (a.deleted != b.deleted) return "deleted count " + std::to_string(a.deleted) + " vs " + std::to_string(b.deleted);
    for (size_t obj = 0; obj < a.group.size() && obj < b.group.size(); ++obj)
        if (a.group[obj] != b.group[obj] || a.cell[obj] != b.cell[obj])
            return "home of " + std::to_string(obj) + ": " + std::to_string(a.group[obj]) + " cell " +
                   std::to_string(a.cell[obj]) + " vs " + std::to_string(b.group[obj]) + " cell " +
                   std::to_string(b.cell[obj]);
    if (a.members.size() != b.members.size()) return "home group count";
    for (size_t id = 0; id < a.members.size(); ++id)
        if (a.members[id] != b.members[id] || a.cells[id] != b.cells[id])
            return "home group " + std::to_string(id) + ": " + std::to_string(a.members[id]) + " vs " +
                   std::to_string(b.members[id]) + " members";
    return std::string();
}

// Another grouping with groups of one and of many.
void WriteOtherGrouping()
{
    for (int obj = 0; obj < g_objCount; ++obj)
        ObjectSetAttrib(obj, kOtherGrouping, QString("n%1").arg(obj % 5 == 0 ? obj : obj % 3), true, true);
}

// A live object, alone in its group about every other time.
int ObjectToDelete()
{
    std::vector<int> alone, any;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (g_objDeleted[obj] || g_objGroup[obj] < 0) continue;
        any.push_back(obj);
        if (G(g_objGroup[obj])->memberCount == 1) alone.push_back(obj);
    }
    return !alone.empty() && Pick(2) ? AnyOf(alone) : AnyOf(any);
}

}  // namespace

// Deletions, all undone and all redone, in the base grouping and in another:
// the undo gives back the state before them and the redo the state they made,
// object by object and group by group (groups, cells, home groups, counts).
// Then leaving the base grouping and coming back, a save, and a kill give
// the groups the session had.
TEST_F(JournalSessions, RedoneDeletionsGiveBackWhatTheDeletionsMade)
{
    struct Case {
        const char* file;
        const char* base;
    };
    const Case cases[] = {{"Projects/DbCLI/testData/bzr.sdf", "ACTIVITY"},
                          {"Data/NCI/first_200.props.sdf", "NUM_HETEROATOMS"}};
    for (const Case& c : cases) {
        for (bool other : {false, true}) {
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(std::string(c.file) + (other ? ", another grouping shown" : ", the base grouping shown") +
                             ", seed " + std::to_string(seed));
                m_base = c.base;
                OpenNew(true, RdkitDataPath(c.file));
                WriteOtherGrouping();
                if (other) ObjectRecluster(kOtherGrouping, 7);
                Frame();
                ProjectSrand(seed);
                auto now = [] { return std::make_pair(Settled(), TakeHomes()); };
                auto expectSame = [](const std::pair<replaytest::Snapshot, Homes>& want, const char* when) {
                    const auto have = std::make_pair(Settled(), TakeHomes());
                    EXPECT_EQ(replaytest::Difference(want.first, have.first), "") << when;
                    EXPECT_EQ(Difference(want.second, have.second), "") << when;
                };
                const auto before = now();
                QUndoStack* stack = g_undoGroup->activeStack();
                ASSERT_TRUE(stack);
                const int first = stack->index();
                for (int k = 0; k < 12; ++k) {
                    const int obj = ObjectToDelete();
                    ObjectDelete(obj);
                    EXPECT_EQ(g_objHomeGroup[obj], -1) << obj;
                    Frame();
                }
                const auto deleted = now();
                const int steps = stack->index() - first;
                ASSERT_EQ(steps, 12);

                for (int k = 0; k < steps; ++k) UndoGroupUndo();
                Frame();
                expectSame(before, "undone");
                for (int k = 0; k < steps; ++k) UndoGroupRedo();
                Frame();
                expectSame(deleted, "redone");

                // Away from the base grouping and back; the other grouping
                // comes back from its stored layout.
                ObjectRecluster(other ? QString(c.base) : kOtherGrouping, 7);
                Frame();
                if (other) {
                    const Homes homes = deleted.second;
                    for (int obj = 0; obj < g_objCount; ++obj)
                        ASSERT_EQ(g_objGroup[obj], homes.group[size_t(obj)]) << obj;
                }
                ObjectRecluster(other ? kOtherGrouping : QString(c.base), 7);
                Frame();
                // The other grouping is made again from the values: the same
                // groups and cells, numbered afresh.
                auto byCells = [](replaytest::Snapshot s) {
                    std::fill(s.group.begin(), s.group.end(), 0);
                    return s;
                };
                EXPECT_EQ(replaytest::Difference(byCells(deleted.first), byCells(Settled())), "") << "back";
                const replaytest::Snapshot live = Settled();

                ASSERT_TRUE(ObjWrite());
                Frame();
                const replaytest::Snapshot saved = replaytest::AsSaved(live, g_droppedObjects);
                EXPECT_EQ(replaytest::Difference(saved, replaytest::AsSaved(Settled(), g_droppedObjects)), "")
                    << "saved";

                Reopen();  // killed: the journal was never closed
                EXPECT_EQ(replaytest::Difference(saved, Settled()), "") << "resumed";
                if (HasFailure()) return;
            }
        }
    }
}

namespace {

// Di-iodobenzene and chlorobenzene, as a molecule editor puts them on the
// clipboard.
const char* const kPasted[] = {
    "\n     RDKit          2D\n\n  8  8  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.5000    0.0000    0.0000 C   0  0\n    0.7500   -1.2990    0.0000 C   0  0\n"
    "   -0.7500   -1.2990    0.0000 C   0  0\n   -1.5000    0.0000    0.0000 C   0  0\n"
    "   -0.7500    1.2990    0.0000 C   0  0\n    0.7500    1.2990    0.0000 C   0  0\n"
    "    3.0000    0.0000    0.0000 I   0  0\n   -3.0000    0.0000    0.0000 I   0  0\n"
    "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
    "  1  7  1  0\n  4  8  1  0\nM  END\n",
    "\n     RDKit          2D\n\n  7  7  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.5000    0.0000    0.0000 C   0  0\n    0.7500   -1.2990    0.0000 C   0  0\n"
    "   -0.7500   -1.2990    0.0000 C   0  0\n   -1.5000    0.0000    0.0000 C   0  0\n"
    "   -0.7500    1.2990    0.0000 C   0  0\n    0.7500    1.2990    0.0000 C   0  0\n"
    "    3.0000    0.0000    0.0000 Cl  0  0\n"
    "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
    "  1  7  1  0\nM  END\n"};

void PasteInto(int group, const char* molBlock)
{
    auto* mime = new QMimeData;
    mime->setData("chemical/x-mdl-molfile", molBlock);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    Pg_PasteObject(group);
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

}  // namespace

// A session on bzr.sdf with the edits of a morning (protect, delete, merge,
// a cell edit and its undo, two pasted molecules with edits of their own, a
// deletion taken back), killed, with 256 NUL bytes in the middle of its
// journal as a power loss leaves: the resume equals the journal with the
// records the run hit made void (a molecule pasted there a row of its own,
// deleted, so the later one keeps its number), every record after it
// stands, and the user is told once what was skipped.
TEST_F(JournalSessions, ADamagedMiddleOfARealSessionCostsTheRecordsItHitAlone)
{
    OpenNew();
    const std::vector<int> big = GroupsOfAtLeast(3);
    ASSERT_GE(big.size(), 3u);
    ObjectToggleProtect(5);
    ObjectDelete(7);
    ClusterMerge(big[1], big[0]);
    ObjectSetAttrib(9, "Note", "typed", true, true);
    UndoGroupUndo();
    PasteInto(g_objGroup[20], kPasted[0]);
    ASSERT_EQ(g_objCount, 164);
    ObjectSetAttrib(163, "Note", "pasted", true, true);
    ObjectToggleProtect(30);
    ObjectDelete(40);
    UndoGroupUndo();
    PasteInto(g_objGroup[60], kPasted[1]);
    ASSERT_EQ(g_objCount, 165);
    ObjectSetAttrib(164, "Note", "second", true, true);
    ObjectDelete(50);
    const QByteArray clean = JournalBytes();
    LogFileClose();

    // The records of the journal, where each begins.
    struct Rec {
        qint64 start;
        QByteArray keyword;
        QString f1;
    };
    std::vector<Rec> records;
    {
        QByteArray bytes = clean;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        JournalReader reader(&buffer);
        reader.ReadHeader();
        JournalRecord r;
        while (reader.Next(r)) records.push_back({r.start, r.keyword, r.f1});
    }
    auto first = [&](const char* keyword, int skip = 0) {
        for (const Rec& r : records)
            if (r.keyword == keyword && skip-- == 0) return int(r.start);
        return -1;
    };
    const QByteArray nuls(256, '\0');
    struct Case {
        const char* what;
        int at;
        bool insert;
    };
    const Case cases[] = {
        {"in the middle", int(clean.size() / 2), false},
        {"over the first pasted molecule", first("OBJ_NEW") + 40, false},
        {"over the deletion taken back", first("OBJ_DELETE", 1) - 30, false},
        {"put in the middle", int(clean.size() / 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.at, int(records.front().start));
        ASSERT_LT(c.at + 256, int(records.back().start));
        const QByteArray damaged =
            c.insert ? clean.left(c.at) + nuls + clean.mid(c.at) : clean.left(c.at) + nuls + clean.mid(c.at + 256);
        // The journal with the records hit made void: an ignored record each,
        // or the deleted row of a pasted molecule a later paste follows.
        QByteArray reference = clean.left(int(records.front().start));
        int hits = 0;
        int lostObjects = 0;
        bool secondPasteHit = false;
        for (size_t k = 0; k < records.size(); ++k) {
            const qint64 end = k + 1 < records.size() ? records[k + 1].start : clean.size();
            const qint64 from = records[k].start;
            const bool hit = from < c.at + (c.insert ? 1 : 256) && c.at < end;
            if (!hit) {
                reference += clean.mid(int(from), int(end - from));
                continue;
            }
            ++hits;
            secondPasteHit = secondPasteHit || (records[k].keyword == "OBJ_NEW" && records[k].f1 == "164");
            const bool pastedAgain = std::any_of(records.begin() + long(k) + 1, records.end(), [&](const Rec& r) {
                return r.keyword == "OBJ_NEW" && r.start >= c.at + (c.insert ? 1 : 256);
            });
            if (records[k].keyword == "OBJ_NEW" && pastedAgain) {
                LogNewObject lost;
                lost.text = "lost";
                reference += "OBJ_NEW\n" + records[k].f1.toLatin1() + "\n" + LogNewObjectPack(lost).toLatin1() + "\n";
                ++lostObjects;
            } else {
                reference += "PORT_ADD\nx\nx\n";
            }
        }
        ASSERT_GT(hits, 0);
        WriteJournal(reference);
        Reopen();
        const replaytest::Snapshot expected = Settled();
        const int objects = g_objCount;
        LogFileClose();

        WriteJournal(damaged);
        ModalScript::ClearShown();
        Reopen();
        EXPECT_EQ(replaytest::Difference(expected, Settled()), "");
        EXPECT_EQ(g_objCount, objects);
        // What came after the damage stands: the last deletion, the second
        // paste with its edit.
        EXPECT_EQ(g_objDeleted[50], 1);
        if (!secondPasteHit) {
            ASSERT_EQ(g_objCount, 165);
            EXPECT_EQ(g_objAttribs[164].value("Note"), "second");
            EXPECT_EQ(g_objDeleted[164], 0);
        }
        ASSERT_EQ(ModalScript::ShownTexts().size(), 2);
        const std::string told = ModalScript::ShownTexts().last().toStdString();
        EXPECT_NE(told.find("Part of the session journal could not be read"), std::string::npos) << told;
        EXPECT_NE(told.find("Records skipped: "), std::string::npos) << told;
        if (lostObjects > 0) {
            EXPECT_EQ(g_objDeleted[163], 1);
            EXPECT_NE(told.find("could not be brought back: 1"), std::string::npos) << told;
        }
        LogFileClose();
        if (HasFailure()) break;
    }
}

namespace {

// What the window's frames do after a user action until the scene is at
// rest: every flight ends where it goes, journalled as a frame ends it, and
// the super groups that changed are fitted with room made around them, as
// the scene makes it (which may start new flights).
void FramesUntilAtRest()
{
    for (int round = 0; round < 20; ++round) {
        bool flying = false;
        for (int id = 0; id < g_clusterCount; ++id) {
            if (ClusterClass* g = G(id); g && g->animating) {
                g->AnimateStop();
                flying = true;
            }
        }
        ClusterFitChangedSupers(true);
        ClusterRefreshChangedTitles();
        ClusterClearFrameFlags();
        if (!flying && std::none_of(g_clusters->begin(), g_clusters->end(),
                                    [](const ClusterClass* g) { return g && g->animating; }))
            return;
    }
    ADD_FAILURE() << "the groups never came to rest";
}

// What a user does in the window on twelve records of cdk2.sdf grouped by
// "Cluster" (groups \1 to \6; \4 holds object 8 alone).
enum class Act {
    Merge, Delete, Paste, Rename, Murcko, Sort, Pack, NewGroup, MoveObjects, Split, DragSuper, CompactSuper, Undo, Redo
};

const char* ActName(Act act)
{
    switch (act) {
    case Act::Merge: return "merge";
    case Act::Delete: return "delete";
    case Act::Paste: return "paste";
    case Act::Rename: return "rename";
    case Act::Murcko: return "Murcko";
    case Act::Sort: return "sort";
    case Act::Pack: return "pack";
    case Act::NewGroup: return "new group";
    case Act::MoveObjects: return "move objects";
    case Act::Split: return "split";
    case Act::DragSuper: return "drag super group";
    case Act::CompactSuper: return "compact super group";
    case Act::Undo: return "Ctrl+Z";
    case Act::Redo: return "Ctrl+Y";
    }
    return "?";
}

// The super group the split made.
int SuperGroup()
{
    for (int id = 0; id < g_clusterCount; ++id)
        if (const ClusterClass* g = G(id); g && g->isSuper && g->memberCount > 0 && !g->parent) return id;
    return -1;
}

// The first objects of groups other than `group`, selected as a click does,
// but as no step of its own: a selection is not journalled.
void SelectOutside(const QString& group, int count)
{
    const int id = ClusterFindByName(group, 0);
    ASSERT_GE(id, 0);
    UndoRecordingOff();
    ObjectClearSelection();
    for (int obj = 0; obj < g_objCount && count > 0; ++obj) {
        if (g_objDeleted[obj] || g_objGroup[obj] == id) continue;
        ObjectSelect(obj);
        --count;
    }
    UndoRecordingRestore();
}

void Play(Act act)
{
    switch (act) {
    case Act::Merge: {
        // Group \1 dragged onto \5 and dropped there with Alt held.
        const int dragged = ClusterFindByName("\\1", 0);
        const int target = ClusterFindByName("\\5", 0);
        ASSERT_GE(dragged, 0);
        ASSERT_GE(target, 0);
        ASSERT_EQ(ClustDragStart(dragged), 1);
        G(dragged)->Place(G(target)->position + Vec3f(-2, 3, 0), false, true);
        FramesUntilAtRest();
        UndoMacroBegin("move group");
        const int merged = ClusterMerge(ClustDrag, target);
        if (merged >= 0) ClustDrag = merged;
        ClustDragDrop();
        UndoMacroEnd();
        ClusterInvalidateBounds();
        break;
    }
    case Act::Delete:
        ObjectDelete(8);
        break;
    case Act::Paste:
        // A value pasted into a cell of the sheet.
        UndoMacroBegin("spreadsheet paste");
        UndoMacroBegin("spreadsheet edit");
        UndoPushChangeCell(ObjectGetAttrib(1, "id"), "pasted", QModelIndex());
        ObjectSetAttrib(1, "id", "pasted", true, true);
        UndoMacroEnd();
        UndoMacroEnd();
        break;
    case Act::Rename:
        // The pasted value's column renamed from the sheet's header menu.
        ASSERT_TRUE(PropListRenameColumn(PropListColumnOf("id"), "REMARK"));
        break;
    case Act::Murcko:
        CapturedStdout([] { Pg_MurckoGroups(); });
        break;
    case Act::Sort:
        ClusterPackingSorted(0);
        break;
    case Act::Pack:
        ClusterPacking(50);
        break;
    case Act::NewGroup:
        // Objects of three groups, and Display > Group Selected.
        SelectOutside("\\6", 3);
        UndoMacroBegin("group Selected");
        ClusterNewFromSelection();
        ObjectClearSelection();
        LassoClear();
        UndoMacroEnd();
        break;
    case Act::MoveObjects: {
        // Two selected objects sent into group \6 together.
        SelectOutside("\\6", 2);
        const int target = ClusterFindByName("\\6", 0);
        ASSERT_GE(target, 0);
        ObjectSetClusterWithSpace(g_selOrder.front(), target, true, true, true);
        break;
    }
    case Act::Split:
        // Group \3 split by the last character of its objects' ids.
        ClusterSplitBySubstring(ClusterFindByName("\\3", 0), 3, 0, 1, "id");
        break;
    case Act::DragSuper: {
        // The super group dragged by its empty area and dropped, as the
        // scene's press, frames and release do.
        const int super = SuperGroup();
        ASSERT_GE(super, 0);
        ASSERT_EQ(ClustDragStart(super), 1);
        G(super)->Place(G(super)->position + Vec3f(-35, 25, 0), false, true);
        FramesUntilAtRest();
        UndoMacroBegin("move group");
        ClustDragDrop();
        UndoMacroEnd();
        ClusterInvalidateBounds();
        ClusterLogPosition(super);
        break;
    }
    case Act::CompactSuper: {
        const int super = SuperGroup();
        ASSERT_GE(super, 0);
        UndoMacroBegin("compact recursively");
        G(super)->Compact(true, true);
        UndoMacroEnd();
        break;
    }
    case Act::Undo:
        UndoGroupUndo();
        break;
    case Act::Redo:
        UndoGroupRedo();
        break;
    }
}

// The first twelve records of cdk2.sdf, as a data file in the folder.
QString TwelveRecords(const QTemporaryDir& folder)
{
    const QString path = folder.path() + "/cdk2.sdf";
    EXPECT_TRUE(WriteSdFile(path, SdRecords(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf")).mid(0, 12)));
    return path;
}

}  // namespace

// Sessions of edits, undos and redos as the window plays them (its frames
// end the groups' flights and make room around grown groups, journalling
// those moves), killed and resumed: the resumed set equals the live one
// (values, deleted and protect flags, each object's group, the groups and
// their places), and so does what the next Ctrl+Z and Ctrl+Y do, with the
// same UNDO and REDO records written.
TEST_F(JournalSessions, ResumedUndoAndRedoDoWhatTheyDidLive)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    const QString twelve = TwelveRecords(source);
    m_base = "Cluster";
    // The groups fly as the window's do (the fixture has them jump).
    g_dOptions.noGroupAnim = false;
    using A = Act;
    struct Session {
        std::vector<Act> acts;
        std::vector<Act> next;  // then, live and resumed
        // The scene comes to rest after each act; otherwise the user is
        // quicker than the flights, which end only after the last act.
        bool atRest = true;
    };
    const Session sessions[] = {
        {{A::Merge, A::Delete, A::Undo, A::Redo}, {A::Undo, A::Redo}},
        {{A::Merge, A::Delete, A::Undo, A::Redo}, {A::Redo}, false},
        {{A::Delete, A::Undo, A::Redo}, {A::Undo, A::Redo, A::Redo}},
        {{A::Merge, A::Delete, A::Undo}, {A::Redo, A::Undo}},
        {{A::Merge, A::Delete, A::Undo, A::Undo, A::Redo}, {A::Redo, A::Undo}},
        {{A::Merge, A::Delete, A::Undo, A::Paste}, {A::Redo, A::Undo, A::Redo, A::Undo}},
        {{A::Merge, A::Delete, A::Undo, A::Sort}, {A::Redo}},
        {{A::Paste, A::Murcko}, {A::Undo, A::Undo, A::Redo, A::Redo}},
        {{A::Paste, A::Murcko, A::Undo}, {A::Redo, A::Undo, A::Undo}},
        {{A::Paste, A::Murcko, A::Undo, A::Redo}, {A::Undo, A::Undo}},
        {{A::Murcko, A::Undo, A::Redo}, {A::Undo, A::Undo}},
        {{A::Merge, A::Paste, A::Murcko, A::Delete, A::Undo}, {A::Redo, A::Undo, A::Undo}},
        // Steps of several records each, taken back and made again after the resume.
        {{A::Merge}, {A::Undo, A::Redo, A::Undo}},
        {{A::Paste, A::Merge, A::Delete}, {A::Undo, A::Undo, A::Undo, A::Redo, A::Redo}},
        {{A::Merge, A::Sort}, {A::Undo, A::Undo, A::Redo}},
        {{A::Merge, A::Pack}, {A::Undo, A::Redo, A::Undo, A::Undo}},
        {{A::Paste, A::NewGroup}, {A::Undo, A::Undo, A::Redo, A::Redo}},
        {{A::MoveObjects}, {A::Undo, A::Redo, A::Undo}},
        {{A::Merge, A::MoveObjects, A::Undo}, {A::Redo, A::Undo, A::Undo}},
        {{A::Merge, A::NewGroup, A::Sort}, {A::Undo, A::Undo, A::Undo}, false},
        // Taken back before the kill: nothing left to take back writes no record.
        {{A::Merge, A::Undo}, {A::Undo, A::Redo, A::Undo, A::Undo}},
        // A super group's moves, its sub-groups with it.
        {{A::Split}, {A::Undo, A::Redo}},
        {{A::Split, A::Undo}, {A::Redo, A::Undo}},
        {{A::Split, A::DragSuper}, {A::Undo, A::Redo, A::Undo, A::Redo}},
        {{A::Split, A::Pack}, {A::Undo, A::Redo, A::Undo, A::Redo}},
        {{A::Split, A::DragSuper, A::CompactSuper}, {A::Undo, A::Undo, A::Redo, A::Redo}},
        {{A::Split, A::DragSuper, A::Pack}, {A::Undo, A::Undo, A::Undo, A::Redo, A::Redo, A::Redo}},
        // A column renamed: a step of its own, before and after the resume.
        {{A::Paste, A::Rename}, {A::Undo, A::Undo, A::Redo, A::Redo}},
        {{A::Paste, A::Rename, A::Undo}, {A::Redo, A::Undo, A::Undo, A::Redo}},
    };
    auto undoRecords = [this] { return CountRecords("UNDO") * 1000 + CountRecords("REDO"); };
    for (const Session& session : sessions) {
        std::string what;
        for (Act act : session.acts) what += std::string(what.empty() ? "" : ", ") + ActName(act);
        SCOPED_TRACE(what + (session.atRest ? "" : ", quicker than the flights"));
        OpenNew(true, twelve);
        FramesUntilAtRest();
        for (Act act : session.acts) {
            Play(act);
            if (session.atRest) FramesUntilAtRest();
        }
        FramesUntilAtRest();
        const QByteArray killed = JournalBytes();
        std::vector<replaytest::Snapshot> live = {Settled()};
        std::vector<int> written;
        for (Act act : session.next) {
            const int before = undoRecords();
            Play(act);
            FramesUntilAtRest();
            live.push_back(Settled());
            written.push_back(undoRecords() - before);
        }

        LogFileClose();
        WriteJournal(killed);
        Reopen();
        FramesUntilAtRest();
        EXPECT_EQ(replaytest::Difference(live[0], Settled()), "") << "resumed";
        for (size_t k = 0; k < session.next.size(); ++k) {
            const char* key = ActName(session.next[k]);
            const int before = undoRecords();
            Play(session.next[k]);
            FramesUntilAtRest();
            EXPECT_EQ(replaytest::Difference(live[k + 1], Settled()), "") << "then " << key << " (" << k + 1 << ")";
            EXPECT_EQ(undoRecords() - before, written[k]) << "records of " << key << " (" << k + 1 << ")";
        }
        if (HasFailure()) return;
    }
}

namespace {

// Where the pasted value's property stands: the column of "id", that of
// "REMARK", and the number of columns.
std::vector<int> Columns() { return {PropListColumnOf("id"), PropListColumnOf("REMARK"), PropListCount()}; }

}  // namespace

// A value pasted into a column that is then renamed: Ctrl+Z takes back the
// rename first and then the value, Ctrl+Y makes them again, each giving
// back a state the user made, with the property under the name the user
// had given it and in its column, never a property of the old name beside
// the new one; live, and killed after any of the keys and resumed.  A
// journal written while a rename was no undo step of its own resumes as
// its session left it.
TEST_F(JournalSessions, UndoAcrossAColumnRenameGivesBackWhatTheUserHad)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    const QString twelve = TwelveRecords(source);
    m_base = "Cluster";
    const Act keys[] = {Act::Undo, Act::Undo, Act::Redo, Act::Redo};
    // The state each key leaves: 0 the file, 1 the value pasted, 2 the column renamed.
    const int leaves[] = {1, 0, 1, 2};
    for (int kill = 0; kill <= 4; ++kill) {
        SCOPED_TRACE("killed after " + std::to_string(kill) + " keys");
        OpenNew(true, twelve);
        const int column = PropListColumnOf("id");
        ASSERT_GE(column, 0);
        const std::vector<std::vector<int>> columns = {{column, -1, PropListCount()}, {column, -1, PropListCount()},
                                                       {-1, column, PropListCount()}};
        std::vector<replaytest::Snapshot> made = {Settled()};
        Play(Act::Paste);
        made.push_back(Settled());
        const auto changed = g_objAttribsChanged;
        const auto erased = g_objAttribsErased;
        Play(Act::Rename);
        made.push_back(Settled());
        ASSERT_EQ(made[2].properties[1].value("REMARK"), "pasted");
        int state = 2;
        for (int k = 0; k < 4; ++k) {
            if (k == kill) {
                LogFileClose();
                Reopen();
                EXPECT_EQ(replaytest::Difference(made[size_t(state)], Settled()), "") << "resumed";
                EXPECT_EQ(Columns(), columns[size_t(state)]) << "resumed";
            }
            Play(keys[k]);
            state = leaves[k];
            const std::string when = std::string(k < kill ? "live, " : "resumed, ") + ActName(keys[k]) + " (" +
                                     std::to_string(k + 1) + ")";
            EXPECT_EQ(replaytest::Difference(made[size_t(state)], Settled()), "") << when;
            EXPECT_EQ(Columns(), columns[size_t(state)]) << when;
            // Taken back, the rename leaves the marks the paste left: a
            // compaction restates nothing of it.
            if (k == 0 && kill > 0) EXPECT_TRUE(g_objAttribsChanged == changed && g_objAttribsErased == erased);
        }
        if (kill == 4) {
            LogFileClose();
            Reopen();
            EXPECT_EQ(replaytest::Difference(made[2], Settled()), "") << "resumed after the keys";
            EXPECT_EQ(Columns(), columns[2]) << "resumed after the keys";
        }
        if (HasFailure()) return;
    }

    // Before, the rename wrote its record alone and made no step: Ctrl+Z
    // took back the paste before it, and the resume does the same.
    SCOPED_TRACE("a journal of a rename that was no undo step");
    OpenNew(true, twelve);
    Play(Act::Paste);
    UndoRecordingOff();
    ASSERT_TRUE(PropListRename("id", "REMARK"));
    UndoRecordingRestore();
    Play(Act::Undo);
    const replaytest::Snapshot left = Settled();
    const std::vector<int> columnsLeft = Columns();
    LogFileClose();
    Reopen();
    EXPECT_EQ(replaytest::Difference(left, Settled()), "");
    EXPECT_EQ(Columns(), columnsLeft);
}
