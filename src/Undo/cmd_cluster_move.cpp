/*
 * Undoes and redoes moving a group between two positions. Both directions go through MoveTo, which
 * finds the group by name and kind, stops its animation and places it. It uses Place, or
 * PlaceFixed for the fixed variant chosen through the protected constructor. Undo does nothing
 * when the old position is kNoPosition.
 */
#include "Undo/cmd_cluster_move.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_move::cmd_cluster_move(const QString& tag, const QString& fullName, int kind, const Vec3f& oldPos,
                                   const Vec3f& newPos)
    : cmd_cluster_move(QCoreApplication::translate("", "group move"), false, tag, fullName, kind, oldPos, newPos)
{
}

cmd_cluster_move::cmd_cluster_move(const QString& text, bool fixed, const QString& tag, const QString& fullName,
                                   int kind, const Vec3f& oldPos, const Vec3f& newPos)
    : m_fixed(fixed), m_fullName(fullName), m_tag(tag), m_oldPos(oldPos), m_newPos(newPos), m_kind(kind)
{
    setText(text);
}

void cmd_cluster_move::MoveTo(const Vec3f& pos)
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind);
    if (!group) {
        UndoDiagnostic(m_fixed ? "cmd_cluster_move_fixed not a cluster\n" : "cmd_cluster_move not a cluster\n");
        return;
    }
    // A running animation would carry the group back on the next frame.
    group->AnimateCancel();
    if (m_fixed)
        group->PlaceFixed(pos, false, true);
    else
        group->Place(pos, false, true);
}

void cmd_cluster_move::undo()
{
    // The no-position triple is no place to go back to.
    if (m_oldPos == kNoPosition) return;
    MoveTo(m_oldPos);
}

void cmd_cluster_move::Reapply() { MoveTo(m_newPos); }

int cmd_cluster_move::id() const { return LOG_CLUSTER_MOVE; }
