// The workbook class: cells outside the sheet, long and non-ASCII texts as
// openpyxl reads them back, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Xlsx/XlsxDocument.h"
#include "support/FileFaults.h"
#include "support/XlsxTestSupport.h"

TEST(XlsxDocument, CellsTextsAndSaving)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    XlsxDocument book;
    for (const auto& cell : {std::make_pair(0, 1), std::make_pair(1, 0), std::make_pair(1048577, 1),
                             std::make_pair(1, 16385)})
        EXPECT_FALSE(book.Write(cell.first, cell.second, "x")) << cell.first << " " << cell.second;
    EXPECT_TRUE(book.Write(1, 1, QString(40000, 'x')));
    // Cut before a character that needs two UTF-16 units, not inside it.
    EXPECT_TRUE(book.Write(1, 2, QString(32766, 'a') + QString::fromUtf8("\xF0\x9D\x84\x9E")));
    EXPECT_TRUE(book.Write(2, 1, QString::fromUtf8("caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E")));
    EXPECT_TRUE(book.Write(2, 3, "0012"));
    EXPECT_TRUE(book.Write(2, 4, QString("a\x01" "b\tc")));

    const QString path = dir.path() + "/book.xlsx";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    ASSERT_TRUE(book.SaveAs(path, &error)) << error.toStdString();
    const QJsonArray rows = XlsxCells(path);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(XlsxCell(rows, 0, 0)[0].toString(), QString(32767, 'x'));
    EXPECT_EQ(XlsxCell(rows, 0, 1)[0].toString(), QString(32766, 'a'));
    EXPECT_EQ(XlsxCell(rows, 1, 0)[0].toString(), QString::fromUtf8("caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E"));
    EXPECT_EQ(XlsxCell(rows, 1, 2)[0].toString(), "0012");
    EXPECT_EQ(XlsxCell(rows, 1, 2)[1].toString(), "s");  // text, not a number
    // A control character is written in the workbook's own escape, which
    // openpyxl leaves as it stands; the file stays readable.
    EXPECT_EQ(XlsxCell(rows, 1, 3)[0].toString(), "a_x0001_b\tc");

    {
        UnwritableDir locked(dir.path());
        if (!locked.Active()) GTEST_SKIP() << "no way to make a folder unwritable here";
        XlsxDocument other;
        other.Write(1, 1, "new");
        error.clear();
        EXPECT_FALSE(other.SaveAs(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(XlsxCell(XlsxCells(path), 1, 2)[0].toString(), "0012");
    EXPECT_FALSE(book.SaveAs(QString()));
}
