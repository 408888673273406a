/*
 * Updates and draws the world view each frame. DrawWorld sets the line state, runs WorldUpdate,
 * then calls, in list order, every entry of g_worldPasses whose test passes. WorldUpdate projects
 * the mouse onto the z 0 plane, drags and animates groups, and clears the in-view flag of moved
 * groups. It then positions every object and updates its visibility and slot bit, restores the
 * in-view flags no object set again, tests the remaining groups against the frustum when filtering
 * is on, and finally places a dragged object. The file-static slot index and the in-view reset
 * list are rebuilt each frame and only pass state between helpers within that frame.
 */
#include "opengl/DrawWorld.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterCompact.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/GroupDrawing.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Overview.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/Sphere.h"
#include "opengl/TextRenderer.h"
#include "platform/Platform.h"
#include "sirelmain/MainState.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

// Mutable list of passes that DrawWorld runs in order; it starts as the default list.
std::vector<WorldPass> g_worldPasses = WorldPassesDefault();

namespace {

// Coordinates beyond this magnitude are unusable: FiniteOrZero maps them, like NaN or infinity, to
// 0.
constexpr float kFar = 1e10f;

float FiniteOrZero(double v) { return std::isfinite(v) && std::fabs(v) <= double(kFar) ? float(v) : 0.0f; }

// Returns null for an id outside either g_clusterCount or the vector, for a null entry, or for a
// group with negative memberCount.
ClusterClass* LiveGroup(int id)
{
    if (id < 0 || id >= g_clusterCount || !g_clusters || size_t(id) >= g_clusters->size()) return nullptr;
    ClusterClass* g = (*g_clusters)[size_t(id)];
    return g && g->memberCount >= 0 ? g : nullptr;
}

// Follows inner-group links down from super groups to the group whose slots hold the objects. For
// super A with inner B, which is not super, the result is B.
ClusterClass* Content(ClusterClass* g)
{
    while (g->isSuper && g->innerGroup) g = g->innerGroup;
    return g;
}

// Each object's slot and the group holding it, from the groups' slot lists:
// one sequential pass instead of a map lookup per object.
std::vector<int> s_slotOf;
// After IndexSlots, -1 and null mean the object appeared in no group's slot list this frame.
std::vector<ClusterClass*> s_cellOf;

// The walk is bounded by lastSlot and by both slot vectors: lastSlot 9 with 8 rects scans slots 0
// to 7. An object listed in two groups keeps the later one.
void IndexSlots()
{
    s_slotOf.assign(size_t(g_objCount), -1);
    s_cellOf.assign(size_t(g_objCount), nullptr);
    const int n = g_clusters ? std::min(g_clusterCount, int(g_clusters->size())) : 0;
    for (int i = 0; i < n; ++i) {
        ClusterClass* g = (*g_clusters)[size_t(i)];
        if (!g || g->memberCount < 0) continue;
        g = Content(g);
        const int last = std::min(g->lastSlot, int(std::min(g->slotObject.size(), g->slotRects.size())) - 1);
        for (int slot = 0; slot <= last; ++slot) {
            const int o = g->slotObject[size_t(slot)];
            if (o < 0 || o >= g_objCount) continue;
            s_slotOf[size_t(o)] = slot;
            s_cellOf[size_t(o)] = g;
        }
    }
}

// The object's cell box, as ClusterClass::ObjectBox gives it.
Box3f CellBox(int obj, const ClusterClass* cell)
{
    // The index answers when it places the object in this cell; otherwise ObjectBox does the
    // lookup.
    if (s_cellOf[size_t(obj)] != cell) return cell->ObjectBox(obj);
    const Slot& s = cell->slotRects[size_t(s_slotOf[size_t(obj)])];
    return Box3f(s.x0, s.y0, s.z0, s.x1, s.y1, s.z1).Translated(cell->position);
}

// The object's slot bit; nothing for an object without a slot in the group.
void SetSlotBit(ClusterClass* g, int obj, bool on)
{
    // The index is used first; the group's objectSlot map is searched only when the index places
    // the object in another group.
    int found = s_cellOf[size_t(obj)] == g ? s_slotOf[size_t(obj)] : -1;
    if (found < 0) {
        const auto it = g->objectSlot.find(obj);
        if (it == g->objectSlot.end() || it->second < 0) return;
        found = it->second;
    }
    const size_t slot = size_t(found);
    // slotVisible grows on demand, and new entries start false.
    if (slot >= g->slotVisible.size()) g->slotVisible.resize(slot + 1, false);
    g->slotVisible[slot] = on;
}

// The world pass's view of the 3D property display.
bool PropColumnsOn() { return !g_dOptions.coloredToggle && g_colored3DSlot >= 0; }

// The groups whose in-view flag the frame reset, with the flag as it was,
// and the group count the frame started with.  Only a reset clears the flag
// before GroupsFinish, so the other groups need no restoring.
struct InViewReset {
    int id;
    // The flag before SetInView(false); GroupsFinish puts it back if nothing set it again.
    bool before;
};
std::vector<InViewReset> s_inViewResets;
// GroupsFinish scans this same count, bounded again by the vector size.
int s_frameGroupCount = 0;

// Runs before ObjectsUpdate. Each moved group, and every group after a view change, loses its
// in-view flag so the object pass can set it again. Animating groups advance one step.
void GroupsPrepare(int active)
{
    // A grabbed group stays put until the press has become a drag.
    if (active && ClustDrag >= 0 && g_leftDragBegun) {
        if (ClusterClass* g = LiveGroup(ClustDrag)) {
            // In 3D mode the in-plane option and the Alt key are ignored.
            if (g_dOptions.mode3D)
                g->DragMove(false, true);
            else
                g->DragMove(g_dOptions.dragClusterInPlane, !g_mouse.alt);
            if (g_dOptions.makeRoomWhileMoving) DoMakeRoom(ClustDrag, 0, 1);
        }
    }
    // Clamped at zero, so a negative g_clusterCount walks no groups.
    const int n = g_clusters ? std::max(std::min(g_clusterCount, int(g_clusters->size())), 0) : 0;
    s_frameGroupCount = n;
    s_inViewResets.clear();
    const auto step = [](ClusterClass* g, int id) {
        if (g->memberCount > 0 && (g_camera.viewChanged || g->moved)) {
            s_inViewResets.push_back({id, g->inView});
            g->SetInView(false);
        }
        if (g->animating) g->AnimateStep();
    };
    // After a view change, every non-null group is stepped, since any of them may have entered or
    // left the view.
    if (g_camera.viewChanged) {
        for (int i = 0; i < n; ++i)
            if (ClusterClass* g = (*g_clusters)[size_t(i)]) step(g, i);
    } else {
        // Only moved and animating groups have work: the registry files them.
        ClusterWalkFlagged(n, [&step](ClusterClass* g) { step(g, g->id); });
    }
}

// ObjectsUpdate marks a group in view only when one of its objects turns visible. A reset group
// whose objects stayed visible would otherwise stay false, so its earlier flag is restored here.
void GroupsFinish()
{
    const int n = s_frameGroupCount;
    for (const InViewReset& r : s_inViewResets) {
        // Entries past the vector are skipped in case it shrank since GroupsPrepare.
        if (size_t(r.id) >= g_clusters->size()) continue;
        ClusterClass* g = (*g_clusters)[size_t(r.id)];
        if (g && !g->inView) g->inView = r.before;
    }
    // With the filter on, groups still out of view but with a content box are tested by position
    // and box size.
    if (!g_dOptions.filterOn) return;
    for (int i = 0; i < n && size_t(i) < g_clusters->size(); ++i) {
        ClusterClass* g = (*g_clusters)[size_t(i)];
        if (!g || g->inView || g->contentBox.IsEmpty()) continue;
        const Vec3f& p = g->position;
        const Box3f& b = g->contentBox;
        g->SetInView(BoxInFrustum(p.x, p.y, p.z, b.maxX - b.minX, b.maxY - b.minY, 0.1f));
    }
}

// Position of object j this frame: its cell's corner, or the point of its move.
bool ObjectCorner(int j, ClusterClass* cell, uint32_t now, Vec3f& out)
{
    // Once a move is finished, the object sits at the minimum corner of its cell box; an empty box
    // hides the object.
    if (g_objAnimFrame[j] >= g_objAnimEnd[j]) {
        const Box3f box = CellBox(j, cell);
        if (box.IsEmpty()) return false;
        out = Vec3f(box.minX, box.minY, box.minZ);
        return true;
    }
    const std::vector<Vec3f>& path = g_objAnimPath[j];
    const float duration = g_dOptions.objectAnimDuration;
    const int frame = g_objAnimFrame[j];
    // A move with no path points ends at once. The recursive call then takes the finished branch.
    if (path.empty()) {
        g_objAnimFrame[j] = g_objAnimEnd[j];
        g_objAnimating[j] = 0;
        ObjectAnimTrailRelease(j);
        return ObjectCorner(j, cell, now, out);
    }
    // Still moving: keep the flag set and ask for another frame.
    g_objAnimating[j] = 1;
    g_needRedraw = true;
    if (duration <= 0) {
        // A zero duration ends the move at once, at its last point.
        out = path.back();
        g_objAnimFrame[j] = g_objAnimEnd[j];
    } else {
        // The point shown uses the frame stored last call, clamped into the path; the new frame
        // applies next call.
        out = path[size_t(std::clamp(frame, 0, int(path.size()) - 1))];
        // Elapsed fraction of the duration times the end frame. With end 30 and 250 of 500 ticks
        // elapsed, the frame is 15, capped at the end.
        const double next = double(g_objAnimEnd[j]) * double(TickDiff(now, g_objAnimStart[j])) / double(duration);
        g_objAnimFrame[j] = next >= double(g_objAnimEnd[j]) ? g_objAnimEnd[j] : int(next);
    }
    if (g_objAnimFrame[j] >= g_objAnimEnd[j]) {
        g_objAnimating[j] = 0;
        ObjectAnimTrailRelease(j);
    }
    return true;
}

void ObjectsUpdate(uint32_t now)
{
    const float lift = g_camera.depthUnitFine;
    const Box3f scene = ClusterSceneBounds();
    const float sceneWidth = scene.IsEmpty() ? 0 : scene.maxX - scene.minX;
    // Column height scale: the scene width, but at most half the camera distance. A width of 400
    // at distance 300 gives 150.
    const float L = std::min(sceneWidth, g_camera.distance * 0.5f);
    const bool columns = PropColumnsOn();
    const bool fast = g_opt.fastMode;
    const bool viewChanged = g_camera.viewChanged != 0;
    const float mx = g_mouseWorld.x, my = g_mouseWorld.y;
    int filtered = 0;
    IndexSlots();

    for (int j = 0; j < g_objCount; ++j) {
        // Counted before any skip, so filtered objects in hidden groups count as well; deleted
        // ones do not.
        if (g_objFiltered[j] && !g_objDeleted[j]) ++filtered;
        // The dragged object is always visible; DragObjectPlace sets its position after this loop.
        if (j == g_dragObject) {
            g_objVisible[j] = 1;
            continue;
        }
        ClusterClass* group = g_objDeleted[j] || g_objHidden[j] ? nullptr : LiveGroup(g_objGroup[j]);
        if (!group || group->hidden) {
            g_objVisible[j] = 0;
            continue;
        }
        ClusterClass* cell = Content(group);
        // Filtered objects that are not shown are switched off every frame, whether or not the
        // view changed.
        if (g_objFiltered[j] && !g_dOptions.showFiltered) {
            SetSlotBit(cell, j, false);
            g_objVisible[j] = 0;
            continue;
        }
        Vec3f p;
        if (!ObjectCorner(j, cell, now, p)) {
            g_objVisible[j] = 0;
            continue;
        }
        // The corner moves to the cell centre and is lifted one fine depth unit. With columns on,
        // the object also rises by L times its property level.
        p.x += cell->cellWidth * 0.5f;
        p.y += cell->cellHeight * 0.5f;
        p.z += lift;
        if (columns) p.z += L * g_objPropLevel[j];
        g_objPos[j] = p;

        int visible;
        if (fast) {
            // Fast mode only tests nearness to the mouse on the plane, a squared distance under
            // 500, i.e. within about 22.4 units.
            visible = (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my) < 500;
        } else if (viewChanged || g_objAnimating[j] || group->moved || cell->moved) {
            const float hw = cell->cellWidth, hh = cell->cellHeight;
            visible = BoxInFrustum(p.x, p.y, p.z, hw * 0.4f, hh * 0.4f, 0.1f);
            // With columns on, an object whose raised point is outside the view still counts if
            // its base at z 0 is inside.
            if (!visible && columns) visible = BoxInFrustum(p.x, p.y, 0, hw * 0.5f, hh * 0.5f, 0.1f);
        } else {
            continue;
        }
        // Unchanged visibility touches neither the in-view flags nor the slot bit; GroupsFinish
        // relies on this.
        if (visible == g_objVisible[j]) continue;
        if (visible) {
            // Turning visible marks the cell in view, and the outer group too when they differ.
            cell->SetInView(true);
            if (cell != group) group->SetInView(true);
        }
        SetSlotBit(cell, j, visible != 0);
        g_objVisible[j] = visible;
    }
    g_filteredShown = filtered;
}

// The dragged object hangs 40 units in front of the eye towards the mouse,
// never below height 1.
void DragObjectPlace()
{
    if (g_dragObject < 0 || g_dragObject >= g_objCount) return;
    const Vec3f& e = g_camera.eye;
    // A non-positive distance is treated as 1 so it can be divided by.
    const float d = g_camera.distance > 0 ? g_camera.distance : 1;
    float z = e.z - 40;
    float k = 40 / d;
    // The eye is under height 41, so the point is held at height 1 and k shrinks to match. Eye z
    // 21 at distance 50 gives k 0.4 instead of 0.8.
    if (z < 1) {
        z = 1;
        k = (e.z - 1) / d;
    }
    g_dropPoint = Vec3f(e.x + (g_mouseWorld.x - e.x) * k, e.y + (g_mouseWorld.y - e.y) * k, z);
    g_objPos[g_dragObject] = g_dropPoint;
}

// ---------------------------------------------------------------- passes drawn here

void ClearDepthStencil() { glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

// Draws one scaffold per live, shown group with members, from the object in its slot 0, centred on
// its content box.
void DrawGroupPictures()
{
    const int n = g_clusters ? std::min(g_clusterCount, int(g_clusters->size())) : 0;
    for (int j = 0; j < n; ++j) {
        ClusterClass* outer = (*g_clusters)[size_t(j)];
        if (!outer || outer->memberCount < 0) continue;
        ClusterClass* g = Content(outer);
        if (g->hidden || outer->hidden || g->memberCount <= 0) continue;
        const int o = g->ObjectInSlot(0);
        if (o < 0 || o >= g_objCount) continue;
        const Box3f& box = g->contentBox;
        if (box.IsEmpty()) continue;
        const float w = box.maxX - box.minX, h = box.maxY - box.minY;
        // The dragged group is drawn at its own height plus a fine depth unit; the others at 0.7
        // depth units plus their offset.
        const float z = j == ClustDrag ? g_camera.depthUnitFine + g->position.z
                                       : g_camera.depthUnit * 0.7f + g->depthOffset;
        glPushMatrix();
        // Colour mode centres the picture exactly. Otherwise the offset is w/2.2, so a 22-wide box
        // starts 10 left of centre instead of 11.
        if (g_colorMode)
            glTranslatef(g->position.x - w * 0.5f, g->position.y - h * 0.5f, z);
        else
            glTranslatef(g->position.x - w / 2.2f, g->position.y - h / 2.2f, z);
        // The scale is the box's shorter side measured in cell heights.
        Pg_DrawGroupScaffold(j, o, 0, 0, 0, 0, std::min(w, h) / g_cellHeight);
        glPopMatrix();
    }
    SceneLineSetup();
}

// Draws both arrows first, then the labels. The x axis gets its min, max and name below it; the y
// axis gets them to its left. Text size is a twentieth of the axis length and the offset is 5% of
// it.
void DrawPlotAxes()
{
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 2; ++i) {
        const AxisRecord& a = g_axes[i];
        DrawArrow(a.origin, a.direction, a.color, a.length);
    }
    // Four significant digits: 0.123456 is shown as 0.1235.
    const auto number = [](float v) { return QString::number(double(v), 'g', 4); };
    for (int i = 0; i < 2; ++i) {
        const AxisRecord& a = g_axes[i];
        const float s = a.length / 20, off = a.length * 0.05f;
        const Vec3f end = a.origin + a.direction * a.length, middle = a.origin + a.direction * (a.length * 0.5f);
        if (i == 0) {
            const Vec3f below(0, -off, 0);
            (a.origin + below).DrawTextCentred(a.color, s, number(a.minValue));
            (end + below).DrawTextCentred(a.color, s, number(a.maxValue));
            (middle + below).DrawTextCentred(a.color, s, a.name);
        } else {
            const Vec3f left(-off, 0, 0);
            (a.origin + left).DrawTextRight(a.color, s, number(a.minValue));
            (end + left).DrawTextRight(a.color, s, number(a.maxValue));
            (middle + left).DrawTextRight(a.color, s, a.name);
        }
    }
    if (g_dOptions.axisAltHeld) DrawPlotCoordinates();
}

// Draws a 5-unit outline 15 units from the eye towards the mouse while depth comparison is
// disabled, then sets the depth test back to GL_LEQUAL.
void DrawOverviewDragSquare()
{
    glDepthFunc(GL_ALWAYS);
    glColor4f(1, 1, 1, 1);
    const Vec3f& e = g_camera.eye;
    const float d = g_camera.distance > 0 ? g_camera.distance : 1;
    const float px = e.x + (g_mouseWorld.x - e.x) * 15 / d, py = e.y + (g_mouseWorld.y - e.y) * 15 / d;
    const float z = e.z - 15;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINE_LOOP);
    glVertex3f(px - 5, py - 5, z);
    glVertex3f(px, py - 5, z);
    glVertex3f(px, py, z);
    glVertex3f(px - 5, py, z);
    glEnd();
    glDepthFunc(GL_LEQUAL);
}

