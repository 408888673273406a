/*
 * Turns one worksheet of an .xlsx archive into a sparse map of row, column and text, and writes
 * such a map out as a new workbook. Load runs an XlsxReader, which opens the archive with minizip
 * and unpacks each part under size and packing limits. It reads the workbook, relationships,
 * shared strings and styles before the sheet, because cells refer to the last two by index. Write,
 * SetRowHeight, SetColumnWidth and InsertImage only fill in-memory maps; SaveAs hands them to
 * libxlsxwriter in a temporary file and copies that into place. The limits live in file-scope
 * variables that the ForTest guards replace and restore.
 */
#include "Xlsx/XlsxDocument.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTime>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include "platform/SaveFile.h"

namespace {

// Current limits for reading and writing, read through these variables so the ForTest guards can
// swap them for a scope.
int s_rowLimit = XlsxDocument::kMaxRows;
int s_columnLimit = XlsxDocument::kMaxColumns;
qint64 s_entryLimit = XlsxDocument::kMaxEntryBytes;
int s_packRatioLimit = XlsxDocument::kMaxPackRatio;
qint64 s_sheetTextLimit = XlsxDocument::kMaxSheetText;

// At most kMaxCellText characters, never half a surrogate pair.
QString CellText(const QString& text)
{
    if (text.size() <= XlsxDocument::kMaxCellText) return text;
    int n = XlsxDocument::kMaxCellText;
    // Cutting after a high surrogate would leave it unpaired, so one character fewer is kept in
    // that case.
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
    // A text without "_x" is returned as it is, sparing the copy.
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        // i + 6 < size makes sure all seven characters exist: "_x0041_" at i = 0 in a
        // seven-character text passes.
        const bool code = text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
                          IsHex(text.at(i + 2)) && IsHex(text.at(i + 3)) && IsHex(text.at(i + 4)) &&
                          IsHex(text.at(i + 5)) && text.at(i + 6) == QLatin1Char('_');
        // Only the underscore is replaced and the rest is copied on later passes, so "_x0041_"
        // becomes "_x005F_x0041_", which UnescapeCodes turns back into the literal text.
        if (code)
            out += QLatin1String("_x005F_");
        else
            out += text.at(i);
    }
    return out;
}

