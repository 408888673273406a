// The group plot through a real main window (offscreen) on a copy of
// cdk2.sdf (rdkit-data), the axis question scripted: commands 74 "Graph per
// groups" and 75 "Hide Graphs", packing, regrouping, the camera's framing
// and Reset Preferences during a panel drag.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

namespace {

// Exact property names in cdk2.sdf; Axes looks them up with Qt::MatchExactly, so any difference in
// the text leaves that list's choice as the dialog had it.
const QString kEnergy = QStringLiteral("r_mmffld_Potential_Energy-OPLS_2005");
const QString kRms = QStringLiteral("r_mmffld_RMS_Derivative-OPLS_2005");

// The axis question answered with x and y chosen in its two lists; a rename
// then changes the chosen Y entry's text (a property gone meanwhile).
ModalScript::Answer Axes(const QString& x, const QString& y, const QString& rename = QString())
{
    ModalScript::Answer answer;
    // Captured by value because the fill runs later, when the command opens its dialog, after this
    // function has returned.
    answer.fill = [x, y, rename](QDialog* dialog) {
        QList<QListWidget*> lists;
        for (const char* name : {"listWidget_X", "listWidget_Y"})
            if (auto* list = dialog->findChild<QListWidget*>(QLatin1String(name))) lists << list;
        // If the named lists are not both found, every list widget in the dialog is used in child
        // order, the first taken as X and the second as Y.
        if (lists.size() < 2) lists = dialog->findChildren<QListWidget*>();
        // k picks the list (0 for X, 1 for Y); the bound on lists.size() means a dialog with one
        // list gets only its X choice.
        for (int k = 0; k < 2 && k < lists.size(); ++k) {
            const QList<QListWidgetItem*> items = lists[k]->findItems(k ? y : x, Qt::MatchExactly);
            // A name missing from a list is not an error: that list keeps whatever item was
            // current.
            if (!items.isEmpty()) lists[k]->setCurrentItem(items.first());
        }
        // Only the text of the chosen Y item changes, so the command reads a name such as "Gone"
        // that no object has as a property.
        if (!rename.isEmpty() && lists.size() > 1 && lists[1]->currentItem()) lists[1]->currentItem()->setText(rename);
    };
    return answer;
}

// Boxes only touching do not count: with a.maxX = 10 and b.minX = 10, 10 < 10 - 0.001 fails. Z is
// ignored.
bool Overlap(const Box3f& a, const Box3f& b)
{
    const float e = 1e-3f;
    return a.minX < b.maxX - e && b.minX < a.maxX - e && a.minY < b.maxY - e && b.minY < a.maxY - e;
}

class PlotCommands : public windowtest::Test {
protected:
    // The base SetUp runs first. ClusterSelect is saved for TearDown because tests assign it.
    // cdk2.sdf is copied into the temporary directory and must open as exactly 47 objects.
    void SetUp() override
    {
        windowtest::Test::SetUp();
        m_clusterSelect = ClusterSelect;
        LogKeywordsInit();
        g_opt.noLog = false;
        g_logSuspended = false;
        const QString file = m_dir.filePath("cdk2.sdf");
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), file));
        ASSERT_EQ(ObjectOpenFiles({file}), 47);
        ModalScript::ClearShown();
        // m_view owns the port and g_port points at it, so TearDown must drop the port only after
        // the base TearDown.
        m_view = std::make_unique<PortClass>(47, 10, 20, 600, 400, nullptr);
        g_port = m_view.get();
    }
    void TearDown() override
    {
        ClusterSelect = m_clusterSelect;
        windowtest::Test::TearDown();
        m_view.reset();
    }

    void Run(const char* name) { Action(name)->trigger(); }
    bool Checked(const char* name) const { return Action(name)->isChecked(); }
    GroupPlot& Plot() const { return *m_view->groupPlot; }
    // The plot of the two numeric properties, its panels at rest.
    void ShowEnergyAndRms()
    {
        ModalScript::Queue(Axes(kEnergy, kRms));
        Run("actionGraph");
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failure here.
        ASSERT_TRUE(g_port->groupPlotShown);
        // Brings every panel to the end of its animation, so positions and boxes read afterwards
        // are final.
        GroupPlotRestorePanels();
    }

    // Groups with a negative memberCount count as deleted, and groups with a parent are nested.
    // Both are left out, so only live top-level groups are returned.
    static std::vector<ClusterClass*> TopGroups()
    {
        std::vector<ClusterClass*> out;
        for (int id = 0; id < ClusterCountedGroups(); ++id) {
            ClusterClass* g = ClusterGroupAt(id);
            if (g && g->memberCount >= 0 && g->parentId < 0) out.push_back(g);
        }
        return out;
    }
    // Regular groups of two members or more (every cdk2 object has both values).
    static std::set<int> GroupsOfTwo()
    {
        // Super groups are excluded even with two or more members.
        std::set<int> ids;
        for (const ClusterClass* g : TopGroups())
            if (!g->isSuper && g->memberCount >= 2) ids.insert(g->id);
        return ids;
    }
    // Expects no top-level group (content or title) on another group's
    // panel; the number of panels checked.
    static int ExpectPanelsUncovered()
    {
        // The returned count lets callers check that the loop actually compared panels, rather
        // than passing because no panel was found.
        const std::vector<ClusterClass*> groups = TopGroups();
        int checked = 0;
        for (const ClusterClass* owner : groups) {
            const Box3f panel = GroupPlotPanelBox(owner->id);
            if (panel.IsEmpty()) continue;
            ++checked;
            for (const ClusterClass* g : groups) {
                if (g == owner) continue;
                // Content and title boxes are relative to the group, so both are moved by its
                // position before the test.
                Box3f footprint = g->contentBox.Translated(g->position);
                if (!g->titleBox.IsEmpty()) BoxUnion(footprint, g->titleBox.Translated(g->position));
                EXPECT_FALSE(Overlap(footprint, panel)) << g->FullName().toStdString() << " on the panel of "
                                                        << owner->FullName().toStdString();
            }
        }
        return checked;
    }
    static std::set<int> GroupsWithPanels()
    {
        std::set<int> ids;
        // Unlike GroupsOfTwo, this scans every counted id, nested groups included, so a panel on
        // any other group makes the set comparison fail.
        for (int id = 0; id < ClusterCountedGroups(); ++id)
            if (!GroupPlotPanelBox(id).IsEmpty()) ids.insert(id);
        return ids;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PortClass> m_view;
    int m_clusterSelect = -1;
};

}  // namespace

