// Replay of the session journal.
#pragma once

#include <QString>

// True while the journal replay applies records: replayed edits must not
// depend on the live mouse or view.
extern bool g_logReplaying;

// Asks whether to resume the previous session and replays the journal at
// path: 1 replayed, 0 a new session was chosen, 255 the file could not be read.
int LogUseFile(const QString& path);
// The answer to the resume question for the LogUseFile calls that follow,
// when the opener asked it already (it had to know which files to read):
// 1 resume, 2 a new session; 0 asks again.
void LogUseFileAnswer(int answer);
// Applies the next record of the journal being replayed; false once the end
// was reached and the journal was reopened for appending (or when no replay
// runs).
bool LogPlayStep();
