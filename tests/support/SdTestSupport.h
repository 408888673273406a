// Reading a real SD file into the object table as the set opener does.
#pragma once

#include <QString>

// A fresh object table (no object deleted) and molecule store with the file's records read into
// them and the property list rebuilt; the records read, -1 when the file
// cannot be counted.  The groups are left to the caller.
int ReadSdIntoTable(const QString& path);
