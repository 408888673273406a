#include "tomove/JournalReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPacking.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Cluster/SceneLimits.h"
#include "Coloring/ColoredDispOptions.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"
#include "tomove/JournalGroups.h"
#include "tomove/JournalNewObjects.h"
#include "tomove/JournalReader.h"

bool g_logReplaying = false;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

const int kProgressEvery = 10000;

// Where the replay stands in the block a compaction wrote ("SET_CLUSTERPROP"
// up to "COLPROP", "FILTERS" and "HIDDENPROP"): the session that resumed it
// applied the stored layout right after it, before any later record.
enum class Block { None, Inside, Ended };

// The journal being replayed.
struct Replay {
    std::unique_ptr<QFile> file;
    std::unique_ptr<JournalReader> reader;
    // A group position was replayed since the last regrouping: the groups
    // stand where the session left them.
    bool groupsPlaced = false;
    Block block = Block::None;
    // A layout was applied: a "LAYOUT" record or the stored file.
    bool layoutApplied = false;
    // The journal's last record was cut short; the file is truncated to
    // where it begins before the session appends.
    bool torn = false;
    qint64 tornAt = 0;
    // What is cut off is words that fit no record, told as damage.
    bool tornIsDamage = false;
    // The records after the current one that were read ahead, in order.
    std::deque<JournalRecord> ahead;
    // The next "LAYOUT" was applied by the regrouping before it.
    bool layoutTaken = false;
    // Per undo stack, the number of steps each "UNDO" took back, last last;
    // a "REDO" gives back as many.
    std::map<QString, std::vector<int>> undone;
    // Inside the records of a tool's run ("COMMAND" marks) whose end is there.
    bool inCommand = false;
    // Inside the records of an undo step of several ("STEP" marks) whose
    // end is there.
    bool inStep = false;
    // A run a kill cut short: the replay stopped at its begin mark, and the
    // file is cut there.
    bool stopped = false;
    QString droppedCommand;  // its name
    // Damaged parts: bytes no writer writes, met in the middle of the
    // journal (a damaged tail is torn).  The reading went on after each.
    int damagedParts = 0;
    qint64 damagedBytes = 0;
    qint64 firstDamageAt = -1;  // where the first begins, in bytes
    int damagedRecords = 0;  // records the damage began in, each counted once
    // Records read before the first damaged part: the record numbers up to
    // there are the session's, those after it are not (at least lostRecords
    // went with the damage, as the "UNDO" records after it tell).
    qint64 beforeDamage = -1;
    qint64 lostRecords = 0;
    // Objects the session made that the damage or a refused record took:
    // rows of their own, deleted, keep the numbers of the later ones.
    bool objectsMayBeLost = false;
    std::set<qint64> objectsLost;
    // Records refused as damaged (values no session writes), by keyword.
    int refused = 0;
    QStringList refusedKinds;
    JournalRecord record;  // reused from record to record
};

Replay s_replay;

bool NextRecord(JournalRecord& r)
{
    if (s_replay.ahead.empty()) return s_replay.reader->Next(r);
    std::swap(r, s_replay.ahead.front());
    s_replay.ahead.pop_front();
    return true;
}

// The k-th record ahead (0: the next), or null at the end.
const JournalRecord* Ahead(size_t k)
{
    while (s_replay.ahead.size() <= k) {
        s_replay.ahead.emplace_back();
        if (!s_replay.reader->Next(s_replay.ahead.back())) {
            s_replay.ahead.pop_back();
            return nullptr;
        }
    }
    return &s_replay.ahead[k];
}

// The next record that is an edit: a step's marks between two records change
// nothing of what the one is read with (a regrouping's layout, a run of moves).
const JournalRecord* PeekRecord()
{
    // Marks come one at a time; a damaged file's run of them is no edit.
    const JournalRecord* r = Ahead(0);
    for (size_t k = 1; k < 3 && r && r->type == LOG_STEP; ++k) r = Ahead(k);
    return r;
}

bool AtEnd() { return s_replay.stopped || (s_replay.ahead.empty() && s_replay.reader->AtEnd()); }

void Trace(const JournalRecord& r, const QByteArray& word)
{
    DebugTrace(__FILE__, "LogPlayStep", __LINE__, "Logread %s %s!\n", r.keyword.constData(), word.constData());
}

void Trace(const JournalRecord& r, const QString& text) { Trace(r, text.toLocal8Bit()); }

// A record refused as damaged: a value no session writes.  Traced, and
// counted for the word the user gets at the end.
bool Refuse(const JournalRecord& r, const QByteArray& word)
{
    Trace(r, word);
    ++s_replay.refused;
    const QString kind = QString::fromLatin1(r.keyword);
    if (!kind.isEmpty() && !s_replay.refusedKinds.contains(kind)) s_replay.refusedKinds << kind;
    return false;
}

bool Refuse(const JournalRecord& r, const QString& text) { return Refuse(r, text.toLocal8Bit()); }

// Lookups that report what they cannot find; false when the record is reported.
bool Group(const JournalRecord& r, const QString& name, int kind, int& id)
{
    id = ClusterFindByName(name, kind);
    if (id < 0) Trace(r, name);
    return id >= 0;
}

ClusterClass* GroupAt(int id) { return (*g_clusters)[size_t(id)]; }

bool Number(const JournalRecord& r, const QString& word, int& out)
{
    bool ok = false;
    out = word.toInt(&ok);
    if (!ok) Refuse(r, word);
    return ok;
}

// An object number; one the table lacks, named after damage, is an object
// the session made whose record went with it.
bool Object(const JournalRecord& r, const QString& word, int& out)
{
    if (!Number(r, word, out)) return false;
    if (s_replay.objectsMayBeLost && out >= g_objCount) s_replay.objectsLost.insert(out);
    return true;
}

