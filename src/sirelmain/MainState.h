// Main-window state helpers: free functions over g_mainWindow that bring the
// window in line with the live state.
#pragma once

// Hands the loaded preferences to the main window (check marks, toolbars, icon
// size and set, the current look's colours).
void MainApplyPrefsToUi();
