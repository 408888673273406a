// Lasso selection in the scene.
#pragma once

// The lasso is drawing (its select command is on).
extern bool g_lassoActive;
