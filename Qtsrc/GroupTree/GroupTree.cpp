/*
 * Shows the groups of the registry as a four-column tree in a dock and turns the user's actions on
 * its rows into group operations. TreeModel keeps only the ids of the top-level groups. Each index
 * carries a group id as its internal id, and the model reads the live group back through GroupOf,
 * while Rebuild stores every group's treeRow. myTreeView shows the model through a
 * case-insensitive sorting proxy, so slots that read a group first map their proxy index back to
 * the source. The three globals hold the one dock, view and model: GroupTreeShow creates them,
 * DestroyTree deletes them, and the entry points return early unless TreeBuilt finds a tree.
 */
#include "GroupTree/GroupTree.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <algorithm>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "opengl/Picking.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "tomove/Journal.h"

// These are null whenever no tree exists; GroupTreeShow sets all three, and DestroyTree clears
// them together.
myTreeView* g_groupTreeView = nullptr;
mydock* g_groupTreeDock = nullptr;
TreeModel* g_groupTreeModel = nullptr;

namespace {

// GroupTreeShow refuses to build a tree when the registry holds more groups than this.
constexpr int kMaxTreeGroups = 3000;

// The flag alone is not enough: a hover or refresh that comes while the flag is set but the view
// or model is gone returns early here. The dock itself is not required.
bool TreeBuilt() { return g_dOptions.treeShown != 0 && g_groupTreeModel && g_groupTreeView; }

// Deletes whatever tree exists; the pointers are null afterwards.
void DestroyTree()
{
    // The dock is hidden first, then the view, model and dock are deleted one at a time and
    // nulled; the model has no parent, so nothing else would delete it.
    if (g_groupTreeDock) g_groupTreeDock->hide();
    delete g_groupTreeView;
    g_groupTreeView = nullptr;
    delete g_groupTreeModel;
    g_groupTreeModel = nullptr;
    delete g_groupTreeDock;
    g_groupTreeDock = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- model

TreeModel::TreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ClusterClass* TreeModel::GroupOf(const QModelIndex& index)
{
    // Internal ids are group ids, not pointers, so each lookup goes through the registry; a proxy
    // index must be mapped to the source first, as every caller here does.
    if (!index.isValid()) return nullptr;
    return ClusterGroupAt(int(index.internalId()));
}

QModelIndex TreeModel::IndexOf(ClusterClass* group, int row, int column) const
{
    // A group without a non-negative id gets no index, because the id is what the index stores.
    if (!group || group->id < 0) return QModelIndex();
    return createIndex(row, column, quintptr(group->id));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) return QModelIndex();
    if (parent.isValid()) {
        ClusterClass* group = GroupOf(parent);
        // A child row must lie below both the group's member count and the length of its sub-group
        // list; with 3 members and 5 sub-groups only rows 0 to 2 exist, which matches rowCount.
        if (!group || !group->isSuper || row >= group->memberCount || size_t(row) >= group->subGroups.size())
            return QModelIndex();
        return IndexOf(group->subGroups[size_t(row)], row, column);
    }
    // The id is checked against the current group count because the registry may have shrunk since
    // Rebuild last filled topGroups.
    if (size_t(row) >= topGroups.size() || topGroups[size_t(row)] >= g_clusterCount) return QModelIndex();
    return IndexOf(ClusterGroupAt(topGroups[size_t(row)]), row, column);
}

QModelIndex TreeModel::parent(const QModelIndex& index) const
{
    ClusterClass* group = GroupOf(index);
    // The parent's row is the treeRow that Rebuild stored, and its index is always in column 0; a
    // parent that was never placed (treeRow -1) makes the group read as top-level.
    if (!group || group->parentId < 0 || !group->parent || group->parent->treeRow < 0) return QModelIndex();
    return IndexOf(group->parent, group->parent->treeRow, 0);
}

int TreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) return topRowCount;
    ClusterClass* group = GroupOf(parent);
    if (!group || !group->isSuper || group->memberCount < 0) return 0;
    // This uses the same bound as index(), so the view never asks for a row that index() would
    // refuse.
    return std::min(group->memberCount, int(group->subGroups.size()));
}

int TreeModel::columnCount(const QModelIndex&) const { return 4; }

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
    case 0: return QCoreApplication::translate("", "Title");
    case 1: return QCoreApplication::translate("", "#");
    case 2: return QCoreApplication::translate("", "Sel");
    case 3: return QCoreApplication::translate("", "Fil");
    default: return QVariant();
    }
}

