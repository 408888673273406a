/*
 * Undoes and redoes creating a group, found by full name and super flag. Undo refuses a group that
 * has members and otherwise sets its member count to -1, doing the same to its home group when the
 * base grouping is shown. Redo lifts a negative count back to 0 and makes the group afresh when it
 * cannot be found. Both directions mark the group list dirty and call myTreeView::MouseEntered.
 */
#include "Undo/cmd_cluster_create.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GroupTree/GroupTree.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_create::cmd_cluster_create(const QString& fullName, bool super) : m_super(super), m_fullName(fullName)
{
    setText(QCoreApplication::translate("", "create group"));
}

void cmd_cluster_create::undo()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_super ? 1 : 0);
    if (!group) {
        UndoDiagnostic("cmd_cluster_create not a cluster %s\n", m_fullName.toUtf8().constData());
        return;
    }
    if (group->memberCount > 0) {
        UndoDiagnostic("cmd_cluster_create cluster not empty\n");
        return;
    }
    // A count of -1 is the mark that Reapply turns back into 0, both here and in the home group.
    group->memberCount = -1;
    g_clusterListDirty = true;
    if (g_baseGroupingShown) {
        ClusterClass* home = UndoFindHomeGroup(m_fullName);
        if (home) {
            if (home->memberCount > 0)
                UndoDiagnostic("cmd_cluster_create maincluster not empty\n");
            else
                home->memberCount = -1;
        }
    }
    myTreeView::MouseEntered();
}

void cmd_cluster_create::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_super ? 1 : 0, true);
    // A regrouping redone before it in the same step (a tool's run) made
    // every group afresh: the group is made again, as its journal record
    // makes it in a replay.
    if (!group) {
        group = ClusterGroupAt(ClusterNew(m_super, false, false));
        // A new group is renamed only when the name ClusterNew gave it differs from the recorded
        // one.
        if (group && group->FullName() != m_fullName) group->RenameTo(m_fullName, false);
    }
    if (!group) {
        UndoDiagnostic("cmd_cluster_create not a cluster %s\n", m_fullName.toUtf8().constData());
        return;
    }
    if (group->memberCount < 0) group->memberCount = 0;
    if (g_baseGroupingShown) {
        ClusterClass* home = UndoFindHomeGroup(m_fullName);
        if (home && home->memberCount < 0) home->memberCount = 0;
    }
    g_clusterListDirty = true;
    myTreeView::MouseEntered();
}

int cmd_cluster_create::id() const { return LOG_CLUSTER_CREATE; }
