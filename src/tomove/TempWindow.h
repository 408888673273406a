// The temporary window of the current view.
#pragma once

void TmpWindowClear();
// Takes the object out of the window when it is there.
void TmpWindowRemove(int obj);
// Lays the window out again when it has entries.
void TmpWindowLayout();
