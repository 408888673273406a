/*
 * Builds the shared pick state, the globals below that say what lies under the mouse. PickObjects
 * runs one of two paths. In the flat overview it calls PickFlat, which does grid arithmetic.
 * Otherwise it runs two GL selection passes into one buffer: screen-space quads for the minimap,
 * pad and preview box, then world-space quads for the group plot and objects. DecodePicks then
 * clears the state and lets a temporary-window hit win outright. Otherwise it tests groups
 * geometrically against g_mouseWorld and walks the hit records, nearest object by depth. PickCell
 * and DropGoneObject finish both decode paths; other code reads the globals until the next pick.
 */
#include "opengl/Picking.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainHelpers.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

// ResetPickState puts the index selections and g_rootInnerCluster back to none before each decode.
// It leaves g_prevObjSelect, the hover flags and g_dropPoint alone.
int ObjSelect = -1;
int ClusterSelect = -1;
int GraphSelect = -1;
int g_prevObjSelect = -1;
ClusterClass* g_rootInnerCluster = nullptr;
int SclusterSelect = -1;
int ClusterNameSelect = -1;
int ClusterHandleSelect = -1;
char g_minimapHover = 0;
char g_padHover = 0;
char g_tmpWindowHover = 0;
int ClusterDrop = -1;
int BoxSelected = -1;
Vec3f g_dropPoint;

namespace {

using objgroups::GroupAt;

bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount; }

// -1 for an out-of-range object or while no group array exists; otherwise whatever group id the
// table stores.
int GroupOf(int obj) { return ValidObject(obj) && g_objGroup ? g_objGroup[obj] : -1; }

// DecodePicks also calls this after a minimap or pad hit, which throws away the group picks
// PickGroups already made, GraphSelect included.
void ResetPickState()
{
    ObjSelect = ClusterSelect = SclusterSelect = -1;
    ClusterHandleSelect = ClusterNameSelect = -1;
    BoxSelected = ClusterDrop = GraphSelect = -1;
    g_rootInnerCluster = nullptr;
}

// Step 4: the groups against the mouse's world point.
void PickGroups()
{
    // g_mouseWorld must already hold this frame's point (MouseToWorld refreshes it), since the
    // group tests are purely geometric and use no hit records.
    const float mx = g_mouseWorld.x, my = g_mouseWorld.y;
    // Highest level seen among area hits, so ClusterDrop ends on the most nested group. Ordinary
    // groups win ties (>=) but super groups need a strictly higher level. Example: ordinary group
    // 2 and super group 5, both level 1: group 2 sets deepest 1, super 5 fails 1 > 1, and neither
    // SclusterSelect nor ClusterDrop move to it. With the indices swapped, the ordinary group
    // replaces the super as ClusterDrop.
    int deepest = -1;
    for (int i = 0; i < g_clusterCount; ++i) {
        const ClusterClass* g = GroupAt(i);
        // The group being dragged is skipped so it can never be its own drop target; a negative
        // memberCount also excludes a group.
        if (!g || g->memberCount < 0 || i == ClustDrag) continue;
        // Hidden groups are tested only on handle and title, and only while hidden groups are
        // displayed; shown groups must also be in view.
        const bool onlyTitle = g->hidden;
        if (onlyTitle && !g_dOptions.displayHidden) continue;
        if (!onlyTitle && !g->inView) continue;
        // An area hit takes precedence, so a group hit in its slot area never sets the handle or
        // name selection.
        if (!onlyTitle && g->HitSlotArea(mx, my)) {
            if (!g->isSuper) {
                // Unlike ClusterDrop, ClusterSelect takes the last ordinary group in index order
                // whose area holds the point, whatever its depth.
                ClusterSelect = i;
                if (g->level >= deepest) {
                    ClusterDrop = i;
                    deepest = g->level;
                }
            } else if (g->level > deepest) {
                SclusterSelect = ClusterDrop = i;
                deepest = g->level;
            }
        } else if (g->HitHandle(mx, my)) {
            ClusterHandleSelect = i;
        } else if (g->HitLabel(mx, my)) {
            ClusterNameSelect = i;
        }
    }
}