bool Real(const JournalRecord& r, const QString& word, double& out)
{
    bool ok = false;
    out = word.toDouble(&ok);
    if (!ok || !std::isfinite(out)) return Refuse(r, word);
    return true;
}

// A position as the float that stores it, inside what a scene can hold.
bool Coordinate(const JournalRecord& r, const QString& word, float& out)
{
    double v = 0;
    if (!Real(r, word, v)) return false;
    if (!SceneCoordinate(v, out)) return Refuse(r, word);
    return true;
}

// Object obj, whose record the damage (or a refusal) took, as a row of its
// own with no molecule, deleted and in no group, so that the objects the
// session made after it keep their numbers; kept for the compaction.
void MakeLostObject(int obj)
{
    LogNewObject lost;
    lost.text = QByteArrayLiteral("lost");  // no molecule: the row is deleted
    if (Pg_RemakeObject(obj, QString(), QString(), false, lost.text)) LogObjectNew(obj, lost);
    s_replay.objectsLost.insert(obj);
}

// The records whose edit makes at most one undo step; the others are
// wrapped so that each replayed record is one step.  Regroupings switch the
// stack and make none.
bool OneStepAtMost(int type)
{
    switch (type) {
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_DELPROP:
    case LOG_DELPROP:
    case LOG_PROTECT:
    case LOG_PROP_RENAME:
    case LOG_CLUSTER_MOVE:
    case LOG_CLUSTER_RENAME:
    case LOG_TAG_ADD:
    case LOG_TAG_CURRENT:
    case LOG_LOGFOCUSTIME:
    case LOG_COLPROP:
    case LOG_FILTERS:
    case LOG_HIDDENPROP:
    case LOG_LAYOUT:
    case LOG_GROUPS:
    case LOG_OBJ_NEW:
    case LOG_UNDO:
    case LOG_REDO:
    case LOG_RECLUSTER:
    case LOG_SET_CLUSTERPROP:
    case LOG_BINS:
        return true;
    default:
        return false;
    }
}


// The records that change values only, never a group's place or extent.
bool ValuesOnly(int type)
{
    switch (type) {
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_DELPROP:
    case LOG_DELPROP:
    case LOG_PROTECT:
    case LOG_PROP_RENAME:
    case LOG_TAG_ADD:
    case LOG_TAG_CURRENT:
    case LOG_LOGFOCUSTIME:
    case LOG_COLPROP:
    case LOG_FILTERS:
    case LOG_HIDDENPROP:
        return true;
    default:
        return false;
    }
}

// Where a whole group move record puts its group (x and y); false for any
// other record or one that does not read.
bool MovePlace(const JournalRecord* r, float& x, float& y)
{
    if (!r || r->type != LOG_CLUSTER_MOVE || r->bad || r->damaged || r->cut) return false;
    const QStringList parts = r->f2.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool okX = false;
    bool okY = false;
    return parts.size() >= 2 && SceneCoordinate(parts[0].toDouble(&okX), x) && okX &&
           SceneCoordinate(parts[1].toDouble(&okY), y) && okY;
}

// A run of whole group moves read ahead once, from the record it was read
// at up to the record that ends it: each group's moves in it, in order.  A
// super group of thousands of sub-groups journals thousands of moves, and
// each looks ahead for its super group's.
struct MoveAhead {
    qint64 at;  // where its record begins
    float x;
    float y;
};
struct MoveRun {
    qint64 from = -1;
    qint64 to = -1;  // -1: to the journal's end
    std::unordered_map<const ClusterClass*, std::vector<MoveAhead>> moves;
};
MoveRun s_moveRun;

// The run of moves after the record beginning at at, indexed.
const MoveRun& MovesAfter(qint64 at)
{
    MoveRun& run = s_moveRun;
    if (run.from >= 0 && at >= run.from && (run.to < 0 || at < run.to)) return run;
    run = MoveRun();
    run.from = at;
    // A run of moves is a placement of every group at most, with its marks.
    const size_t limit = 2 * size_t(std::max(ClusterCountedGroups(), 0)) + 8;
    size_t k = 0;
    for (; k < limit; ++k) {
        const JournalRecord* r = Ahead(k);
        if (!r) break;
        if (r->type == LOG_STEP) continue;
        float x = 0;
        float y = 0;
        const int id = MovePlace(r, x, y) ? ClusterFindByName(r->f1, -1) : -1;
        const ClusterClass* h = id >= 0 ? GroupAt(id) : nullptr;
        if (!h) {
            run.to = r->start;
            return run;
        }
        run.moves[h].push_back({r->start, x, y});
    }
    if (k == limit)
        if (const JournalRecord* r = Ahead(k)) run.to = r->start;
    return run;
}

// The next move of g in the run after at, or null.
const MoveAhead* NextMove(const MoveRun& run, const ClusterClass* g, qint64 at)
{
    const auto found = run.moves.find(g);
    if (found == run.moves.end()) return nullptr;
    const auto& list = found->second;
    const auto next = std::upper_bound(list.begin(), list.end(), at,
                                       [](qint64 a, const MoveAhead& m) { return a < m.at; });
    return next == list.end() ? nullptr : &*next;
}

// The shift that the move of g's nearest super group, later in the same run
// of moves than the record beginning at at, will give g; none when no such
// move comes before g's own next one.  Such a move journals each sub-group
// it shifts before itself, at its place after the shift, and its one undo
// step, redone, takes them along again.
Vec3f ShiftToCome(const ClusterClass* g, qint64 at)
{
    const Vec3f none(0, 0, 0);
    if (!g->parent) return none;
    const MoveRun& run = MovesAfter(at);
    const MoveAhead* own = NextMove(run, g, at);
    const ClusterClass* h = nullptr;
    const MoveAhead* first = nullptr;
    for (const ClusterClass* up = g->parent; up; up = up->parent) {
        const MoveAhead* m = NextMove(run, up, at);
        if (m && (!first || m->at < first->at)) {
            first = m;
            h = up;
        }
    }
    if (!first || (own && own->at < first->at) || h->fixed) return none;
    return Vec3f(first->x - h->position.x, first->y - h->position.y,
                 g_camera.depthUnit * h->depthOffset - h->position.z);
}

