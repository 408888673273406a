// The group plot's frame: panels drawn nearest first, their selection names,
// and the mouse on them (hover highlight, drag, axis-handle zoom, zoom
// rectangle, the lasso's points).
#include <GL/glew.h>

#include "GroupPlot/GroupPlot.h"

#include <algorithm>
#include <utility>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "opengl/Sphere.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"

// Set by GroupPlotZoomStart and cleared by GroupPlotZoomEnd. While it is set, DrawAll draws the
// rectangle and HandlePick leaves axis handles alone.
bool g_plotZoomActive = false;

namespace {

// The second selection name under a panel's index, which gives the kind of hit. The numbers match
// HandlePick's kinds: 100 the body, 1 an axis handle, 10 a point.
constexpr unsigned kPickBody = 100, kPickHandle = 1, kPickPoint = 10;

// Every entry point below returns early on null, so nothing acts on a view whose plot is off,
// hidden by its flag, or not yet made.
GroupPlot* PlotIfOn()
{
    return g_port && g_port->groupPlotShown && g_port->groupPlot ? g_port->groupPlot.get() : nullptr;
}

// Four significant digits, so 123456 is shown as "1.235e+05".
QString AxisNumber(float v) { return QString::number(double(v), 'g', 4); }

// The limit is clamped at zero, so a negative titleLength turns every non-empty name into "...".
// With a limit of 5, "Temperature" becomes "Tempe...".
QString AxisName(const QString& name)
{
    const int limit = std::max(g_dOptions.titleLength, 0);
    return name.size() > limit ? name.left(limit) + QStringLiteral("...") : name;
}

// In line polygon mode this draws only the outline, which is how the zoom rectangle is drawn.
void Quad(float x0, float y0, float x1, float y1, float z)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

}  // namespace

// ---------------------------------------------------------------- frame

void GroupPlotDraw(PortClass* view)
{
    // Does nothing while the view's plot is off or was never made.
    if (view && view->groupPlotShown && view->groupPlot) view->groupPlot->DrawAll();
}

void GroupPlot::DrawAll()
{
    // The difference is taken unsigned and then read as signed, so a wrapped tick counter still
    // gives a small gap. From 4294967000 to 200 the gap is 496, and the phase is not toggled.
    const uint32_t now = g_tickNow;
    if (int32_t(now - g_plotBlinkTick) > 500) {
        g_plotBlink = !g_plotBlink;
        g_plotBlinkTick = now;
    }
    const Vec3f eye = g_camera.eye;
    // The drag is applied first, so this frame's distances, drawing and picking all see the moved
    // panels.
    UpdateDrag();

    // The rectangle runs from the press point to the current mouse, in world x and y at z 0, under
    // whatever matrix is current.
    if (g_plotZoomActive) {
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        GLStateDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
        Quad(zoomStart.x, zoomStart.y, g_mouseWorld.x, g_mouseWorld.y, 0);
    }

    // Each entry pairs a squared distance from the eye to a panel centre with the panel's index.
    // The ascending sort below therefore draws the nearest panel first.
    std::vector<std::pair<float, int>> order;
    order.reserve(panels.size());
    bool moving = false;
    for (int i = 0; i < int(panels.size()); ++i) {
        GroupPlotPanel& p = panels[size_t(i)];
        const ClusterClass* g = p.Group();
        // A panel is skipped when its group is no longer the one at its index, or when the group
        // reports a negative member count.
        p.skip = !g || g->memberCount < 0;
        if (p.skip) continue;
        if (g->contentChanged) RefreshPanel(i);
        // Decided after the refresh, so drawing and picking agree.
        p.skip = p.noValues;
        if (p.skip) continue;
        // While the plot is hidden, panels do not follow their groups. The movement is only
        // recorded in movedWhileHidden, and the cached bounds are dropped.
        if (hidden) {
            if (g->moved || g->changed) {
                boundsValid = false;
                movedWhileHidden = true;
            }
        } else {
            // FollowGroup keeps the stored offset from the group's anchor, so a panel moved by
            // hand stays where it was put relative to its group.
            if (g->moved) {
                p.FollowGroup();
                boundsValid = false;
            }
            if (g->changed) {
                p.Resize(g->contentBox);
                p.FollowGroup();
                boundsValid = false;
            }
        }
        if (p.animating) {
            p.AnimationStep();
            moving = true;
        }
        const Vec3f c(p.position.x + p.size.x / 2, p.position.y + p.size.y / 2, p.position.z + p.size.z / 2);
        order.emplace_back((c - eye).LengthSq(), i);
    }
    // Panels moving under their own animation ask for the next frame, and
    // the boxes cached meanwhile are stale.
    if (moving) {
        boundsValid = false;
        g_needRedraw = true;
    }
    // Stale panel bounds also make the scene's bounds stale, because GroupPlotBounds feeds them.
    if (!boundsValid) g_sceneBoundsValid = false;

    // A stable sort keeps index order among panels at equal distance, so ties are drawn in the
    // same order every frame.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    for (const auto& entry : order) panels[size_t(entry.second)].Draw();
    // Highlights last one frame, so GroupPlotHighlightObject must be called again each frame to
    // keep a point lit.
    for (GroupPlotPanel& p : panels) p.highlighted.clear();
}

