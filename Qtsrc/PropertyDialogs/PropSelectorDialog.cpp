// The property selector: two trees and the moves between them.
#include "PropertyDialogs/PropertyDialogs.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include "PropListClass/PropTree.h"
#include "ui_PropSelectorDialog.h"

namespace {

// Root columns: 0 holds the header text, 1 the group flag and 2 the expanded flag. Column 2 is the
// one setExpandInfo and getExpandInfo use.
PropTreeItem* NewRoot()
{
    return new PropTreeItem(QVector<QVariant>{QStringLiteral("Title"), true, true});
}

// Each name becomes a top-level property: not a group, expanded flag set.
void AddLeaves(PropTreeItem* root, const QStringList& names)
{
    for (const QString& name : names) root->appendChild(QVector<QVariant>{name, false, true});
}

}  // namespace

// Call only after both trees exist. Double-click expansion is turned off because a double click
// moves the item instead.
void PropSelectorDialog::Finish()
{
    shownModel = new TreeModelProp(shownTree, this);
    hiddenModel = new TreeModelProp(hiddenTree, this);
    ui->ShowtreeView->setModel(shownModel);
    ui->HidetreeView->setModel(hiddenModel);
    setExpandInfo(ui->ShowtreeView, QModelIndex());
    setExpandInfo(ui->HidetreeView, QModelIndex());
    ui->ShowtreeView->setExpandsOnDoubleClick(false);
    ui->HidetreeView->setExpandsOnDoubleClick(false);
}

PropSelectorDialog::PropSelectorDialog(const QStringList& leftNames, const QStringList& rightNames,
                                       const QString& leftCaption, const QString& rightCaption, const QString& title,
                                       QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PropSelectorDialogClass>())
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->label_3->setText(leftCaption);
    ui->label_4->setText(rightCaption);
    shownTree = NewRoot();
    hiddenTree = NewRoot();
    AddLeaves(shownTree, leftNames);
    AddLeaves(hiddenTree, rightNames);
    Finish();
}

PropSelectorDialog::PropSelectorDialog(PropTreeItem* root, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PropSelectorDialogClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    // Without a root, both sides start empty.
    if (root) {
        // Each side is copied from root with selector 1 or 0, and PruneEmptyGroups then runs over
        // each copy's children.
        shownTree = new PropTreeItem(*root, 1);
        hiddenTree = new PropTreeItem(*root, 0);
        PropTreeItem::PruneEmptyGroups(shownTree->children());
        PropTreeItem::PruneEmptyGroups(hiddenTree->children());
    } else {
        shownTree = NewRoot();
        hiddenTree = NewRoot();
    }
    Finish();
}

PropSelectorDialog::~PropSelectorDialog()
{
    // The views and models go before the trees they show.
    ui->ShowtreeView->setModel(nullptr);
    ui->HidetreeView->setModel(nullptr);
    delete shownModel;
    delete hiddenModel;
    // The trees belong to the dialog, so the caller must read them before the dialog is destroyed.
    delete shownTree;
    delete hiddenTree;
}

// Walks up to the root but leaves it out, prepending as it goes so titles run top first. For
// example, "Mass" under "Physics" gives ["Physics","Mass"] and [true,false]. An item with children
// counts as a group even without its flag.
QModelIndex PropSelectorDialog::createHierarchy(const QModelIndex& index, TreeModelProp* dest, TreeModelProp* source)
{
    QStringList titles;
    QList<bool> groups;
    for (const PropTreeItem* item = source->getItem(index); item && item->parent(); item = item->parent()) {
        titles.prepend(item->title());
        groups.prepend(item->isGroup() || item->childCount() > 0);
    }
    return dest->findOrInsertPath(titles, groups);
}

// Items already under the destination are merged, not duplicated.
QModelIndex PropSelectorDialog::createBranch(const QModelIndex& index, TreeModelProp* dest, TreeModelProp* source)
{
    const QModelIndex made = createHierarchy(index, dest, source);
    dest->copyChildren(source->getItem(index), made);
    return made;
}

void PropSelectorDialog::removeBranch(const QModelIndex& index, TreeModelProp* model) { model->removeSubtree(index); }

// An index made invalid by an earlier removal is skipped.
void PropSelectorDialog::removeIndex(const QModelIndex& index, TreeModelProp* model)
{
    if (index.isValid()) model->removeRows(index.row(), 1, index.parent());
}

