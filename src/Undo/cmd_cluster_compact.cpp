/*
 * Swaps a group's slot table, object-to-slot map, last slot and column count between the state
 * before a change and the state after it. Target resolves the named group, stepping into a super
 * group's inner group, and ApplySlots writes a state in and rebuilds the grid. Undo first saves
 * the live state as the redo state, so a redo brings back exactly what the undo replaced.
 */
#include "Undo/cmd_cluster_compact.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

namespace {

// Puts a slot state in place and lays the grid out for it.
void ApplySlots(ClusterClass* group, int lastSlot, int columns, const std::vector<int>& slotTable,
                const std::map<int, int>& map)
{
    if (lastSlot < 0 || columns < 1) {
        UndoDiagnostic("cmd_cluster_compact bad grid %d %d\n", lastSlot, columns);
        return;
    }
    // Slots run from 0 to lastSlot, so lastSlot 5 gives 6 entries in each per-slot array.
    const size_t count = size_t(lastSlot) + 1;
    group->lastSlot = lastSlot;
    group->slotVisible.resize(count);
    group->slotRects.resize(count);
    group->slotObject = slotTable;
    // A shorter saved table is padded with -1, meaning empty, and a longer one is cut to the slot
    // count.
    group->slotObject.resize(count, -1);
    group->objectSlot = map;
    // SetGrid skips a grid whose size is unchanged; the rectangles must
    // follow the slots all the same.
    group->columns = 0;
    group->SetGrid(lastSlot, columns);
    group->titleDirty = true;
    group->countsDirty = true;
}

}  // namespace

cmd_cluster_compact::cmd_cluster_compact(const QString& fullName, int kind, const std::vector<int>& oldSlots,
                                         const std::vector<int>& newSlots, const std::map<int, int>& oldMap,
                                         const std::map<int, int>& newMap, int oldLastSlot, int newLastSlot,
                                         int oldColumns, int newColumns)
    : m_fullName(fullName),
      m_oldSlots(oldSlots),
      m_newSlots(newSlots),
      m_oldMap(oldMap),
      m_newMap(newMap),
      m_oldLastSlot(oldLastSlot),
      m_newLastSlot(newLastSlot),
      m_oldColumns(oldColumns),
      m_newColumns(newColumns),
      m_kind(kind)
{
    setText(QCoreApplication::translate("", "compact group"));
}

// The group whose slots change: a super group's inner group.
ClusterClass* cmd_cluster_compact::Target(ClusterClass*& found) const
{
    found = UndoFindGroup(m_fullName, m_kind);
    if (!found) {
        UndoDiagnostic("cmd_cluster_compact not a cluster\n");
        return nullptr;
    }
    // The outer group comes back through found, so callers can mark its title and counts dirty as
    // well as the inner group's.
    return found->isSuper ? found->innerGroup : found;
}

void cmd_cluster_compact::undo()
{
    UndoCommandScope scope;
    ClusterClass* found = nullptr;
    ClusterClass* group = Target(found);
    if (!group) return;
    // What the undo replaces is what a redo brings back.
    m_newLastSlot = group->lastSlot;
    m_newColumns = group->columns;
    m_newSlots = group->slotObject;
    m_newMap = group->objectSlot;
    ApplySlots(group, m_oldLastSlot, m_oldColumns, m_oldSlots, m_oldMap);
    // ApplySlots marks only the group it changed, which for a super group is the inner one, so the
    // outer group is marked here.
    found->titleDirty = true;
    found->countsDirty = true;
}

void cmd_cluster_compact::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* found = nullptr;
    ClusterClass* group = Target(found);
    if (!group) return;
    ApplySlots(group, m_newLastSlot, m_newColumns, m_newSlots, m_newMap);
    found->titleDirty = true;
    found->countsDirty = true;
}

int cmd_cluster_compact::id() const { return LOG_CLUSTER_COMPACT; }
