// Reading back the workbooks the program writes, with Debian's openpyxl.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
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