void GroupPlotPanel::Draw() const
{
    const ClusterClass* g = Group();
    // Nothing is drawn when the group is gone, when the group is hidden, or when the panel has
    // faded out.
    if (!g || g->hidden || hidden) return;
    const float w = size.x, h = size.y;
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateEnable(GL_BLEND);
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLStateDisable(GL_TEXTURE_2D);
    glColor4f(colour[0], colour[1], colour[2], colour[3] * alpha);

    // The rotation pivots about the panel's centre: move to the lower-left corner, then to the
    // centre, rotate, then move back and lift 0.1 above the group.
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glTranslatef(w / 2, h / 2, 0);
    glMultMatrixf(orientationMatrix.m);
    glTranslatef(-w / 2, -h / 2, 0.1f);

    Quad(0, 0, w, h, 0);
    // A zero line is drawn only when the range straddles zero, which makes the product negative.
    // The x used is PointX of value 0: with xMin -2, scaleX 10 and marginX 1, it is 21.
    if (xMax * xMin < 0) {
        const float x = marginX - scaleX * xMin;
        glBegin(GL_LINES);
        glVertex3f(x, marginY, 0);
        glVertex3f(x, h - marginY, 0);
        glEnd();
    }
    if (yMax * yMin < 0) {
        const float y = marginY - scaleY * yMin;
        glBegin(GL_LINES);
        glVertex3f(marginX, y, 0);
        glVertex3f(w - marginX, y, 0);
        glEnd();
    }

    // These are the axis lengths in panel units. Arrow, tick and label sizes are all proportional
    // to them, so the text scales with the panel.
    const float lx = (xMax - xMin) * scaleX, ly = (yMax - yMin) * scaleY;
    static const float kRed[4] = {1, 0, 0, 1}, kGreen[4] = {0, 1, 0, 1}, kWhite[4] = {1, 1, 1, 1},
                       kBlack[4] = {0, 0, 0, 1};
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawArrow(Vec3f(marginX, marginY, 0.1f), Vec3f(1, 0, 0), kRed, lx);
    DrawArrow(Vec3f(marginX, marginY + 0.025f * lx, 0.1f), Vec3f(0, 1, 0), kGreen, ly);

    const float below = marginY - 0.035f * lx;
    Vec3f(marginX, below, 0.11f).DrawTextCentred(kRed, 0.04f * lx, AxisNumber(xMin));
    Vec3f(lx, below, 0.11f).DrawTextCentred(kRed, 0.04f * lx, AxisNumber(xMax));
    Vec3f(0.5f * lx + marginX, below, 0.11f).DrawTextCentred(kRed, lx / 25, AxisName(xName));
    const Vec3f up(0, 1, 0);
    const float left = marginX - 0.025f * ly;
    Vec3f(left, 2 * marginY, 0.11f).DrawTextFacing(up, kGreen, 0.04f * ly, AxisNumber(yMin));
    Vec3f(left, ly + marginY, 0.11f).DrawTextFacing(up, kGreen, 0.04f * ly, AxisNumber(yMax));
    Vec3f(left, 0.5f * ly + marginY, 0.11f).DrawTextFacing(up, kGreen, 0.04f * ly, AxisName(yName));

    // The text calls leave polygons filled and texturing off.
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLStateDisable(GL_TEXTURE_2D);
    const float s = g_dOptions.graphPointSize;
    // Points take the panel colour with red and green inverted, keeping its blue and alpha.
    glColor4f(1 - colour[0], 1 - colour[1], colour[2], colour[3]);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < members.size(); ++i) {
        const int o = members[i];
        // In the blink phase the points of selected objects are left out, so they flash. The null
        // check and the range check guard g_objSelected.
        if (g_plotBlink && o >= 0 && o < g_objCount && g_objSelected && g_objSelected[o]) continue;
        const float px = PointX(i), py = PointY(i);
        // Points outside the panel rectangle are not drawn, which is how a zoomed range crops the
        // data.
        if (!PointInside(px, py)) continue;
        glVertex3f(px + s, py + s, 0);
        glVertex3f(px - s, py + s, 0);
        glVertex3f(px - s, py - s, 0);
        glVertex3f(px + s, py - s, 0);
    }
    glEnd();

    // Highlighted points are drawn white at z 0.1, above the ordinary points. Each is then
    // labelled with its data values, at a text size that follows the camera distance.
    if (!highlighted.empty()) {
        glColor4fv(kWhite);
        glBegin(GL_QUADS);
        for (int j : highlighted) {
            if (j < 0 || size_t(j) >= members.size()) continue;
            const float px = PointX(size_t(j)), py = PointY(size_t(j));
            if (!PointInside(px, py)) continue;
            glVertex3f(px + s, py + s, 0.1f);
            glVertex3f(px - s, py + s, 0.1f);
            glVertex3f(px - s, py - s, 0.1f);
            glVertex3f(px + s, py - s, 0.1f);
        }
        glEnd();
        const float textSize = g_camera.distance / g_dOptions.graphTextScale;
        for (int j : highlighted) {
            if (j < 0 || size_t(j) >= members.size()) continue;
            const float px = PointX(size_t(j)), py = PointY(size_t(j));
            if (!PointInside(px, py)) continue;
            const QString text = QStringLiteral("(") + AxisNumber(xValues[size_t(j)]) + QStringLiteral(",") +
                                 AxisNumber(yValues[size_t(j)]) + QStringLiteral(")");
            Vec3f(px, py, 0.1f).DrawText(kBlack, textSize, text);
        }
    }
    glPopMatrix();
}