TEST_F(PlotCommands, GraphPerGroupsGivesEveryGroupOfTwoAPanelAndClosesAgain)
{
    ModalScript::Queue(Axes(kEnergy, kRms));
    Run("actionGraph");
    EXPECT_TRUE(Checked("actionGraph"));
    EXPECT_TRUE(g_groupPlotOn);
    EXPECT_TRUE(g_port->groupPlotShown);
    // The 47 cdk2 objects, grouped as loaded, give ten regular top-level groups of two or more
    // members.
    EXPECT_EQ(GroupsOfTwo().size(), 10u);
    EXPECT_EQ(GroupsWithPanels(), GroupsOfTwo());
    EXPECT_EQ(g_dOptions.plotXProperty, kEnergy);
    EXPECT_EQ(g_dOptions.plotYProperty, kRms);
    for (const GroupPlotPanel& p : Plot().panels) {
        EXPECT_EQ(p.xName, kEnergy);
        // Panel size equals group size only because every cdk2 object has both properties.
        EXPECT_EQ(int(p.members.size()), ClusterGroupAt(p.groupIndex)->memberCount);
    }

    // Again: no question, the panels fly away, and then there are none.
    Run("actionGraph");
    // The answer queued above was used by the first run, so an empty queue after this run shows
    // the second trigger asked nothing.
    EXPECT_EQ(ModalScript::Pending(), 0);
    EXPECT_FALSE(Checked("actionGraph"));
    EXPECT_FALSE(g_groupPlotOn);
    EXPECT_FALSE(g_port->groupPlotShown);
    // Just after closing, a panel is either already hidden or still animating toward fade 1, the
    // hidden end.
    for (const GroupPlotPanel& p : Plot().panels) EXPECT_TRUE(p.hidden || (p.animating && p.fade == 1));
    GroupPlotRestorePanels();
    for (const GroupPlotPanel& p : Plot().panels) EXPECT_TRUE(p.hidden);
    EXPECT_TRUE(GroupPlotPanelPoints(0).empty());
}

TEST_F(PlotCommands, APropertyGoneBeforeThePlotIsMadeLeavesItOffAndUnchecked)
{
    ModalScript::Queue(Axes(kEnergy, kRms, "Gone"));
    Run("actionGraph");
    EXPECT_FALSE(Checked("actionGraph"));
    EXPECT_FALSE(g_groupPlotOn);
    EXPECT_FALSE(g_port->groupPlotShown);
    EXPECT_TRUE(Plot().panels.empty());
    // Called directly with the unknown name, the show call fails and still creates no panels.
    EXPECT_FALSE(GroupPlotShow(kEnergy, "Gone", 0, 0));
    EXPECT_TRUE(Plot().panels.empty());

    // A cancelled question too.
    ModalScript::QueueCancel();
    // A cancelled dialog must also leave the command unchecked.
    Run("actionGraph");
    EXPECT_FALSE(Checked("actionGraph"));
    EXPECT_FALSE(g_port->groupPlotShown);
}

