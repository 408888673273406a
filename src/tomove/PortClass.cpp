#include "tomove/PortClass.h"

#include <GL/glew.h>

#include <algorithm>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/HsvRgb.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectRegroup.h"
#include "sirelmain/MainState.h"
#include "opengl/PortDrawing.h"
#include "tomove/TempWindow.h"

AxisRecord* g_axes = nullptr;
QList<int>* g_animQueue = nullptr;
QList<int>* g_trailObjects = nullptr;
std::vector<AnimTrail>* g_trails = nullptr;
int* g_trailCount = nullptr;
int* g_minimapRectPtr = nullptr;
int* g_padRectPtr = nullptr;

namespace {

// What the live view pointers point at while no view is current.
struct StandIns {
    AxisRecord axes[3];
    QList<int> animQueue, trailObjects;
    std::vector<AnimTrail> trails;
    int trailCount = 0;
    // The same defaults AllocObjects gives a view's rectangles.
    int miniMapRect[4] = {0, 417, 83, 83};
    int padRect[4] = {250, 500, 60, 120};
};
StandIns s_standIns;

const bool s_pointersSet = [] {
    PortLivePointersSet(nullptr);
    return true;
}();

}  // namespace

void PortLivePointersSet(PortClass* view)
{
    if (!view) {
        s_standIns = StandIns();
        g_axes = s_standIns.axes;
        g_animQueue = &s_standIns.animQueue;
        g_trailObjects = &s_standIns.trailObjects;
        g_trails = &s_standIns.trails;
        g_trailCount = &s_standIns.trailCount;
        g_minimapRectPtr = s_standIns.miniMapRect;
        g_padRectPtr = s_standIns.padRect;
        return;
    }
    // These point into the view's members and stay valid only while that view exists.
    g_axes = view->axes;
    g_animQueue = &view->animQueue;
    g_trailObjects = &view->trailObjects;
    g_trails = &view->trails;
    g_trailCount = &view->trailCount;
    g_minimapRectPtr = view->miniMapRect;
    g_padRectPtr = view->padRect;
}

// Leaves the arrays empty; Clone calls AllocObjects itself with its own count.
PortClass::PortClass(GLDrawer* owner) : drawer(owner) {}

PortClass::PortClass(int objectCount, int rx, int ry, int rw, int rh, GLDrawer* owner) : drawer(owner)
{
    AllocObjects(objectCount);
    SetRect(rx, ry, rw, rh);
}

PortClass* PortClass::Clone(const PortClass& source, int objectCount, int rx, int ry, int rw, int rh,
                            GLDrawer* owner)
{
    auto* view = new PortClass(owner);
    // Same rule as AllocObjects: a count below 1 gives 100 rows.
    const int n = objectCount < 1 ? 100 : objectCount;
    view->AllocObjects(n);
    view->SetRect(rx, ry, rw, rh);

    // AllocObjects has set fresh defaults. Only these settings come from source, so its camera,
    // display options, group names and ids, and pinned and current object are not carried over.
    view->groupByProperty = source.groupByProperty;
    view->sortProperty = source.sortProperty;
    view->sortDescending = source.sortDescending;
    view->baseGroupingShown = source.baseGroupingShown;
    view->binSize = source.binSize;
    view->destGroupIndex = source.destGroupIndex;
    view->destGroupLabel = source.destGroupLabel;
    view->destGroupName = source.destGroupName;
    view->destGroupProperty = source.destGroupProperty;
    view->pendingGroupName = source.pendingGroupName;
    view->colorOpts = source.colorOpts;

    view->groups.reserve(source.groups.size());
    // Each group is copied so the two views never share one; a null slot stays null.
    for (const ClusterClass* g : source.groups) view->groups.push_back(g ? new ClusterClass(*g) : nullptr);
    ClusterRelinkCopies(view->groups);

    view->arrays.animPath = source.arrays.animPath;
    // The copied move paths are cut or padded to the new row count.
    view->arrays.animPath.resize(size_t(n));
    view->trails = source.trails;
    view->trailCount = source.trailCount;

    const ObjectViewArrays& from = source.arrays;
    ObjectViewArrays& to = view->arrays;
    // Rows to copy. A 300-row source into 100 rows copies 100; a 50-row source into 100 rows
    // copies 50 and leaves the rest as AllocObjects zeroed them.
    const size_t rows = size_t(std::min(n, source.ObjectRows()));
    // Each destination already holds n rows and rows is at most n, so the copy stays inside it;
    // the inner min guards a shorter source array.
    const auto copyRows = [rows](auto& dst, const auto& src) {
        std::copy(src.begin(), src.begin() + ptrdiff_t(std::min(rows, src.size())), dst.begin());
    };
    copyRows(to.group, from.group);
    copyRows(to.visible, from.visible);
    copyRows(to.scale, from.scale);
    copyRows(to.propLevel, from.propLevel);
    copyRows(to.animFrame, from.animFrame);
    copyRows(to.animEnd, from.animEnd);
    copyRows(to.animStart, from.animStart);
    copyRows(to.animating, from.animating);
    copyRows(to.pos, from.pos);
    copyRows(to.hidden, from.hidden);
    for (int k = 0; k < 4; ++k) {
        copyRows(to.color[k], from.color[k]);
        copyRows(to.label[k], from.label[k]);
    }
    return view;
}

