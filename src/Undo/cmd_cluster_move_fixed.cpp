#include "Undo/cmd_cluster_move_fixed.h"

#include <QCoreApplication>

#include "Cluster/ClusterClass.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

cmd_cluster_move_fixed::cmd_cluster_move_fixed(const QString& tag, const QString& fullName, int kind,
                                               const Vec3f& oldPos, const Vec3f& newPos)
    : m_fullName(fullName), m_tag(tag), m_oldPos(oldPos), m_newPos(newPos), m_kind(kind)
{
    setText(QCoreApplication::translate("", "group move fixed"));
}

cmd_cluster_move_fixed::~cmd_cluster_move_fixed() = default;

void cmd_cluster_move_fixed::MoveTo(const Vec3f& pos)
{
    UndoCommandScope scope;
    ClusterClass* group = UndoFindGroup(m_fullName, m_kind);
    if (!group) {
        UndoDiagnostic("cmd_cluster_move_fixed not a cluster\n");
        return;
    }
    // A running animation would carry the group back on the next frame.
    group->AnimateCancel();
    group->PlaceFixed(pos, false, true);
}

void cmd_cluster_move_fixed::undo() { MoveTo(m_oldPos); }

void cmd_cluster_move_fixed::redo()
{
    if (!m_firstRedoDone) {
        m_firstRedoDone = true;
        return;
    }
    MoveTo(m_newPos);
}

int cmd_cluster_move_fixed::id() const { return LOG_CLUSTER_MOVE; }

bool cmd_cluster_move_fixed::mergeWith(const QUndoCommand*) { return false; }
