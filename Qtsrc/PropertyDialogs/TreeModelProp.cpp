// The item model over a property tree.
#include "PropertyDialogs/PropertyDialogs.h"

#include "PropListClass/PropTree.h"

TreeModelProp::TreeModelProp(PropTreeItem* root, QObject* parent) : QAbstractItemModel(parent), rootItem(root) {}

// The internal pointer is the PropTreeItem that index() passed to createIndex. An invalid index,
// or a null pointer, stands for the root.
PropTreeItem* TreeModelProp::getItem(const QModelIndex& index) const
{
    if (index.isValid())
        if (auto* item = static_cast<PropTreeItem*>(index.internalPointer())) return item;
    return rootItem;
}

// Only column 0 has children, and columnCount is 1, so only column 0 yields indexes. A row with no
// child gives an invalid index.
QModelIndex TreeModelProp::index(int row, int column, const QModelIndex& parent) const
{
    if (!rootItem || (parent.isValid() && parent.column() != 0)) return QModelIndex();
    if (row < 0 || column < 0 || column >= columnCount(parent)) return QModelIndex();
    PropTreeItem* child = getItem(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

// Items directly under the root get an invalid parent, since the root is not shown. Otherwise the
// parent's own position among its siblings is used.
QModelIndex TreeModelProp::parent(const QModelIndex& index) const
{
    if (!index.isValid()) return QModelIndex();
    PropTreeItem* parentItem = getItem(index)->parent();
    if (!parentItem || parentItem == rootItem) return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModelProp::rowCount(const QModelIndex& parent) const
{
    if (!rootItem || (parent.isValid() && parent.column() != 0)) return 0;
    return getItem(parent)->childCount();
}

int TreeModelProp::columnCount(const QModelIndex& /*parent*/) const { return 1; }

QVariant TreeModelProp::data(const QModelIndex& index, int role) const
{
    // Display and edit read the same column value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return getItem(index)->data(index.column());
}

Qt::ItemFlags TreeModelProp::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant TreeModelProp::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The root's columns serve as the header, so section 0 of a NewRoot tree shows "Title".
    if (rootItem && orientation == Qt::Horizontal && role == Qt::DisplayRole) return rootItem->data(section);
    return QVariant();
}

bool TreeModelProp::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !rootItem) return false;
    // An invalid index writes the root's column 0 without any dataChanged signal.
    if (!getItem(index)->setData(index.isValid() ? index.column() : 0, value)) return false;
    if (index.isValid()) emit dataChanged(index, index);
    return true;
}

bool TreeModelProp::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (role != Qt::EditRole || orientation != Qt::Horizontal || !rootItem) return false;
    if (!rootItem->setData(section, value)) return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool TreeModelProp::insertRows(int position, int rows, const QModelIndex& parent)
{
    PropTreeItem* item = rootItem ? getItem(parent) : nullptr;
    // position may equal childCount, which appends. New items get the root's column count.
    if (!item || rows < 1 || position < 0 || position > item->childCount()) return false;
    // The begin/end pair around the change lets attached views update their rows and selections.
    beginInsertRows(parent, position, position + rows - 1);
    const bool done = item->insertChildren(position, rows, rootItem->columnCount());
    endInsertRows();
    return done;
}

bool TreeModelProp::removeRows(int position, int rows, const QModelIndex& parent)
{
    PropTreeItem* item = rootItem ? getItem(parent) : nullptr;
    // With 3 children, removeRows(2,1) passes while removeRows(2,2) is refused.
    if (!item || rows < 1 || position < 0 || position + rows > item->childCount()) return false;
    beginRemoveRows(parent, position, position + rows - 1);
    const bool done = item->removeChildren(position, rows);
    endRemoveRows();
    return done;
}

// The views show one column whatever the items hold: a change of the items'
// columns is announced as a reset.
bool TreeModelProp::insertColumns(int position, int columns, const QModelIndex& /*parent*/)
{
    if (!rootItem) return false;
    beginResetModel();
    const bool done = rootItem->insertColumns(position, columns);
    endResetModel();
    return done;
}

bool TreeModelProp::removeColumns(int position, int columns, const QModelIndex& /*parent*/)
{
    if (!rootItem) return false;
    beginResetModel();
    const bool done = rootItem->removeColumns(position, columns);
    // A tree left with no columns loses all its items too.
    if (rootItem->columnCount() == 0) rootItem->removeChildren(0, rootItem->childCount());
    endResetModel();
    return done;
}

// Unlike findOrInsertPath's input, the order is item first: "Mass" under "Physics" gives
// ["Mass","Physics"].
QStringList TreeModelProp::pathOf(const PropTreeItem* item)
{
    QStringList titles;
    for (; item && item->parent(); item = item->parent()) titles << item->title();
    return titles;
}

QModelIndex TreeModelProp::findOrInsertPath(const QStringList& titles, const QList<bool>& groups,
                                            const QModelIndex& start)
{
    QModelIndex at = start;
    for (int i = 0; i < titles.size(); ++i) {
        PropTreeItem* parentItem = getItem(at);
        int row = -1;
        // Matches on column 0 text, and the first match wins among equal titles.
        for (int r = 0; r < parentItem->childCount() && row < 0; ++r)
            if (index(r, 0, at).data(Qt::EditRole).toString() == titles[i]) row = r;
        if (row < 0) {
            // A failed insert gives an invalid index. A new item goes to row 0, so it appears
            // first.
            if (!insertRows(0, 1, at)) return QModelIndex();
            row = 0;
            const QModelIndex made = index(0, 0, at);
            setData(made, titles[i], Qt::EditRole);
            // Kept apart from the properties: an emptied group is never taken for one.
            getItem(made)->setData(1, i < groups.size() ? groups[i] : false);
        }
        at = index(row, 0, at);
    }
    return at;
}

// Each child is looked up or made with a one-title path under dest, so a second copy merges into
// the first.
void TreeModelProp::copyChildren(const PropTreeItem* item, const QModelIndex& dest)
{
    if (!item) return;
    for (const PropTreeItem* child : item->children()) {
        const QModelIndex made = findOrInsertPath({child->title()}, {child->isGroup()}, dest);
        if (child->childCount() > 0) copyChildren(child, made);
    }
}

// Children are removed deepest first, always at row 0, because each removal moves the next child
// up. The count is read once before the loop. Every removal goes through removeRows, so views are
// told of each one.
void TreeModelProp::removeSubtree(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const int children = getItem(index)->childCount();
    for (int i = 0; i < children; ++i) {
        const QModelIndex first = this->index(0, 0, index);
        if (getItem(first)->childCount() > 0)
            removeSubtree(first);
        else
            removeRows(0, 1, index);
    }
    removeRows(index.row(), 1, index.parent());
}
