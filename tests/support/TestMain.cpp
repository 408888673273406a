// Test entry point: one QApplication per test process, settings in a private
// folder (never the user's), modal interactions scripted.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

#include <gtest/gtest.h>

#include "sirelmain/ModalScript.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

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
    return RUN_ALL_TESTS();
}
