/*
 * Keeps the object selection: a selected flag per object, membership in four selection sets
 * (g_curSelSet picks the one that select and deselect write; negative means all four), the order
 * of selection in g_selOrder, and each holding group's selected count. Select and deselect also
 * tell the spreadsheet, the graphs and undo; toggling in all-sets mode and rebuilding from a set
 * tell neither graphs nor undo. The current object is kept apart from the selection:
 * ObjectSetCurrent syncs focusbox, g_curObjGroup, the spreadsheet row, the group tree and a
 * particle emitter on the object. The keyboard steps walk the slots of the current object's group,
 * while the selected-object and find steps keep cursors between calls until ObjectCursorsReset.
 */
#include "Object/ObjectSelection.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QRegularExpression>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"

using namespace objgroups;

// Index of the selection set that select and deselect write; negative writes all four, and 4 or
// more writes none, since every use checks the value against 4.
int g_curSelSet = 0;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// Deleted or hidden objects are skipped by every select, deselect, toggle, range, find and search
// below.
bool Selectable(int obj) { return ValidObject(obj) && !g_objDeleted[obj] && !g_objHidden[obj]; }

// Each object's place in g_selOrder, so a deselect needs no search.  Entries
// are checked against the vector before use: code that rebuilds the vector
// leaves them stale, never wrong.
std::vector<int> s_selPlace;

// Grows s_selPlace to g_objCount, filling new entries with -1, and records the index the object
// takes. It never checks for an existing entry, so callers test g_objSelected first to keep
// g_selOrder free of duplicates.
void SelOrderAppend(int obj)
{
    if (s_selPlace.size() < size_t(g_objCount)) s_selPlace.resize(size_t(g_objCount), -1);
    s_selPlace[size_t(obj)] = int(g_selOrder.size());
    g_selOrder.push_back(obj);
}

// The last entry takes the gap.
void SelOrderRemove(int obj)
{
    // The recorded place is used only if that entry still holds obj, else a linear search finds
    // it; an object not in the vector leaves it unchanged. Order is not kept: with [5,8,2],
    // removing 5 moves 2 to index 0, giving [2,8] with s_selPlace[2] = 0.
    size_t at = g_selOrder.size();
    if (size_t(obj) < s_selPlace.size()) {
        const int p = s_selPlace[size_t(obj)];
        if (p >= 0 && size_t(p) < g_selOrder.size() && g_selOrder[size_t(p)] == obj) at = size_t(p);
    }
    if (at == g_selOrder.size()) at = size_t(std::find(g_selOrder.begin(), g_selOrder.end(), obj) - g_selOrder.begin());
    if (at == g_selOrder.size()) return;
    g_selOrder[at] = g_selOrder.back();
    g_selOrder.pop_back();
    // When the removed entry was the last one, at equals the new size and no place needs updating.
    if (at < g_selOrder.size() && size_t(g_selOrder[at]) < s_selPlace.size()) s_selPlace[size_t(g_selOrder[at])] = int(at);
}

// The object's group counts one selected member more or less.
void CountSelected(int obj, int delta, bool counters)
{
    // Objects without a holding group count nowhere; the count never drops below 0. The title is
    // always marked for redraw, the counters only when asked.
    ClusterClass* g = HoldingGroup(obj);
    if (!g) return;
    if (delta > 0)
        ++g->selectedCount;
    else if (g->selectedCount > 0)
        --g->selectedCount;
    g->titleDirty = true;
    if (counters) g->countsDirty = true;
}

void FlagCounters(int obj)
{
    if (ClusterClass* g = HoldingGroup(obj)) g->countsDirty = true;
}

bool InAnySet(int obj)
{
    for (int k = 0; k < 4; ++k)
        if (g_objSelSet[k][obj]) return true;
    return false;
}

// Membership in the current set (any set in all-sets mode).
bool InCurrentSet(int obj)
{
    if (g_curSelSet < 0) return InAnySet(obj);
    return g_curSelSet < 4 && g_objSelSet[g_curSelSet][obj];
}

void SetCurrentMembership(int obj, int value)
{
    if (g_curSelSet < 0)
        for (int k = 0; k < 4; ++k) g_objSelSet[k][obj] = value;
    else if (g_curSelSet < 4)
        g_objSelSet[g_curSelSet][obj] = value;
}

// ---------------------------------------------------------------- navigation

