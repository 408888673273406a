/*
 * Implements the fault helpers with POSIX calls, and each class undoes its change in its
 * destructor. A folder loses its write permission or is made immutable, the soft file size limit
 * is lowered with SIGXFSZ ignored, and a FIFO is filled and held open by a closer thread.
 * LC_NUMERIC is switched to a comma-decimal locale.
 */
#include "support/FileFaults.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <csignal>
#include <clocale>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

UnwritableDir::UnwritableDir(const QString& path) : m_path(path)
{
    // Permission bits do not stop root, so root gets the immutable flag instead, which is active
    // only when chattr exits with 0.
    if (::geteuid() == 0) {
        m_immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        m_active = m_immutable;
        return;
    }
    // Owner read and execute only: the folder can still be listed and entered, but nothing can be
    // created, renamed or removed in it.
    m_active = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

UnwritableDir::~UnwritableDir()
{
    if (m_immutable)
        QProcess::execute("chattr", {"-i", m_path});
    else if (m_active)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    m_soft = (long long)old.rlim_cur;
    m_hard = (long long)old.rlim_max;
    // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error. Only the soft limit is
    // lowered, and the destructor restores both limits and the old handler.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{rlim_t(m_soft), rlim_t(m_hard)};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

StalledFifo::StalledFifo(const QString& path, const QByteArray& bytes, int boundMs)
{
    const QByteArray name = QFile::encodeName(path);
    if (mkfifo(name.constData(), 0600) != 0) return;
    // Read and write: the open does not wait for a reader.
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return;
    if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // The thread closes the fd after boundMs, or sooner when the destructor sets m_done and wakes
    // it. A failed setup never starts the thread, so the destructor skips the join.
    m_closer = std::thread([this, boundMs] {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_done; });
        ::close(m_fd);
    });
}

StalledFifo::~StalledFifo()
{
    if (!m_closer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_one();
    m_closer.join();
}

bool UseCommaDecimalLocale(QTemporaryDir& dir)
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    // With neither locale installed, de_DE is compiled into the temporary directory and LOCPATH is
    // pointed there.
    const int rc = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    if (rc != 0) return false;
    qputenv("LOCPATH", dir.path().toUtf8());
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}