// Copies every selected item first and removes them afterwards. Removing during the copy loop
// would shift the rows the remaining plain indexes point to. Only column 0 is acted on, so each
// row is handled once.
void PropSelectorDialog::MoveSelection(QTreeView* from, TreeModelProp* fromModel, QTreeView* to,
                                       TreeModelProp* toModel)
{
    const QModelIndexList selected = from->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    for (const QModelIndex& index : selected) {
        if (index.column() != 0) continue;
        const QModelIndex made = fromModel->getItem(index)->childCount() > 0 ? createBranch(index, toModel, fromModel)
                                                                              : createHierarchy(index, toModel, fromModel);
        // Opens every ancestor of the copy so the moved item is visible.
        for (QModelIndex at = made; at.isValid(); at = at.parent()) to->expand(at);
    }
    // From the last to the first: an item inside a group removed earlier is gone already.
    QList<QPersistentModelIndex> persistent;
    // Persistent indexes follow the row shifts that the removals cause.
    for (const QModelIndex& index : selected) persistent << QPersistentModelIndex(index);
    for (int i = persistent.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex& index = persistent[i];
        if (!index.isValid() || index.column() != 0) continue;
        if (fromModel->getItem(index)->childCount() > 0)
            removeBranch(index, fromModel);
        else
            removeIndex(index, fromModel);
    }
}

void PropSelectorDialog::on_ToHidepushButton_clicked()
{
    MoveSelection(ui->ShowtreeView, shownModel, ui->HidetreeView, hiddenModel);
}

void PropSelectorDialog::on_ToShowpushButton_clicked()
{
    MoveSelection(ui->HidetreeView, hiddenModel, ui->ShowtreeView, shownModel);
}

void PropSelectorDialog::on_ShowtreeView_doubleClicked(const QModelIndex& index)
{
    // setCurrentIndex also selects the item unless selection is off, so the move takes the
    // double-clicked item.
    ui->ShowtreeView->setCurrentIndex(index);
    on_ToHidepushButton_clicked();
}

void PropSelectorDialog::on_HidetreeView_doubleClicked(const QModelIndex& index)
{
    ui->HidetreeView->setCurrentIndex(index);
    on_ToShowpushButton_clicked();
}

void PropSelectorDialog::on_NoneShownpushButton_clicked() { ui->ShowtreeView->clearSelection(); }
void PropSelectorDialog::on_NoneHidepushButton_clicked() { ui->HidetreeView->clearSelection(); }
void PropSelectorDialog::on_AllShownpushButton_clicked() { ui->ShowtreeView->selectAll(); }
void PropSelectorDialog::on_AllHidepushButton_clicked() { ui->HidetreeView->selectAll(); }
void PropSelectorDialog::on_ExpandHidepushButton_clicked() { ui->HidetreeView->expandAll(); }
void PropSelectorDialog::on_ExpandShownpushButton_clicked() { ui->ShowtreeView->expandAll(); }
void PropSelectorDialog::on_CollapseHidepushButton_clicked() { ui->HidetreeView->collapseAll(); }
void PropSelectorDialog::on_CollapseShownpushButton_clicked() { ui->ShowtreeView->collapseAll(); }

// Recurses from the invisible root, which itself is never expanded. Leaves are skipped because
// they cannot expand.
void PropSelectorDialog::setExpandInfo(QTreeView* view, const QModelIndex& index)
{
    auto* model = static_cast<TreeModelProp*>(view->model());
    const PropTreeItem* item = model->getItem(index);
    if (item->childCount() == 0) return;
    if (index.isValid()) view->setExpanded(index, item->data(2).toBool());
    for (int row = 0; row < item->childCount(); ++row) setExpandInfo(view, model->index(row, 0, index));
}

void PropSelectorDialog::getExpandInfo(QTreeView* view, const QModelIndex& index)
{
    auto* model = static_cast<TreeModelProp*>(view->model());
    PropTreeItem* item = model->getItem(index);
    if (item->childCount() == 0) return;
    // The root is stored as false, since its index is invalid.
    item->setData(2, index.isValid() && view->isExpanded(index));
    for (int row = 0; row < item->childCount(); ++row) getExpandInfo(view, model->index(row, 0, index));
}

// Rows go backwards so a removal never shifts a row still to visit. Children are cleared first, so
// a group A holding only an empty group B loses B and then goes itself.
void PropSelectorDialog::RemoveEmptyGroups(TreeModelProp* model, const QModelIndex& index)
{
    for (int row = model->rowCount(index) - 1; row >= 0; --row) {
        const QModelIndex child = model->index(row, 0, index);
        PropTreeItem* item = model->getItem(child);
        if (!item->isGroup()) continue;
        RemoveEmptyGroups(model, child);
        if (item->childCount() == 0) model->removeRows(row, 1, index);
    }
}

void PropSelectorDialog::accept()
{
    // The expanded states are saved before the empty groups go, so the caller reads both from the
    // trees.
    getExpandInfo(ui->HidetreeView, QModelIndex());
    getExpandInfo(ui->ShowtreeView, QModelIndex());
    // The caller takes an item without children for a property: a group
    // emptied by the moves must not show or hide a property of its name.
    RemoveEmptyGroups(hiddenModel, QModelIndex());
    RemoveEmptyGroups(shownModel, QModelIndex());
    QDialog::accept();
}
