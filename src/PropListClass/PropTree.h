// The property tree: groups holding property leaves, as the property selector
// shows them.  Columns: 0 title, 1 isgroup, 2 isshown (or, for a leaf just
// built by the property list, the property's state number).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class PropTreeItem {
public:
    explicit PropTreeItem(const QVector<QVariant>& data, PropTreeItem* parent = nullptr);
    // Deep copy of source; leaves are kept by their shown flag: all of them
    // when shown is -1, the shown ones when shown is not 0, the hidden ones
    // when it is 0.  Groups are always copied.
    PropTreeItem(const PropTreeItem& source, int shown, PropTreeItem* parent = nullptr);
    ~PropTreeItem();
    PropTreeItem(const PropTreeItem&) = delete;
    PropTreeItem& operator=(const PropTreeItem&) = delete;

    PropTreeItem* child(int row) const;  // null outside the children
    int childCount() const { return m_children.size(); }
    int row() const;  // 0 for the root, -1 when the parent does not hold it
    int columnCount() const { return m_data.size(); }
    QVariant data(int column) const;  // invalid outside the columns
    bool setData(int column, const QVariant& value);
    QString title() const;
    PropTreeItem* parent() const { return m_parent; }
    bool isGroup() const { return data(1).toBool(); }

    bool insertChildren(int position, int count, int columns);
    bool insertColumns(int position, int columns);
    bool removeChildren(int position, int count);
    bool removeColumns(int position, int columns);
    // Appends an owned child.
    PropTreeItem* appendChild(const QVector<QVariant>& data);
    // Takes the child out of the list without deleting it; false when it is not a child.
    bool detachChild(PropTreeItem* item);

    // First descendant (depth first) whose title is title; null when none.
    PropTreeItem* find(const QString& title) const;
    // First descendant leaf (column 1 false) whose title is title.
    PropTreeItem* findLeaf(const QString& title) const;
    // Groups take the shown flag of the group with the same title path in other.
    bool SyncGroupFlags(const PropTreeItem& other);

    QList<PropTreeItem*>& children() { return m_children; }
    const QList<PropTreeItem*>& children() const { return m_children; }

    // Removes, from last to first, the groups left without children.
    static void PruneEmptyGroups(QList<PropTreeItem*>& children);

private:
    QList<PropTreeItem*> m_children;  // owned
    QVector<QVariant> m_data;
    PropTreeItem* m_parent;
};

// The leaf titles below the items, in order (a leaf gives its own title).
QStringList PropTreeLeafTitles(const QList<PropTreeItem*>& items);
