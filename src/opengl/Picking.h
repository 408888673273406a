// Pick state of the scene: what lies under the mouse.  Rebuilt at the end of
// every drawn frame of the active view and read by the input handlers, the
// drawing passes and the commands until the next pick.
#pragma once

#include <vector>

#include "Math3D/Math3D.h"

class ClusterClass;

extern int ObjSelect;      // object under the mouse, -1 none
extern int ClusterSelect;  // group under the mouse, -1 none
extern int GraphSelect;    // group-plot panel under the mouse, -1 none
extern int g_prevObjSelect;  // ObjSelect of the previous pick
// Inner group of the super group under the mouse, null none.
extern ClusterClass* g_rootInnerCluster;
extern int SclusterSelect;       // super group under the mouse, -1 none
extern int ClusterNameSelect;    // group whose title is under the mouse, -1 none
extern int ClusterHandleSelect;  // group whose handle is under the mouse, -1 none
// The pick hit the minimap, the navigation pad, the temporary window.
extern char g_minimapHover;
extern char g_padHover;
extern char g_tmpWindowHover;

// Drag state of an object drop.
extern int ClusterDrop;          // deepest group under the mouse, the drop target, -1 none
extern int BoxSelected;          // slot under the mouse in that group, -1 none
extern Vec3f g_dropPoint;        // world point of the drop

// Entries of the selection buffer.
constexpr int kPickBufferSize = 512;
// First names of the hit records: what was hit.
constexpr unsigned kPickPreviewBox = 1;
constexpr unsigned kPickMinimap = 10;
constexpr unsigned kPickPad = 20;
constexpr unsigned kPickObject = 50000;
constexpr unsigned kPickPlot = 100000;

// The whole pick at the mouse (the flat overview's while it is shown); 1.
int PickObjects();
// The rectangle (x0, y0)-(x1, y1) at height z as one quad for the selection
// pass.  Whatever is drawn in selection mode is drawn this way, from an
// array: immediate-mode vertices drawn in selection mode make the driver
// keep memory in every later frame.
void PickQuad(float x0, float y0, float x1, float y1, float z);
// Turns count hit records of the selection buffer (at most kPickBufferSize
// entries; a negative count is an overflow) and g_mouseWorld into the pick
// state.  Records are read only inside the count and the buffer.
void DecodePicks(int count, const unsigned* buffer);
// The pick while the flat overview is shown: the cell under the mouse, -1 none.
int PickFlat();
// The groups the flat overview shows, in its order.
std::vector<ClusterClass*> OverviewGroups();
