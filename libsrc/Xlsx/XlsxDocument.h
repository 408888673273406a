// One xlsx workbook of one worksheet, in memory until it is saved.  The
// calls are those the program makes of a workbook; writing goes through
// libxlsxwriter.
#pragma once

#include <map>

#include <QByteArray>
#include <QString>

class XlsxDocument {
public:
    // Rows and columns count from 1, as on the sheet.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    // A cell holds at most this many characters; longer texts are cut.
    static constexpr int kMaxCellText = 32767;

    // The cell's text (shown as text, never as a number, a literal "_xHHHH_"
    // as typed); false for a cell outside the sheet.  A text longer than a
    // cell holds is cut and counted in CutTexts.
    bool Write(int row, int column, const QString& text);
    // Texts Write has cut so far.
    int CutTexts() const { return m_cutTexts; }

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
    std::map<int, std::map<int, QByteArray>> m_rows;  // row -> column -> UTF-8 text
    int m_cutTexts = 0;
};
