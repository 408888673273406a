// Link stubs of the application shell.
#include "PendingLog.h"
#include "sirelmain/MainState.h"

void MainApplyPrefsToUi() { PendingCall(__func__); }
