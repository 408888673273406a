/*
 * Keeps the test stubs' calls, set results and actions in function-local statics keyed by function
 * name. PendingCall traces a name's first call, records "name(args)" while recording is on, then
 * runs any action set for the name. PendingReset empties all four stores between tests.
 */
#include "PendingLog.h"

#include <QMap>
#include <QSet>

#include "sirelmain/Diagnostics.h"

// Function-local statics exist at first use, whatever order other statics start in.
static QStringList& Calls()
{
    static QStringList calls;
    return calls;
}

static QMap<QString, double>& Results()
{
    static QMap<QString, double> results;
    return results;
}

static QMap<QString, std::function<void(const QString&)>>& Actions()
{
    static QMap<QString, std::function<void(const QString&)>> actions;
    return actions;
}

// The stubs that have written their trace line: one line each, however often
// a pass calls it.
static QSet<QString>& Traced()
{
    static QSet<QString> traced;
    return traced;
}

static bool s_recording = false;

void PendingSetRecording(bool on) { s_recording = on; }
bool PendingRecording() { return s_recording; }

void PendingCall(const char* function, const QString& args)
{
    const QString name = QString::fromUtf8(function);
    if (!Traced().contains(name)) {
        Traced().insert(name);
        DebugTrace(__FILE__, function, __LINE__, "not available yet\n");
    }
    // Recorded before the action runs, so the action sees its own call counted.
    if (s_recording) Calls() << name + "(" + args + ")";
    auto it = Actions().constFind(name);
    if (it != Actions().constEnd() && *it) (*it)(args);
}

int PendingCallCount(const char* function)
{
    // The "(" keeps "Foo" from counting calls to "FooBar".
    const QString prefix = QString::fromUtf8(function) + "(";
    int n = 0;
    for (const QString& c : Calls())
        if (c.startsWith(prefix)) ++n;
    return n;
}

QStringList PendingCalls() { return Calls(); }
void PendingCallsClear() { Calls().clear(); }

void PendingReset()
{
    Calls().clear();
    Results().clear();
    Actions().clear();
    // Cleared so that the next test's first call traces again.
    Traced().clear();
}

void PendingSetResult(const char* function, double value) { Results()[QString::fromUtf8(function)] = value; }

double PendingResult(const char* function, double neutral)
{
    return Results().value(QString::fromUtf8(function), neutral);
}

void PendingSetAction(const char* function, std::function<void(const QString& args)> action)
{
    Actions()[QString::fromUtf8(function)] = std::move(action);
}
