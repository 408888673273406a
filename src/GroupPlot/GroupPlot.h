// Group plots: a small scatter plot beside every plotted group of the view.
#pragma once

#include "Math3D/Box3f.h"

// Union of the current view's panel boxes; the empty box while the plot is hidden.
Box3f GroupPlotBounds();
// The group's panel box; the empty box when the plot is hidden or the group has no panel.
Box3f GroupPlotPanelBox(int group);
// Re-anchors the group's panel beside it; nothing when the group has no panel.
void GroupPlotFollowCluster(int group);
// The reach of the group's panel from the group's position: (width + offset x,
// height + offset y, offset z); (0, 0, 0) when the group has no panel.
Vec3f GroupPlotPanelAnchor(int group);
