// The registry of the groups of the current grouping and the home groups of
// the base grouping.  Group ids are indices into *g_clusters; deleted groups
// stay there with memberCount -1, so ids never move while a grouping lives.
#pragma once

#include <functional>
#include <vector>

#include <QChar>
#include <QString>

class ClusterClass;

// The current view's groups; each view keeps its own vector and the view
// switch re-points this.
extern std::vector<ClusterClass*>* g_clusters;
extern int g_clusterCount;         // ids 0 .. g_clusterCount - 1; -1 before the first set
extern bool g_clusterListDirty;    // the group lists must be rebuilt at the next frame
// The ids in use, 0 .. ClusterCountedGroups() - 1: those below g_clusterCount
// that the registry holds; 0 without a registry.
int ClusterCountedGroups();
// The group with the id; null for an id outside 0 .. g_clusterCount - 1
// or one the registry does not hold.
ClusterClass* ClusterGroupAt(int id);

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
// A name typed by the user that holds the separator is refused with a
// message: true when refused.
bool ClusterNameRefused(const QString& name);
QString ClusterUniqueName(const QString& name, int id);
void ClusterRefreshTitles();
void ClusterRefreshTitlesAll();
void ClusterRefreshChangedTitles();
void ClusterMarkAllTitles();
// The ids of the current groups (0 .. g_clusterCount - 1 of *g_clusters)
// with a frame flag raised, ascending; only those `keep` accepts when given.
// The registry files a group when a flag is raised, so this costs the
// flagged groups, not all of them.
std::vector<int> ClusterFlaggedIds(bool (*keep)(const ClusterClass*) = nullptr);
// Visits the flagged current groups below limit by ascending id, as a pass
// over every id that skips the unflagged ones would: a group flagged during
// the walk is visited when its id is beyond the last one visited.
void ClusterWalkFlagged(int limit, const std::function<void(ClusterClass*)>& visit);
// The frame's end: changed, moved (an inner group's too) and contentChanged
// cleared on every current group.
void ClusterClearFrameFlags();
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
// The object from which the next selected-object search starts, shared by
// both directions; -1 before the first search.
extern int g_selNavCursor;

// Grouping by a substring of a property: mode 1 from the beginning, 2 from
// position, 3 from the end, length characters.  Every object is regrouped,
// or the group is split into sub-groups.
void ClusterGroupBySubstring(int mode, int position, int length, const QString& property);
void ClusterSplitBySubstring(int group, int mode, int position, int length, const QString& property);
// Grouping by structural similarity above a threshold in percent: the
// plug-in labels the objects (" Similarity", " SimScore"), then every
// object is regrouped by its label, or the group (negative: the super group
// under the mouse) is split into sub-groups.
void ClusterGroupBySimilarity(float threshold);
void ClusterSplitBySimilarity(int group, float threshold);
