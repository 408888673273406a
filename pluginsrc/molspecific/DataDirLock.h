// One set, one window: a process keeps the lock file "log.lock" in the data
// directory of the set it has open.  A second process that finds the lock
// held by a live process opens the set without a session journal and writes
// nothing into that directory, so the first window's journal, layouts and
// fingerprint file stay its own.  The lock of a process that died is stale
// and taken over.
#pragma once

#include <QString>

// Takes the lock of the data directory dir (ending with "/") for the open
// set, letting go of the one held before.  False when another process holds
// it: the user is told, and the journal stays off (g_opt.noLog) until the
// lock is let go.  A directory where no lock file can be made (missing,
// read-only) counts as free: its journal cannot be made either and says so.
bool Pg_LockDataDir(const QString& dir);
// Lets go of the lock; a journal switched off for want of it, or by
// Pg_SwitchJournalOff, is on again.
void Pg_UnlockDataDir();
// The open set goes without a session journal (g_opt.noLog) until the lock
// is let go: its data directory's journal is another set's, or cannot be
// resumed, and stays as it is.
void Pg_SwitchJournalOff();
// The open set's data directory is held by another process.
bool Pg_DataDirForeign();
// Another live process holds the lock of the data directory dir (ending
// with "/"): a window with that set open, whose journal numbers the objects
// of its data file.  Never this process's own lock.
bool Pg_DataDirHeldElsewhere(const QString& dir);