// ---------------------------------------------------------------- picking

void GroupPlotPick(int base)
{
    if (GroupPlot* plot = PlotIfOn()) plot->PickAll(base);
}

namespace {

// Whether anything the panel names in the selection pass can lie in the
// pick region (two pixels round the mouse, under the camera's matrices):
// its rectangle and every point quad, in or out of the ranges, projected.
// A panel reaching behind the eye is always kept.
bool NearMouse(const GroupPlotPanel& p)
{
    const float s = g_dOptions.graphPointSize;
    // The box starts from the panel rectangle and grows to every point quad, out-of-range ones
    // included, because DrawPick names all points.
    float x0 = 0, y0 = 0, x1 = p.size.x, y1 = p.size.y;
    for (size_t i = 0; i < p.members.size(); ++i) {
        const float px = p.PointX(i), py = p.PointY(i);
        x0 = std::min(x0, px - s);
        x1 = std::max(x1, px + s);
        y0 = std::min(y0, py - s);
        y1 = std::max(y1, py + s);
    }
    // Corners are carried to the world the same way DrawPick does it: the first two columns of the
    // orientation, about the lower-left corner.
    const float* r = p.orientationMatrix.m;
    const float* mv = g_camera.modelview.m;
    float wx0 = 1e30f, wy0 = 1e30f, wx1 = -1e30f, wy1 = -1e30f;
    for (const auto& c : {std::make_pair(x0, y0), std::make_pair(x1, y0), std::make_pair(x1, y1),
                          std::make_pair(x0, y1)}) {
        const Vec3f world(p.position.x + r[0] * c.first + r[4] * c.second,
                          p.position.y + r[1] * c.first + r[5] * c.second,
                          p.position.z + r[2] * c.first + r[6] * c.second);
        // This is the eye-space z of the corner. A corner at or behind the eye, or one that cannot
        // be projected, keeps the panel, since its screen box is unknown.
        const float eyeZ = mv[2] * world.x + mv[6] * world.y + mv[10] * world.z + mv[14];
        Vec3f w;
        if (!(eyeZ < 0) || !ProjectPoint(world, g_camera.modelview, g_camera.projection, g_viewport, w)) return true;
        wx0 = std::min(wx0, w.x);
        wx1 = std::max(wx1, w.x);
        wy0 = std::min(wy0, w.y);
        wy1 = std::max(wy1, w.y);
    }
    // The panel is named only when its projected box, widened by two pixels, contains the mouse.
    const float mx = float(g_mouse.x), my = float(g_mouse.y), margin = 2;
    return mx + margin >= wx0 && mx - margin <= wx1 && my + margin >= wy0 && my - margin <= wy1;
}

}  // namespace

