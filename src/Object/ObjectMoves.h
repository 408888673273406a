// Moving objects between groups.
#pragma once

// A move emptied a home group; the next frame refreshes the group lists.
extern bool g_homeGroupsChanged;

// Moves the object, or the selection when the object is selected, into a group.
void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping);
