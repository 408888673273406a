#include "tomove/JournalCompaction.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "tomove/Journal.h"
#include "tomove/JournalGroups.h"
#include "tomove/JournalNewObjects.h"
#include "tomove/JournalReader.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

// Lines into the copy, written in blocks; every write is checked and the
// first failure is kept.  Without a file the lines are only collected.
class CopyWriter {
public:
    explicit CopyWriter(QFile* file) : m_file(file) {}

    void Line(const QByteArray& text)
    {
        m_buffer += text;
        m_buffer += '\n';
        if (m_file && m_buffer.size() >= (1 << 16)) Flush();
    }
    void Field(const QString& text) { Line(LogEscape(text).toLatin1()); }
    void Number(qint64 n) { Line(QByteArray::number(n)); }
    void Real(double v) { Line(QByteArray::number(v, 'g', 6)); }
    void Keyword(int type)
    {
        Line(type == LOG_OBJ_NEW      ? g_logObjNewKeyword.toLatin1()
             : type == LOG_BINS       ? g_logBinsKeyword.toLatin1()
             : type == LOG_FILE_STATE ? g_logFileStateKeyword.toLatin1()
                                      : g_logKeywords.value(type).toLatin1());
        ++m_records;
    }
    void Record(int type, const QString& a, const QString& b)
    {
        Keyword(type);
        Field(a);
        Field(b);
    }
    void Colour(const QColor& c) { Line(QByteArray::number(c.red()) + ' ' + QByteArray::number(c.green()) + ' ' + QByteArray::number(c.blue())); }
    // The end marks of a structure are keywords, not records.
    void EndMark(int type) { Line(g_logKeywords.value(type).toLatin1()); }

    // The lines collected without a file, and the records among them.
    const QByteArray& Text() const { return m_buffer; }
    int Records() const { return m_records; }

    // Everything on disk: false with the reason when any write failed.
    bool Finish(QString& reason)
    {
        Flush();
        if (m_ok && !m_file->flush()) Fail();
        if (m_ok && ::fsync(m_file->handle()) != 0) {
            m_ok = false;
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        reason = m_reason;
        return m_ok;
    }

private:
    void Flush()
    {
        if (m_ok && !m_buffer.isEmpty() && m_file->write(m_buffer) != m_buffer.size()) Fail();
        m_buffer.clear();
    }
    void Fail()
    {
        m_ok = false;
        m_reason = m_file->errorString();
    }

    QFile* m_file;
    QByteArray m_buffer;
    bool m_ok = true;
    QString m_reason;
    int m_records = 0;
};

void WriteHeader(CopyWriter& out, const JournalHeader& header)
{
    out.Number(header.files.size());
    for (const QString& file : header.files) out.Field(file);
    out.Field(g_familyWord);
}

// Whether the property's removal from the object is restated anyway.
bool Restated(qint64 obj, const QString& name)
{
    return obj >= 0 && obj < g_objCount && obj < qint64(g_objAttribsErased.size()) && !g_objDeleted[obj] &&
           g_objAttribsErased[size_t(obj)].contains(name);
}

// The property deletions of the old journal, whose object numbers are the
// saved file's already.  Each is carried once, and not when the state
// restates it: compacting again and again must not make the journal grow.
// The data file's state, its first record, stays the first.
void CarryOver(CopyWriter& out, JournalReader& reader, const LogNumbering& numbering, QSet<QByteArray>& carried)
{
    JournalRecord r;
    while (reader.Next(r)) {
        if (r.bad) continue;
        const QByteArray key = r.keyword + ' ' + r.words.join(' ');
        if (carried.contains(key)) continue;
        carried.insert(key);
        if (r.type == LOG_OBJ_DELPROP) {
            bool ok = false;
            const qint64 number = r.words.value(1).toLongLong(&ok);
            if (ok && number >= 0 && number <= INT_MAX && Restated(numbering.LiveObject(int(number)), r.f1)) continue;
            out.Keyword(r.type);
            out.Line(r.words.value(0));
            out.Line(r.words.value(1));
        } else if ((r.type == LOG_DELPROP && r.f1 != g_familyWord) || (r.type == LOG_FILE_STATE && r.number == 1)) {
            out.Keyword(r.type);
            for (const QByteArray& word : r.words) out.Line(word);
        }
    }
}

// The tags' added values and slot texts.
void WriteTags(CopyWriter& out)
{
    for (const QString& property : g_tagProperties)
        for (const QString& value : g_tagAddedValues.value(property)) out.Record(LOG_TAG_ADD, property, value);
    for (const QString& property : g_tagProperties) {
        const QStringList texts = g_tagSlots.value(property);
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i].isEmpty()) continue;
            out.Record(LOG_TAG_CURRENT, property, texts[i]);
            out.Number(i);
        }
    }
}