void GroupPlot::PickAll(int base)
{
    // The name stack becomes base, panel index, kind, value. GroupPlotDecodePick reads these names
    // after the base.
    glPushName(GLuint(base));
    // Only panels that can hold the mouse are named: the hits are the same.
    for (int i = 0; i < int(panels.size()); ++i) {
        const GroupPlotPanel& p = panels[size_t(i)];
        // Panels are skipped by the same skip flag DrawAll set, so picking never names a panel
        // that was not drawn.
        if (!p.skip && NearMouse(p)) p.DrawPick(i);
    }
    glPopName();
}

void GroupPlotPanel::DrawPick(int index) const
{
    const float w = size.x, h = size.y;
    // The half axis lengths split each margin into two handles. On the left margin, 4 (yMin) takes
    // the lower half and 3 (yMax) the upper. On the bottom margin, 2 (xMin) takes the left half
    // and 1 (xMax) the right. This matches HandlePick's switch.
    const float hx = 0.5f * (xMax - xMin) * scaleX, hy = 0.5f * (yMax - yMin) * scaleY;
    const float lx = (xMax - xMin) * scaleX, ly = (yMax - yMin) * scaleY;
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glMultMatrixf(orientationMatrix.m);
    glPushName(GLuint(index));

    // The body is named first. glLoadName then replaces the kind on top of the stack, without
    // pushing, for the handles and then for the points.
    glPushName(kPickBody);
    PickQuad(0, 0, w, h, 0);
    glLoadName(kPickHandle);
    glPushName(4);
    PickQuad(0, marginY, marginX, hy, 0);
    glLoadName(2);
    PickQuad(marginX, 0, hx, marginY, 0);
    glLoadName(3);
    PickQuad(0, hy, marginX, ly, 0);
    glLoadName(1);
    PickQuad(hx, 0, lx, marginY, 0);
    glPopName();

    // Each point quad carries its object index as the value, so a hit identifies the object
    // directly.
    glLoadName(kPickPoint);
    glPushName(0);
    const float s = g_dOptions.graphPointSize;
    for (size_t i = 0; i < members.size(); ++i) {
        glLoadName(GLuint(members[i]));
        const float px = PointX(i), py = PointY(i);
        PickQuad(px - s, py - s, px + s, py + s, 0);
    }
    glPopName();

    // These two pops remove the kind and then the panel index, balancing the pushes above.
    glPopName();
    glPopName();
    glPopMatrix();
}

