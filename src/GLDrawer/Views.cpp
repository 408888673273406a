// The views of the scene: creating, deleting, ordering and tiling them,
// making one current, and saving the live state into a view and loading it back.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include <QColor>
#include <QDialog>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Packers/FreeRectPacker.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "molspecific/PgHooks.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/PortClass.h"

namespace {

// Keeps several views of one scene and switches between them. Each view holds its own object
// arrays, groups, camera, options and plug-in state, and only one is live at a time: its contents
// are copied into the globals. LoadView and ActivateView copy a view into the main window's
// controls and the globals. SaveView, SaveViewNoRect and SaveViewIfChanged copy the globals back
// into a view. SwitchView saves the old view, loads the new one and refreshes the sheet;
// PickViewUnderMouse calls it when the mouse enters another view. m_drawOrder holds indexes into
// m_ports from front to back, so deleting a view must renumber it and view commands only reorder
// it.
int IndexOf(const std::vector<PortClass*>& ports, const PortClass* view)
{
    const auto it = std::find(ports.begin(), ports.end(), view);
    // -1 when the view is absent. Callers pass it to QList::indexOf, which then finds no entry,
    // and MoveEntry ignores the result.
    return it == ports.end() ? -1 : int(it - ports.begin());
}

void MoveEntry(QList<int>& order, int from, int to)
{
    // Only the source position is checked. Callers pass 0 or the last position as the target.
    if (from < 0 || from >= order.size()) return;
    order.move(from, to);
}

}  // namespace

// ---------------------------------------------------------------- live state

void GLDrawer::LoadView(PortClass* view)
{
    if (!view) return;
    const DOptions& d = view->dOptions;
    // The main window's controls are set to the view's settings first. The globals follow, and
    // ActivateView binds the view's arrays and groups last.
    MainClusterByComboSelect(view->groupByProperty);
    MainPropertyComboSelect(view->colorOpts.property[2]);
    MainSortComboSelect(view->sortProperty);
    MainSetSortArrow(view->sortDescending != 0);
    MainSetBinText(view->binSize);
    MainCheckGraph(view->groupPlotShown, view->groupPlotsHidden);
    MainCheckClusterPlot(d.clusterPlotOn);
    MainCheck3D(d.mode3D);
    MainCheckPad(d.showPad);
    MainCheckMiniMap(d.showMiniMap);
    MainCheckInfos(d.showObjectProperties);
    MainCheckToggleColored(d.coloredToggle);
    MainCheckColoredProperties(d.coloredOn);
    MainCheckToggleFilter(d.filterOn);
    MainCheckObjectViewTime(d.objectViewTime);

    // ActivateView does not set these grouping globals, so a plain activation keeps the previous
    // view's grouping names. LoadView is the full switch.
    g_groupByProperty = view->groupByProperty;
    g_sortProperty = view->sortProperty;
    g_sortDescending = view->sortDescending;
    g_baseGroupingShown = view->baseGroupingShown;
    g_groupBinSize = view->binSize;
    g_destGroupLabel = view->destGroupLabel;
    g_destGroupName = view->destGroupName;
    g_destGroupProperty = view->destGroupProperty;
    g_pendingGroupName = view->pendingGroupName;
    g_destGroupIndex = view->destGroupIndex;
    g_dOptions = view->dOptions;
    g_currentObject = view->currentObject;

    ActivateView(view);
    // Runs after ActivateView so the combos are filled from the groups that are now live.
    GroupCombosRefresh();
    myTreeView::MouseEntered();
}

