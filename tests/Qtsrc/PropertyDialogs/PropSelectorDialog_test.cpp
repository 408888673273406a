// The property selector: moves between the two trees (groups made, merged,
// moved once, items at the top), the expanded state and the empty groups at
// OK, the list form, and the main window's command on the property list.
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTree.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/WindowFixture.h"

namespace {

// G1 {a, b hidden, c}, G2 {d, e hidden}, Properties {f}.
std::unique_ptr<PropTreeItem> Tree()
{
    auto root = std::make_unique<PropTreeItem>(QVector<QVariant>{"Title", "isgroup", "isshown"});
    const struct {
        const char* group;
        std::vector<std::pair<const char*, int>> leaves;
    } groups[] = {{"G1", {{"a", 1}, {"b", 0}, {"c", 1}}}, {"G2", {{"d", 0}, {"e", 0}}}, {"Properties", {{"f", 1}}}};
    for (const auto& g : groups) {
        PropTreeItem* group = root->appendChild({g.group, true, true});
        for (const auto& leaf : g.leaves) group->appendChild({leaf.first, false, leaf.second});
    }
    return root;
}

// "G1(c,a,b) G2(d,e)": titles with the children in row order.
QString ShapeText(const PropTreeItem* item)
{
    QStringList parts;
    for (const PropTreeItem* child : item->children())
        parts << (child->childCount() || child->isGroup() ? child->title() + "(" + ShapeText(child) + ")"
                                                          : child->title());
    return parts.join(item->parent() ? "," : " ");
}
std::string Shape(const PropTreeItem* item) { return ShapeText(item).toStdString(); }

// The first item of that title, depth first; "leaf:" + title for the first
// item without children.
QModelIndex Find(const QAbstractItemModel* model, const QString& title, const QModelIndex& parent = QModelIndex())
{
    const bool leaf = title.startsWith("leaf:");
    const QString name = leaf ? title.mid(5) : title;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name && (!leaf || model->rowCount(index) == 0)) return index;
        const QModelIndex below = Find(model, title, index);
        if (below.isValid()) return below;
    }
    return QModelIndex();
}

class PropSelector : public windowtest::Test {
protected:
    QTreeView* View(QDialog* d, const char* name) { return d->findChild<QTreeView*>(QLatin1String(name)); }
    void Select(QTreeView* view, const QStringList& titles)
    {
        view->clearSelection();
        for (const QString& title : titles)
            view->selectionModel()->select(Find(view->model(), title), QItemSelectionModel::Select);
    }
    void Click(QDialog* d, const char* button) { d->findChild<QPushButton*>(QLatin1String(button))->click(); }
};

}  // namespace

TEST_F(PropSelector, MovesBetweenTheTrees)
{
    const auto root = Tree();
    PropSelectorDialog d(root.get(), window.data());
    QAbstractItemModelTester shownTester(d.shownModel);
    QAbstractItemModelTester hiddenTester(d.hiddenModel);
    QTreeView* left = View(&d, "ShowtreeView");
    QTreeView* right = View(&d, "HidetreeView");
    EXPECT_EQ(Shape(d.shownTree), "G1(a,c) Properties(f)");
    EXPECT_EQ(Shape(d.hiddenTree), "G1(b) G2(d,e)");
    EXPECT_EQ(d.shownModel->headerData(0, Qt::Horizontal).toString(), "Title");
    EXPECT_TRUE(left->isExpanded(Find(d.shownModel, "G1")));

    // A property whose group the other side lacks: the group is made at the
    // top, expanded; the emptied group stays until OK.
    Select(left, {"f"});
    Click(&d, "ToHidepushButton");
    EXPECT_EQ(Shape(d.hiddenTree), "Properties(f) G1(b) G2(d,e)");
    EXPECT_TRUE(right->isExpanded(Find(d.hiddenModel, "Properties")));
    EXPECT_EQ(Shape(d.shownTree), "G1(a,c) Properties()");

    // A group onto a group of its name merges, without doubles; the moved
    // items land at the top.
    Select(left, {"G1"});
    Click(&d, "ToHidepushButton");
    EXPECT_EQ(Shape(d.hiddenTree), "Properties(f) G1(c,a,b) G2(d,e)");
    EXPECT_EQ(Shape(d.shownTree), "Properties()");

    // A group selected with one of its own properties moves once, whatever
    // the order of the selection.
    for (const QStringList& selection : {QStringList{"G1", "a"}, QStringList{"b", "G1"}}) {
        SCOPED_TRACE(selection.join(",").toStdString());
        Select(right, selection);
        Click(&d, "ToShowpushButton");
        ASSERT_NE(d.shownTree->find("G1"), nullptr);
        QStringList moved = PropTreeLeafTitles(d.shownTree->find("G1")->children());
        moved.sort();
        EXPECT_EQ(moved, (QStringList{"a", "b", "c"}));
        EXPECT_EQ(d.shownTree->childCount(), 2);
        EXPECT_EQ(Shape(d.hiddenTree), "Properties(f) G2(d,e)");
        Select(left, {"G1"});
        Click(&d, "ToHidepushButton");
    }

    // A double-click moves the item alone; "All" and "None".
    d.on_HidetreeView_doubleClicked(Find(d.hiddenModel, "d"));
    EXPECT_EQ(Shape(d.shownTree), "G2(d) Properties()");
    Click(&d, "AllShownpushButton");
    EXPECT_EQ(left->selectionModel()->selectedIndexes().size(), 3);
    Click(&d, "NoneShownpushButton");
    EXPECT_TRUE(left->selectionModel()->selectedIndexes().isEmpty());
    Click(&d, "ToHidepushButton");  // nothing selected: nothing moves
    EXPECT_EQ(Shape(d.shownTree), "G2(d) Properties()");
}

