// Reading back the workbooks the program writes, with Debian's openpyxl.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

// The first sheet: one array per row of [value, openpyxl data type] cells;
// empty when the workbook cannot be read.
inline QJsonArray XlsxCells(const QString& path)
{
    QProcess py;
    py.start("/usr/bin/python3", {QString(VELDRA_SOURCE_DIR) + "/tests/support/xlsx_cells.py", path});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) return QJsonArray();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// Cell (r, c) of those rows, counted from 0, as [value, data type]; empty
// outside them.
inline QJsonArray XlsxCell(const QJsonArray& rows, int r, int c)
{
    return rows.at(r).toArray().at(c).toArray();
}
