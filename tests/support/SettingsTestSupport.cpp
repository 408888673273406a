/*
 * Opens the application's settings store by organisation and application name, clears it, writes
 * its file by hand and moves its modification time so Qt decodes it again. Each helper makes and
 * deletes its own QSettings, so no store object outlives a call.
 */
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedPointer>
#include <QSettings>

namespace settingstest {

namespace {

QString StorePath()
{
    QScopedPointer<QSettings> s(Store());
    return s->fileName();
}

}  // namespace

QSettings* Store()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                         QCoreApplication::applicationName());
}

void ClearStore()
{
    QScopedPointer<QSettings> s(Store());
    s->clear();
}

void WriteStoreFile(const QList<QPair<QString, QByteArray>>& options)
{
    const QString path = StorePath();
    QByteArray text = "[options]\n";
    for (const auto& entry : options) {
        QByteArray escaped;
        // Each byte as an unpadded hex escape: bytes 0x01 and 0xff give "\x1\xff".
        for (char c : entry.second) escaped += "\\x" + QByteArray::number(uchar(c), 16);
        text += entry.first.toUtf8() + "=@Variant(" + escaped + ")\n";
    }
    // Creates the folder so that a first run can write the file.
    QFileInfo(path).dir().mkpath(".");
    QFile f(path);
    // On failure the assertion returns before anything is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void ForgetCachedStore(int secondsAhead)
{
    QFile f(StorePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(secondsAhead), QFileDevice::FileModificationTime));
}

}  // namespace settingstest