// Turns a libxlsxwriter status into its message for the caller's error text.
QString Reason(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

// ---- reading

// The format's own escape: "_xHHHH_" stands for the character HHHH.
QString UnescapeCodes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const bool code = text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
                          IsHex(text.at(i + 2)) && IsHex(text.at(i + 3)) && IsHex(text.at(i + 4)) &&
                          IsHex(text.at(i + 5)) && text.at(i + 6) == QLatin1Char('_');
        if (code) {
            // Four hex digits always fit a ushort; adding 6 plus the loop's step moves past the
            // closing underscore, so "_x0041_" yields one "A".
            out += QChar(ushort(text.midRef(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// A cell reference "A1" .. "XFD1048576" within the sheet's limits; false
// for anything else.
bool ParseReference(const QStringRef& ref, int* row, int* column)
{
    int i = 0, col = 0, r = 0;
    // A fourth letter is read only so it can be refused below. Letters add up in bijective base
    // 26: "AB" is 1 * 26 + 2 = 28.
    while (i < ref.size() && i < 4) {
        const ushort u = ref.at(i).toUpper().unicode();
        if (u < 'A' || u > 'Z') break;
        col = col * 26 + (u - 'A' + 1);
        ++i;
    }
    // Digits must run to the end: "B12" gives column 2, row 12, while "B", "12" and "B1x" are
    // refused.
    if (i == 0 || i > 3 || col > s_columnLimit) return false;
    const int digits = ref.size() - i;
    if (digits < 1 || digits > 7) return false;
    for (; i < ref.size(); ++i) {
        const ushort u = ref.at(i).unicode();
        if (u < '0' || u > '9') return false;
        r = r * 10 + (u - '0');
    }
    // Row 0 and rows past the current limit are refused; row and column are written only on
    // success.
    if (r < 1 || r > s_rowLimit) return false;
    *row = r;
    *column = col;
    return true;
}

// What a cell format makes of a number.
enum class NumberKind : char { Plain, Date, Time, DateTime };

NumberKind BuiltinKind(int id)
{
    // Ids without a custom numFmt land here; an id outside these ranges reads as a plain number.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) return NumberKind::Time;
    if (id == 22) return NumberKind::DateTime;
    return NumberKind::Plain;
}

// A custom number format: its first section without quoted texts, escaped
// characters and bracketed colours or conditions ([h], [mm], [ss] are
// elapsed times).
NumberKind FormatKind(const QString& code)
{
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            // Everything up to the closing quote is literal text and marks no date or time.
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after a backslash, underscore or asterisk is a literal or fill
            // character and is skipped.
            ++i;
        } else if (c == QLatin1Char(';')) {
            // Only the first section decides the kind.
            break;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // A bracket counts as time only when it repeats one of h, m or s, as in [h] or [mm];
            // colours and conditions such as [Red] or [>100] are skipped, and an unclosed bracket
            // ends the scan.
            if (!inside.isEmpty() && (inside.count(inside.at(0)) == inside.size()) &&
                (inside.at(0) == QLatin1Char('h') || inside.at(0) == QLatin1Char('m') || inside.at(0) == QLatin1Char('s')))
                time = true;
            i = end;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d'))
                date = true;
            else if (l == QLatin1Char('h') || l == QLatin1Char('s'))
                time = true;
            else if (l == QLatin1Char('m'))
                month = true;
        }
    }
    // m means minutes once hours or seconds appear and months otherwise: "hh:mm" is Time, "mm/yy"
    // is Date, "yyyy-mm-dd hh:mm" is DateTime.
    if (month && !time) date = true;
    if (date && time) return NumberKind::DateTime;
    if (date) return NumberKind::Date;
    if (time) return NumberKind::Time;
    return NumberKind::Plain;
}

// A serial day number as the cell format shows it; empty when it is no
// day the calendar has.
QString DateText(double serial, NumberKind kind, bool date1904)
{
    // The negated test also refuses NaN.
    if (!(serial >= 0) || serial > 2958466.0) return QString();
    double days = std::floor(serial);
    // The fraction is rounded to whole seconds, and a round-up to 86400 carries into the next day,
    // so 0.9999999 gives day 1 at 00:00:00.
    qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate base = date1904 ? QDate(1904, 1, 1) : days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // In the 1900 system serial 1 is 1899-12-31 + 1 = 1900-01-01 and serial 61 is 1899-12-30 + 61
    // = 1900-03-01, so the shifted base steps over the counted day.
    const QDateTime at(base.addDays(qint64(days)), QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
    if (!at.isValid()) return QString();
    switch (kind) {
    case NumberKind::Date:
        return at.toString(QStringLiteral("yyyy-MM-dd"));
    case NumberKind::Time:
        // A time with no whole days shows only the clock; one with days keeps the date too.
        if (days == 0) return at.toString(QStringLiteral("HH:mm:ss"));
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default:
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
}

// A path inside the archive: a relationship's target is relative to the
// folder of the part that names it, or absolute from the archive's root.
QString PartPath(const QString& folder, const QString& target)
{
    // cleanPath folds "." and "..": "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "/xl/styles.xml" becomes "xl/styles.xml".
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder + QLatin1Char('/') + target);
}

// The value of the attribute with this local name, whatever its namespace.
QStringRef AttributeNamed(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // Matching the local name finds "r:id" under any prefix; the first match wins.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name) return a.value();
    return QStringRef();
}

}  // namespace

// ---------------------------------------------------------------- reading

qint64 XlsxDocument::EntryLimit() { return s_entryLimit; }
int XlsxDocument::PackRatioLimit() { return s_packRatioLimit; }
qint64 XlsxDocument::SheetTextLimit() { return s_sheetTextLimit; }

// Saves the current limits before replacing them, and the destructor puts them back, so nested
// guards must end in reverse order.
XlsxDocument::ReadLimitsForTest::ReadLimitsForTest(qint64 entryBytes, int packRatio, qint64 sheetText)
    : m_entryBytes(s_entryLimit), m_packRatio(s_packRatioLimit), m_sheetText(s_sheetTextLimit)
{
    s_entryLimit = entryBytes;
    s_packRatioLimit = packRatio;
    s_sheetTextLimit = sheetText;
}

XlsxDocument::ReadLimitsForTest::~ReadLimitsForTest()
{
    s_entryLimit = m_entryBytes;
    s_packRatioLimit = m_packRatio;
    s_sheetTextLimit = m_sheetText;
}

// One reading of a workbook into a document.  Faults are kept in order;
// the first is the one reported.
class XlsxReader {
public:
    XlsxReader(XlsxDocument& doc, const QString& path) : m_doc(doc), m_path(path) {}
    ~XlsxReader()
    {
        if (m_zip) unzClose(m_zip);
    }
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // The order matters: the workbook names the sheet and date system, the relationships map it to
    // a path, and strings and styles must be loaded before the cells refer to them.
    bool Run()
    {
        // A FIFO or a device would block or stream without end.
        const QFileInfo file(m_path);
        if (!file.exists()) return Fail(QStringLiteral("no such file"));
        if (!file.isFile()) return Fail(QStringLiteral("not a regular file"));
        // The destructor closes m_zip on every return path.
        m_zip = unzOpen64(QFile::encodeName(m_path).constData());
        if (!m_zip) return Fail(QStringLiteral("not a zip archive (or a damaged one)"));
        QByteArray workbook;
        if (!Entry(QStringLiteral("xl/workbook.xml"), workbook, true)) return false;
        QString sheetId;
        if (!ParseWorkbook(workbook, &sheetId)) return false;
        workbook.clear();

        // These defaults hold when the relationships part is missing or names no matching sheet.
        QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml"), stringsPath, stylesPath;
        QByteArray rels;
        if (Entry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels, false) &&
            !ParseRelations(rels, sheetId, &sheetPath, &stringsPath, &stylesPath))
            return false;
        rels.clear();

        QByteArray part;
        if (!stringsPath.isEmpty()) {
            // An absent optional part leaves part empty, which parses to nothing; a part that
            // breaks a limit has set a fault and stops the run.
            if (!Entry(stringsPath, part, false) && !m_fault.isEmpty()) return false;
            if (!ParseStrings(part)) return false;
        }
        if (!stylesPath.isEmpty()) {
            if (!Entry(stylesPath, part, false) && !m_fault.isEmpty()) return false;
            if (!ParseStyles(part)) return false;
        }
        if (!Entry(sheetPath, part, true)) return false;
        // Sheet faults do not stop the reading. They collect in m_fault and decide the result
        // below, while the cells read so far stay stored.
        ParseSheet(part);
        if (m_textChars > s_sheetTextLimit) {
            // Refused whole: no part of such a sheet is opened as if it were all.
            m_doc.m_rows.clear();
            m_doc.m_lastRow = m_doc.m_lastColumn = 0;
            m_fault = QStringLiteral("its cells would hold more than %1 characters of text (a shared string counts "
                                     "in every cell that names it)")
                              .arg(s_sheetTextLimit);
        }
        return m_fault.isEmpty();
    }

    QString Fault() const { return m_fault; }

private:
    // Keeps the first reason only, and returns false so callers can return its result directly.
    bool Fail(const QString& why)
    {
        if (m_fault.isEmpty()) m_fault = why;
        return false;
    }

    // The entry's bytes, unpacked within the limits.  A missing entry is a
    // fault only when it is required.
    bool Entry(const QString& name, QByteArray& out, bool required)
    {
        out.clear();
        // The final 1 asks minizip for a case-sensitive name match.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK) {
            if (required) Fail(QStringLiteral("no \"%1\" in the archive").arg(name));
            return false;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Fail(QStringLiteral("cannot read the entry of \"%1\"").arg(name));
        const qint64 limit = XlsxDocument::EntryLimit();
        const int ratio = XlsxDocument::PackRatioLimit();
        auto tooLarge = [&](quint64 size) {
            return Fail(QStringLiteral("\"%1\" unpacks to more than %2 bytes")
                                .arg(name)
                                .arg(std::min<quint64>(size, quint64(limit))));
        };
        auto tooPacked = [&]() {
            return Fail(QStringLiteral("\"%1\" is packed more than %2 times").arg(name).arg(ratio));
        };
        // The declared sizes are tested before any unpacking; the same tests run again on the real
        // byte count below.
        if (info.uncompressed_size > quint64(limit)) return tooLarge(info.uncompressed_size);
        // Small parts pack well and are harmless: the ratio counts beyond 100 kB.
        constexpr quint64 kGrace = 100 * 1024;
        auto packedTooFar = [&](quint64 unpacked) {
            // Were the ratio limit 100, 200 kB from 1 kB gives 200 and is refused, while 90 kB
            // from 10 bytes passes under the grace. A compressed size of 0 counts as 1, avoiding a
            // division by zero.
            return unpacked > kGrace && unpacked / std::max<quint64>(info.compressed_size, 1) >= quint64(ratio);
        };
        if (packedTooFar(info.uncompressed_size)) return tooPacked();

        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return Fail(QStringLiteral("cannot unpack \"%1\"").arg(name));
        // The declared size is the archive's word only: the bytes are counted.
        out.reserve(int(std::min<quint64>(info.uncompressed_size, quint64(limit))));
        char block[1 << 16];
        for (;;) {
            const int got = unzReadCurrentFile(m_zip, block, sizeof block);
            // Each block is tested before it is appended, so out never grows past the limit; on
            // any failure out is emptied and the entry closed.
            if (got < 0 || out.size() + qint64(got) > limit || packedTooFar(quint64(out.size()) + quint64(got))) {
                unzCloseCurrentFile(m_zip);
                const qint64 total = out.size() + qint64(std::max(got, 0));
                out.clear();
                if (got < 0) return Fail(QStringLiteral("\"%1\" is damaged").arg(name));
                if (total > limit) return tooLarge(quint64(total));
                return tooPacked();
            }
            if (got == 0) break;
            out.append(block, got);
        }
        // The close reports a checksum mismatch once all bytes are read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK) {
            out.clear();
            return Fail(QStringLiteral("\"%1\" is damaged (check sum)").arg(name));
        }
        return true;
    }

    bool XmlFault(const QXmlStreamReader& xml, const QString& part)
    {
        return Fail(QStringLiteral("malformed XML in \"%1\" at line %2: %3")
                            .arg(part)
                            .arg(xml.lineNumber())
                            .arg(xml.errorString()));
    }

    // The first sheet's relationship id and the date system.
    bool ParseWorkbook(const QByteArray& data, QString* sheetId)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringRef v = xml.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" select the 1904 system; a missing attribute keeps 1900.
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetId->isEmpty()) {
                *sheetId = AttributeNamed(xml.attributes(), QLatin1String("id")).toString();
            }
        }
        if (xml.hasError()) return XmlFault(xml, QStringLiteral("xl/workbook.xml"));
        return true;
    }

    bool ParseRelations(const QByteArray& data, const QString& sheetId, QString* sheet, QString* strings,
                        QString* styles)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = PartPath(QStringLiteral("xl"), a.value(QLatin1String("Target")).toString());
            const QStringRef type = a.value(QLatin1String("Type"));
            // With an empty sheetId no relationship is taken as the sheet and the default path
            // stays. The Id test comes first, so the sheet's relationship is never taken for
            // strings or styles.
            if (!sheetId.isEmpty() && a.value(QLatin1String("Id")) == sheetId)
                *sheet = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                *strings = target;
            else if (type.endsWith(QLatin1String("/styles")))
                *styles = target;
        }
        if (xml.hasError()) return XmlFault(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
        return true;
    }

    // The text of the element just started (a string item or an inline
    // string): its <t> pieces, rich-text runs included, phonetic runs not.
    static QString RichText(QXmlStreamReader& xml)
    {
        QString text;
        // depth starts at 1 for the element already open and the loop ends at its end tag.
        // readElementText consumes the end of a <t>, so that end is counted off by hand.
        int depth = 1, phonetic = 0;
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (xml.name() == QLatin1String("rPh")) {
                    // Open <rPh> runs are counted so the <t> pieces nested in them are left out.
                    ++phonetic;
                } else if (xml.name() == QLatin1String("t")) {
                    const QString piece = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;
                    if (phonetic == 0) text += piece;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (xml.name() == QLatin1String("rPh")) --phonetic;
            }
        }
        return UnescapeCodes(text);
    }

    bool ParseStrings(const QByteArray& data)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            // Each <si> takes the next index, which is what a cell of type s names.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                m_strings.push_back(RichText(xml));
        }
        if (xml.hasError()) return XmlFault(xml, QStringLiteral("xl/sharedStrings.xml"));
        return true;
    }

    // The number kind of each cell format, by its place in cellXfs.
    bool ParseStyles(const QByteArray& data)
    {
        QXmlStreamReader xml(data);
        std::map<int, NumberKind> custom;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            // Leaving cellXfs stops the count, so xf entries elsewhere, such as in cellStyleXfs,
            // never shift the indices.
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) inCellXfs = false;
            if (token != QXmlStreamReader::StartElement) continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                // A custom format counts only if its numFmt comes before the xf that names it; a
                // repeated id replaces the earlier kind.
                custom[a.value(QLatin1String("numFmtId")).toInt()] =
                        FormatKind(a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                const auto it = custom.find(id);
                // m_formats[i] is the kind for a cell whose s attribute is i.
                m_formats.push_back(it != custom.end() ? it->second : BuiltinKind(id));
            }
        }
        if (xml.hasError()) return XmlFault(xml, QStringLiteral("xl/styles.xml"));
        return true;
    }

    void ParseSheet(const QByteArray& data)
    {
        QXmlStreamReader xml(data);
        int row = 0, column = 0;
        // Reading stops once the text total passes the limit, and Run then discards the whole
        // sheet.
        while (!xml.atEnd() && m_textChars <= s_sheetTextLimit) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("row")) {
                const QStringRef r = xml.attributes().value(QLatin1String("r"));
                bool ok = true;
                // A row without r follows the previous one, so the first such row is 1.
                const int n = r.isEmpty() ? row + 1 : r.toInt(&ok);
                if (!ok || n < 1 || n > s_rowLimit) {
                    Fail(QStringLiteral("row %1 is outside the sheet").arg(r.toString()));
                    row = -1;  // its cells are left out unless they name themselves
                } else {
                    row = n;
                }
                // The reset puts the row's first unreferenced cell in column 1.
                column = 0;
            } else if (xml.name() == QLatin1String("c")) {
                Cell(xml, row, column);
            }
        }
        if (xml.hasError()) XmlFault(xml, QStringLiteral("the worksheet"));
    }

    // The cell just started; row and column follow the cells without a reference.
    void Cell(QXmlStreamReader& xml, int& row, int& column)
    {
        const QXmlStreamAttributes a = xml.attributes();
        const QStringRef ref = a.value(QLatin1String("r"));
        const QString type = a.value(QLatin1String("t")).toString();
        // A cell without s uses format 0.
        const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
        bool placed = true;
        if (!ref.isEmpty()) {
            int r = 0, c = 0;
            placed = ParseReference(ref, &r, &c);
            if (placed) {
                row = r;
                column = c;
            } else {
                Fail(QStringLiteral("cell reference %1 is outside the sheet").arg(ref.toString()));
            }
        } else if (row > 0 && column < s_columnLimit) {
            // An unreferenced cell takes the column after the previous cell; past the column
            // limit, or in a refused row, it is dropped.
            ++column;
        } else {
            placed = false;
        }
        // A valid reference has already set row, so this catches only unreferenced cells of a
        // refused row or of no row.
        if (row < 1) placed = false;

        QString value, inlineText;
        bool hasValue = false, hasInline = false;
        int depth = 1;
        // The children are read even for a dropped cell, so the reader ends after the cell. <v>
        // and <is> are consumed whole by their readers; other elements, such as a formula, are
        // only counted.
        while (depth > 0 && !xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = RichText(xml);
                    hasInline = true;
                } else {
                    ++depth;
                }
            }
        }
        if (!placed || xml.hasError()) return;

        QString text;
        if (type == QLatin1String("inlineStr")) {
            // openpyxl writes an empty text as an inline string without a value.
            text = hasInline ? inlineText : UnescapeCodes(value);
        } else if (!hasValue) {
            // Apart from inline strings, a cell without <v> stores nothing.
            return;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const qlonglong index = value.trimmed().toLongLong(&ok);
            // With 3 strings only indices 0 to 2 are taken.
            if (!ok || index < 0 || index >= qlonglong(m_strings.size())) {
                Fail(QStringLiteral("cell %1: shared string %2 out of range (%3 strings)")
                             .arg(ref.toString(), value.left(20))
                             .arg(m_strings.size()));
                return;
            }
            text = m_strings[size_t(index)];
        } else if (type == QLatin1String("b")) {
            // Any boolean value other than "1" reads as false.
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
        } else if (type == QLatin1String("str")) {
            text = UnescapeCodes(value);
        } else if (type == QLatin1String("e") || type == QLatin1String("d")) {
            // Error and ISO date cells keep their text as stored.
            text = value;
        } else {
            text = NumberText(value, style);
        }
        // Each cell adds its own text length, so a shared string named by ten cells counts ten
        // times.
        m_textChars += text.size();
        m_doc.Store(row, column, text);
    }

    QString NumberText(const QString& value, int style) const
    {
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);  // the C locale, as stored
        if (!ok || !std::isfinite(d)) return value;
        // A style without an xf entry, negative or past the end, reads as Plain.
        const NumberKind kind = style >= 0 && size_t(style) < m_formats.size() ? m_formats[size_t(style)] : NumberKind::Plain;
        if (kind != NumberKind::Plain) {
            const QString date = DateText(d, kind, m_date1904);
            // A serial that is no calendar day falls back to the plain number.
            if (!date.isEmpty()) return date;
        }
        // The shortest text that reads back to the same double: 0.1 gives "0.1", 3.0 gives "3".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }

    XlsxDocument& m_doc;
    QString m_path;
    unzFile m_zip = nullptr;
    QString m_fault;
    bool m_date1904 = false;
    std::vector<QString> m_strings;
    std::vector<NumberKind> m_formats;
    qint64 m_textChars = 0;  // of the cells read so far, each shared string once per cell
};

