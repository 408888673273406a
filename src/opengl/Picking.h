// Pick state of the scene: what lies under the mouse.
#pragma once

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
// The mouse is over an object of the temporary window.
extern bool g_hoverTmpWindow;

// Drag state of an object drop.
extern int ClusterDrop;          // deepest group under the mouse, the drop target, -1 none
extern int BoxSelected;          // slot under the mouse in that group, -1 none
extern Vec3f g_dropPoint;        // world point of the drop

// Picking at the mouse: fills the pick state above.
void PickObjects();
