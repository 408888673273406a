// The registry of the groups of the current grouping and the home groups of
// the base grouping.
#pragma once

#include <vector>

#include <QChar>

class ClusterClass;

// Separates the levels of a group's full name; also used by the stored
// journals, layout files and "SUPERCLUSTER_" path columns.
extern QChar g_clusterNameSeparator;

extern int g_baseGroupingShown;                  // 1 while the base grouping is shown
extern std::vector<ClusterClass*> g_homeClusters;  // saved copies of the base grouping's groups
extern int g_homeClusterCount;                   // -1 at start

void ClusterDeleteAll();
void ClusterSaveHome();
void ClusterDropHome();
