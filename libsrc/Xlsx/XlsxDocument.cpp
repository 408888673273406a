#include "Xlsx/XlsxDocument.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// At most kMaxCellText characters, never half a surrogate pair.
QString CellText(const QString& text)
{
    if (text.size() <= XlsxDocument::kMaxCellText) return text;
    int n = XlsxDocument::kMaxCellText;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

QString Reason(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

bool XlsxDocument::Write(int row, int column, const QString& text)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return false;
    m_rows[row][column] = CellText(text).toUtf8();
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
    if (!out.commit()) return fail(out.errorString());
    return true;
}
