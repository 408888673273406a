/*
 * Tracks a lasso in world coordinates and turns it into a selection. LassoStart fixes the base
 * selection. Each LassoAddPoint grows the polygon and its bounding box, then reruns LassoSelect;
 * LassoDraw strokes the polygon and LassoClear empties it. LassoSelect selects atoms of
 * g_atomSelObject when the whole lasso box lies inside that object's box. Otherwise it toggles
 * objects, or group-plot points, against the base, using a bounding-box check in front of an
 * even-odd polygon test.
 */
#include "tomove/Lasso.h"

#include <GL/glew.h>

#include <algorithm>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"

bool g_lassoActive = false;
std::vector<std::pair<float, float>> g_lassoPoints;
int g_lassoCount = 0;
// Starts inverted so the first ExtendBounds sets both minimum and maximum to that point.
float g_lassoBounds[4] = {1e10f, 1e10f, -1e10f, -1e10f};
std::vector<int> g_lassoBaseSelection;
uint16_t g_lassoStipple = 0x00FF;
int g_atomSelObject = -1;

namespace {

using Point = std::pair<float, float>;

void ExtendBounds(const Point& p)
{
    g_lassoBounds[0] = std::min(g_lassoBounds[0], p.first);
    g_lassoBounds[1] = std::min(g_lassoBounds[1], p.second);
    g_lassoBounds[2] = std::max(g_lassoBounds[2], p.first);
    g_lassoBounds[3] = std::max(g_lassoBounds[3], p.second);
}

bool Far(const Point& a, const Point& b)
{
    const float dx = a.first - b.first, dy = a.second - b.second;
    // Compares the squared distance, so points closer than about 0.32 world units to the previous
    // one are dropped as jitter.
    return dx * dx + dy * dy > 0.1f;
}

// The object's group, or null for a group id that names no live group.
const ClusterClass* LiveGroup(int obj)
{
    if (!g_objGroup) return nullptr;
    const ClusterClass* group = objgroups::GroupAt(g_objGroup[obj]);
    // A negative memberCount marks a group that is no longer live.
    return group && group->memberCount >= 0 ? group : nullptr;
}

// Objects past the end of the base vector, such as ones added after LassoStart, count as
// unselected.
int Base(int obj) { return size_t(obj) < g_lassoBaseSelection.size() ? g_lassoBaseSelection[size_t(obj)] : 0; }

// Selected exactly when inside differs from the base.
void Apply(int obj, bool inside)
{
    // An exclusive or. With base 1 an object inside is deselected and with base 0 it is selected;
    // outside the lasso the base state comes back.
    if (inside != (Base(obj) != 0))
        ObjectSelect(obj);
    else
        ObjectDeselect(obj);
}

}  // namespace

void LassoStart(bool append)
{
    g_lassoActive = true;
    // Any atom selection ends when a new lasso starts.
    for (int i = 0; i < g_objCount; ++i) ObjAtomSelectionClear(i);
    // One base entry per object, all zero unless append copies the current selection into it.
    g_lassoBaseSelection.assign(size_t(std::max(g_objCount, 0)), 0);
    if (append) {
        for (int i = 0; i < g_objCount; ++i) g_lassoBaseSelection[size_t(i)] = g_objSelected[i];
    } else {
        ObjectClearSelection();
    }
}

void LassoAddPoint()
{
    if (!g_lassoActive) return;
    const Point m(g_mouseWorld.x, g_mouseWorld.y);
    // Trims any points beyond g_lassoCount before extending.
    g_lassoPoints.resize(size_t(std::max(g_lassoCount, 0)));
    if (g_dOptions.rectangleLasso) {
        // Rectangle mode keeps five corners, the fifth equal to the first; the first call sets all
        // five to the mouse point.
        if (g_lassoCount < 5) {
            g_lassoPoints.assign(5, m);
            g_lassoCount = 5;
            ExtendBounds(m);
            return;
        }
        if (!Far(m, g_lassoPoints[2])) return;
        g_lassoPoints[2] = m;
        // Point 2 is the corner under the mouse, and points 1 and 3 mix it with the fixed corner
        // 0: dragging from (0, 0) to (3, 2) gives (0, 0), (0, 2), (3, 2), (3, 0), (0, 0).
        g_lassoPoints[1] = Point(g_lassoPoints[0].first, m.second);
        g_lassoPoints[3] = Point(m.first, g_lassoPoints[0].second);
    } else {
        // Free-hand mode starts with the point and its closing copy.
        if (g_lassoCount < 2) {
            g_lassoPoints.assign(2, m);
            g_lassoCount = 2;
            ExtendBounds(m);
            return;
        }
        // Compares with the last real point, since the final slot holds the closing copy.
        if (!Far(m, g_lassoPoints[size_t(g_lassoCount - 2)])) return;
        g_lassoPoints[size_t(g_lassoCount - 1)] = m;
        // The new point overwrites the closing copy and a fresh copy of point 0 is appended: [A,
        // A] plus B becomes [A, B, A].
        g_lassoPoints.push_back(g_lassoPoints[0]);
        ++g_lassoCount;
    }
    ExtendBounds(m);
    LassoSelect();
}

