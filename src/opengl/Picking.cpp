#include "opengl/Picking.h"

int ObjSelect = -1;
int ClusterSelect = -1;
ClusterClass* g_rootInnerCluster = nullptr;
