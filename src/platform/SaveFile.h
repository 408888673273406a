// The checked end of a QSaveFile write.  Qt's commit() misses a failed flush
// of the file's own write buffer: on a full disk the last short block is lost
// and the cut file still replaces the old one.  Flushing first catches it;
// the destructor then throws the temporary file away, and errorString() says
// why.
#pragma once

#include <QSaveFile>

inline bool SaveFileCommit(QSaveFile& file) { return file.flush() && file.commit(); }
