// Making a view current, and saving the live state into a view and loading it back.
#include <algorithm>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/MainState.h"
#include "tomove/PortClass.h"

void GLDrawer::LoadView(PortClass* view)
{
    if (!view) return;
    const DOptions& d = view->dOptions;
    MainClusterByComboSelect(view->name);
    MainPropertyComboSelect(view->colorOpts.property[2]);
    MainSortComboSelect(view->sortProperty);
    MainSetSortArrow(view->sortDescending != 0);
    MainSetBinText(view->groupBinSize);
    MainCheckGraph(view->groupPlotOn, view->plotHidden);
    MainCheckClusterPlot(d.clusterPlotOn);
    MainCheck3D(d.mode3D);
    MainCheckPad(d.showPad);
    MainCheckMiniMap(d.showMiniMap);
    MainCheckInfos(d.showObjectProperties);
    MainCheckToggleColored(d.coloredToggle);
    MainCheckColoredProperties(d.coloredOn);
    MainCheckToggleFilter(d.filterOn);
    MainCheckObjectViewTime(d.objectViewTime);

    g_groupByProperty = view->name;
    g_sortProperty = view->sortProperty;
    g_sortDescending = view->sortDescending;
    g_baseGroupingShown = view->baseGroupingShown;
    g_groupBinSize = view->groupBinSize;
    g_destGroupLabel = view->destGroupLabel;
    g_destGroupName = view->destGroupName;
    g_destGroupProperty = view->destGroupProperty;
    g_pendingGroupName = view->pendingGroupName;
    g_destGroup = view->destGroup;
    g_dOptions = view->dOptions;
    g_currentObject = view->currentObject;

    ActivateView(view);
    GroupCombosRefresh();
    myTreeView::MouseEntered();
}

void GLDrawer::ActivateView(PortClass* view)
{
    if (!view) return;
    ObjectViewArraysActivate(&view->arrays);
    g_clusters = &view->groups;
    g_clusterCount = int(view->groups.size());
    g_dOptions = view->dOptions;
    g_colorOpts = view->colorOpts;
    g_camera = view->camera;
    std::copy(view->backgroundColor, view->backgroundColor + 4, g_backgroundColor);
    std::copy(view->miniMapRect, view->miniMapRect + 4, g_dOptions.viewRect);
    g_currentObject = view->currentObject;
    g_destGroup = view->destGroup;
    Pg_SetViewState(view->pgState);
}

void GLDrawer::SaveView(PortClass* view)
{
    if (!view) return;
    view->destGroup = g_destGroup;
    view->camera = g_camera;
    view->dOptions = g_dOptions;
}

void GLDrawer::SaveViewIfChanged(PortClass* view)
{
    if (!view) return;
    view->name = g_groupByProperty;
    view->sortProperty = g_sortProperty;
    view->sortDescending = g_sortDescending;
    view->baseGroupingShown = g_baseGroupingShown;
    view->groupBinSize = g_groupBinSize;
    view->destGroupLabel = g_destGroupLabel;
    view->destGroupName = g_destGroupName;
    view->destGroupProperty = g_destGroupProperty;
    view->pendingGroupName = g_pendingGroupName;
    view->currentObject = g_currentObject;
    DOptions& v = view->dOptions;
    const DOptions& d = g_dOptions;
    v.graphGlobalScale = d.graphGlobalScale;
    v.molDrawStyle = d.molDrawStyle;
    v.colored3DSlot = d.colored3DSlot;
    v.alwaysRefresh = d.alwaysRefresh;
    v.perspectiveEffect = d.perspectiveEffect;
    v.perspectiveSpeed = d.perspectiveSpeed;
    v.sceneFlagF = d.sceneFlagF;
    v.dragClusterInPlane = d.dragClusterInPlane;
    v.makeRoomWhileMoving = d.makeRoomWhileMoving;
    v.makeRoomAfterMove = d.makeRoomAfterMove;
    v.makeRoomOnGrow = d.makeRoomOnGrow;
    v.plotXProperty = d.plotXProperty;
    v.plotYProperty = d.plotYProperty;
    v.plotXMode = d.plotXMode;
    v.plotYMode = d.plotYMode;
    v.axisAltHeld = d.axisAltHeld;
    v.groupPictureMode = d.groupPictureMode;
    v.sceneFlagI = d.sceneFlagI;
    v.sceneFlagJ = d.sceneFlagJ;
}

void GLDrawer::SwitchView(PortClass* newView, PortClass* oldView)
{
    if (oldView) {
        SaveViewIfChanged(oldView);
        oldView->destGroup = g_destGroup;
        oldView->dOptions = g_dOptions;
        oldView->dOptions.groupPlotOn = oldView->groupPlotOn;
        if (newView) newView->dOptions.treeShown = oldView->dOptions.treeShown;
    }
    LoadView(newView);
}

void GLDrawer::PickViewUnderMouse()
{
    if (m_capturedPort) {
        g_port = m_capturedPort;
        return;
    }
    if (ClustDrag >= 0) return;
    m_resizeCornerPort = m_moveCornerPort = nullptr;
    const float mx = float(g_mouse.x), my = float(g_mouse.y);
    for (int index : m_drawOrder) {
        PortClass* view = m_ports[size_t(index)];
        const float x = float(view->x), y = float(view->y), w = float(view->w), h = float(view->h);
        if (!(x < mx && mx < x + w && y < my && my < y + h)) continue;
        g_port = view;
        if (x + w - 10 < mx && y + h - 10 < my) m_resizeCornerPort = view;
        if (mx < x + 10 && my < y + 10) m_moveCornerPort = view;
        break;
    }
    if (g_port != m_lastPort) {
        SwitchView(g_port, m_lastPort);
        m_lastPort = g_port;
    }
}
