// The property list: the one registry of property names of the open set.
#pragma once

#include <QString>

// Registers the name; refresh updates the combos when it was new.
void PropListAdd(const QString& name, bool refresh);
// Marks the name's type and caches for recomputation.
void PropListInvalidateType(const QString& name);
void PropListReset();
void PropListRefresh();
// Marks a registered name deleted; refresh updates the combos.
void PropListDeleteProperty(const QString& name, bool refresh);

// Decimal text of the 32-bit name hash (h := h x 65599 + each Latin-1 byte
// read as a signed 8-bit number).  Layout file names and "SUPERCLUSTER_"
// column names rest on it, so it must never change.
QString PropNameHash(const QString& name);
