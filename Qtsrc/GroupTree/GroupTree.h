// The group tree dock: the current view's groups as a tree (super groups
// with their sub-groups nested), their member, selected and filtered counts;
// activating a row flies to the group, the context menu hides, shows or
// renames groups, and a scene drag released over a row drops there.
//
// The model copies nothing: each index carries a group id and reads the
// live registry, so an index left from before a regrouping names at worst
// another or no group, never freed memory.  Group operations call
// myTreeView::MouseEntered after they change groups.
#pragma once

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QIcon>
#include <QModelIndex>
#include <QTreeView>
#include <vector>

class ClusterClass;
class QAction;
class QPoint;
class QSortFilterProxyModel;
class SirelMain;

// Hides and deletes the dock with its view and model and unchecks its action.
void GroupTreeClose();
// Builds the dock with the tree of the groups and shows it in the window.
void GroupTreeShow(SirelMain* window);
// Makes the group's row current; an invalid index selects no row.
void GroupTreeSelectGroup(int group);

// Over the tree (global screen point): the drop target and the group under
// the mouse from the tree item there.
void GroupTreeHover(const QPoint& globalPos);

class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One pass over the group ids: the top-level rows and every group's row
    // under its parent.
    void Rebuild();
    // The group an index names, null none.
    static ClusterClass* GroupOf(const QModelIndex& index);

    bool enableAll = false;
    std::vector<int> topGroups;
    int topRowCount = 0;
    QIcon icon;

signals:
    void UpdateModelSignal();

public slots:
    void UpdateModelSlot();

private:
    QModelIndex IndexOf(ClusterClass* group, int row, int column) const;
};

class myTreeView : public QTreeView {
    Q_OBJECT
public:
    myTreeView(TreeModel* model, QWidget* parent);
    // The tree's refresh; does nothing while no tree is built.
    static void MouseEntered();

    QAction* hideAction;
    QAction* showAction;
    QAction* renameAction;
    QModelIndex clickedIndex;
    QSortFilterProxyModel* proxy;
    QModelIndex menuIndex;

public slots:
    void onActivated(const QModelIndex& index);
    void showContextMenu(const QPoint& point);
    void HideObject();
    void ShowObject();
    void RenameObject();
    void MouseClick(const QModelIndex& index);

private:
    // The indexes a menu command acts on (proxy indexes).
    QModelIndexList Chosen(bool withHidden);
};

class mydock : public QDockWidget {
    Q_OBJECT
public:
    explicit mydock(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern myTreeView* g_groupTreeView;
extern mydock* g_groupTreeDock;
extern TreeModel* g_groupTreeModel;
