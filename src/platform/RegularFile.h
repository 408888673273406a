// Reading outside files that are named by the user without waiting on them.
#pragma once

#include <QString>

// Opens the file at path for reading when it is a regular file (or a link
// to one).  Anything else, a FIFO, a device or a folder, is refused before a
// byte is read, so it can neither keep the caller waiting nor stream without
// end: false with *notRegular set.  False also when it cannot be opened.
class QFile;
bool PlatformOpenRegularFile(QFile& file, const QString& path, bool* notRegular = nullptr);
