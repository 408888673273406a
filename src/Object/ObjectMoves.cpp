/*
 * Moves objects between groups by command, by drag and drop, and by sorting groups on a property.
 * A move goes through Leave, which records the old group and slot, then Join and the group's
 * AddObject or InsertObjectBefore, then an undo record; multi-object moves share one undo macro
 * and animate each object from its old cell corner to its new one. Moves outside the shown
 * grouping rewrite a property or a home group instead. Sorting writes slot tables directly through
 * SortMove.
 */
#include "Object/ObjectMoves.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QMultiMap>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropListClass/TypedSort.h"
#include "Undo/UndoCommands.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainState.h"

using namespace objgroups;

// Set when removing an object from its old home group returns -2; nothing here clears it.
bool g_homeGroupsChanged = false;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

ClusterClass* Cells(ClusterClass* g)
{
    while (g && g->isSuper) g = g->innerGroup;
    return g;
}

// The slot state of the group pushed with identical old and new values, so
// that undoing it puts the slots back as they were before the moves.
void PushSlotState(ClusterClass* group)
{
    const ClusterClass* cells = Cells(group);
    if (!cells) return;
    UndoPushClusterCompact(group, cells->lastSlot, cells->lastSlot, cells->columns, cells->columns, cells->slotObject,
                           cells->objectSlot, cells->slotObject, cells->objectSlot);
}

// Between home groups of the base grouping while another grouping is shown:
// the base grouping property and its path columns follow the object.
void MoveBetweenHomeGroups(int obj, int group)
{
    if (group < 0 || group >= g_homeClusterCount || size_t(group) >= g_homeClusters.size() ||
        !g_homeClusters[size_t(group)] || !g_objHomeGroup) {
        DebugTrace(__FILE__, "ObjectSetClusterWithSpaceLoop", __LINE__, "MolSetClusterWithSpaceLoop! cl");
        return;
    }
    ClusterClass* home = g_homeClusters[size_t(group)];
    const int oldIndex = g_objHomeGroup[obj];
    ClusterClass* oldHome =
        oldIndex >= 0 && size_t(oldIndex) < g_homeClusters.size() ? g_homeClusters[size_t(oldIndex)] : nullptr;
    // Already held by that home group: no move and no undo record. A stale index without a slot
    // still moves.
    if (oldIndex == group && oldHome && oldHome->SlotOfObject(obj) >= 0) return;
    const int oldSlot = oldHome ? oldHome->SlotOfObject(obj) : -1;
    // An old home group that does not hold the object counts as none, so the undo record gets an
    // empty name and slot -1.
    if (oldSlot < 0) oldHome = nullptr;
    ObjectAddFloatLabel(obj, g_destGroupLabel);
    if (oldHome && oldHome->RemoveObject(obj) == -2) g_homeGroupsChanged = true;
    g_objHomeGroup[obj] = group;
    const int slot = home->AddObject(obj, false, false, -1);
    SetHomeGroupValues(obj, home);
    ObjGenListHomeColor(obj);
    UndoPushObjMove(oldHome ? oldHome->FullName() : QString(), oldSlot, home->FullName(), slot, obj, true);
}

// Where an object was: its group's full name and kind, its slot, and, when
// the group showed its value in a bin named after another value, the value.
struct Was {
    QString name;
    int kind = -1;
    int slot = -1;
    bool binned = false;
    QString value;
};

// Takes the object out of the group that holds it.
Was Leave(int obj)
{
    ClusterClass* old = HoldingGroup(obj);
    if (!old) return Was();
    const QString value = g_objAttribs[size_t(obj)].value(g_groupByProperty);
    const bool binned = ObjectValueInBinOf(value, old->shortName);
    const Was was{old->FullName(), UndoGroupKind(old), old->SlotOfObject(obj), binned, binned ? value : QString()};
    if (old->RemoveObject(obj) == -2) g_clusterListDirty = true;
    return was;
}

void Join(int obj, int group)
{
    g_objGroup[obj] = group;
    // While the base grouping is shown the home index is written too, so both arrays name the same
    // group.
    if (g_baseGroupingShown && g_objHomeGroup) g_objHomeGroup[obj] = group;
}

// Refit and room after objects landed in the drop group.
void SettleDropGroup(ClusterClass* drop)
{
    if (!drop->changed) return;
    if (drop->isSuper) ClusterFitSuper(drop->id, false);
    DoMakeRoom(drop->id, 2, 10);
}

