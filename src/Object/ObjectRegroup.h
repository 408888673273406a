// Regrouping objects, and the grouping-property and super-group path columns
// that group membership writes onto the objects.
#pragma once

#include <QString>

// Bin width for grouping by a numeric property; 0 disables merging.
extern double g_groupBinSize;

// Groups every object by the property's values (mode bits: 1 lay out,
// 2 the stored layout first, 4 animate); makes the property's undo stack active.
int ObjectRecluster(const QString& property, int flags);
// Writes the group's short name into the object's grouping property; with
// journal an "OBJ_MOVE" record.
void ObjectSetClusterAttrib(int obj, int group, bool journal);
// Rewrites the object's "SUPERCLUSTER_" path columns of hashText for its level.
void ObjectSetLevel(int obj, int level, const QString& hashText);