// The colouring, the filter rules and the hidden properties.
void WriteColouringFiltersAndHidden(CopyWriter& out)
{
    out.Keyword(LOG_COLPROP);
    out.Number(g_colored3DSlot);
    const ColoredDispOptions& c = g_colorOpts;
    for (int k = 0; k < 4; ++k) {
        if (!c.active[k]) {
            out.Line("0");
            continue;
        }
        out.Line("1");
        out.Field(c.property[k]);
        out.Colour(c.color1[k]);
        out.Colour(c.color2[k]);
        out.Line(c.includeFiltered[k] ? "1" : "0");
        out.Line(c.colorRamp[k] ? "1" : "0");
        if (!c.colorRamp[k]) continue;
        out.Number(c.bins[k]);
        out.Line(QByteArray::number(double(c.vmin[k]), 'g', 6) + ' ' + QByteArray::number(double(c.vmax[k]), 'g', 6));
        out.Number(c.barColors[k].size());
        for (const BarColorRange& bar : c.barColors[k]) {
            out.Line(QByteArray::number(bar.lo, 'g', 6) + ' ' + QByteArray::number(bar.hi, 'g', 6));
            out.Colour(bar.color);
        }
        out.Number(c.rampStops[k].size());
        for (const RampStop& stop : c.rampStops[k]) {
            out.Real(stop.pos);
            out.Colour(stop.color);
        }
    }

    if (!g_filters.empty()) {
        out.Keyword(LOG_FILTERS);
        out.Line(g_filterExpression.isEmpty() ? QByteArrayLiteral("empty") : LogEscape(g_filterExpression).toLatin1());
        out.Number(qint64(g_filters.size()));
        for (const FilterRule& rule : g_filters) {
            out.Line(JournalFilterWord(rule.property));
            out.Line(QByteArray::number(rule.kind) + ' ' + QByteArray::number(rule.number) + ' ' +
                     QByteArray::number(rule.passUndefined) + ' ' + QByteArray::number(rule.passInvalid));
            out.Line(QByteArray::number(double(rule.min), 'g', 6) + ' ' + QByteArray::number(double(rule.max), 'g', 6));
            out.Line(JournalFilterWord(rule.reserved1));
            out.Line(JournalFilterWord(rule.reserved2));
            out.Line(JournalFilterWord(rule.pattern));
            const qint64 from = rule.from.isValid() ? rule.from.toMSecsSinceEpoch() : 0;
            const qint64 to = rule.to.isValid() ? rule.to.toMSecsSinceEpoch() : 0;
            out.Line(QByteArray::number(from) + ' ' + QByteArray::number(to));
        }
    }

    const QStringList hidden = PropListNames(false);
    if (!hidden.isEmpty()) {
        out.Keyword(LOG_HIDDENPROP);
        out.Number(hidden.size());
        out.Number(hidden.size());
        for (const QString& name : hidden) out.Field(name);
    }
}

// The deleted objects the saved file holds (all of them before a save; after
// one, the rows kept without a structure).
void WriteDeletedInFile(CopyWriter& out, const LogNumbering& numbering)
{
    for (int obj = 0; obj < g_objCount; ++obj) {
        const int number = numbering.FileNumber(obj);
        if (g_objDeleted[obj] && number >= 0) out.Record(LOG_OBJ_DELETE, QString::number(number), QString::number(number));
    }
}

