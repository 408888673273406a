// The start-up values of the process-wide state of every subsystem.
#pragma once

// Camera, counters, pick state, grouping names, both option records, the
// colouring slots, the easing tables, the journal keywords and the random
// seed, then the plug-in's defaults.  Run by the entry point after the
// OpenGL check and before the main window is built; the application object
// must exist (names are translated) and no data set may be open.  Running
// it again gives the same state (the journal keywords are not appended twice).
void GlobalsInit();
