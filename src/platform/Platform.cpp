/*
 * Linux versions of the platform layer: a monotonic millisecond tick, a seeded linear congruential
 * generator with one shared state, a regular-file open that cannot hang, peak memory from
 * getrusage, a lower niceness, and an OpenGL answer a test can set.
 */
#include "platform/Platform.h"
#include "platform/RegularFile.h"
#include "platform/ThreadPriority.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <QCoreApplication>
#include <QFile>
#include <QGLFormat>
#include <QTextCodec>

#include "sirelmain/Diagnostics.h"

uint32_t PlatformTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    // Keeps only the low 32 bits, so the tick wraps after 2^32 ms, about 49.7 days.
    return uint32_t(ms);
}

static uint32_t s_randState = 1;

void ProjectSrand(uint32_t seed) { s_randState = seed; }

int ProjectRand()
{
    // With seed 1 the state becomes 214013 + 2531011 = 2745024, and shifting right by 16 gives 41,
    // the first value; one static state is shared by every caller with no lock.
    s_randState = s_randState * 214013u + 2531011u;
    return int((s_randState >> 16) & 0x7fff);
}

bool PlatformOpenRegularFile(QFile& file, const QString& path, bool* notRegular)
{
    if (notRegular) *notRegular = false;
    // Without waiting: opening a FIFO for reading waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (notRegular) *notRegular = true;
        ::close(fd);
        return false;
    }
    // Blocking mode is restored once the file is known to be regular, so later reads wait
    // normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns fd and closes it later; it is closed here only on failure.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

uint64_t PlatformPeakWorkingSet()
{
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        DEBUG_TRACE("getrusage failed: %s\n", std::strerror(errno));
        return 0;
    }
    return uint64_t(usage.ru_maxrss) * 1024u;  // kilobytes on Linux
}

void PlatformLowerThreadPriority()
{
    // The nice value is the thread's own on Linux; 0 names the calling thread.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || setpriority(PRIO_PROCESS, 0, std::min(now + 10, 19)) != 0)
        DEBUG_TRACE("thread priority unchanged: %s\n", std::strerror(errno));
}

bool PlatformSetHidden(const QString& path)
{
    Q_UNUSED(path);  // no hidden attribute here; the folder keeps its exact name
    return true;
}

QString PlatformInstallDataDir() { return QCoreApplication::applicationDirPath() + "/Data/"; }

static int s_openGLAnswer = -1;

// -1 asks Qt on every call; 0 or 1 is returned as stored.
bool PlatformHasOpenGL() { return s_openGLAnswer >= 0 ? s_openGLAnswer != 0 : QGLFormat::hasOpenGL(); }

void PlatformSetOpenGLAnswer(int answer) { s_openGLAnswer = answer < 0 ? -1 : (answer ? 1 : 0); }

void PlatformUseUtf8FileNames()
{
    if (QTextCodec* utf8 = QTextCodec::codecForName("UTF-8")) QTextCodec::setCodecForLocale(utf8);
}

void QtImGui::initialize(QWidget*, bool) {}
