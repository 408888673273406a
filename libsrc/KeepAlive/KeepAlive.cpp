/*
 * Holds the hook, null until installed, and the clock, the platform tick unless replaced; a timer
 * stamps the clock when made and restamps it whenever Due returns true.
 */
#include "KeepAlive/KeepAlive.h"

#include "platform/Platform.h"

void (*g_keepAliveHook)(const char* text) = nullptr;
uint32_t (*g_keepAliveClock)() = PlatformTickCount;

void KeepAlive(const char* text)
{
    if (g_keepAliveHook) g_keepAliveHook(text);
}

KeepAliveTimer::KeepAliveTimer() : m_last(g_keepAliveClock()) {}

bool KeepAliveTimer::Due()
{
    const uint32_t now = g_keepAliveClock();
    if (TickDiff(now, m_last) < kKeepAliveMs) return false;
    m_last = now;
    return true;
}

void KeepAliveTimer::Restart() { m_last = g_keepAliveClock(); }
