/*
 * Builds the fixed variant of the group move with its own text, so both directions place through
 * PlaceFixed.
 */
#include "Undo/cmd_cluster_move_fixed.h"

#include <QCoreApplication>

cmd_cluster_move_fixed::cmd_cluster_move_fixed(const QString& tag, const QString& fullName, int kind,
                                               const Vec3f& oldPos, const Vec3f& newPos)
    : cmd_cluster_move(QCoreApplication::translate("", "group move fixed"), true, tag, fullName, kind, oldPos, newPos)
{
}
