// Regrouping objects, and the grouping-property and super-group path columns
// that group membership writes onto the objects.
#pragma once

#include <QString>

// Writes the group's short name into the object's grouping property; with
// journal an "OBJ_MOVE" record.
void ObjectSetClusterAttrib(int obj, int group, bool journal);
// Rewrites the object's "SUPERCLUSTER_" path columns of hashText for its level.
void ObjectSetLevel(int obj, int level, const QString& hashText);
