// Shared helpers of the tests.
#pragma once

#include <functional>

#include <QString>

// Path of a fixture under tests/data.
QString TestDataPath(const QString& name);
// Path of a real SD file shipped by Debian's rdkit-data package.
QString RdkitDataPath(const QString& relative);
// Processes pending events (queued signals, deferred deletes).
void ProcessEvents();
// What the action writes to the standard output / standard error stream.
QString CapturedStdout(const std::function<void()>& act);
QString CapturedStderr(const std::function<void()>& act);
