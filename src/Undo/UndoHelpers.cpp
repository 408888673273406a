#include "Undo/UndoHelpers.h"

#include <memory>
#include <utility>

#include <QHash>
#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoCommands.h"
#include "Undo/cmd_obj_props.h"
#include "Undo/cmd_prop_rename.h"
#include "Undo/cmd_tool_run.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace {

// Lives from the first use (start-up) to the end of the process.
QUndoGroup& TheGroup()
{
    static QUndoGroup group;
    return group;
}

// Per macro begun and not ended, the stack it belongs to (null: begun while
// recording was off, inside a tool's step, or with no active stack) and its
// text.  It opens on its stack with the first command pushed into it: an
// action that changed nothing (a click that moved no group) leaves no step,
// which Undo would take back in place of the last edit, and keeps the redo
// history that opening a macro clears.
struct Macro {
    QPointer<QUndoStack> stack;
    QString text;
    bool opened = false;
    bool marked = false;  // the outermost of a step: its records are marked in the journal
};
std::vector<Macro> s_macros;

// The groups whose journalled flights the marked step started (full name
// and kind): those still flying when it ends land in it.
std::vector<std::pair<QString, int>> s_stepFlights;

bool MarkedStepOpen() { return !s_macros.empty() && s_macros.front().marked; }

QStringList StillFlying()
{
    QStringList flying;
    for (const auto& [name, kind] : s_stepFlights) {
        const ClusterClass* g = ClusterGroupAt(ClusterFindByName(name, kind));
        if (g && g->animating && g->animJournal && g->animRecorded && !flying.contains(name)) flying << name;
    }
    s_stepFlights.clear();
    return flying;
}

// Commands running an undo or redo; stacks are not deleted under them.
int s_commandDepth = 0;

// Per stack and command index, the journal record the step's edit began at
// (g_logRecordCount then) and the journal generation it counted in.  An
// "UNDO" record names it, so that the replay takes back the records of the
// step whatever number of commands they make there.
struct StepStart {
    qint64 record = -1;
    int generation = -1;
};
std::map<const QUndoStack*, std::vector<StepStart>> s_stepStarts;
// Where the step being made begins: the end of the last step, undo, redo or
// stack switch.
StepStart s_boundary;

void MarkBoundary() { s_boundary = StepStart{g_logRecordCount, g_logGeneration}; }

// A macro begun on the stack is not ended (opened on it or not yet).
bool MacroOpenOn(const QUndoStack* stack)
{
    for (const Macro& macro : s_macros)
        if (macro.stack == stack) return true;
    return false;
}

// Some macro is begun on a stack and not ended.
bool AnyMacroOpen()
{
    for (const Macro& macro : s_macros)
        if (macro.stack) return true;
    return false;
}

// Before a command goes onto the stack: the macros begun on it open there,
// outermost first.
void OpenMacrosOn(QUndoStack* stack)
{
    for (Macro& macro : s_macros) {
        if (macro.stack != stack || macro.opened) continue;
        stack->beginMacro(macro.text);
        macro.opened = true;
    }
}

// The top-level command at the stack's index - 1 is complete.
void StepDone(const QUndoStack* stack)
{
    const int index = stack->index() - 1;
    if (index < 0) return;
    std::vector<StepStart>& starts = s_stepStarts[stack];
    starts.resize(size_t(index) + 1);
    starts[size_t(index)] = s_boundary.generation == g_logGeneration ? s_boundary : StepStart{0, g_logGeneration};
    MarkBoundary();
}

// The "UNDO" and "REDO" fields: the first record of the step at index (a
// step made before this journal began names the next record, which takes
// back nothing), and the records from there to the record's own, by which a
// resume finds the step when a damaged part of the journal before it took
// records.  Older readers read the first field of an "UNDO" alone and none
// of a "REDO".
QString StepField(const QUndoStack* stack, int index)
{
    const qint64 first = UndoStepFirstRecord(stack, index);
    return QString::number(first >= 0 ? first : g_logRecordCount);
}

QString StepDistance(const QUndoStack* stack, int index)
{
    const qint64 first = UndoStepFirstRecord(stack, index);
    return QString::number(first >= 0 ? g_logRecordCount - first : 0);
}

QString NameOf(const ClusterClass* group) { return group ? group->FullName() : QString(); }

