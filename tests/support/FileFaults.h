// Making file operations fail on purpose: a folder nothing can be created in
// or removed from, a limit on the size of the files this process writes, and
// a FIFO that keeps its reader waiting.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QString>

// While it lives, nothing can be created in, renamed in or removed from the
// folder: its write permission is taken away, or, for root (whom permissions
// do not stop), it is made immutable.  Active() is false when neither works.
class UnwritableDir {
public:
    explicit UnwritableDir(const QString& path);
    ~UnwritableDir();
    UnwritableDir(const UnwritableDir&) = delete;
    UnwritableDir& operator=(const UnwritableDir&) = delete;
    bool Active() const { return m_active; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_active = false;
};

// While it lives, a write beyond `bytes` into any file fails (EFBIG) instead
// of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long long m_soft = 0;
    long long m_hard = 0;
    void (*m_handler)(int) = nullptr;
};

// A FIFO at path holding `bytes` whose writing end stays open: a reader
// opens it at once and then waits for more without ever seeing its end.
// After boundMs, or when the object goes, the writing end closes, so a
// reader that took it for a file is let go.  Active() is false when no FIFO
// could be made.
class StalledFifo {
public:
    StalledFifo(const QString& path, const QByteArray& bytes, int boundMs = 60000);
    ~StalledFifo();
    StalledFifo(const StalledFifo&) = delete;
    StalledFifo& operator=(const StalledFifo&) = delete;
    bool Active() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_closer;
};

// Makes LC_NUMERIC a comma-decimal locale (compiled into dir when the system
// has none); false when none can be had.  Put "C" back with setlocale.
class QTemporaryDir;
bool UseCommaDecimalLocale(QTemporaryDir& dir);
