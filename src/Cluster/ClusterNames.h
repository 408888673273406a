// The short-name index of the registry, shared by the group record and the
// registry: short names are unique per kind and parent full name.
#pragma once

#include <functional>

#include <QString>

class ClusterClass;

// name, or name + "_" + the smallest free n, among the other groups of the
// registry with the group's kind and parent full name (deleted ones included).
QString ClusterUniqueNameFor(const ClusterClass* group, const QString& name);
// The same where the parent full name depends on the name tried: parentOf
// gives the id (below) of the one the group ends up with under that short name.
QString ClusterUniqueNameFor(const ClusterClass* group, const QString& name,
                             const std::function<int(const QString&)>& parentOf);
// Files the group under its present kind, parent full name and short name.
void ClusterNameIndexRefile(const ClusterClass* group);
// No other group of the registry, under any parent, has the group's kind and
// short name, and the group is filed as it is: its short name is unique
// wherever it moves and refiling it changes nothing.
bool ClusterNameAlone(const ClusterClass* group);

// Full-name texts interned as ids, so that names are compared and filed
// without being built: two texts have the same id exactly when they are
// equal.  Ids hold while ClusterNameNodeGeneration() stays; the registry
// starts afresh when the interned texts far outnumber the groups.
int ClusterNameNodeOfText(const QString& text);
// The id of the text of parentNode, the separator and shortName.
int ClusterNameNodeUnder(int parentNode, const QString& shortName);
unsigned ClusterNameNodeGeneration();
