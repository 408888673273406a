// The property tree: the item operations, the tree the property list builds,
// the filtered copy, pruning, and applying a selector tree back.
#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTree.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Resets the property list and adds each name in turn, so each test builds its tree from only
// these names and nothing left over from an earlier test.
void Register(const QStringList& names)
{
    PropListReset();
    for (const QString& name : names) PropListAdd(name, false);
}

// Collects the titles of the item's direct children in row order. Grandchildren are not visited,
// so the tests compare one level of the tree at a time.
QStringList Titles(const PropTreeItem* item)
{
    QStringList titles;
    for (const PropTreeItem* child : item->children()) titles << child->title();
    return titles;
}

// Builds count names made of the prefix and a two-digit, zero-padded index. Names(3, "p") gives
// p00, p01 and p02, and the padding keeps text order equal to number order below 100.
QStringList Names(int count, const QString& prefix)
{
    QStringList names;
    for (int i = 0; i < count; ++i) names << QString("%1%2").arg(prefix).arg(i, 2, 10, QChar('0'));
    return names;
}

}  // namespace

TEST(PropTree, ThirtyNamesMakeOneGroupMoreMakeOnePerFirstCharacter)
{
    // 28 generated names plus "Properties" and " Title" make exactly 30 registered properties.
    QStringList names = Names(28, "p");
    names << "Properties" << " Title";
    Register(names);
    PropTreeItem* root = PropListTree();
    // The root carries the three column headers as its data: the title, isgroup and isshown.
    EXPECT_EQ(root->title(), "Title");
    EXPECT_EQ(root->data(1).toString(), "isgroup");
    EXPECT_EQ(root->data(2).toString(), "isshown");
    EXPECT_TRUE(root->isGroup());
    // With 30 names the root holds a single group titled "Properties", and a leaf of the same
    // title sits inside it.
    ASSERT_EQ(Titles(root), QStringList{"Properties"});
    const PropTreeItem* group = root->child(0);
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->data(2), QVariant(true));
    EXPECT_EQ(group->childCount(), 30);
    // " Title" sorts first because a space comes before every letter.
    EXPECT_EQ(group->child(0)->title(), " Title");  // name order
    EXPECT_EQ(group->child(1)->title(), "Properties");
    EXPECT_FALSE(group->child(1)->isGroup());

    // 31 names: one group per first character, names in descending order.
    PropListAdd("SUPERCLUSTER_1_01", false);
    // Adding SUPERCLUSTER_1_01 leaves the tree as it was. The final leaf count shows that this
    // name never becomes a leaf.
    EXPECT_EQ(Titles(PropListTree()), QStringList{"Properties"});
    // Be_x is the 31st name that counts. The tree switches to one group per first character, and
    // the groups run in ascending order.
    PropListAdd("Be_x", false);
    EXPECT_EQ(Titles(PropListTree()), (QStringList{" ", "B", "P", "p"}));
    PropListAdd("Br_y", false);
    root = PropListTree();
    EXPECT_EQ(Titles(root), (QStringList{" ", "B", "P", "p"}));
    // Inside a group the leaves run in descending order: Br_y comes before Be_x, and p27 comes
    // first of the 28 p names.
    EXPECT_EQ(Titles(root->child(1)), (QStringList{"Br_y", "Be_x"}));
    EXPECT_EQ(Titles(root->child(0)), QStringList{" Title"});
    EXPECT_EQ(root->child(3)->childCount(), 28);
    EXPECT_EQ(root->child(3)->child(0)->title(), "p27");
    EXPECT_FALSE(PropTreeLeafTitles(root->children()).contains("SUPERCLUSTER_1_01"));
    // 32 leaves are the 28 p names plus Properties, " Title", Be_x and Br_y.
    EXPECT_EQ(PropTreeLeafTitles(root->children()).size(), 32);
}

