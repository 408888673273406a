#include "Undo/cmd_cluster_rename.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

namespace {

// The group's sub-groups bearing the names, before or after the rename, in
// the order of the list (null where one is not found).
std::vector<ClusterClass*> SubGroupsNamed(const ClusterClass* group, const std::vector<UndoSubGroupNames>& names,
                                          bool before)
{
    std::vector<ClusterClass*> found;
    for (const UndoSubGroupNames& n : names) {
        ClusterClass* match = nullptr;
        for (ClusterClass* sub : group->subGroups)
            if (sub && int(sub->isSuper) == n.kind && sub->FullName() == (before ? n.fullBefore : n.fullAfter))
                match = sub;
        found.push_back(match);
    }
    return found;
}

// The rename decides afresh whether a group bearing its parent's short name
// shares its parent's full name; an undo or redo gives back the names the
// group and its sub-groups had, whatever their history made them.
void GiveBackNames(ClusterClass* group, const QString& fullName, const std::vector<ClusterClass*>& subs,
                   const std::vector<UndoSubGroupNames>& names, bool before)
{
    if (group->parent && group->FullName() != fullName) group->RestoreShortName(group->shortName, fullName);
    for (size_t i = 0; i < subs.size() && i < names.size(); ++i)
        if (subs[i])
            subs[i]->RestoreShortName(before ? names[i].shortBefore : names[i].shortAfter,
                                      before ? names[i].fullBefore : names[i].fullAfter);
}

}  // namespace

cmd_cluster_rename::cmd_cluster_rename(const QString& oldFullName, const QString& newFullName, int kind,
                                       const std::vector<UndoSubGroupNames>& subGroups)
    : m_oldFullName(oldFullName),
      m_newFullName(newFullName),
      m_oldLookup(oldFullName),
      m_newLookup(newFullName),
      m_kind(kind),
      m_subGroups(subGroups)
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
    const std::vector<ClusterClass*> subs = SubGroupsNamed(group, m_subGroups, false);
    group->RenameTo(m_oldFullName, false);
    GiveBackNames(group, m_oldFullName, subs, m_subGroups, true);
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
    const std::vector<ClusterClass*> subs = SubGroupsNamed(group, m_subGroups, true);
    group->RenameTo(m_newFullName, false);
    GiveBackNames(group, m_newFullName, subs, m_subGroups, false);
    m_newLookup = group->FullName();
}

int cmd_cluster_rename::id() const { return LOG_CLUSTER_RENAME; }