// The tool step (UndoToolStepBegin): while it is open with recording on,
// what is pushed goes into its command, which the end pushes as one step on
// the stack active then.
struct ToolStep {
    int depth = 0;
    bool recording = false;             // recording was on at its begin
    std::unique_ptr<cmd_tool_run> run;  // null once the stacks were removed
    StepStart start;                    // where it begins in the journal
    // The values written since the last regrouping of the run.
    QStringList names;
    QHash<QString, int> nameIndex;
    std::vector<cmd_obj_props::Value> values;
};
ToolStep s_tool;

bool Collecting() { return s_tool.depth > 0 && s_tool.recording && g_undoRecording; }

// The values written so far go into the step as one command.
void FlushToolValues()
{
    if (s_tool.run && !s_tool.values.empty())
        s_tool.run->Add(new cmd_obj_props(s_tool.run->text(), s_tool.names, std::move(s_tool.values)), true);
    s_tool.values.clear();
    s_tool.names.clear();
    s_tool.nameIndex.clear();
}

template <class Command, class... Args>
void Push(Args&&... args)
{
    if (!g_undoRecording) return;
    if (Collecting()) {
        // Dropped with the stacks that were removed meanwhile.
        if (s_tool.run) s_tool.run->Add(new Command(std::forward<Args>(args)...));
        return;
    }
    QUndoStack* stack = g_undoGroup->activeStack();
    if (!stack) return;
    OpenMacrosOn(stack);
    stack->push(new Command(std::forward<Args>(args)...));
    if (!MacroOpenOn(stack)) StepDone(stack);
}

// Where the next redo comes from when the active stack has none: an undone
// step that regrouped left its redo on the stack of the grouping it had made.
struct RedoLink {
    QPointer<QUndoStack> from;  // active after the undo, at fromIndex
    int fromIndex = 0;
    QPointer<QUndoStack> to;  // the undone step's stack, at toIndex
    int toIndex = 0;
    const QUndoCommand* command = nullptr;
};
std::vector<RedoLink> s_redoLinks;

QUndoStack* RedoStack()
{
    QUndoStack* active = g_undoGroup->activeStack();
    if (!active || active->canRedo()) return active;
    for (auto it = s_redoLinks.rbegin(); it != s_redoLinks.rend(); ++it)
        if (it->from == active && it->fromIndex == active->index() && it->to && it->to->index() == it->toIndex &&
            it->to->canRedo() && it->to->command(it->toIndex) == it->command)
            return it->to;
    return active;
}

void UndoOrRedo(bool undo)
{
    // Nothing to do, or an action under way (its macro begun, even when
    // nothing went into it yet): no record either.
    QUndoStack* stack = undo ? g_undoGroup->activeStack() : RedoStack();
    if (!stack || MacroOpenOn(stack) || !(undo ? stack->canUndo() : stack->canRedo())) return;
    // Flights still under way end first: the records of their ends belong
    // to the steps that started them, before this record, where a replay
    // reads them without dropping what this step leaves to redo.
    for (int id = 0, n = ClusterCountedGroups(); id < n; ++id)
        if (ClusterClass* g = ClusterGroupAt(id)) g->AnimateStop();
    const bool suspended = g_logSuspended;
    // Each record names the step it takes back or makes again.
    const int step = undo ? stack->index() - 1 : stack->index();
    if (!suspended) LogWrite(undo ? LOG_UNDO : LOG_REDO, StepField(stack, step), StepDistance(stack, step));
    // What the commands repeat is covered by the record above.
    g_logSuspended = true;
    UndoRecordingOff();
    // Whether the step changes the list of groups.
    const bool listDirty = g_clusterListDirty;
    g_clusterListDirty = false;
    ++s_commandDepth;
    if (undo)
        stack->undo();
    else
        stack->redo();
    --s_commandDepth;
    const bool listChanged = g_clusterListDirty;
    g_clusterListDirty = listDirty || listChanged;
    UndoRecordingRestore();
    g_logSuspended = suspended;
    // A step that regrouped left another stack active: its redo is found
    // from there.
    QUndoStack* active = g_undoGroup->activeStack();
    if (undo && active && active != stack)
        s_redoLinks.push_back({active, active->index(), stack, stack->index(), stack->command(stack->index())});
    // The saved copy of the base grouping follows a step that made, deleted
    // or emptied groups there (a sub-grouping undone leaves none of its
    // groups in it); cells moved within the groups are saved when the
    // grouping is left or chosen again.
    if (listChanged && g_baseGroupingShown && g_homeClusterCount > 0 && g_clusters) ClusterSaveHome();
    MarkBoundary();
}

}  // namespace

