// The group tree dock over real groups of a small fixture: the model's
// contract, its rows and colours, the context menu's choice of groups, the
// drop target from the tree, and the dock's life with the window.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTest>

#include "GroupTree/GroupTree.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/SettingsTestSupport.h"

namespace {

// Counts the model tester's complaints.
int g_testerFailures = 0;
QtMessageHandler g_previousHandler = nullptr;
// Counts any message containing "FAIL!", the text the model tester's complaints are matched on
// here. Every other message goes to the handler that was installed before.
void CountFailures(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("FAIL!")) ++g_testerFailures;
    else if (g_previousHandler) g_previousHandler(type, context, message);
}

// Saves the globals the tests change: the destination group's property and index, and the four
// pick indices. It enables scripted modal answers and starts a twelve-object table. TearDown
// closes the tree while the window still exists, then restores everything.
class GroupTree : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        m_savedDest = g_destGroupProperty;
        m_savedDestIndex = g_destGroupIndex;
        m_savedPicks = {SclusterSelect, ClusterSelect, ClusterDrop, ClusterNameSelect};
        ModalScript::Enable();
        clustertest::Start(12);
    }
    void TearDown() override
    {
        GroupTreeClose();
        window.reset();
        ModalScript::Disable();
        // Settings written during the test are dropped.
        settingstest::ClearStore();
        g_destGroupProperty = m_savedDest;
        g_destGroupIndex = m_savedDestIndex;
        SclusterSelect = m_savedPicks[0];
        ClusterSelect = m_savedPicks[1];
        ClusterDrop = m_savedPicks[2];
        ClusterNameSelect = m_savedPicks[3];
        objtest::Test::TearDown();
    }
    void OpenWindow()
    {
        window.reset(new SirelMain);
        window->resize(900, 700);
        window->show();
    }
    // A, B, C regular; S a super group holding X, Y, Z.
    void Fixture()
    {
        a = objtest::Group("A", {0, 1});
        b = objtest::Group("B", {2});
        c = objtest::Group("C", {3, 4, 5});
        s = objtest::Group("S", {}, true);
        x = objtest::Group("X", {6});
        y = objtest::Group("Y", {7});
        z = objtest::Group("Z", {8});
        // The sub-groups are added as Z, X, Y, so the model's order differs from the view's sorted
        // order, which RowsShowTheGroupsTheirCountsAndColours relies on. ClusterAdd returns 0 for
        // each.
        for (ClusterClass* sub : {z, x, y}) ASSERT_EQ(ClusterAdd(sub->id, s->id), 0);
    }
    // The proxy index of a group's row, column 0.
    QModelIndex Row(const ClusterClass* g) const
    {
        // A depth-first search over the proxy, mapping each row back to the source, that returns
        // the first row for g or an invalid index. std::function lets the lambda call itself.
        QSortFilterProxyModel* proxy = g_groupTreeView->proxy;
        std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
            for (int r = 0; r < proxy->rowCount(parent); ++r) {
                const QModelIndex i = proxy->index(r, 0, parent);
                if (TreeModel::GroupOf(proxy->mapToSource(i)) == g) return i;
                const QModelIndex inner = find(i);
                if (inner.isValid()) return inner;
            }
            return QModelIndex();
        };
        return find(QModelIndex());
    }
    // Only the direct children of parent, in the proxy's sorted order.
    QStringList Names(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList out;
        QSortFilterProxyModel* proxy = g_groupTreeView->proxy;
        for (int r = 0; r < proxy->rowCount(parent); ++r) out << proxy->index(r, 0, parent).data().toString();
        return out;
    }
    void Click(const ClusterClass* g)
    {
        // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on it.
        g_groupTreeView->scrollTo(Row(g));
        QTest::mouseClick(g_groupTreeView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          g_groupTreeView->visualRect(Row(g)).center());
    }
    // Selects whole rows without changing the clicked row.
    void SelectRows(const std::vector<const ClusterClass*>& groups)
    {
        g_groupTreeView->selectionModel()->clearSelection();
        for (const ClusterClass* g : groups)
            g_groupTreeView->selectionModel()->select(Row(g), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Menu(const ClusterClass* on, const char* command)
    {
        // Expanding makes sub-group rows visible, so their rectangles are valid. A null command
        // queues nothing, so the caller can queue the menu choice and later answers itself.
        g_groupTreeView->expandAll();
        if (command) ModalScript::QueueText(command);
        g_groupTreeView->showContextMenu(g_groupTreeView->visualRect(Row(on)).center());
    }
    static int Failures(TreeModel* model)
    {
        g_testerFailures = 0;
        g_previousHandler = qInstallMessageHandler(CountFailures);
        {
            // The tester lives only in this scope: it watches the model during Rebuild and is gone
            // before the previous handler returns.
            QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
            model->Rebuild();
        }
        qInstallMessageHandler(g_previousHandler);
        return g_testerFailures;
    }

    QScopedPointer<SirelMain> window;
    ClusterClass *a = nullptr, *b = nullptr, *c = nullptr, *s = nullptr, *x = nullptr, *y = nullptr, *z = nullptr;

private:
    QString m_savedDest;
    int m_savedDestIndex = -1;
    std::vector<int> m_savedPicks;
};

}  // namespace