// The regular group that holds the current object's cells.
const ClusterClass* CurrentCells()
{
    // Super groups are descended through innerGroup to the first regular group. Null when focusbox
    // lies outside the group's slots or slotRects has fewer entries than slotObject, so ScanSlots
    // can index slotRects by focusbox without a check.
    const ClusterClass* g = GroupAt(g_curObjGroup);
    while (g && g->isSuper) g = g->innerGroup;
    if (!g || focusbox < 0 || focusbox > g->lastSlot || size_t(focusbox) >= g->slotObject.size() ||
        g->slotRects.size() < g->slotObject.size())
        return nullptr;
    return g;
}

// The first occupied slot from `from` to `to` inclusive, going up (step 1) or
// down (step -1), that passes the column test; -1 for none or an empty range.
int ScanSlots(const ClusterClass* g, int from, int to, int step, bool sameColumn)
{
    // The column test compares the slots' left edges exactly with the focused slot's; a slot
    // outside 0..lastSlot ends the scan and empty slots (negative object) are skipped.
    const float x = g->slotRects[size_t(focusbox)].x0;
    for (int s = from; step > 0 ? s <= to : s >= to; s += step) {
        if (s < 0 || s > g->lastSlot) break;
        if (g->slotObject[size_t(s)] < 0) continue;
        if (sameColumn && g->slotRects[size_t(s)].x0 != x) continue;
        return s;
    }
    return -1;
}

// One keyboard step: forward (next, below) or backward (previous, above).
bool Step(bool forward, bool sameColumn, bool wrap, int key)
{
    // Forward wrapping scans 0..focusbox-1 only when focusbox is above 0; backward wrapping scans
    // lastSlot down to focusbox+1. With lastSlot 9 and focusbox 9, forward first scans the empty
    // range 10..9, gets -1, then wraps to 0..8.
    const ClusterClass* g = CurrentCells();
    if (!g) return false;
    int slot;
    if (forward) {
        slot = ScanSlots(g, focusbox + 1, g->lastSlot, 1, sameColumn);
        if (slot < 0 && wrap && focusbox > 0) slot = ScanSlots(g, 0, focusbox - 1, 1, sameColumn);
    } else {
        slot = ScanSlots(g, focusbox - 1, 0, -1, sameColumn);
        if (slot < 0 && wrap) slot = ScanSlots(g, g->lastSlot, focusbox + 1, -1, sameColumn);
    }
    const bool found = slot >= 0;
    if (found) {
        ObjSelect = g->slotObject[size_t(slot)];
        int obj = ObjSelect;
        if (g_followCurrent) {
            CameraGoToObject(obj, true);
            // ObjSelect is read again after the camera move, so whatever it holds then becomes
            // current.
            obj = ObjSelect;
        }
        ObjectSetCurrent(obj);
    } else {
        ObjSelect = -1;
        // A step that finds nothing leaves no current object rather than keeping the old one.
        ObjectSetCurrent(-1);
    }
    // The key is released whether or not the step moved.
    g_pressedKeys.removeOne(key);
    return found;
}

// The selection cursor, shared by the two selection steps: -1 no position
// yet; g_objCount after passing the first object.  Passing the last one sets
// the wrapped state instead: the next forward search starts before the first
// object whatever is current.
int s_selCursor = -1;
bool s_selWrapped = false;
// The last object ObjectFind stopped on; -1 starts before the first object.
int s_findCursor = -1;

void MakeCurrent(int obj, bool instantCamera)
{
    ObjSelect = obj;
    if (g_followCurrent) CameraGoToObject(obj, instantCamera);
    ObjectSetCurrent(obj);
}

// The matcher of find and search: an anchored, case-insensitive ".*text.*"
// or a case-insensitive substring.  False for a bad pattern (shown).
class Matcher {
public:
    // The regex is built only in regex mode; plain text is always valid.
    Matcher(const QString& text, bool regex) : m_text(text), m_regex(regex)
    {
        if (!regex) return;
        m_re = ContainsPattern(text);
    }
    bool Valid() const { return !m_regex || m_re.isValid(); }
    bool Matches(const QString& value) const
    {
        return m_regex ? m_re.match(value).hasMatch() : value.contains(m_text, Qt::CaseInsensitive);
    }
    // The matching property of the object: the first in map order for all
    // properties, else the given one (read without defining it); "" for none.
    QString MatchOf(int obj, const QString& property, bool all) const
    {
        // MatchOf indexes g_objAttribs directly, so obj must already be a valid object; callers
        // pass only Selectable ones.
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        if (all) {
            for (auto it = props.cbegin(); it != props.cend(); ++it)
                if (Matches(it.value())) return it.key();
            return QString();
        }
        return Matches(props.value(property)) ? property : QString();
    }

private:
    QString m_text;
    bool m_regex;
    QRegularExpression m_re;
};

}  // namespace

