// What the other subsystems switch in the main window without knowing its
// widgets: check marks, the spreadsheet and plot modes, the open plot
// windows, toolbars, forwarders to the window's slots and the dock's
// placement.  Window parts change only while there is a window.
#include <QAction>
#include <QToolBar>

#include "GraphWidget/GraphWidget.h"
#include "Object/ObjectFilter.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"

namespace {

// Every function here reaches the main window only through g_mainWindow, and none of them touches
// the window's widgets while that pointer is null. The check-mark helpers pass one action name to
// the form's setChecked, most of them with the blocked flag set. The spreadsheet and cluster-plot
// helpers change their global flag first and return early when the flag already has the wanted
// value, so repeated calls change nothing. The graph helpers walk plotWindows, which
// On_plotgraph_Closed and MainGraphsCloseAll keep free of plots that are closing.
void Check(const char* name, bool on, bool blocked)
{
    if (g_mainWindow) g_mainWindow->Form().setChecked(name, on, blocked);
}

void CheckBlocked(const char* name, bool on) { Check(name, on, true); }

}  // namespace

void MainCheck3D(bool on) { CheckBlocked("action3D", on); }
void MainCheckClusterPlot(bool on) { CheckBlocked("actionCluster_Plot", on); }
void MainCheckColoredProperties(bool on) { CheckBlocked("actionDisplay_colored_properties", on); }
void MainCheckFilterOnProperties(bool on) { CheckBlocked("actionFilter_on_properties", on); }
void MainCheckObjectViewTime(bool on) { CheckBlocked("actionObject_view_time", on); }
void MainCheckGraph(bool graphOn, bool hideGraphs)
{
    CheckBlocked("actionGraph", graphOn);
    CheckBlocked("actionHide_Graphs", hideGraphs);
}
void MainCheckToggleColored(bool on) { CheckBlocked("actionToggle_colored_properties", on); }
void MainCheckToggleFilter(bool on) { CheckBlocked("actionToggle_Filter_on_properties", on); }
void MainCheckInfos(bool on) { CheckBlocked("actionInfos", on); }
void MainCheckMiniMap(bool on) { CheckBlocked("actionMiniMap", on); }
void MainCheckPad(bool on) { CheckBlocked("actionPad", on); }
// Tree view and the select mark are set with the blocked flag off, unlike the marks above.
void MainCheckTreeView(bool on) { Check("actionTree_view", on, false); }
void MainUncheckSelect() { Check("actionSelect", false, false); }

void MainSpreadSheetOn()
{
    // The early return keeps a second call from setting the flag and the mark again; the flag
    // changes before ShowSpreadSheet runs, and that same call serves both on and off.
    if (!g_mainWindow || g_spreadSheetOn) return;
    g_spreadSheetOn = 1;
    Check("actionSpreadSheet", true, false);
    g_mainWindow->ShowSpreadSheet();
}

void MainSpreadSheetOff()
{
    // Mirror of MainSpreadSheetOn: it does nothing without a window or when the sheet is already
    // off.
    if (!g_mainWindow || !g_spreadSheetOn) return;
    g_spreadSheetOn = 0;
    Check("actionSpreadSheet", false, false);
    g_mainWindow->ShowSpreadSheet();
}

void MainClusterPlotOff()
{
    // There is no window test here: the flag is cleared even without a window, and Check alone
    // skips the mark then.
    if (!g_clusterPlotOn) return;
    g_clusterPlotOn = false;
    Check("actionCluster_Plot", false, false);
}

// Only the option changes; no check mark is touched.
void MainSetFilterOn(bool on) { g_dOptions.filterOn = on; }

void SirelMain::OnCloseFilterDialog()
{
    // Filtering stays on exactly when at least one rule is left after the dialog closes, and the
    // check mark follows the same value.
    const bool rules = !g_filters.empty();
    Check("actionFilter_on_properties", rules, false);
    g_dOptions.filterOn = rules;
}

// Split mode keeps no saved state.
void MainSplitterClose() {}

void MainGraphsSelectObject(int obj)
{
    // Every open plot gets the same object number, in list order.
    if (g_mainWindow)
        for (GraphWidget* plot : g_mainWindow->plotWindows) plot->selectObject(obj);
}

void MainGraphsDeselectObject(int obj)
{
    if (g_mainWindow)
        for (GraphWidget* plot : g_mainWindow->plotWindows) plot->deSelectObject(obj);
}