void GLDrawer::ActivateView(PortClass* view)
{
    if (!view) return;
    // Arrays made for a smaller table would be read past their end.
    if (view->ObjectRows() < g_objCount) {
        // The previous view's arrays stay live.
        DEBUG_TRACE("ActivateView! %d rows for %d objects\n", view->ObjectRows(), g_objCount);
        return;
    }
    // The view's record becomes the live table. SaveViewNoRect compares g_objViewArrays with this
    // address.
    ObjectViewArraysActivate(&view->arrays);
    g_clusters = &view->groups;
    g_clusterCount = int(view->groups.size());
    // The cached scene box is of the groups of the view that computed it.
    ClusterInvalidateBounds();
    PortLivePointersSet(view);
    g_dOptions = view->dOptions;
    g_colorOpts = view->colorOpts;
    g_camera = view->camera;
    std::copy(view->backgroundColor, view->backgroundColor + 4, g_backgroundColor);
    // Comes after the dOptions copy above, so that copy cannot overwrite the minimap rectangle's
    // four values.
    std::copy(view->miniMapRect, view->miniMapRect + 4, g_dOptions.viewRect);
    g_currentObject = view->currentObject;
    g_pinnedObject = view->pinnedObject;
    g_destGroupIndex = view->destGroupIndex;
    Pg_SetViewState(view->pgViewState);
}

void GLDrawer::SaveViewNoRect(PortClass* view)
{
    if (!view) return;
    // A table allocated while another record was live: the view takes it over.
    if (g_objViewArrays != &view->arrays) {
        // The view copies the live record and then activates its own copy. The next save sees the
        // same address and skips this step.
        view->arrays = *g_objViewArrays;
        ObjectViewArraysActivate(&view->arrays);
    }
    view->destGroupIndex = g_destGroupIndex;
    view->camera = g_camera;
    view->dOptions = g_dOptions;
    view->pinnedObject = g_pinnedObject;
    // A null state leaves the view's stored state as it was.
    if (PgViewState* state = Pg_GetViewState()) view->pgViewState = state;
}

void GLDrawer::SaveView(PortClass* view)
{
    if (!view) return;
    SaveViewNoRect(view);
    // Copies the four values only when a minimap rectangle is live and it is not the view's own
    // array.
    if (g_minimapRectPtr && g_minimapRectPtr != view->miniMapRect)
        std::copy(g_minimapRectPtr, g_minimapRectPtr + 4, view->miniMapRect);
}

void GLDrawer::SaveViewIfChanged(PortClass* view)
{
    if (!view) return;
    view->TakeGroupingNames();
    view->currentObject = g_currentObject;
    // Only these display settings are taken from the live options. The view's other options, its
    // camera and its arrays keep what the view already had.
    DOptions& v = view->dOptions;
    const DOptions& d = g_dOptions;
    v.graphGlobalScale = d.graphGlobalScale;
    v.molDrawStyle = d.molDrawStyle;
    v.colored3DSlot = d.colored3DSlot;
    v.alwaysRefresh = d.alwaysRefresh;
    v.perspectiveEffect = d.perspectiveEffect;
    v.perspectiveSpeed = d.perspectiveSpeed;
    v.sceneFlagF = d.sceneFlagF;
    v.labelsOn = d.labelsOn;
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
        oldView->TakeGroupingNames();
        oldView->destGroupIndex = g_destGroupIndex;
        oldView->dOptions = g_dOptions;
        oldView->currentObject = g_currentObject;
        // The saved options mirror the view's own plot flag.
        oldView->dOptions.groupPlotOn = oldView->groupPlotShown;
        // The tree's shown state carries over to the new view, so moving the mouse between views
        // never toggles the tree.
        if (newView) newView->dOptions.treeShown = oldView->dOptions.treeShown;
    }
    // Each view hides objects of its own: the sheet shows the new one's.
    // The mouse crossing views switches them, so only the rows that differ.
    const std::vector<int> hiddenBefore = g_objHidden ? std::vector<int>(g_objHidden, g_objHidden + g_objCount)
                                                      : std::vector<int>();
    // The snapshot above holds the old view's hidden flags, because it is taken before LoadView
    // makes the new view's array live.
    LoadView(newView);
    // With no hidden array before or after the switch, the whole sheet is refreshed. Otherwise
    // only differing rows are: with 1000 objects and 2 changed flags, that is 2 row refreshes.
    if (hiddenBefore.size() != size_t(g_objCount) || !g_objHidden) {
        SpreadSheetRefreshRows();
        return;
    }
    for (int obj = 0; obj < g_objCount; ++obj)
        if (hiddenBefore[size_t(obj)] != g_objHidden[obj]) SpreadSheetRefreshRow(obj);
}

