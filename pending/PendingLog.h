// Link stubs for functions whose owners are not built yet.  Each stub writes a
// trace line that the function is not available and records the call, so a
// test can check whether a neighbouring service was called.  Stubs are deleted
// when their owner is built; this folder is empty at the end.
#pragma once

#include <QString>
#include <QStringList>

void PendingCall(const char* function, const QString& args = QString());
int PendingCallCount(const char* function);
QStringList PendingCalls();   // "function(args)" in call order
void PendingCallsClear();

#define PENDING_STUB(...) PendingCall(__func__, QString(__VA_ARGS__))
