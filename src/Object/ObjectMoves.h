// Moving objects between groups, dropping dragged objects and sorting the
// slots of every group.
#pragma once

#include <QString>

// A move emptied a home group; the next frame refreshes the group lists.
extern bool g_homeGroupsChanged;

// Moves the object, or the selection when the object is selected, into a group.
void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping);
// One object's move: into a group of the shown grouping (1 when it moved),
// or a destination move that tags it or moves it between home groups (0).
int ObjectSetClusterWithSpaceLoop(int obj, int group, int ignored, bool currentGrouping);
// Drops the dragged object, or the selection, into the drop group.
void ObjectMoveSelectedToDrop();
// 1 when the object was placed in the drop group.
int ObjectDropInto(int obj);
// Rewrites every group's slot order by the property's typed values.
void ObjectSortByProp(const QString& property, bool descending);
// Places one object into a slot during the sort.
void SortMove(int group, int slot, int obj);