void WriteState(CopyWriter& out, const LogNumbering& numbering)
{
    const int n = std::min({g_objCount, int(g_objAttribs.size()), int(g_objAttribsChanged.size()),
                            int(g_objAttribsErased.size())});
    // The objects the data file lacks come first, deleted ones too (the
    // objects after them keep their numbers); their groups come from their
    // values as every group does.
    for (const auto& [obj, made] : LogNewObjects()) {
        if (obj >= g_objCount || numbering.FileNumber(obj) < 0) continue;
        LogNewObject restated = made;
        restated.group.clear();
        out.Record(LOG_OBJ_NEW, QString::number(numbering.FileNumber(obj)), LogNewObjectPack(restated));
    }
    WriteDeletedInFile(out, numbering);

    out.Keyword(LOG_LOGFOCUSTIME);
    // An object the saved file does not hold (one a save could not write)
    // has no number there and nothing restated.
    for (int obj = 0; obj < g_objCount && size_t(obj) < g_objViewTime.size(); ++obj) {
        if (g_objDeleted[obj] || !(g_objViewTime[size_t(obj)] > 100) || numbering.FileNumber(obj) < 0) continue;
        out.Number(numbering.FileNumber(obj));
        out.Real(double(g_objViewTime[size_t(obj)]));
    }
    out.EndMark(LOG_LOGFOCUSTIME);
    out.EndMark(LOG_LOGFOCUSTIME);

    for (int obj = 0; obj < n; ++obj) {
        if (g_objDeleted[obj] || numbering.FileNumber(obj) < 0) continue;
        const QString number = QString::number(numbering.FileNumber(obj));
        const QMap<QString, QString>& values = g_objAttribs[size_t(obj)];
        for (auto it = g_objAttribsChanged[size_t(obj)].cbegin(); it != g_objAttribsChanged[size_t(obj)].cend(); ++it) {
            out.Record(LOG_OBJ_PROP, it.key(), number);
            out.Field(values.value(it.key()));
        }
        for (auto it = g_objAttribsErased[size_t(obj)].cbegin(); it != g_objAttribsErased[size_t(obj)].cend(); ++it)
            out.Record(LOG_OBJ_DELPROP, it.key(), number);
    }

    WriteTags(out);

    out.Record(LOG_DELPROP, g_familyWord, g_familyWord);
    // The base grouping is made from its values with the width of its
    // groups, the one shown with the width in force.
    const ObjectBinWidths bins = ObjectBinWidthsToRestate();
    if (bins.home != 0) out.Record(LOG_BINS, ObjectBinWidthText(bins.home), ObjectBinWidthText(bins.home));
    out.Record(LOG_SET_CLUSTERPROP, g_baseGroupProp, g_baseGroupProp);
    if (bins.width != bins.home) out.Record(LOG_BINS, ObjectBinWidthText(bins.width), ObjectBinWidthText(bins.home));
    if (!g_baseGroupingShown && g_groupByProperty != ObjectFocusTimeName())
        out.Record(LOG_RECLUSTER, g_groupByProperty, g_groupByProperty);

    WriteColouringFiltersAndHidden(out);
}

// Whether a value ends its record's data early, losing the fields after it
// (a blank line, or a record separator).
bool BreaksRecord(const QString& value)
{
    return value.startsWith(QLatin1Char('\n')) || value.contains(QLatin1String("\n\n")) ||
           value.contains(QLatin1String("$$$$")) || value.contains(QLatin1String("\r\n\r\n"));
}

// Whether the saved data file gives the object's value back as it is.  The
// SD writer leaves out hidden properties, " Index" and names RDKit keeps to
// itself (a leading "_"), writes the title as the record's name line (one
// line) and the view time as "FocusTime"; the SD text carries no empty
// value, carriage return, blank line, line feed at either end or "$$$$"
// line.  The reader numbers the objects (" index") itself.
bool FileKeeps(const QString& name, const QString& value)
{
    static const QString index = QStringLiteral(" index");
    if (name == index) return true;
    const QString title = g_builtinColumns.value(10, QStringLiteral(" Title"));
    auto oneLine = [](const QString& text) { return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')); };
    if (name == title) return !value.isEmpty() && oneLine(value);
    if (name.isEmpty() || name == g_builtinColumns.value(3, QStringLiteral(" Index")) ||
        name == QLatin1String("FocusTime") || !PropListIsShown(name))
        return false;
    if (!oneLine(name) || name.startsWith(QLatin1Char('_')) || name.contains(QLatin1Char('<')) ||
        name.contains(QLatin1Char('>')))
        return false;
    return !value.isEmpty() && !value.contains(QLatin1Char('\r')) && !value.startsWith(QLatin1Char('\n')) &&
           !value.endsWith(QLatin1Char('\n')) && !value.contains(QLatin1String("\n\n")) &&
           !value.contains(QLatin1String("$$$$"));
}

}  // namespace