// The dragged object, or the selection in group and slot order.
std::vector<int> DraggedObjects(int dragged)
{
    // An unselected drag moves only itself, even when other objects are selected.
    if (!g_objSelected[dragged]) return {dragged};
    std::vector<std::tuple<int, int, int>> order;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!g_objSelected[obj] || g_objDeleted[obj]) continue;
        const ClusterClass* g = HoldingGroup(obj);
        // Objects in no group sort after every group, by index; e.g. selected 7 (group 1, slot 0),
        // 3 (group 0, slot 4) and 5 (no group) give 3, 7, 5.
        order.emplace_back(g ? g->id : g_clusterCount, g ? g->SlotOfObject(obj) : obj, obj);
    }
    std::sort(order.begin(), order.end());
    std::vector<int> objects;
    for (const auto& o : order) objects.push_back(std::get<2>(o));
    return objects;
}

}  // namespace

// ---------------------------------------------------------------- moves

void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping)
{
    if (!ValidObject(obj)) {
        DEBUG_TRACE("ObjectSetClusterWithSpace! %d\n", obj);
        return;
    }
    if (group < 0) {
        DEBUG_TRACE("ObjectSetClusterWithSpace cl ! %d\n", group);
        return;
    }
    UndoMacroBegin(Tr("object move"));
    // A copy: the moves change the selection's groups, not its order.
    std::vector<int> objects = g_objSelected[obj] ? g_selOrder : std::vector<int>{obj};
    // The clicked object takes part even when the selection order lacks it.
    if (std::find(objects.begin(), objects.end(), obj) == objects.end()) objects.push_back(obj);
    ClusterClass* target = currentGrouping ? GroupAt(group) : nullptr;
    // One snapshot of the target's slots before a multi-object move lets undoing the macro restore
    // the whole layout.
    if (objects.size() >= 2 && target) PushSlotState(target);
    std::vector<std::pair<int, Vec3f>> moved;
    // From the last entry to the first, so an appended clicked object moves first.
    for (size_t k = objects.size(); k-- > 0;) {
        const int o = objects[k];
        if (!ValidObject(o)) continue;
        const Vec3f old = CellCorner(HoldingGroup(o), o);
        // The loop returns 1 only for a real change of group in the shown grouping, so only those
        // are animated.
        if (ObjectSetClusterWithSpaceLoop(o, group, animate, currentGrouping) == 1) moved.emplace_back(o, old);
    }
    if (animate && target) {
        // Refitted before NewCellCorner reads the corners, so the animations end on the fitted
        // layout.
        if (target->isSuper && target->changed) ClusterFitSuper(group, false);
        for (const auto& m : moved) ObjectAnimStart(m.first, m.second, NewCellCorner(target, m.first), true, false, false);
    }
    if (makeRoom && target && target->changed) DoMakeRoom(group, 2, 10);
    UndoMacroEnd();
}

int ObjectSetClusterWithSpaceLoop(int obj, int group, int /*ignored*/, bool currentGrouping)
{
    if (!ValidObject(obj)) return 0;
    // Outside the shown grouping the object gets a label and either its destination property set
    // to g_destGroupName or a home group change; both paths return 0.
    if (!currentGrouping) {
        if (g_destGroupProperty != g_baseGroupProp) {
            ObjectAddFloatLabel(obj, g_destGroupLabel);
            ObjectSetAttribFull(obj, g_destGroupProperty, g_destGroupName, true, true);
        } else {
            MoveBetweenHomeGroups(obj, group);
        }
        return 0;
    }
    ClusterClass* target = GroupAt(group);
    if (!target) {
        DebugTrace(__FILE__, "ObjectSetClusterWithSpaceLoop", __LINE__, "MolSetClusterWithSpaceLoop! cl");
        return 0;
    }
    // Already there: nothing to undo, and 0 keeps the caller from animating it.
    if (HoldingGroup(obj) == target) return 0;
    const auto was = Leave(obj);
    Join(obj, group);
    const int slot = target->AddObject(obj, true, false, -1);
    ObjGenListHomeColor(obj);
    ObjectSetClusterAttrib(obj, group, true);
    UndoPushObjMove(was.name, was.slot, target->FullName(), slot, obj, false, was.kind, UndoGroupKind(target),
                    was.binned ? &was.value : nullptr);
    return 1;
}

