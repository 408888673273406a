// Reading back the workbooks the program writes, with Debian's openpyxl.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include "support/TestSupport.h"
#include <QString>

// The first sheet: one array per row of [value, openpyxl data type] cells;
// empty when the workbook cannot be read.
inline QJsonArray XlsxCells(const QString& path)
{
    QByteArray out;
    if (!RunOracle("tests/support/xlsx_cells.py", {path}, out, nullptr, 60000)) return QJsonArray();
    return QJsonDocument::fromJson(out).array();
}

// Cell (r, c) of those rows, counted from 0, as [value, data type]; empty
// outside them.
inline QJsonArray XlsxCell(const QJsonArray& rows, int r, int c)
{
    return rows.at(r).toArray().at(c).toArray();
}