void MainGraphsRefresh()
{
    if (g_mainWindow)
        for (GraphWidget* plot : g_mainWindow->plotWindows) plot->RefreshCurves();
}

void MainGraphsCloseAll()
{
    if (!g_mainWindow) return;
    // Out of the list at once: no notice may reach a window on its way out.
    const QList<GraphWidget*> plots = g_mainWindow->plotWindows;
    g_mainWindow->plotWindows.clear();
    // close() runs over the copy, so a closed notice that reaches On_plotgraph_Closed finds an
    // empty list and removes nothing.
    for (GraphWidget* plot : plots) plot->close();
}

void SirelMain::On_plotgraph_Closed(QObject* plot)
{
    // The plot is being destroyed: compared as an object, never used.
    for (int i = 0; i < plotWindows.size(); ++i)
        if (static_cast<QObject*>(plotWindows[i]) == plot) {
            // Only the first match is removed, and the return ends the loop before the shifted
            // indices could matter.
            plotWindows.removeAt(i);
            return;
        }
}

QAction* MainActionByName(const QString& name)
{
    if (!g_mainWindow) return nullptr;
    // Only shortcutActions are searched, which are the menu actions BuildRouting found visible.
    // The first action whose object name matches wins, and null means no window or no match.
    for (QAction* action : g_mainWindow->shortcutActions)
        if (action->objectName() == name) return action;
    return nullptr;
}

void MainSetToolbarIconSize(int size)
{
    if (!g_mainWindow) return;
    // toolBars also holds the three bars handled below, so their size is set here and then put
    // back to 16; the two loops must run in this order.
    for (QToolBar* bar : g_mainWindow->toolBars)
        if (bar) bar->setIconSize(QSize(size, size));
    // Bars of combos and buttons keep small icons.
    for (QToolBar* bar : {g_mainWindow->organizeToolBar, g_mainWindow->searchToolBar, g_mainWindow->dropdownsToolBar})
        if (bar) bar->setIconSize(QSize(16, 16));
}

void MainComboBoxPropSetList(const QStringList& names, int count)
{
    if (g_mainWindow) g_mainWindow->ComboBoxPropSetList(names, count);
}

void MainComboBoxDestClusterSetList(const QStringList& names, const std::vector<int>& ids)
{
    if (g_mainWindow) g_mainWindow->ComboBoxDestClusterSetList(names, ids);
}

void MainComboBoxClusterFocusSetList(const QStringList& names, const std::vector<int>& ids)
{
    if (g_mainWindow) g_mainWindow->ComboBoxClusterFocusSetList(names, ids);
}

void MainSetCurrSel(int selectionSet)
{
    if (g_mainWindow) g_mainWindow->setCurrSel(selectionSet);
}

void MainSetBinText(double binWidth)
{
    if (g_mainWindow) g_mainWindow->SetBinText(binWidth);
}

void MainDrawProp3Dshader()
{
    if (g_mainWindow) g_mainWindow->DrawProp3Dshader();
}

void MainApplyPrefsToUi()
{
    if (g_mainWindow) g_mainWindow->ApplyPrefsToUi();
}

bool MainGraphAxesQuery(QString& x, QString& y, std::vector<int>& objects, std::vector<float>& xs,
                        std::vector<float>& ys)
{
    // Short-circuit: false without a window, otherwise whatever GraphAxesQuery returns, with the
    // window itself passed as its first argument.
    return g_mainWindow && g_mainWindow->GraphAxesQuery(g_mainWindow, x, y, objects, xs, ys);
}

QImage* MainObjectImage(int obj, int width, int height, const QColor& foreground, const QColor& background)
{
    // This works without a window. The image is made with new, so the caller owns it and must
    // delete it.
    return new QImage(Pg_RenderObjectImage(obj, width, height, foreground, background));
}

void SirelMain::dockWidget_topLevelChanged(bool floating)
{
    // Docking again needs nothing here.
    if (!floating) return;
    // A normal framed window while it floats.
    dock->setWindowFlags(Qt::Window);
    // setWindowFlags hides a visible widget, so the dock has to be shown again.
    dock->show();
}

void SirelMain::dockWidget_dockLocationChanged(Qt::DockWidgetArea area)
{
    // Movable and floatable but not closable. At the top or bottom, or with no area, the title bar
    // runs vertically; in RightDockWidgetArea it stays horizontal.
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
        features |= QDockWidget::DockWidgetVerticalTitleBar;
    dock->setFeatures(features);
}
