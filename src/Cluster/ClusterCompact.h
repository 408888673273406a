// Compaction and making room: closing the holes of groups, compacting all
// top-level groups, and pushing neighbours aside after drops and growth.
// The members of ClusterClass that compact (Compact, CompactS, ...) are
// declared with the group record.
#pragma once

#include <map>

#include "Math3D/Math3D.h"

// A "COMPACT_ALL" record; compacts every top-level group that has members,
// then makes room around the lowest changed group.
void ClusterCompactAll(bool recursive);

// Pushes the groups that group i now overlaps aside: mode 0 at once, modes 1
// and 2 animated (when their options are on).
void DoMakeRoom(int group, int mode, int iterations);

// The pushing itself: new positions of the groups that had to move, by id.
// Group i and groups of other levels never move.  Positions are only computed.
std::map<int, Vec3f> MakeRoomSolve(int group, int iterations);