void XlsxDocument::Store(int row, int column, const QString& text)
{
    // A later store replaces the cell's text; last row and column only grow.
    m_rows[row][column] = text;
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

bool XlsxDocument::Load(const QString& path, QString* error)
{
    *this = XlsxDocument();
    // The reset drops everything from a previous load. After a failure the document keeps what the
    // reader stored, unless the text limit cleared it.
    XlsxReader reader(*this, path);
    const bool ok = reader.Run();
    // error may be null when the caller only wants the result.
    if (!ok && error) *error = reader.Fault();
    return ok;
}

// An absent cell returns a null QString and a stored one never does, so callers can tell them
// apart with isNull.
QString XlsxDocument::Read(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end()) return QString();
    const auto c = r->second.find(column);
    if (c == r->second.end()) return QString();
    // A cell holding an empty text is there all the same.
    return c->second.isNull() ? QStringLiteral("") : c->second;
}

void XlsxDocument::ForEachCell(const std::function<void(int row, int column, const QString& text)>& visit) const
{
    // Only stored cells are visited.
    for (const auto& row : m_rows)
        for (const auto& cell : row.second) visit(row.first, cell.first, cell.second);
}

// ---------------------------------------------------------------- writing

int XlsxDocument::RowLimit() { return s_rowLimit; }
int XlsxDocument::ColumnLimit() { return s_columnLimit; }

