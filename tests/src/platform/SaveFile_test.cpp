// A rewritten file is replaced only by a whole new one, also when the disk
// fills up during the last short block, which the save file keeps in its
// own buffer until the end.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/SaveFile.h"
#include "support/FileFaults.h"

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(SaveFile, ADiskThatFillsUpInTheLastBlockLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old content\n");
    }
    for (const int size : {1000, 12000}) {  // both under the save file's own buffer
        SCOPED_TRACE(size);
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        {
            FileSizeLimit limit(size / 2);
            ASSERT_EQ(file.write(QByteArray(size, 'x')), size);  // buffered: no error yet
            EXPECT_FALSE(SaveFileCommit(file));
        }
        EXPECT_FALSE(file.errorString().isEmpty());
        EXPECT_EQ(Read(path), "the old content\n");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txt"});

    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new\n");
    EXPECT_TRUE(SaveFileCommit(file));
    EXPECT_EQ(Read(path), "new\n");
}
