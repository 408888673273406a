// Regrouping objects, and the grouping-property and super-group path columns
// that group membership writes onto the objects.
#pragma once

#include <QString>

// Bin width of numeric groupings: groups whose names read as numbers within
// it of an earlier group's are merged into it; 0 disables merging.  The
// labels the classifying commands write (similarity, k-means, SOM, SALI)
// are never merged.  Bins are a way of looking at the set: merging moves
// objects between groups and never writes a value.
extern double g_groupBinSize;

// The widths in the journal: "BINS" with the width in force and the width
// the base grouping's groups were made with (they stand, shown or kept as
// home groups, until the base grouping is made again from its values).  A
// journal is read from no bins at all, so a record is written wherever the
// widths differ from what the records before give.

// The "Bins:" box: the width for the regroupings from now on, journalled.
// property names the regrouping that follows (empty: none); when it is the
// base grouping, which the width changes, its home groups go, so that it is
// made again from its values.
void ObjectSetBinWidth(double width, const QString& property);
// No bins, and "Bins:" shows 0: a new set, or a journal read from its start.
void ObjectBinWidthsReset();
// The "BINS" record read back (its two fields): the widths take its values,
// as ObjectSetBinWidth gave them.  False, changing nothing, when a field is
// no finite number.
bool ObjectBinWidthsReplay(const QString& width, const QString& homeWidth);
// A "BINS" record when the journal's records so far give other widths than
// those in force (a new journal, a view with its own width).
void ObjectBinWidthsJournal();
// The widths a journal restating the set writes before the base grouping is
// made from its values (home) and after it (width): the home groups' width
// while they stand, else the width in force, with which the base grouping
// would be made.
struct ObjectBinWidths {
    double width = 0;
    double home = 0;
};
ObjectBinWidths ObjectBinWidthsToRestate();
// A width as a journal field: the shortest text that reads back exactly.
QString ObjectBinWidthText(double width);
// Whether the group of that short name, of the grouping shown, holds the
// value only as one of its merged bins (both numbers, the value another).
bool ObjectValueInBinOf(const QString& value, const QString& groupName);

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
