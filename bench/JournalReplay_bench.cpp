// Resuming a journal of one "RECLUSTER" and 100,000 "OBJ_PROP" records
// (LogUseFile: reading, decoding, applying with undo recording on, the end
// of the replay) against making the same grouping and the same edits with
// ObjectSetAttrib (undo recording on, journal suspended), both from the
// same object table with no groups and no undo stack.  Target: the replay
// at most 1.5x the direct edits.  The same for 20,000 group edits (moves,
// hiding, showing, done marks), where the replay also does what the scene's
// frame does after each edit, and so does the direct loop.
#include <malloc.h>

#include <algorithm>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace {

const int kObjects = 10000;
const int kEdits = 100000;
const QString kGrouping = QStringLiteral("Cluster");
const QString kEdited = QStringLiteral("Assay value");

QString Value(int i) { return QStringLiteral("%1 mg/L").arg(i % 977); }

void Prepare()
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(kObjects);
    for (int obj = 0; obj < kObjects; ++obj) g_objAttribs[size_t(obj)][kGrouping] = QString("c%1").arg(obj % 100);
    PropListRebuild();
    g_opt.noLog = false;
    g_dOptions.noAnim = true;
    LogKeywordsInit();
    ModalScript::Enable();
}

// Back to the table as read: no groups, no stack, the edited values gone.
// No journal open, no groups, no undo stack.
void ClearGroups()
{
    LogFileClose();
    ClusterDeleteAll();
    ClusterDropHome();
    g_clusterCount = 0;
    g_homeClusterCount = -1;
    g_baseGroupingShown = 0;
    UndoRemoveStacks();
}

void Reset()
{
    ClearGroups();
    for (int obj = 0; obj < kObjects; ++obj) {
        g_objAttribs[size_t(obj)].remove(kEdited);
        g_objAttribsChanged[size_t(obj)].clear();
    }
    g_groupByProperty = g_baseGroupProp = kGrouping;
}

void Release()
{
    Reset();
    ObjectTableFree();
    g_objAttribs.clear();
    PropListReset();
}