int GroupPlotDecodePick(int nameCount, const unsigned* names)
{
    GroupPlot* plot = PlotIfOn();
    // A hit with only the panel index returns the panel without calling HandlePick. A body hit
    // carries two names, so HandlePick gets kind 100 with no value, which only clears
    // overAxisHandle.
    if (!plot || !names || nameCount < 1) return -1;
    const int p = int(names[0]);
    if (!plot->ValidPanel(p)) return -1;
    if (nameCount >= 2)
        plot->panels[size_t(p)].HandlePick(int(names[1]), nameCount >= 3, nameCount >= 3 ? int(names[2]) : 0);
    return p;
}

void GroupPlotPanel::HandlePick(int kind, bool hasValue, int value)
{
    // The flag is cleared on every pick, so it holds -1 only while the latest hit is a handle.
    overAxisHandle = 0;
    if (kind == int(kPickPoint)) {
        if (hasValue && value >= 0 && value < g_objCount) ObjSelect = value;
        return;
    }
    if (kind != int(kPickHandle)) return;
    overAxisHandle = -1;
    // A shift drag, a running lasso or a zoom rectangle leaves the range alone, though the handle
    // is still marked as under the mouse.
    if (g_mouse.shift || g_lassoActive || g_plotZoomActive || !hasValue) return;
    // A button held over a handle changes the range again every frame.
    auto move = [this, value](float sign) {
        const float dx = 0.1f * (xMax - xMin), dy = 0.1f * (yMax - yMin);
        switch (value) {
        case 1: xMax -= sign * dx; break;
        case 2: xMin -= sign * dx; break;
        case 3: yMax -= sign * dy; break;
        case 4: yMin -= sign * dy; break;
        default: return;
        }
        autoRange = false;
        UpdateScales();
        g_needRedraw = true;
    };
    if (g_mouse.leftDown) move(1);
    if (g_mouse.rightDown) move(-1);
}

// ---------------------------------------------------------------- mouse

void GroupPlotHighlightObject(int object)
{
    GroupPlot* plot = PlotIfOn();
    // g_objGroup gives an object's group index. Objects whose group has no panel are ignored.
    if (!plot || object < 0 || object >= g_objCount || !g_objGroup) return;
    GroupPlotPanel* p = plot->PanelOfGroup(g_objGroup[object]);
    if (!p) return;
    // Holding shift adds to the frame's highlights; otherwise the new point replaces them.
    if (!g_mouse.shift) p->highlighted.clear();
    const auto it = std::find(p->members.begin(), p->members.end(), object);
    if (it == p->members.end()) return;
    // The member index is stored, not the object, because Draw indexes xValues and yValues with
    // it.
    const int j = int(it - p->members.begin());
    if (std::find(p->highlighted.begin(), p->highlighted.end(), j) == p->highlighted.end())
        p->highlighted.push_back(j);
}

void GroupPlotDragStart(int panel)
{
    GroupPlot* plot = PlotIfOn();
    // A regrouping between the pick and the press may have shrunk the panels.
    if (!plot || plot->hidden || g_port->groupPlotsHidden || !plot->ValidPanel(panel)) return;
    plot->draggedPanel = panel;
    // This is the baseline for UpdateDrag's per-frame mouse deltas.
    plot->lastMouse = g_mouseWorld;
}

void GroupPlotDragEnd()
{
    if (GroupPlot* plot = PlotIfOn()) plot->draggedPanel = -1;
}

