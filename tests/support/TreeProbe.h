// A real group tree over the current groups, opened by a test to see what
// group operations do to it: how often it was rebuilt and which groups
// became its current row.  Closed, and the option put back, at the end.
#pragma once

#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "Cluster/ClusterClass.h"
#include "GroupTree/GroupTree.h"
#include "Preferences/Options.h"

class TreeProbe {
public:
    TreeProbe() = default;
    TreeProbe(const TreeProbe&) = delete;
    TreeProbe& operator=(const TreeProbe&) = delete;
    ~TreeProbe() { Close(); }

    // Opens the tree (without a window) over the groups there are now.
    void Open()
    {
        Close();
        m_savedShown = g_dOptions.treeShown;
        m_open = true;
        GroupTreeShow(nullptr);
        if (!g_groupTreeModel) return;
        QObject::connect(g_groupTreeModel, &QAbstractItemModel::modelAboutToBeReset, [this] {
            ++rebuilds;
            if (onRebuild) onRebuild();
        });
        Watch();
    }
    void Close()
    {
        if (!m_open) return;
        GroupTreeClose();
        g_dOptions.treeShown = m_savedShown;
        m_open = false;
    }
    // The ids the current row moved to, in order (a rebuild drops the row).
    const std::vector<int>& Framed() const { return m_framed; }
    void Forget()
    {
        m_framed.clear();
        rebuilds = 0;
    }

    int rebuilds = 0;
    std::function<void()> onRebuild;

private:
    // The selection model lives as long as the view; a reset keeps it.
    void Watch()
    {
        QObject::connect(g_groupTreeView->selectionModel(), &QItemSelectionModel::currentChanged,
                         [this](const QModelIndex& current, const QModelIndex&) {
                             const ClusterClass* g =
                                 TreeModel::GroupOf(g_groupTreeView->proxy->mapToSource(current));
                             if (g) m_framed.push_back(g->id);
                         });
    }

    bool m_open = false;
    int m_savedShown = 0;
    std::vector<int> m_framed;
};
