/*
 * Undoes and redoes putting a group into a super group, with both groups found by name through
 * Find. Undo takes the sub-group out of its parent and gives back its earlier short and full
 * names, and redo puts it back in. A group's full name changes with its place, so each direction
 * records the name it leaves behind: m_subOutside after undo and m_subName after redo. The next
 * direction looks the group up under that name, so undo and redo must alternate.
 */
#include "Undo/cmd_cluster_addcluster.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"

cmd_cluster_addcluster::cmd_cluster_addcluster(const QString& subName, int subKind, const QString& parentName,
                                         const QString& oldShortName, const QString& oldFullName)
    : m_subName(subName),
      m_parentName(parentName),
      m_oldShortName(oldShortName),
      m_oldFullName(oldFullName),
      m_subKind(subKind)
{
    setText(QCoreApplication::translate("", "add group"));
}

// The sub-group under the given name and its super group, or a diagnostic.
bool cmd_cluster_addcluster::Find(const QString& subName, ClusterClass*& sub, ClusterClass*& parent) const
{
    sub = UndoFindGroup(subName, m_subKind);
    if (!sub) {
        UndoDiagnostic("cmd_cluster_addcluster not a cluster %s\n", subName.toUtf8().constData());
        return false;
    }
    // The parent is always looked up as a super group, kind 1, whatever the sub-group's kind.
    parent = UndoFindGroup(m_parentName, 1);
    if (!parent) {
        UndoDiagnostic("cmd_cluster_addcluster not a parent cluster %s\n", m_parentName.toUtf8().constData());
        return false;
    }
    return true;
}

void cmd_cluster_addcluster::undo()
{
    UndoCommandScope scope;
    ClusterClass* sub = nullptr;
    ClusterClass* parent = nullptr;
    if (!Find(m_subName, sub, parent)) return;
    parent->RemoveSubCluster(sub, false);
    sub->RestoreShortName(m_oldShortName, m_oldFullName);
    m_subOutside = sub->FullName();
}

void cmd_cluster_addcluster::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* sub = nullptr;
    ClusterClass* parent = nullptr;
    if (!Find(m_subOutside, sub, parent)) return;
    parent->AddSubCluster(sub, true, false);
    m_subName = sub->FullName();
}

int cmd_cluster_addcluster::id() const { return UNDO_ID_ADDCLUSTER; }