// OK stores the expanded state of the items with children only (the root
// counts as collapsed) and drops the groups the moves emptied; Cancel
// changes nothing.
TEST_F(PropSelector, OkStoresTheExpandedStateAndDropsEmptiedGroups)
{
    const auto root = Tree();
    PropSelectorDialog d(root.get(), window.data());
    QTreeView* right = View(&d, "HidetreeView");
    Select(View(&d, "ShowtreeView"), {"f"});
    Click(&d, "ToHidepushButton");
    right->collapse(Find(d.hiddenModel, "G2"));
    PropTreeItem* leaf = d.hiddenTree->findLeaf("d");
    leaf->setData(2, 7);
    d.accept();
    EXPECT_EQ(Shape(d.shownTree), "G1(a,c)");
    EXPECT_FALSE(d.hiddenTree->data(2).toBool());
    EXPECT_FALSE(d.shownTree->data(2).toBool());
    EXPECT_FALSE(d.hiddenTree->find("G2")->data(2).toBool());
    EXPECT_TRUE(d.hiddenTree->find("G1")->data(2).toBool());
    EXPECT_TRUE(d.hiddenTree->find("Properties")->data(2).toBool());
    EXPECT_EQ(leaf->data(2).toInt(), 7);

    // The source tree is the dialog's own copy.
    EXPECT_EQ(Shape(root.get()), "G1(a,b,c) G2(d,e) Properties(f)");
}

// The list form of the k-means chooser: flat trees with their captions.
TEST_F(PropSelector, TheListForm)
{
    PropSelectorDialog d({" FINGERPRINT", "A", "B"}, {}, "Available", "Used", "Classify", window.data());
    EXPECT_EQ(d.windowTitle(), "Classify");
    EXPECT_EQ(d.findChild<QLabel*>("label_3")->text(), "Available");
    EXPECT_EQ(d.findChild<QLabel*>("label_4")->text(), "Used");
    EXPECT_EQ(Shape(d.hiddenTree), "");
    PropSelectorDialog empty({"A"}, {}, "", "", "", window.data());
    empty.accept();
    EXPECT_TRUE(PropTreeLeafTitles(empty.hiddenTree->children()).isEmpty());

    Select(View(&d, "ShowtreeView"), {"A", " FINGERPRINT"});
    Click(&d, "ToHidepushButton");
    d.accept();
    EXPECT_EQ(PropTreeLeafTitles(d.hiddenTree->children()), (QStringList{" FINGERPRINT", "A"}));
    EXPECT_EQ(PropTreeLeafTitles(d.shownTree->children()), QStringList{"B"});
}

// Command 66 on the property list: a property moved to the hidden side is
// hidden and keeps its values; Cancel changes nothing; a group emptied by
// the moves that bears a property's name does not show that property again.
TEST_F(PropSelector, TheCommandOnThePropertyList)
{
    g_objAttribs = {{{"Properties", "1"}, {"X", "2"}, {"Y", "3"}}, {{"X", "4"}}};
    ObjectTableAlloc(2);
    g_objCount = 2;
    PropListRebuild();
    QAction* command = Action("actionProperty_Selector");
    command->setEnabled(true);
    const QStringList all = PropListNames(true);
    ASSERT_EQ(all, (QStringList{"Properties", "X", "Y"}));

    ModalScript::QueueCancel();
    command->trigger();
    EXPECT_EQ(PropListNames(true), all);

    auto moveToHidden = [this](const QStringList& titles) {
        ModalScript::Answer answer;
        answer.fill = [this, titles](QDialog* d) {
            Select(View(d, "ShowtreeView"), titles);
            Click(d, "ToHidepushButton");
        };
        ModalScript::Queue(answer);
        Action("actionProperty_Selector")->trigger();
    };
    moveToHidden({"X"});
    EXPECT_EQ(PropListNames(true), (QStringList{"Properties", "Y"}));
    EXPECT_EQ(PropListNames(false), QStringList{"X"});
    EXPECT_EQ(g_objAttribs[1].value("X"), "4");

    // The group "Properties" holds the property "Properties": hiding all of
    // them empties the group on the shown side.
    moveToHidden({"leaf:Properties", "Y"});
    EXPECT_TRUE(PropListNames(true).isEmpty());
    EXPECT_EQ(PropListNames(false).size(), 3);
}
