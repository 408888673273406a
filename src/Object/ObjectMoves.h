// Moving objects between groups.
#pragma once

// Moves the object, or the selection when the object is selected, into a group.
void ObjectSetClusterWithSpace(int obj, int group, bool animate, bool makeRoom, bool currentGrouping);
