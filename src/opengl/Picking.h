// Pick state of the scene: what lies under the mouse.
#pragma once

class ClusterClass;

extern int ObjSelect;      // object under the mouse, -1 none
extern int ClusterSelect;  // group under the mouse, -1 none
extern int BoxSelected;    // slot under the mouse in the group under it, -1 none
extern int GraphSelect;    // group-plot panel under the mouse, -1 none
extern int g_prevObjSelect;  // ObjSelect of the previous pick
// Inner group of the super group under the mouse, null none.
extern ClusterClass* g_rootInnerCluster;
