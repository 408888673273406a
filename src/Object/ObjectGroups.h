// Small shared pieces of the object code: bounds-checked lookups of objects
// and groups, cell corners, the pick-state reset, the path-column writer
// behind ObjectSetLevel and the text pattern of searches and filters.
#pragma once

#include <QRegularExpression>
#include <QString>

#include "Math3D/Math3D.h"

class ClusterClass;

namespace objgroups {

// An index inside the object table with its arrays allocated.
bool ValidObject(int obj);
// The group with that id, null outside 0 .. g_clusterCount - 1.
ClusterClass* GroupAt(int id);
// The object's group when that group holds it (rows appended by
// ObjectTableGrow claim group 0 until regrouped), else null.
ClusterClass* HoldingGroup(int obj);
// The lower corner of the object's cell in its group, or (0, 0, 0).
Vec3f CellCorner(const ClusterClass* group, int obj);
// Where the object's cell will stand: the group's animation target while it
// is animating, else its content position, plus the slot's lower corner.
Vec3f NewCellCorner(const ClusterClass* group, int obj);
// Nothing is under the mouse any more.
void ResetPickState();
// The sort property again after groups changed.
void ReapplySort();
// ObjectSetLevel with the group whose ancestors name the path columns.
void SetLevelFor(int obj, int level, const QString& hashText, const ClusterClass* group);
// An object that joined a home group while another grouping is shown: the
// base grouping property takes the group's name and the path columns its
// ancestors, what a grouping by that property reads back into the group.
void SetHomeGroupValues(int obj, const ClusterClass* home);
// ".*" + fragment + ".*" matched against a whole value, case-insensitive,
// "." taking line ends too.
QRegularExpression ContainsPattern(const QString& fragment);

}  // namespace objgroups
