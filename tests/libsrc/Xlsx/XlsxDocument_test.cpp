// The workbook class: cells outside the sheet, long and non-ASCII texts as
// openpyxl reads them back, a failed save that keeps the old file; reading
// what openpyxl writes, damaged workbooks, and row heights, column widths
// and pictures.
#include <cmath>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonObject>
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

namespace {

QJsonArray Row(std::initializer_list<QJsonValue> cells) { return QJsonArray(cells); }

// The texts of the cells of rows 1..rows and columns 1..columns, "-" for
// none, one line per row.
std::string Texts(const XlsxDocument& book, int rows, int columns)
{
    QStringList out;
    for (int r = 1; r <= rows; ++r) {
        QStringList line;
        for (int c = 1; c <= columns; ++c) {
            const QString t = book.Read(r, c);
            line << (t.isNull() ? "-" : t);
        }
        out << line.join('|');
    }
    return out.join('\n').toStdString();
}

// Sets the uncompressed size the archive declares for the entry, in its
// local header and in the central directory.
bool DeclareSize(QByteArray& zip, const QByteArray& name, quint32 size)
{
    auto put = [&zip](int at, quint32 v) {
        for (int k = 0; k < 4; ++k) zip[at + k] = char((v >> (8 * k)) & 0xff);
    };
    auto u16 = [&zip](int at) { return int(uchar(zip[at])) | (int(uchar(zip[at + 1])) << 8); };
    int patched = 0;
    for (int at = 0; at + 46 < zip.size(); ++at) {
        if (zip.mid(at, 4) == QByteArray("PK\x03\x04", 4) && zip.mid(at + 30, u16(at + 26)) == name) {
            put(at + 22, size);
            ++patched;
        } else if (zip.mid(at, 4) == QByteArray("PK\x01\x02", 4) && zip.mid(at + 46, u16(at + 28)) == name) {
            put(at + 24, size);
            ++patched;
        }
    }
    return patched == 2;
}

class XlsxRead : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }
    QTemporaryDir m_dir;
};

}  // namespace

// What openpyxl writes, with inline strings (its own way) and with a
// shared-string table (a spreadsheet program's way): every kind of cell
// reads as the text a user sees.
TEST_F(XlsxRead, EveryKindOfCellReadsAsItsText)
{
    const QString sheet = "xl/worksheets/sheet1.xml";
    const QJsonArray rows{
            Row({"SMILE", "MW", "image", "flag", "f", "when", QString::fromUtf8("caf\xC3\xA9 \xE2\x9C\x93"), ""}),
            Row({"CCO", 180.2, QJsonValue(), true, QJsonObject{{"formula", "=B2*2"}},
                 QJsonObject{{"date", "2024-01-02"}}, " two  blanks ", "e"}),
            Row({"c1ccccc1", 2, QJsonValue(), false, QJsonObject{{"formula", "=\"x\"&\"y\""}},
                 QJsonObject{{"datetime", "2024-01-02T03:04:05"}}, -0.5, 1e21}),
    };
    // Cached formula values, an error cell and a cell far off.
    const QJsonArray replace{
            QJsonArray{sheet, "<c r=\"E2\"><f>B2*2</f><v></v></c>", "<c r=\"E2\"><f>B2*2</f><v>360.4</v></c>"},
            QJsonArray{sheet, "<c r=\"E3\"><f>\"x\"&amp;\"y\"</f><v></v></c>",
                       "<c r=\"E3\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>"},
            QJsonArray{sheet, "</row></sheetData>",
                       "</row><row r=\"5\"><c r=\"C5\" t=\"e\"><v>#N/A</v></c><c r=\"J5\" t=\"n\"><v>7</v></c>"
                       "</row></sheetData>"},
    };
    const QStringList expected{
            // The empty header is a cell holding an empty text.
            QString::fromUtf8("SMILE|MW|image|flag|f|when|caf\xC3\xA9 \xE2\x9C\x93||-|-"),
            "CCO|180.2|-|true|360.4|2024-01-02| two  blanks |e|-|-",
            "c1ccccc1|2|-|false|xy|2024-01-02T03:04:05|-0.5|1e+21|-|-",
            "-|-|-|-|-|-|-|-|-|-",
            "-|-|#N/A|-|-|-|-|-|-|7",
    };
    ASSERT_TRUE(XlsxMakeAll({{Path("inline.xlsx"), QJsonObject{{"rows", rows}, {"replace", replace}}},
                             {Path("shared.xlsx"), QJsonObject{{"rows", rows}, {"replace", replace}, {"shared", true}}}}));
    for (const QString name : {"inline.xlsx", "shared.xlsx"}) {
        SCOPED_TRACE(name.toStdString());
        XlsxDocument book;
        QString error;
        ASSERT_TRUE(book.Load(Path(name), &error)) << error.toStdString();
        EXPECT_EQ(book.LastRow(), 5);
        EXPECT_EQ(book.LastColumn(), 10);
        EXPECT_EQ(Texts(book, 5, 10), expected.join('\n').toStdString());
    }
}

