#include "opengl/Picking.h"

int ObjSelect = -1;
int ClusterSelect = -1;
int GraphSelect = -1;
int g_prevObjSelect = -1;
ClusterClass* g_rootInnerCluster = nullptr;
int SclusterSelect = -1;
int ClusterNameSelect = -1;
int ClusterHandleSelect = -1;
int ClusterDrop = -1;
int BoxSelected = -1;
Vec3f g_dropPoint;