QVariant TreeModel::data(const QModelIndex& index, int role) const
{
    const ClusterClass* group = GroupOf(index);
    if (!group) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        // A group without a name reads as it does in the scene.
        case 0: return group->shortName.isEmpty() ? g_noInfo : group->shortName;
        case 1: return group->memberCount;
        case 2: return group->selectedCount;
        case 3: return group->filteredCount;
        default: return QVariant();
        }
    case Qt::DecorationRole:
        return column == 0 ? QVariant(icon) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (column != 0) return QVariant();
        // A row counts as the drop destination only while the current grouping property equals the
        // destination's. Column 0 of that row is then white on black, which takes precedence over
        // the green background of a done group.
        const bool destination = g_groupByProperty == g_destGroupProperty && group->id == g_destGroupIndex;
        if (role == Qt::ForegroundRole) return destination ? QVariant(QBrush(Qt::white)) : QVariant();
        if (destination) return QBrush(Qt::black);
        if (group->done) return QBrush(Qt::green);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const
{
    const ClusterClass* group = GroupOf(index);
    // Hidden groups are selectable but disabled. enableAll, which myTreeView::Chosen sets only for
    // the span of one read, turns them back into ordinary rows.
    if (!index.isValid()) return Qt::NoItemFlags;
    if (group && group->hidden && !enableAll) return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void TreeModel::Rebuild()
{
    // A reset, not a layout change: the indexes the views keep may name
    // groups that no longer exist, and nothing can map them.
    beginResetModel();
    topGroups.clear();
    topRowCount = 0;
    // Each group's treeRow is reset first, so a group skipped below keeps -1 and not a row from an
    // earlier build. Groups with a negative member count get no row, and top-level groups take the
    // next row in id order. A child takes its position among the first min(memberCount, subGroups
    // size) entries of its parent's list, or stays at -1 when it is not among them.
    for (int i = 0; i < g_clusterCount; ++i) {
        ClusterClass* group = ClusterGroupAt(i);
        if (!group) continue;
        group->treeRow = -1;
        if (group->memberCount < 0) continue;
        if (group->parentId < 0) {
            group->treeRow = int(topGroups.size());
            topGroups.push_back(i);
            continue;
        }
        const ClusterClass* parent = group->parent;
        if (!parent) continue;
        const size_t n = std::min(size_t(std::max(parent->memberCount, 0)), parent->subGroups.size());
        for (size_t k = 0; k < n; ++k)
            if (parent->subGroups[k] == group) {
                group->treeRow = int(k);
                break;
            }
    }
    // No live group: no row (a counted row needs an index).
    topRowCount = int(topGroups.size());
    endResetModel();
}

// This is the slot behind UpdateModelSignal, connected in GroupTreeShow.
void TreeModel::UpdateModelSlot() { Rebuild(); }

// ---------------------------------------------------------------- view

myTreeView::myTreeView(TreeModel* model, QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("groupTreeView"));
    setMouseTracking(true);
    // Sorting and the view's selection work on proxy indexes, so the slots that read a group map
    // back through proxy first.
    proxy = new QSortFilterProxyModel(this);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(model);
    setModel(proxy);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    hideAction = new QAction(tr("Hide"), this);
    showAction = new QAction(tr("Show"), this);
    renameAction = new QAction(tr("Rename"), this);
    hideAction->setObjectName(QStringLiteral("Hide"));
    showAction->setObjectName(QStringLiteral("Show"));
    renameAction->setObjectName(QStringLiteral("Rename"));
    connect(this, &QTreeView::activated, this, &myTreeView::onActivated);
    connect(this, &QWidget::customContextMenuRequested, this, &myTreeView::showContextMenu);
    connect(this, &QTreeView::clicked, this, &myTreeView::MouseClick);
    // MouseEntered is static and reaches the tree through the globals, hence the lambda. The mouse
    // tracking set above lets viewportEntered fire, so moving into the viewport rebuilds the
    // model.
    connect(this, &QAbstractItemView::viewportEntered, this, [] { myTreeView::MouseEntered(); });
    connect(hideAction, &QAction::triggered, this, &myTreeView::HideObject);
    connect(showAction, &QAction::triggered, this, &myTreeView::ShowObject);
    connect(renameAction, &QAction::triggered, this, &myTreeView::RenameObject);
    // Rows are sorted by title by default, and the proxy compares titles without regard to case.
    sortByColumn(0, Qt::AscendingOrder);
    setSortingEnabled(true);
}

void myTreeView::MouseEntered()
{
    // Sorting is paused, and the selection and current index are dropped, before the reset, so no
    // proxy index from the old model stays live across it. Turning sorting back on sorts the proxy
    // again by the header's column.
    if (!TreeBuilt()) return;
    myTreeView* view = g_groupTreeView;
    view->setSortingEnabled(false);
    view->clearSelection();
    view->setCurrentIndex(QModelIndex());
    g_groupTreeModel->Rebuild();
    view->setSortingEnabled(true);
}

