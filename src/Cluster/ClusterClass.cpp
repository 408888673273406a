#include "Cluster/ClusterClass.h"

#include <algorithm>
#include <cmath>

#include "Camera/Camera.h"
#include "Cluster/ClusterNames.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/GLStartup.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

namespace {

inline bool ValidObject(int object) { return object >= 0 && object < g_objCount; }

// Counts derived from a box extent: rounded, so float noise never changes them.
inline int CellCount(float extent, float cell) { return cell > 0 ? int(std::lround(extent / cell)) : 0; }

}  // namespace

ClusterClass::ClusterClass(int id_, bool super)
    : isSuper(super), id(id_), cellWidth(g_cellWidth), cellHeight(g_cellHeight), groupingProperty(g_groupByProperty)
{
    ClusterFlagRaised(this);  // a new group's title, counts and content are due
    Pg_NewGroupColor(colour);
    std::copy(colour, colour + 4, savedColour);
    slotRects.assign(1, Slot{-cellWidth, -cellHeight, 0, 0, 0, 0});
    slotObject.assign(1, -1);
    slotVisible.assign(1, false);
    if (!isSuper) {
        // The slot area of one cell, so the first box computation sees no change.
        slotArea = Box3f(-cellWidth, -cellHeight, 0, 0, 0, 0);
        LayoutGrid();
        ComputeBoxes();
        return;
    }
    slotArea = Box3f(-5 * cellWidth, -5 * cellHeight, 0, 0, 0, 0);
    contentBox = slotArea;
    handleBox = Box3f(-0.5f * cellWidth, 0, 0, 0, 0.5f * cellHeight, 0);
    innerGroup = new ClusterClass(-1, false);
    innerGroup->parentId = id;
    innerGroup->parent = this;
    SetLevel(innerGroup, level + 1, false);
}

ClusterClass::ClusterClass(const ClusterClass& o)
    : isSuper(o.isSuper),
      shortName(o.shortName),
      title(o.title),
      id(o.id),
      done(o.done),
      labelBox(o.labelBox),
      titleBox(o.titleBox),
      slotArea(o.slotArea),
      contentBox(o.contentBox),
      handleBox(o.handleBox),
      position(o.animating ? o.animTo : o.position),
      depthOffset(o.depthOffset),
      memberCount(o.memberCount),
      lastSlot(std::max(o.lastSlot, -1)),
      columns(o.columns),
      parentId(o.parentId),
      parent(o.parent),
      level(o.level),
      grabOffset(o.grabOffset),
      hidden(o.hidden),
      labelSize(o.labelSize),
      filteredCount(o.filteredCount),
      selectedCount(o.selectedCount),
      moved(this, o.moved),
      plotX(o.plotX),
      plotY(o.plotY),
      cellWidth(o.cellWidth),
      cellHeight(o.cellHeight),
      groupingProperty(o.groupingProperty),
      inView(o.inView),
      fixed(o.fixed),
      changed(this, o.changed),
      treeRow(o.treeRow)
{
    ClusterFlagRaised(this);  // a copy's title, counts and content are due
    // Built names: the parent pointer names the source's parent until relinked.
    m_fullName = o.FullName();
    m_parentFullName = o.ParentFullName();
    m_nameMode = o.m_nameMode;
    std::copy(o.colour, o.colour + 4, colour);
    // The source's own colour, which is its colour unless it is shown as done.
    std::copy(o.savedColour, o.savedColour + 4, savedColour);

    // Every cell keeps its world position when the copy stands elsewhere.
    const Vec3f shift = o.position - position;
    slotRects = o.slotRects;
    for (Slot& s : slotRects) {
        s.x0 += shift.x;
        s.y0 += shift.y;
        s.z0 += shift.z;
        s.x1 += shift.x;
        s.y1 += shift.y;
        s.z1 += shift.z;
    }
    slotObject = o.slotObject;
    objectSlot = o.objectSlot;
    slotVisible = o.slotVisible;
    // Keep the slot vectors at lastSlot + 1 entries whatever the source held.
    const size_t n = size_t(lastSlot + 1);
    slotRects.resize(n, Slot{0, 0, 0, cellWidth, cellHeight, 0});
    slotObject.resize(n, -1);
    slotVisible.resize(n, false);

    if (isSuper) {
        subIds = o.subIds;
        subGroups = o.subGroups;
        if (o.innerGroup) {
            innerGroup = new ClusterClass(*o.innerGroup);
            innerGroup->parentId = id;
            innerGroup->parent = this;
        }
    }
}

ClusterClass::~ClusterClass()
{
    ClusterFlagsForget(this);
    if (scaffoldEntry) ScaffListDelete(scaffoldEntry);
    scaffoldEntry = nullptr;
    delete innerGroup;
    innerGroup = nullptr;
}

