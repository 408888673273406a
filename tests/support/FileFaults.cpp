#include "support/FileFaults.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <clocale>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

UnwritableDir::UnwritableDir(const QString& path) : m_path(path)
{
    if (::geteuid() == 0) {
        m_immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        m_active = m_immutable;
        return;
    }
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

bool UseCommaDecimalLocale(QTemporaryDir& dir)
{
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    const int rc = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    if (rc != 0) return false;
    qputenv("LOCPATH", dir.path().toUtf8());
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}