void myTreeView::onActivated(const QModelIndex& index)
{
    ClusterClass* group = TreeModel::GroupOf(proxy->mapToSource(index));
    // Hidden groups are not zoomed to.
    if (group && group->id >= 0 && !group->hidden) ZoomOnCluster(group->id, true);
}

void myTreeView::showContextMenu(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return;
    // This is kept for Chosen, which falls back to it when the last left click does not name a
    // group.
    menuIndex = index;
    QMenu menu(this);
    menu.addAction(hideAction);
    menu.addAction(showAction);
    menu.addAction(renameAction);
    ModalScript::ExecMenu(&menu, viewport()->mapToGlobal(point));
}

void myTreeView::MouseClick(const QModelIndex& index) { clickedIndex = index; }

// When the last clicked row is inside the selection, the command acts on every selected row,
// taking one column-0 index per row because the selection holds one index per column. Otherwise it
// acts on the clicked row alone if that row still names a group, else on the row the menu was
// opened on. For example, three rows selected by clicking and then a right click on the last of
// them gives those three rows.
QModelIndexList myTreeView::Chosen(bool withHidden)
{
    QModelIndexList selected;
    if (withHidden) {
        // Disabled rows are left out of the view's selection unless enabled.
        auto* model = static_cast<TreeModel*>(proxy->sourceModel());
        model->enableAll = true;
        selected = selectedIndexes();
        model->enableAll = false;
    } else {
        selected = selectionModel()->selectedIndexes();
    }
    QModelIndexList chosen;
    if (clickedIndex.isValid() && selected.contains(clickedIndex)) {
        for (const QModelIndex& i : selected)
            if (i.column() == 0) chosen.push_back(i);
        return chosen;
    }
    if (TreeModel::GroupOf(proxy->mapToSource(clickedIndex))) chosen.push_back(clickedIndex);
    else chosen.push_back(menuIndex);
    return chosen;
}

namespace {
// Ids first: an operation may rebuild the tree and end every index.
std::vector<int> GroupIds(const QModelIndexList& indexes, const QSortFilterProxyModel* proxy, int* missing)
{
    std::vector<int> ids;
    for (const QModelIndex& i : indexes) {
        const ClusterClass* group = TreeModel::GroupOf(proxy->mapToSource(i));
        if (group && group->id >= 0) ids.push_back(group->id);
        else if (missing) ++*missing;
    }
    return ids;
}
}  // namespace

// The rows chosen are one undo step.
void myTreeView::HideObject()
{
    UndoMacroBegin(QCoreApplication::translate("", "change group visibility state"));
    // Chosen(false) is used, so hidden rows stay out of the selection, and hiding acts on the
    // visible selected groups or on the single row Chosen falls back to.
    for (int id : GroupIds(Chosen(false), proxy, nullptr))
        if (ClusterClass* group = ClusterGroupAt(id)) group->SetHidden(true, true);
    UndoMacroEnd();
}

void myTreeView::ShowObject()
{
    int missing = 0;
    // The ids are taken before the undo macro opens. Each index that names no group adds one
    // popup, and the popups are shown only after the macro has closed.
    const std::vector<int> ids = GroupIds(Chosen(true), proxy, &missing);
    UndoMacroBegin(QCoreApplication::translate("", "change group visibility state"));
    for (int id : ids)
        if (ClusterClass* group = ClusterGroupAt(id)) group->SetHidden(false, true);
    UndoMacroEnd();
    for (int i = 0; i < missing; ++i)
        MainInfoPopup(QCoreApplication::translate("", "Couldn't find selected group"), 1);
}

void myTreeView::RenameObject()
{
    for (int id : GroupIds(Chosen(true), proxy, nullptr)) {
        if (!ClusterGroupAt(id)) continue;
        // Each id in turn becomes the name target just before the rename call, so several chosen
        // groups are renamed one after another.
        ClusterNameSelect = id;
        MainRenameCurrentGroup();
    }
}

// ---------------------------------------------------------------- dock

mydock::mydock(QWidget* parent) : QDockWidget(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("groupTreeDock"));
    setFocusPolicy(Qt::ClickFocus);
}

void mydock::closeEvent(QCloseEvent* event)
{
    // This calls MainCheckTreeView(false) and lets the dock close, but treeShown is left set and
    // the view and model are not deleted.
    MainCheckTreeView(false);
    event->accept();
}