void DrawDraggedObject()
{
    if (g_dragObject < 0 || g_dragObject >= g_objCount) return;
    // Depth is cleared first, so nothing drawn earlier can hide the dragged object.
    ClearDepthStencil();
    GLStateEnable(GL_LINE_SMOOTH);
    GLStateLineWidth(1.7f);
    const bool overview = g_dOptions.overview != 0;
    // In overview mode, depth testing is off while it is drawn and on again afterwards.
    if (overview) GLStateDisable(GL_DEPTH_TEST);
    Pg_DrawObjectScaled(g_dragObject, 1, 1.0f);
    if (overview) GLStateEnable(GL_DEPTH_TEST);
    SceneLineSetup();
}

void DrawMiniMapPass()
{
    GLStateDisable(GL_LINE_SMOOTH);
    DrawMiniMap();
    GLStateEnable(GL_LINE_SMOOTH);
}

void DrawPad()
{
    // The pad rectangle holds x, y, width and height. The quad spans x minus to x plus the width,
    // and y minus the height up to y, relative to the viewport origin.
    const int* r = g_padRectPtr;
    const float px = float(r[0] - g_viewport[0]), py = float(r[1] - g_viewport[1]);
    const float pw = float(r[2]), ph = float(r[3]);
    GLBegin2D();
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_texPad);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex2f(px + pw, py);
    glTexCoord2f(0, 1);
    glVertex2f(px + pw, py - ph);
    glTexCoord2f(0, 0);
    glVertex2f(px - pw, py - ph);
    glTexCoord2f(1, 0);
    glVertex2f(px - pw, py);
    glEnd();
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    GLEnd2D();
}

