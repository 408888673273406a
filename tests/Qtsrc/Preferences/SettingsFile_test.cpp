// The settings file checked as text before Qt decodes it: damaged stored
// variants are found however the line writes them, taken out alone, and the
// file as it was is kept beside the repaired one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "Preferences/SettingsFile.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/SettingsTestSupport.h"

namespace {

// A point list whose count claims 2^31 points: Qt's reader dies on it.
const char* const kPoints = R"(\0\0\0\x47\x7f\xff\xff\xff)";

QByteArray Text(const char* pattern) { return QByteArray(pattern).replace("POINTS", kPoints); }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

TEST(SettingsFile, DamagedValuesAreFoundHoweverTheLineWritesThem)
{
    const struct {
        const char* name;
        const char* text;       // POINTS: the damaged variant's bytes, escaped
        const char* damaged;    // its key; empty when Qt would not decode it
        const char* kept;       // a key that must still read after the check
    } cases[] = {
        {"plain", "[options]\nsplash=false\nopt=@Variant(POINTS)\n", "options/opt", "options/splash"},
        {"escaped at sign", "[options]\nsplash=false\nopt=\\x40Variant(POINTS)\n", "options/opt", "options/splash"},
        {"octal at sign", "[options]\nsplash=false\nopt=\\100Variant(POINTS)\n", "options/opt", "options/splash"},
        {"quoted", "[options]\nsplash=false\nopt=\"@Variant(POINTS)\"  \n", "options/opt", "options/splash"},
        {"trailing blanks", "[options]\nsplash=false\nopt=  @Variant(POINTS)  \t\n", "options/opt", "options/splash"},
        {"continued line", "[options]\nsplash=false\nopt=@Variant(\\0\\0\\0\\x47\\\n\\x7f\\xff\\xff\\xff)\n",
         "options/opt", "options/splash"},
        {"list element", "recentFileList=/a.sdf, @Variant(POINTS)\n[proxy]\nport=3128\n", "recentFileList",
         "proxy/port"},
        {"byte-order mark", "\xef\xbb\xbf[options]\nsplash=false\nopt=@Variant(POINTS)\n", "options/opt",
         "options/splash"},
        {"key as a path", "[General]\noptions\\opt=@Variant(POINTS)\nx=1\n", "options/opt", "x"},
        {"section again", "[options]\nsplash=false\n[proxy]\nport=1\n[options]\nopt=@Variant(POINTS)\n",
         "options/opt", "proxy/port"},
        {"string list count", "[shortcuts]\nOpen=F9\nClose=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n",
         "shortcuts/Close", "shortcuts/Open"},
        // Qt reads these as plain text: nothing to take out.
        {"no closing bracket", "[options]\nsplash=false\nx=@Variant(POINTS\n", "", "options/x"},
        {"doubled at sign", "[options]\nsplash=false\nx=@@Variant(POINTS)\n", "", "options/x"},
        {"comment", "[options]\nsplash=false\n;opt=@Variant(POINTS)\n", "", "options/splash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Veldra.conf");
        const QByteArray text = Text(c.text);
        ASSERT_TRUE(WriteAll(path, text));

        const SettingsCheck check = SettingsFileCheck(path);
        const bool damaged = *c.damaged != '\0';
        EXPECT_EQ(check.outcome, damaged ? SettingsCheck::Repaired : SettingsCheck::Clean);
        EXPECT_EQ(check.damagedKeys, damaged ? QStringList{c.damaged} : QStringList());
        EXPECT_EQ(check.keptAs, damaged ? path + ".damaged" : QString());
        if (damaged) EXPECT_EQ(ReadAll(path + ".damaged"), text);
        if (!damaged) EXPECT_EQ(ReadAll(path), text);
        EXPECT_EQ(SettingsCheckMessage(check).isEmpty(), !damaged);

        // What is left reads whole through Qt's own reader.
        QSettings settings(path, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        EXPECT_TRUE(keys.contains(c.kept)) << keys.join(' ').toStdString();
        if (damaged) EXPECT_FALSE(keys.contains(c.damaged));
        for (const QString& key : keys) settings.value(key);
    }
}

TEST(SettingsFile, ClearingPreferencesTakesThemOutUnreadAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldra.conf");
    ASSERT_TRUE(WriteAll(path, Text("[General]\nrecentFileList=/a.sdf, /b.sdf\nsplash=true\n"
                                    "[options]\nopt=@Variant(POINTS)\nsopt=@Variant(POINTS)\nblackandwhite=false\n"
                                    "[options/more]\nx=1\n[proxy]\nhostName=proxy.example\n[shortcuts]\nOpen=F9\n")));
    const SettingsCheck check = SettingsFileCheck(path, SettingsDrop::Preferences);
    EXPECT_EQ(check.outcome, SettingsCheck::Clean);
    EXPECT_TRUE(check.damagedKeys.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.allKeys(), (QStringList{"proxy/hostName", "shortcuts/Open"}));
}

TEST(SettingsFile, AFileTooLargeToCheckIsSetAsideWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Veldra.conf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(17 << 20));
    f.close();
    const SettingsCheck check = SettingsFileCheck(path);
    EXPECT_EQ(check.outcome, SettingsCheck::SetAside);
    EXPECT_EQ(check.keptAs, path + ".damaged");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path + ".damaged").size(), 17 << 20);
    EXPECT_TRUE(SettingsCheckMessage(check).contains(check.keptAs));
}

// File > LoadKeyProfile reads the store again while the program runs: a file
// changed under it (another instance, a profile copied in place) is checked
// first, and the user is told once.
TEST(SettingsFile, AKeyProfileLoadedOverADamagedFileIsRepairedAndTold)
{
    SirelMain window;
    ModalScript::ClearShown();
    settingstest::WriteStoreFile({{"opt", QByteArray("\x00\x00\x00\x47\x7f\xff\xff\xff", 8)}});
    settingstest::ForgetCachedStore();
    window.LoadShortcuts();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_TRUE(ModalScript::ShownLog().first().text.contains("options/opt"));
    // Checked once: the next load finds the file as it left it.
    window.LoadShortcuts();
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
    QScopedPointer<QSettings> store(settingstest::Store());
    QFile::remove(store->fileName() + ".damaged");
}