// ---------------------------------------------------------------- drops

void ObjectMoveSelectedToDrop()
{
    if (!ValidObject(g_dragObject)) {
        g_dragObject = -1;
        return;
    }
    const int dragged = g_dragObject;
    const std::vector<int> objects = DraggedObjects(dragged);
    // Half a cell back, so the drop point is the cell's centre; e.g. a 2 by 1 cell dropped at (5,
    // 5, 0) starts from (4, 4.5, 0).
    const Vec3f corner = g_dropPoint - Vec3f(g_cellWidth / 2, g_cellHeight / 2, 0);
    // In overview mode with another grouping shown, ClusterDrop is passed on with currentGrouping
    // false, so drop stays null.
    const bool homeDrop = g_dOptions.overview && !g_baseGroupingShown && ClusterDrop >= 0;
    ClusterClass* drop = homeDrop ? nullptr : GroupAt(ClusterDrop);

    if (!homeDrop && !drop) {
        // Over empty space, decided once for the whole drop: every object
        // flies back into its own cell and nothing changes.
        for (int obj : objects)
            if (const ClusterClass* g = HoldingGroup(obj)) ObjectAnimStart(obj, corner, CellCorner(g, obj), false, false, false);
        g_dragObject = -1;
        return;
    }

    UndoMacroBegin(Tr(" move object"));
    std::vector<int> placed;
    if (g_objSelected[dragged]) {
        const int savedSelect = ObjSelect;
        // Cleared so that ObjectDropInto places each object by BoxSelected, not before the
        // selected object; restored afterwards.
        ObjSelect = -1;
        if (objects.size() >= 2 && drop) PushSlotState(drop);
        for (int obj : objects)
            if (ObjectDropInto(obj) == 1) placed.push_back(obj);
        ObjSelect = savedSelect;
    } else if (ObjectDropInto(dragged) == 1) {
        placed.push_back(dragged);
    }
    if (drop && !placed.empty()) {
        SettleDropGroup(drop);
        for (int obj : placed) ObjectAnimStart(obj, corner, NewCellCorner(drop, obj), false, false, false);
    }
    // The property whose values changed: the base grouping property for home drops, else the shown
    // grouping property.
    PropListInvalidateType(homeDrop ? g_baseGroupProp : g_groupByProperty);
    g_dragObject = -1;
    UndoMacroEnd();
}

int ObjectDropInto(int obj)
{
    if (!ValidObject(obj)) return 0;
    if (g_dOptions.overview && !g_baseGroupingShown && ClusterDrop >= 0) {
        // The object alone: the caller goes through the selection itself.
        ObjectSetClusterWithSpaceLoop(obj, ClusterDrop, 0, false);
        return 0;
    }
    ClusterClass* drop = GroupAt(ClusterDrop);
    if (!drop) return 0;
    // Unlike ObjectSetClusterWithSpaceLoop there is no same-group check: a drop into the object's
    // own group takes it out and puts it back at the drop place.
    const auto was = Leave(obj);
    Join(obj, ClusterDrop);
    int before = -1;
    // Insertion point: the selected object when it is another member of the drop group outside
    // overview mode, else another object in slot BoxSelected; with neither, AddObject gets
    // BoxSelected.
    if (ObjSelect >= 0 && ObjSelect < g_objCount && ObjSelect != obj && !g_dOptions.overview &&
        drop->SlotOfObject(ObjSelect) >= 0)
        before = ObjSelect;
    else if (drop->ObjectInSlot(BoxSelected) >= 0 && drop->ObjectInSlot(BoxSelected) != obj)
        before = drop->ObjectInSlot(BoxSelected);
    if (before >= 0)
        drop->InsertObjectBefore(obj, before, true);
    else
        drop->AddObject(obj, true, false, BoxSelected);
    ObjGenListHomeColor(obj);
    ObjectSetClusterAttrib(obj, ClusterDrop, true);
    UndoPushObjMove(was.name, was.slot, drop->FullName(), drop->SlotOfObject(obj), obj, false, was.kind,
                    UndoGroupKind(drop), was.binned ? &was.value : nullptr);
    return 1;
}

// ---------------------------------------------------------------- sorting

