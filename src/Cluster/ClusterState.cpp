/*
 * Changes a group's hidden flag, done mark, fixed flag, colours and member selection. Each change
 * on a super group is carried down to its inner group and sub-groups inside one undo macro, with
 * an undo step per registered group and, when asked, a journal record. Every group holds two
 * colours: colour is what is drawn, and savedColour is its own colour, which a done group gets
 * back when the mark is cleared. Hiding also deselects and hides the group's objects, and a hidden
 * group's bounds shrink to its title box.
 */
#include "Cluster/ClusterState.h"

#include <algorithm>

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/HsvRgb.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"

// While the done mark is set, ToggleDone and SetDone copy this into colour, and savedColour keeps
// the group's own colour.
const float g_doneColour[4] = {0, 1, 0, 1};

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// Copies four floats in RGBA order, so both arrays must hold at least four.
void CopyColour(float* to, const float* from) { std::copy(from, from + 4, to); }

// A group's own colour changed: shown at once unless the group is shown as
// done, and kept as the colour "not done" gives back.  An inner group follows.
void SetOwnColour(ClusterClass* g, const float rgba[4])
{
    // Both entries are tested against the owner's done flag, not their own, so an inner group is
    // coloured by its owner's state.
    for (ClusterClass* c : {g, g->innerGroup}) {
        if (!c) continue;
        CopyColour(c->savedColour, rgba);
        if (!g->done) CopyColour(c->colour, rgba);
    }
}

// Shown colour of a group and its inner group.
void SetShownColour(ClusterClass* g, const float rgba[4])
{
    CopyColour(g->colour, rgba);
    if (g->innerGroup) CopyColour(g->innerGroup->colour, rgba);
}

bool AllSubGroupsHidden(const ClusterClass* g)
{
    // Null entries count as hidden. A super group with no sub-groups also passes, because all_of
    // is true on an empty range, which is why SetHidden also checks the inner group's members.
    return std::all_of(g->subGroups.begin(), g->subGroups.end(), [](const ClusterClass* s) { return !s || s->hidden; });
}

// Inner groups are not in the registry: their commands could not find them
// again (and could find a sub-group of the same full name), so the owner's
// own command covers them.
bool Registered(const ClusterClass* g) { return g->id >= 0; }

void Resaturate(ClusterClass* g, float s)
{
    // While done, colour holds the green mark, so the hue and value are read from savedColour.
    // Only the saturation is replaced by s.
    const float* own = g->done ? g->savedColour : g->colour;
    float h = 0, oldS = 0, v = 0;
    RgbToHsv(own[0], own[1], own[2], h, oldS, v);
    float rgba[4];
    HsvToRgb(rgba, h, s, v);
    // The inner group keeps its colour.
    CopyColour(g->savedColour, rgba);
    if (!g->done) CopyColour(g->colour, rgba);
}

// One undo step for the whole command, as the user made it.
void HideWhere(bool withSelection)
{
    UndoMacroBegin(withSelection ? Tr("hide selected") : Tr("hide unselected"));
    // Each group's selected state is recorded in this vector by id before anything is hidden.
    const int n = ClusterCountedGroups();
    // Counted first: hiding a group deselects objects other groups count.
    std::vector<char> selected(size_t(n), 0);
    for (int id = 0; id < n; ++id) {
        if (ClusterClass* g = ClusterGroupAt(id)) {
            // CountMembers refreshes selectedCount before it is read.
            g->CountMembers();
            selected[size_t(id)] = g->selectedCount > 0;
        }
    }
    for (int id = 0; id < n; ++id) {
        ClusterClass* g = ClusterGroupAt(id);
        // Only visible groups whose recorded state matches are hidden. For example, withSelection
        // false hides each visible group whose selectedCount was 0.
        if (g && !g->hidden && bool(selected[size_t(id)]) == withSelection) g->SetHidden(true, true);
    }
    UndoMacroEnd();
}

}  // namespace

// ---------------------------------------------------------------- hiding

