// Pick state of the scene: what lies under the mouse.
#pragma once

extern int ObjSelect;      // object under the mouse, -1 none
extern int ClusterSelect;  // group under the mouse, -1 none
