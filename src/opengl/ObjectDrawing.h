// Drawing of the objects: pictures, labels, colour marks and bars, 3D
// property columns, selection highlights, the current object's glow, the
// far-view disks and the plot coordinates at the mouse; and the edit of a
// label in place.
#pragma once

#include <vector>

#include <QString>

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

// Counted by the drawing of a frame: objects drawn as pictures, selected
// objects handed to the selection pass and those of them that are visible.
extern int g_nbVisible;
extern int g_selectedVisible;

void DrawObjects();
void DrawObjectLabels();
void DrawColoredMarks();
void DrawColoredProperties();
void DrawProp3D();
// A closed box of six faces with outward normals.
void DrawBox3D(float x0, float y0, float z0, float x1, float y1, float z1);
void DrawSelectionPass();
// The selected objects with their set numbers 1..4.
void DrawSelection(const std::vector<int>& objects, const std::vector<int>& sets);
void DrawCurrentObjectGlow(int object);
void DrawObjectDisks();
void DrawPlotCoordinates();
// A click on a label of the object asks for a new value; true when a label
// lay under the mouse, whether or not the value changed.
bool EditLabelAtMouse(int object);

// ---- geometry and texts of the passes, free of GL

// Where label slot j (0 bottom right, 1 top left, 2 bottom left, 3 top right)
// of a cell starts, given the cell box (world), the cell size and the
// object's depth; rightAligned: the text ends at the anchor.
struct LabelPlace {
    Vec3f anchor;
    bool rightAligned = false;
};
LabelPlace LabelAnchor(int slot, const Box3f& cell, float cellWidth, float cellHeight, float z);
// The label cut to length characters with "..." after it when longer.
QString LabelCut(const QString& text, int length);
// The lower-left corner of colouring slot j's quarter of a cell centred at
// (x, y) with half sizes hw and hh.
Vec3f QuarterCorner(int slot, float x, float y, float hw, float hh);
// The selection pass's list: with set -1 every selected object in index
// order with 1 + the first set holding it (1 for none); otherwise the
// selection order, all with set + 1.
void SelectionList(int set, std::vector<int>& objects, std::vector<int>& sets);
// Texture coordinates of a selection highlight's corner (x, y): its place in
// the scene box, drifted by the scroll in its set's own direction: (-s, s),
// (s, -s), (s, s) and (-s, -s) for sets 1 to 4.  An empty or flat scene box
// counts as one unit wide and high.
void SelectionCloudUV(int set, float scroll, float x, float y, const Box3f& scene, float& u, float& v);
// Points per view-time disk at the camera distance (the last closes it).
int DiskPointCount(float distance);
// A cluster-plot coordinate: two decimals, none beyond 1000 in absolute
// value, two significant digits below 1.
QString PlotNumberText(double value);
