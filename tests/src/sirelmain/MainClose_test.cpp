// The corner "close" button ends the process at once: exit code 0 while the
// fingerprint worker still reads the store, nothing saved, the journal's
// lines already on disk.
#include <atomic>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "molspecific/WorkerThreads.h"
#include "sirelmain/SirelMain.h"
#include "support/JournalTestSupport.h"
#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"

namespace {

// The death test's child is a new process: the folder and the settings
// store of the parent reach it through the environment.
const char kDirVariable[] = "VELDRA_CORNER_CLOSE_DIR";
const char kSettingsVariable[] = "VELDRA_CORNER_CLOSE_SETTINGS";

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the set, holds the fingerprint pass inside its loop, writes one edit
// and presses the corner "close" button.
[[noreturn]] void CloseWhileTheWorkerRuns(const QString& dataFile)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable(kSettingsVariable));
    LogKeywordsInit();
    g_opt.noLog = false;
    auto* window = new SirelMain;
    std::atomic<bool> inPass{false};
    g_bgThread->beforeItem = [&inPass](int item) {
        if (item != 100) return;
        inPass = true;
        for (;;) QThread::msleep(5);
    };
    if (ObjectOpenFiles({dataFile}) != 365) std::_Exit(3);
    while (!inPass) QThread::msleep(1);
    ObjectSetAttrib(0, "Note", "kept", true, true);
    window->cornerClose->trigger();
    std::_Exit(4);  // not reached
}

}  // namespace

TEST(MainCornerClose, EndsAtOnceWithTheWorkerRunningAndSavesNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir temp;
    const bool child = qEnvironmentVariableIsSet(kDirVariable);
    const QString dir = child ? qEnvironmentVariable(kDirVariable) : temp.path();
    const QString dataFile = dir + "/egfr.sdf";
    if (!child) {
        ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/PBF/testData/egfr.sdf"), dataFile));
        QSettings().setValue("options/kept", "as it was");
        // Opening the set puts it first in the recent files, as it already is.
        QSettings().setValue("recentFileList", QStringList{dataFile});
        QSettings().sync();
        qputenv(kDirVariable, dir.toUtf8());
        qputenv(kSettingsVariable, QDir(QFileInfo(QSettings().fileName()).absolutePath() + "/..").absolutePath().toUtf8());
    }
    const QString settingsFile = QSettings().fileName();
    const QByteArray settingsBefore = FileBytes(settingsFile);

    EXPECT_EXIT(CloseWhileTheWorkerRuns(dataFile), testing::ExitedWithCode(0), "");

    qunsetenv(kDirVariable);
    qunsetenv(kSettingsVariable);
    EXPECT_EQ(FileBytes(settingsFile), settingsBefore);
    const QByteArray journal = FileBytes(dir + "/egfr/log.log");
    LogKeywordsInit();
    const QStringList records = journaltest::ParseRecords(journal);
    ASSERT_FALSE(records.isEmpty()) << journal.toStdString();
    EXPECT_EQ(records.last(), "OBJ_PROP Note 0 kept") << journal.toStdString();
    settingstest::ClearStore();
}
