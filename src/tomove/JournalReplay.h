// Replay of the session journal.
#pragma once

#include <QString>

// True while the journal replay applies records: replayed edits must not
// depend on the live mouse or view.
extern bool g_logReplaying;

// Asks whether to resume the previous session and replays the journal at
// path: 1 replayed, 0 a new session was chosen, 255 the file could not be read.
int LogUseFile(const QString& path);
// Applies the next record of the journal being replayed; false once the end
// was reached and the journal was reopened for appending (or when no replay
// runs).
bool LogPlayStep();