// One hit record: its names inside the buffer.
struct HitRecord {
    // The record's minimum window depth as GL writes it (second word of the record), so a smaller
    // value is nearer.
    unsigned depth = 0;
    int nameCount = 0;
    const unsigned* names = nullptr;
};

// The records that lie whole inside the count and the buffer, in order; a
// record running past either ends the list.
std::vector<HitRecord> ReadHits(int count, const unsigned* buffer)
{
    std::vector<HitRecord> hits;
    // A count of zero or below, including the -1 of an overflow, yields no records; only the
    // geometric group picks then survive.
    if (!buffer || count <= 0) return hits;
    int at = 0;
    for (int h = 0; h < count; ++h) {
        // Each record needs its three header words (name count, min and max depth) before its
        // names.
        if (at + 3 > kPickBufferSize) break;
        const unsigned n = buffer[at];
        // The names must also fit: at=500 of 512 allows at most 9 names. A larger count ends the
        // walk rather than reading past the buffer.
        if (n > unsigned(kPickBufferSize - at - 3)) break;
        hits.push_back({buffer[at + 1], int(n), buffer + at + 3});
        at += 3 + int(n);
    }
    return hits;
}

// The world point the minimap shows under the mouse; false with no scene box.
bool MinimapPoint(float& x, float& y)
{
    const Box3f b = ClusterSceneBounds();
    const int* r = g_minimapRectPtr;
    // A rectangle with no width or height would divide by zero below.
    if (b.IsEmpty() || !r || r[2] <= 0 || r[3] <= 0) return false;
    const float x0 = b.minX, y0 = b.minY, x1 = b.maxX, y1 = b.maxY;
    // The scene box is fitted to the rectangle's aspect. The wider side sets one half-extent (0.52
    // of its length), and the other half-extent follows from the ratio. Example: box 0..100 x
    // 0..50, rect (10,20,200,100): ratio 2, the sides tie, so o=26 and m=52. Mouse (110,70) gives
    // x = 100*104/200+50-52 = 50 and y = 50*52/100+25-26 = 25, the box centre.
    const float ratio = float(r[2]) / float(r[3]);
    float m, o;
    if (x1 - x0 > ratio * (y1 - y0)) {
        m = (x1 - x0) * 0.52f;
        o = m / ratio;
    } else {
        o = (y1 - y0) * 0.52f;
        m = ratio * o;
    }
    x = float(g_mouse.x - r[0]) * 2 * m / float(r[2]) + (x0 + x1) / 2 - m;
    y = float(g_mouse.y - r[1]) * 2 * o / float(r[3]) + (y0 + y1) / 2 - o;
    return std::isfinite(x) && std::isfinite(y);
}

// Shift with the left button belongs to the light drag in DrawPort, so minimap and pad navigation
// must not react to it.
bool LeftHeldWithoutShift() { return g_mouse.leftDown && !g_mouse.shift; }

// Step 8: the cell under the mouse.
void PickCell()
{
    // An ordinary group wins over a super group. For a super group, the inner group is set only
    // when it has members and its area holds the point; a value set earlier from an object hit
    // stays otherwise.
    if (const ClusterClass* g = GroupAt(ClusterSelect)) {
        BoxSelected = g->SlotUnderMouse();
    } else if (ClusterClass* s = GroupAt(SclusterSelect)) {
        BoxSelected = s->SlotUnderMouse();
        ClusterClass* inner = s->innerGroup;
        if (inner && inner->memberCount > 0 && inner->HitSlotArea(g_mouseWorld.x, g_mouseWorld.y))
            g_rootInnerCluster = inner;
    }
}

// Step 9.
void DropGoneObject()
{
    // An out-of-range index becomes -1 here too. The group selections made alongside the object
    // are kept.
    if (!ValidObject(ObjSelect)) {
        ObjSelect = -1;
        return;
    }
    if ((g_objDeleted && g_objDeleted[ObjSelect]) || (g_objHidden && g_objHidden[ObjSelect])) ObjSelect = -1;
}

}  // namespace