// Applies the record; false when it was reported with a trace line.
bool Apply(const JournalRecord& r)
{
    if (r.bad) {
        // View times read before the damage stand, as they are read one by
        // one; not those of a torn record, which the journal loses.
        if (r.type == LOG_LOGFOCUSTIME && !r.cut)
            for (const auto& t : r.focusTimes)
                if (t.first >= 0 && size_t(t.first) < g_objViewTime.size()) g_objViewTime[size_t(t.first)] = t.second;
        // A view-time record without pairs is what a compaction writes when
        // no object was viewed long: traced, and no damage.
        if (r.type == LOG_LOGFOCUSTIME && r.focusTimes.empty() && r.badWord == "LOGFOCUSTIME") {
            Trace(r, r.badWord);
            return false;
        }
        return Refuse(r, r.badWord);
    }
    int id = -1;
    int obj = -1;
    switch (r.type) {
    case LOG_OBJ_MOVE:
        // A move into a super group's own objects area names the super group.
        id = ClusterFindByName(r.f1, 0);
        if (id < 0 && !Group(r, r.f1, 1, id)) return false;
        if (!Object(r, r.f2, obj)) return false;
        if (obj >= 0) ObjectSetClusterWithSpaceLoop(obj, id, 0, true);
        return true;
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
        if (!Object(r, r.f2, obj)) return false;
        if (obj < 0) return true;
        if (r.type == LOG_OBJ_PROP)
            ObjectSetAttrib(obj, r.f1, r.f3, true, true);
        else
            ObjectSetAttribFull(obj, r.f1, r.f3, true, true);
        return true;
    case LOG_OBJ_DELETE:
        if (!Object(r, r.f2, obj)) return false;
        if (obj >= 0) ObjectDelete(obj);
        return true;
    case LOG_CLUSTER_CREATE: {
        ClusterClass* g = GroupAt(ClusterNew(r.f1 == QLatin1String("SUPER"), false, true));
        // A second, needless rename step would take the next "UNDO".  The
        // name is taken as the session's rename gives it: a short name may
        // hold the separator.
        if (g->FullName() != r.f2) g->RenameTo(r.f2, false);
        return true;
    }
    case LOG_CLUSTER_DELETE:
        if (!Group(r, r.f1, -1, id)) return false;
        ClusterDelete(id);
        return true;
    case LOG_CLUSTER_MOVE: {
        if (!Group(r, r.f1, -1, id)) return false;
        const QStringList parts = r.f2.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        float x = 0;
        float y = 0;
        if (parts.size() < 2) return Refuse(r, r.f2);
        if (!Coordinate(r, parts[0], x) || !Coordinate(r, parts[1], y)) return false;
        // The record has no depth: the group takes its level's, as the
        // moves that journal (packing, compacting, dragging) give it.
        ClusterClass* g = GroupAt(id);
        // A sub-group shifted by its super group's move goes where that move
        // found it, and comes to its place with the move, as it did live.
        const Vec3f shift = ShiftToCome(g, r.start);
        // A move the session made with no undo step (a regrouping's packing,
        // room made after an edit or an undo) makes none here either: it
        // would drop the steps waiting to be redone and come first for Ctrl+Z.
        const bool noStep = parts.size() > 2 && parts[2] == QLatin1String(kLogNoUndoStep);
        if (noStep) UndoRecordingOff();
        g->Place(Vec3f(x, y, g_camera.depthUnit * g->depthOffset) - shift, true, true);
        if (noStep) UndoRecordingRestore();
        // The frame after the session's edit fitted it around its
        // sub-groups, wherever the edit had put it: so does the next one here.
        if (g->isSuper) g->MarkChangedUp();
        s_replay.groupsPlaced = true;
        return true;
    }
    case LOG_CLUSTER_MERGE: {
        int target = -1;
        if (!Group(r, r.f2, -1, id)) return false;
        if (r.f1 != QLatin1String(">OUT<") && !Group(r, r.f1, -1, target)) return false;
        ClusterMerge(id, target);
        return true;
    }
    case LOG_CLUSTER_RENAME:
        // The group keeps its parent, and what follows the parent's full
        // name is the whole short name (a value such as F/C=C\F).
        if (!Group(r, r.f1, -1, id)) return false;
        GroupAt(id)->RenameTo(r.f2, false);
        return true;
    case LOG_CLUSTER_STATE:
        if (!Group(r, r.f1, -1, id)) return false;
        GroupAt(id)->SetDone(r.f2 == QLatin1String("DONE"), false);
        return true;
    case LOG_CLUSTER_HIDE:
        if (!Group(r, r.f1, -1, id)) return false;
        GroupAt(id)->SetHidden(r.f2 == QLatin1String("YES"), false);
        return true;
    case LOG_CLUSTER_COMPACT: {
        if (!Group(r, r.f1, -1, id)) return false;
        bool ok = false;
        const int flag = r.f2.toInt(&ok);
        GroupAt(id)->Compact(!ok || flag != 0, false);
        return true;
    }
    case LOG_COMPACT_ALL:
        ClusterCompactAll(false);
        return true;
    case LOG_HOMOTHETY: {
        double value = 0;
        float factor = 0;
        if (!Real(r, r.f1, value)) return false;
        // As stored, a float: 1e39 is none, 1e-300 is 0.  A factor that
        // would put a group outside the scene is none a session applied.
        if (!SceneFactor(value, factor) || !ClusterHomothetyFits(factor)) return Refuse(r, r.f1);
        ClusterHomothety(factor);
        CameraScale(factor);
        ClusterPlotAxesScale(factor);
        return true;
    }
    case LOG_UNDO:
    case LOG_REDO: {
        QUndoStack* stack = g_undoGroup->activeStack();
        if (!stack) return true;
        std::vector<int>& undone = s_replay.undone[stack->objectName()];
        if (r.type == LOG_REDO) {
            int steps = 1;
            if (!undone.empty()) {
                steps = undone.back();
                undone.pop_back();
            }
            // A step undone that regrouped is redone from its own stack.
            const QUndoStack* before = g_undoGroup->activeStack();
            for (int k = 0; k < steps && UndoCanRedo(); ++k) UndoGroupRedo();
            // A tool's step regrouped and put the groups where the session had them.
            if (g_undoGroup->activeStack() != before) s_replay.groupsPlaced = true;
            return true;
        }
        // The field names the first record of the step taken back; a journal
        // without it takes back one step.
        bool ok = false;
        qint64 first = r.f1.toLongLong(&ok);
        // The second, the records from that one to the undo's own.  After a
        // damaged part the record numbers are not the session's: a step
        // begun after the damage is found by that distance.
        bool back = false;
        const qint64 distance = r.f2.toLongLong(&back);
        if (ok && back && distance >= 0 && s_replay.damagedParts > 0) {
            s_replay.lostRecords = std::max(s_replay.lostRecords, first + distance + 1 - r.number + s_replay.damagedRecords);
            if (first > s_replay.beforeDamage) first = r.number - 1 - distance;
        }
        int steps = 0;
        while (stack->canUndo() && (ok ? UndoStepFirstRecord(stack, stack->index() - 1) >= first : steps < 1)) {
            UndoGroupUndo();
            ++steps;
        }
        undone.push_back(steps);
        if (g_undoGroup->activeStack() != stack) s_replay.groupsPlaced = true;
        return true;
    }
    case LOG_RECLUSTER: {
        // A regrouping that applied the stored layout journalled it right
        // after: replayed the same way, it applies that layout where the
        // session's did (in place of packing, before sorting).
        const JournalRecord* next = PeekRecord();
        bool ok = false;
        QByteArray text;
        if (next && next->type == LOG_LAYOUT && !next->bad && next->f1 == r.f1) text = ClusterLayoutUnpack(next->f2, &ok);
        if (ok) ClusterLayoutForReplay(&text);
        // The base grouping's home groups come back where they stood; the
        // moves the session's packing made follow in the journal.
        const bool restores = r.f1 == g_baseGroupProp && g_homeClusterCount > 0;
        ObjectRecluster(r.f1, ok ? 3 : 0);
        ClusterLayoutForReplay(nullptr);
        s_replay.groupsPlaced = ok || restores;
        s_replay.layoutTaken = ok;
        if (ok) s_replay.layoutApplied = true;
        return true;
    }
    case LOG_OBJ_DELPROP:
        if (!Object(r, r.f2, obj)) return false;
        if (obj >= 0) ObjectEraseAttrib(obj, r.f1, true);
        return true;
    case LOG_DELPROP:
        ObjectEraseAttribAll(r.f1, true);
        return true;
    case LOG_PROTECT:
        if (!Object(r, r.f1, obj)) return false;
        if (obj >= 0) ObjectToggleProtect(obj);
        return true;
    case LOG_PROP_RENAME: {
        // A rename between the marks of a run is the undo step the session
        // made of it; one without them was none (a journal written before
        // renames were steps), and the "UNDO" records after it took back
        // the steps before it.
        const bool step = UndoToolStepOpen();
        if (!step) UndoRecordingOff();
        const bool renamed = PropListRename(r.f1, r.f2);
        if (!step) UndoRecordingRestore();
        if (!renamed) {
            DebugTrace(__FILE__, "LogPlayStep", __LINE__, "Logread PROP_RENAME %s %s!\n", r.f1.toLocal8Bit().constData(),
                       r.f2.toLocal8Bit().constData());
            return false;
        }
        return true;
    }
    case LOG_CLUSTER_ADD: {
        int super = -1;
        if (!Group(r, r.f2, -1, id) || !Group(r, r.f1, 1, super)) return false;
        ClusterAdd(id, super);
        return true;
    }
    case LOG_SET_CLUSTERPROP:
        if (r.f1 != g_baseGroupProp || r.f1 != g_groupByProperty) {
            ClusterDropHome();
            g_baseGroupProp = r.f1;
        }
        g_baseGroupProp = r.f1;
        ObjectRecluster(r.f1, 0);
        ObjGenListAll();
        s_replay.groupsPlaced = false;
        return true;
    case LOG_TAG_ADD: {
        QStringList& values = g_tagAddedValues[r.f1];
        if (!values.contains(r.f2)) values << r.f2;
        return true;
    }
    case LOG_TAG_CURRENT: {
        int slot = -1;
        if (!Number(r, r.f3, slot)) return false;
        auto it = g_tagSlots.find(r.f1);
        if (slot >= 0 && it != g_tagSlots.end() && slot < it->size()) (*it)[slot] = r.f2;
        return true;
    }
    case LOG_LOGFOCUSTIME:
        for (const auto& t : r.focusTimes)
            if (t.first >= 0 && size_t(t.first) < g_objViewTime.size()) g_objViewTime[size_t(t.first)] = t.second;
        return true;
    case LOG_COLPROP: {
        g_colored3DSlot = r.colored3DSlot;
        const ColoredDispOptions& c = r.colouring;
        for (int k = 0; k < 4; ++k) {
            g_colorOpts.active[k] = c.active[k];
            if (!c.active[k]) continue;
            g_colorOpts.property[k] = c.property[k];
            g_colorOpts.color1[k] = c.color1[k];
            g_colorOpts.color2[k] = c.color2[k];
            g_colorOpts.includeFiltered[k] = c.includeFiltered[k];
            g_colorOpts.colorRamp[k] = c.colorRamp[k];
            if (c.colorRamp[k]) {
                g_colorOpts.bins[k] = c.bins[k];
                g_colorOpts.vmin[k] = c.vmin[k];
                g_colorOpts.vmax[k] = c.vmax[k];
                g_colorOpts.barColors[k] = c.barColors[k];
                g_colorOpts.rampStops[k] = c.rampStops[k];
            }
            if (k == 2) {
                g_opt.toolbarProperty = c.property[k];
                MainPropertyComboSync();
            }
        }
        ColoredDispApply(&g_colorOpts);
        return true;
    }
    case LOG_FILTERS:
        g_filters = r.filters;
        g_filterExpression = r.filterExpression;
        ObjectApplyFilters(g_filters, g_filterExpression);
        MainCheckFilterOnProperties(true);
        return true;
    case LOG_OBJ_UNDELETE: {
        const QStringList groups = r.f2.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int group = -1;
        int home = -1;
        int slot = -1;
        if (!Object(r, r.f1, obj) || !Number(r, groups.value(0), group) || !Number(r, groups.value(1), home) ||
            !Number(r, r.f3, slot))
            return false;
        if (obj >= 0 && group >= 0 && slot >= 0) ObjectUndelete(obj, group, slot, home, -1);
        return true;
    }
    case LOG_HIDDENPROP:
        PropListSetShown(r.names, false);
        return true;
    case LOG_LAYOUT: {
        if (s_replay.layoutTaken) {
            s_replay.layoutTaken = false;
            return true;
        }
        // A layout of another grouping would match groups of the same names.
        if (r.f1 != g_groupByProperty) {
            Trace(r, r.f1);
            return false;
        }
        bool ok = false;
        const QByteArray text = ClusterLayoutUnpack(r.f2, &ok);
        if (!ok) return Refuse(r, QByteArrayLiteral("layout"));
        ClusterApplyLayout(text);
        s_replay.groupsPlaced = true;
        s_replay.layoutApplied = true;
        return true;
    }
    case LOG_OBJ_NEW: {
        LogNewObject made;
        if (!Number(r, r.f1, obj)) return false;
        // The objects before it whose records were lost.
        while (s_replay.objectsMayBeLost && obj > g_objCount && obj - g_objCount <= kJournalMaxCount) {
            const int row = std::max(g_objCount, 0);
            MakeLostObject(row);
            if (g_objCount <= row) break;
        }
        if (!LogNewObjectUnpack(r.f2, made)) {
            Refuse(r, QByteArrayLiteral("object"));
            if (obj == g_objCount) {
                s_replay.objectsMayBeLost = true;
                MakeLostObject(obj);
            }
            return false;
        }
        // The next row: the data file and the records before give the
        // objects before it.
        if (obj != g_objCount) {
            if (s_replay.objectsMayBeLost) s_replay.objectsLost.insert(obj);
            Trace(r, r.f1);
            return false;
        }
        // An object put into no group is one an import regrouped the set
        // around, whose saved copies of the base grouping went (or one a
        // compacted journal makes before any group is made).
        if (made.group.isEmpty()) ClusterDropHome();
        if (!Pg_RemakeObject(obj, made.group, made.label, made.smiles, made.text)) {
            Trace(r, r.f1);
            return false;
        }
        LogObjectNew(obj, made);
        return true;
    }
    case LOG_BINS:
        if (!ObjectBinWidthsReplay(r.f1, r.f2)) {
            Trace(r, r.f1 + QLatin1Char(' ') + r.f2);
            return false;
        }
        return true;
    case LOG_GROUPS:
        // A save ends its restated state with the groups, and left no undo
        // step behind it: the steps the restated records made go too.
        UndoClearStacks();
        s_replay.undone.clear();
        // The groups a save restated: exactly as they were then.
        if (!LogGroupsApply(r.f1, r.f2)) {
            // A damaged word, or a data file changed since: the grouping is
            // made from the values as an opening makes it, and packed.
            Refuse(r, r.f1);
            ObjectRecluster(r.f1, 0);
            ObjGenListAll();
            s_replay.groupsPlaced = false;
            return false;
        }
        s_replay.groupsPlaced = true;
        s_replay.layoutApplied = true;
        return true;
    default:
        // Ignored keywords and unknown words.
        return true;
    }
}

