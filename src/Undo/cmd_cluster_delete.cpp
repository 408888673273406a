/*
 * Undoes and redoes deleting a group by full name and kind. Undo finds the group with the extra
 * lookup flag and sets its member count to 0, and redo deletes it again through ClusterDelete.
 * Both directions mark the group list dirty.
 */
#include "Undo/cmd_cluster_delete.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_delete::cmd_cluster_delete(const QString& fullName, int kind) : m_fullName(fullName), m_kind(kind)
{
    setText(QCoreApplication::translate("", "group delete"));
}

void cmd_cluster_delete::undo()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind, true);
    if (!group) {
        UndoDiagnostic("cmd_cluster_delete not a cluster\n");
        return;
    }
    group->memberCount = 0;
    g_clusterListDirty = true;
}

void cmd_cluster_delete::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_delete not a cluster\n");
        return;
    }
    // Deletion goes by the group's id, found afresh by name.
    ClusterDelete(group->id);
    g_clusterListDirty = true;
}

int cmd_cluster_delete::id() const { return LOG_CLUSTER_DELETE; }
