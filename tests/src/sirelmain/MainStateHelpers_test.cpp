// What other subsystems switch in the main window: check marks, modes, the
// open plot windows, toolbars, lookups and the spreadsheet dock's placement.
#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBar>

#include <gtest/gtest.h>

#include "GraphWidget/GraphWidget.h"
#include "Object/ObjectTable.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectSelection.h"
#include "Preferences/Options.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/ComboTestSupport.h"

using MainStateHelpers = windowtest::Test;

namespace {

// Counts the window's modified-mark changes.
class ModifiedChanges : public QObject {
public:
    // Number of QEvent::ModifiedChange events seen since the filter was installed. It starts at
    // zero, so the test reads absolute counts.
    int count = 0;
    // Returns false so every event still reaches the window; the filter only counts. The test uses
    // the count to show that MainSetWindowModified touches the window only when the value differs.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ModifiedChange) ++count;
        return false;
    }
};

}  // namespace

// Each MainCheck* helper sets its action's mark to false. Only the tree view and select helpers
// may emit toggled. For all the others the spy must stay at zero, so those helpers change the mark
// without running listeners connected to toggled.
TEST_F(MainStateHelpers, CheckMarksRunToggledListenersOnlyWhereNotBlocked)
{
    // set writes the mark through the helper under test, action names the form action whose mark
    // is read back, and listenersRun tells whether exactly one toggled emission is expected.
    struct Case {
        std::function<void(bool)> set;
        const char* action;
        bool listenersRun;
    };
    // MainCheckGraph takes two flags. The first drives actionGraph and the second
    // actionHide_Graphs, so each lambda varies one flag and passes false for the other.
    const Case cases[] = {
        {MainCheck3D, "action3D", false},
        {MainCheckClusterPlot, "actionCluster_Plot", false},
        {MainCheckColoredProperties, "actionDisplay_colored_properties", false},
        {MainCheckFilterOnProperties, "actionFilter_on_properties", false},
        {MainCheckObjectViewTime, "actionObject_view_time", false},
        {[](bool on) { MainCheckGraph(on, false); }, "actionGraph", false},
        {[](bool on) { MainCheckGraph(false, on); }, "actionHide_Graphs", false},
        {MainCheckToggleColored, "actionToggle_colored_properties", false},
        {MainCheckToggleFilter, "actionToggle_Filter_on_properties", false},
        {MainCheckMiniMap, "actionMiniMap", false},
        {MainCheckPad, "actionPad", false},
        {MainCheckTreeView, "actionTree_view", true},
        {[](bool on) {
             // The select helper can only uncheck, so the lambda calls it just for false. That is
             // the only value the loop passes.
             if (!on) MainUncheckSelect();
         },
         "actionSelect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* action = Action(c.action);
        // The action is checked first so that setting false is a real change. QAction emits
        // toggled only when the state flips, so without this even the listener-running cases would
        // count zero.
        action->setChecked(true);
        // The spy is made after the pre-check, so the setChecked(true) flip is not counted.
        QSignalSpy toggled(action, &QAction::toggled);
        c.set(false);
        EXPECT_FALSE(action->isChecked());
        EXPECT_EQ(toggled.count(), c.listenersRun ? 1 : 0);
    }
    // actionInfos is not checkable: the mark is asked for, nothing else.
    QSignalSpy infos(Action("actionInfos"), &QAction::toggled);
    MainCheckInfos(true);
    // The call asks for true, and still no toggled signal is expected.
    EXPECT_EQ(infos.count(), 0);
}

TEST_F(MainStateHelpers, ModesChangeOnlyWhenTheyDiffer)
{
    // Starts from off so the first MainSpreadSheetOn is a real change and builds the sheet frame.
    g_spreadSheetOn = 0;
    MainSpreadSheetOn();
    // QPointer becomes null if the frame is deleted, so comparing it after the second call shows
    // the frame was neither rebuilt nor destroyed.
    const QPointer<QWidget> sheet = window->sheetFrame;
    MainSpreadSheetOn();
    EXPECT_NE(sheet, nullptr);
    EXPECT_EQ(window->sheetFrame, sheet.data());  // one ShowSpreadSheet
    EXPECT_EQ(g_spreadSheetOn, 1);
    EXPECT_TRUE(Action("actionSpreadSheet")->isChecked());
    // Turning the sheet off clears the flag and the mark, and drops sheetFrame to null.
    MainSpreadSheetOff();
    EXPECT_EQ(g_spreadSheetOn, 0);
    EXPECT_FALSE(Action("actionSpreadSheet")->isChecked());
    EXPECT_EQ(window->sheetFrame, nullptr);

    // Both the flag and the mark are set so that MainClusterPlotOff has something to clear in
    // each.
    g_clusterPlotOn = true;
    Action("actionCluster_Plot")->setChecked(true);
    MainClusterPlotOff();
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_FALSE(Action("actionCluster_Plot")->isChecked());

    // The filter editor's closing: the mark and the flag follow the rules.
    QAction* filter = Action("actionFilter_on_properties");
    QSignalSpy toggled(filter, &QAction::toggled);
    // With one filter present, closing the filter dialog keeps filtering on and the mark checked.
    // With none, the second close turns both off.
    g_filters.resize(1);
    window->OnCloseFilterDialog();
    EXPECT_TRUE(filter->isChecked());
    EXPECT_TRUE(g_dOptions.filterOn);
    g_filters.clear();
    window->OnCloseFilterDialog();
    EXPECT_FALSE(filter->isChecked());
    EXPECT_FALSE(g_dOptions.filterOn);
    // The mark goes from unchecked to checked and back, which is two flips. Unlike the check
    // helpers above, the dialog-close path lets toggled listeners run.
    EXPECT_EQ(toggled.count(), 2);  // listeners run
}

TEST_F(MainStateHelpers, ModifiedMarkChangesOnce)
{
    // The filter lives on the stack, so it must outlive nothing past this test body.
    ModifiedChanges changes;
    window->installEventFilter(&changes);
    // The [*] placeholder is where Qt shows the window's modified mark in the title.
    window->setWindowTitle("set.sdf[*]");
    MainSetWindowModified(true);
    MainSetWindowModified(true);
    // Two identical calls gave a single ModifiedChange, so the second call left the window alone.
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(g_setModified);
    MainSetWindowModified(false);
    // A real change back to false sends the second event and clears both the window state and
    // g_setModified.
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(g_setModified);
}

TEST_F(MainStateHelpers, ToolbarIconSizesAndActionLookup)
{
    // Only the main, advanced, plug-in and tag toolbars follow the requested size. The organize,
    // search and dropdowns toolbars keep 16x16.
    MainSetToolbarIconSize(32);
    for (QToolBar* bar : {window->Form().mainToolBar, window->Form().AdvancedToolBar, window->pluginToolBar,
                          window->tagToolBar})
        EXPECT_EQ(bar->iconSize(), QSize(32, 32)) << bar->objectName().toStdString();
    for (QToolBar* bar : {window->organizeToolBar, window->searchToolBar, window->dropdownsToolBar})
        EXPECT_EQ(bar->iconSize(), QSize(16, 16)) << bar->objectName().toStdString();

    // The lookup answers only for actions that are visible.
    EXPECT_EQ(MainActionByName("actionInfos"), nullptr);  // hidden when the window was built
    EXPECT_EQ(MainActionByName("actionSplitter"), Action("actionSplitter"));
    // Names are matched case-sensitively, so a lowercase letter finds nothing.
    EXPECT_EQ(MainActionByName("actionsplitter"), nullptr);
}

TEST_F(MainStateHelpers, ClosedPlotWindowLeavesTheList)
{
    // Six objects are allocated and counted, so the indices 3 to 5 used by the curves are in
    // range.
    ObjectTableAlloc(6);
    g_objCount = 6;
    QList<GraphWidget*> plots;
    for (int i = 0; i < 2; ++i) {
        // Each plot holds one curve over objects 3, 4 and 5, which is why the series below starts
        // at size 3.
        GraphWidget* plot = graphtest::PlotWithCurve(nullptr, {3, 4, 5});
        ASSERT_NE(plot->canvas(), nullptr);
        window->plotWindows.append(plot);
        // The destroyed signal reaches On_plotgraph_Closed, so deleting a plot removes that plot's
        // entry from plotWindows.
        QObject::connect(plot, &QObject::destroyed, window.data(), &SirelMain::On_plotgraph_Closed);
        plots << plot;
    }
    delete plots[0];
    EXPECT_EQ(window->plotWindows, QList<GraphWidget*>{plots[1]});
    // The open window hears of filtering, selections and deselections.
    plotCurve* curve = plots[1]->canvas()->curves.first();
    EXPECT_EQ(curve->unfilteredSeries.size(), 3u);
    // Marking object 5 as filtered and refreshing drops it from the curve, so the three points
    // become two.
    g_objFiltered[5] = 1;
    MainGraphsRefresh();
    EXPECT_EQ(curve->unfilteredSeries.size(), 2u);
    // Selecting 4 and 5 and then deselecting 5 must leave only object 4 marked in the remaining
    // plot.
    MainGraphsSelectObject(4);
    MainGraphsSelectObject(5);
    MainGraphsDeselectObject(5);
    EXPECT_EQ(graphtest::Marked(plots[1]), QVector<int>{4});
    window->On_plotgraph_Closed(window.data());  // not in the list: nothing
    EXPECT_EQ(window->plotWindows.size(), 1);
    // Deleting the last plot empties the list through the same destroyed connection.
    delete plots[1];
    EXPECT_TRUE(window->plotWindows.isEmpty());
}

TEST_F(MainStateHelpers, DockFloatsFramedAndTitleBarFollowsTheSide)
{
    myQDockWidget* dock = window->dock;
    // Going floating turns the dock into a framed top-level window and keeps it shown.
    window->dockWidget_topLevelChanged(true);
    EXPECT_TRUE(dock->windowFlags() & Qt::Window);
    EXPECT_FALSE(dock->isHidden());
    // At the bottom the title bar turns vertical. On the left the features drop back to exactly
    // movable plus floatable.
    window->dockWidget_dockLocationChanged(Qt::BottomDockWidgetArea);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetVerticalTitleBar);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetMovable);
    window->dockWidget_dockLocationChanged(Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

// While the window exists, each forwarder writes into it. After the window is reset, the same
// calls must do nothing, and the globals keep the values set before.
TEST_F(MainStateHelpers, ForwardersReachTheWindowAndNothingWithout)
{
    MainComboBoxPropSetList({"a", "b"}, 2);
    MainComboBoxDestClusterSetList({"g"}, {3});
    MainComboBoxClusterFocusSetList({"h"}, {4});
    MainSetCurrSel(2);
    MainSetBinText(0.5);
    EXPECT_EQ(ComboItems(window->comboBoxClusterBy), (QStringList{"a", "b"}));
    EXPECT_EQ(ComboItems(window->comboBoxDest), QStringList{"g"});
    // The second destination combo is checked through its fullList rather than its shown items.
    EXPECT_EQ(window->comboBoxDest2->fullList, QStringList{"h"});
    EXPECT_EQ(g_curSelSet, 2);
    EXPECT_EQ(window->binsEdit->text(), "0.5");
    // Destroying the window leaves the forwarders with no target for the rest of the test.
    window.reset();
    g_spreadSheetOn = 0;
    MainComboBoxPropSetList({"a"}, 1);
    MainSetCurrSel(1);
    MainSpreadSheetOn();
    MainCheckPad(true);
    EXPECT_EQ(MainActionByName("actionSplitter"), nullptr);
    // g_curSelSet stays 2 even though MainSetCurrSel(1) ran, and the spreadsheet flag stays 0
    // after MainSpreadSheetOn. Without a window these setters do nothing.
    EXPECT_EQ(g_curSelSet, 2);
    EXPECT_EQ(g_spreadSheetOn, 0);
}