void GLDrawer::PickViewUnderMouse()
{
    // A view that holds the capture stays current. Returning before the switch below leaves
    // m_lastPort unchanged.
    if (m_capturedPort) {
        g_port = m_capturedPort;
        return;
    }
    // During a group drag the current view is kept.
    if (ClustDrag >= 0) return;
    m_resizeCornerPort = m_moveCornerPort = nullptr;
    const float mx = float(g_mouse.x), my = float(g_mouse.y);
    // The first hit in draw order wins, so where views overlap the front one is picked.
    for (int index : m_drawOrder) {
        if (index < 0 || size_t(index) >= m_ports.size()) continue;
        PortClass* view = m_ports[size_t(index)];
        const float x = float(view->x), y = float(view->y), w = float(view->w), h = float(view->h);
        // The bounds are strict, so a point exactly on an edge misses the view. If no view
        // contains the mouse, g_port keeps its old value.
        if (!(x < mx && mx < x + w && y < my && my < y + h)) continue;
        g_port = view;
        // Corner zones are 10 pixels deep. For a view with x=0 and w=200, mx must be above 190 for
        // the resize corner, or below 10 for the move corner.
        if (x + w - 10 < mx && y + h - 10 < my) m_resizeCornerPort = view;
        if (mx < x + 10 && my < y + 10) m_moveCornerPort = view;
        break;
    }
    if (g_port != m_lastPort) {
        SwitchView(g_port, m_lastPort);
        m_lastPort = g_port;
    }
}

// ---------------------------------------------------------------- view commands

void GLDrawer::NewView()
{
    if (!g_port) return;
    QStringList taken;
    for (const PortClass* view : m_ports)
        taken << (view == g_port ? g_groupByProperty : view->groupByProperty);
    ClusterPropSelector selector(PropListNames(true), taken, QString(), g_mainWindow);
    if (ModalScript::Exec(&selector) != QDialog::Accepted) return;
    const QString property = selector.chosenName;
    // Cancel or an empty choice creates no view.
    if (property.isEmpty()) return;

    // The new view is a third of the scene each way, placed at the mouse and clamped to fit. With
    // W=900 it is 300 wide and x is clamped to 0..600.
    const int W = m_sceneViewport[2], H = m_sceneViewport[3];
    const int x = std::min(std::max(g_mouse.x, 0), W - W / 3);
    const int y = std::min(std::max(g_mouse.y, 0), H - H / 3);
    // The clone copies what the current view holds: the live state first.
    PortClass* current = g_port;
    current->TakeGroupingNames();
    current->destGroupIndex = g_destGroupIndex;
    current->currentObject = g_currentObject;
    // The clone is given g_objCount rows, which is the count ActivateView checks against.
    PortClass* view = PortClass::Clone(*current, g_objCount, x, y, W / 3, H / 3, this);
    m_ports.push_back(view);
    // The clone gets a fresh plug-in state of its own, which ForgetView later frees with it.
    view->pgViewState = Pg_NewViewState();
    // The new view's index goes to the front of the draw order.
    m_drawOrder.prepend(int(m_ports.size()) - 1);
    // The view keeps the copied grouping's name until the regrouping renames
    // it: the regrouping saves the layout it leaves under that name, and
    // lays the new groups out as its own file, or packing, has them.
    SwitchView(view, current);
    ActivateView(view);
    // Also setting m_lastPort keeps the next mouse pick from switching views again.
    g_port = m_lastPort = view;
    // Regroups the new view by the chosen property.
    ObjectRecluster(property, 7);
}

