// The settings store is the test process's own folder, and each test starts
// with it empty: a key one test leaves (a "shortcuts" group) would change
// what a later test's main window reads, e.g. take away its key bindings.
#include <QScopedPointer>
#include <QSettings>

#include <gtest/gtest.h>

#include "support/SettingsTestSupport.h"

// The two run in this order in one process.
TEST(SettingsStoreBetweenTests, AKeyWrittenByOneTest)
{
    QScopedPointer<QSettings> s(settingstest::Store());
    s->setValue("shortcuts/Open", "Ctrl+K");
    s->sync();
    EXPECT_TRUE(s->contains("shortcuts/Open"));
}

TEST(SettingsStoreBetweenTests, IsGoneInTheNext)
{
    QScopedPointer<QSettings> s(settingstest::Store());
    EXPECT_EQ(s->allKeys().join(", ").toStdString(), "");
}
