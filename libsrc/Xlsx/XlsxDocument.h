// One xlsx workbook of one worksheet, in memory until it is saved.  The
// calls are those the program makes of a workbook: reading the first sheet
// of a file as texts (QuaZip and QXmlStreamReader), writing cell texts, row
// heights, column widths and pictures (libxlsxwriter).
#pragma once

#include <functional>
#include <map>
#include <utility>

#include <QByteArray>
#include <QString>

class XlsxDocument {
public:
    // Rows and columns count from 1, as on the sheet.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    // A cell holds at most this many characters; longer texts are cut.
    static constexpr int kMaxCellText = 32767;
    // A workbook is outside input: no entry of its archive is unpacked
    // beyond this size or beyond this many times its packed size.
    static constexpr qint64 kMaxEntryBytes = qint64(256) << 20;
    static constexpr int kMaxPackRatio = 100;
    // Nor may its cells hold more characters in all than one part may
    // unpack to: a shared string counts in every cell that names it.  The
    // document holds such a string once, but what is done for every value
    // (typing, sorting, saving) would cost each cell its whole length.
    static constexpr qint64 kMaxSheetText = kMaxEntryBytes;

    // ---- reading

    // Reads the first worksheet of the workbook at path in place of what
    // the document held.  Every cell holding a value becomes its text (the
    // cells naming one shared string share its characters):
    // shared and inline strings, numbers in their shortest form ("180.2",
    // "2"), dates by their cell format as "yyyy-MM-dd",
    // "yyyy-MM-ddTHH:mm:ss" or "HH:mm:ss", booleans "true" / "false",
    // errors as written ("#N/A") and formulas by their cached value.  False,
    // with the first fault in error, for a file that is no workbook or is
    // damaged; the cells read before a fault stay, a cell that is bad on
    // its own (reference outside the sheet, string index out of range) is
    // left out and reading goes on.  A workbook whose cells would hold more
    // than kMaxSheetText characters is refused whole: nothing is kept.
    bool Load(const QString& path, QString* error = nullptr);
    // The cell's text, sharing the document's characters; empty for a cell
    // without one.
    QString Read(int row, int column) const;
    // Calls visit(row, column, text) for every cell there is, row by row and
    // left to right: a sparse sheet costs its cells, not its used range.
    void ForEachCell(const std::function<void(int row, int column, const QString& text)>& visit) const;
    // The used range: the last row and column holding a cell, 0 when none.
    int LastRow() const { return m_lastRow; }
    int LastColumn() const { return m_lastColumn; }

    // The limits of Load; tests make them smaller.
    static qint64 EntryLimit();
    static int PackRatioLimit();
    static qint64 SheetTextLimit();
    class ReadLimitsForTest {
    public:
        ReadLimitsForTest(qint64 entryBytes, int packRatio, qint64 sheetText = kMaxSheetText);
        ~ReadLimitsForTest();
        ReadLimitsForTest(const ReadLimitsForTest&) = delete;
        ReadLimitsForTest& operator=(const ReadLimitsForTest&) = delete;

    private:
        qint64 m_entryBytes;
        int m_packRatio;
        qint64 m_sheetText;
    };

    // ---- writing

    // The cell's text (shown as text, never as a number, a literal "_xHHHH_"
    // as typed); false for a cell outside the sheet.  A text longer than a
    // cell holds is cut and counted in CutTexts.
    bool Write(int row, int column, const QString& text);
    // Texts Write has cut so far.
    int CutTexts() const { return m_cutTexts; }
    // Row height in points, column width in characters (the file stores it
    // with the cell padding added); false outside the sheet or for a
    // negative or non-finite size.
    bool SetRowHeight(int row, double height);
    bool SetColumnWidth(int column, double width);
    // A PNG picture anchored at the cell's top-left corner; false outside
    // the sheet or for empty data.
    bool InsertImage(int row, int column, const QByteArray& png);

    // The sheet's size, kMaxRows and kMaxColumns; tests make it smaller to
    // reach its edges cheaply (LimitsForTest).
    static int RowLimit();
    static int ColumnLimit();
    class LimitsForTest {
    public:
        LimitsForTest(int rows, int columns);
        ~LimitsForTest();
        LimitsForTest(const LimitsForTest&) = delete;
        LimitsForTest& operator=(const LimitsForTest&) = delete;

    private:
        int m_rows;
        int m_columns;
    };

    // Writes the workbook to path: the old file at path stays as it was
    // until the new one is complete.  False, with the reason in error, when
    // it cannot be written.
    bool SaveAs(const QString& path, QString* error = nullptr) const;

private:
    friend class XlsxReader;
    void Store(int row, int column, const QString& text);

    // row -> column -> text; the texts of one shared string share one buffer
    std::map<int, std::map<int, QString>> m_rows;
    std::map<int, double> m_rowHeights;
    std::map<int, double> m_columnWidths;
    std::map<std::pair<int, int>, QByteArray> m_images;  // (row, column) -> PNG
    int m_lastRow = 0;
    int m_lastColumn = 0;
    int m_cutTexts = 0;
};
