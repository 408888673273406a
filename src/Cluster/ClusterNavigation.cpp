// Navigation from the current group to a neighbouring one: spatially by the
// centres of the content boxes, by id, or through the selected objects of
// other groups.  Every step ends by framing the group it arrived at.
#include <algorithm>

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/Picking.h"
#include "sirelmain/MainHelpers.h"

int g_selNavCursor = -1;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// The forward scan after a wrap, or from a cursor that fell back to 0 with
// no current object and none under the mouse, starts before object 0 and
// leaves no group out.  Only read while g_selNavCursor is 0.
bool s_navFromStart = false;

// Beyond this no candidate is ever taken.
constexpr float kFar = 1000000.0f;

// A group's content box, or a point at its position when it has none.
Box3f Content(const ClusterClass* g) { return g->contentBox.IsEmpty() ? Box3f() : g->contentBox; }

float CentreX(const ClusterClass* g)
{
    const Box3f b = Content(g);
    return g->position.x + (b.minX + b.maxX) / 2;
}

float CentreY(const ClusterClass* g)
{
    const Box3f b = Content(g);
    return g->position.y + (b.minY + b.maxY) / 2;
}

ClusterClass* Current() { return g_curObjGroup < 0 ? nullptr : ClusterGroupAt(g_curObjGroup); }

// Arrives at group id (the current one when none was found).
void Arrive(int id)
{
    if (id != g_curObjGroup) {
        g_curObjGroup = id;
        focusbox = 0;
    }
    ZoomOnCluster(id, true);
}

enum class Side { Right, Left, Up, Down };

// The nearest group on that side of the current one, -1 none.  Candidates
// lie within the current content box's band widened by one cell, and at
// least one cell beyond its edge; the nearest centre wins, the lowest id on
// ties.
int Nearest(const ClusterClass* c, Side side)
{
    const Box3f b = Content(c);
    const Vec3f& p = c->position;
    const bool horizontal = side == Side::Right || side == Side::Left;
    const bool larger = side == Side::Right || side == Side::Up;  // looks towards larger values
    const float bandMin = horizontal ? p.y + b.minY - g_cellHeight : p.x + b.minX - g_cellWidth;
    const float bandMax = horizontal ? p.y + b.maxY + g_cellHeight : p.x + b.maxX + g_cellWidth;
    const float edge = side == Side::Right ? p.x + b.maxX + g_cellWidth
                       : side == Side::Left ? p.x + b.minX - g_cellWidth
                       : side == Side::Up   ? p.y + b.maxY + g_cellHeight
                                            : p.y + b.minY - g_cellHeight;
    float best = larger ? kFar : -kFar;
    int found = -1;
    for (int id = 0; id < ClusterCountedGroups(); ++id) {
        const ClusterClass* g = ClusterGroupAt(id);
        if (!g || g == c || g->memberCount <= 0) continue;
        const float across = horizontal ? CentreY(g) : CentreX(g);
        const float along = horizontal ? CentreX(g) : CentreY(g);
        if (across < bandMin || across > bandMax) continue;
        if (larger ? along < edge || along >= best : along > edge || along <= best) continue;
        best = along;
        found = id;
    }
    return found;
}

void GoSpatial(Side side)
{
    const ClusterClass* c = Current();
    if (!c) return;
    const int id = Nearest(c, side);
    Arrive(id >= 0 ? id : g_curObjGroup);
}

// The next (step 1) or previous (-1) group that is not deleted, wrapping
// round the ids with a popup; at most one full turn, so with no other live
// group it ends on the current one.
void GoById(int step)
{
    if (!Current()) return;
    const int n = ClusterCountedGroups();
    int id = g_curObjGroup;
    for (int k = 0; k < n; ++k) {
        id += step;
        if (id >= n || id < 0) {
            id = id < 0 ? n - 1 : 0;
            MainInfoPopup(Tr("Passed the last group"), 1);
        }
        if (id == g_curObjGroup) break;
        const ClusterClass* g = ClusterGroupAt(id);
        if (g && g->memberCount >= 0) {
            Arrive(id);
            return;
        }
    }
    Arrive(g_curObjGroup);
}

int GroupOf(int obj) { return obj >= 0 && obj < g_objCount && g_objGroup ? g_objGroup[obj] : -2; }

bool Candidate(int obj, int from)
{
    return g_objSelected[obj] && !g_objDeleted[obj] && g_objGroup[obj] != from;
}

// obj becomes the object under the mouse and the cursor; the camera
// follows to its group when asked.
void Reach(int obj)
{
    ObjSelect = obj;
    g_selNavCursor = obj;
    s_navFromStart = false;
    if (g_followCurrent) ZoomOnCluster(g_objGroup[obj], true);
}

}  // namespace

void ClusterGotoRight()
{
    if (g_opt.indexOrder)
        GoSpatial(Side::Right);
    else
        GoById(1);
}

void ClusterGotoLeft()
{
    if (g_opt.indexOrder)
        GoSpatial(Side::Left);
    else
        GoById(-1);
}

void ClusterGotoUp() { GoSpatial(Side::Up); }

void ClusterGotoDown() { GoSpatial(Side::Down); }

void ClusterGotoNextSelected()
{
    if (!Current() || !g_objSelected) return;
    if (g_selNavCursor < 0) {
        g_selNavCursor = g_currentObject >= 0 ? g_currentObject : ObjSelect >= 0 ? ObjSelect : 0;
        s_navFromStart = g_currentObject < 0 && ObjSelect < 0;
    }
    // A cursor left by a larger set.
    g_selNavCursor = std::min(g_selNavCursor, std::max(g_objCount, 0));
    const bool fromStart = g_selNavCursor == 0 && s_navFromStart;
    const int first = fromStart ? 0 : g_selNavCursor + 1;
    const int from = fromStart ? -2 : GroupOf(g_selNavCursor);
    for (int obj = first; obj < g_objCount; ++obj)
        if (Candidate(obj, from)) {
            Reach(obj);
            return;
        }
    g_selNavCursor = 0;
    s_navFromStart = true;
    MainInfoPopup(Tr("Passed last selected"), 1);
}

void ClusterGotoPrevSelected()
{
    if (!Current() || !g_objSelected) return;
    if (g_selNavCursor < 0)
        g_selNavCursor = g_currentObject >= 0 ? g_currentObject : ObjSelect >= 0 ? ObjSelect : g_objCount;
    g_selNavCursor = std::min(g_selNavCursor, std::max(g_objCount, 0));
    // One past the last object belongs to no group.
    const int from = GroupOf(g_selNavCursor);
    for (int obj = g_selNavCursor - 1; obj >= 0; --obj)
        if (Candidate(obj, from)) {
            Reach(obj);
            return;
        }
    g_selNavCursor = g_objCount;
    MainInfoPopup(Tr("Passed first selected"), 1);
}