// One replayed record is one undo step: the commands it made go into one
// macro (named after the first), none leaves no step.  A record met while
// redo steps wait is not wrapped: opening a macro would drop them.
class RecordStep {
public:
    explicit RecordStep(int type)
    {
        m_stack = g_undoGroup->activeStack();
        // Inside a marked step the step's macro holds what the record makes.
        if (s_replay.inStep || OneStepAtMost(type) || !m_stack || m_stack->index() != m_stack->count()) {
            m_stack = nullptr;
            return;
        }
        m_count = m_stack->count();
        UndoMacroBegin(QString());
    }
    ~RecordStep()
    {
        if (!m_stack) return;
        UndoMacroEnd();
        if (m_stack->count() != m_count + 1 || m_stack->index() != m_count + 1) return;
        QUndoCommand* macro = const_cast<QUndoCommand*>(m_stack->command(m_count));
        if (macro->childCount() == 0) {
            macro->setObsolete(true);
            m_stack->undo();  // drops it
        } else {
            macro->setText(macro->child(0)->text());
        }
    }
    RecordStep(const RecordStep&) = delete;
    RecordStep& operator=(const RecordStep&) = delete;

private:
    QUndoStack* m_stack = nullptr;
    int m_count = 0;
};

// The stored layout of the grouping shown, applied without a journal record
// (the replay is suspended): the resume that followed a compacted block did
// so.  False when there is none.
bool ApplyStoredLayout()
{
    if (g_groupByProperty == ObjectFocusTimeName() || ClusterCountedGroups() <= 0) return false;
    bool read = false;
    const QByteArray text = ClusterReadLayout(g_groupByProperty, &read);
    if (!read) return false;
    ClusterApplyLayout(text);
    s_replay.groupsPlaced = true;
    s_replay.layoutApplied = true;
    return true;
}