void GLDrawer::ForgetView(PortClass* view)
{
    // Clears every pointer this class keeps to the view before deleting it. Callers remove it from
    // m_ports and m_drawOrder and switch away from it first.
    if (m_resizeCornerPort == view) m_resizeCornerPort = nullptr;
    if (m_moveCornerPort == view) m_moveCornerPort = nullptr;
    if (m_capturedPort == view) m_capturedPort = nullptr;
    if (g_pendingResizePort == view) g_pendingResizePort = nullptr;
    Pg_FreeViewState(view->pgViewState);
    view->pgViewState = nullptr;
    delete view;
}

void GLDrawer::OneViewLeft()
{
    int* scene = m_sceneViewport;
    // Applies the whole scene viewport, then the remaining view's own rectangle after activating
    // it.
    glViewport(scene[0], scene[1], scene[2], scene[3]);
    SetViewport(scene[0], scene[1], scene[2], scene[3]);
    ActivateView(g_port);
    glViewport(g_port->x, g_port->y, g_port->w, g_port->h);
    SetViewport(g_port->x, g_port->y, g_port->w, g_port->h);
    SceneLineSetup();
}

void GLDrawer::DeleteView()
{
    // The last remaining view cannot be deleted.
    if (!g_port || m_ports.size() < 2) return;
    const int i = IndexOf(m_ports, g_port);
    if (i < 0) return;
    PortClass* old = g_port;
    // The first view takes over, unless it is the one being deleted, in which case the second
    // does.
    PortClass* next = m_ports[0] != old ? m_ports[0] : m_ports[1];
    m_lastPort = g_port = next;
    SwitchView(next, old);
    // The deleted view's entry goes first, so the others keep their order.
    m_drawOrder.removeOne(i);
    for (int& entry : m_drawOrder)
        if (entry > i) --entry;
    m_ports.erase(m_ports.begin() + i);
    ForgetView(old);
    if (m_ports.size() == 1) OneViewLeft();
}

void GLDrawer::CloseOtherViews()
{
    if (m_ports.size() < 2) return;
    PortClass* first = m_ports.front();
    PortClass* old = g_port;
    g_port = m_lastPort = first;
    SwitchView(first, old);
    // Views 1 onwards are freed before the resize drops their pointers. View 0 was made current
    // first.
    for (size_t i = 1; i < m_ports.size(); ++i) ForgetView(m_ports[i]);
    // Only index 0 remains in the draw order.
    m_drawOrder = {0};
    m_ports.resize(1);
    OneViewLeft();
}

void GLDrawer::ReorganizeViews()
{
    const int W = m_sceneViewport[2], H = m_sceneViewport[3];
    const int n = int(m_ports.size());
    const auto tile = [this](std::initializer_list<QRect> rects) {
        size_t i = 0;
        // Assigns the rectangles to m_ports in order; each case passes exactly n of them.
        for (const QRect& r : rects) m_ports[i++]->SetRect(r.x(), r.y(), r.width(), r.height());
    };
    switch (n) {
    case 0: return;
    case 1: tile({QRect(0, 0, W, H)}); return;
    // With W=1000 and H=600 this gives (0,0,500,600) and (500,0,500,600). An odd W leaves one
    // pixel column unused.
    case 2: tile({QRect(0, 0, W / 2, H), QRect(W / 2, 0, W / 2, H)}); return;
    case 3: tile({QRect(0, 0, W / 2, H), QRect(W / 2, 0, W / 2, H / 2), QRect(W / 2, H / 2, W / 2, H / 2)}); return;
    case 4:
        tile({QRect(0, 0, W / 2, H / 2), QRect(W / 2, 0, W / 2, H / 2), QRect(0, H / 2, W / 2, H / 2),
              QRect(W / 2, H / 2, W / 2, H / 2)});
        return;
    default: break;
    }
    // For five or more views, sizes are kept and only positions change. Width and height pairs go
    // to the packer in m_ports order.
    std::vector<int> sizes;
    for (const PortClass* view : m_ports) {
        sizes.push_back(view->w);
        sizes.push_back(view->h);
    }
    FreeRectPacker packer;
    std::vector<std::vector<int>> bins;
    if (!PackFreeRects(packer, sizes, bins, W, H, false, 1) || bins.empty()) return;
    const std::vector<int>& placed = bins[0];
    // Expects four ints per view, of which the first three are read as view index, x and y. Any
    // mismatch moves no view.
    if (placed.size() != size_t(4 * n)) return;
    for (size_t r = 0; r + 3 < placed.size(); r += 4) {
        const PortClass* view = m_ports[size_t(placed[r])];
        // The packer widens its bin for a view larger than the scene.
        if (placed[r + 1] + view->w > W || placed[r + 2] + view->h > H) return;
    }
    // Views are moved only after every placement has passed the check, so a failure leaves all of
    // them where they were.
    for (size_t r = 0; r + 3 < placed.size(); r += 4) m_ports[size_t(placed[r])]->Move(placed[r + 1], placed[r + 2]);
}