TEST(PropTree, DeletedLeafHoldsItsStateAndSurvivesTheShownCopy)
{
    Register({"a", "b", "c"});
    PropListDeleteProperty("b", false);
    // b is deleted and c is marked as not shown, which gives the tree three different leaf states
    // to carry.
    PropListSetShown({"c"}, false);
    PropTreeItem* root = PropListTree();
    const PropTreeItem* leaf = root->find("b");
    ASSERT_NE(leaf, nullptr);
    // The deleted leaf keeps its own column-2 value, 2u, which is different from the 0u of the
    // hidden leaf c.
    EXPECT_EQ(leaf->data(2), QVariant(2u));
    EXPECT_EQ(root->find("c")->data(2), QVariant(0u));

    // The second constructor argument selects the leaves to copy. 1 keeps a and the deleted b, 0
    // keeps only c, and -1 keeps every leaf.
    const PropTreeItem shown(*root, 1);
    EXPECT_EQ(PropTreeLeafTitles(shown.children()), (QStringList{"a", "b"}));
    EXPECT_EQ(shown.find("b")->data(2), QVariant(2u));
    const PropTreeItem hidden(*root, 0);
    EXPECT_EQ(PropTreeLeafTitles(hidden.children()), QStringList{"c"});
    const PropTreeItem all(*root, -1);
    EXPECT_EQ(PropTreeLeafTitles(all.children()), (QStringList{"a", "b", "c"}));
    // The copy links its children to the new items, not to the source tree, and each child
    // computes its row within the copy.
    EXPECT_EQ(all.child(0)->parent(), &all);
    EXPECT_EQ(all.child(0)->child(2)->row(), 2);
}

TEST(PropTree, PruneRemovesGroupsEmptiedByTheCopy)
{
    // A hand-built tree. G1 holds one unshown leaf, and G2 holds a leaf with 0u under G3. G4 holds
    // the shown s1 and an unshown leaf under G5.
    PropTreeItem root({"Title", "isgroup", "isshown"});
    PropTreeItem* g1 = root.appendChild({"G1", true, true});
    g1->appendChild({"h1", false, false});
    PropTreeItem* g2 = root.appendChild({"G2", true, true});
    g2->appendChild({"G3", true, true})->appendChild({"h2", false, 0u});
    PropTreeItem* g4 = root.appendChild({"G4", true, true});
    g4->appendChild({"s1", false, true});
    g4->appendChild({"G5", true, true})->appendChild({"h3", false, false});

    PropTreeItem shown(root, 1);
    EXPECT_EQ(Titles(&shown), (QStringList{"G1", "G2", "G4"}));  // groups are always copied
    // Pruning drops G1, drops G2 after its emptied G3, and drops the emptied G5. G4 is left
    // holding only s1.
    PropTreeItem::PruneEmptyGroups(shown.children());
    EXPECT_EQ(Titles(&shown), QStringList{"G4"});
    EXPECT_EQ(Titles(shown.child(0)), QStringList{"s1"});

    // A leaf at the top level stays.
    PropTreeItem hidden(root, 0);
    hidden.appendChild({"loose", false, false});
    PropTreeItem::PruneEmptyGroups(hidden.children());
    // In the hidden copy each top group still reaches a leaf, so all of them stay. Inside G4 only
    // G5 remains, because s1 was not copied.
    EXPECT_EQ(Titles(&hidden), (QStringList{"G1", "G2", "G4", "loose"}));
    EXPECT_EQ(Titles(hidden.child(2)), QStringList{"G5"});
}

TEST(PropTree, ItemOperationsRefuseOutOfRangeRequests)
{
    PropTreeItem root({"Title", "isgroup", "isshown"});
    PropTreeItem* group = root.appendChild({"G", true, true});
    group->appendChild({"a", false, true});
    group->appendChild({"b", false, true});

    // Removing one more child than exist fails and leaves both children in place.
    EXPECT_FALSE(group->removeChildren(0, group->childCount() + 1));
    EXPECT_EQ(group->childCount(), 2);
    EXPECT_FALSE(group->removeChildren(-1, 1));
    EXPECT_EQ(group->child(-1), nullptr);
    EXPECT_EQ(group->child(2), nullptr);
    // A root with no parent reports row 0.
    EXPECT_EQ(root.row(), 0);
    EXPECT_EQ(group->child(1)->row(), 1);
    // Columns run from 0 to 2. Reading outside that range gives an invalid QVariant, and writing
    // outside it returns false.
    EXPECT_FALSE(group->data(3).isValid());
    EXPECT_FALSE(group->data(-1).isValid());
    EXPECT_FALSE(group->setData(3, 1));
    EXPECT_TRUE(group->setData(2, false));

    // The position may equal childCount, which appends, but it may not exceed it or be negative.
    // New children get the requested column count and this item as parent.
    EXPECT_FALSE(group->insertChildren(3, 1, 3));
    EXPECT_FALSE(group->insertChildren(-1, 1, 3));
    EXPECT_TRUE(group->insertChildren(2, 2, 4));
    EXPECT_EQ(group->childCount(), 4);
    EXPECT_EQ(group->child(3)->columnCount(), 4);
    EXPECT_EQ(group->child(3)->parent(), group);
    EXPECT_TRUE(group->removeChildren(2, 2));

    EXPECT_FALSE(root.insertColumns(4, 1));
    // Inserting at column 1 adds two columns to the root and to every descendant. A leaf's old
    // column 2 therefore moves to column 4.
    EXPECT_TRUE(root.insertColumns(1, 2));
    EXPECT_EQ(root.columnCount(), 5);
    EXPECT_EQ(group->child(0)->columnCount(), 5);
    EXPECT_EQ(group->child(0)->data(4), QVariant(true));  // old columns move right
    // Removing two columns from column 4 would run past the last of five columns, so it fails.
    // Removing columns 1 and 2 restores the three original columns.
    EXPECT_FALSE(root.removeColumns(4, 2));
    EXPECT_TRUE(root.removeColumns(1, 2));
    EXPECT_EQ(group->child(1)->columnCount(), 3);
    EXPECT_EQ(group->child(1)->data(1), QVariant(false));

    EXPECT_EQ(root.find("b"), group->child(1));
    // find searches the descendants only, so the item's own title is never matched.
    EXPECT_EQ(root.find("Title"), nullptr);  // the item itself is not tested
    // An item with no columns reports an empty title instead of failing.
    EXPECT_EQ(PropTreeItem(QVector<QVariant>{}).title(), "");
}

