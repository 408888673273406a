// Long loops on the GUI thread that the user cannot stop (k-means, the map's
// training, the scaffold commands' group pass) keep the window painted
// through one process-wide hook.  The plug-in installs it at start-up: it
// shows the text in status field 0 and runs the pending events except user
// input, so the window is redrawn but no command can start.  Without a hook
// nothing is called.
#pragma once

#include <cstdint>

// How much work may pass between two calls of the hook.
constexpr uint32_t kKeepAliveMs = 200;

extern void (*g_keepAliveHook)(const char* text);
// The milliseconds the loops measure their work on (the platform's tick);
// tests put a clock of their own here.
extern uint32_t (*g_keepAliveClock)();

// Calls the hook with the text when there is one.
void KeepAlive(const char* text);

// One loop's pacing: Due() is true once kKeepAliveMs of the clock have passed
// since the timer was made or was last due.
class KeepAliveTimer {
public:
    KeepAliveTimer();
    bool Due();
    void Restart();

private:
    uint32_t m_last;
};
