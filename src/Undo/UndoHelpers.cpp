#include "Undo/UndoHelpers.h"

#include <utility>

#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

#include "Cluster/ClusterClass.h"
#include "Preferences/Options.h"
#include "Undo/UndoCommands.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

namespace {

// Lives from the first use (start-up) to the end of the process.
QUndoGroup& TheGroup()
{
    static QUndoGroup group;
    return group;
}

// Per open macro, the stack it was opened on (null: opened while recording
// was off, or with no active stack).
std::vector<QPointer<QUndoStack>> s_macroStacks;

// Commands running an undo or redo; stacks are not deleted under them.
int s_commandDepth = 0;

template <class Command, class... Args>
void Push(Args&&... args)
{
    if (!g_undoRecording) return;
    QUndoStack* stack = g_undoGroup->activeStack();
    if (!stack) return;
    stack->push(new Command(std::forward<Args>(args)...));
}

QString NameOf(const ClusterClass* group) { return group ? group->fullName : QString(); }

void UndoOrRedo(bool undo)
{
    // Nothing to do, or a macro still open: no record either.
    QUndoStack* stack = g_undoGroup->activeStack();
    if (!stack || !(undo ? stack->canUndo() : stack->canRedo())) return;
    const bool suspended = g_logSuspended;
    if (!suspended) LogWrite(undo ? LOG_UNDO : LOG_REDO, QString(), QString());
    // What the commands repeat is covered by the record above.
    g_logSuspended = true;
    UndoRecordingOff();
    ++s_commandDepth;
    if (undo)
        g_undoGroup->undo();
    else
        g_undoGroup->redo();
    --s_commandDepth;
    UndoRecordingRestore();
    g_logSuspended = suspended;
}

}  // namespace

QUndoGroup* g_undoGroup = &TheGroup();
bool g_undoRecording = true;
QByteArray g_undoRecordingStack;

UndoCommandScope::UndoCommandScope() { ++s_commandDepth; }
UndoCommandScope::~UndoCommandScope() { --s_commandDepth; }

QUndoStack* UndoStackActivate(const QString& property)
{
    for (QUndoStack* stack : g_undoGroup->stacks()) {
        if (stack->objectName() == property) {
            g_undoGroup->setActiveStack(stack);
            return stack;
        }
    }
    auto* stack = new QUndoStack(g_undoGroup);
    stack->setObjectName(property);
    g_undoGroup->setActiveStack(stack);
    return stack;
}

// ---------------------------------------------------------------- push functions

void UndoPushObjMove(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                     bool homeGroups, int sourceKind, int destKind)
{
    Push<cmd_obj_move>(sourceName, sourceSlot, destName, destSlot, obj, homeGroups, sourceKind, destKind);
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
    Push<cmd_cluster_create>(group->fullName, super);
}

void UndoPushClusterDelete(ClusterClass* group)
{
    if (!group) return;
    Push<cmd_cluster_delete>(group->fullName, UndoGroupKind(group));
}

void UndoPushClusterMove(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    if (!group) return;
    Push<cmd_cluster_move>(tag, group->fullName, UndoGroupKind(group), oldPos, newPos);
}

void UndoPushClusterMoveFixed(const QString& tag, ClusterClass* group, const Vec3f& oldPos, const Vec3f& newPos)
{
    if (!group) return;
    Push<cmd_cluster_move_fixed>(tag, group->fullName, UndoGroupKind(group), oldPos, newPos);
}

void UndoPushClusterRename(const QString& oldFullName, ClusterClass* group)
{
    if (!group) return;
    Push<cmd_cluster_rename>(oldFullName, group->fullName, UndoGroupKind(group));
}

void UndoPushClusterState(ClusterClass* group, const float ownColour[4], bool doneBefore)
{
    if (!group) return;
    Push<cmd_cluster_state>(group->fullName, UndoGroupKind(group), doneBefore, ownColour);
}

void UndoPushClusterHide(ClusterClass* group, bool hidden)
{
    if (!group) return;
    Push<cmd_cluster_hide>(group->fullName, UndoGroupKind(group), hidden);
}

void UndoPushClusterCompact(ClusterClass* group, int oldLastSlot, int newLastSlot, int oldColumns, int newColumns,
                            const std::vector<int>& oldSlots, const std::map<int, int>& oldMap,
                            const std::vector<int>& newSlots, const std::map<int, int>& newMap)
{
    if (!group) return;
    Push<cmd_cluster_compact>(group->fullName, UndoGroupKind(group), oldSlots, newSlots, oldMap, newMap, oldLastSlot,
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
    Push<cmd_cluster_removecluster>(sub->fullName, UndoGroupKind(sub), NameOf(parent), oldShortName, oldFullName);
}

void UndoPushClusterAddCluster(ClusterClass* sub, ClusterClass* parent, const QString& oldShortName,
                               const QString& oldFullName)
{
    if (!sub) return;
    Push<cmd_cluster_addcluster>(sub->fullName, UndoGroupKind(sub), NameOf(parent), oldShortName, oldFullName);
}

void UndoPushChangeCell(const QString& oldValue, const QString& newValue, const QModelIndex& cell)
{
    Push<cmd_changecell>(oldValue, newValue, cell.row(), cell.column(), cell.model());
}

// ---------------------------------------------------------------- macros and recording

void UndoMacroBegin(const QString& text)
{
    QUndoStack* stack = g_undoRecording ? g_undoGroup->activeStack() : nullptr;
    if (stack) stack->beginMacro(text);
    s_macroStacks.emplace_back(stack);
}

void UndoMacroEnd()
{
    if (s_macroStacks.empty()) {
        DEBUG_TRACE("UndoMacroEnd: no macro is open\n");
        return;
    }
    const QPointer<QUndoStack> stack = s_macroStacks.back();
    s_macroStacks.pop_back();
    if (stack) stack->endMacro();
}

void UndoRecordingOff()
{
    g_undoRecordingStack.append(char(g_undoRecording ? 1 : 0));
    g_undoRecording = false;
}

void UndoRecordingOn()
{
    g_undoRecordingStack.append(char(g_undoRecording ? 1 : 0));
    g_undoRecording = true;
}

void UndoRecordingRestore()
{
    if (g_undoRecordingStack.isEmpty()) {
        DEBUG_TRACE("UndoRecordingRestore: no saved state, recording stays %d\n", int(g_undoRecording));
        return;
    }
    g_undoRecording = g_undoRecordingStack.at(g_undoRecordingStack.size() - 1) != 0;
    g_undoRecordingStack.chop(1);
}

// ---------------------------------------------------------------- undo, redo, count, removal

void UndoGroupUndo() { UndoOrRedo(true); }

void UndoGroupRedo() { UndoOrRedo(false); }

int UndoStackCount()
{
    QUndoStack* stack = g_undoGroup->activeStack();
    return stack ? stack->count() : 0;
}

void UndoRemoveStacks()
{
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
    s_macroStacks.clear();
}
