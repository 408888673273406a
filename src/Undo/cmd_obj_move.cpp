/*
 * Undoes and redoes a single object's move between two groups, either in the shown grouping or
 * between home groups of the base grouping. Both directions look the two groups up by name (by
 * kind too in the shown grouping), check that the object sits in the group it must leave, and hand
 * over to MoveInGrouping or MoveInHome. Undo closes the gap the object leaves; redo does not. For
 * a move from A slot 3 to B slot 0, undo takes the object out of B, removes that slot and adds it
 * to A at slot 3. Redo takes it from A without removing slot 3 and adds it to B at slot 0.
 */
#include "Undo/cmd_obj_move.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

namespace {

// Moves obj from one group of the shown grouping to another; closeGap makes
// the later objects of the group it leaves move one slot back.
void MoveInGrouping(int obj, ClusterClass* from, ClusterClass* to, int slot, bool closeGap)
{
    // Read before the removal, so the gap can still be closed where the object was.
    const int oldSlot = from->SlotOfObject(obj);
    // A -2 result only marks the group list dirty and skips the gap closing.
    if (from->RemoveObject(obj) == -2) {
        g_clusterListDirty = true;
    } else if (closeGap) {
        // For a super group with an inner group, the slot is removed from the inner group's grid.
        ClusterClass* grid = from->isSuper && from->innerGroup ? from->innerGroup : from;
        grid->RemoveSlot(oldSlot);
    }
    g_objGroup[obj] = to->id;
    // While the base grouping is shown, the home-group entry is kept equal to the new group id as
    // well.
    if (g_baseGroupingShown && g_objHomeGroup) g_objHomeGroup[obj] = to->id;
    to->AddObject(obj, true, false, slot);
    ObjGenListHomeColor(obj);
    ObjectSetClusterAttrib(obj, to->id, true);
}

// The same between two home groups: the home group and the base grouping
// property follow the object.
void MoveInHome(int obj, ClusterClass* from, ClusterClass* to, int toIndex, int slot, bool closeGap)
{
    const int oldSlot = from->SlotOfObject(obj);
    // Same -2 handling as above, but it flags the home groups as changed.
    if (from->RemoveObject(obj) == -2) {
        g_homeGroupsChanged = true;
    } else if (closeGap) {
        ClusterClass* grid = from->isSuper && from->innerGroup ? from->innerGroup : from;
        grid->RemoveSlot(oldSlot);
    }
    // The home index comes from the caller's lookup, not from the group itself.
    g_objHomeGroup[obj] = toIndex;
    to->AddObject(obj, false, false, slot);
    objgroups::SetHomeGroupValues(obj, to);
    ObjGenListHomeColor(obj);
}

}  // namespace

cmd_obj_move::cmd_obj_move(const QString& sourceName, int sourceSlot, const QString& destName, int destSlot, int obj,
                           bool homeGroups, int sourceKind, int destKind, const QString* valueBefore)
    : m_sourceName(sourceName),
      m_sourceSlot(sourceSlot),
      m_destName(destName),
      m_destSlot(destSlot),
      m_obj(obj),
      m_homeGroups(homeGroups),
      m_sourceKind(sourceKind),
      m_destKind(destKind),
      m_hasValueBefore(valueBefore != nullptr),
      m_valueBefore(valueBefore ? *valueBefore : QString()),
      m_property(g_groupByProperty)
{
    setText(QCoreApplication::translate("", "move object"));
}

void cmd_obj_move::undo()
{
    UndoCommandScope scope;
    // Checked once for both paths; the home path also needs g_objHomeGroup to exist.
    const bool valid = m_obj >= 0 && m_obj < g_objCount && g_objGroup;
    if (m_homeGroups) {
        int sourceIndex = -1;
        // Only the source index is needed: it becomes the object's home-group entry again.
        ClusterClass* source = UndoFindHomeGroup(m_sourceName, &sourceIndex);
        ClusterClass* dest = UndoFindHomeGroup(m_destName);
        // The object must still be in dest. Otherwise nothing moves and only a diagnostic is
        // logged.
        if (!valid || !g_objHomeGroup || !source || !dest || dest->SlotOfObject(m_obj) < 0) {
            UndoDiagnostic("cmd_obj_move cluster not found \n");
            return;
        }
        MoveInHome(m_obj, dest, source, sourceIndex, m_sourceSlot, true);
        return;
    }
    ClusterClass* source = UndoFindGroup(m_sourceName, m_sourceKind);
    ClusterClass* dest = UndoFindGroup(m_destName, m_destKind);
    if (!valid || !source || !dest || dest->SlotOfObject(m_obj) < 0) {
        UndoDiagnostic("cmd_obj_move cluster not found \n");
        return;
    }
    // The object returns from dest to its recorded source slot, and the slot it held in dest is
    // removed.
    MoveInGrouping(m_obj, dest, source, m_sourceSlot, true);
    // A group of merged bins is named after one of its values: the object
    // gets its own back.
    if (m_hasValueBefore && m_property == g_groupByProperty)
        ObjectSetAttribforLoop(m_obj, m_property, m_valueBefore, false, true);
}

void cmd_obj_move::Reapply()
{
    UndoCommandScope scope;
    const bool valid = m_obj >= 0 && m_obj < g_objCount && g_objGroup;
    if (m_homeGroups) {
        ClusterClass* source = UndoFindHomeGroup(m_sourceName);
        int destIndex = -1;
        // Here the destination index is the one written as the object's home-group entry.
        ClusterClass* dest = UndoFindHomeGroup(m_destName, &destIndex);
        if (!valid || !g_objHomeGroup || !source || !dest || source->SlotOfObject(m_obj) < 0) {
            UndoDiagnostic("cmd_obj_move cluster not found \n");
            return;
        }
        MoveInHome(m_obj, source, dest, destIndex, m_destSlot, false);
        return;
    }
    ClusterClass* source = UndoFindGroup(m_sourceName, m_sourceKind);
    ClusterClass* dest = UndoFindGroup(m_destName, m_destKind);
    // Redo requires the object to be in the source group, the mirror of undo's check.
    if (!valid || !source || !dest || source->SlotOfObject(m_obj) < 0) {
        UndoDiagnostic("cmd_obj_move cluster not found \n");
        return;
    }
    // closeGap is false: the slot the object leaves in the source group is kept.
    MoveInGrouping(m_obj, source, dest, m_destSlot, false);
}

int cmd_obj_move::id() const { return LOG_OBJ_MOVE; }