PortClass::~PortClass()
{
    // Only the groups need deleting by hand; the group plot and temporary window are unique_ptrs.
    for (ClusterClass* g : groups) delete g;
}

void PortClass::AllocObjects(int n)
{
    if (n < 1) n = 100;
    pinnedObject = -1;

    const size_t rows = size_t(n);
    ObjectViewArrays& v = arrays;
    v.group.assign(rows, 0);
    v.visible.assign(rows, 0);
    v.scale.assign(rows, Vec3f(0, 0, 0));
    v.propLevel.assign(rows, 0.0f);
    v.animFrame.assign(rows, 0);
    v.animEnd.assign(rows, 0);
    v.animStart.assign(rows, 0u);
    v.animating.assign(rows, 0);
    v.pos.assign(rows, Vec3f(0, 0, 0));
    v.hidden.assign(rows, 0);

    // The view's display options start as a copy of the live ones.
    dOptions = g_dOptions;

    // The group plot is built with this view as its owner.
    groupPlot = std::make_unique<GroupPlot>(this);
    tmpWindow = std::make_unique<TemporaryWindow>();
    tmpWindow->Clear();
    groupPlotShown = groupPlotsHidden = false;

    x = y = 0;
    w = h = 500;
    const int miniMap[4] = {0, 417, 83, 83}, pad[4] = {250, 500, 60, 120};
    std::copy(miniMap, miniMap + 4, miniMapRect);
    std::copy(pad, pad + 4, padRect);
    padAnchor[0] = 0.5f;
    padAnchor[1] = 1.0f;
    miniMapAnchor[0] = 0.0f;
    miniMapAnchor[1] = 0.8333333f;

    // A random hue at saturation 0.9 and value 1 gives each new view a different background.
    HsvToRgb(backgroundColor, RandomFloat(0, 360), 0.9f, 1.0f);
    backgroundColor[3] = 1;

    camera = CameraState();
    camera.modelview = Mat4f();
    camera.projection = Mat4f();
    // The camera ends as a copy of the live camera with a fit requested, overwriting the reset
    // just above.
    ResetProjection();

    // A repeated AllocObjects on a view deletes the groups it owns before emptying the list.
    for (ClusterClass* g : groups) delete g;
    groups.clear();
    v.animPath.clear();
    v.animPath.resize(rows);
    trails.clear();
    trailCount = 0;
    sortDescending = baseGroupingShown = 0;
    binSize = 0;
    destGroupIndex = -1;
    currentObject = -1;

    // Start colours of the four colouring channels as RGB 0..255: row k holds the first and second
    // colour of channel k.
    static const int first[4][3] = {{0, 255, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}};
    static const int second[4][3] = {{85, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 255, 255}};
    ColoredDispOptions& c = colorOpts;
    for (int k = 0; k < 4; ++k) {
        c.active[k] = false;
        c.property[k].clear();
        c.colorRamp[k] = false;
        c.includeFiltered[k] = false;
        c.bins[k] = 10;
        c.vmin[k] = c.vmax[k] = 0;
        c.color1[k] = QColor(first[k][0], first[k][1], first[k][2], 255);
        c.color2[k] = QColor(second[k][0], second[k][1], second[k][2], 255);
        // Per channel, every row's label starts empty.
        v.label[k].assign(rows, QString());
        // Unset by the colouring until it runs: zeroed as the table's own.
        v.color[k].assign(rows, ObjColor{0, 0, 0, 0});
    }
}

bool PortClass::SceneSize(float& sceneW, float& sceneH) const
{
    // Without a drawer the scene is 1 x 1, so the fractions equal the pixel values.
    if (!drawer) {
        sceneW = sceneH = 1;
        return true;
    }
    sceneW = float(drawer->m_sceneViewport[2]);
    sceneH = float(drawer->m_sceneViewport[3]);
    // False for a minimised scene; callers then keep their old fractions.
    return sceneW >= 1 && sceneH >= 1;
}

