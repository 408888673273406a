// The flat overview, the minimap, the information panel, the preview box
// and the hover zoom: screen aids drawn over the world late in the frame.
// Each draw restores the viewport, matrices and line state it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

class ClusterClass;

// Every group of OverviewGroups as its picture and name in a grid over the
// viewport (while Tab is held).
void DrawOverview();
// The whole scene in the minimap rectangle with the visible area marked;
// nothing while the overview is shown or no visible group gives a scene box.
void DrawMiniMap();
// The shown properties of the object under the mouse at the top left.
void DrawInfoPanel();
// The current object enlarged in the preview rectangle.
void DrawPreviewBox();
// The hover-zoom history of the view under the mouse.
void DrawHoverZoom();

// Replaces a window point by the point of the plane z = 0 under it; a ray
// parallel to the plane (or no finite answer) leaves the point as it is.
void WindowToWorld(float& x, float& y);

// Advances the hover-zoom phases at g_tickNow: per entry its picture's
// height this frame, and the entries past phase 100, in index order.  An
// animation duration <= 0 sends every phase to its end.
void HoverZoomUpdate(std::vector<float>& heights, std::vector<int>& finished);
// The object's shown labels around the rectangle from lowerLeft to (x1, y1),
// in front of it at lowerLeft.z; nothing for size 0.
void DrawObjectLabelsAt(int object, const Vec3f& lowerLeft, float x1, float y1, float size);

// The minimap's look-at point blinks: on, and the tick of the last flip.
struct MiniMapBlink {
    bool on = true;
    uint32_t lastFlip = 0;
};
extern MiniMapBlink g_miniMapBlink;

// ---- geometry and texts of the aids, free of GL

// The preview box's world extent around the object: half width e, half
// height d, and c, the unit of the caption (its size is c / 6).  The box's
// shorter side spans 2 / 2.1 of the cell.
struct PreviewExtent {
    float c = 0, e = 0, d = 0;
};
PreviewExtent PreviewBoxExtent(float w, float h, float cellWidth, float cellHeight);

// The overview's grid over a viewport (x, y, w, h) for n groups: the inner
// rectangle 10 pixels inside it, C = ceil(sqrt(n aspect)) columns and
// ceil(n / C) rows, none for no group.  Cell k lies in column k mod C of
// row k / C, rows counted from the bottom.
struct OverviewGrid {
    int columns = 0, rows = 0;
    float left = 0, bottom = 0, right = 0, top = 0;
    float cellWidth = 0, cellHeight = 0;
    float CentreX(int k) const { return left + (float(k % columns) + 0.5f) * cellWidth; }
    float RowBottom(int k) const { return bottom + float(k / columns) * cellHeight; }
    float CentreY(int k) const { return RowBottom(k) + 0.5f * cellHeight; }
};
OverviewGrid OverviewLayout(int n, const int viewport[4], float aspect);
// Name size of a cell cw pixels wide: the label size times cw / g_cellWidth,
// at most 100, and 10 when not positive.
float OverviewTextSize(float cellWidth);
// "short name (members)" cut to length characters, in Latin-1 ('?' for
// what it lacks), into out.
void OverviewName(const ClusterClass& g, int length, std::string& out);

// The minimap's orthographic window (left, right, bottom, top) over the
// scene box for a w x h map: 0.52 of the box's larger side (by the map's
// aspect), aspect kept.  False for an empty box or map.
bool MiniMapWindow(const Box3f& scene, int w, int h, float out[4]);

// The object the info panel shows: the object in slot BoxSelected of
// ClusterSelect (else of SclusterSelect) while a slot is under the mouse,
// otherwise ObjSelect; -1 for none.
int InfoPanelObject();
// The panel's texts for the object over the property names: the names (or
// whole lines, compact) and the values, and the number of lines.
struct InfoTexts {
    QString names, values;
    int lines = 1;
};
InfoTexts InfoPanelTexts(int object, const QStringList& names);
// Filler of the name column in two-column mode: min(info length, longest
// name) characters 'p'.
QString InfoPanelFiller(const QStringList& names);
// The panel in viewport pixels for a name column N and a value column M
// wide, lines of lineHeight, in a viewport vh high: 10 pixels round the text.
Box3f InfoPanelBox(float nameWidth, float valueWidth, int lines, float lineHeight, float vh);

// Reorders the hover history by ascending height, equal heights the later
// entry first; the heights follow and the finished indices point at the
// same entries afterwards.
void HoverZoomSort(std::vector<float>& heights, std::vector<int>& finished);
// Removes the finished entries (indices in any order, each once): each is
// overwritten by the last entry, the vectors shortened by one, and a later
// index of the moved entry redirected to its new place.
void HoverZoomRemove(std::vector<int> finished);
// Where label slot j goes around the rectangle (x0, y0)..(x1, y1) at size:
// 0 at (x0, y0) and 1 at (x0, y1 - size) left-aligned, 3 at (x1, y0) and 2
// at (x1, y1 - size) ending there.
struct HoverLabelPlace {
    float x = 0, y = 0;
    bool right = false;
};
HoverLabelPlace HoverLabelAnchor(int slot, float x0, float y0, float x1, float y1, float size);
