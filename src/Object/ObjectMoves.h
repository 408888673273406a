// Moving objects between groups.
#pragma once

#include <QString>

// A move emptied a home group; the next frame refreshes the group lists.
extern bool g_homeGroupsChanged;

// The slot sort that regroupings reapply: property (empty: none) and direction.
extern QString g_sortProperty;
extern int g_sortDescending;

// Moves the object, or the selection when the object is selected, into a group.
void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping);