void DecodePicks(int count, const unsigned* buffer)
{
    // glRenderMode returns a negative count when the buffer overflowed; the message is shown but
    // the decode goes on with the group tests.
    if (count < 0) MainStatusText(QCoreApplication::translate("", "Too many objects!"), 0);
    // While a context menu is open the whole previous pick stands, g_prevObjSelect included, so
    // the menu keeps acting on what was picked.
    if (g_mouse.contextMenuOpen) return;
    // Saved before the reset; HoverPush compares it with the new ObjSelect to avoid pushing the
    // same object twice.
    g_prevObjSelect = ObjSelect;
    ResetPickState();
    g_minimapHover = g_padHover = 0;

    // The temporary window lies over everything, so its object wins before any group test or hit
    // record is looked at.
    const int tmp = TmpWindowHitTest();
    g_tmpWindowHover = tmp >= 0 ? 1 : 0;
    if (tmp >= 0) {
        ObjSelect = tmp;
        ClusterSelect = ClusterDrop = GroupOf(tmp);
        PickCell();
        DropGoneObject();
        return;
    }

    PickGroups();
    const std::vector<HitRecord> hits = ReadHits(count, buffer);
    // Plot records are read in their own loop, before the main one can return early. A later
    // minimap or pad hit still clears GraphSelect through ResetPickState.
    if (g_groupPlotOn)
        for (const HitRecord& h : hits)
            if (h.nameCount >= 2 && h.names[0] == kPickPlot) GraphSelect = GroupPlotDecodePick(h.nameCount - 1, h.names + 1);

    // The start value is 2^32 - 99999 = 4294867297 as unsigned, so only hits with a smaller
    // minimum depth take part. Each accepted object lowers it, keeping the nearest; on equal depth
    // the earlier record stays.
    unsigned best = unsigned(-99999);
    for (const HitRecord& h : hits) {
        if (h.nameCount < 1) continue;
        const unsigned kind = h.names[0];
        // The preview box picks the current object, not the record's name. It returns before
        // PickCell, so BoxSelected stays -1.
        if (kind == kPickPreviewBox) {
            ObjSelect = g_currentObject;
            ClusterSelect = ClusterDrop = GroupOf(g_currentObject);
            DropGoneObject();
            return;
        }
        if (kind == kPickMinimap) {
            g_minimapHover = 1;
            ResetPickState();
            float x = 0, y = 0;
            if (LeftHeldWithoutShift() && MinimapPoint(x, y)) CameraCenterOn(x, y);
            return;
        }
        if (kind == kPickPad) {
            g_padHover = 1;
            ResetPickState();
            if (LeftHeldWithoutShift() && g_padRectPtr) {
                const int* p = g_padRectPtr;
                // x is taken from p[0], the centre of the pad quad ScreenPass draws (±60 about
                // it). y is offset by half of p[3] from p[1].
                CameraPadMove(float(g_mouse.x - p[0]), float(g_mouse.y) + float(p[3]) / 2 - float(p[1]));
            }
            return;
        }
        // Object records carry two names (kind, index) from WorldPass; anything else has no index
        // to read.
        if (kind != kPickObject || h.nameCount < 2) continue;
        const int obj = int(h.names[1]);
        if (!ValidObject(obj) || h.depth >= best || obj == g_dragObject) continue;
        const int group = GroupOf(obj);
        // Objects of the group being dragged are skipped, like the dragged object itself.
        if (group >= 0 && group == ClustDrag) continue;
        ObjSelect = obj;
        ClusterSelect = group;
        const ClusterClass* g = GroupAt(group);
        // The object's group parent becomes the super selection, and a super group contributes its
        // inner group.
        SclusterSelect = g ? g->parentId : -1;
        g_rootInnerCluster = g && g->isSuper ? g->innerGroup : nullptr;
        best = h.depth;
    }
    PickCell();
    DropGoneObject();
}