void GroupPlot::UpdateDrag()
{
    if (draggedPanel < 0) return;
    // A regrouping may have removed the dragged panel, which ends the drag.
    if (!ValidPanel(draggedPanel)) {
        draggedPanel = -1;
        return;
    }
    const GroupPlotPanel& d = panels[size_t(draggedPanel)];
    const float dx = g_mouseWorld.x - lastMouse.x, dy = g_mouseWorld.y - lastMouse.y;
    // With control held, every panel moves, scaled by its size relative to the dragged one. For a
    // dragged panel 10 wide, a panel 5 wide moves 1 when dx is 2. A zero width or height leaves
    // that axis unscaled.
    if (g_mouse.control && (dx != 0 || dy != 0)) {
        const float wd = d.size.x, hd = d.size.y;
        for (GroupPlotPanel& k : panels) {
            const float mx = dx * (wd != 0 ? k.size.x / wd : 1), my = dy * (hd != 0 ? k.size.y / hd : 1);
            // Offset moves with position, so FollowGroup keeps the new place relative to the
            // group's anchor.
            k.offset.x += mx;
            k.offset.y += my;
            k.position.x += mx;
            k.position.y += my;
        }
    } else {
        GroupPlotPanel& only = panels[size_t(draggedPanel)];
        only.offset += Vec3f(dx, dy, 0);
        only.position += Vec3f(dx, dy, 0);
    }
    if (dx != 0 || dy != 0) {
        boundsValid = false;
        g_sceneBoundsValid = false;
    }
    // The baseline moves every frame, so each delta covers only the last frame.
    lastMouse = g_mouseWorld;
}

void GroupPlotZoomStart(int panel, const Vec3f& point)
{
    GroupPlot* plot = PlotIfOn();
    if (!plot || !plot->ValidPanel(panel)) return;
    plot->zoomStart = point;
    plot->zoomPanel = panel;
    g_plotZoomActive = true;
}

void GroupPlotZoomEnd(const Vec3f& point)
{
    // Ended whatever happened meanwhile, so no rectangle outlives its plot.
    g_plotZoomActive = false;
    GroupPlot* plot = PlotIfOn();
    if (!plot) return;
    plot->zoomEnd = point;
    // The panel may be gone since the press (a regrouping rebuilt them).
    if (!plot->ValidPanel(plot->zoomPanel)) return;
    GroupPlotPanel& p = plot->panels[size_t(plot->zoomPanel)];
    // This inverts PointX after removing the panel position. With position.x 5, marginX 1, scaleX
    // 10 and xMin 0, a world x of 26 maps to 2.
    auto dataX = [&p](float x) { return (x - p.position.x - p.marginX) / p.scaleX + p.xMin; };
    auto dataY = [&p](float y) { return (y - p.position.y - p.marginY) / p.scaleY + p.yMin; };
    const float x0 = dataX(plot->zoomStart.x), x1 = dataX(point.x);
    const float y0 = dataY(plot->zoomStart.y), y1 = dataY(point.y);
    // Taking the minimum and maximum makes the drag direction irrelevant.
    p.xMin = std::min(x0, x1);
    p.xMax = std::max(x0, x1);
    p.yMin = std::min(y0, y1);
    p.yMax = std::max(y0, y1);
    p.UpdateScales();
    g_needRedraw = true;
}

std::vector<GroupPlotPoint> GroupPlotPanelPoints(int panel)
{
    std::vector<GroupPlotPoint> out;
    GroupPlot* plot = PlotIfOn();
    if (!plot || !plot->ValidPanel(panel)) return out;
    const GroupPlotPanel& p = plot->panels[size_t(panel)];
    out.reserve(p.members.size());
    for (size_t i = 0; i < p.members.size(); ++i)
        out.push_back({p.PointX(i) + p.position.x, p.PointY(i) + p.position.y, p.members[i]});
    return out;
}
