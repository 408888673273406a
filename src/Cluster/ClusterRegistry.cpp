#include "Cluster/ClusterRegistry.h"

QChar g_clusterNameSeparator('\\');
int g_baseGroupingShown = 0;
std::vector<ClusterClass*> g_homeClusters;
int g_homeClusterCount = -1;