std::vector<ClusterClass*> OverviewGroups()
{
    std::vector<ClusterClass*> out;
    // The current group list is used when the base grouping is shown or scaffold lists exist;
    // otherwise the home list.
    const bool current = g_baseGroupingShown || Pg_HasScaffoldLists();
    const std::vector<ClusterClass*>* groups = current ? g_clusters : &g_homeClusters;
    const int n = current ? g_clusterCount : g_homeClusterCount;
    if (!groups) return out;
    // Bounded by both the count and the vector size. Super groups and empty groups are dropped,
    // keeping list order.
    for (int i = 0; i < n && size_t(i) < groups->size(); ++i) {
        ClusterClass* g = (*groups)[size_t(i)];
        if (g && !g->isSuper && g->memberCount > 0) out.push_back(g);
    }
    return out;
}

int PickFlat()
{
    // BoxSelected, GraphSelect and g_rootInnerCluster are left as they are.
    SclusterSelect = ClusterSelect = ClusterNameSelect = ClusterHandleSelect = ObjSelect = -1;
    ClusterDrop = -1;
    const std::vector<ClusterClass*> listed = OverviewGroups();
    const int n = int(listed.size());
    const float x = float(g_viewport[0]), y = float(g_viewport[1]);
    const float w = float(g_viewport[2]), h = float(g_viewport[3]);
    // The grid sits inside a 10-pixel margin on every side, so the viewport must be wider and
    // taller than 20. !(aspect > 0) also rejects NaN.
    if (n == 0 || w <= 20 || h <= 20 || !(g_camera.aspect > 0)) return -1;
    // Example: n=10 groups, aspect 1.6 gives ceil(sqrt(16)) = 4 columns and (10+3)/4 = 3 rows. In
    // a 820x620 viewport at (0,0) cells are 200x200. Mouse (415,215) gives mx 405 and my 205, so
    // column 2, row 1, k=6.
    const int columns = std::max(1, int(std::ceil(std::sqrt(float(n) * g_camera.aspect))));
    const int rows = (n + columns - 1) / columns;
    const float cw = (w - 20) / float(columns), ch = (h - 20) / float(rows);
    const float mx = float(g_mouse.x) - (x + 10), my = float(g_mouse.y) - (y + 10);
    // Only inside the inner rectangle: a point in the margins or beside the
    // last column is over no cell.
    if (!(mx >= 0 && my >= 0 && mx < w - 20 && my < h - 20)) return -1;
    const int column = int(mx / cw), row = int(my / ch);
    // Guards a float division landing exactly on the last boundary.
    if (column < 0 || column >= columns || row < 0 || row >= rows) return -1;
    const int k = row * columns + column;
    // The last row can be partly empty: with 10 groups in 4x3, cells 10 and 11 hold nothing.
    if (k >= n) return -1;
    const int id = listed[size_t(k)]->id;
    ClusterDrop = id;
    // The object shown for the group comes from g_clusterFirstObject by group id; -1 if the id has
    // no entry.
    ObjSelect = id >= 0 && size_t(id) < g_clusterFirstObject.size() ? g_clusterFirstObject[size_t(id)] : -1;
    return k;
}