// An empty model has no rows. The fixture gives four top rows, A, B, C and S, with X, Y and Z
// under S. Groups all marked deleted (-1 members) give no rows and an invalid index. With 3,000
// groups there are 2,997 top rows, since three sit under S.
TEST_F(GroupTree, TheModelKeepsTheItemModelContract)
{
    {
        SCOPED_TRACE("no group");
        TreeModel model;
        EXPECT_EQ(Failures(&model), 0);
        EXPECT_EQ(model.rowCount(), 0) << "no counted row without an index";
    }
    Fixture();
    {
        SCOPED_TRACE("a super group with sub-groups");
        TreeModel model;
        EXPECT_EQ(Failures(&model), 0);
        EXPECT_EQ(model.rowCount(), 4);
    }
    {
        SCOPED_TRACE("only deleted groups");
        for (int id = 0; id < g_clusterCount; ++id) clustertest::G(id)->memberCount = -1;
        TreeModel model;
        model.Rebuild();
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_FALSE(model.index(0, 0).isValid());
        // Member counts are reset to 0 rather than to the fixture's own; the later cases only
        // count rows.
        for (int id = 0; id < g_clusterCount; ++id) clustertest::G(id)->memberCount = 0;
    }
    {
        SCOPED_TRACE("3,000 groups");
        while (g_clusterCount < 3000) ClusterNew(false, false, false);
        TreeModel model;
        EXPECT_EQ(Failures(&model), 0);
        EXPECT_EQ(model.rowCount(), 3000 - 3);
    }
}

// Exactly 3,000 groups open the tree with no popup. One more group brings the popup and leaves the
// option, model and dock unset.
TEST_F(GroupTree, ATreeOpensUpTo3000Groups)
{
    OpenWindow();
    while (g_clusterCount < 3000) ClusterNew(false, false, false);
    ModalScript::ClearShown();
    GroupTreeShow(window.data());
    EXPECT_EQ(g_dOptions.treeShown, 1);
    ASSERT_NE(g_groupTreeModel, nullptr);
    EXPECT_EQ(g_groupTreeModel->rowCount(), 3000);
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    GroupTreeClose();
    EXPECT_EQ(g_dOptions.treeShown, 0);
    EXPECT_EQ(g_groupTreeModel, nullptr);

    ClusterNew(false, false, false);
    GroupTreeShow(window.data());
    EXPECT_EQ(objtest::Popups(), QStringList{"Too many Groups to display tree/2"});
    EXPECT_EQ(g_dOptions.treeShown, 0);
    EXPECT_EQ(g_groupTreeModel, nullptr);
    EXPECT_EQ(g_groupTreeDock, nullptr);
}

