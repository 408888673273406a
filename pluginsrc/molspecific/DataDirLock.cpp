#include "molspecific/DataDirLock.h"

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>

#include "Preferences/Options.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

const QString kLockName = QStringLiteral("log.lock");

std::unique_ptr<QLockFile> s_lock;
QString s_lockPath;  // the file of s_lock
bool s_foreign = false;
// The journal was switched off for this set (the directory is another's, or
// its journal cannot be resumed), not by "-nolog".
bool s_noLogForLock = false;

}  // namespace

bool Pg_LockDataDir(const QString& dir)
{
    Pg_UnlockDataDir();
    auto lock = std::make_unique<QLockFile>(dir + kLockName);
    // A live holder keeps its lock however long its session lasts.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        s_lock = std::move(lock);
        s_lockPath = dir + kLockName;
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        DEBUG_TRACE("cannot make the lock file %s\n", (dir + kLockName).toUtf8().constData());
        return true;
    }
    s_foreign = true;
    if (!g_opt.noLog) {
        g_opt.noLog = true;
        s_noLogForLock = true;
    }
    const QString text = QCoreApplication::translate(
        "", "This data set is already open in another Veldra window; it opens without a session journal");
    DEBUG_TRACE("%s: %s\n", dir.toUtf8().constData(), text.toUtf8().constData());
    std::printf("data folder %s is held by another process: no journal\n", dir.toLocal8Bit().constData());
    std::fflush(stdout);
    MainMessage(text);
    return false;
}

void Pg_UnlockDataDir()
{
    if (s_lock) s_lock->unlock();
    s_lock.reset();
    if (s_noLogForLock) g_opt.noLog = false;
    s_noLogForLock = false;
    s_foreign = false;
}

void Pg_SwitchJournalOff()
{
    if (g_opt.noLog) return;
    g_opt.noLog = true;
    s_noLogForLock = true;
}

bool Pg_DataDirForeign() { return s_foreign; }

bool Pg_DataDirHeldElsewhere(const QString& dir)
{
    const QString path = dir + kLockName;
    if (s_lock && QFileInfo(s_lockPath) == QFileInfo(path)) return false;
    if (!QFileInfo::exists(path)) return false;
    // Taken and let go at once when free (a lock left by a process that died
    // goes with it), as opening the set would take it.
    QLockFile probe(path);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

