/*
 * Undoes and redoes hiding or showing a group. m_hidden is the state after the change, so undo
 * applies its opposite and redo applies it, both through SetHidden on the group found by name and
 * kind.
 */
#include "Undo/cmd_cluster_hide.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_hide::cmd_cluster_hide(const QString& fullName, int kind, bool hidden)
    : m_fullName(fullName), m_hidden(hidden), m_kind(kind)
{
    setText(QCoreApplication::translate("", "hide group"));
}

void cmd_cluster_hide::SetHidden(bool hide)
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_hide not a cluster\n");
        return;
    }
    // The flags the edit changed around the group have steps of their own.
    group->SetHidden(hide, false, false);
}

void cmd_cluster_hide::undo() { SetHidden(!m_hidden); }

void cmd_cluster_hide::Reapply() { SetHidden(m_hidden); }

int cmd_cluster_hide::id() const { return LOG_CLUSTER_HIDE; }
