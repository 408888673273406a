// Thread priorities as this platform has them: Linux's default scheduler
// ignores Qt's low priorities, and its idle class is no background class.
#pragma once

// Lowers the calling thread ten steps of niceness (at most to 19), the usual
// step for background work: it yields to the window's threads yet keeps a
// share beside busy programs, where the idle class gets next to none and a
// wait for the thread to stop would last minutes.
void PlatformLowerThreadPriority();
