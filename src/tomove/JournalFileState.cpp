/*
 * Computes a file's size and SHA-1 and checks them against the state a journal records. It reads
 * that state back from the record right after a one-file journal's header, and it moves into place
 * or removes the pending files a save leaves beside their targets. LogFileInState compares sizes
 * before hashing, so a file whose size changed is never read. Both pending-file functions go
 * through JournalLast, so the journal is always handled after every other pending file.
 */
#include "tomove/JournalFileState.h"

#include <cstdio>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "sirelmain/Diagnostics.h"
#include "tomove/Journal.h"
#include "tomove/JournalReader.h"

LogFileState LogFileStateOf(const QString& path)
{
    LogFileState state;
    QFile file(path);
    // A path that is not a regular file, or cannot be opened, gives the default state; its size of
    // -1 makes Known() false.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return state;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A read error while hashing also leaves the state unknown, so a file read only in part never
    // counts as known.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) return state;
    state.size = file.size();
    state.sha1 = hash.result();
    return state;
}

bool LogFileInState(const QString& path, const LogFileState& state)
{
    const QFileInfo info(path);
    // The size check needs only the file's metadata; the whole file is read and hashed only when
    // the sizes agree.
    if (!state.Known() || !info.isFile() || info.size() != state.size) return false;
    return LogFileStateOf(path) == state;
}

void LogWriteFileState(const LogFileState& state)
{
    if (!state.Known()) return;
    LogWrite(LOG_FILE_STATE, QString::number(state.size), QString::fromLatin1(state.sha1.toHex()));
}

LogFileState LogFileStateFromFields(const QString& size, const QString& sha1)
{
    LogFileState state;
    bool ok = false;
    const qint64 n = size.toLongLong(&ok);
    const QByteArray hash = QByteArray::fromHex(sha1.toLatin1());
    // The text must be exactly 40 characters, decode to 20 bytes, and encode back to the same text
    // in lower case. QByteArray::fromHex skips characters that are not hex digits, so this round
    // trip rejects text holding one. Upper-case digits are accepted.
    if (!ok || n < 0 || sha1.size() != 40 || hash.size() != 20 || hash.toHex() != sha1.toLatin1().toLower())
        return state;
    state.size = n;
    state.sha1 = hash;
    return state;
}

LogFileState LogJournalFileState(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return LogFileState();
    if (g_logKeywords.isEmpty()) LogKeywordsInit();
    JournalReader reader(&file, false);
    const JournalHeader header = reader.ReadHeader();
    JournalRecord r;
    if (header.bad || header.files.size() != 1 || !reader.Next(r) || r.bad || r.type != LOG_FILE_STATE)
        return LogFileState();
    return LogFileStateFromFields(r.f1, r.f2);
}

QStringList LogPendingFiles(const QString& dir)
{
    QStringList files;
    // Hidden and system files are listed too, so no pending file is missed; QDir::Name sorts them
    // by name.
    const QFileInfoList found = QDir(dir).entryInfoList(QStringList{QLatin1Char('*') + kLogPendingSuffix},
                                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& f : found) files << f.absoluteFilePath();
    return files;
}

namespace {

// The journal last, whatever else is pending.
QStringList JournalLast(const QString& dir, const QString& journalName)
{
    QStringList files = LogPendingFiles(dir);
    const QString journal = QFileInfo(dir + journalName + kLogPendingSuffix).absoluteFilePath();
    // The journal is appended at the end only when it was pending; removeAll returns how many
    // entries it removed.
    if (files.removeAll(journal) > 0) files << journal;
    return files;
}

}  // namespace

bool LogPendingPutInPlace(const QString& dir, const QString& journalName)
{
    for (const QString& pending : JournalLast(dir, journalName)) {
        const QString target = pending.left(pending.size() - kLogPendingSuffix.size());
        // rename(2) replaces the target in one step; QFile::rename does not.
        if (std::rename(QFile::encodeName(pending).constData(), QFile::encodeName(target).constData()) != 0) {
            DEBUG_TRACE("cannot put %s in place\n", pending.toUtf8().constData());
            // The loop stops at the first failure: the files before it are already in place, and
            // the journal, which comes last, stays pending.
            return false;
        }
    }
    return true;
}

void LogPendingDrop(const QString& dir, const QString& journalName)
{
    for (const QString& pending : JournalLast(dir, journalName))
        if (!QFile::remove(pending)) DEBUG_TRACE("cannot remove %s\n", pending.toUtf8().constData());
}
