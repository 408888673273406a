#include "opengl/Picking.h"

int ObjSelect = -1;
int ClusterSelect = -1;
int BoxSelected = -1;
int GraphSelect = -1;
int g_prevObjSelect = -1;
ClusterClass* g_rootInnerCluster = nullptr;
