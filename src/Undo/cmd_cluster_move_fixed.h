// Undo command of a group move that moves fixed groups too.
#pragma once

#include "Undo/cmd_cluster_move.h"

class cmd_cluster_move_fixed : public cmd_cluster_move {
public:
    cmd_cluster_move_fixed(const QString& tag, const QString& fullName, int kind, const Vec3f& oldPos,
                           const Vec3f& newPos);
};