QUndoGroup* g_undoGroup = &TheGroup();
bool g_undoRecording = true;
QByteArray g_undoRecordingStack;

UndoCommandScope::UndoCommandScope() { ++s_commandDepth; }
UndoCommandScope::~UndoCommandScope() { --s_commandDepth; }

QUndoStack* UndoStackActivate(const QString& property)
{
    // A regrouping inside a tool's run is part of its step, which goes to
    // the new grouping's stack: Undo there takes the run back whole.
    if (Collecting() && s_tool.run && !g_groupByProperty.isEmpty()) {
        FlushToolValues();
        s_tool.run->AddRegroup(g_groupByProperty, property, ClusterLayoutText());
    }
    for (QUndoStack* stack : g_undoGroup->stacks()) {
        if (stack->objectName() == property) {
            g_undoGroup->setActiveStack(stack);
            MarkBoundary();
            return stack;
        }
    }
    auto* stack = new QUndoStack(g_undoGroup);
    stack->setObjectName(property);
    g_undoGroup->setActiveStack(stack);
    MarkBoundary();
    return stack;
}

// ---------------------------------------------------------------- push functions

void UndoPushObjMove(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                     bool homeGroups, int sourceKind, int destKind, const QString* valueBefore)
{
    Push<cmd_obj_move>(sourceName, sourceSlot, destName, destSlot, obj, homeGroups, sourceKind, destKind, valueBefore);
}

void UndoPushObjProp(int obj, const QString& name, const QString& oldValue, const QString& newValue, bool oldDefined)
{
    Push<cmd_obj_prop>(obj, name, oldValue, newValue, oldDefined);
}

void UndoPushObjDelete(int obj, const QString& groupName, int slot, const QString& homeGroupName, int homeSlot)
{
    Push<cmd_obj_delete>(obj, groupName, slot, homeGroupName, homeSlot);
}

void UndoPushObjSelect(int obj, int selectionSet) { Push<cmd_obj_select>(obj, selectionSet); }

void UndoPushObjDeselect(int obj, int selectionSet) { Push<cmd_obj_deselect>(obj, selectionSet); }

void UndoPushClusterCreate(ClusterClass* group, bool super)
{
    if (!group) return;
    Push<cmd_cluster_create>(group->FullName(), super);
}

void UndoPushClusterDelete(ClusterClass* group)
{
    if (!group) return;
    Push<cmd_cluster_delete>(group->FullName(), UndoGroupKind(group));
}

namespace {

// A start that is the no-position triple (a drag start never set) would send
// the group off the scene on undo: the step starts where the group stands.
Vec3f MoveStart(const ClusterClass* group, const Vec3f& oldPos)
{
    if (!(oldPos == kNoPosition)) return oldPos;
    return group->animating ? group->animTo : group->position;
}

}  // namespace

void UndoPushClusterMove(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    if (!group) return;
    // A flight the step starts: the record of its landing, written when it
    // lands, is the step's.
    if (g_undoRecording && MarkedStepOpen() && tag == QLatin1String("ClusterClass::AnimateStart"))
        s_stepFlights.emplace_back(group->FullName(), UndoGroupKind(group));
    Push<cmd_cluster_move>(tag, group->FullName(), UndoGroupKind(group), MoveStart(group, oldPos), newPos);
}

void UndoPushClusterMoveFixed(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    if (!group) return;
    Push<cmd_cluster_move_fixed>(tag, group->FullName(), UndoGroupKind(group), MoveStart(group, oldPos), newPos);
}

void UndoPushClusterRename(const QString& oldFullName, ClusterClass* group,
                           const std::vector<UndoSubGroupNames>& subGroups)
{
    if (!group) return;
    Push<cmd_cluster_rename>(oldFullName, group->FullName(), UndoGroupKind(group), subGroups);
}

void UndoPushClusterState(ClusterClass* group, const float ownColour[4], bool doneBefore)
{
    if (!group) return;
    Push<cmd_cluster_state>(group->FullName(), UndoGroupKind(group), doneBefore, ownColour);
}

void UndoPushClusterHide(ClusterClass* group, bool hidden)
{
    if (!group) return;
    Push<cmd_cluster_hide>(group->FullName(), UndoGroupKind(group), hidden);
}