// Rich text and phonetic runs of shared strings, the format's "_xHHHH_"
// escapes, dates counted from 1904, and numbers in date and time formats a
// spreadsheet program may use.
TEST_F(XlsxRead, RichTextEscapesAndDateSystems)
{
    const QString styles = "xl/styles.xml";
    ASSERT_TRUE(XlsxMakeAll({
            {Path("rich.xlsx"),
             QJsonObject{{"rows", QJsonArray{Row({"plain", "a_x0041_b"})}},
                         {"shared", true},
                         {"replace", QJsonArray{QJsonArray{"xl/sharedStrings.xml",
                                                           "<si><t xml:space=\"preserve\">plain</t></si>",
                                                           "<si><r><rPr><b/></rPr><t>bo</t></r><r><t>ld</t></r>"
                                                           "<rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"}}}}},
            {Path("1904.xlsx"),
             QJsonObject{{"rows", QJsonArray{Row({QJsonObject{{"date", "2024-01-02"}}})}}, {"date1904", true}}},
            {Path("formats.xlsx"),
             QJsonObject{{"rows", QJsonArray{Row({QJsonObject{{"date", "2024-01-02"}},
                                                   QJsonObject{{"date", "2024-01-02"}},
                                                   QJsonObject{{"date", "2024-01-02"}}, 0.5, 45293.5})}},
                         // d/m/y, a time of day, "0.00E+00" (no date), a built-in time and date-time
                         {"replace", QJsonArray{QJsonArray{styles, "formatCode=\"yyyy-mm-dd\"",
                                                           "formatCode=\"[$-409]d/m/yy;@\""},
                                                QJsonArray{"xl/worksheets/sheet1.xml",
                                                           "<c r=\"B1\" s=\"1\"", "<c r=\"B1\" s=\"4\""},
                                                QJsonArray{styles, "</cellXfs>",
                                                           "<xf numFmtId=\"11\"/><xf numFmtId=\"21\"/>"
                                                           "<xf numFmtId=\"22\"/></cellXfs>"},
                                                QJsonArray{"xl/worksheets/sheet1.xml", "<c r=\"C1\" s=\"1\"",
                                                           "<c r=\"C1\" s=\"2\""},
                                                QJsonArray{"xl/worksheets/sheet1.xml", "<c r=\"D1\" t=\"n\"",
                                                           "<c r=\"D1\" s=\"3\" t=\"n\""},
                                                QJsonArray{"xl/worksheets/sheet1.xml", "<c r=\"E1\" t=\"n\"",
                                                           "<c r=\"E1\" s=\"4\" t=\"n\""}}}}},
    }));
    XlsxDocument book;
    QString error;
    ASSERT_TRUE(book.Load(Path("rich.xlsx"), &error)) << error.toStdString();
    EXPECT_EQ(Texts(book, 1, 2), "bold|aAb");
    ASSERT_TRUE(book.Load(Path("1904.xlsx"), &error)) << error.toStdString();
    EXPECT_EQ(book.Read(1, 1), "2024-01-02");
    ASSERT_TRUE(book.Load(Path("formats.xlsx"), &error)) << error.toStdString();
    // The date-time format of column B shows the time of the day, midnight.
    EXPECT_EQ(Texts(book, 1, 5), "2024-01-02|2024-01-02T00:00:00|45293|12:00:00|2024-01-02T12:00:00");
}