void ClusterClass::SetHidden(bool hide, bool journal, bool spread)
{
    // This branch opens no macro, pushes no undo step and writes no journal record. The parent is
    // only marked changed, never shown or hidden.
    if (!spread) {
        // The undo and redo of one "hide group" step: every other flag the
        // edit changed has a step of its own.
        hidden = hide;
        if (!hide) SetInView(true);
        // A super group's own objects sit in its inner group. When innerGroup is null, no objects
        // are touched.
        ClusterClass* cells = isSuper ? innerGroup : this;
        if (cells) {
            if (cells != this) cells->hidden = hide;
            if (hide) cells->DeselectMembers();
            cells->SetObjectsHidden(hide);
        }
        if (parent) parent->MarkChangedUp();
        MarkMoved(true);
        g_camera.viewChanged = true;
        g_needRedraw = true;
        return;
    }
    // A regular group already in the wanted state returns at once. A super group goes on, so its
    // sub-groups and inner group are set again.
    if (!isSuper && hidden == hide) return;
    UndoMacroBegin(Tr("change group visibility state"));
    // The group's own undo step is pushed only when the flag really changes.
    const bool flagChanged = hidden != hide;
    hidden = hide;
    // Its own objects are deselected before a super group's step, so that
    // undo selects them again once they are shown.
    if (isSuper && hide && innerGroup) innerGroup->DeselectMembers();
    if (isSuper && flagChanged && Registered(this)) UndoPushClusterHide(this, hide);
    if (!hide) SetInView(true);
    if (ClusterClass* p = parent) {
        if (!hide) {
            // The parent is shown without calling its SetHidden, so its other sub-groups are not
            // shown with it. Its inner group's objects are shown through the branch that does not
            // spread.
            if (p->hidden) {
                // The parent is shown by its flag, its sub-groups stay hidden.
                p->hidden = false;
                UndoPushClusterHide(p, false);
                if (p->innerGroup) p->innerGroup->SetHidden(false, false);
            }
        } else if (p->isSuper && !p->hidden && AllSubGroupsHidden(p) &&
                   (!p->innerGroup || p->innerGroup->memberCount <= 0)) {
            // Hiding the last visible sub-group of a super group that has no objects of its own
            // hides that super group as well. This call climbs further up in the same way.
            p->SetHidden(true, true);
        }
        p->MarkChangedUp();
    }
    if (isSuper) {
        // Sub-groups and the inner group take the branch that does not spread. Their flags and
        // objects change, but they push no step and write no journal record, so this group's step
        // stands for them.
        for (ClusterClass* sub : subGroups)
            if (sub) sub->SetHidden(hide, false);
        if (innerGroup) {
            innerGroup->SetHidden(hide, false);
            if (hide) innerGroup->SetObjectsHidden(true);
        }
    } else {
        DeselectMembers();
        SetObjectsHidden(hide);
    }
    MarkMoved(true);
    // The record holds the full name with YES for hidden and NO for shown.
    if (journal) LogWrite(LOG_CLUSTER_HIDE, FullName(), hide ? QStringLiteral("YES") : QStringLiteral("NO"));
    // A regular group's step comes last, so that undo shows the objects
    // before it selects them again.
    if (!isSuper && flagChanged && Registered(this)) UndoPushClusterHide(this, hide);
    g_camera.viewChanged = true;
    g_needRedraw = true;
    UndoMacroEnd();
}

void ClusterChangeHideState(int i)
{
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClusterHide!\n");
        return;
    }
    // Flips the current flag. An id that ClusterGroupAt rejects gets only the trace.
    g->SetHidden(!g->hidden, true);
}

int ClusterShowAll()
{
    // One undo step, the objects put back into groups included.
    UndoMacroBegin(Tr("show all"));
    // ClusterCountedGroups is read again on each pass.
    for (int id = 0; id < ClusterCountedGroups(); ++id)
        if (ClusterClass* g = ClusterGroupAt(id); g && g->hidden) g->SetHidden(false, true);
    // Home groups only have their flag cleared: no undo step, no journal record, and their objects
    // are not touched.
    for (int id = 0; id < g_homeClusterCount && size_t(id) < g_homeClusters.size(); ++id)
        if (ClusterClass* home = g_homeClusters[size_t(id)]) home->hidden = false;
    // Called inside the macro, so putting the objects back is undone along with the rest.
    const int result = ObjectRegroupOrphans(g_groupByProperty, true);
    g_camera.viewChanged = true;
    UndoMacroEnd();
    return result;
}