ClusterClass* ClusterClass::Innermost()
{
    ClusterClass* g = this;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

const ClusterClass* ClusterClass::Innermost() const
{
    const ClusterClass* g = this;
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

// ---------------------------------------------------------------- grid

void ClusterClass::PlaceSlotRow(int slot, int cols)
{
    const int r = slot / cols + 1;
    const int c = cols - slot % cols;
    slotRects[size_t(slot)] = Slot{-c * cellWidth, -r * cellHeight, 0, cellWidth - c * cellWidth,
                               cellHeight - r * cellHeight, 0};
}

void ClusterClass::LayoutGrid()
{
    if (isSuper) {
        if (innerGroup) innerGroup->LayoutGrid();
        return;
    }
    if (slotRects.empty()) return;
    if (memberCount < 2) {
        columns = 1;
        slotRects[0] = Slot{-cellWidth, -cellHeight, 0, 0, 0, 0};
        return;
    }
    const double cells = double(lastSlot + 1) * double(cellWidth) / double(cellHeight) * double(g_camera.aspect);
    const double c = std::ceil(std::sqrt(cells));
    // A zero, negative or non-finite aspect still gives a grid.
    columns = (c >= 1 && c < 1e6) ? int(c) : 1;
    for (int s = 0; s <= lastSlot; ++s) PlaceSlotRow(s, columns);
    while ((lastSlot + 1) % columns != 0) PlaceSlotRow(AppendSlot(), columns);
}

void ClusterClass::SetGrid(int newLastSlot, int newColumns)
{
    if (isSuper) {
        if (innerGroup) innerGroup->SetGrid(newLastSlot, newColumns);
        return;
    }
    if (newColumns < 1 || newLastSlot < 0) {
        DEBUG_TRACE("SetGrid! %d %d\n", newLastSlot, newColumns);
        return;
    }
    if (newLastSlot == lastSlot && newColumns == columns) return;
    if (newLastSlot < lastSlot) {
        for (int s = newLastSlot + 1; s <= lastSlot; ++s) {
            if (slotObject[size_t(s)] != -1) {
                DEBUG_TRACE("SetGrid! slot %d is occupied\n", s);
                return;
            }
        }
        lastSlot = newLastSlot;
        slotRects.resize(size_t(lastSlot + 1));
        slotObject.resize(size_t(lastSlot + 1));
        slotVisible.resize(size_t(lastSlot + 1));
    }
    while (lastSlot < newLastSlot) AppendSlot();
    columns = newColumns;
    for (int s = 0; s <= lastSlot; ++s) PlaceSlotRow(s, columns);
    ComputeBoxes();
    titleDirty = true;
    countsDirty = true;
    contentChanged = true;
}

int ClusterClass::AppendSlot()
{
    ++lastSlot;
    slotRects.push_back(Slot{0, 0, 0, cellWidth, cellHeight, 0});
    slotObject.push_back(-1);
    slotVisible.push_back(false);
    return lastSlot;
}

int ClusterClass::GrowGrid()
{
    const int slot = AppendSlot();
    Relayout(position);
    return slot;
}

int ClusterClass::RemoveSlot(int slot)
{
    if (isSuper) return innerGroup ? innerGroup->RemoveSlot(slot) : -1;
    // The last slot and the only slot stay.
    if (slot < 0 || slot >= lastSlot || lastSlot <= 0) return -1;
    if (slotObject[size_t(slot)] != -1) {
        // Dropping it would lose its object.
        DEBUG_TRACE("RemoveSlot! slot %d holds object %d\n", slot, slotObject[size_t(slot)]);
        return -1;
    }
    slotRects.erase(slotRects.begin() + slot);
    slotObject.erase(slotObject.begin() + slot);
    if (size_t(slot) < slotVisible.size()) slotVisible.erase(slotVisible.begin() + slot);
    for (auto& entry : objectSlot)
        if (entry.second > slot) --entry.second;
    --lastSlot;
    slotRects.resize(size_t(lastSlot + 1));
    slotObject.resize(size_t(lastSlot + 1), -1);
    slotVisible.resize(size_t(lastSlot + 1), false);
    Relayout(position);
    return 0;
}

int ClusterClass::Relayout(const Vec3f& pos)
{
    if (isSuper || lastSlot < 0 || hidden) return -1;
    // Whole units, truncated as floats: an edge beyond an int's range (or
    // not finite) must not be converted to one.
    const float oldLeft = std::trunc(position.x + slotArea.minX);
    const float oldBottom = std::trunc(position.y + slotArea.minY);
    Place(pos, false, true);
    LayoutGrid();
    ComputeBoxes();
    const auto moved = [](float before, float now) {
        return std::trunc(now) != before && !(std::isnan(now) && std::isnan(before));
    };
    if (moved(oldLeft, position.x + slotArea.minX) || moved(oldBottom, position.y + slotArea.minY)) {
        changed = true;
        MarkChangedUp();
    }
    return 0;
}

void ClusterClass::ComputeBoxes()
{
    if (isSuper) {
        // A super group's frame is its slot area, fitted around its sub-groups.
        contentBox = slotArea;
    } else {
        const int k = std::max(columns, 1);
        const int rows = std::max((lastSlot + 1 + k - 1) / k, 1);
        const int oldColumns = CellCount(-slotArea.minX, cellWidth);
        const int oldRows = CellCount(-slotArea.minY, cellHeight);
        const Box3f before = slotArea;
        slotArea = Box3f(-k * cellWidth, -rows * cellHeight, 0, 0, 0, 0);
        ClusterSceneBoundsResized(this, before);
        if (g_colorMode) {
            contentBox = slotArea;
            handleBox = Box3f(-cellWidth / 5, 0, 0, 0, cellHeight / 5, 0);
        } else {
            // Margins of 21/512 of a cell per column and row, scaled by 256/235.
            const float mx = float(k) * 0.041015625f * cellWidth / 0.91796875f;
            const float my = float(rows) * 0.041015625f * cellHeight / 0.91796875f;
            contentBox = Box3f(slotArea.minX - mx, slotArea.minY - my, 0, mx, my, 0);
            handleBox = Box3f(mx - cellWidth / 5, my, 0, mx, my + cellHeight / 5, 0);
        }
        if (k != oldColumns || rows != oldRows) {
            changed = true;
            MarkChangedUp();
        }
    }
    const float centre = slotArea.CentreX();
    for (Box3f* box : {&titleBox, &labelBox}) {
        const float dx = centre - box->CentreX();
        box->minX += dx;
        box->maxX += dx;
    }
}

// ---------------------------------------------------------------- membership

// While the base grouping is shown: the group's entry (its parent's for an
// inner group) of the first-object table.
void ClusterClass::SetFirstObject(int object) const
{
    if (!g_baseGroupingShown) return;
    const ClusterClass* owner = id >= 0 ? this : parent;
    const int entry = owner ? owner->id : parentId;
    // A saved copy of the group (a home group) has its id: only the group the
    // scene shows writes the table.
    if (owner && g_clusters && entry >= 0 && size_t(entry) < g_clusters->size() && (*g_clusters)[size_t(entry)] != owner)
        return;
    if (entry >= 0 && entry < int(g_clusterFirstObject.size())) g_clusterFirstObject[size_t(entry)] = object;
}

int ClusterClass::AddObject(int object, bool setLevel, bool underMouse, int requestedSlot)
{
    if (!ValidObject(object)) return -1;
    if (isSuper) {
        if (!innerGroup) return -1;
        const int slot = innerGroup->AddObject(object, setLevel, underMouse, -1);
        if (slot >= 0) {
            if (g_objSelected[object]) countsDirty = true;
            titleDirty = true;
            contentChanged = true;
        }
        return slot;
    }
    auto known = objectSlot.find(object);
    if (known != objectSlot.end()) {
        DEBUG_TRACE("AddObject! %d is already in slot %d\n", object, known->second);
        return known->second;
    }
    if (memberCount == -1) {
        memberCount = 0;
        g_clusterListDirty = true;
    }
    ++memberCount;

    int slot = -1;
    if (requestedSlot >= 0 && requestedSlot <= lastSlot && slotObject[size_t(requestedSlot)] == -1) slot = requestedSlot;
    if (slot < 0 && underMouse) {
        const int s = SlotUnderMouse();
        if (s >= 0 && slotObject[size_t(s)] == -1) slot = s;
    }
    if (slot < 0) {
        int last = lastSlot;
        while (last >= 0 && slotObject[size_t(last)] == -1) --last;
        slot = last + 1;
        if (slot > lastSlot) slot = GrowGrid();
    }
    if (slot == 0) SetFirstObject(object);
    slotObject[size_t(slot)] = object;
    objectSlot[object] = slot;
    ObjectSetScaleForCell(object, cellWidth, cellHeight);
    if (setLevel) ObjectSetLevel(object, level, PropNameHash(groupingProperty));
    if (g_objSelected[object]) countsDirty = true;
    titleDirty = true;
    contentChanged = true;
    return slot;
}

int ClusterClass::AddObjects(const std::vector<int>& objects)
{
    if (isSuper) {
        if (!innerGroup) return -1;
        const int n = innerGroup->AddObjects(objects);
        titleDirty = true;
        countsDirty = true;
        contentChanged = true;
        return n;
    }
    if (memberCount > 0) {
        DEBUG_TRACE("AddObjects! the group holds %d objects\n", memberCount);
        return -1;
    }
    // Only valid objects, each once.
    std::vector<int> list;
    list.reserve(objects.size());
    std::map<int, int> map;
    for (int object : objects) {
        if (!ValidObject(object) || map.count(object)) {
            DEBUG_TRACE("AddObjects! object %d\n", object);
            continue;
        }
        map.emplace(object, int(list.size()));
        list.push_back(object);
    }
    if (list.empty()) return 0;
    if (memberCount == -1) g_clusterListDirty = true;

    const int n = int(list.size());
    memberCount = n;
    lastSlot = n - 1;
    slotRects.assign(size_t(n), Slot{0, 0, 0, cellWidth, cellHeight, 0});
    slotVisible.assign(size_t(n), false);
    slotObject = std::move(list);
    objectSlot = std::move(map);
    for (int object : slotObject) ObjectSetScaleForCell(object, cellWidth, cellHeight);
    SetFirstObject(slotObject[0]);
    Relayout(position);
    titleDirty = true;
    countsDirty = true;
    contentChanged = true;
    return n;
}

int ClusterClass::AddObjectAt(int object, int slot)
{
    if (!ValidObject(object)) return -1;
    if (isSuper) {
        if (!innerGroup) return -1;
        const int taken = innerGroup->AddObjectAt(object, slot);
        if (taken >= 0) {
            titleDirty = true;
            contentChanged = true;
        }
        return taken;
    }
    if (slot < 0 || slot > lastSlot || slotObject[size_t(slot)] != -1 || objectSlot.count(object))
        return AddObject(object, true, false, -1);
    slotObject[size_t(slot)] = object;
    objectSlot[object] = slot;
    if (memberCount == -1) {
        memberCount = 1;
        g_clusterListDirty = true;
    } else {
        ++memberCount;
    }
    if (slot == 0) SetFirstObject(object);
    ObjectSetLevel(object, level, PropNameHash(groupingProperty));
    titleDirty = true;
    contentChanged = true;
    return slot;
}

int ClusterClass::InsertObjectBefore(int object, int beforeObject, bool setLevel)
{
    if (!ValidObject(object) || !ValidObject(beforeObject)) return -1;
    if (isSuper) {
        if (!innerGroup) return -1;
        const int touched = innerGroup->InsertObjectBefore(object, beforeObject, setLevel);
        if (touched >= 0) {
            if (g_objSelected[object]) countsDirty = true;
            titleDirty = true;
            contentChanged = true;
        }
        return touched;
    }
    auto before = objectSlot.find(beforeObject);
    if (before == objectSlot.end()) {
        DEBUG_TRACE("InsertObjectBefore! %d is not a member\n", beforeObject);
        return -1;
    }
    if (objectSlot.count(object)) {
        DEBUG_TRACE("InsertObjectBefore! %d is already a member\n", object);
        return -1;
    }
    const int start = before->second;
    // Counted first, so a grid that grows is laid out for its members.
    ++memberCount;
    // Every slot from start on moves one place on, free slots included.
    int carry = object;
    for (int s = start; s <= lastSlot; ++s) {
        std::swap(carry, slotObject[size_t(s)]);
        if (slotObject[size_t(s)] >= 0) objectSlot[slotObject[size_t(s)]] = s;
    }
    int touched = lastSlot;
    if (carry >= 0) {
        // The object pushed out of the last slot gets a slot of its own.
        touched = GrowGrid();
        slotObject[size_t(touched)] = carry;
        objectSlot[carry] = touched;
    }
    if (start == 0) SetFirstObject(object);
    if (setLevel) ObjectSetLevel(object, level, PropNameHash(groupingProperty));
    if (g_objSelected[object]) countsDirty = true;
    titleDirty = true;
    contentChanged = true;
    return touched;
}

int ClusterClass::RemoveObject(int object)
{
    if (!ValidObject(object)) return -1;
    if (isSuper) return innerGroup ? innerGroup->RemoveObject(object) : -1;
    auto it = objectSlot.find(object);
    if (it == objectSlot.end()) {
        DEBUG_TRACE("RemoveObject! %d is not a member\n", object);
        return -1;
    }
    const int slot = it->second;
    objectSlot.erase(it);
    slotObject[size_t(slot)] = -1;
    if (slot == 0) SetFirstObject(-1);
    if (g_objSelected[object]) countsDirty = true;
    titleDirty = true;
    contentChanged = true;
    if (memberCount <= 1) {
        memberCount = -1;
        g_clusterListDirty = true;
        return -2;
    }
    --memberCount;
    return slot;
}

// ---------------------------------------------------------------- sub-groups

bool ClusterClass::IsDescendantOf(const ClusterClass* other) const
{
    for (const ClusterClass* g = this; g->parentId >= 0 && g->parent;) {
        g = g->parent;
        if (g == other) return true;
    }
    return false;
}

int ClusterClass::AddSubCluster(ClusterClass* sub, bool setObjectLevels, bool journal)
{
    if (!sub || !isSuper || sub == this || IsDescendantOf(sub)) return -1;
    if (std::find(subGroups.begin(), subGroups.end(), sub) != subGroups.end()) {
        MarkChangedUp();
        return 0;
    }
    // The record names the sub-group as it is found before the edit.
    if (journal) LogWrite(LOG_CLUSTER_ADD, FullName(), sub->FullName());
    // A group has one parent: it leaves the one it had.
    if (sub->parent && sub->parent != this) sub->parent->RemoveSubCluster(sub, false);
    subIds.push_back(sub->id);
    subGroups.push_back(sub);
    if (sub->isSuper) {
        const float length = std::sqrt(colour[0] * colour[0] + colour[1] * colour[1] + colour[2] * colour[2] +
                                       colour[3] * colour[3]);
        float rgba[4];
        if (length > 1.7f)
            Pg_NewGroupColorStrong(rgba);
        else
            Pg_NewGroupColor(rgba);
        sub->SetColour(rgba);
    }
    sub->parentId = id;
    sub->parent = this;
    const QString oldShort = sub->shortName;
    const QString oldFull = sub->FullName();
    SetLevel(sub, level + 1, setObjectLevels);
    if (memberCount < 0) g_clusterListDirty = true;
    memberCount = int(subGroups.size());
    titleDirty = true;
    countsDirty = true;
    contentChanged = true;
    UndoPushClusterAddCluster(sub, this, oldShort, oldFull);
    MarkChangedUp();
    return 0;
}

int ClusterClass::RemoveSubCluster(ClusterClass* sub, bool journal)
{
    if (!sub || !isSuper) return -1;
    auto it = std::find(subGroups.begin(), subGroups.end(), sub);
    if (it != subGroups.end()) {
        if (journal) LogWrite(LOG_CLUSTER_MERGE, QStringLiteral(">OUT<"), sub->FullName());
        const QString oldShort = sub->shortName;
        const QString oldFull = sub->FullName();
        sub->parentId = -1;
        sub->parent = nullptr;
        SetLevel(sub, 0, true);
        // The last entry takes the gap: the order is not kept.
        const size_t i = size_t(it - subGroups.begin());
        subGroups[i] = subGroups.back();
        subGroups.pop_back();
        subIds[i] = subIds.back();
        subIds.pop_back();
        memberCount = int(subGroups.size());
        contentChanged = true;
        if (subGroups.empty()) {
            titleDirty = true;
        } else {
            changed = true;
            MarkChangedUp();
        }
        UndoPushClusterRemoveCluster(sub, this, oldShort, oldFull);
    }
    titleDirty = true;
    countsDirty = true;
    return 0;
}

// ---------------------------------------------------------------- queries

int ClusterClass::SlotOfObject(int object) const
{
    const ClusterClass* g = Innermost();
    if (!ValidObject(object)) return -1;
    auto it = g->objectSlot.find(object);
    return it == g->objectSlot.end() ? -1 : it->second;
}

int ClusterClass::ObjectInSlot(int slot) const
{
    const ClusterClass* g = Innermost();
    if (slot < 0 || slot > g->lastSlot || slot >= int(g->slotObject.size())) return -1;
    return g->slotObject[size_t(slot)];
}

const Slot* ClusterClass::SlotRect(int object) const
{
    const ClusterClass* g = Innermost();
    if (!ValidObject(object)) return nullptr;
    auto it = g->objectSlot.find(object);
    if (it == g->objectSlot.end()) {
        DEBUG_TRACE("SlotRect! %d is not a member\n", object);
        return nullptr;
    }
    return &g->slotRects[size_t(it->second)];
}

Box3f ClusterClass::ObjectBox(int object) const
{
    const ClusterClass* g = Innermost();
    if (!ValidObject(object)) return Box3f::Empty();
    auto it = g->objectSlot.find(object);
    if (it == g->objectSlot.end()) return Box3f::Empty();
    const Slot& s = g->slotRects[size_t(it->second)];
    return Box3f(s.x0, s.y0, s.z0, s.x1, s.y1, s.z1).Translated(g->position);
}

int ClusterClass::SlotUnderMouse() const
{
    const ClusterClass* g = Innermost();
    const float mx = g_mouseWorld.x - g->position.x;
    const float my = g_mouseWorld.y - g->position.y;
    const Box3f& a = g->slotArea;
    if (!(a.minX < mx && mx < a.maxX && a.minY < my && my < a.maxY)) return -1;
    if (g->cellWidth <= 0 || g->cellHeight <= 0) return -1;
    const int slot = g->columns * -int(std::trunc(my / g->cellHeight)) + g->columns + int(std::trunc(mx / g->cellWidth)) - 1;
    return slot < 0 || slot > g->lastSlot ? -1 : slot;
}

Vec3f ClusterClass::ContentPosition() const { return isSuper && innerGroup ? innerGroup->position : position; }

Vec3f ClusterClass::Position() const
{
    if (animating) {
        if (!isSuper || !innerGroup) return animTo;
        return Vec3f(animTo.x - 0.5f * cellWidth, animTo.y - 0.5f * cellHeight,
                     animTo.z + (innerGroup->depthOffset - depthOffset) * g_camera.depthUnit);
    }
    return ContentPosition();
}

bool ClusterClass::HitSlotArea(float x, float y) const
{
    const float dx = x - position.x;
    const float dy = y - position.y;
    return slotArea.minX < dx && dx < slotArea.maxX && slotArea.minY < dy && dy < slotArea.maxY;
}

bool ClusterClass::HitHandle(float x, float y) const
{
    if (isSuper) return false;
    const float dx = x - position.x;
    const float dy = y - position.y;
    return handleBox.minX - g_cellWidth / 3 < dx && dx < handleBox.maxX + g_cellWidth / 3 && handleBox.minY < dy &&
           dy < handleBox.maxY + g_cellHeight / 3;
}

bool ClusterClass::HitLabel(float x, float y) const
{
    const float dx = x - position.x;
    const float dy = y - position.y;
    return labelBox.minX < dx && dx < labelBox.maxX && labelBox.minY < dy && dy < labelBox.maxY;
}

void ClusterClass::CountMembers()
{
    int filtered = 0;
    int selected = 0;
    if (isSuper) {
        for (ClusterClass* sub : subGroups) {
            if (!sub) continue;
            sub->CountMembers();
            filtered += sub->filteredCount;
            selected += sub->selectedCount;
        }
        if (innerGroup && innerGroup->memberCount >= 0) {
            innerGroup->CountMembers();
            filtered += innerGroup->filteredCount;
            selected += innerGroup->selectedCount;
        }
    } else {
        for (int object : slotObject) {
            if (!ValidObject(object)) continue;
            filtered += g_objFiltered[object] ? 1 : 0;
            selected += g_objSelected[object] ? 1 : 0;
        }
    }
    if (filtered != filteredCount || selected != selectedCount) titleDirty = true;
    filteredCount = filtered;
    selectedCount = selected;
    countsDirty = false;
}

QVector<int> ClusterClass::CollectObjects() const
{
    QVector<int> out;
    if (isSuper) {
        if (innerGroup && innerGroup->memberCount >= 0) out += innerGroup->CollectObjects();
        for (const ClusterClass* sub : subGroups)
            if (sub) out += sub->CollectObjects();
        return out;
    }
    for (int object : slotObject)
        if (object >= 0) out.push_back(object);
    return out;
}

int ClusterClass::MeanViewTime() const
{
    if (isSuper) {
        int total = 0;
        int count = 0;
        auto add = [&](const ClusterClass* g) {
            if (!g || g->memberCount < 0) return;
            total += g->memberCount * g->MeanViewTime();
            count += g->memberCount;
        };
        for (const ClusterClass* sub : subGroups) add(sub);
        add(innerGroup);
        return count > 0 ? total / count : 0;
    }
    if (memberCount <= 0) return 0;
    int sum = 0;
    for (int object : slotObject)
        if (object >= 0 && size_t(object) < g_objViewTime.size()) sum = int(float(sum) + g_objViewTime[size_t(object)]);
    return sum / memberCount;
}

void ClusterClass::SetObjectsHidden(bool hide)
{
    if (isSuper) {
        for (ClusterClass* sub : subGroups)
            if (sub) sub->SetObjectsHidden(hide);
        return;
    }
    for (int object : slotObject)
        if (ValidObject(object)) ObjectSetHidden(object, hide);
}

void ClusterClass::DeselectMembers()
{
    const int old = selectedCount;
    selectedCount = 0;
    if (isSuper) {
        for (ClusterClass* sub : subGroups)
            if (sub) sub->DeselectMembers();
    } else {
        // A copy: deselecting may touch the group.
        const std::vector<int> members = slotObject;
        for (int object : members)
            if (ValidObject(object)) ObjectDeselect(object);
    }
    if (selectedCount != old) titleDirty = true;
    countsDirty = false;
}

// ---------------------------------------------------------------- flags

void ClusterClass::MarkChangedUp()
{
    for (ClusterClass* g = this; g; g = g->parent) g->changed = true;
}

bool ClusterClass::FrameFlagged() const
{
    return changed || moved || contentChanged || titleDirty || countsDirty || animating ||
           (innerGroup && innerGroup->moved);
}

void ClusterClass::MarkMoved(bool isMoved)
{
    if (isMoved) {
        MarkMovedHere();
    } else {
        moved = false;
        if (innerGroup) innerGroup->moved = false;
    }
    for (ClusterClass* sub : subGroups)
        if (sub) sub->MarkMoved(isMoved);
}

void ClusterClass::MarkMovedHere()
{
    moved = true;
    if (innerGroup) innerGroup->moved = true;
    // The cached scene box stays valid while the group is strictly inside it.
    const Box3f a = slotArea.Translated(position);
    const Box3f& b = g_sceneBounds;
    if (!(a.minX > b.minX && a.maxX < b.maxX && a.minY > b.minY && a.maxY < b.maxY)) g_sceneBoundsValid = false;
}

void ClusterClass::SetInView(bool visible)
{
    inView = visible;
    if (!visible) return;
    for (ClusterClass* g = parent; g; g = g->parent) g->inView = true;
}

// ---------------------------------------------------------------- names and titles

namespace {

// Grouping by the default property: a nested group that bears its parent's
// name shares its parent's full name.
bool SharedNamesApply() { return g_groupByProperty == g_defaultGroupProperty; }

}  // namespace

void ClusterClass::DropNodes() const
{
    m_nameNode = -1;
    m_parentNameNode = -1;
}

// Ids of a name table started afresh since they were taken mean nothing.
void ClusterClass::NodesOfThisGeneration() const
{
    const unsigned generation = ClusterNameNodeGeneration();
    if (m_nodeGeneration == generation) return;
    DropNodes();
    m_nodeGeneration = generation;
}

// The name follows its parent's from now on and is built when read.
void ClusterClass::NamesFollow(NameMode mode)
{
    m_nameMode = mode;
    m_nameStale = true;
    DropNodes();
}

// The parent's names are built.
void ClusterClass::MaterializeName() const
{
    const QString separator(g_clusterNameSeparator);
    if (m_nameMode == NameMode::Top || !parent) {
        // A top-level group keeps the path SetFullName gave it; normally empty.
        m_fullName = m_parentFullName + separator + shortName;
    } else if (m_nameMode == NameMode::Shared) {
        m_fullName = parent->m_fullName;
        m_parentFullName = parent->m_parentFullName;
    } else {
        m_parentFullName = parent->m_fullName;
        QString name;
        name.reserve(m_parentFullName.size() + separator.size() + shortName.size());
        name.append(m_parentFullName).append(separator).append(shortName);
        m_fullName = std::move(name);
    }
    m_nameStale = false;
}

const QString& ClusterClass::FullName() const
{
    if (!m_nameStale) return m_fullName;
    // Up to the first built name (or a top-level one), then down building.
    std::vector<const ClusterClass*> chain;
    for (const ClusterClass* g = this; g && g->m_nameStale; g = g->m_nameMode == NameMode::Top ? nullptr : g->parent)
        chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->MaterializeName();
    return m_fullName;
}

const QString& ClusterClass::ParentFullName() const
{
    FullName();
    return m_parentFullName;
}

bool ClusterClass::UnbuiltNameIs(QStringView name) const
{
    // One step from a built name: built, and the next lookup compares at once.
    if (m_nameMode == NameMode::Top || !parent || !parent->m_nameStale) return FullName() == name;
    const QChar separator = g_clusterNameSeparator;
    const ClusterClass* g = this;
    while (g->m_nameStale && g->m_nameMode != NameMode::Top && g->parent) {
        if (g->m_nameMode == NameMode::Child) {
            const int n = g->shortName.size();
            if (name.size() < n + 1 || name[name.size() - n - 1] != separator || !name.endsWith(g->shortName))
                return false;
            name.chop(n + 1);
        }
        g = g->parent;
    }
    if (!g->m_nameStale) return g->m_fullName == name;
    const QString& path = g->m_parentFullName;
    return name.size() == path.size() + 1 + g->shortName.size() && name.startsWith(path) &&
           name[path.size()] == separator && name.endsWith(g->shortName);
}

int ClusterClass::NameNode() const
{
    NodesOfThisGeneration();
    if (m_nameNode >= 0) return m_nameNode;
    int node;
    if (!m_nameStale)
        node = ClusterNameNodeOfText(m_fullName);
    else if (m_nameMode == NameMode::Top || !parent)
        node = ClusterNameNodeUnder(ClusterNameNodeOfText(m_parentFullName), shortName);
    else if (m_nameMode == NameMode::Shared)
        node = parent->NameNode();
    else
        node = ClusterNameNodeUnder(parent->NameNode(), shortName);
    m_nameNode = node;
    return node;
}

int ClusterClass::ParentNameNode() const
{
    NodesOfThisGeneration();
    if (m_parentNameNode >= 0) return m_parentNameNode;
    int node;
    if (!m_nameStale || m_nameMode == NameMode::Top || !parent)
        node = ClusterNameNodeOfText(m_parentFullName);
    else if (m_nameMode == NameMode::Shared)
        node = parent->ParentNameNode();
    else
        node = parent->NameNode();
    m_parentNameNode = node;
    return node;
}

void ClusterClass::SetStoredNames(const QString& parentFullName, const QString& fullName)
{
    m_parentFullName = parentFullName;
    m_fullName = fullName;
    m_nameStale = false;
    DropNodes();
}

void ClusterClass::RebuildFullName()
{
    if (!parent)
        NamesFollow(NameMode::Top);
    else if (SharedNamesApply() && shortName == parent->shortName)
        NamesFollow(NameMode::Shared);
    else
        NamesFollow(NameMode::Child);
}

// The parent full name the group gets with that short name: the shared-name
// case of the default grouping decides it.
int ClusterClass::ParentNodeWith(const QString& name) const
{
    if (!parent) return ClusterNameNodeOfText(ParentFullName());
    if (SharedNamesApply() && name == parent->shortName) return parent->ParentNameNode();
    return parent->NameNode();
}

// The members' grouping property (a super group's: its inner group's) takes the name.
void ClusterClass::WriteMembersName()
{
    const ClusterClass* cells = isSuper ? innerGroup : this;
    if (!cells || cells->memberCount <= 0) return;
    for (int object : cells->slotObject)
        if (ValidObject(object)) ObjectSetClusterAttrib(object, id, false);
}

void ClusterClass::SetName(const QString& name, bool journal)
{
    const QString old = FullName();
    // The sub-groups' names as they were, for their walks below to compare
    // and for the undo to give back.
    std::vector<UndoSubGroupNames> subNames;
    for (ClusterClass* sub : subGroups)
        if (sub) subNames.push_back({int(sub->isSuper), sub->shortName, sub->FullName(), QString(), QString()});
    // Checked against the key the name ends up under, so that a super
    // sub-group named after its parent never takes the parent's full name.
    shortName = ClusterUniqueNameFor(this, name, [this](const QString& c) { return ParentNodeWith(c); });
    RebuildFullName();
    ClusterNameIndexRefile(this);

    if (isSuper) {
        if (innerGroup) {
            innerGroup->shortName = shortName;
            innerGroup->SetStoredNames(ParentFullName(), FullName());
        }
        // The members' super-group columns follow the new names; the rename's
        // own undo and redo write them again, so they make no steps of their
        // own that would split the rename.
        UndoRecordingOff();
        for (ClusterClass* sub : subGroups)
            if (sub) SetLevel(sub, level + 1, true);
        if (innerGroup) {
            const bool members = innerGroup->memberCount > 0;
            WriteMembersName();
            // The inner group's names follow the super group's in every grouping.
            SetLevel(innerGroup, level + 1, members);
        }
        UndoRecordingRestore();
        size_t i = 0;
        for (ClusterClass* sub : subGroups)
            if (sub && i < subNames.size()) {
                subNames[i].shortAfter = sub->shortName;
                subNames[i++].fullAfter = sub->FullName();
            }
    } else {
        WriteMembersName();
    }
    if (journal) LogWrite(LOG_CLUSTER_RENAME, old, FullName());
    UndoPushClusterRename(old, this, subNames);
    titleDirty = true;
}

void ClusterClass::SetFullName(const QString& path, bool journal)
{
    const int last = path.lastIndexOf(g_clusterNameSeparator);
    if (last < 0)
        SetNameUnder(QString(), path, journal);
    else
        SetNameUnder(path.left(last), path.mid(last + 1), journal);
}

void ClusterClass::SetNameUnder(const QString& parentPath, const QString& name, bool journal)
{
    QString normal;
    for (const QString& part : parentPath.split(g_clusterNameSeparator, Qt::SkipEmptyParts))
        normal += g_clusterNameSeparator + part;
    // Built first: the rename reports the name as it was.
    FullName();
    m_parentFullName = normal;
    DropNodes();
    SetName(name, journal);
}

void ClusterClass::RenameTo(const QString& name, bool journal)
{
    // The shared-name case: the group bears its parent's name.
    if (parent && name == parent->FullName()) {
        SetName(parent->shortName, journal);
        return;
    }
    const QString prefix = (parent ? parent->FullName() : ParentFullName()) + g_clusterNameSeparator;
    if (name.startsWith(prefix))
        SetName(name.mid(prefix.size()), journal);
    else
        SetFullName(name, journal);
}

void ClusterClass::RestoreShortName(const QString& name, const QString& oldFullName)
{
    // The same short name is not enough: whether a group bearing its
    // parent's name shares its parent's full name depends on its history
    // (named so inside it, or its parent renamed after it), and a nesting
    // decides it afresh.  The full name it had tells.
    if (name.isNull() || (name == shortName && (oldFullName.isNull() || FullName() == oldFullName))) return;
    // The sub-groups' names as they were, for the walk below to compare.
    for (ClusterClass* sub : subGroups)
        if (sub) sub->FullName();
    shortName = name;
    // The old full name tells the nesting rules whether it shared its parent's.
    SetStoredNames(ParentFullName(), oldFullName);
    if (innerGroup) {
        innerGroup->shortName = name;
        innerGroup->SetStoredNames(innerGroup->ParentFullName(), oldFullName);
    }
    SetLevel(this, level, true);
    WriteMembersName();
    titleDirty = true;
}

void ClusterClass::SetLevel(ClusterClass* group, int level, bool objects)
{
    if (!group) return;
    // The walk's root compares its name as it reads now with its parent's.
    group->FullName();
    const QString parentName = group->parent ? group->parent->FullName() : QString();
    SetLevelFrom(group, level, objects, &parentName);
}

// parentOldName is the parent's full name before this pass renamed it, null
// when it was not built: the inner-group case is recognised against it.
// Names are left to be built when read, so a walk costs the groups it
// visits, not the length of their names.
void ClusterClass::SetLevelFrom(ClusterClass* group, int level, bool objects, const QString* parentOldName)
{
    const QString* compareWith = parentOldName;
    QString ownerOldName;  // the previous group of the inner-group chain's
    int lvl = level;
    for (ClusterClass* g = group; g; g = g->innerGroup, ++lvl) {
        // A walk leaves every group below it unbuilt and a name is built
        // with its parent's, so a built name has a built parent: compared as
        // text when both are at hand, else an unbuilt name shares its
        // parent's exactly when it follows it that way.
        const bool known = !g->m_nameStale;
        const QString oldName = known ? g->m_fullName : QString();
        const bool wasShared = known && compareWith ? oldName == *compareWith : g->m_nameMode == NameMode::Shared;
        g->level = lvl;
        g->depthOffset = float(lvl) * 0.1f;
        ClusterClass* p = g->parent;
        if (!p) {
            g->m_parentFullName.clear();
            g->NamesFollow(NameMode::Top);
        } else if (wasShared && SharedNamesApply()) {
            // The inner-group case: the shared full name.
            g->NamesFollow(NameMode::Shared);
        } else {
            g->NamesFollow(NameMode::Child);
        }
        // A group that lands beside one of its kind with its short name takes
        // the suffix; its members' names and the path columns below follow.
        bool renamed = false;
        // The one group of its kind with its short name keeps it, filed as it is.
        const bool alone = ClusterNameAlone(g);
        if (g->id >= 0 && !alone) {
            const QString wanted = g->shortName;
            // One pointer captured: no allocation per group of the walk.
            const QString unique = ClusterUniqueNameFor(g, wanted, [g](const QString& c) {
                return c == g->shortName || !g->parent ? g->ParentNameNode() : g->parent->NameNode();
            });
            if (unique != wanted) {
                g->shortName = unique;
                g->NamesFollow(p ? NameMode::Child : NameMode::Top);
                if (g->innerGroup) g->innerGroup->shortName = unique;
                g->WriteMembersName();
                g->titleDirty = true;
                renamed = true;
            }
        }
        if (!alone) ClusterNameIndexRefile(g);
        if (g->isSuper) {
            for (ClusterClass* sub : g->subGroups)
                if (sub) SetLevelFrom(sub, lvl + 1, objects || renamed, known ? &oldName : nullptr);
        } else if (objects) {
            // Hashed at the first member: most groups of a deep walk hold none.
            QString hash;
            for (int object : g->slotObject) {
                if (!ValidObject(object)) continue;
                if (hash.isNull()) hash = PropNameHash(g->groupingProperty);
                ObjectSetLevel(object, lvl, hash);
            }
        }
        if (!g->isSuper) break;
        ownerOldName = oldName;
        compareWith = known ? &ownerOldName : nullptr;
    }
}

void ClusterClass::BuildTitle()
{
    if (dragging) return;
    QString counts;
    if (isSuper) {
        int s = 0;
        int t = 0;
        for (const ClusterClass* sub : subGroups) {
            if (!sub || sub->memberCount < 0) continue;
            ++s;
            t += sub->memberCount;
        }
        if (innerGroup && innerGroup->memberCount >= 0) t += innerGroup->memberCount;
        counts = QString::asprintf(" (%d/%d)", s, t);
    } else {
        counts = QString::asprintf(" (%d", memberCount);
        if (filteredCount != 0) counts += QString::asprintf(":%d", filteredCount);
        if (selectedCount != 0) counts += QString::asprintf("/%d", selectedCount);
        counts += QLatin1Char(')');
    }
    QString name = shortName.isEmpty() ? g_noInfo : shortName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    title = name + counts;

    float l = std::min(6.7f, slotArea.Width() / (float(title.length()) * 0.8f));
    if (isSuper) l *= 3;
    labelSize = std::min(g_camera.distance / 20, l);
    const float centre = contentBox.CentreX();
    auto centred = [centre](Box3f box) {
        // A text with no extent sits at the centre, never at FLT_MAX.
        if (box.IsEmpty()) box = Box3f();
        const float dx = centre - box.CentreX();
        box.minX += dx;
        box.maxX += dx;
        return box;
    };
    titleBox = centred(MeasureText(title, l));
    labelBox = centred(MeasureText(title, labelSize));
    titleDirty = false;
}

void BoxUnion(Box3f& box, const Box3f& other)
{
    box.minX = std::min(box.minX, other.minX);
    box.minY = std::min(box.minY, other.minY);
    box.minZ = std::min(box.minZ, other.minZ);
    box.maxX = std::max(box.maxX, other.maxX);
    box.maxY = std::max(box.maxY, other.maxY);
    box.maxZ = std::max(box.maxZ, other.maxZ);
}