TEST_F(PlotCommands, HideGraphsHidesAndShowsThePanelsAndIsUncheckedWithoutAPlot)
{
    // With no plot shown, the hide command refuses to stay checked.
    Run("actionHide_Graphs");
    EXPECT_FALSE(Checked("actionHide_Graphs"));
    ShowEnergyAndRms();

    Run("actionHide_Graphs");
    EXPECT_TRUE(Checked("actionHide_Graphs"));
    EXPECT_TRUE(g_port->groupPlotsHidden);
    // The bounds are already empty while the panels are still fading, so hidden panels no longer
    // count for framing.
    EXPECT_TRUE(GroupPlotBounds().IsEmpty());
    for (const GroupPlotPanel& p : Plot().panels) EXPECT_TRUE(p.animating && p.fade == 1);
    GroupPlotRestorePanels();
    for (const GroupPlotPanel& p : Plot().panels) EXPECT_TRUE(p.hidden);

    Run("actionHide_Graphs");
    EXPECT_FALSE(Checked("actionHide_Graphs"));
    EXPECT_FALSE(g_port->groupPlotsHidden);
    // Unhiding starts each panel's animation toward fade 0, the shown end; after RestorePanels the
    // alpha is fully 1.
    for (const GroupPlotPanel& p : Plot().panels) EXPECT_TRUE(p.animating && p.fade == 0);
    GroupPlotRestorePanels();
    for (const GroupPlotPanel& p : Plot().panels) {
        EXPECT_FALSE(p.hidden);
        EXPECT_EQ(p.alpha, 1);
    }
    EXPECT_FALSE(GroupPlotBounds().IsEmpty());

    // Closed, the command has nothing to hide.
    Run("actionGraph");
    Run("actionHide_Graphs");
    EXPECT_FALSE(Checked("actionHide_Graphs"));
}

TEST_F(PlotCommands, ReorganizingWithThePlotOnLeavesNoGroupOnAnotherGroupsPanel)
{
    for (int placement : {0, 1, 2}) {
        SCOPED_TRACE(placement);
        // Each placement starts from a closed plot, so panels are rebuilt with that placement.
        GroupPlotClose();
        g_dOptions.graphPlacement = placement;
        ShowEnergyAndRms();
        // Without group animation, the reorganize leaves groups at their final places before the
        // check.
        g_dOptions.noGroupAnim = true;
        Run("actionReorganize_Clusters");
        GroupPlotDraw(g_port);  // the frame's plot pass: panels follow their groups
        const int checked = ExpectPanelsUncovered();
        EXPECT_EQ(checked, 10);
        g_dOptions.noGroupAnim = false;
    }
}

TEST_F(PlotCommands, ARegroupingGivesEveryNewGroupOfTwoItsPanel)
{
    ShowEnergyAndRms();
    // Values 0 to 4: for example o = 6 gives "0" (o % 3 == 0), o = 7 gives "2" and o = 5 gives "0"
    // (5 % 5).
    for (int o = 0; o < g_objCount; ++o) g_objAttribs[size_t(o)]["Third"] = QString::number(o % 3 == 0 ? 0 : o % 5);
    PropListRebuild();
    ObjectRecluster("Third", 1);
    const std::set<int> groups = GroupsOfTwo();
    EXPECT_GE(groups.size(), 3u);
    EXPECT_EQ(GroupsWithPanels(), groups);
    for (int id : groups) {
        const GroupPlotPanel* p = Plot().PanelOfGroup(id);
        ASSERT_NE(p, nullptr);
        std::vector<int> members;
        const ClusterClass* g = ClusterGroupAt(id);
        // Members are listed in slot order from 0 to lastSlot, skipping empty slots (-1); the
        // panel must hold them in that same order.
        for (int s = 0; s <= g->lastSlot; ++s)
            if (g->slotObject[size_t(s)] >= 0) members.push_back(g->slotObject[size_t(s)]);
        EXPECT_EQ(p->members, members) << id;
    }
}

