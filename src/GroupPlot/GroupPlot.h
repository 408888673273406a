// Group plots: a small scatter plot beside every plotted group of the view.
#pragma once

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

#include <map>
#include <vector>

class PortClass;

// A view's group-plot panels; made with the view, deleted with it.
class GroupPlot {
public:
    explicit GroupPlot(PortClass* view);
    ~GroupPlot();
    GroupPlot(const GroupPlot&) = delete;
    GroupPlot& operator=(const GroupPlot&) = delete;

    PortClass* view;
};

// One point of a panel: where it is drawn and its object.
struct GroupPlotPoint {
    float x = 0, y = 0;
    int object = -1;
};

// The points of the current view's panel (GraphSelect's numbering); none
// when there is no such panel.
std::vector<GroupPlotPoint> GroupPlotPanelPoints(int panel);
// Draws the view's panels while its plot is on.
void GroupPlotDraw(PortClass* view);
// Hover feedback for the object under the mouse (ObjSelect).
void GroupPlotHighlightObject(int object);

// Union of the current view's panel boxes; the empty box while the plot is hidden.
Box3f GroupPlotBounds();
// The group's panel box; the empty box when the plot is hidden or the group has no panel.
Box3f GroupPlotPanelBox(int group);
// Re-anchors the group's panel beside it; nothing when the group has no panel.
void GroupPlotFollowCluster(int group);
// Reach of the group's panel from its position: (width + offset x, height +
// offset y, offset z); (0, 0, 0) when the group has no panel.
Vec3f GroupPlotPanelAnchor(int group);
// Finishes every running panel animation at once, so packing sees panels at rest.
void GroupPlotRestorePanels();
// Lays the panels out again after a regrouping; nothing while the plot is off.
void GroupPlotRelayout();

// A zoom rectangle is being drawn on a panel.
extern bool g_plotZoomActive;
// Pushes the current view's panels under selection names base, panel, ...
void GroupPlotPick(int base);
// The panel of one hit: names are its selection names after the base,
// nameCount of them (a hit on a panel's body carries only the panel and its kind).
int GroupPlotDecodePick(int nameCount, const unsigned* names);
// Shift drag of a panel from the press to the release.
void GroupPlotDragStart(int panel);
void GroupPlotDragEnd();
// Zoom rectangle of a panel from the Alt press to the release, at world points.
void GroupPlotZoomStart(int panel, const Vec3f& point);
void GroupPlotZoomEnd(const Vec3f& point);
// The panel's ranges back to its data (right press on it).
void GroupPlotResetPanelRange(int panel);

// The current view's plot mode: a scatter plot of the two properties
// beside every group (modes 0 Min, 1 Mean, 2 Max), closed, hidden, shown again.
class QString;
void GroupPlotShow(const QString& x, const QString& y, int xMode, int yMode);
void GroupPlotClose();
void GroupPlotHide();
void GroupPlotUnhide();

// Each visible object's x and y value (text values spaced by sorted order,
// numbers, dates as milliseconds) by object index; false when the values
// cannot be collected.
bool GroupPlotBuild(const QString& x, const QString& y, std::map<int, float>& xs, std::map<int, float>& ys);