// ---------------------------------------------------------------- entry points

void GroupTreeShow(SirelMain* window)
{
    // The count is checked before anything is destroyed, so a refused call leaves any existing
    // tree as it was.
    if (g_clusterCount > kMaxTreeGroups) {
        MainInfoPopup(QCoreApplication::translate("", "Too many Groups to display tree"), 2);
        return;
    }
    // A dock hidden by its close button still holds a tree: one at a time.
    DestroyTree();
    auto* model = new TreeModel();
    // The folder icon for column 0 is set only in the coloured UI; in black-and-white mode it
    // stays a null icon.
    if (!g_opt.blackAndWhite) model->icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    model->Rebuild();
    model->enableAll = false;
    // Anything that emits UpdateModelSignal makes the model rebuild itself.
    QObject::connect(model, &TreeModel::UpdateModelSignal, model, &TreeModel::UpdateModelSlot);
    g_groupTreeModel = model;
    g_groupTreeDock = new mydock(window);
    // The view is the dock's child and its widget, while the model has no parent, which is why
    // DestroyTree deletes the model separately.
    g_groupTreeView = new myTreeView(model, g_groupTreeDock);
    g_groupTreeDock->setWidget(g_groupTreeView);
    if (window) window->addDockWidget(Qt::LeftDockWidgetArea, g_groupTreeDock);
    g_groupTreeDock->show();
    g_dOptions.treeShown = 1;
}

void GroupTreeClose()
{
    // This runs when either the flag or a dock remains, so a dock left behind with the flag
    // cleared is still removed.
    if (!g_dOptions.treeShown && !g_groupTreeDock) return;
    DestroyTree();
    g_dOptions.treeShown = 0;
    MainCheckTreeView(false);
}

namespace {
// The model index of a group: its place in its parent's sub-groups when the
// parent has members, else its top-level row.
QModelIndex SourceIndexOf(ClusterClass* g, int depth = 0)
{
    // The depth bound stops the recursion on any parent chain deeper than 64. Under a parent with
    // members, the row is found by searching the parent's whole sub-group list instead of reading
    // treeRow, and the parent's own index is built first. A group missing from that list, or one
    // whose parent has no index, gets no index.
    if (!g || depth > 64) return QModelIndex();
    int row = g->treeRow;
    QModelIndex parent;
    if (g->parentId >= 0 && g->parent) {
        if (g->parent->memberCount > 0) {
            const auto& subs = g->parent->subGroups;
            const auto at = std::find(subs.begin(), subs.end(), g);
            row = at == subs.end() ? -1 : int(at - subs.begin());
        }
        parent = SourceIndexOf(g->parent, depth + 1);
        if (!parent.isValid()) return QModelIndex();
    }
    if (row < 0) return QModelIndex();
    return g_groupTreeModel->index(row, 0, parent);
}
}  // namespace

void GroupTreeSelectGroup(int group)
{
    if (!TreeBuilt()) return;
    ClusterClass* g = group >= 0 && group < g_clusterCount ? ClusterGroupAt(group) : nullptr;
    // An id out of range, or a group without a row, yields an invalid index, which clears the
    // current row.
    g_groupTreeView->setCurrentIndex(g_groupTreeView->proxy->mapFromSource(SourceIndexOf(g)));
}

void GroupTreeHover(const QPoint& globalPos)
{
    if (!TreeBuilt()) return;
    QWidget* viewport = g_groupTreeView->viewport();
    const QPoint local = viewport->mapFromGlobal(globalPos);
    // Nothing changes unless the point lies inside the viewport of a visible view.
    if (!g_groupTreeView->isVisible() || !viewport->rect().contains(local)) return;
    // Once past that check, every scene hover and selection target is reset, so the tree row under
    // the mouse becomes the only target; a point between rows leaves all of them at -1.
    SclusterSelect = ClusterSelect = ClusterNameSelect = ClusterHandleSelect = ClusterDrop = -1;
    ObjSelect = BoxSelected = GraphSelect = -1;
    g_rootInnerCluster = nullptr;
    g_padHover = 0;
    g_minimapHover = 0;
    const QModelIndex index = g_groupTreeView->indexAt(local);
    const ClusterClass* group = TreeModel::GroupOf(g_groupTreeView->proxy->mapToSource(index));
    if (!group) return;
    // A hidden group is no drop target and selects nothing. A visible super group sets the super
    // group selection, and any other visible group sets the group selection.
    ClusterDrop = group->id;
    if (group->hidden) ClusterDrop = -1;
    else if (group->isSuper) SclusterSelect = group->id;
    else ClusterSelect = group->id;
}
