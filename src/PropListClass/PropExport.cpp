#include "PropListClass/PropExport.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "Xlsx/XlsxDocument.h"
#include "molspecific/PgHooks.h"
#include "platform/RegularFile.h"
#include "platform/SaveFile.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

bool Exported(int obj, bool selectedOnly)
{
    if (g_objDeleted[obj] || g_objHidden[obj]) return false;
    return !selectedOnly || ObjectSelectionSetOf(obj, g_curSelSet) != 0;
}

int TableRows() { return std::min(g_objCount, int(g_objAttribs.size())); }

void WrittenNote(int count, const QString& path)
{
    MainInfoPopup(Tr("%1 objects writen to\n").arg(count) + Tr(" %1 ").arg(path), 2);
}

void FailedNote(const QString& path, const QString& reason)
{
    DEBUG_TRACE("export %s: %s\n", path.toUtf8().constData(), reason.toUtf8().constData());
    MainInfoPopup(Tr("Failed to open output file"), 2);
}

// A field of the text table: its separators and line ends would cut the
// line, so they become blanks.
QByteArray Field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return text.toUtf8();
}

}  // namespace

void PropListExportCsv(bool selectedOnly)
{
    // The table goes beside the set's data file: with no set there is
    // neither a table nor a place for it.
    if (g_dataDir.isEmpty()) {
        DEBUG_TRACE("no data set open\n");
        return;
    }
    const QString path = Pg_DataParentDir() + QStringLiteral("export.csv");
    // The old table stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        FailedNote(path, file.errorString());
        return;
    }
    const QStringList names = PropListNames(true);
    QByteArray out;
    for (const QString& name : names) out += Field(name) + ';';
    out += '\n';
    int count = 0;
    for (int obj = 0; obj < TableRows(); ++obj) {
        if (!Exported(obj, selectedOnly)) continue;
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        for (const QString& name : names) {
            const auto it = props.constFind(name);
            if (it != props.cend()) out += Field(it.value());
            out += ';';
        }
        out += '\n';
        ++count;
        if (out.size() >= (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    if (!SaveFileCommit(file)) {
        FailedNote(path, file.errorString());
        return;
    }
    WrittenNote(count, path);
}

void PropListExportXlsx(bool selectedOnly)
{
    g_popupOpen = 1;
    const QString path = ModalScript::GetSaveFileName(nullptr, Tr("Save File"), QString(), Tr("xlsx (*.xlsx)"));
    if (path.isEmpty()) {
        g_popupOpen = 0;
        return;
    }
    XlsxDocument book;
    int failed = 0;
    auto write = [&book, &failed](int row, int column, const QString& text) {
        if (!book.Write(row, column, text)) ++failed;
    };
    write(1, 1, QStringLiteral("Image"));
    // "Image" comes first and "SMILE" last: the properties get what is left
    // of the sheet's width, and the rows below the header what is left of
    // its height.
    QStringList names = g_propList.ExportNames(true);
    const int room = std::max(0, XlsxDocument::ColumnLimit() - 2);
    const int columnsLeftOut = std::max(0, int(names.size()) - room);
    if (columnsLeftOut > 0) names = names.mid(0, room);
    for (int j = 0; j < names.size(); ++j) write(1, j + 2, names[j]);
    int row = 2;
    int rowsLeftOut = 0;
    for (int obj = 0; obj < TableRows(); ++obj) {
        if (!Exported(obj, selectedOnly)) continue;
        if (row > XlsxDocument::RowLimit()) {
            ++rowsLeftOut;
            continue;
        }
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        for (int j = 0; j < names.size(); ++j) {
            const auto it = props.constFind(names[j]);
            if (it != props.cend()) write(row, j + 2, it.value());
        }
        ++row;
    }
    Pg_XlsxWriteStructures(book, selectedOnly, names.size());
    QString reason;
    const bool saved = book.SaveAs(path, &reason);
    g_popupOpen = 0;
    if (!saved) {
        FailedNote(path, reason);
        return;
    }
    // What did not fit is named, never passed off as a plain success.
    QStringList missing;
    if (book.CutTexts() > 0) missing << Tr("%1 values cut to 32,767 characters").arg(book.CutTexts());
    if (columnsLeftOut > 0) missing << Tr("%1 columns left out").arg(columnsLeftOut);
    if (rowsLeftOut > 0) missing << Tr("%1 rows left out").arg(rowsLeftOut);
    if (failed > 0) missing << Tr("%1 values could not be written").arg(failed);
    if (missing.isEmpty()) {
        WrittenNote(row - 2, path);
        return;
    }
    DEBUG_TRACE("PropListExportXlsx %s: %s\n", path.toUtf8().constData(), missing.join("; ").toUtf8().constData());
    MainInfoPopup(Tr("%1 objects writen to\n").arg(row - 2) + Tr(" %1 ").arg(path) + QLatin1Char('\n') +
                      missing.join(QLatin1Char('\n')),
                  6);
}

bool PropListImportReadLine(QFile& file, QByteArray& line, bool& tooLong)
{
    // At most the limit with a CR LF after it.
    line = file.readLine(kImportLineMaxBytes + 3);
    if (line.isEmpty()) return false;
    tooLong = !line.endsWith('\n') && !file.atEnd();
    // The rest of a long line, read in pieces and dropped.
    while (tooLong && !file.atEnd() && file.pos() <= kImportMaxBytes) {
        const QByteArray rest = file.readLine(1 << 16);
        if (rest.isEmpty() || rest.endsWith('\n')) break;
    }
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    tooLong = tooLong || line.size() > kImportLineMaxBytes;
    if (tooLong) line.clear();
    return true;
}

void PropListImportCsv(const QString& path, const QString& keyColumn, const QString& keyProperty)
{
    // The last object of a key value wins.
    QMap<QString, int> index;
    for (int obj = 0; obj < TableRows(); ++obj) {
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(keyProperty);
        if (it != props.cend()) index[it.value()] = obj;
    }

    // An outside file: what it is and how much of it is read are bounded.
    auto failed = [](const QString& why) {
        MainInfoPopup(why.isEmpty() ? Tr("Failed to read input file") : Tr("Failed to read input file: %1").arg(why), 2);
    };
    QFile file;
    bool notRegular = false;
    if (!PlatformOpenRegularFile(file, path, &notRegular)) {
        failed(notRegular ? Tr("it is not a regular file") : QString());
        return;
    }
    if (file.size() > kImportMaxBytes) {
        failed(Tr("it is larger than %1 MiB").arg(kImportMaxBytes >> 20));
        return;
    }
    QByteArray bytes;
    bool tooLong = false;
    if (!PropListImportReadLine(file, bytes, tooLong) || (bytes.isEmpty() && !tooLong)) {
        failed(QString());
        return;
    }
    if (tooLong) {
        failed(Tr("its first line is longer than %1 MiB").arg(kImportLineMaxBytes >> 20));
        return;
    }
    // Empty parts keep their places, so every value stays under its name;
    // a column without a name is not read.
    const QStringList names = QString::fromUtf8(bytes).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const int k = names.indexOf(keyColumn);
    int matched = 0;
    int longLines = 0;
    if (k < 0) {
        DEBUG_TRACE("PropListImportCsv: no column %s\n", keyColumn.toUtf8().constData());
    } else {
        // The whole import is one undo step and one command of the journal,
        // which a resume applies whole or, cut short by a kill, not at all.
        const UndoToolRun run(Tr("Import from text file"));
        std::vector<bool> written(size_t(names.size()), false);
        // A file that grows while it is read is read up to the limit.
        while (file.pos() <= kImportMaxBytes && PropListImportReadLine(file, bytes, tooLong)) {
            if (tooLong) {
                ++longLines;
                continue;
            }
            const QStringList fields = QString::fromUtf8(bytes).split(QLatin1Char(';'), Qt::KeepEmptyParts);
            if (k >= fields.size()) continue;
            const auto it = index.constFind(fields[k]);
            if (it == index.cend()) continue;
            // A short line leaves the columns it lacks alone.
            for (int j = 0; j < names.size() && j < fields.size(); ++j) {
                if (j == k || names[j].isEmpty()) continue;
                ObjectSetAttribforLoop(it.value(), names[j], fields[j], true, true);
                written[size_t(j)] = true;
            }
            ++matched;
        }
        // Each column written is registered once, the combos refreshed after the last.
        int last = -1;
        for (int j = 0; j < names.size(); ++j)
            if (written[size_t(j)]) last = j;
        for (int j = 0; j <= last; ++j) {
            if (!written[size_t(j)]) continue;
            PropListAdd(names[j], j == last);
            PropListInvalidateType(names[j]);
        }
    }
    QStringList leftOut;
    if (longLines > 0) leftOut << Tr("%1 lines longer than %2 MiB left out").arg(longLines).arg(kImportLineMaxBytes >> 20);
    if (k >= 0 && !file.atEnd()) leftOut << Tr("what follows the first %1 MiB left out").arg(kImportMaxBytes >> 20);
    MainInfoPopup(Tr("%1 objects properties imported\n").arg(matched) + leftOut.join(QLatin1Char('\n')), 2);
}