// ---------------------------------------------------------------- selection

void ObjectSelect(int obj)
{
    // Selecting an already selected object does nothing, so each object enters g_selOrder at most
    // once; undo records the set index in force.
    if (!Selectable(obj) || g_objSelected[obj]) return;
    SetCurrentMembership(obj, 1);
    g_objSelected[obj] = 1;
    SelOrderAppend(obj);
    CountSelected(obj, 1, true);
    g_needRedraw = true;
    SpreadSheetSelect(obj);
    MainGraphsSelectObject(obj);
    UndoPushObjSelect(obj, g_curSelSet);
}

void ObjectDeselect(int obj)
{
    if (!Selectable(obj) || !g_objSelected[obj]) return;
    SetCurrentMembership(obj, 0);
    g_objSelected[obj] = 0;
    SelOrderRemove(obj);
    CountSelected(obj, -1, true);
    g_needRedraw = true;
    SpreadSheetDeSelect(obj);
    MainGraphsDeselectObject(obj);
    UndoPushObjDeselect(obj, g_curSelSet);
}

// Returns 1 when it deselected, 0 when it selected or the object is unselectable, and -1 in
// all-sets mode.
int ObjectToggleSelect(int obj)
{
    if (!Selectable(obj)) return 0;
    if (g_curSelSet >= 0) {
        const int result = g_objSelected[obj] ? 1 : 0;
        if (result)
            ObjectDeselect(obj);
        else
            ObjectSelect(obj);
        FlagCounters(obj);
        return result;
    }
    // All sets: each membership flips; no notification, no undo.
    const bool before = InAnySet(obj);
    // Each set flips on its own: an object in sets 0 and 2 ends in sets 1 and 3 and stays
    // selected, so the selected flag changes only when the object goes from no set to some or
    // back.
    for (int k = 0; k < 4; ++k) g_objSelSet[k][obj] = g_objSelSet[k][obj] ? 0 : 1;
    const bool after = InAnySet(obj);
    if (!before && after) {
        g_objSelected[obj] = 1;
        SelOrderAppend(obj);
        CountSelected(obj, 1, false);
    } else if (before && !after) {
        g_objSelected[obj] = 0;
        SelOrderRemove(obj);
        CountSelected(obj, -1, false);
    }
    FlagCounters(obj);
    g_needRedraw = true;
    return -1;
}

void ObjectSelectAll()
{
    // One undo step; selectable objects that are not visible are deselected, so afterwards exactly
    // the visible ones are selected.
    UndoMacroBegin(Tr("select all"));
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!Selectable(obj)) continue;
        if (g_objVisible[obj])
            ObjectSelect(obj);
        else
            ObjectDeselect(obj);
    }
    UndoMacroEnd();
}

void ObjectClearSelection()
{
    // Besides deselecting, each selected object's atom selection is cleared, then the whole
    // spreadsheet selection.
    UndoMacroBegin(Tr("clear selection"));
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!Selectable(obj) || !g_objSelected[obj]) continue;
        ObjectDeselect(obj);
        ObjAtomSelectionClear(obj);
    }
    SpreadSheetDeSelectAll();
    UndoMacroEnd();
}

void ObjectSelectRange(int a, int b)
{
    // Both ends must share a holding group, else nothing happens. Every object from the lower slot
    // to the higher, inclusive, is toggled, so already selected ones in the range become
    // deselected.
    const ClusterClass* g = HoldingGroup(a);
    if (!g || HoldingGroup(b) != g) return;
    const int i = g->SlotOfObject(a);
    const int j = g->SlotOfObject(b);
    UndoMacroBegin(Tr("object select range"));
    for (int s = std::min(i, j); s <= std::max(i, j); ++s) {
        const int obj = g->ObjectInSlot(s);
        if (obj >= 0) ObjectToggleSelect(obj);
    }
    UndoMacroEnd();
}

// Rebuilds every selected flag, count and g_selOrder from the current set's memberships, in object
// index order. Counts are zeroed for every group and its inner group first; graphs and undo are
// not told, and unselectable objects keep their flags.
void ObjectApplySelectionSet()
{
    for (ClusterClass* g : *g_clusters) {
        if (!g) continue;
        g->selectedCount = 0;
        g->titleDirty = true;
        if (g->innerGroup) g->innerGroup->selectedCount = 0;
    }
    SpreadSheetDeSelectAll();
    g_selOrder.clear();
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!Selectable(obj)) continue;
        if (!InCurrentSet(obj)) {
            g_objSelected[obj] = 0;
            continue;
        }
        g_objSelected[obj] = 1;
        SelOrderAppend(obj);
        CountSelected(obj, 1, true);
    }
    g_needRedraw = true;
    SpreadSheetSelectList(g_selOrder);
}