// Before record r: a layout due at the end of a compacted block is applied
// before the first record the session wrote after it, unless that record is
// the "LAYOUT" that resume journalled.
void LayoutDueBefore(const JournalRecord& r)
{
    if (r.type == LOG_LAYOUT) {
        s_replay.block = Block::None;
        return;
    }
    if (s_replay.block != Block::Ended || r.type == LOG_FILTERS || r.type == LOG_HIDDENPROP) return;
    s_replay.block = Block::None;
    ApplyStoredLayout();
}

void BlockAfter(const JournalRecord& r)
{
    if (r.type == LOG_SET_CLUSTERPROP) s_replay.block = Block::Inside;
    if (r.type == LOG_COLPROP && s_replay.block == Block::Inside) s_replay.block = Block::Ended;
}

enum class RunEnding { Ended, Continued, Cut };

// How the tool's run whose begin mark is `begin` ends in the journal: its
// end mark; another run's begin first (a session that resumed it before
// runs were marked as a whole, and went on); or the end of the file (a kill
// cut it short).  Read ahead on a file of its own.
RunEnding CommandEnding(const JournalRecord& begin)
{
    QFile file(s_replay.file->fileName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(begin.start)) return RunEnding::Ended;
    JournalReader reader(&file, false);
    JournalRecord r;
    reader.Next(r);  // the begin mark
    bool damaged = false;
    while (reader.Next(r) && !r.cut) {
        damaged = damaged || r.damaged;
        if (r.type != LOG_COMMAND) continue;
        if (r.f1 == QLatin1String("END")) return RunEnding::Ended;
        if (r.f1 == QLatin1String("BEGIN")) return RunEnding::Continued;
    }
    // Its end may be what a damaged part took: its whole records stand.
    return damaged && !r.cut ? RunEnding::Continued : RunEnding::Cut;
}