// A journal that regroups by kGrouping and then holds `edits` records,
// replayed from its file at each iteration as a resumed session reads it.
void ReplayFile(benchmark::State& state, const QByteArray& records, int edits)
{
    Prepare();
    QTemporaryDir dir;
    g_dataDir = dir.path() + "/";
    g_logFileName = dir.path() + "/log.log";
    const QByteArray text =
        "1\n%2Fdata%2Fset.sdf\n" + LogEscape(kGrouping).toLatin1() + "\nRECLUSTER\nCluster\nCluster\n" + records;
    for (auto _ : state) {
        state.PauseTiming();
        Reset();
        QFile file(g_logFileName);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        ModalScript::QueueButton(QMessageBox::Yes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(LogUseFile(g_logFileName));
    }
    state.counters["undo steps"] = UndoStackCount();
    Release();
    g_dataDir.clear();
    state.SetItemsProcessed(state.iterations() * edits);
}

void BM_ReplayJournal(benchmark::State& state)
{
    QByteArray text;
    for (int i = 0; i < kEdits; ++i)
        text += "OBJ_PROP\n" + LogEscape(kEdited).toLatin1() + "\n" + QByteArray::number(i % kObjects) + "\n" +
                LogEscape(Value(i)).toLatin1() + "\n";
    ReplayFile(state, text, kEdits);
}
BENCHMARK(BM_ReplayJournal)->Name("ReplayReclusterAndEdits")->Unit(benchmark::kMillisecond);

// The regrouping and then the edits made directly at each iteration, the
// journal suspended as a replay has it.
template <class Edits>
void DirectRun(benchmark::State& state, int edits, Edits makeEdits)
{
    Prepare();
    for (auto _ : state) {
        state.PauseTiming();
        Reset();
        UndoStackActivate(kGrouping);
        g_logSuspended = true;
        state.ResumeTiming();
        ObjectRecluster(kGrouping, 0);
        makeEdits();
    }
    g_logSuspended = false;
    state.counters["undo steps"] = UndoStackCount();
    Release();
    state.SetItemsProcessed(state.iterations() * edits);
}

void BM_DirectEdits(benchmark::State& state)
{
    DirectRun(state, kEdits, [] {
        for (int i = 0; i < kEdits; ++i) ObjectSetAttrib(i % kObjects, kEdited, Value(i), true, true);
    });
}
BENCHMARK(BM_DirectEdits)->Name("DirectReclusterAndEdits")->Unit(benchmark::kMillisecond);

const int kGroupEdits = 20000;

// Group edit i: a move, a hide, a show or a done mark of one of the 100 groups.
QString GroupName(int i) { return QString("\\c%1").arg((i * 7) % 100); }
int GroupEditKind(int i) { return i % 4; }
Vec3f GroupTarget(int i) { return Vec3f(float(-10 * (i % 37)), float(-10 * (i % 53)), 0); }

// What the frame does to the groups after an edit.
void Frame()
{
    ClusterFitChangedSupers(false);
    ClusterRefreshChangedTitles();
    ClusterClearFrameFlags();
}

void BM_ReplayGroupEdits(benchmark::State& state)
{
    QByteArray text;
    for (int i = 0; i < kGroupEdits; ++i) {
        const QByteArray name = LogEscape(GroupName(i)).toLatin1();
        const Vec3f at = GroupTarget(i);
        switch (GroupEditKind(i)) {
        case 0: text += "CLUSTER_MOVE\n" + name + "\n" + LogEscape(LogPositionText(at.x, at.y)).toLatin1() + "\n"; break;
        case 1: text += "CLUSTER_HIDE\n" + name + "\nYES\n"; break;
        case 2: text += "CLUSTER_HIDE\n" + name + "\nNO\n"; break;
        default: text += "CLUSTER_STATE\n" + name + "\nDONE\n"; break;
        }
    }
    ReplayFile(state, text, kGroupEdits);
}
BENCHMARK(BM_ReplayGroupEdits)->Name("ReplayReclusterAndGroupEdits")->Unit(benchmark::kMillisecond);

void BM_DirectGroupEdits(benchmark::State& state)
{
    DirectRun(state, kGroupEdits, [] {
        for (int i = 0; i < kGroupEdits; ++i) {
            ClusterClass* g = (*g_clusters)[size_t(ClusterFindByName(GroupName(i), -1))];
            switch (GroupEditKind(i)) {
            case 0: g->Place(GroupTarget(i), true, true); break;
            case 1: g->SetHidden(true, true); break;
            case 2: g->SetHidden(false, true); break;
            default: g->SetDone(true, true); break;
            }
            Frame();
        }
    });
}
BENCHMARK(BM_DirectGroupEdits)->Name("DirectReclusterAndGroupEdits")->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- group structure
//
// Journals that only build groups, replayed on an empty table: nested super
// groups (each new super group takes the one made before it, so the nesting
// is as deep as the count) against the same records building flat pairs
// (each new super group takes a new regular group); and n group creations,
// whose cost must grow in proportion to n.

QByteArray Header() { return "1\n%2Fdata%2Fset.sdf\n" + LogEscape(kGrouping).toLatin1() + "\n"; }
QByteArray Field(const QString& text) { return LogEscape(text).toLatin1(); }

QByteArray StructureJournal(int depth, bool nested)
{
    QByteArray text = Header();
    // Ids are given in creation order: super k is made as id 2k, and its
    // partner (the regular group of the flat journal, nothing in the nested
    // one, where id 2k + 1 is one more super group kept flat) as id 2k + 1.
    for (int k = 0; k < depth; ++k) {
        const QString super = QString("\\Sgroup_%1").arg(2 * k);
        text += "CLUSTER_CREATE\nSUPER\n" + Field(super) + "\n";
        text += "CLUSTER_CREATE\nREGULAR\n" + Field(QString("\\Group_%1").arg(2 * k + 1)) + "\n";
        // The nested journal puts the previous top-level super group inside
        // the new one, so every record names top-level groups only.
        const QString inner = nested ? (k > 0 ? QString("\\Sgroup_%1").arg(2 * (k - 1)) : QString())
                                     : QString("\\Group_%1").arg(2 * k + 1);
        if (!inner.isEmpty()) text += "CLUSTER_ADD\n" + Field(super) + "\n" + Field(inner) + "\n";
    }
    return text;
}

QByteArray CreationJournal(int n)
{
    QByteArray text = Header();
    for (int k = 0; k < n; ++k) text += "CLUSTER_CREATE\nREGULAR\n" + Field(QString("\\Group_%1").arg(k)) + "\n";
    return text;
}

// A super group of n sub-groups, then one drag of it: the window journals
// each sub-group at its new place and then the super group, one run of
// n + 1 moves, whose replay must cost in proportion to n.
QByteArray SuperGroupMoveJournal(int n)
{
    QByteArray text = Header();
    const QString super = QStringLiteral("\\Sgroup_0");
    text += "CLUSTER_CREATE\nSUPER\n" + Field(super) + "\n";
    for (int k = 1; k <= n; ++k) {
        const QString sub = QString("\\Group_%1").arg(k);
        text += "CLUSTER_CREATE\nREGULAR\n" + Field(sub) + "\n";
        text += "CLUSTER_ADD\n" + Field(super) + "\n" + Field(sub) + "\n";
    }
    for (int k = 1; k <= n; ++k)
        text += "CLUSTER_MOVE\n" + Field(super + QString("\\Group_%1").arg(k)) + "\n" +
                Field(LogPositionText(float(10 * (k % 50)) + 100, float(-10 * (k / 50)))) + "\n";
    text += "CLUSTER_MOVE\n" + Field(super) + "\n" + Field(LogPositionText(100, 0)) + "\n";
    return text;
}

// One resume of the journal text from an empty table and no groups.
void ReplayText(benchmark::State& state, const QByteArray& text)
{
    bench::SilenceTraces();
    bench::MakeEmptyTable(0);
    g_opt.noLog = false;
    g_dOptions.noAnim = true;
    LogKeywordsInit();
    ModalScript::Enable();
    QTemporaryDir dir;
    g_dataDir = dir.path() + "/";
    g_logFileName = dir.path() + "/log.log";
    for (auto _ : state) {
        state.PauseTiming();
        ClearGroups();
        QFile file(g_logFileName);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        malloc_trim(0);  // from fresh memory
        ModalScript::QueueButton(QMessageBox::Yes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(LogUseFile(g_logFileName));
    }
    state.counters["groups"] = g_clusterCount;
    int deepest = 0;
    for (int id = 0; id < ClusterCountedGroups(); ++id)
        if (const ClusterClass* g = ClusterGroupAt(id)) deepest = std::max(deepest, g->level);
    state.counters["deepest_level"] = deepest;
    LogFileClose();
    ClusterDeleteAll();
    ClusterDropHome();
    UndoRemoveStacks();
    g_dataDir.clear();
}

void BM_ReplayNestedSuperGroups(benchmark::State& state) { ReplayText(state, StructureJournal(int(state.range(0)), true)); }
void BM_ReplayFlatSuperGroups(benchmark::State& state) { ReplayText(state, StructureJournal(int(state.range(0)), false)); }
void BM_ReplayGroupCreations(benchmark::State& state) { ReplayText(state, CreationJournal(int(state.range(0)))); }
void BM_ReplaySuperGroupMove(benchmark::State& state) { ReplayText(state, SuperGroupMoveJournal(int(state.range(0)))); }
BENCHMARK(BM_ReplayNestedSuperGroups)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReplayFlatSuperGroups)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReplaySuperGroupMove)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReplayGroupCreations)->Arg(5000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