// ActiveOnly limits a pass to the active view.
bool Always(int) { return true; }
bool ActiveOnly(int active) { return active != 0; }
// Shared by the colour-bar and 3D column passes below.
bool Colored() { return g_dOptions.coloredOn && !g_dOptions.coloredToggle; }

}  // namespace

std::vector<WorldPass> WorldPassesDefault()
{
    // Passes run top to bottom. The depth clear follows the frames, the marks drawn below and the
    // bars drawn behind, so later passes are not hidden by them. Each pair of opposite tests
    // (marks below or on top, bars behind or in front, shader or plain columns, pictures or
    // objects) picks exactly one of its two passes.
    return {
        {"group frames", Always, [](int, PortClass*) { DrawClusterLabels(); }},
        {"colour marks below", [](int) { return !g_dOptions.colorMarksOnTop; },
         [](int, PortClass*) { DrawColoredMarks(); }},
        {"colour bars behind",
         [](int) { return Colored() && g_colored3DSlot < 0 && !g_dOptions.colorBarsInFront; },
         [](int, PortClass*) { DrawColoredProperties(); }},
        {"clear depth", Always, [](int, PortClass*) { ClearDepthStencil(); }},
        {"group pictures", [](int) { return g_dOptions.groupPictureMode; },
         [](int, PortClass*) { DrawGroupPictures(); }},
        {"objects", [](int) { return !g_dOptions.groupPictureMode; }, [](int, PortClass*) { DrawObjects(); }},
        {"colour marks on top", [](int) { return g_dOptions.colorMarksOnTop; },
         [](int, PortClass*) { DrawColoredMarks(); }},
        {"colour bars in front",
         [](int) { return Colored() && g_colored3DSlot < 0 && g_dOptions.colorBarsInFront; },
         [](int, PortClass*) { DrawColoredProperties(); }},
        {"3D columns shader", [](int) { return Colored() && g_colored3DSlot >= 0 && g_dOptions.shader3D; },
         [](int, PortClass*) { MainDrawProp3Dshader(); }},
        {"3D columns", [](int) { return Colored() && g_colored3DSlot >= 0 && !g_dOptions.shader3D; },
         [](int, PortClass*) { DrawProp3D(); }},
        {"selection", Always, [](int, PortClass*) { DrawSelectionPass(); }},
        {"current glow", Always, [](int, PortClass*) { DrawCurrentObjectGlow(g_currentObject); }},
        {"trails", Always, [](int, PortClass*) { DrawAnimationTrails(); }},
        {"lasso", ActiveOnly, [](int, PortClass*) { LassoDraw(); }},
        {"particles", [](int) { return g_dOptions.particlesOn; },
         [](int, PortClass*) {
             // A true result from ParticlesDraw asks for another frame.
             if (ParticlesDraw()) g_needRedraw = true;
         }},
        {"floating labels", Always, [](int, PortClass*) { DrawFloatLabels(1); }},
        {"object labels", [](int) { return !g_dOptions.groupPictureMode; },
         [](int, PortClass*) { DrawObjectLabels(); }},
        {"group plots", Always, [](int, PortClass* view) { GroupPlotDraw(view); }},
        {"plot axes", [](int) { return g_clusterPlotOn; }, [](int, PortClass*) { DrawPlotAxes(); }},
        {"line setup", Always,
         [](int, PortClass*) {
             GLStateEnable(GL_LINE_SMOOTH);
             GLStateLineWidth(1.7f);
         }},
        {"far disks",
         [](int) { return g_dOptions.objectViewTime && g_camera.distance > 30 && g_pinnedObject < 0; },
         [](int, PortClass*) { DrawObjectDisks(); }},
        {"temporary window", Always, [](int, PortClass* view) { TmpWindowDraw(view); }},
        {"preview box", [](int) { return g_currentObject >= 0 && g_pinnedObject < 0; },
         [](int, PortClass*) { DrawPreviewBox(); }},
        {"overview", [](int) { return g_dOptions.overview == 1; }, [](int, PortClass*) { DrawOverview(); }},
        {"overview drag square", [](int) { return g_dOptions.overview != 0 && ClustDrag >= 0; },
         [](int, PortClass*) { DrawOverviewDragSquare(); }},
        {"hover zoom", ActiveOnly, [](int, PortClass*) { DrawHoverZoom(); }},
        {"dragged object", [](int) { return g_dragObject >= 0; }, [](int, PortClass*) { DrawDraggedObject(); }},
        {"minimap", Always, [](int, PortClass*) { DrawMiniMapPass(); }},
        {"pad", [](int) { return g_dOptions.showPad && g_dOptions.overview == 0; },
         [](int, PortClass*) { DrawPad(); }},
        {"info panel", Always, [](int, PortClass*) { DrawInfoPanel(); }},
        {"picking", ActiveOnly, [](int, PortClass*) { PickObjects(); }},
        {"group plot hover", Always, [](int, PortClass*) { GroupPlotHighlightObject(ObjSelect); }},
    };
}