int ObjectSelectionSetOf(int obj, int set)
{
    if (!Selectable(obj)) return 0;
    // With a set given: its 1-based number if the object is in it, else 0. With a negative set:
    // the 1-based number of the only set holding it, -1 when two or more do (sets 1 and 3 give
    // -1), 0 for none.
    if (set >= 0) return set < 4 && g_objSelSet[set][obj] ? set + 1 : 0;
    int found = 0;
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        if (!g_objSelSet[k][obj]) continue;
        ++count;
        found = k + 1;
    }
    return count > 1 ? -1 : found;
}

// ---------------------------------------------------------------- current object

void ObjectSetCurrent(int obj)
{
    // -1 clears the current object; anything else out of range is ignored.
    if (obj >= g_objCount || obj < -1) return;
    // The current object's emitter goes (the last one attached to it).
    if (g_currentObject >= 0) {
        // Scanning from the back removes only the most recently added emitter of the old current
        // object, and clears its animated flag.
        for (size_t k = g_particleEmitters.size(); k-- > 0;) {
            ParticleEmitter* e = g_particleEmitters[k];
            if (!e || e->object != g_currentObject) continue;
            e->Clear();
            delete e;
            g_particleEmitters.erase(g_particleEmitters.begin() + long(k));
            if (g_currentObject < g_objCount && g_objAnimated) g_objAnimated[g_currentObject] = 0;
            break;
        }
    }
    if (obj < 0) {
        focusbox = -1;
        g_curObjGroup = -1;
    } else {
        // Without g_objGroup the object has no group and focusbox becomes -1.
        g_curObjGroup = g_objGroup ? g_objGroup[obj] : -1;
        const ClusterClass* g = GroupAt(g_curObjGroup);
        focusbox = g ? g->SlotOfObject(obj) : -1;
        bool attached = false;
        for (size_t k = g_particleEmitters.size(); k-- > 0 && !attached;)
            attached = g_particleEmitters[k] && g_particleEmitters[k]->object == obj;
        // Four is passed to each new emitter; one is added only when none is already attached, so
        // making the same object current again removes and re-adds its emitter.
        if (!attached) {
            g_particleEmitters.push_back(new ParticleEmitter(4, obj));
            if (g_objAnimated) g_objAnimated[obj] = 1;
        }
        SpreadSheetMovetoRow(obj);
        GroupTreeSelectGroup(g_curObjGroup);
    }
    g_currentObject = obj;
    g_needRedraw = true;
}

// Left and right follow slot order; up and down take only slots in the same column.
bool ObjectGotoNext(bool wrap) { return Step(true, false, wrap, Qt::Key_Right); }
bool ObjectGotoPrevious(bool wrap) { return Step(false, false, wrap, Qt::Key_Left); }
bool ObjectGotoBelow(bool wrap) { return Step(true, true, wrap, Qt::Key_Down); }
bool ObjectGotoAbove(bool wrap) { return Step(false, true, wrap, Qt::Key_Up); }

// After a wrap the search starts at object 0; with no cursor it starts after the current object,
// else after ObjSelect. Only deleted objects are skipped here, not hidden ones.
void ObjectGotoNextSelected()
{
    // A cursor left by a larger set is brought into this one.
    int cursor = std::clamp(s_selCursor, -1, std::max(g_objCount, 0));
    if (s_selWrapped)
        cursor = -1;
    else if (cursor == -1)
        cursor = g_currentObject >= 0 ? g_currentObject : ObjSelect >= 0 ? ObjSelect : -1;
    cursor = std::clamp(cursor, -1, std::max(g_objCount, 0));
    for (int obj = cursor + 1; obj < g_objCount; ++obj) {
        if (!g_objSelected[obj] || g_objDeleted[obj]) continue;
        MakeCurrent(obj, true);
        s_selCursor = obj;
        s_selWrapped = false;
        return;
    }
    // Nothing more ahead: the cursor is cleared and the wrapped state set, so the next forward
    // call starts from the first object.
    s_selCursor = -1;
    s_selWrapped = true;
    MainInfoPopup(Tr("Passed last selected"), 1);
}

