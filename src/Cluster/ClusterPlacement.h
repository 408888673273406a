// Group placement: the one placement operation every group move goes through,
// animated moves, the mouse drag, the cached box of the scene, scaling of all
// positions, the depth of nesting levels and the fitting of super groups.
#pragma once

#include "Math3D/Box3f.h"
#include "Math3D/Math3D.h"

class ClusterClass;

extern Box3f g_sceneBounds;       // visible top-level groups; valid while g_sceneBoundsValid
extern bool g_sceneBoundsValid;

extern int ClustDrag;                       // id of the group being dragged, -1 none
extern ClusterClass* g_innerDragGroup;      // super group whose inner group alone is dragged, null none

// 201 easing entries: x and y progress, arc height.  Shared by group
// animations, object moves and plot panels; filled once at start-up.
extern Vec3f g_easeTable[201];
void EaseTableFill();

// The no-position triple of dragStartPos.
inline const Vec3f kNoPosition(-123456, -132456, -123456);

// A "CLUSTER_MOVE" record of group i at its present x and y, which no undo
// step holds (the end of a super group's drag restates where it is).
void ClusterLogPosition(int i);

// Starts dragging group i; 1 when it follows the mouse (ClustDrag is then i),
// 0 for a fixed group or a bad index.
int ClustDragStart(int i);
// Ends the drag of ClustDrag: drops it, lets the neighbours make room.
void ClustDragDrop();
// Lets go of ClustDrag before it followed the mouse (the press was a click):
// the group stays as it is, nothing is placed, recorded or pushed aside.
void ClustDragCancel();
// Ends the drag of group g as a drop does (nothing when it is not dragged):
// the drag is one undo step and a journal record; lifted off the plane, the
// group then settles on its level under the mouse.
void ClusterDragEnd(ClusterClass* g);

// The scene box, recomputed when the cache is not valid; the empty box when
// there is no visible top-level group.
Box3f ClusterSceneBounds();
void ClusterInvalidateBounds();
// The scene box again after one group was added at the top level, from the
// box before it was (a new group only adds to the scene): one group's work
// instead of a pass over all of them.
void ClusterSceneBoundsGrow(const Box3f& before, const ClusterClass* added);
// After a group's slot area changed from before: the cached scene box stays
// valid only while the group lies strictly inside it, before and after.
void ClusterSceneBoundsResized(const ClusterClass* g, const Box3f& before);

// Scales every live top-level group's position (x, y and z) by factor.
void ClusterHomothety(float factor);
// Whether every group ClusterHomothety moves stays inside what a scene can
// hold (SceneLimits.h) when scaled by factor.
bool ClusterHomothetyFits(float factor);
// z = factor x depthOffset for every group and inner group.
void ClusterSetDepthScale(float factor);

// Fits super group `group` around its visible sub-groups and inner group.
void ClusterFitSuper(int group, bool makeRoom);
// Fits every changed super group, the deepest level first.
void ClusterFitChangedSupers(bool makeRoom);
