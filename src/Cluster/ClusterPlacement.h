// Group placement: the cached box of the scene.
#pragma once

#include "Math3D/Box3f.h"

extern Box3f g_sceneBounds;       // visible top-level groups; valid while g_sceneBoundsValid
extern bool g_sceneBoundsValid;

// The scene box, recomputed when the cache is not valid; the empty box when
// there is no visible top-level group.
Box3f ClusterSceneBounds();
// Clears g_sceneBoundsValid.
void ClusterInvalidateBounds();