void UndoPushClusterCompact(ClusterClass* group, int oldLastSlot, int newLastSlot, int oldColumns, int newColumns,
                            const std::vector<int>& oldSlots, const std::map<int, int>& oldMap,
                            const std::vector<int>& newSlots, const std::map<int, int>& newMap)
{
    if (!group) return;
    Push<cmd_cluster_compact>(group->FullName(), UndoGroupKind(group), oldSlots, newSlots, oldMap, newMap, oldLastSlot,
                              newLastSlot, oldColumns, newColumns);
}

void UndoPushHomothety(float factor) { Push<cmd_homothety>(factor); }

void UndoPushRecluster(const QString& oldProperty, const QString& newProperty)
{
    Push<cmd_recluster>(oldProperty, newProperty);
}

void UndoPushClusterRemoveCluster(ClusterClass* sub, ClusterClass* parent, const QString& oldShortName,
                                  const QString& oldFullName)
{
    if (!sub) return;
    Push<cmd_cluster_removecluster>(sub->FullName(), UndoGroupKind(sub), NameOf(parent), oldShortName, oldFullName);
}

void UndoPushClusterAddCluster(ClusterClass* sub, ClusterClass* parent, const QString& oldShortName,
                               const QString& oldFullName)
{
    if (!sub) return;
    Push<cmd_cluster_addcluster>(sub->FullName(), UndoGroupKind(sub), NameOf(parent), oldShortName, oldFullName);
}

void UndoPushChangeCell(const QString& oldValue, const QString& newValue, const QModelIndex& cell)
{
    Push<cmd_changecell>(oldValue, newValue, cell.row(), cell.column(), cell.model());
}

void UndoPushPropRename(const QString& oldName, const QString& newName, const std::vector<int>& marked)
{
    Push<cmd_prop_rename>(oldName, newName, marked);
}

// ---------------------------------------------------------------- tool steps

bool UndoToolStepBegin(const QString& text)
{
    if (s_tool.depth++ > 0) return false;
    // Records written since the last step, outside any, are not this one's.
    if (!AnyMacroOpen()) MarkBoundary();
    s_tool.recording = g_undoRecording;
    if (s_tool.recording) s_tool.run.reset(new cmd_tool_run(text));
    s_tool.start = s_boundary;
    return true;
}

void UndoToolStepEnd()
{
    if (s_tool.depth <= 0) return;
    if (--s_tool.depth > 0) return;
    FlushToolValues();
    std::unique_ptr<cmd_tool_run> run = std::move(s_tool.run);
    const StepStart start = s_tool.start;
    s_tool = ToolStep();
    // A run that changed nothing makes no step.
    if (!run || run->Empty()) return;
    // Inside a macro, the step is part of it.
    QUndoStack* stack = g_undoGroup->activeStack();
    for (auto it = s_macros.rbegin(); it != s_macros.rend(); ++it)
        if (it->stack) {
            stack = it->stack;
            break;
        }
    if (!stack) return;
    OpenMacrosOn(stack);
    // Qt's first redo of the step, made on the push, changes nothing: its
    // parts are made.
    stack->push(run.release());
    if (MacroOpenOn(stack)) return;
    s_boundary = start;
    StepDone(stack);
}

bool UndoToolStepOpen() { return s_tool.depth > 0; }

void UndoNoteValue(int obj, const QString& name)
{
    if (!Collecting() || !s_tool.run || obj < 0 || size_t(obj) >= g_objAttribs.size()) return;
    auto at = s_tool.nameIndex.find(name);
    if (at == s_tool.nameIndex.end()) {
        at = s_tool.nameIndex.insert(name, s_tool.names.size());
        s_tool.names << name;
    }
    const QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
    const auto it = map.constFind(name);
    s_tool.values.push_back({obj, at.value(), it != map.cend(), it != map.cend() ? it.value() : QString()});
}

UndoToolRun::UndoToolRun(const QString& text) : m_text(text), m_outermost(UndoToolStepBegin(text))
{
    if (m_outermost) LogWrite(LOG_COMMAND, QStringLiteral("BEGIN"), m_text);
}

UndoToolRun::~UndoToolRun()
{
    // The end mark first: the next step begins after it, as it does when
    // the replay meets the mark.
    if (m_outermost) LogWrite(LOG_COMMAND, QStringLiteral("END"), m_text);
    UndoToolStepEnd();
}

