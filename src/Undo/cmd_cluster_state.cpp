/*
 * Undoes and redoes a change of a group's done mark. Undo sets the mark held before the change and
 * redo sets its opposite, both through SetDone on the group found by name and kind.
 */
#include "Undo/cmd_cluster_state.h"

#include <algorithm>

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_state::cmd_cluster_state(const QString& fullName, int kind, bool doneBefore, const float ownColour[4])
    : m_fullName(fullName), m_doneBefore(doneBefore), m_kind(kind)
{
    // ownColour must point to at least four floats, which are copied into the command.
    std::copy(ownColour, ownColour + 4, m_ownColour);
    setText(QCoreApplication::translate("", "group done "));
}

void cmd_cluster_state::SetDone(bool isDone)
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_state not a cluster\n");
        return;
    }
    group->SetDone(isDone, false);
}

void cmd_cluster_state::undo() { SetDone(m_doneBefore); }

void cmd_cluster_state::Reapply() { SetDone(!m_doneBefore); }

int cmd_cluster_state::id() const { return LOG_CLUSTER_STATE; }