void PortClass::UpdateRects(int rx, int ry, int rw, int rh)
{
    // When the minimap or the pad is off, its rectangle is left as it was.
    if (g_dOptions.showMiniMap) {
        // The minimap's corner sits at its anchor fraction of the view and its size is a sixth of
        // the view: a view at (0, 0) of 600 x 500 gives (0, 416, 100, 83).
        miniMapRect[0] = int(float(rw) * miniMapAnchor[0] + float(rx));
        miniMapRect[1] = int(float(rh) * miniMapAnchor[1] + float(ry));
        miniMapRect[2] = int(float(rw) / 6);
        miniMapRect[3] = int(float(rh) / 6);
    }
    if (g_dOptions.showPad) {
        // The pad keeps its size and only its corner follows the anchor, e.g. (300, 500) in that
        // same view.
        padRect[0] = int(float(rw) * padAnchor[0] + float(rx));
        padRect[1] = int(float(rh) * padAnchor[1] + float(ry));
    }
    x = rx;
    y = ry;
    w = rw;
    h = rh;
}

void PortClass::SetRect(int rx, int ry, int rw, int rh)
{
    UpdateRects(rx, ry, rw, rh);
    float sw = 1, sh = 1;
    // While the scene is minimised the fractions stay as they are.
    if (SceneSize(sw, sh)) {
        relX = float(rx) / sw;
        relY = float(ry) / sh;
        relW = float(rw) / sw;
        relH = float(rh) / sh;
    }
    // A zero or negative height leaves the aspect unchanged instead of dividing by it.
    if (rh > 0) aspect = camera.aspect = float(rw) / float(rh);
}

void PortClass::Move(int rx, int ry)
{
    // Keeps the present size and updates only the position fractions.
    UpdateRects(rx, ry, w, h);
    float sw = 1, sh = 1;
    if (!SceneSize(sw, sh)) return;
    relX = float(rx) / sw;
    relY = float(ry) / sh;
}

void PortClass::ApplyLayout(int rw, int rh)
{
    // The 10-pixel floor also keeps the aspect division below well away from zero.
    rw = std::max(rw, 10);
    rh = std::max(rh, 10);
    UpdateRects(x, y, rw, rh);
    float sw = 1, sh = 1;
    if (SceneSize(sw, sh)) {
        relW = float(rw) / sw;
        relH = float(rh) / sh;
    }
    aspect = camera.aspect = float(rw) / float(rh);
    // Without a drawer only the stored values change and no GL calls are made.
    if (!drawer) return;
    glViewport(x, y, w, h);
    SetViewport(x, y, w, h);  // rebuilds the live camera's projection
    // Works on the live camera g_camera, not on this view's camera copy, and loads its modelview
    // into GL.
    g_camera.modelview.LookAt(g_camera.eye, g_camera.center, g_camera.up);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(g_camera.modelview.m);
}

void PortClass::ScaleToScene(int sceneW, int sceneH)
{
    // A minimised scene: the rectangle waits for a real size.
    if (sceneW < 1 || sceneH < 1) return;
    // The inverse of the fractions: relX 0.5 and relW 0.5 in a scene 1000 pixels wide give x 500
    // and width 500. The fractions are not recomputed here, so repeated resizes do not pile up
    // rounding errors.
    const int rx = int(float(sceneW) * relX), ry = int(float(sceneH) * relY);
    const int rw = int(float(sceneW) * relW), rh = int(float(sceneH) * relH);
    if (rh > 0) aspect = camera.aspect = float(rw) / float(rh);
    UpdateRects(rx, ry, rw, rh);
}

void PortClass::ResetProjection()
{
    // Overwrites the whole camera, including anything set on it before this call.
    camera = g_camera;
    camera.fitRequest = 1;
}

void PortClass::TakeGroupingNames()
{
    // Copies the live grouping state into the view; destGroupIndex is not among the values taken.
    groupByProperty = g_groupByProperty;
    sortProperty = g_sortProperty;
    sortDescending = g_sortDescending;
    baseGroupingShown = g_baseGroupingShown;
    binSize = g_groupBinSize;
    destGroupLabel = g_destGroupLabel;
    destGroupName = g_destGroupName;
    destGroupProperty = g_destGroupProperty;
    pendingGroupName = g_pendingGroupName;
}
