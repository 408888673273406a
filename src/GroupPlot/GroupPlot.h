// Group plots: a small scatter plot beside every plotted group of the view.
// Each view owns one GroupPlot; the free functions act on the current view's
// (g_port), through the live group vector and per-object group array the
// scene points at that view.  Indices of groups or panels that do not exist
// are ignored: the empty box, the zero anchor, nothing done.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QString>

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

class ClusterClass;
class PortClass;

// The plot of one group's members, in the scene's world coordinates.
class GroupPlotPanel {
public:
    int groupIndex = -1;
    QString xName, yName;
    Vec3f position;                 // lower-left corner
    Vec3f offset;                   // position minus the group's anchor
    Vec3f xAxis{1, 0, 0}, yAxis{0, 1, 0};
    Vec3f size;                     // extent of the group's content box
    float colour[4] = {1, 1, 1, 0.9f};
    std::vector<int> members;       // objects, in slot order
    std::vector<int> highlighted;   // indices into members, for one frame
    std::vector<float> xValues, yValues;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    float xSpan = 1, ySpan = 1;
    float marginX = 0, marginY = 0;
    float scaleX = 1, scaleY = 1;   // panel units per axis unit
    float alpha = 1;                // fade
    Mat4f orientationMatrix;
    Quatf orientation;
    bool animating = false;
    int step = 0;
    int spins = 0;
    bool spin = false;
    int fade = -1;                  // -1 none, 0 in, 1 out
    Vec3f spinAxis{0, 0, 1};
    Vec3f startPosition, targetPosition;
    Quatf startOrientation, targetOrientation;
    Vec3f startXAxis, targetXAxis, startYAxis, targetYAxis;
    uint32_t startTick = 0;
    bool hidden = false;            // faded out: not drawn
    bool skip = false;              // neither drawn nor picked this frame
    bool autoRange = true;
    int overAxisHandle = 0;         // -1 while the mouse is over an axis handle
    // The last refresh found no member with both values: the old points are
    // kept but the panel is left out of drawing and picking until they return.
    bool noValues = false;
    const ClusterClass* group = nullptr;  // not owned; only compared, see Group

    // The plotted group when it is still the one at its index of the current
    // groups (a regrouping or a closed set replaces them); null otherwise.
    const ClusterClass* Group() const;

    void Init(int group, const std::vector<int>& objects, const std::vector<float>& xs,
              const std::vector<float>& ys, const Vec3f& panelOffset, const Vec3f& panelSize, const Vec3f& x,
              const Vec3f& y, const float rgba[4], const QString& xProperty, const QString& yProperty);
    void StartAnimation(const Vec3f& start, const Vec3f& target, const Quatf& startQ, const Quatf& targetQ,
                        int fadeKind, bool withSpin);
    void StartAnimationAxes(const Vec3f& start, const Vec3f& target, const Vec3f& startX, const Vec3f& targetX,
                            const Vec3f& startY, const Vec3f& targetY, int fadeKind, bool withSpin);
    void AnimationStep();
    void FinishAnimation();
    void SetOrientation(const Quatf& q);
    void FollowGroup();
    void UpdateRanges();
    void UpdateScales();
    // The new extent of the group's content box, spans unchanged.
    void Resize(const Box3f& content);

    // A member's point in panel coordinates (origin at the lower-left corner).
    float PointX(size_t member) const { return (xValues[member] - xMin) * scaleX + marginX; }
    float PointY(size_t member) const { return (yValues[member] - yMin) * scaleY + marginY; }
    bool PointInside(float px, float py) const { return px >= 0 && px <= size.x && py >= 0 && py <= size.y; }
    Box3f Box() const { return {position.x, position.y, position.z, position.x + size.x, position.y + size.y, position.z + size.z}; }

    void Draw() const;
    void DrawPick(int index) const;
    // kind 10 a point (value its object), 1 an axis handle (value 1..4), 100 the body.
    void HandlePick(int kind, bool hasValue, int value);
};

// A view's group-plot panels; made with the view, deleted with it.
class GroupPlot {
public:
    explicit GroupPlot(PortClass* view);
    ~GroupPlot();
    GroupPlot(const GroupPlot&) = delete;
    GroupPlot& operator=(const GroupPlot&) = delete;

