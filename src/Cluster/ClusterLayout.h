// Layout files: one per grouping property in the data directory, keeping each
// group's position, colour, states, grid and slot order.
#pragma once

// Writes the layout file of g_groupByProperty; nothing while the journal is
// suspended or when there are no groups.
void ClusterSaveLayout();
// Reads the layout file of g_groupByProperty and applies it to the groups
// whose keys match; false when the journal is suspended, for " FocusTime",
// or when the file is missing or unreadable.
bool ClusterLoadLayout();
