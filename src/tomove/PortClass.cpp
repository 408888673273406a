#include "tomove/PortClass.h"

#include <algorithm>
#include <cmath>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ColorPicker/HsvRgb.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "platform/Platform.h"
#include "sirelmain/MainState.h"

PortClass::PortClass(int objectCount, int rx, int ry, int rw, int rh, GLDrawer* owner) : scene(owner)
{
    if (owner && owner->m_ports.empty()) {
        // The first view: what was loaded before the scene existed is its state.
        arrays = std::move(*g_objViewArrays);
        *g_objViewArrays = ObjectViewArrays();
        if (g_clusters) {
            groups = std::move(*g_clusters);
            g_clusters->clear();
        }
        if (int(arrays.group.size()) != objectCount) ObjectViewArraysAlloc(arrays, objectCount);
    } else {
        ObjectViewArraysAlloc(arrays, objectCount);
    }
    name = g_groupByProperty;
    sortProperty = g_sortProperty;
    sortDescending = g_sortDescending;
    baseGroupingShown = g_baseGroupingShown;
    groupBinSize = g_groupBinSize;
    destGroup = g_destGroup;
    destGroupLabel = g_destGroupLabel;
    destGroupName = g_destGroupName;
    destGroupProperty = g_destGroupProperty;
    pendingGroupName = g_pendingGroupName;
    dOptions = g_dOptions;
    colorOpts = g_colorOpts;
    camera = g_camera;
    camera.fitRequest = 1;
    currentObject = g_currentObject;
    groupPlotOn = g_groupPlotOn;
    HsvToRgb(backgroundColor, float(ProjectRand() % 360), 0.9f, 1);
    SetRect(rx, ry, rw, rh);
    savedRect[0] = x;
    savedRect[1] = y;
    savedRect[2] = w;
    savedRect[3] = h;
}

PortClass::~PortClass()
{
    for (ClusterClass* g : groups) delete g;
}

void PortClass::SetRect(int rx, int ry, int rw, int rh)
{
    x = rx;
    y = ry;
    w = rw;
    h = rh;
    const float sw = scene ? float(std::max(scene->m_sceneViewport[2], 1)) : 1;
    const float sh = scene ? float(std::max(scene->m_sceneViewport[3], 1)) : 1;
    m_rel[0] = float(x) / sw;
    m_rel[1] = float(y) / sh;
    m_rel[2] = float(w) / sw;
    m_rel[3] = float(h) / sh;
    PlaceCorners();
}

// The minimap and the pad keep their places relative to the view.
void PortClass::PlaceCorners()
{
    miniMapRect[0] = x + int(miniMapPos[0] * float(w));
    miniMapRect[1] = y + int(miniMapPos[1] * float(h));
    padRect[0] = x + int(padPos[0] * float(w));
    padRect[1] = y + int(padPos[1] * float(h));
}

void PortClass::ApplyLayout(int rw, int rh) { SetRect(x, y, std::max(rw, 10), std::max(rh, 10)); }

void PortClass::ScaleToScene(int sceneW, int sceneH)
{
    x = int(std::lround(m_rel[0] * float(sceneW)));
    y = int(std::lround(m_rel[1] * float(sceneH)));
    w = int(std::lround(m_rel[2] * float(sceneW)));
    h = int(std::lround(m_rel[3] * float(sceneH)));
    PlaceCorners();
}
