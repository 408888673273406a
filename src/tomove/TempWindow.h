// The temporary window of the current view.
#pragma once

void TmpWindowClear();
// Lays the window out again when it has entries.
void TmpWindowLayout();
