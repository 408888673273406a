// Regrouping objects, and the grouping-property and super-group path columns
// that group membership writes onto the objects.
#pragma once

#include <QString>

// Bin width of numeric groupings: groups whose names read as numbers within
// it of an earlier group's are merged into it; 0 disables merging.  The
// labels the classifying commands write (similarity, k-means, SOM, SALI)
// are never merged.
extern double g_groupBinSize;

// Groups every object by the property's values (mode bits: 1 lay out,
// 2 the stored layout first, 4 animate); makes the property's undo stack
// active.  Nothing it does is recorded for undo.  Always 1.
int ObjectRecluster(const QString& property, int flags);
// Drops the home groups and regroups by the current grouping property.
void ObjectReclusterCurrent();
// Merges the groups whose names read as numbers within g_groupBinSize,
// unless the grouping property holds labels.
void ObjectMergeNumericGroups();
// Splits a group (negative: the super group under the mouse) into a new
// super group with one sub-group per value of the property; the new super
// group's id, 0 when nothing was done.
int ObjectSubRecluster(int group, const QString& property, bool animate);
// The "Subgroup" command: asks for a property and splits the groups holding
// selected objects, or every group.
void ObjectSubgroupAll();
// Puts the objects without a group back into groups: 1 when new groups were
// made, else -1.
int ObjectRegroupOrphans(const QString& property, bool animate);
// Puts one object into a group.
void ObjecttoCluster(int obj, int group);
// Writes the group's short name into the object's grouping property; with
// journal an "OBJ_MOVE" record.
void ObjectSetClusterAttrib(int obj, int group, bool journal);
// Rewrites the object's "SUPERCLUSTER_" path columns of hashText for its level.
void ObjectSetLevel(int obj, int level, const QString& hashText);
