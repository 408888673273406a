// Which state of its data file a journal applies to.  A journal of one data
// file names, in its "FILE_STATE" record right after the header, the size
// and the SHA-1 of the bytes of the file its object numbers and records
// belong to: an opening names the file it read, a save the file it wrote.
// A journal that names another state than the file on disk (the file was
// replaced or edited since) is never replayed onto it.  Journals written
// before states were named, and those of several files, name none and
// resume as they always did.
//
// A save writes its new journal, and the layout files renumbered for the new
// file, beside the ones they replace, each under its name followed by
// kLogPendingSuffix (Journal.h), all of it on disk before the data file is
// replaced; then they take their places, the journal last.  A kill leaves
// either no pending journal, or one the file on disk tells about: in the
// state it names, the save went through and the pending files take their
// places; in any other, it never did and they go.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct LogFileState {
    qint64 size = -1;
    QByteArray sha1;  // 20 bytes
    bool Known() const { return size >= 0 && sha1.size() == 20; }
    bool operator==(const LogFileState& o) const { return size == o.size && sha1 == o.sha1; }
    bool operator!=(const LogFileState& o) const { return !(*this == o); }
};

// The state of the file at path as it is on disk; unknown when it cannot be read.
LogFileState LogFileStateOf(const QString& path);
// Whether the file at path is in the state: its size is looked at first,
// its bytes only when the size agrees.
bool LogFileInState(const QString& path, const LogFileState& state);
// The record, written right after the header of a journal of one file.
void LogWriteFileState(const LogFileState& state);
// The state the record's fields give; unknown when they give none.
LogFileState LogFileStateFromFields(const QString& size, const QString& sha1);
// The state the journal at path names; unknown when it names none (or
// cannot be read).
LogFileState LogJournalFileState(const QString& path);

// The pending files a save left in the directory dir (ending with "/").
QStringList LogPendingFiles(const QString& dir);
// The pending files of dir take the places of the files they replace, the
// journal named journalName last.  False when one could not be moved: the
// journal then stays pending, and the next opening settles it.
bool LogPendingPutInPlace(const QString& dir, const QString& journalName);
// The pending files of dir go, the journal named journalName last.
void LogPendingDrop(const QString& dir, const QString& journalName);