// A run's compaction is not journalled (the moves that place its groups
// are), but it was part of the run's undo step live, whose redo gave back
// the grids it made.  The replayed step keeps the slot state the run left in
// every group it filled or emptied, so that its redo ends with them too.
void KeepRunGrids()
{
    for (int id = 0, n = ClusterCountedGroups(); id < n; ++id) {
        ClusterClass* g = ClusterGroupAt(id);
        ClusterClass* cells = g && g->isSuper ? g->innerGroup : g;
        if (!cells || g->memberCount < 0 || !(g->contentChanged || cells->contentChanged)) continue;
        UndoPushClusterCompact(g, cells->lastSlot, cells->lastSlot, cells->columns, cells->columns, cells->slotObject,
                               cells->objectSlot, cells->slotObject, cells->objectSlot);
    }
}

// A "COMMAND" mark: a run with its end is one undo step, as it was live; a
// run cut short is dropped with everything after its begin.
void ApplyCommandMark(const JournalRecord& r)
{
    g_logRecordCount = r.number - 1;
    if (r.f1 == QLatin1String("BEGIN") && !s_replay.inCommand) {
        switch (CommandEnding(r)) {
        case RunEnding::Cut:
            s_replay.stopped = true;
            s_replay.ahead.clear();
            s_replay.torn = true;
            s_replay.tornAt = r.start;
            s_replay.droppedCommand = r.f2;
            return;
        case RunEnding::Ended:
            UndoToolStepBegin(r.f2);
            s_replay.inCommand = true;
            break;
        case RunEnding::Continued:
            break;
        }
    }
    g_logRecordCount = r.number;
    if (r.f1 == QLatin1String("END") && s_replay.inCommand) {
        KeepRunGrids();
        UndoToolStepEnd();
        s_replay.inCommand = false;
    }
}

// Whether the undo step whose "STEP BEGIN" mark starts at byte `at` has its
// end mark: read ahead on a file of its own to it, to another step's begin
// or to the end.  A step a kill cut short, or one whose macro never ended,
// has none, nor one a damaged part went through: its records come back a
// step each, as they did before steps were marked, and none is lost.
bool StepIsWhole(qint64 at)
{
    QFile file(s_replay.file->fileName());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(at)) return false;
    JournalReader reader(&file, false);
    JournalRecord r;
    reader.Next(r);  // the begin mark
    while (reader.Next(r) && !r.cut && !r.damaged)
        if (r.type == LOG_STEP) return r.f1 == QLatin1String("END");
    return false;
}

void OpenStep(const JournalRecord& first, const QString& text)
{
    g_logRecordCount = first.number - 1;
    UndoStepBoundary();
    UndoMacroBegin(text);
    s_replay.inStep = true;
}

void CloseStep()
{
    if (!s_replay.inStep) return;
    s_replay.inStep = false;
    UndoMacroEnd();
}

bool IsMark(const JournalRecord* r, const char* which)
{
    return r && r->type == LOG_STEP && !r->bad && r->f1 == QLatin1String(which);
}

// Before record r: the begin mark of a whole step right after it makes r
// the first record of that step.
void StepBefore(const JournalRecord& r)
{
    if (s_replay.inStep || r.type == LOG_UNDO || r.type == LOG_REDO) return;
    const JournalRecord* next = Ahead(0);
    if (IsMark(next, "BEGIN") && StepIsWhole(next->start)) OpenStep(r, next->f2);
}

