#include "tomove/JournalReplay.h"

bool g_logReplaying = false;
