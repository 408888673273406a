/*
 * Nodes of the property tree, each owning its children through raw pointers freed in its
 * destructor, with data column 0 the title, 1 the group flag and 2 the shown flag or state. The
 * filtering copy constructor builds a selector's shown or hidden view, PruneEmptyGroups drops
 * groups left without children, and SyncGroupFlags carries a selector's group flags back to the
 * tree it came from. find and findLeaf search depth first.
 */
#include "PropListClass/PropTree.h"

#include <algorithm>

PropTreeItem::PropTreeItem(const QVector<QVariant>& data, PropTreeItem* parent) : m_data(data), m_parent(parent) {}

PropTreeItem::PropTreeItem(const PropTreeItem& source, int shown, PropTreeItem* parent)
    : m_data(source.m_data), m_parent(parent)
{
    // A non-group source copies only its data; children are taken only from groups.
    if (!source.data(1).toBool()) return;
    for (const PropTreeItem* child : source.m_children) {
        bool keep;
        if (child->data(1).toBool()) {
            keep = true;
        } else {
            // toBool makes a state number 2 read as shown, so with shown 1 a deleted leaf is kept.
            const bool leafShown = child->data(2).toBool();
            keep = shown == -1 || (leafShown && shown != 0) || (!leafShown && shown == 0);
        }
        if (keep) m_children.append(new PropTreeItem(*child, shown, this));
    }
}

PropTreeItem::~PropTreeItem() { qDeleteAll(m_children); }

PropTreeItem* PropTreeItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children[row] : nullptr;
}

int PropTreeItem::row() const
{
    if (!m_parent) return 0;
    return m_parent->m_children.indexOf(const_cast<PropTreeItem*>(this));
}

QVariant PropTreeItem::data(int column) const
{
    return column >= 0 && column < m_data.size() ? m_data[column] : QVariant();
}

bool PropTreeItem::setData(int column, const QVariant& value)
{
    if (column < 0 || column >= m_data.size()) return false;
    m_data[column] = value;
    return true;
}

QString PropTreeItem::title() const { return m_data.isEmpty() ? QString() : m_data[0].toString(); }

bool PropTreeItem::insertChildren(int position, int count, int columns)
{
    if (position < 0 || position > m_children.size() || count < 0 || columns < 0) return false;
    // Each item goes in at the same position; all of them are blank, so their order does not
    // matter.
    for (int i = 0; i < count; ++i)
        m_children.insert(position, new PropTreeItem(QVector<QVariant>(columns), this));
    return true;
}

bool PropTreeItem::insertColumns(int position, int columns)
{
    if (position < 0 || position > m_data.size() || columns < 0) return false;
    m_data.insert(position, columns, QVariant());
    // Descendants get the same columns, so every item keeps one column layout.
    for (PropTreeItem* child : m_children) child->insertColumns(position, columns);
    return true;
}

bool PropTreeItem::removeChildren(int position, int count)
{
    if (position < 0 || count < 0 || position + count > m_children.size()) return false;
    // takeAt at the fixed position moves the next child into it; delete frees each removed
    // subtree.
    for (int i = 0; i < count; ++i) delete m_children.takeAt(position);
    return true;
}

bool PropTreeItem::removeColumns(int position, int columns)
{
    if (position < 0 || columns < 0 || position + columns > m_data.size()) return false;
    m_data.remove(position, columns);
    for (PropTreeItem* child : m_children) child->removeColumns(position, columns);
    return true;
}

PropTreeItem* PropTreeItem::appendChild(const QVector<QVariant>& data)
{
    PropTreeItem* item = new PropTreeItem(data, this);
    m_children.append(item);
    return item;
}

bool PropTreeItem::detachChild(PropTreeItem* item)
{
    if (!m_children.removeOne(item)) return false;
    // The caller owns the item from here on; with m_parent null its row() is 0.
    item->m_parent = nullptr;
    return true;
}

PropTreeItem* PropTreeItem::find(const QString& title) const
{
    for (PropTreeItem* child : m_children) {
        // A child is tested before its own descendants, and an earlier sibling's whole subtree
        // before the next sibling.
        if (child->data(0).toString() == title) return child;
        if (PropTreeItem* found = child->find(title)) return found;
    }
    return nullptr;
}

PropTreeItem* PropTreeItem::findLeaf(const QString& title) const
{
    for (PropTreeItem* child : m_children) {
        if (!child->data(1).toBool() && child->data(0).toString() == title) return child;
        if (PropTreeItem* found = child->findLeaf(title)) return found;
    }
    return nullptr;
}

bool PropTreeItem::SyncGroupFlags(const PropTreeItem& other)
{
    // Leaves and empty groups have no children, so they are never matched or changed.
    if (m_children.isEmpty() || title() != other.title()) return false;
    if (m_data.size() > 2) m_data[2] = other.data(2).toBool();
    for (PropTreeItem* child : m_children) {
        // Each child takes the first candidate with the same title; the later ones are not tried.
        for (const PropTreeItem* candidate : other.m_children)
            if (child->SyncGroupFlags(*candidate)) break;
    }
    return true;
}

void PropTreeItem::PruneEmptyGroups(QList<PropTreeItem*>& children)
{
    // Walking backwards keeps the indexes of unvisited items valid after takeAt. Pruning a group's
    // own children first means a group holding only empty groups goes too: A holding only an empty
    // B loses B, then goes itself.
    for (int i = children.size() - 1; i >= 0; --i) {
        PropTreeItem* item = children[i];
        if (!item->data(1).toBool()) continue;
        PruneEmptyGroups(item->m_children);
        if (item->m_children.isEmpty()) delete children.takeAt(i);
    }
}

QStringList PropTreeLeafTitles(const QList<PropTreeItem*>& items)
{
    QStringList titles;
    for (const PropTreeItem* item : items) {
        // Unlike ApplyTree, a group is known here by column 1, not by having children, so an empty
        // group gives no title.
        if (item->data(1).toBool())
            titles += PropTreeLeafTitles(item->children());
        else
            titles << item->data(0).toString();
    }
    return titles;
}