// Unprojects the mouse at depth 0.5 and extends the eye ray to the plane z 0. Eye (0,0,100) and
// point (2,1,90) give t 10 and (20,10,0). A failed unprojection gives the origin; a ray parallel
// to the plane gives non-finite values that become 0.
Vec3f WorldMousePoint()
{
    double px = 0, py = 0, pz = 0;
    if (!UnProjectPoint(g_mouse.x, g_mouse.y, 0.5, g_camera.modelview, g_camera.projection, g_viewport, &px, &py,
                        &pz))
        return Vec3f(0, 0, 0);
    const Vec3f& e = g_camera.eye;
    const double dz = pz - double(e.z);
    const double t = (0 - double(e.z)) / dz;
    return Vec3f(FiniteOrZero((px - double(e.x)) * t + double(e.x)), FiniteOrZero((py - double(e.y)) * t + double(e.y)),
                 0);
}

void WorldUpdate(int active)
{
    const uint32_t now = g_tickNow;
    // Cleared here; the steps below set it again while anything still moves.
    g_needRedraw = false;
    g_nbVisible = g_selectedShown = g_selectedVisible = 0;
    g_mouseWorld = WorldMousePoint();
    GroupsPrepare(active);
    // While the camera animation step is 40 or less, drawing continues.
    if (g_camera.animStep <= 40) g_needRedraw = true;
    // Objects are only positioned when the object arrays exist.
    if (g_objCount > 0 && g_objGroup && g_objPos) ObjectsUpdate(now);
    // Must follow ObjectsUpdate, which sets the in-view flags it restores around.
    GroupsFinish();
    // Cleared only after every step of this frame that reads it.
    g_camera.viewChanged = 0;
    // Runs after the object loop, which skips the dragged object.
    DragObjectPlace();
}

void DrawWorld(int active, PortClass* view)
{
    GLStateEnable(GL_LINE_SMOOTH);
    // Lines are thinner when the camera is 150 or more away.
    GLStateLineWidth(g_camera.distance < 150 ? 1.7f : 1.0f);
    WorldUpdate(active);
    // Every pass test is asked each frame, so option changes take effect on the next frame.
    for (const WorldPass& pass : g_worldPasses)
        if (pass.on(active)) pass.draw(active, view);
}