// A "STEP" mark: the step's records from its first to its end mark are one
// undo step, as they were live.  A begin mark with no step open (its first
// record was damaged) begins the step there.
void ApplyStepMark(const JournalRecord& r)
{
    if (IsMark(&r, "BEGIN") && !s_replay.inStep && StepIsWhole(r.start)) OpenStep(r, r.f2);
    g_logRecordCount = r.number;
    if (IsMark(&r, "END") && s_replay.inStep) {
        CloseStep();
        UndoStepBoundary();
    }
}

// What the frame does between two edits of the session: fit the changed
// super groups (one holding objects of its own and no sub-group stays where
// the last fit put it), retitle, and clear the flags later edits read.
void Frame()
{
    ClusterFitChangedSupers(false);
    ClusterRefreshChangedTitles();
    ClusterClearFrameFlags();
}

// The frame after a record.  Not inside a run of moves: one edit journals
// them together (packing, making room, compacting, a super group's move
// after its sub-groups').
void FrameAfter(int type)
{
    if (ValuesOnly(type)) return;
    const JournalRecord* next = PeekRecord();
    if (next && next->type == LOG_CLUSTER_MOVE) return;
    Frame();
}

// Bytes no writer writes in the middle of the journal, or words that fit no
// record: the records they hit are lost, the reading went on at the first
// whole record after them.
void DamagedPart(const JournalRecord& r)
{
    Trace(r, r.badWord);
    if (s_replay.beforeDamage < 0) s_replay.beforeDamage = r.noRecord ? r.number : r.number - 1;
    if (s_replay.firstDamageAt < 0) s_replay.firstDamageAt = r.start;
    ++s_replay.damagedParts;
    if (!r.noRecord) ++s_replay.damagedRecords;
    s_replay.damagedBytes += r.damagedBytes;
    if (!r.noRecord) s_replay.objectsMayBeLost = true;
    // The damaged record counts as one, as the session counted it.
    g_logRecordCount = r.number;
    if (!UndoToolStepOpen() && !s_replay.inStep) UndoStepBoundary();
    // The records after it name groups: when the damage took the first
    // grouping, the set is grouped as an opening groups it.
    if (ClusterCountedGroups() <= 0 && !g_baseGroupProp.isEmpty()) {
        ObjectRecluster(g_baseGroupProp, 0);
        ObjGenListAll();
        s_replay.groupsPlaced = false;
    }
}

// What the resume could not use, said once: damaged parts, refused records,
// a torn tail or a run cut short.  Empty when all was whole.
QString ReplayReport()
{
    QStringList parts;
    if (s_replay.damagedParts > 0) {
        const qint64 lost = std::max<qint64>(s_replay.lostRecords, s_replay.damagedRecords);
        QString text = Tr("Part of the session journal could not be read (%1 bytes holding no whole record, from "
                          "byte %2 on, as a power loss, a damaged disk or a copying tool can leave): the edits "
                          "recorded there are lost, and every whole record after them has been replayed.")
                           .arg(s_replay.damagedBytes)
                           .arg(std::max<qint64>(s_replay.firstDamageAt, 0));
        if (lost > 0) text += QLatin1Char('\n') + Tr("Records skipped: at least %1").arg(lost);
        parts << text;
    }
    if (!s_replay.objectsLost.empty())
        parts << Tr("Objects made in the session that could not be brought back: %1").arg(s_replay.objectsLost.size());
    if (s_replay.refused > 0)
        parts << Tr("Records left out as damaged (values no session writes, such as positions outside what a scene "
                    "can hold or groups nested in themselves): %1 (%2)")
                     .arg(s_replay.refused)
                     .arg(s_replay.refusedKinds.join(QStringLiteral(", ")));
    if (s_replay.stopped)
        parts << Tr("The last command of the session journal (%1) was interrupted before it finished and has been "
                    "dropped: the session resumes as it was before that command.")
                     .arg(s_replay.droppedCommand);
    else if (s_replay.torn && !s_replay.tornIsDamage)
        parts << Tr("The last record of the session journal was incomplete (the session was interrupted while "
                    "writing it) and has been dropped.");
    return parts.join(QStringLiteral("\n\n"));
}

// Super groups are not compacted here: that would move the sub-groups and
// close the slot holes the session left, and put an undo step the user
// never made on top of the stack.
void FinishReplay()
{
    ClusterInvalidateBounds();
    s_replay.reader.reset();
    s_replay.file.reset();
    s_moveRun = MoveRun();
    // Records appended to a torn tail would be glued to it and lost.
    if (s_replay.torn && !QFile(g_logFileName).resize(s_replay.tornAt)) {
        DEBUG_TRACE("cannot cut the torn record off %s\n", g_logFileName.toLocal8Bit().constData());
        LogFileClose();
        MainMessage(Tr("Cannot open logfile to append"));
        return;
    }
    if (!LogFileAppend(g_logFileName)) MainMessage(Tr("Cannot open logfile to append"));
}

}  // namespace