void ObjectSortByProp(const QString& property, bool descending)
{
    if (property.isEmpty() || !g_clusters) return;
    // Focus times are first written into their property so they sort like any other value.
    if (property == ObjectFocusTimeName())
        ObjectViewTimeToProp();

    // Only members of the group they name take part; hidden objects keep their slots.
    std::vector<char> sortable(size_t(std::max(g_objCount, 0)), 0);
    QMultiMap<QString, int> values;
    std::vector<int> withoutValue;
    // Equal values come out newest first: inserting from the last object keeps index order.
    for (int obj = g_objCount - 1; obj >= 0; --obj) {
        if (g_objDeleted[obj] || g_objHidden[obj] || !HoldingGroup(obj)) continue;
        sortable[size_t(obj)] = 1;
        const auto it = g_objAttribs[size_t(obj)].constFind(property);
        if (it != g_objAttribs[size_t(obj)].cend())
            values.insert(it.value(), obj);
        else
            withoutValue.push_back(obj);
    }
    std::vector<int> order;
    if (!values.isEmpty()) SortTypedValues(values, order);
    // Ties are reversed too, so descending gives equal values in falling index order.
    if (descending) std::reverse(order.begin(), order.end());
    // Objects lacking the property go last in rising index order either way; e.g. values b for 4
    // and a for 1 and none for 2 and 0 give 1, 4, 0, 2.
    order.insert(order.end(), withoutValue.rbegin(), withoutValue.rend());

    // A slot whose object takes no part in the sort stays as it is.
    auto kept = [&sortable](const ClusterClass* cells, int s) {
        const int occupant = cells->slotObject[size_t(s)];
        if (occupant < 0 || occupant >= g_objCount || sortable[size_t(occupant)]) return false;
        const auto it = cells->objectSlot.find(occupant);
        return it != cells->objectSlot.end() && it->second == s;
    };
    // next[g] is the first slot of group g the sort has not yet filled.
    std::vector<int> next(size_t(std::max(g_clusterCount, 0)), 0);
    for (int obj : order) {
        if (obj < 0 || obj >= g_objCount || !sortable[size_t(obj)]) continue;
        const int group = g_objGroup[obj];
        const ClusterClass* cells = Cells(GroupAt(group));
        int slot = next[size_t(group)];
        while (slot <= cells->lastSlot && kept(cells, slot)) ++slot;
        SortMove(group, slot, obj);
        next[size_t(group)] = slot + 1;
    }
    for (int id = 0; id < int(next.size()); ++id) {
        ClusterClass* owner = GroupAt(id);
        ClusterClass* cells = Cells(owner);
        if (!cells || cells->memberCount <= 0) continue;
        // Slots after the last sorted one that hold no kept object are emptied, so moved objects
        // do not also stay in their old slots.
        for (int s = next[size_t(id)]; s <= cells->lastSlot && size_t(s) < cells->slotObject.size(); ++s)
            if (!kept(cells, s)) cells->slotObject[size_t(s)] = -1;
        if (g_baseGroupingShown && size_t(id) < g_clusterFirstObject.size())
            g_clusterFirstObject[size_t(id)] = cells->ObjectInSlot(0);
    }
    g_needRedraw = true;
}

void SortMove(int group, int slot, int obj)
{
    ClusterClass* owner = GroupAt(group);
    if (!owner) {
        DebugTrace(__FILE__, "SortMove", __LINE__, "!SortMove >nbCluster");
        return;
    }
    ClusterClass* cells = Cells(owner);
    if (!cells || slot < 0 || slot > cells->lastSlot || size_t(slot) >= cells->slotObject.size() ||
        size_t(slot) >= cells->slotRects.size()) {
        DebugTrace(__FILE__, "SortMove", __LINE__, "!SortMove >nbBox");
        return;
    }
    if (obj >= g_objCount || obj < -1) {
        DebugTrace(__FILE__, "SortMove", __LINE__, "!SortMove >nbMol");
        return;
    }
    // Taken before slotObject changes, so the animation starts from the current cell.
    const Vec3f old = obj >= 0 ? CellCorner(owner, obj) : Vec3f();
    cells->slotObject[size_t(slot)] = obj;
    cells->contentChanged = true;
    owner->contentChanged = true;
    if (obj < 0) return;
    // The object's previous slot entry is left as it is; ObjectSortByProp rewrites or clears the
    // other slots.
    cells->objectSlot[obj] = slot;
    const Slot& cell = cells->slotRects[size_t(slot)];
    ObjectAnimStart(obj, old, cells->position + Vec3f(cell.x0, cell.y0, cell.z0), false, true, true);
}
