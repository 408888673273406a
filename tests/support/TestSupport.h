// Shared helpers of the tests.
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Path of a fixture under tests/data.
QString TestDataPath(const QString& name);
// Path of a real SD file shipped by Debian's rdkit-data package.
QString RdkitDataPath(const QString& relative);
// The records of an SD file, each with its "$$$$" line, bytes as they are.
QList<QByteArray> SdRecords(const QString& path);
// Writes the records back to back as the file at path; false when it cannot.
bool WriteSdFile(const QString& path, const QList<QByteArray>& records);
// Processes pending events (queued signals, deferred deletes).
void ProcessEvents();
// The texts of the message boxes shown since the dialog record was cleared.
QStringList ShownMessages();
// Runs a python3 oracle script (path under the source tree) with the
// arguments; true when it ended with code 0 within the time, with its
// standard output in out, else its error output in error.
bool RunOracle(const QString& script, const QStringList& args, QByteArray& out, QString* error = nullptr,
               int timeoutMs = 120000);

// The program's shared state as the first test found it: option records,
// camera, object table, groups, property list, undo stacks, the journal
// (closed), dialog scripting (on, nothing queued) and the flags of the open
// set.  The test main takes it before the first test and puts it
// back after each one, so no test sees what an earlier one left.
void ProgramStateTake();
void ProgramStateRestore();

// What the action writes to the standard output / standard error stream.
QString CapturedStdout(const std::function<void()>& act);
QString CapturedStderr(const std::function<void()>& act);