    int panelCount = 0;
    PortClass* view;
    std::vector<GroupPlotPanel> panels;
    std::vector<Quatf> savedOrientations;   // resting places while hidden
    std::vector<Vec3f> savedPositions;
    bool closing = false;
    QString xProperty, yProperty;
    std::map<int, int> groupToPanel;
    std::map<int, float> objectX, objectY;  // object -> axis value
    int draggedPanel = -1;
    Vec3f lastMouse;
    bool hidden = false;
    Box3f bounds = Box3f::Empty();
    bool boundsValid = false;
    bool movedWhileHidden = false;
    Vec3f zoomStart, zoomEnd;
    int zoomPanel = -1;

    void Reset();
    void LayoutPanels();
    void AddPanel(int group, const ClusterClass& g, const std::vector<int>& objects, const std::vector<float>& xs,
                  const std::vector<float>& ys, const Vec3f& anchor, const Vec3f& panelOffset, const Vec3f& panelSize);
    void HidePanels();
    void UnhidePanels();
    void FlyAway(int panel);
    void RefreshPanel(int panel);
    Box3f Bounds();
    // The group's panel, null without one.
    GroupPlotPanel* PanelOfGroup(int group);
    bool ValidPanel(int panel) const { return panel >= 0 && size_t(panel) < panels.size(); }

    // The per-frame pass: blink, drag, zoom rectangle, refreshes, follows,
    // animations, then the panels nearest first.
    void DrawAll();
    void PickAll(int base);
    void UpdateDrag();
};

// Minimum and maximum X, then Y, over every object of the last GroupPlotBuild.
extern float g_plotGlobalRange[4];
// Blink phase of selected members' points (true: left out) and the tick of its last change.
extern bool g_plotBlink;
extern uint32_t g_plotBlinkTick;
// A zoom rectangle is being drawn on a panel.
extern bool g_plotZoomActive;

// The current view's plot mode: a scatter plot of the two properties beside
// every group (modes 0 Min, 1 Mean, 2 Max, stored only), closed, hidden,
// shown again.  Show gives false, with nothing changed, when either property
// is not registered.
bool GroupPlotShow(const QString& x, const QString& y, int xMode, int yMode);
void GroupPlotClose();
void GroupPlotHide();
void GroupPlotUnhide();

// Every object's axis values of x and y by object index: numbers, dates as
// milliseconds since the epoch, texts spaced by their edit distance in
// natural order; objects outside the winning class of an axis get none.
// False, the maps untouched, when either property is not registered.
bool GroupPlotBuild(const QString& x, const QString& y, std::map<int, float>& xs, std::map<int, float>& ys);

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
// Every panel's ranges from the options again (after the preferences changed);
// nothing while the plot is off.
void GroupPlotUpdateRanges();
// The panel's ranges back to its data (right press on it); nothing while the plot is off.
void GroupPlotResetPanelRange(int panel);

// Draws the view's panels while its plot is on (the view is the current one).
void GroupPlotDraw(PortClass* view);
// Pushes the current view's panels under selection names base, panel, kind, value.
void GroupPlotPick(int base);
// The panel of one hit: names are its selection names after the base,
// nameCount of them (a hit on a panel's body carries only the panel and its kind).
int GroupPlotDecodePick(int nameCount, const unsigned* names);
// Hover feedback for the object under the mouse (ObjSelect).
void GroupPlotHighlightObject(int object);
// Shift drag of a panel from the press to the release.
void GroupPlotDragStart(int panel);
void GroupPlotDragEnd();
// Zoom rectangle of a panel from the Alt press to the release, at world points.
void GroupPlotZoomStart(int panel, const Vec3f& point);
void GroupPlotZoomEnd(const Vec3f& point);

// One point of a panel: where it is drawn and its object.
struct GroupPlotPoint {
    float x = 0, y = 0;
    int object = -1;
};
// The points of the current view's panel (GraphSelect's numbering), one per
// member in member order; none when there is no such panel.
std::vector<GroupPlotPoint> GroupPlotPanelPoints(int panel);
