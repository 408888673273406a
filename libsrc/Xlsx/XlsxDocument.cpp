#include "Xlsx/XlsxDocument.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include "platform/SaveFile.h"

namespace {

int s_rowLimit = XlsxDocument::kMaxRows;
int s_columnLimit = XlsxDocument::kMaxColumns;

// At most kMaxCellText characters, never half a surrogate pair.
QString CellText(const QString& text)
{
    if (text.size() <= XlsxDocument::kMaxCellText) return text;
    int n = XlsxDocument::kMaxCellText;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

bool IsHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// A workbook reads "_xHHHH_" as the character HHHH; a text that holds one
// literally has its underscore written as "_x005F_", as the format requires.
QString EscapeLiteralCodes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const bool code = text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
                          IsHex(text.at(i + 2)) && IsHex(text.at(i + 3)) && IsHex(text.at(i + 4)) &&
                          IsHex(text.at(i + 5)) && text.at(i + 6) == QLatin1Char('_');
        if (code)
            out += QLatin1String("_x005F_");
        else
            out += text.at(i);
    }
    return out;
}

QString Reason(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

int XlsxDocument::RowLimit() { return s_rowLimit; }
int XlsxDocument::ColumnLimit() { return s_columnLimit; }

XlsxDocument::LimitsForTest::LimitsForTest(int rows, int columns) : m_rows(s_rowLimit), m_columns(s_columnLimit)
{
    s_rowLimit = rows;
    s_columnLimit = columns;
}

XlsxDocument::LimitsForTest::~LimitsForTest()
{
    s_rowLimit = m_rows;
    s_columnLimit = m_columns;
}

bool XlsxDocument::Write(int row, int column, const QString& text)
{
    if (row < 1 || row > s_rowLimit || column < 1 || column > s_columnLimit) return false;
    const QString cell = CellText(text);
    if (cell.size() < text.size()) ++m_cutTexts;
    m_rows[row][column] = EscapeLiteralCodes(cell).toUtf8();
    return true;
}

bool XlsxDocument::SaveAs(const QString& path, QString* error) const
{
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("no file name"));

    // libxlsxwriter writes to a file it names itself; the workbook is made
    // there first and then copied into place in one checked step.
    QTemporaryFile made(QDir::tempPath() + QStringLiteral("/veldra-XXXXXX.xlsx"));
    if (!made.open()) return fail(made.errorString());
    made.close();

    lxw_workbook* book = workbook_new(QFile::encodeName(made.fileName()).constData());
    if (!book) return fail(QStringLiteral("cannot create the workbook"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto r = m_rows.cbegin(); r != m_rows.cend() && status == LXW_NO_ERROR; ++r)
        for (auto c = r->second.cbegin(); c != r->second.cend() && status == LXW_NO_ERROR; ++c)
            status = worksheet_write_string(sheet, lxw_row_t(r->first - 1), lxw_col_t(c->first - 1),
                                            c->second.constData(), nullptr);
    // Closing writes the file and frees the workbook in any case.
    const lxw_error closed = workbook_close(book);
    if (status != LXW_NO_ERROR) return fail(Reason(status));
    if (closed != LXW_NO_ERROR) return fail(Reason(closed));

    QFile in(made.fileName());
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            return fail(in.error() != QFile::NoError ? in.errorString() : out.errorString());
        }
    }
    if (!SaveFileCommit(out)) return fail(out.errorString());
    return true;
}