bool LassoContains(float x, float y)
{
    const float* b = g_lassoBounds;
    // The box test is strict, so points on its edge are outside; it also spares the polygon loop
    // for far points.
    if (!(b[0] < x && x < b[2] && b[1] < y && y < b[3])) return false;
    return LassoContainsEvenOdd(x, y);
}

bool LassoContainsEvenOdd(float x, float y)
{
    const int n = std::min(g_lassoCount, int(g_lassoPoints.size()));
    if (n < 2) return false;
    bool inside = false;
    for (int k = 1; k < n; ++k) {
        auto lo = g_lassoPoints[size_t(k - 1)], hi = g_lassoPoints[size_t(k)];
        // Orders the edge's ends by y so the range test and the interpolation need only one form.
        if (lo.second > hi.second) std::swap(lo, hi);
        // A horizontal edge never crosses: its x at y is undefined.
        if (y < lo.second || y > hi.second || lo.second == hi.second) continue;
        const float xAtY = (y - lo.second) / (hi.second - lo.second) * (hi.first - lo.first) + lo.first;
        // Counts crossings left of the point. In the square (0,0), (0,2), (3,2), (3,0), (0,0) the
        // point (1, 1) crosses only the left edge at x 0, so it is inside.
        if (x > xAtY) inside = !inside;
    }
    return inside;
}

void LassoSelect()
{
    if (g_lassoCount == 0) return;
    const int atomObj = g_atomSelObject;
    // Atom mode holds only while the whole lasso box lies within the object's non-empty box;
    // otherwise the lasso falls back to object selection.
    if (atomObj >= 0 && atomObj < g_objCount) {
        if (const ClusterClass* g = LiveGroup(atomObj)) {
            const Box3f box = g->ObjectBox(atomObj);
            const float* b = g_lassoBounds;
            if (!box.IsEmpty() && b[0] >= box.minX && b[1] >= box.minY && b[2] <= box.maxX && b[3] <= box.maxY) {
                ObjLassoAtoms(atomObj);
                return;
            }
        }
    }
    // Leaving atom mode clears that object's atom selection once and forgets the object.
    if (g_atomSelObject >= 0) {
        if (g_atomSelObject < g_objCount) ObjAtomSelectionClear(g_atomSelObject);
        g_atomSelObject = -1;
    }

    // With a group plot panel chosen, its points are lassoed in the panel's coordinates instead of
    // the scene's.
    if (GraphSelect >= 0) {
        for (const GroupPlotPoint& p : GroupPlotPanelPoints(GraphSelect))
            if (p.object >= 0 && p.object < g_objCount) Apply(p.object, LassoContains(p.x, p.y));
        return;
    }
    for (int i = 0; i < g_objCount; ++i) {
        // Filtered or invisible objects are skipped unless the options show them.
        if (g_objFiltered[i] && !g_dOptions.showFiltered) continue;
        if (!g_objVisible[i] && !g_opt.fastMode) continue;
        if (!LiveGroup(i)) continue;
        Apply(i, LassoContains(g_objPos[i].x, g_objPos[i].y));
    }
}

void LassoDraw()
{
    if (g_lassoCount == 0) return;
    GLStateDisable(GL_BLEND);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_DEPTH_TEST);
    // Rotates the 16-bit pattern left one bit per draw, so the dashes appear to crawl.
    g_lassoStipple = uint16_t((g_lassoStipple << 1) | (g_lassoStipple >> 15));
    glLineStipple(1, g_lassoStipple);
    GLStateEnable(GL_LINE_STIPPLE);
    glColor4f(0, 1, 1, 1);
    GLStateLineWidth(2);
    const int n = std::min(g_lassoCount, int(g_lassoPoints.size()));
    glBegin(GL_LINE_STRIP);
    // The closing copy of the first point makes the strip draw a closed outline.
    for (int k = 0; k < n; ++k) glVertex3f(g_lassoPoints[size_t(k)].first, g_lassoPoints[size_t(k)].second, 0.2f);
    glEnd();
    GLStateDisable(GL_LINE_STIPPLE);
    // Leaves line width 1.7 and blending on, whatever the states were before the call.
    GLStateLineWidth(1.7f);
    GLStateEnable(GL_BLEND);
}

void LassoClear()
{
    g_lassoActive = false;
    g_lassoCount = 0;
    g_lassoPoints.clear();
    // Back to the empty box that ExtendBounds relies on.
    g_lassoBounds[0] = g_lassoBounds[1] = 1e10f;
    g_lassoBounds[2] = g_lassoBounds[3] = -1e10f;
    // Also clears the live pending group name.
    g_pendingGroupName.clear();
}
