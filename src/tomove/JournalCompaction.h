// Compaction of the session journal into a short equivalent.
#pragma once

// 0 after a compaction, -1 when a file could not be opened, 1 when no journal is open.
int LogCleanup();
// The last LogCleanup compacted the session's journal whole (it returned 0):
// the file holds the session as it is.
bool LogLastCleanupWhole();

// After the set was saved to its data file and a new journal was started
// with its header: the state that file does not hold, so that a session
// killed from now on resumes as it is.  The deleted objects the file holds
// (rows kept without a structure), the values the file cannot give back
// (marked changed, so that a compaction restates them too), the tags,
// colouring, filter rules and hidden properties as compaction writes them,
// and the groups of the base grouping and of the one shown ("GROUPS").
void LogRestateSaved();
