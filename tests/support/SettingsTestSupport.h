// The application's settings store as the tests see it: opening it, writing
// its file by hand and making Qt read the file again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QSettings;

namespace settingstest {

// The store the application reads and writes; the caller deletes it.
QSettings* Store();
// Removes every value of the store.
void ClearStore();
// Writes the settings file by hand, as a file from an earlier run (or a
// damaged one) would be: each value of the "options" group is a stored
// variant given as raw bytes.
void WriteStoreFile(const QList<QPair<QString, QByteArray>>& options);
// Qt keeps the decoded values of a settings file until the file changes on
// disk; a time stamp secondsAhead in the future makes the next reader decode
// it as a new process would.
void ForgetCachedStore(int secondsAhead = 10);

}  // namespace settingstest