void LogRestateSaved()
{
    if (g_logSuspended || !g_logFile.isOpen()) return;
    if (g_logKeywords.isEmpty()) LogKeywordsInit();
    const LogNumbering& numbering = LogObjectNumbering();
    CopyWriter out(nullptr);
    WriteDeletedInFile(out, numbering);
    if (g_objAttribsChanged.size() < size_t(std::max(g_objCount, 0))) g_objAttribsChanged.resize(size_t(g_objCount));
    const int n = std::min(g_objCount, int(g_objAttribs.size()));
    for (int obj = 0; obj < n; ++obj) {
        const int number = numbering.FileNumber(obj);
        if (g_objDeleted[obj] || number < 0) continue;
        const QMap<QString, QString>& values = g_objAttribs[size_t(obj)];
        // The fields after a value that ends the record early are lost too.
        bool broken = false;
        for (auto it = values.cbegin(); it != values.cend() && !broken; ++it)
            broken = BreaksRecord(it.value()) || BreaksRecord(it.key());
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (FileKeeps(it.key(), it.value()) && !(broken && it.key() != QLatin1String(" index"))) continue;
            out.Record(LOG_OBJ_PROP, it.key(), QString::number(number));
            out.Field(it.value());
            // Not in the file: a compaction restates it too.
            g_objAttribsChanged[size_t(obj)][it.key()] = true;
        }
    }
    WriteTags(out);
    WriteColouringFiltersAndHidden(out);
    LogWriteRecords(out.Text(), out.Records());
    ObjectBinWidthsJournal();
    LogWrite(LOG_GROUPS, g_baseGroupProp, LogGroupsPack(true));
    if (!g_baseGroupingShown) LogWrite(LOG_GROUPS, g_groupByProperty, LogGroupsPack(false));
    // What is restated is no edit of the user's: the next undo step begins
    // after it.
    UndoStepBoundary();
}

namespace {
bool s_lastCleanupWhole = false;
}  // namespace

bool LogLastCleanupWhole() { return s_lastCleanupWhole; }

int LogCleanup()
{
    s_lastCleanupWhole = false;
    // A journal closed because it could not be written is rewritten too.
    if (!g_logFile.isOpen() && !LogJournalBehind()) return 1;
    ClusterSaveLayout();
    g_logSuspended = true;

    const QString copyPath = g_logFileName + QStringLiteral("_1");
    QFile copy(copyPath);
    if (QFileInfo(copyPath).isDir() || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        MainMessage(Tr("LogCleanup:Cannot open tmp logfile!\n"));
        return -1;
    }
    // The records that could not be written yet are carried over as the
    // file's are.
    LogCatchUp();
    QByteArray unwritten = LogUnwritten();
    LogFileClose();
    QFile old(g_logFileName);
    if (!old.open(QIODevice::ReadOnly | QIODevice::Text)) {
        copy.close();
        copy.remove();
        MainMessage(Tr("LogCleanup:Cannot open logfile!\n"));
        return -1;
    }

    if (g_logKeywords.isEmpty()) LogKeywordsInit();
    const LogNumbering& numbering = LogObjectNumbering();
    CopyWriter out(&copy);
    JournalReader reader(&old);
    QBuffer tail(&unwritten);
    tail.open(QIODevice::ReadOnly);
    JournalReader tailReader(&tail);
    // The header itself may be what could not be written.
    WriteHeader(out, old.size() > 0 || unwritten.isEmpty() ? reader.ReadHeader() : tailReader.ReadHeader());
    QSet<QByteArray> carried;
    CarryOver(out, reader, numbering, carried);
    CarryOver(out, tailReader, numbering, carried);
    old.close();
    WriteState(out, numbering);

    // The copy takes the journal's place only when it is whole on disk; the
    // rename replaces the old file in one step.
    QString reason;
    const bool written = out.Finish(reason);
    copy.close();
    if (!written || std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(g_logFileName).constData()) != 0) {
        if (written) reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(copyPath);
        MainMessage(Tr("LogCleanup:Cannot write tmp logfile!\n") + reason);
        return -1;
    }
    LogMarkWhole();
    g_logSuspended = false;
    s_lastCleanupWhole = true;
    return 0;
}
