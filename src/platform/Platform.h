// The small layer that stands in for the desktop facilities this platform
// lacks or names differently: the millisecond tick, the 15-bit random
// generator, peak memory, font files, the hidden attribute and the install
// data folder.
#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

class QWidget;

// Milliseconds of the monotonic clock, low 32 bits; differences of ticks are
// taken in unsigned 32-bit arithmetic so wrap-around is harmless.
uint32_t PlatformTickCount();
inline uint32_t TickDiff(uint32_t later, uint32_t earlier) { return later - earlier; }

// The project's random generator: 15-bit LCG (214013, 2531011), values 0..32767.
constexpr int PROJECT_RAND_MAX = 32767;
void ProjectSrand(uint32_t seed);
int ProjectRand();

// Peak resident set size of the process in bytes.
uint64_t PlatformPeakWorkingSet();

// Installed font file for a family name (fontconfig; "Arial" finds its metric
// twin), empty when none; and the font names the preferences list.
QString PlatformFontFile(const QString& family);
QStringList PlatformFontFamilies();

// The "hidden" attribute does not exist here: the folder keeps its name.
bool PlatformSetHidden(const QString& path);

// The application folder followed by "/Data/".
QString PlatformInstallDataDir();

// Whether the platform offers OpenGL at all.  A test can answer in its place
// (PlatformSetOpenGLAnswer(0 or 1); -1 asks the platform again).
bool PlatformHasOpenGL();
void PlatformSetOpenGLAnswer(int answer);

// Text at file and library boundaries is UTF-8 whatever the locale says, so a
// path with non-ASCII characters opens under the C locale too.
void PlatformUseUtf8FileNames();

// The immediate-mode GUI library of the scene is not used beyond its start:
// a no-op.
namespace QtImGui {
void initialize(QWidget* window, bool defaultRender = true);
}
