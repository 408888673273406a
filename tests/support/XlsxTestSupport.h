// Reading back the workbooks the program writes, with Debian's openpyxl.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "support/TestSupport.h"
#include <QString>

// The first sheet: one array per row of [value, openpyxl data type] cells;
// empty when the workbook cannot be read.  shown: texts as a spreadsheet
// program shows them (the format's "_xHHHH_" codes read as characters).
inline QJsonArray XlsxCells(const QString& path, bool shown = false)
{
    QByteArray out;
    QStringList args{path};
    if (shown) args << "--shown";
    if (!RunOracle("tests/support/xlsx_cells.py", args, out, nullptr, 60000)) return QJsonArray();
    return QJsonDocument::fromJson(out).array();
}

// Cell (r, c) of those rows, counted from 0, as [value, data type]; empty
// outside them.
inline QJsonArray XlsxCell(const QJsonArray& rows, int r, int c)
{
    return rows.at(r).toArray().at(c).toArray();
}

// Writes workbooks (path and description each) with openpyxl from their descriptions (see
// tests/support/xlsx_make.py: rows, shared strings, replaced texts, dropped
// entries, a cut archive); false when the script failed.
inline bool XlsxMakeAll(const QList<QPair<QString, QJsonObject>>& books)
{
    QStringList args;
    for (const auto& book : books)
        args << book.first << QString::fromUtf8(QJsonDocument(book.second).toJson(QJsonDocument::Compact));
    QByteArray out;
    QString error;
    const bool ok = RunOracle("tests/support/xlsx_make.py", args, out, &error, 120000);
    if (!ok) fprintf(stderr, "xlsx_make.py: %s\n", error.toUtf8().constData());
    return ok;
}
inline bool XlsxMake(const QString& path, const QJsonObject& spec) { return XlsxMakeAll({{path, spec}}); }

// The first sheet's row heights, column widths and pictures as openpyxl and
// PIL see them (tests/support/xlsx_layout.py); empty when unreadable.
inline QJsonObject XlsxLayout(const QString& path)
{
    QByteArray out;
    if (!RunOracle("tests/support/xlsx_layout.py", {path}, out, nullptr, 120000)) return QJsonObject();
    return QJsonDocument::fromJson(out).object();
}
