// Test entry point: one QApplication per test process, settings in a private
// folder (never the user's), modal interactions scripted.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "sirelmain/ModalScript.h"
#include "sirelmain/Startup.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The program's shared state and the settings store go back to what the
// first test found.
class StateRestoreListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ProgramStateRestore();
        // The stored settings too: a later window reads them at its start.
        QSettings().clear();
    }
};

}  // namespace

#ifdef VELDRA_LSAN_SUPPRESSIONS
// Leaks of Qt's offscreen plugin and fontconfig are theirs, not ours.
extern "C" const char* __lsan_default_options() { return "suppressions=" VELDRA_LSAN_SUPPRESSIONS; }
#endif

#ifdef VELDRA_TSAN
// Qt and RDKit are not built with ThreadSanitizer, and Qt hands data between
// threads under locks of its own that it cannot see: races are looked for in
// our own code only.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

int main(int argc, char** argv)
{
    // Every test runs in UTC with the C.UTF-8 locale, whatever the caller's
    // environment.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    // CTest passes the GL tests only the platform; the rest is set here.
    // llvmpipe rasterizes on the drawing thread: the heap a frame leaves
    // behind then does not depend on how far its threads lag.
    setenv("LP_NUM_THREADS", "0", 0);
    GlTestEnvironment();
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quindrel");
    QCoreApplication::setApplicationName("VeldraTest");
    QCoreApplication::setApplicationVersion("1.25");
    QSettings::setDefaultFormat(QSettings::NativeFormat);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    ModalScript::Enable();
    // Windows that tests show open no command line.
    g_firstShowPending = false;
    ProgramStateTake();
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateRestoreListener);
    return RUN_ALL_TESTS();
}
