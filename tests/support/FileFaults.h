// Making file operations fail on purpose: a folder nothing can be created in
// or removed from, and a limit on the size of the files this process writes.
#pragma once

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

// Makes LC_NUMERIC a comma-decimal locale (compiled into dir when the system
// has none); false when none can be had.  Put "C" back with setlocale.
class QTemporaryDir;
bool UseCommaDecimalLocale(QTemporaryDir& dir);
