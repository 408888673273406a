// Call recorder of the tests.  A test stub calls PENDING_STUB(), which writes
// a trace line that the function is not available, at its first call only,
// and, while recording is on, records the call, so a test can check whether a
// neighbouring service was called.  The test main switches recording on;
// with it off nothing is kept, however often a stub runs.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

void PendingCall(const char* function, const QString& args = QString());
void PendingSetRecording(bool on);
bool PendingRecording();
int PendingCallCount(const char* function);
QStringList PendingCalls();   // "function(args)" in call order
void PendingCallsClear();
// Forgets the recorded calls, the set results, the set actions and which
// stubs have traced; the test main calls it after every test so no test sees
// another's seams.
void PendingReset();

// Test seams.  A stub that returns a value returns the one set for it, else
// its neutral value; an action set for a function runs at each of its calls
// (after the call is recorded) with the argument text.
void PendingSetResult(const char* function, double value);
double PendingResult(const char* function, double neutral);
void PendingSetAction(const char* function, std::function<void(const QString& args)> action);

#define PENDING_STUB(...) PendingCall(__func__, QString(__VA_ARGS__))
