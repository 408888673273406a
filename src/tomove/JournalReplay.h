// Replay of the session journal.
#pragma once

// True while the journal replay applies records: replayed edits must not
// depend on the live mouse or view.
extern bool g_logReplaying;
