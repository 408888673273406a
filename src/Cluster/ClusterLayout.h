// Layout files: one per grouping property in the data directory, keeping each
// group's position, colour, states, grid and slot order.
#pragma once

#include <QString>

class ClusterClass;

// Writes the layout file of g_groupByProperty; nothing while the journal is
// suspended or when there are no groups.
void ClusterSaveLayout();
// Reads the layout file of g_groupByProperty and applies it to the groups
// whose keys match; false when the journal is suspended, for " FocusTime",
// or when the file is missing or unreadable.
bool ClusterLoadLayout();
// Deletes every "*.layout" file of the data directory.
void ClusterEraseLayouts();

// g_dataDir + "0_" + the property's name hash + ".layout"; empty without a
// data directory.
QString ClusterLayoutPath(const QString& property);
// The key a group's record is stored under: its full name ("Halbrin" before
// it for a super group), line feeds as blanks, percent-encoded except for
// the unreserved characters and ' & / and the blank.
QString ClusterLayoutKey(const ClusterClass* group);