// There is no wrapped state backward; passing the first sets the cursor to g_objCount so the next
// call starts from the last object. It clears s_selWrapped, so a forward call afterwards continues
// from s_selCursor.
void ObjectGotoPrevSelected()
{
    int cursor = std::clamp(s_selCursor, -1, std::max(g_objCount, 0));
    if (cursor == -1)
        cursor = g_currentObject >= 0 ? g_currentObject : ObjSelect >= 0 ? ObjSelect : g_objCount;
    cursor = std::clamp(cursor, -1, std::max(g_objCount, 0));
    s_selWrapped = false;
    for (int obj = cursor - 1; obj >= 0; --obj) {
        if (!g_objSelected[obj] || g_objDeleted[obj]) continue;
        MakeCurrent(obj, true);
        s_selCursor = obj;
        return;
    }
    s_selCursor = g_objCount;
    MainInfoPopup(Tr("Passed first selected"), 1);
}

void ObjectCursorsReset()
{
    s_selCursor = -1;
    s_selWrapped = false;
    s_findCursor = -1;
}

// ---------------------------------------------------------------- find and search

void ObjectFind(const QString& text, const QString& property, bool restart, int direction, bool regex)
{
    // The translated " All" as property means every property is tried.
    const bool all = property == Tr(" All");
    const Matcher matcher(text, regex);
    if (!matcher.Valid()) {
        MainInfoPopup(Tr("Invalid regular expression"), 1);
        return;
    }
    // The search never wraps: at either end it shows "Nothing found" and keeps s_findCursor, so
    // repeating finds nothing until a restart. Direction below 1 goes backward.
    if (restart) s_findCursor = -1;
    const int cursor = std::clamp(s_findCursor, -1, std::max(g_objCount, 0));
    const bool backward = direction < 1;
    for (int obj = backward ? cursor - 1 : cursor + 1; obj >= 0 && obj < g_objCount; obj += backward ? -1 : 1) {
        if (!Selectable(obj) || matcher.MatchOf(obj, property, all).isEmpty()) continue;
        s_findCursor = obj;
        ObjSelect = obj;
        // The camera always moves here, not instantly, whatever g_followCurrent holds.
        CameraGoToObject(obj, false);
        ObjectSetCurrent(obj);
        return;
    }
    MainInfoPopup(Tr("Nothing found"), 1);
}

int ObjectSearchWord(const QString& word, const QString& property, bool accumulate, bool regex)
{
    const bool all = property == Tr(" All");
    const Matcher matcher(word, regex);
    if (!matcher.Valid()) {
        MainInfoPopup(Tr("Invalid regular expression"), 1);
        return 0;
    }
    // One step: the selection and the two values on every match.
    const UndoToolRun run(Tr("search"));
    // Without accumulate the selection is cleared inside the undo step, even when nothing is then
    // found.
    if (!accumulate) ObjectClearSelection();

    std::vector<std::pair<int, QString>> matches;
    for (int obj = 0; obj < g_objCount; ++obj) {
        if (!Selectable(obj)) continue;
        const QString name = matcher.MatchOf(obj, property, all);
        if (name.isEmpty()) continue;
        matches.emplace_back(obj, name);
        ObjectSelect(obj);
    }
    if (matches.empty()) {
        MainInfoPopup(Tr("Nothing found"), 1);
        return 0;
    }
    const QString propName = Tr(" SearchProp");
    const QString valName = Tr(" SearchVal");
    // Accumulating onto an object with earlier values appends comma-separated entries: "
    // SearchProp" "name" and " SearchVal" "foo", then a match in "type" for "bar", give
    // "name,type" and "foo,bar". Otherwise each object gets just its matching property and the
    // word.
    for (const auto& m : matches) {
        QString props = m.second;
        QString values = word;
        const QString old = ObjectGetAttrib(m.first, propName);
        if (accumulate && !old.isEmpty()) {
            props = old + QLatin1Char(',') + m.second;
            values = ObjectGetAttrib(m.first, valName) + QLatin1Char(',') + word;
        }
        ObjectSetAttribforLoop(m.first, propName, props, true, true);
        ObjectSetAttribforLoop(m.first, valName, values, true, true);
    }
    // Both columns are added to the property list, have their type recomputed and are shown.
    for (const QString& name : {propName, valName}) {
        PropListAdd(name, true);
        PropListInvalidateType(name);
        PropListShow(name);
    }
    MainSearchComboSelect(property);
    // The number of objects matched, which are also the ones this call selected.
    return int(matches.size());
}