TEST(PropTree, AddTreeLeavesMovesLeavesAndSkipsUnknownGroups)
{
    Register({"a", "b"});
    // Groups X and Y become children 0 and 1 of the root.
    g_propList.SetTreeGroups({"X", "Y"});
    // The unregistered name "nothere" is skipped. The unknown group Z takes nothing, so a stays in
    // X.
    g_propList.AddTreeLeaves("X", {"a", "b", "nothere"});
    g_propList.AddTreeLeaves("Z", {"a"});
    EXPECT_EQ(Titles(g_propList.Root()->child(0)), (QStringList{"a", "b"}));
    // Adding a to Y moves it out of X, so a leaf sits in one group only.
    g_propList.AddTreeLeaves("Y", {"a"});
    EXPECT_EQ(Titles(g_propList.Root()->child(0)), QStringList{"b"});
    EXPECT_EQ(Titles(g_propList.Root()->child(1)), QStringList{"a"});
}

TEST(PropTree, ApplyingSelectorTreesShowsHidesAndTakesGroupFlags)
{
    Register({"a", "b", "c"});
    // b is set to not shown, so the shown copy holds a and c and the hidden copy holds b.
    PropListSetShown({"b"}, false);

    // The selector moves a to the hidden tree and adds a childless group.
    PropTreeItem shown(*PropListTree(), 1);
    PropTreeItem hidden(*PropListTree(), 0);
    // Row 0 of the shown group is a. The next lines move a into the hidden group, add a childless
    // group and clear the hidden group's column-2 flag.
    ASSERT_TRUE(shown.child(0)->removeChildren(0, 1));
    hidden.child(0)->appendChild({"a", false, true});
    hidden.appendChild({"Empty group", true, true});
    hidden.child(0)->setData(2, false);

    // Applying the hidden tree writes its group's column-2 flag back onto the list's own group.
    EXPECT_TRUE(PropListApplySelection(&hidden, false));
    EXPECT_EQ(g_propList.Root()->child(0)->data(2), QVariant(false));  // the group flag came back
    // Applying the shown tree afterwards sets the flag back to true, so the last tree applied
    // decides the flag.
    EXPECT_TRUE(PropListApplySelection(&shown, true));
    EXPECT_EQ(g_propList.Root()->child(0)->data(2), QVariant(true));
    EXPECT_EQ(PropListNames(true), QStringList{"c"});
    EXPECT_EQ(PropListNames(false), (QStringList{"a", "b"}));

    // A childless group whose title is not a property changes nothing.
    const QStringList before = PropListNames(true);
    PropTreeItem lone({"Title", "isgroup", "isshown"});
    lone.appendChild({"nothere", true, true});
    // ApplyTree gets a lone group whose title names no property, so the shown set must stay
    // exactly as before.
    g_propList.ApplyTree(lone.children(), false);
    EXPECT_EQ(PropListNames(true), before);

    // A tree with another root title takes no flags.
    PropTreeItem other({"Other", "isgroup", "isshown"});
    other.appendChild({"G", true, false})->appendChild({"c", false, true});
    EXPECT_FALSE(PropListApplySelection(&other, true));
    // A null tree is refused with false, just like a tree whose root title differs.
    EXPECT_FALSE(PropListApplySelection(nullptr, true));
}