// Same save-and-restore pattern as ReadLimitsForTest, for the row and column limits.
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
    // Indices are 1-based; row 0, column 0 or anything past the current limits stores nothing.
    if (row < 1 || row > s_rowLimit || column < 1 || column > s_columnLimit) return false;
    const QString cell = CellText(text);
    // An overlong text is cut and counted in m_cutTexts before escaping, so the escaping applies
    // to the cut text.
    if (cell.size() < text.size()) ++m_cutTexts;
    Store(row, column, EscapeLiteralCodes(cell));
    return true;
}

bool XlsxDocument::SetRowHeight(int row, double height)
{
    // !(height >= 0) also refuses NaN; infinity is refused separately.
    if (row < 1 || row > s_rowLimit || !(height >= 0) || !std::isfinite(height)) return false;
    m_rowHeights[row] = height;
    return true;
}

bool XlsxDocument::SetColumnWidth(int column, double width)
{
    if (column < 1 || column > s_columnLimit || !(width >= 0) || !std::isfinite(width)) return false;
    m_columnWidths[column] = width;
    return true;
}

bool XlsxDocument::InsertImage(int row, int column, const QByteArray& png)
{
    if (row < 1 || row > s_rowLimit || column < 1 || column > s_columnLimit || png.isEmpty()) return false;
    // One picture per cell; a second insert at the same cell replaces the first.
    m_images[{row, column}] = png;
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
    // The file only reserves a unique name and is closed so the library can open it by name;
    // QTemporaryFile still removes it when made goes out of scope.
    if (!made.open()) return fail(made.errorString());
    made.close();

    lxw_workbook* book = workbook_new(QFile::encodeName(made.fileName()).constData());
    if (!book) return fail(QStringLiteral("cannot create the workbook"));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // A missing worksheet becomes a status, so the loops are skipped and the workbook is still
    // closed.
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Each loop stops at the first failing status, and later loops then do not run; 1-based
    // indices become the library's 0-based rows and columns.
    for (auto r = m_rows.cbegin(); r != m_rows.cend() && status == LXW_NO_ERROR; ++r)
        for (auto c = r->second.cbegin(); c != r->second.cend() && status == LXW_NO_ERROR; ++c)
            status = worksheet_write_string(sheet, lxw_row_t(r->first - 1), lxw_col_t(c->first - 1),
                                            c->second.toUtf8().constData(), nullptr);
    for (auto h = m_rowHeights.cbegin(); h != m_rowHeights.cend() && status == LXW_NO_ERROR; ++h)
        status = worksheet_set_row(sheet, lxw_row_t(h->first - 1), h->second, nullptr);
    for (auto w = m_columnWidths.cbegin(); w != m_columnWidths.cend() && status == LXW_NO_ERROR; ++w)
        status = worksheet_set_column(sheet, lxw_col_t(w->first - 1), lxw_col_t(w->first - 1), w->second, nullptr);
    // The library reads the pictures when the workbook closes: the buffers
    // live as long as this document.
    for (auto i = m_images.cbegin(); i != m_images.cend() && status == LXW_NO_ERROR; ++i)
        status = worksheet_insert_image_buffer(sheet, lxw_row_t(i->first.first - 1), lxw_col_t(i->first.second - 1),
                                               reinterpret_cast<const unsigned char*>(i->second.constData()),
                                               size_t(i->second.size()));
    // Closing writes the file and frees the workbook in any case.
    const lxw_error closed = workbook_close(book);
    // A write error is reported ahead of a close error.
    if (status != LXW_NO_ERROR) return fail(Reason(status));
    if (closed != LXW_NO_ERROR) return fail(Reason(closed));

    QFile in(made.fileName());
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
    while (!in.atEnd()) {
        // Copied in 1 MB blocks; an empty read before the end means a read error.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            // cancelWriting discards the partial output, so the target is not replaced.
            out.cancelWriting();
            return fail(in.error() != QFile::NoError ? in.errorString() : out.errorString());
        }
    }
    if (!SaveFileCommit(out)) return fail(out.errorString());
    return true;
}
