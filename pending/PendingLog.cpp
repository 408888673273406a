/*
 * Records every stub call, after a trace line, in one process-wide list of "function(args)" texts.
 * PendingCallCount counts the entries that start with the name and "(", so "Foo" never counts
 * "FooBar".
 */
#include "PendingLog.h"

#include "sirelmain/Diagnostics.h"

static QStringList& Calls()
{
    static QStringList calls;
    return calls;
}

void PendingCall(const char* function, const QString& args)
{
    DebugTrace(__FILE__, function, __LINE__, "not available yet\n");
    Calls() << QString::fromUtf8(function) + "(" + args + ")";
}

int PendingCallCount(const char* function)
{
    const QString prefix = QString::fromUtf8(function) + "(";
    int n = 0;
    for (const QString& c : Calls())
        if (c.startsWith(prefix)) ++n;
    return n;
}

QStringList PendingCalls() { return Calls(); }
void PendingCallsClear() { Calls().clear(); }
