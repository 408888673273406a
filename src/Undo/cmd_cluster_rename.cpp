#include "Undo/cmd_cluster_rename.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_rename::cmd_cluster_rename(const QString& oldFullName, const QString& newFullName, int kind)
    : m_oldFullName(oldFullName),
      m_newFullName(newFullName),
      m_oldLookup(oldFullName),
      m_newLookup(newFullName),
      m_kind(kind)
{
    setText(QCoreApplication::translate("", "rename group"));
}

void cmd_cluster_rename::undo()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_newLookup, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_rename not a cluster %s\n", m_newLookup.toUtf8().constData());
        return;
    }
    group->RenameTo(m_oldFullName, false);
    m_oldLookup = group->FullName();
}

void cmd_cluster_rename::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_oldLookup, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_rename not a cluster %s\n", m_oldLookup.toUtf8().constData());
        return;
    }
    group->RenameTo(m_newFullName, false);
    m_newLookup = group->FullName();
}

int cmd_cluster_rename::id() const { return LOG_CLUSTER_RENAME; }
