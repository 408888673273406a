// Drawing of the groups: frames, grids, names and super-group backgrounds.
#pragma once

// Group frames and names of the current view (the world pass's first pass).
void DrawClusterLabels();
