#include "Cluster/ClusterPlacement.h"

Box3f g_sceneBounds = Box3f::Empty();
bool g_sceneBoundsValid = false;