TEST_F(GroupTree, RowsShowTheGroupsTheirCountsAndColours)
{
    Fixture();
    // The unnamed group's row reads No_Info.
    objtest::Group("", {9});  // a group without a name reads as in the scene
    c->selectedCount = 2;
    c->filteredCount = 1;
    OpenWindow();
    GroupTreeShow(window.data());
    ASSERT_NE(g_groupTreeView, nullptr);
    EXPECT_TRUE(window->findChildren<mydock*>().contains(g_groupTreeDock));
    EXPECT_EQ(window->dockWidgetArea(g_groupTreeDock), Qt::LeftDockWidgetArea);
    const QAbstractItemModel* m = g_groupTreeView->model();
    QStringList headers;
    for (int col = 0; col < 5; ++col) headers << m->headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Title", "#", "Sel", "Fil", ""}));
    EXPECT_EQ(Names(), (QStringList{"A", "B", "C", "No_Info", "S"}));
    // The model lists the sub-groups in the super group's order; the view sorts.
    const QModelIndex super = g_groupTreeView->proxy->mapToSource(Row(s));
    QStringList subs;
    for (int r = 0; r < g_groupTreeModel->rowCount(super); ++r)
        subs << g_groupTreeModel->index(r, 0, super).data().toString();
    // The source model lists S's sub-groups in the order they were added to S, Z, X, Y.
    EXPECT_EQ(subs, (QStringList{"Z", "X", "Y"}));
    EXPECT_EQ(Names(Row(s)), (QStringList{"X", "Y", "Z"}));
    EXPECT_EQ(Row(s).siblingAtColumn(1).data().toInt(), 3);
    EXPECT_EQ(Row(c).siblingAtColumn(1).data().toInt(), 3);
    EXPECT_EQ(Row(c).siblingAtColumn(2).data().toInt(), 2);
    EXPECT_EQ(Row(c).siblingAtColumn(3).data().toInt(), 1);
    EXPECT_EQ(Row(x).parent(), Row(s));

    // The destination group: white on black; a done group: green.
    g_destGroupProperty = g_groupByProperty;
    g_destGroupIndex = b->id;
    a->done = 1;
    EXPECT_EQ(Row(b).data(Qt::BackgroundRole).value<QBrush>(), QBrush(Qt::black));
    EXPECT_EQ(Row(b).data(Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::white));
    EXPECT_EQ(Row(a).data(Qt::BackgroundRole).value<QBrush>(), QBrush(Qt::green));
    EXPECT_FALSE(Row(a).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(Row(c).data(Qt::BackgroundRole).isValid());
    g_destGroupProperty = "another";
    EXPECT_FALSE(Row(b).data(Qt::BackgroundRole).isValid());

    // The current row follows the scene; -1 leaves none.
    GroupTreeSelectGroup(y->id);
    EXPECT_EQ(g_groupTreeView->currentIndex(), Row(y));
    GroupTreeSelectGroup(-1);
    EXPECT_FALSE(g_groupTreeView->currentIndex().isValid());
    GroupTreeSelectGroup(g_clusterCount);
    EXPECT_FALSE(g_groupTreeView->currentIndex().isValid());
}

TEST_F(GroupTree, AHiddenRowTakesAClickAndShowMakesItVisibleInOneStep)
{
    Fixture();
    b->SetHidden(true, false);
    OpenWindow();
    GroupTreeShow(window.data());
    const QModelIndex row = Row(b);
    // A hidden row is selectable only, not enabled or editable, yet the click below still records
    // it as clickedIndex.
    EXPECT_EQ(row.flags(), Qt::ItemIsSelectable);
    EXPECT_EQ(Row(a).flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    Click(b);
    EXPECT_EQ(g_groupTreeView->clickedIndex, row);
    clustertest::Mark();
    Menu(b, "Show");
    EXPECT_FALSE(b->hidden);
    EXPECT_EQ(clustertest::UndoEntries().size(), 1);
    EXPECT_FALSE(clustertest::Records().isEmpty());
    // Row(b) is looked up again, because the saved index comes from before the rebuild.
    EXPECT_EQ(Row(b).flags() & Qt::ItemIsEnabled, Qt::ItemIsEnabled) << "the tree was rebuilt";
}

// Each case gives the selected rows, the clicked row, the row under the menu and the groups
// expected hidden. A click inside the selection acts on the whole selection, a click outside it on
// the clicked row, and no click on the menu row.
TEST_F(GroupTree, MenuCommandsActOnTheSelectionTheClickedRowOrTheMenuRow)
{
    Fixture();
    OpenWindow();
    const std::vector<std::tuple<const char*, std::vector<ClusterClass*>, ClusterClass*, ClusterClass*,
                                 std::vector<ClusterClass*>>>
        table = {
            {"clicked among the selected: all of them", {a, c}, a, b, {a, c}},
            {"clicked outside the selection: the clicked row", {a, c}, b, a, {b}},
            {"no click: the menu row", {a, c}, nullptr, y, {y}},
        };
    for (const auto& t : table) {
        SCOPED_TRACE(std::get<0>(t));
        for (ClusterClass* g : {a, b, c, x, y, z}) g->SetHidden(false, false);
        // Reopening the tree gives a fresh view with no clicked row left from the previous case.
        GroupTreeClose();
        GroupTreeShow(window.data());
        g_groupTreeView->expandAll();
        if (ClusterClass* clicked = std::get<2>(t)) Click(clicked);
        SelectRows(std::vector<const ClusterClass*>(std::get<1>(t).begin(), std::get<1>(t).end()));
        clustertest::Mark();
        Menu(std::get<3>(t), "Hide");
        auto hidden = [&] {
            std::vector<ClusterClass*> out;
            for (ClusterClass* g : {a, b, c, x, y, z})
                if (g->hidden) out.push_back(g);
            return out;
        };
        EXPECT_EQ(hidden(), std::get<4>(t));
        // The rows hidden together are one undo step, and so are the rows
        // shown together.
        EXPECT_EQ(clustertest::UndoEntries().size(), 1);
        UndoGroupUndo();
        EXPECT_TRUE(hidden().empty());
        UndoGroupRedo();
        g_groupTreeView->expandAll();
        // The click and selection are made again before Show, so the same rule picks the same
        // rows.
        if (ClusterClass* clicked = std::get<2>(t)) Click(clicked);
        SelectRows(std::vector<const ClusterClass*>(std::get<1>(t).begin(), std::get<1>(t).end()));
        Menu(std::get<3>(t), "Show");
        EXPECT_TRUE(hidden().empty());
        // Hide is back after the redo, so Hide and Show make two entries, and undoing Show hides
        // exactly the same groups again.
        EXPECT_EQ(clustertest::UndoEntries().size(), 2);
        UndoGroupUndo();
        EXPECT_EQ(hidden(), std::get<4>(t));
    }
}

// With c clicked inside the selection {A, C, X}, Rename asks once for each selected group, in row
// order. Each prompt is prefilled with the current name, even though the menu opens over B.
TEST_F(GroupTree, RenameWithThreeSelectedAsksThreeTimes)
{
    Fixture();
    OpenWindow();
    GroupTreeShow(window.data());
    g_groupTreeView->expandAll();
    Click(c);
    SelectRows({a, c, x});
    ModalScript::ClearShown();
    // Answers are used in queue order: first the menu choice, then one name per prompt.
    ModalScript::QueueText("Rename");  // the menu's choice first
    ModalScript::QueueText("A2");
    ModalScript::QueueText("C2");
    ModalScript::QueueText("X2");
    Menu(b, nullptr);
    QStringList prompts;
    for (const ModalScript::Shown& shown : ModalScript::ShownLog())
        if (shown.kind == ModalScript::Kind::Text) prompts << shown.defaultText;
    EXPECT_EQ(prompts, (QStringList{"A", "C", "X"}));
    EXPECT_EQ(a->shortName, "A2");
    EXPECT_EQ(c->shortName, "C2");
    EXPECT_EQ(x->shortName, "X2");
}

// A hover over a regular group or a sub-group sets both the drop target and the cluster to that
// group. Over a super group it sets the drop target and the super pick. Over a hidden group all
// three become -1. The name pick becomes -1 in every case.
TEST_F(GroupTree, AReleaseOverTheTreeSetsTheDropTarget)
{
    Fixture();
    b->SetHidden(true, false);
    OpenWindow();
    GroupTreeShow(window.data());
    g_groupTreeView->expandAll();
    auto over = [&](const ClusterClass* g) {
        return g_groupTreeView->viewport()->mapToGlobal(g_groupTreeView->visualRect(Row(g)).center());
    };
    struct Case {
        const char* name;
        const ClusterClass* g;
        int drop, cluster, super;
    };
    const Case cases[] = {
        {"a regular group", c, c->id, c->id, -1},
        {"a hidden group", b, -1, -1, -1},
        {"a super group", s, s->id, -1, s->id},
        {"a sub-group", x, x->id, x->id, -1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Setting 77 beforehand shows that every case writes each value.
        ClusterDrop = ClusterSelect = SclusterSelect = ClusterNameSelect = 77;
        GroupTreeHover(over(t.g));
        EXPECT_EQ(ClusterDrop, t.drop);
        EXPECT_EQ(ClusterSelect, t.cluster);
        EXPECT_EQ(SclusterSelect, t.super);
        EXPECT_EQ(ClusterNameSelect, -1);
    }
    // Outside the tree nothing changes.
    ClusterDrop = 77;
    GroupTreeHover(g_groupTreeView->viewport()->mapToGlobal(QPoint(-50, -50)));
    EXPECT_EQ(ClusterDrop, 77);
}

// The dock's close button unchecks the action but keeps the option, the model and the dock, only
// hiding it. Checking again leaves one dock, one view and a new model. A third trigger closes
// everything and removes the dock.
TEST_F(GroupTree, TheCloseButtonKeepsTheTreeAndCheckingAgainLeavesOne)
{
    Fixture();
    OpenWindow();
    QAction* action = window->Form().action("actionTree_view");
    action->trigger();
    ASSERT_TRUE(action->isChecked());
    ASSERT_NE(g_groupTreeDock, nullptr);
    QPointer<TreeModel> firstModel = g_groupTreeModel;
    g_groupTreeDock->close();
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(g_dOptions.treeShown, 1);
    EXPECT_EQ(g_groupTreeModel, firstModel.data());
    EXPECT_FALSE(g_groupTreeDock->isVisible());

    action->trigger();
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(window->findChildren<mydock*>().size(), 1);
    EXPECT_EQ(window->findChildren<myTreeView*>().size(), 1);
    // The QPointer becomes null when the first model is deleted, so reopening frees the old model
    // instead of keeping two.
    EXPECT_TRUE(firstModel.isNull()) << "one model";
    EXPECT_TRUE(g_groupTreeDock->isVisible());

    action->trigger();
    EXPECT_EQ(g_groupTreeDock, nullptr);
    EXPECT_EQ(g_groupTreeView, nullptr);
    EXPECT_EQ(g_dOptions.treeShown, 0);
    EXPECT_TRUE(window->findChildren<mydock*>().isEmpty());
}

// With the tree open and every row selected, each regrouping, undo or deletion is followed by
// grab(). grab() paints the view, so any row still pointing at a freed group would be read during
// painting.
TEST_F(GroupTree, RegroupingUndoAndDeletionWithTheTreeOpenReadNoFreedGroup)
{
    Fixture();
    for (int obj = 0; obj < 12; ++obj) g_objAttribs[size_t(obj)]["Kind"] = obj % 2 ? "odd" : "even";
    OpenWindow();
    GroupTreeShow(window.data());
    g_groupTreeView->expandAll();
    g_groupTreeView->selectAll();
    g_groupTreeView->grab();

    // Regrouping by Kind replaces the groups with even and odd.
    ObjectRecluster("Kind", 0);
    g_groupTreeView->expandAll();
    g_groupTreeView->grab();
    EXPECT_EQ(Names(), (QStringList{"even", "odd"}));

    const int id = ClusterNew(false, true, true);
    g_groupTreeView->selectAll();
    g_groupTreeView->grab();
    EXPECT_EQ(Names().size(), 3);
    UndoGroupUndo();
    g_groupTreeView->grab();
    // Undoing the new group marks it deleted with -1 members and removes its row.
    EXPECT_EQ(clustertest::G(id)->memberCount, -1);
    EXPECT_EQ(Names(), (QStringList{"even", "odd"}));

    g_groupTreeView->selectAll();
    ClusterDeleteAll();
    // MouseEntered runs before the paint, so the check covers that path too once no groups are
    // left.
    myTreeView::MouseEntered();
    g_groupTreeView->grab();
    EXPECT_TRUE(Names().isEmpty());
}