// Decision 18: each damaged workbook is reported, keeps what was read
// before the fault, and costs neither a crash nor unbounded memory.
TEST_F(XlsxRead, DamagedWorkbooksAreReportedAndKeepWhatCameBefore)
{
    const QString sheet = "xl/worksheets/sheet1.xml";
    const QJsonArray rows{Row({"SMILE", "MW"}), Row({"CCO", 46.07}), Row({"c1ccccc1", 78.11})};
    auto spec = [&rows](QJsonObject more) {
        more["rows"] = rows;
        return more;
    };
    // 450 kB of one letter pack several hundred times.
    QJsonArray bomb{Row({"SMILE"})};
    for (int k = 0; k < 15; ++k) bomb.append(Row({QJsonObject{{"repeat", "a"}, {"times", 30000}}}));
    ASSERT_TRUE(XlsxMakeAll({
            {Path("good.xlsx"), spec({})},
            {Path("noworkbook.xlsx"), spec({{"drop", QJsonArray{"xl/workbook.xml"}}})},
            {Path("nosheet.xlsx"), spec({{"drop", QJsonArray{sheet}}})},
            {Path("cut.xlsx"), spec({{"cut", 1200}})},
            {Path("strings.xlsx"),
             spec({{"shared", true}, {"replace", QJsonArray{QJsonArray{sheet, "<c r=\"A3\" t=\"s\"><v>3</v>",
                                                                       "<c r=\"A3\" t=\"s\"><v>99</v>"}}}})},
            {Path("reference.xlsx"),
             spec({{"replace", QJsonArray{QJsonArray{sheet, "r=\"B2\"", "r=\"XFE2\""},
                                          QJsonArray{sheet, "r=\"B3\"", "r=\"B1048577\""}}}})},
            {Path("xml.xlsx"), spec({{"replace", QJsonArray{QJsonArray{sheet, "<row r=\"3\">", "<row r=\"3\"><x"}}}})},
            {Path("bomb.xlsx"), QJsonObject{{"rows", bomb}}},
    }));
    QByteArray zip;
    {
        QFile good(Path("good.xlsx"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        zip = good.readAll();
    }
    // The sheet claims fewer bytes than it unpacks to.
    ASSERT_TRUE(DeclareSize(zip, sheet.toUtf8(), 40));
    QFile lying(Path("lying.xlsx"));
    ASSERT_TRUE(lying.open(QIODevice::WriteOnly));
    lying.write(zip);
    lying.close();
    QFile text(Path("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("SMILE;MW\nCCO;46.07\n");
    text.close();
    ASSERT_EQ(mkfifo(Path("fifo.xlsx").toUtf8().constData(), 0600), 0);

    struct Case {
        const char* file;
        const char* fault;  // part of the reason given
        QStringList kept;   // rows 1..3, columns A and B
        qint64 entryLimit = XlsxDocument::kMaxEntryBytes;
        qint64 sheetText = XlsxDocument::kMaxSheetText;
    };
    const QStringList none{"-|-", "-|-", "-|-"};
    const Case cases[] = {
            {"text.xlsx", "not a zip archive", none},
            {"fifo.xlsx", "not a regular file", none},
            {"missing.xlsx", "no such file", none},
            {"noworkbook.xlsx", "no \"xl/workbook.xml\"", none},
            {"nosheet.xlsx", "no \"xl/worksheets/sheet1.xml\"", none},
            {"cut.xlsx", "not a zip archive", none},
            {"good.xlsx", "unpacks to more than 300 bytes", none, 300},
            // 28 characters of text where 27 may be: refused whole.
            {"good.xlsx", "more than 27 characters of text", none, XlsxDocument::kMaxEntryBytes, 27},
            {"bomb.xlsx", "packed more than 100 times", none},
            {"lying.xlsx", "damaged", none},
            {"strings.xlsx", "shared string 99 out of range", {"SMILE|MW", "CCO|46.07", "-|78.11"}},
            {"reference.xlsx", "cell reference XFE2 is outside the sheet", {"SMILE|MW", "CCO|-", "c1ccccc1|-"}},
            {"xml.xlsx", "malformed XML in \"the worksheet\"", {"SMILE|MW", "CCO|46.07", "-|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        XlsxDocument::ReadLimitsForTest limits(c.entryLimit, XlsxDocument::kMaxPackRatio, c.sheetText);
        XlsxDocument book;
        book.Write(9, 9, "old");  // a load starts from nothing
        QString error;
        EXPECT_FALSE(book.Load(Path(c.file), &error));
        EXPECT_THAT(error.toStdString(), ::testing::HasSubstr(c.fault));
        EXPECT_EQ(Texts(book, 3, 2), c.kept.join('\n').toStdString());
        EXPECT_TRUE(book.Read(9, 9).isEmpty());
    }
    XlsxDocument book;
    QString error;
    EXPECT_TRUE(book.Load(Path("good.xlsx"), &error)) << error.toStdString();
    EXPECT_EQ(Texts(book, 3, 2), "SMILE|MW\nCCO|46.07\nc1ccccc1|78.11");
}

// Row heights, column widths and pictures as openpyxl and PIL read them,
// and what the class writes read back by the class itself.
TEST_F(XlsxRead, HeightsWidthsAndPicturesRoundTrip)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));

    XlsxDocument book;
    ASSERT_TRUE(book.Write(1, 1, "Image"));
    ASSERT_TRUE(book.Write(1, 2, "SMILE"));
    ASSERT_TRUE(book.Write(2, 2, "CCO"));
    ASSERT_TRUE(book.Write(3, 2, "a_x0041_b"));
    ASSERT_TRUE(book.SetRowHeight(2, 128.0f / 1.666f));
    ASSERT_TRUE(book.SetColumnWidth(1, 128.0f / 9.42f));
    ASSERT_TRUE(book.InsertImage(2, 1, png));
    ASSERT_TRUE(book.InsertImage(3, 1, png));
    EXPECT_FALSE(book.SetRowHeight(0, 10));
    EXPECT_FALSE(book.SetColumnWidth(1, std::nan("")));
    EXPECT_FALSE(book.InsertImage(2, 16385, png));
    EXPECT_FALSE(book.InsertImage(2, 2, QByteArray()));
    const QString path = Path("book.xlsx");
    QString error;
    ASSERT_TRUE(book.SaveAs(path, &error)) << error.toStdString();

    const QJsonObject layout = XlsxLayout(path);
    EXPECT_NEAR(layout["heights"].toObject()["2"].toDouble(), 76.83, 0.01);
    EXPECT_NEAR(layout["widths"].toObject()["A"].toDouble(), 14.29, 0.01);
    const QJsonArray images = layout["images"].toArray();
    ASSERT_EQ(images.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QJsonObject image = images[k].toObject();
        EXPECT_EQ(image["row"].toInt(), k + 1);
        EXPECT_EQ(image["col"].toInt(), 0);
        EXPECT_EQ(image["format"].toString(), "png");
        EXPECT_EQ(image["width"].toInt(), 16);
        EXPECT_EQ(image["height"].toInt(), 8);
        EXPECT_EQ(image["corner"].toArray(), (QJsonArray{10, 20, 30}));
    }

    XlsxDocument back;
    ASSERT_TRUE(back.Load(path, &error)) << error.toStdString();
    EXPECT_EQ(Texts(back, 3, 2), "Image|SMILE\n-|CCO\n-|a_x0041_b");
}
