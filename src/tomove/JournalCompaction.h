// Compaction of the session journal into a short equivalent.
#pragma once

// 0 after a compaction, -1 when a file could not be opened, 1 when no journal is open.
int LogCleanup();