void ClusterHideWithSelection() { HideWhere(true); }

void ClusterHideWithoutSelection() { HideWhere(false); }

// ---------------------------------------------------------------- done mark

void ClusterClass::ToggleDone(bool journal)
{
    // Only a super group opens a macro, because it pushes several steps. A regular group pushes
    // one.
    if (isSuper) UndoMacroBegin(Tr("group done "));
    const bool wasDone = done != 0;
    done = wasDone ? 0 : 1;
    if (done) {
        // The shown colour is saved on the group and its inner group before the green replaces it.
        CopyColour(savedColour, colour);
        if (innerGroup) CopyColour(innerGroup->savedColour, colour);
        SetShownColour(this, g_doneColour);
    } else {
        SetShownColour(this, savedColour);
    }
    if (isSuper) {
        if (innerGroup) innerGroup->SetDone(done, false);
        // Sub-groups are set directly, each with its own undo step holding its earlier done state.
        // Their inner groups and deeper sub-groups go through SetDone without a journal record.
        for (ClusterClass* sub : subGroups) {
            if (!sub) continue;
            const bool subWasDone = sub->done != 0;
            sub->done = done;
            SetShownColour(sub, done ? g_doneColour : sub->savedColour);
            if (sub->isSuper) {
                if (sub->innerGroup) sub->innerGroup->SetDone(done, false);
                for (ClusterClass* deeper : sub->subGroups)
                    if (deeper) deeper->SetDone(done, false);
            }
            UndoPushClusterState(sub, sub->savedColour, subWasDone);
        }
    }
    if (journal) LogWrite(LOG_CLUSTER_STATE, FullName(), done ? QStringLiteral("DONE") : QStringLiteral("NOT_DONE"));
    // The group's own step is pushed after those of its sub-groups.
    UndoPushClusterState(this, savedColour, wasDone);
    g_needRedraw = true;
    if (isSuper) UndoMacroEnd();
}

void ClusterClass::SetDone(bool isDone, bool journal)
{
    // Unlike ToggleDone, nothing is copied into savedColour here, so it must already hold the own
    // colour. SetOwnColour always writes it.
    if (isSuper) UndoMacroBegin(Tr("group done "));
    const bool wasDone = done != 0;
    done = isDone ? 1 : 0;
    SetShownColour(this, isDone ? g_doneColour : savedColour);
    if (isSuper) {
        if (innerGroup) innerGroup->SetDone(isDone, false);
        for (ClusterClass* sub : subGroups)
            if (sub) sub->SetDone(isDone, false);
    }
    if (journal) LogWrite(LOG_CLUSTER_STATE, FullName(), isDone ? QStringLiteral("DONE") : QStringLiteral("NOT_DONE"));
    // Inner groups, whose id is below 0, push no step; their owner's step covers them.
    if (Registered(this)) UndoPushClusterState(this, savedColour, wasDone);
    g_needRedraw = true;
    if (isSuper) UndoMacroEnd();
}

void ClusterChangeDoneState(int i)
{
    ClusterClass* g = ClusterGroupAt(i);
    if (!g) {
        DEBUG_TRACE("ClusterChangeDoneState!\n");
        return;
    }
    g->ToggleDone(true);
}

// ---------------------------------------------------------------- fixed flag and colours

void ClusterToggleFixed()
{
    // The regular group under the mouse is used first, and the super group only when there is
    // none.
    ClusterClass* g = ClusterGroupAt(ClusterSelect >= 0 ? ClusterSelect : SclusterSelect);
    if (!g) return;
    g->fixed = !g->fixed;
    // The inner group copies the flag so the two never differ.
    if (g->innerGroup) g->innerGroup->fixed = g->fixed;
}

