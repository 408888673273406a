// Compaction and making room.
#pragma once

// Pushes the groups that group i now overlaps aside: mode 0 at once, modes 1
// and 2 animated (when their options are on).
void DoMakeRoom(int group, int mode, int iterations);