// ---------------------------------------------------------------- macros and recording

void UndoMacroBegin(const QString& text)
{
    // Inside a tool's step everything is already one step.
    QUndoStack* stack = g_undoRecording && !Collecting() ? g_undoGroup->activeStack() : nullptr;
    // The outermost macro of a step marks its records, so that a resume
    // makes them one step again (a step of one record has no marks).
    const bool marked = stack && !AnyMacroOpen() && s_tool.depth == 0;
    if (marked) {
        s_stepFlights.clear();
        LogStepBegin(text);
    }
    s_macros.push_back(Macro{stack, text, false, marked});
}

void UndoMacroEnd()
{
    if (s_macros.empty()) {
        DEBUG_TRACE("UndoMacroEnd: no macro is open\n");
        return;
    }
    const Macro macro = s_macros.back();
    s_macros.pop_back();
    if (macro.marked) LogStepEnd(StillFlying());
    if (!macro.stack) return;
    if (macro.opened) {
        macro.stack->endMacro();
        if (!MacroOpenOn(macro.stack)) StepDone(macro.stack);
        return;
    }
    // Nothing went into it: no step.  What it journalled with recording
    // off is no later step's.
    if (!AnyMacroOpen() && s_tool.depth == 0) MarkBoundary();
}

void UndoRecordingOff()
{
    g_undoRecordingStack.append(char(g_undoRecording ? 1 : 0));
    g_undoRecording = false;
}

// Records written while recording was off, outside any step, belong to no
// step: the next one begins after them.  The replay sets the steps' starts
// record by record itself.
static void RecordingBackOn()
{
    if (!g_undoRecording || g_logReplaying || AnyMacroOpen()) return;
    MarkBoundary();
}

void UndoRecordingOn()
{
    g_undoRecordingStack.append(char(g_undoRecording ? 1 : 0));
    g_undoRecording = true;
    RecordingBackOn();
}

void UndoRecordingRestore()
{
    if (g_undoRecordingStack.isEmpty()) {
        DEBUG_TRACE("UndoRecordingRestore: no saved state, recording stays %d\n", int(g_undoRecording));
        return;
    }
    g_undoRecording = g_undoRecordingStack.at(g_undoRecordingStack.size() - 1) != 0;
    g_undoRecordingStack.chop(1);
    RecordingBackOn();
}

// ---------------------------------------------------------------- undo, redo, count, removal

void UndoGroupUndo() { UndoOrRedo(true); }

void UndoGroupRedo() { UndoOrRedo(false); }

bool UndoCanRedo()
{
    const QUndoStack* stack = RedoStack();
    return stack && stack->canRedo();
}

int UndoStackCount()
{
    QUndoStack* stack = g_undoGroup->activeStack();
    return stack ? stack->count() : 0;
}

void UndoStepBoundary() { MarkBoundary(); }

qint64 UndoStepFirstRecord(const QUndoStack* stack, int index)
{
    if (!stack || index < 0 || index >= stack->count()) return -1;
    const auto it = s_stepStarts.find(stack);
    if (it == s_stepStarts.end() || size_t(index) >= it->second.size()) return -1;
    const StepStart& start = it->second[size_t(index)];
    return start.generation == g_logGeneration ? start.record : -1;
}

void UndoClearStacks()
{
    if (s_commandDepth > 0 || !s_macros.empty() || s_tool.depth > 0) return;
    for (QUndoStack* stack : g_undoGroup->stacks()) stack->clear();
    s_stepStarts.clear();
    s_redoLinks.clear();
    MarkBoundary();
}

void UndoRemoveStacks()
{
    s_stepStarts.clear();
    s_redoLinks.clear();
    // A tool's step under way names objects of the set closed.
    s_tool.run.reset();
    s_tool.values.clear();
    const QList<QUndoStack*> stacks = g_undoGroup->stacks();
    for (QUndoStack* stack : stacks) {
        g_undoGroup->removeStack(stack);
        // A stack whose command is running goes once control is back in the
        // event loop; the group still owns it until then.
        if (s_commandDepth > 0)
            stack->deleteLater();
        else
            delete stack;
    }
    // Macros open on the removed stacks end with them.
    if (MarkedStepOpen()) {
        s_stepFlights.clear();
        LogStepEnd();
    }
    s_macros.clear();
}