bool LogPlayStep()
{
    g_logSuspended = true;
    if (!s_replay.reader) return false;
    JournalRecord& r = s_replay.record;
    if (NextRecord(r)) {
        // A regrouping's layout is taken with it or not at all.
        if (r.type != LOG_LAYOUT && r.type != LOG_STEP) s_replay.layoutTaken = false;
        if (r.cut) {
            // The input ended inside it: the tail of an interrupted write,
            // never applied, and cut off before anything is appended.
            Trace(r, r.badWord);
            s_replay.torn = true;
            s_replay.tornAt = r.start;
            g_logRecordCount = r.number - 1;
        } else if (r.damaged) {
            DamagedPart(r);
            // Words that fit no record up to the end are cut off before the
            // session appends, as a torn tail is.
            if (r.misfit && AtEnd()) {
                s_replay.torn = true;
                s_replay.tornAt = r.start;
                s_replay.tornIsDamage = true;
            }
        } else if (r.type == LOG_COMMAND) {
            LayoutDueBefore(r);
            StepBefore(r);
            const bool inRun = s_replay.inCommand;
            ApplyCommandMark(r);
            // The window draws a frame once the run has returned, before the
            // user can act again: the moves that may follow the end mark are
            // the room it made around what it fitted.
            if (inRun && !s_replay.inCommand) Frame();
        } else if (r.type == LOG_STEP) {
            ApplyStepMark(r);
        } else if (r.type == LOG_FILE_STATE) {
            // No edit: the opening checked the file against it.
            g_logRecordCount = r.number;
        } else {
            LayoutDueBefore(r);
            StepBefore(r);
            QUndoStack* stack = g_undoGroup->activeStack();
            bool applied = false;
            {
                // Every step the record's edit makes begins at the record,
                // but inside a tool's run or a marked step, whose step began
                // at its mark or its first record.
                g_logRecordCount = r.number - 1;
                if (!UndoToolStepOpen() && !s_replay.inStep) UndoStepBoundary();
                RecordStep step(r.type);
                g_logReplaying = true;
                applied = Apply(r);
                g_logReplaying = false;
            }
            g_logRecordCount = r.number;
            BlockAfter(r);
            // A tool's run is one call, with no frame inside it: the frame
            // comes after its end mark.
            if (!s_replay.inCommand) FrameAfter(r.type);
            // New steps dropped what was waiting to be redone.
            if (!s_replay.undone.empty() && stack && stack == g_undoGroup->activeStack() && !stack->canRedo())
                s_replay.undone.erase(stack->objectName());
            if (!applied) return true;
        }
    }
    if (!AtEnd()) return true;
    FinishReplay();
    return false;
}

namespace {
int s_resumeAnswer = 0;
}  // namespace

void LogUseFileAnswer(int answer) { s_resumeAnswer = answer; }

int LogUseFile(const QString& path)
{
    if ((s_resumeAnswer ? s_resumeAnswer : MainAskResumeSession()) != 1) return 0;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Text) || file->error() != QFileDevice::NoError) {
        MainMessage(Tr("Cannot open logfile (LogUseFile) ") + path);
        return 255;
    }
    LogFileClose();
    s_replay = Replay();
    s_moveRun = MoveRun();
    s_replay.file = std::move(file);
    s_replay.reader = std::make_unique<JournalReader>(s_replay.file.get(), false);
    g_logRecordCount = 0;
    ++g_logGeneration;
    // The journal's widths count from none.
    ObjectBinWidthsReset();

    const JournalHeader header = s_replay.reader->ReadHeader();
    if (header.bad) DebugTrace(__FILE__, "LogUseFile", __LINE__, "Logread header %s!\n", header.countWord.constData());
    if (header.damaged) {
        s_replay.beforeDamage = 0;
        s_replay.firstDamageAt = 0;
        ++s_replay.damagedParts;
        s_replay.damagedBytes += header.damagedBytes;
        s_replay.objectsMayBeLost = true;
    }
    g_baseGroupProp = header.groupingProperty;
    UndoStackActivate(g_baseGroupProp);
    MainStatusText(Tr("Reading Log File"), 0);

    const bool noAnim = g_dOptions.noAnim;
    g_dOptions.noAnim = true;
    const bool suspended = g_logSuspended;
    g_logSuspended = true;
    UndoRecordingOn();
    const int existing = ClusterCountedGroups();
    for (int id = 0; id < existing; ++id)
        if (ClusterClass* g = GroupAt(id)) g->AnimateStop();

    while (LogPlayStep()) {
        const qint64 read = s_replay.reader ? s_replay.reader->RecordCount() : 0;
        if (read > 0 && read % kProgressEvery == 0)
            MainStatusTextNow(Tr("Reading Log File") + QStringLiteral(": %1").arg(read), 0);
    }

    if (s_replay.inCommand) UndoToolStepEnd();
    CloseStep();
    // Empty groups stay as the session left them (a new group not filled
    // yet, a super group whose sub-groups left): deleting them here would
    // make the next replay, which meets them alive, part from this session.
    g_logSuspended = suspended;

    // The stored layout only where the journal ends with a compacted block:
    // everything after it, the layouts applied since included, is in the
    // journal, which wins over any file saved meanwhile.  Loading it
    // journals it, so the next resume applies the same.
    const bool stored = s_replay.block != Block::None && ClusterLoadLayout();
    if (stored) s_replay.layoutApplied = true;
    // Packing would move every group the journal put in its place.
    // The session's packing was no step of its: nor is this one.
    if (!stored && !s_replay.groupsPlaced) {
        UndoRecordingOff();
        ClusterPacking(50);
        UndoRecordingRestore();
    }
    if (s_replay.layoutApplied && g_baseGroupingShown) {
        ClusterSaveHome();
        ObjGenListAll();
    }
    ClusterRefreshTitles();
    myTreeView::MouseEntered();
    g_dOptions.noAnim = noAnim;
    UndoRecordingRestore();
    MainStatusTextC("", 0);
    s_replay.undone.clear();
    // Told once, and kept in the log view and on the standard output.
    const QString report = ReplayReport();
    if (!report.isEmpty()) {
        const QByteArray text = report.toLocal8Bit();
        DebugTrace(__FILE__, "LogUseFile", __LINE__, "%s\n", text.constData());
        std::printf("%s\n", text.constData());
        std::fflush(stdout);
        MainMessage(report);
    }
    return 1;
}