void ClusterSetSaturation(float s)
{
    // Every entry of *g_clusters is changed, deleted ones included, since only null pointers are
    // skipped.
    for (ClusterClass* g : *g_clusters)
        if (g && !g->isSuper) Resaturate(g, s);
    g_needRedraw = true;
}

void ClusterSetSuperSaturation(float s)
{
    for (ClusterClass* g : *g_clusters)
        if (g && g->isSuper) Resaturate(g, s);
    g_needRedraw = true;
}

void ClusterRandomColors()
{
    // Before the first grouping is set there is nothing to colour.
    if (g_clusterCount < 0) return;
    auto recolour = [](ClusterClass* g) {
        float rgba[4];
        Pg_NewGroupColor(rgba);
        SetOwnColour(g, rgba);
    };
    // Each home group gets its own fresh colour, not the one given to the current group with the
    // same id.
    for (ClusterClass* home : g_homeClusters)
        if (home) recolour(home);
    for (ClusterClass* g : *g_clusters)
        if (g) recolour(g);
    // Every object's home-colour display list is rebuilt to match.
    for (int obj = 0; obj < g_objCount; ++obj) ObjGenListHomeColor(obj);
    g_needRedraw = true;
}

void ClusterClass::SetColour(const float rgba[4]) { SetOwnColour(this, rgba); }

// ---------------------------------------------------------------- selection

void ClusterClass::InvertSelection()
{
    UndoMacroBegin(Tr("invert group selection"));
    // Object ids outside 0 .. g_objCount - 1 are skipped. Each other object changes its selection,
    // and CountMembers then refreshes selectedCount.
    for (int obj : CollectObjects()) {
        if (obj < 0 || obj >= g_objCount) continue;
        if (g_objSelected[obj])
            ObjectDeselect(obj);
        else
            ObjectSelect(obj);
    }
    CountMembers();
    UndoMacroEnd();
}

void ClusterInvertSelection(int i)
{
    if (ClusterClass* g = ClusterGroupAt(i)) g->InvertSelection();
}

void ClusterInvertSelectionHome(int i)
{
    // The index must be below both the count and the vector size. A null entry does nothing.
    if (i < 0 || i >= g_homeClusterCount || size_t(i) >= g_homeClusters.size() || !g_homeClusters[size_t(i)]) return;
    g_homeClusters[size_t(i)]->InvertSelection();
}

// ---------------------------------------------------------------- collapsed titles

void ClusterClass::RefreshBounds()
{
    if (hidden) {
        // A super group first stacks its sub-groups' titles below its own title box.
        if (isSuper) StackCollapsedTitles(position.x, position.y + titleBox.Height());
        // Drawn and picked as its title only.
        const Box3f before = slotArea;
        slotArea = labelBox;
        // The old area is passed in so the scene bounds can follow the change.
        ClusterSceneBoundsResized(this, before);
        return;
    }
    // A visible regular group gets its boxes computed now. A visible super group is only marked
    // changed, together with its ancestors.
    if (!isSuper) {
        ComputeBoxes();
        return;
    }
    changed = true;
    MarkChangedUp();
}

float ClusterClass::StackCollapsedTitles(float x, float y)
{
    // Regular groups and deleted ones (memberCount below 0) leave y unchanged.
    if (!isSuper || memberCount < 0) return y;
    const float top = y - labelBox.Height();
    Place(Vec3f(x, top, 0), false, true);
    // For example, with y 100, a title 10 high and two regular sub-groups with titles 8 high, the
    // title goes at 90 and the sub-groups at 82 and 74, indented one cellWidth to the left. 74 is
    // returned when there are no super sub-groups.
    float y2 = top;
    for (ClusterClass* sub : subGroups) {
        if (!sub || sub->isSuper) continue;
        y2 -= sub->labelBox.Height();
        sub->Place(Vec3f(x - cellWidth, y2, 0), false, true);
    }
    for (ClusterClass* sub : subGroups)
        if (sub && sub->isSuper) y2 = sub->StackCollapsedTitles(x - cellWidth, y2);
    return y2;
}