namespace {


// Both matrices pushed; the projection is the 2 x 2 pick region at the mouse
// over the viewport followed by projection.
void BeginPickPass(const Mat4f& projection, const Mat4f& modelview)
{
    // gluPickMatrix must be loaded first and the scene projection multiplied after it, so only a
    // 2x2 pixel region at the mouse draws into the selection buffer. Each call must be paired with
    // EndPickPass, which pops both stacks.
    GLint vp[4] = {g_viewport[0], g_viewport[1], g_viewport[2], g_viewport[3]};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(GLdouble(g_mouse.x), GLdouble(g_mouse.y), 2, 2, vp);
    glMultMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(modelview.m);
}

void EndPickPass()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// A quad under the names (kind, index).
void NamedQuad(unsigned kind, unsigned index, float x0, float y0, float x1, float y1)
{
    // Two names make each record [kind, index], the layout DecodePicks reads from names[0] and
    // names[1].
    glPushName(kind);
    glPushName(index);
    PickQuad(x0, y0, x1, y1, 0);
    glPopName();
    glPopName();
}

void ScreenPass()
{
    // A pixel ortho over the viewport with identity modelview, so the minimap, pad and preview
    // rectangles, kept in window pixels, line up with the pick region.
    Mat4f ortho;
    ortho.Ortho(float(g_viewport[0]), float(g_viewport[0] + g_viewport[2]), float(g_viewport[1]),
                float(g_viewport[1] + g_viewport[3]), -100, 100);
    BeginPickPass(ortho, Mat4f());
    if (g_dOptions.showMiniMap && g_minimapRectPtr) {
        const int* r = g_minimapRectPtr;
        NamedQuad(kPickMinimap, 1, float(r[0]), float(r[1]), float(r[0] + r[2]), float(r[1] + r[3]));
    }
    if (g_dOptions.showPad && g_padRectPtr) {
        const float px = float(g_padRectPtr[0]), py = float(g_padRectPtr[1]);
        // The pad quad is 120 pixels wide, centred on its x, and reaches 120 pixels down from its
        // y.
        NamedQuad(kPickPad, 1, px - 60, py - 120, px + 60, py);
    }
    if (g_currentObject >= 0) {
        const int* r = g_previewRect;
        // The index is carried for the record's layout only; DecodePicks reads g_currentObject
        // itself.
        NamedQuad(kPickPreviewBox, unsigned(g_currentObject), float(r[0]), float(r[1]), float(r[0] + r[2]),
                  float(r[1] + r[3]));
    }
    EndPickPass();
}

void WorldPass()
{
    BeginPickPass(g_camera.projection, g_camera.modelview);
    glColor4f(1, 1, 1, 1);
    GroupPlotPick(int(kPickPlot));

    // Objects away from the mouse cannot be under it, unless heights or the
    // selection style lift them off their plane positions.
    const bool all = (g_colored3DSlot >= 0 && !g_dOptions.coloredToggle) || g_dOptions.selectionStyle == 2;
    // The kind name stays on the stack for the whole loop; each object pushes only its index
    // beneath it.
    glPushName(kPickObject);
    for (int i = 0; i < g_objCount; ++i) {
        if ((g_objDeleted && g_objDeleted[i]) || g_objHidden[i] || !g_objVisible[i]) continue;
        const ClusterClass* g = GroupAt(g_objGroup[i]);
        if (!g || g->hidden) continue;
        const Vec3f& p = g_objPos[i];
        const float dx = p.x - g_mouseWorld.x, dy = p.y - g_mouseWorld.y;
        if (!all && dx * dx + dy * dy > 500) continue;
        // Each object's quad is its group's cell size, centred on the object at its own z, so
        // depth sorting in DecodePicks follows the heights.
        const float hw = g->cellWidth / 2, hh = g->cellHeight / 2;
        glPushName(GLuint(i));
        PickQuad(p.x - hw, p.y - hh, p.x + hw, p.y + hh, p.z);
        glPopName();
    }
    glPopName();
    EndPickPass();
}

}  // namespace

void PickQuad(float x0, float y0, float x1, float y1, float z)
{
    // From an array, never between glBegin and glEnd: after immediate-mode
    // vertices in selection mode, Mesa keeps memory at the frame's later
    // immediate-mode drawing and display-list calls, every frame.
    const float corners[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer names this stack array, so the draw must happen before the function returns.
    glVertexPointer(3, GL_FLOAT, 0, corners);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

int PickObjects()
{
    // The overview pick is pure arithmetic, with no GL selection pass, and DecodePicks does not
    // run, so the hover flags keep their last values.
    if (g_dOptions.overview) {
        PickFlat();
        return 1;
    }
    // Fill mode matters because in line mode a quad would only hit on its edges.
    GLStateDisable(GL_BLEND);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLuint buffer[kPickBufferSize] = {};
    // glSelectBuffer must come before the switch to GL_SELECT; the buffer is local, so it is
    // decoded before returning.
    glSelectBuffer(kPickBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    ScreenPass();
    // WorldPass indexes these arrays without further checks, so the pass runs only when all are
    // present.
    if (g_objCount > 0 && g_objGroup && g_objPos && g_objVisible && g_objHidden) WorldPass();
    // Leaving select mode returns the hit count, or -1 when records did not fit in kPickBufferSize
    // words.
    const int hits = glRenderMode(GL_RENDER);
    DecodePicks(hits, buffer);
    return 1;
}