void GLDrawer::CurrentViewToFront()
{
    if (!g_port || m_ports.size() < 2) return;
    // Maps the view to its m_ports index, then to its position in the draw order, and moves that
    // entry to the front, which the mouse pick checks first.
    MoveEntry(m_drawOrder, m_drawOrder.indexOf(IndexOf(m_ports, g_port)), 0);
}

void GLDrawer::SendViewToBack()
{
    if (!g_port || m_ports.size() < 2) return;
    // The same lookup as for CurrentViewToFront, with the entry moved to the back.
    MoveEntry(m_drawOrder, m_drawOrder.indexOf(IndexOf(m_ports, g_port)), m_drawOrder.size() - 1);
}

void GLDrawer::NextView()
{
    if (!g_port || m_ports.size() < 2) return;
    // Rotates the order: {0,1,2} becomes {2,0,1}. g_port is unchanged until the next mouse pick.
    MoveEntry(m_drawOrder, m_drawOrder.size() - 1, 0);
}

void GLDrawer::PreviousView()
{
    if (!g_port || m_ports.size() < 2) return;
    // Rotates the other way: {0,1,2} becomes {1,2,0}.
    MoveEntry(m_drawOrder, 0, m_drawOrder.size() - 1);
}

void GLDrawer::UnMaximizeView()
{
    PortClass* v = g_port;
    if (!v) return;
    const int W = m_sceneViewport[2], H = m_sceneViewport[3];
    // Works as a toggle. A view that does not fill the scene saves its rectangle and is maximized;
    // one that fills it returns to the saved rectangle.
    if (v->x != 0 || v->y != 0 || v->w != W || v->h != H) {
        v->savedX = v->x;
        v->savedY = v->y;
        v->savedW = v->w;
        v->savedH = v->h;
        v->SetRect(0, 0, W, H);
    } else {
        v->SetRect(v->savedX, v->savedY, v->savedW, v->savedH);
    }
}

void GLDrawer::ShowViewOrRegroup(const QString& property, int mode)
{
    // With several views, one already grouped by the property is brought to the front instead of
    // regrouping. The current view is compared by its live grouping name.
    if (m_ports.size() >= 2)
        for (int i = 0; i < int(m_ports.size()); ++i) {
            const PortClass* view = m_ports[size_t(i)];
            if ((view == g_port ? g_groupByProperty : view->groupByProperty) != property) continue;
            MoveEntry(m_drawOrder, m_drawOrder.indexOf(i), 0);
            return;
        }
    ObjectRecluster(property, mode);
}

void GroupSetColour(int group, const QColor& colour)
{
    ClusterClass* g = objgroups::GroupAt(group);
    if (!g) return;
    // QColor components are passed as 0..1 floats in RGBA order. An unknown group does nothing.
    const float rgba[4] = {float(colour.redF()), float(colour.greenF()), float(colour.blueF()), float(colour.alphaF())};
    g->SetColour(rgba);
}
