#include "sirelmain/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <vector>

#include "platform/Platform.h"

void DebugTrace(const char* /*file*/, const char* func, int /*line*/, const char* fmt, ...)
{
    if (!fmt) return;
    char buffer[2000];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    std::cerr << QString::fromUtf8(func ? func : "").toLocal8Bit().constData() << ":0:";
    std::cerr << buffer;
}

static std::vector<uint32_t>& StopwatchStack()
{
    static std::vector<uint32_t> stack;
    return stack;
}

void StopwatchStart() { StopwatchStack().push_back(PlatformTickCount()); }

int StopwatchStop(const QString& name)
{
    uint32_t now = PlatformTickCount();
    uint32_t start = StopwatchStack().empty() ? now : StopwatchStack().back();
    int elapsed = int(TickDiff(now, start));
    printf("%s : %d\n", name.toLocal8Bit().constData(), elapsed);
    fflush(stdout);
    if (!StopwatchStack().empty()) StopwatchStack().pop_back();
    return elapsed;
}
