// The temporary window of the current view.
#pragma once

void TmpWindowClear();
