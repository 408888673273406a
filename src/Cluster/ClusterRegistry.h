// The registry of the groups of the current grouping and the home groups of
// the base grouping.  Group ids are indices into *g_clusters; deleted groups
// stay there with memberCount -1, so ids never move while a grouping lives.
#pragma once

#include <vector>

#include <QChar>
#include <QString>

class ClusterClass;

// The current view's groups; each view keeps its own vector and the view
// switch re-points this.
extern std::vector<ClusterClass*>* g_clusters;
extern int g_clusterCount;         // ids 0 .. g_clusterCount - 1; -1 before the first set
extern bool g_clusterListDirty;    // the group lists must be rebuilt at the next frame

// Separates the levels of a group's full name; also used by the stored
// journals, layout files and "SUPERCLUSTER_" path columns.
extern QChar g_clusterNameSeparator;

extern int g_baseGroupingShown;                  // 1 while the base grouping is shown
extern std::vector<ClusterClass*> g_homeClusters;  // saved copies of the base grouping's groups
extern int g_homeClusterCount;                   // -1 at start
extern std::vector<int> g_clusterFirstObject;    // per group id the object in slot 0, -1 none

extern QString g_pendingGroupName;  // name of the next group made from the selection

// Creation.
int ClusterNew(bool super, bool markListDirty, bool journal);
void ClusterNewFromSelection();

// Naming and titles.
QString ClusterUniqueName(const QString& name, int id);
void ClusterRefreshTitles();
void ClusterRefreshTitlesAll();
void ClusterRefreshChangedTitles();
void ClusterMarkAllTitles();
void ClusterSendNameList();
// The short-name index behind ClusterUniqueName follows SetName, SetFullName,
// SetLevel and the registry's own functions.  Code that writes names or
// reorders *g_clusters by other means calls this afterwards.
void ClusterNameIndexInvalidate();

// Lookup: the first match by id, or -1.  kind -1 any group, 0 regular groups,
// any other value super groups.
int ClusterFindByName(const QString& fullName, int kind);
int ClusterFindByShortName(const QString& name, int kind);
int ClusterFindHomeByName(const QString& fullName, int kind);

// Deletion.
void ClusterDelete(int group);
void ClusterDeleteAll();

// Nesting and merging.
int ClusterAdd(int i, int j);
int ClusterMerge(int i, int j);
int AddSclusterFromData(const QString& path, int id);
void ObjectNestFromData(int object);
bool ClusterMakeSupersFromData();

// Home groups.
void ClusterSaveHome();
void ClusterRestoreHome();
void ClusterDropHome();
// Points every parent and sub-group pointer of a copied vector of groups at
// the copies with the stored ids (inner groups at their owners).
void ClusterRelinkCopies(std::vector<ClusterClass*>& groups);

// Navigation between groups: flies to the group right of, left of, above or
// below the current one, or to the next / previous group holding a selected
// object.
void ClusterGotoRight();
void ClusterGotoLeft();
void ClusterGotoUp();
void ClusterGotoDown();
void ClusterGotoNextSelected();
void ClusterGotoPrevSelected();

// Grouping by a substring of a property: mode 1 from the beginning, 2 from
// position, 3 from the end, length characters.  Every object is regrouped,
// or the group is split into sub-groups.
void ClusterGroupBySubstring(int mode, int position, int length, const QString& property);
void ClusterSplitBySubstring(int group, int mode, int position, int length, const QString& property);