// A regrouping with the plot on packs the new groups around their new
// panels: to another property, and back to the base grouping's home groups.
TEST_F(PlotCommands, ARegroupingWithThePlotOnLeavesNoGroupOnAnotherGroupsPanel)
{
    ShowEnergyAndRms();
    // o % 7 gives seven values, for groupings different from the loaded one.
    for (int o = 0; o < g_objCount; ++o) g_objAttribs[size_t(o)]["Third"] = QString::number(o % 7);
    PropListRebuild();
    g_dOptions.noGroupAnim = true;
    // Saved so the loop's second pass goes back to the grouping the file loaded with.
    const QString base = g_groupByProperty;
    for (const QString& property : {QStringLiteral("Third"), base}) {
        SCOPED_TRACE(property.toStdString());
        ObjectRecluster(property, 1);
        GroupPlotRestorePanels();
        GroupPlotDraw(g_port);  // the frame's plot pass: panels follow their groups
        const int checked = ExpectPanelsUncovered();
        // Equality means every group of two has a panel, and no panel sits under another group.
        EXPECT_EQ(size_t(checked), GroupsOfTwo().size());
        EXPECT_GE(checked, 3);
    }
    g_dOptions.noGroupAnim = false;
}

TEST_F(PlotCommands, ZoomOutFramesThePanelsAndZoomOnAGroupFramesItsPanel)
{
    // Inclusive containment on x and y only.
    auto contains = [](const Box3f& outer, const Box3f& inner) {
        return outer.minX <= inner.minX && inner.maxX <= outer.maxX && outer.minY <= inner.minY &&
               inner.maxY <= outer.maxY;
    };
    g_dOptions.graphPlacement = 1;  // panels right of their groups: the rightmost one sticks out
    ShowEnergyAndRms();
    // Switching the plot off and invalidating the cached bounds gives the bounds of the groups
    // alone, for comparison.
    g_groupPlotOn = false;
    g_sceneBoundsValid = false;
    const Box3f groupsOnly = ClusterSceneBounds();
    g_groupPlotOn = true;
    g_sceneBoundsValid = false;
    Run("actionZoom_In_Out");
    // The zoom command only files a fit request; the camera moves when CameraFitView handles it.
    ASSERT_EQ(g_camera.fitRequest, 1);
    CameraFitView(true, true);  // what the next frame does with the request
    const Box3f panels = GroupPlotBounds();
    const Box3f scene = ClusterSceneBounds();
    ASSERT_FALSE(panels.IsEmpty());
    // With placement 1, at least one panel extends past the groups' bounds, so this shows the fit
    // counted the panels.
    EXPECT_FALSE(contains(groupsOnly, panels));
    EXPECT_TRUE(contains(scene, panels));
    EXPECT_TRUE(contains(scene, groupsOnly));
    EXPECT_FLOAT_EQ(g_camera.center.x, scene.CentreX());
    EXPECT_FLOAT_EQ(g_camera.center.y, (scene.minY + scene.maxY) / 2);

    // The group with the lowest id among the groups of two.
    const ClusterClass* g = ClusterGroupAt(*GroupsOfTwo().begin());
    ClusterSelect = g->id;
    Run("actionZoom_on_current_cluster");
    // The expected frame: the group's content, label and handle boxes in its own coordinates,
    // moved to its position, then joined with its panel.
    Box3f box = g->contentBox;
    BoxUnion(box, g->labelBox);
    BoxUnion(box, g->handleBox);
    box = box.Translated(g->position);
    const Box3f panel = GroupPlotPanelBox(g->id);
    EXPECT_GT(panel.maxX, box.maxX);
    BoxUnion(box, panel);
    EXPECT_FLOAT_EQ(g_camera.center.x, box.CentreX());
    EXPECT_FLOAT_EQ(g_camera.center.y, (box.minY + box.maxY) / 2);
}

TEST_F(PlotCommands, ResetPreferencesDuringAPanelDragEndsIt)
{
    ShowEnergyAndRms();
    GroupPlotPanel& p = Plot().panels[0];
    // A drag with Shift held, started with the mouse at the origin.
    g_mouse.shift = 1;
    g_mouseWorld = Vec3f(0, 0, 0);
    GroupPlotDragStart(0);
    const Vec3f before = p.position;
    g_mouseWorld = Vec3f(5, 5, 0);
    GroupPlotDraw(g_port);
    // The next draw pass moves the panel by the mouse's change, here (5, 5).
    EXPECT_NEAR(p.position.x, before.x + 5, 1e-4);
    EXPECT_NEAR(p.position.y, before.y + 5, 1e-4);

    // Two message boxes come in order: OK confirms the reset, and Cancel declines resetting the
    // shortcuts.
    ModalScript::QueueButton(QMessageBox::Ok);      // reset
    ModalScript::QueueButton(QMessageBox::Cancel);  // the shortcuts stay
    window->ResetPrefs();
    const Vec3f after = p.position;
    g_mouseWorld = Vec3f(40, 40, 0);
    GroupPlotDraw(g_port);
    // After the reset, a further mouse move to (40, 40) leaves the panel where it was, so the drag
    // has ended.
    EXPECT_EQ(p.position, after);
}
