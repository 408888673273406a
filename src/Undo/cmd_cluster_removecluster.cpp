/*
 * Undoes and redoes a sub-group leaving its super group, the mirror of the add-group command. Undo
 * puts the sub-group back into the parent found by Find and gives back its earlier names, and redo
 * takes it out again. The full name follows the group's place, so undo records the inside name in
 * m_subInside and redo records the outside name in m_subName. Each direction looks the group up
 * under the name the other left.
 */
#include "Undo/cmd_cluster_removecluster.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"

cmd_cluster_removecluster::cmd_cluster_removecluster(const QString& subName, int subKind, const QString& parentName,
                                         const QString& oldShortName, const QString& oldFullName)
    : m_subName(subName),
      m_parentName(parentName),
      m_oldShortName(oldShortName),
      m_oldFullName(oldFullName),
      m_subKind(subKind)
{
    setText(QCoreApplication::translate("", "remove group"));
}

// The sub-group under the given name and its super group, or a diagnostic.
bool cmd_cluster_removecluster::Find(const QString& subName, ClusterClass*& sub, ClusterClass*& parent) const
{
    sub = UndoFindGroup(subName, m_subKind);
    if (!sub) {
        UndoDiagnostic("cmd_cluster_removecluster not a cluster\n");
        return false;
    }
    // The parent is always looked up as kind 1, a super group.
    parent = UndoFindGroup(m_parentName, 1);
    if (!parent) {
        UndoDiagnostic("cmd_cluster_removecluster not a parent cluster\n");
        return false;
    }
    return true;
}

void cmd_cluster_removecluster::undo()
{
    UndoCommandScope scope;
    ClusterClass* sub = nullptr;
    ClusterClass* parent = nullptr;
    if (!Find(m_subName, sub, parent)) return;
    // The release re-levelled the objects; they go back with the group.
    parent->AddSubCluster(sub, true, false);
    sub->RestoreShortName(m_oldShortName, m_oldFullName);
    m_subInside = sub->FullName();
}

void cmd_cluster_removecluster::Reapply()
{
    UndoCommandScope scope;
    ClusterClass* sub = nullptr;
    ClusterClass* parent = nullptr;
    if (!Find(m_subInside, sub, parent)) return;
    parent->RemoveSubCluster(sub, false);
    m_subName = sub->FullName();
}

int cmd_cluster_removecluster::id() const { return UNDO_ID_REMOVECLUSTER; }
