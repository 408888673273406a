#include "tomove/Journal.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "tomove/JournalNewObjects.h"
#include "tomove/JournalReader.h"
#include "tomove/JournalReplay.h"

QFile g_logFile;
QString g_logFileName;
QTextStream g_logOut;
QTextStream g_logIn;
QStringList g_logKeywords;
QString g_noInfo = QStringLiteral("No_Info");
const QString g_familyWord = QStringLiteral("Halbrin");
const QString g_logLayoutKeyword = QStringLiteral("LAYOUT");
const QString g_logGroupsKeyword = QStringLiteral("GROUPS");
const QString g_logCommandKeyword = QStringLiteral("COMMAND");
const QString g_logStepKeyword = QStringLiteral("STEP");
const QString g_logObjNewKeyword = QStringLiteral("OBJ_NEW");
const QString g_logBinsKeyword = QStringLiteral("BINS");
const QString g_logFileStateKeyword = QStringLiteral("FILE_STATE");
const QString kLogPendingSuffix = QStringLiteral(".saving");
qint64 g_logRecordCount = 0;
int g_logGeneration = 0;

namespace {

// The empty-field marker of the file format; never translated.
const QLatin1String kEmptyField("No_Info");

const char* const kKeywords[LOG_RECORD_COUNT] = {
    "OBJ_MOVE",       "OBJ_PROP",        "OBJ_DELETE",     "OBJ_RENAME",      "OBJ_SELECT",    "CLUSTER_CREATE",
    "CLUSTER_DELETE", "CLUSTER_MOVE",    "CLUSTER_MERGE",  "CLUSTER_RENAME",  "CLUSTER_STATE", "TO_SUPERCLUSTER",
    "CLUSTER_HIDE",   "CLUSTER_COMPACT", "COMPACT_ALL",    "HOMOTHETY",       "UNDO",          "REDO",
    "ADD_FILTER",     "REMOVE_FILTER",   "SET_SELECTION",  "RECLUSTER",       "OBJ_DELPROP",   "DELPROP",
    "PROTECT",        "PROP_RENAME",     "CLUSTER_ADD",    "SET_CLUSTERPROP", "TAG_ADD",       "TAG_Current",
    "OBJ_PROPFULL",   "PORT_ADD",        "PORT_DELETE",    "PORT_MOVE",       "PORT_SIZE",     "PORT_CHANGE",
    "FILTER_ADD",     "FILTER_DELETE",   "FILTER_FORMULA", "RAMP_ADD",        "RAMP_DELETE",   "LOGFOCUSTIME",
    "COLPROP",        "FILTERS",         "OBJ_UNDELETE",   "HIDDENPROP"};

// Numbers in the journal never follow the user's locale.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// printf into a buffer of 10000 bytes, or exactly as large as the text needs.
QByteArray FormatInCLocale(const char* format, va_list args)
{
    const locale_t c = CLocale();
    const locale_t previous = c ? uselocale(c) : locale_t(nullptr);
    char buffer[10000];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    QByteArray text;
    if (n >= int(sizeof buffer)) {
        text.resize(n);
        std::vsnprintf(text.data(), size_t(n) + 1, format, args);
    } else if (n > 0) {
        text = QByteArray(buffer, n);
    }
    if (c) uselocale(previous);
    return text;
}

void Attach()
{
    g_logOut.setDevice(&g_logFile);
    g_logOut.setCodec("UTF-8");
}

// The user has been told that the journal could not be written, and nothing
// was written since.
bool s_failureShown = false;

// What could not be written yet, in order.  It goes to the file before
// anything else once writing works again, so the journal never skips an
// edit: while it waits the file holds the session as it was at the first
// failure.
QByteArray s_unwritten;
// Records of this journal will never reach its file (more waited than is
// kept, or the file could not be cut back to whole records): nothing more is
// appended, since the records after a gap would give a state the session
// never had.  Only a rewrite from memory (compaction) makes it whole again.
bool s_lost = false;
// At most this much waits in memory.
constexpr int kUnwrittenMax = 64 << 20;

void Lose(const char* why)
{
    DEBUG_TRACE("journal %s: it holds the session up to its first failed write\n", why);
    s_unwritten.clear();
    s_lost = true;
}

// Appends the bytes whole, handing them to the system at once (the file is
// open unbuffered).  A write that fails part-way is cut back off the file, so
// the journal always ends with a whole record; a journal that cannot even be
// cut back is closed, since anything written after the half record would be
// misread.  False, with the reason, when the bytes are not in the file.
bool Append(const QByteArray& bytes, QString& reason)
{
    const qint64 start = g_logFile.size();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = g_logFile.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) break;
        done += n;
    }
    if (done == bytes.size()) return true;
    reason = g_logFile.errorString();
    if (reason.isEmpty()) reason = QCoreApplication::translate("", "unknown error");
    DEBUG_TRACE("journal write failed after %lld of %lld bytes: %s\n", static_cast<long long>(done),
                static_cast<long long>(bytes.size()), reason.toUtf8().constData());
    if (done > 0 && !g_logFile.resize(start)) {
        DEBUG_TRACE("journal cannot be cut back to %lld bytes: closed\n", static_cast<long long>(start));
        Lose("closed");
        LogFileClose();
    }
    return false;
}

// Writes what waits; true when nothing waits any more.
bool WriteUnwritten()
{
    if (s_unwritten.isEmpty()) return true;
    if (s_lost || !g_logFile.isOpen()) return false;
    QString reason;
    if (!Append(s_unwritten, reason)) return false;
    s_unwritten.clear();
    s_failureShown = false;
    return true;
}

// Writes one whole unit (a record, a line, a piece of the header) after what
// waits.  A unit that cannot be written waits in memory; the user is told
// once until writing works again.  True when the unit is in the file or
// waits for it.
bool WriteWhole(const QByteArray& bytes)
{
    if (!g_logFile.isOpen() || bytes.isEmpty() || s_lost) return false;
    if (!s_unwritten.isEmpty()) {
        if (s_unwritten.size() > kUnwrittenMax - bytes.size()) {
            Lose("behind by more than it keeps");
            return false;
        }
        s_unwritten += bytes;
        WriteUnwritten();
        return true;
    }
    QString reason;
    if (Append(bytes, reason)) {
        s_failureShown = false;
        return true;
    }
    if (!s_lost) s_unwritten = bytes;
    if (!s_failureShown) {
        s_failureShown = true;
        MainMessage(QCoreApplication::translate("", "The session journal could not be written: %1").arg(reason));
    }
    return !s_lost;
}

QByteArray Line(const QString& text) { return text.toUtf8() + '\n'; }

// The fields of a record type that hold an object number, one bit each.
int ObjectFields(int type)
{
    switch (type) {
    case LOG_OBJ_MOVE:
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_DELPROP:
        return 2;
    case LOG_OBJ_DELETE:
    case LOG_PROTECT:
        return 3;
    case LOG_OBJ_UNDELETE:
    case LOG_OBJ_NEW:
        return 1;
    default:
        return 0;
    }
}

QString KeywordOf(int type)
{
    if (type == LOG_LAYOUT) return g_logLayoutKeyword;
    if (type == LOG_GROUPS) return g_logGroupsKeyword;
    if (type == LOG_COMMAND) return g_logCommandKeyword;
    if (type == LOG_STEP) return g_logStepKeyword;
    if (type == LOG_OBJ_NEW) return g_logObjNewKeyword;
    if (type == LOG_BINS) return g_logBinsKeyword;
    if (type == LOG_FILE_STATE) return g_logFileStateKeyword;
    return g_logKeywords[type];
}

// ---------------------------------------------------------------- step marks

// An undo step of several records (LogStepBegin): its BEGIN mark goes right
// after its first record, when its second is written.
struct Step {
    bool active = false;
    QString text;
    int records = 0;      // its records written so far
    bool begun = false;   // its BEGIN mark is written
    QStringList flights;  // groups whose landings are still its
};
// The step whose macro is under way, and the one whose macro ended while
// flights it started were still under way.
Step s_open;
Step s_ending;

void WriteRecord(int type, std::initializer_list<const QString*> fields);

void WriteMark(const Step& step, const QString& which)
{
    WriteRecord(LOG_STEP, {&which, &step.text});
}

void FinishStep(Step& step)
{
    if (step.active && step.begun) WriteMark(step, QStringLiteral("END"));
    step = Step();
}

void CountRecord(Step& step)
{
    if (step.records == 1 && !step.begun) {
        step.begun = true;
        WriteMark(step, QStringLiteral("BEGIN"));
    }
    ++step.records;
}

// The landing of a flight the step started: a group move with a step of
// its own, as the landing of a flight that was one writes it.
bool Landing(const Step& step, int type, const QString* group, const QString* place)
{
    return type == LOG_CLUSTER_MOVE && group && place && !place->endsWith(QLatin1String(kLogNoUndoStep)) &&
           step.flights.contains(*group);
}

// A group move no undo step holds (the frame's room made around a group
// that grew): inside a step's marks it changes nothing of the step.
bool NoStepMove(int type, const QString* place)
{
    return type == LOG_CLUSTER_MOVE && place && place->endsWith(QLatin1String(kLogNoUndoStep));
}

// Before a record is written: the steps it belongs to or ends.  True when
// it is the last landing of the step that waits for them: its end mark
// follows the record.
bool StepsBefore(int type, const QString* first, const QString* second)
{
    if (type == LOG_STEP) return false;
    if (s_ending.active) {
        if (Landing(s_ending, type, first, second)) {
            CountRecord(s_ending);
            s_ending.flights.removeOne(*first);
            return s_ending.flights.isEmpty();
        }
        if (!s_open.active && NoStepMove(type, second)) {
            if (s_ending.records > 0) CountRecord(s_ending);
            return false;
        }
        FinishStep(s_ending);
    }
    if (s_open.active) CountRecord(s_open);
    return false;
}

// A record: its keyword and each field on a line of its own, written whole.
// Object numbers are written as the saved file numbers them; a record of an
// object the last save left out is not written.
void WriteRecord(int type, std::initializer_list<const QString*> fields)
{
    if (g_logSuspended || !g_logFile.isOpen()) return;
    // Start-up fills the list; a record is never lost for want of it.
    if (g_logKeywords.isEmpty()) LogKeywordsInit();
    if ((type < 0 || type >= g_logKeywords.size()) && type != LOG_LAYOUT && type != LOG_GROUPS &&
        type != LOG_COMMAND && type != LOG_STEP && type != LOG_OBJ_NEW && type != LOG_BINS && type != LOG_FILE_STATE) {
        DEBUG_TRACE("LogWrite: no keyword for record type %d\n", type);
        return;
    }
    const int objectFields = ObjectFields(type);
    const LogNumbering* numbering = objectFields ? &LogObjectNumbering() : nullptr;
    QByteArray record = Line(KeywordOf(type));
    int k = 0;
    for (const QString* field : fields) {
        if (numbering && !numbering->Identity() && (objectFields & (1 << k))) {
            bool ok = false;
            const int obj = field->toInt(&ok);
            const int number = ok ? numbering->FileNumber(obj) : obj;
            if (ok && number < 0) {
                DEBUG_TRACE("LogWrite: object %d is not in the saved file\n", obj);
                return;
            }
            record += Line(LogEscape(QString::number(number)));
        } else {
            record += Line(LogEscape(*field));
        }
        ++k;
    }
    const QString* const* field = fields.begin();
    const bool ends = StepsBefore(type, fields.size() > 0 ? field[0] : nullptr, fields.size() > 1 ? field[1] : nullptr);
    if (WriteWhole(record)) ++g_logRecordCount;
    if (ends) FinishStep(s_ending);
}

}  // namespace

void LogKeywordsInit()
{
    g_logKeywords.clear();
    for (const char* keyword : kKeywords) g_logKeywords << QString::fromLatin1(keyword);
}

int LogFileOpen(const QString& path)
{
    // The objects a resumed journal makes again are kept by its replay.
    LogNewObjectsForget();
    g_logSuspended = false;
    if (g_opt.noLog) {
        g_logSuspended = true;
        return 0;
    }
    g_logFileName = path;
    // Whatever journal was open belonged to the set before.
    LogFileClose();
    LogMarkWhole();
    if (QFileInfo::exists(path)) {
        const int replayed = LogUseFile(path);
        if (replayed > 0) return replayed;
    }

    // A new session: the stored layouts and fingerprints belong to the old one.
    LogFileClose();
    const QDir dir = QFileInfo(path).absoluteDir();
    const QFileInfoList layouts =
        dir.entryInfoList(QStringList{QStringLiteral("*.layout")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& layout : layouts) QFile::remove(layout.absoluteFilePath());
    Pg_RemoveFingerprintFile();

    g_logRecordCount = 0;
    ++g_logGeneration;
    g_logFile.setFileName(path);
    s_failureShown = false;
    if (!g_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered)) {
        MainMessage(QCoreApplication::translate("", "cannot open logfile LogFileOpen 0"));
        return 0;
    }
    Attach();
    return 0;
}

int LogFileClose()
{
    // A step under way has no end mark in this file: a resume makes a
    // step of each of its records.
    s_ending = Step();
    s_open = Step();
    // What still waits will never reach this file.
    if (!WriteUnwritten()) Lose("closed behind");
    if (g_logFile.isOpen()) {
        g_logOut.flush();
        g_logOut.setDevice(nullptr);
        g_logFile.close();
    }
    s_failureShown = false;
    return 0;
}

bool LogFileAppend(const QString& path)
{
    LogFileClose();
    // Records appended after a gap would be replayed as if nothing were missing.
    if (s_lost) return false;
    g_logFile.setFileName(path);
    s_failureShown = false;
    if (!g_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) return false;
    Attach();
    return true;
}

void LogFileDelete()
{
    if (g_logFileName.isEmpty()) return;
    // Records written after the deletion would go to a file nobody sees.
    if (g_logFile.isOpen() && QFileInfo(g_logFile.fileName()) == QFileInfo(g_logFileName)) LogFileClose();
    if (!QFileInfo::exists(g_logFileName)) return;
    if (!QFile::remove(g_logFileName)) MainMessage(QCoreApplication::translate("", "Cannot delete old logfile"));
}

LogKept LogFileKeep()
{
    LogKept kept;
    kept.path = g_logFileName;
    LogFileClose();
    kept.unwritten = s_unwritten;
    kept.lost = s_lost;
    return kept;
}

bool LogFileOpenPending(const QString& path)
{
    LogFileClose();
    g_logSuspended = false;
    g_logFileName = path;
    // The new journal holds the session whole: the file about to be put in place holds its edits.
    LogMarkWhole();
    g_logRecordCount = 0;
    ++g_logGeneration;
    g_logFile.setFileName(path + kLogPendingSuffix);
    s_failureShown = false;
    if (!g_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    Attach();
    return true;
}

bool LogFileSyncPending(QString& reason)
{
    if (!g_logFile.isOpen()) {
        reason = g_logFile.errorString();
        return false;
    }
    if (LogJournalBehind()) {
        reason = g_logFile.errorString();
        if (reason.isEmpty()) reason = QCoreApplication::translate("", "unknown error");
        return false;
    }
    // A power loss must not keep the data file put in place after this and
    // lose the journal that goes with it.
    const int dir = ::open(QFile::encodeName(QFileInfo(g_logFile.fileName()).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = ::fsync(g_logFile.handle()) == 0 && dir >= 0 && ::fsync(dir) == 0;
    if (!synced) reason = QString::fromLocal8Bit(std::strerror(errno));
    if (dir >= 0) ::close(dir);
    return synced;
}

void LogFileBackTo(const LogKept& kept)
{
    const QString pending = g_logFile.fileName();
    LogFileClose();
    if (pending.endsWith(kLogPendingSuffix) && QFileInfo(pending).isFile() && !QFile::remove(pending))
        DEBUG_TRACE("cannot remove the journal %s\n", pending.toUtf8().constData());
    g_logFileName = kept.path;
    s_unwritten = kept.unwritten;
    s_lost = kept.lost;
    // A journal that lost records stays closed, as it was.
    if (kept.lost || kept.path.isEmpty() || !QFileInfo(kept.path).isFile()) return;
    if (!LogFileAppend(kept.path)) {
        MainMessage(QCoreApplication::translate("", "Cannot open logfile to append"));
        return;
    }
    // It may have been rewritten meanwhile (compacted): undo steps count from its records as they are.
    QFile file(kept.path);
    qint64 records = 0;
    if (file.open(QIODevice::ReadOnly)) {
        JournalReader reader(&file, false);
        reader.ReadHeader();
        JournalRecord r;
        while (reader.Next(r)) {
        }
        records = reader.RecordCount();
    }
    g_logRecordCount = records;
    ++g_logGeneration;
    UndoStepBoundary();
}

bool LogJournalBehind() { return s_lost || !s_unwritten.isEmpty(); }

bool LogCatchUp() { return WriteUnwritten() && !s_lost; }

const QByteArray& LogUnwritten() { return s_unwritten; }

void LogMarkWhole()
{
    s_unwritten.clear();
    s_lost = false;
}

void LogWrite(int type, const QString& first, const QString& second) { WriteRecord(type, {&first, &second}); }

void LogWrite3(int type, const QString& first, const QString& second, const QString& third)
{
    WriteRecord(type, {&first, &second, &third});
}

void LogPrintf(const char* format, ...)
{
    if (!format || !g_logFile.isOpen()) return;
    va_list args;
    va_start(args, format);
    const QByteArray text = FormatInCLocale(format, args);
    va_end(args);
    // Raw bytes, as they were formatted.
    WriteWhole(text);
}

void LogWriteLine(const QString& text) { WriteWhole(Line(text)); }

void LogWriteHeader(const QStringList& files, const QString& groupingProperty)
{
    // One piece: a header cut short would make the whole journal unreadable.
    QByteArray header = QByteArray::number(files.size()) + '\n';
    for (const QString& file : files) header += Line(LogEscape(file));
    header += Line(LogEscape(groupingProperty));
    WriteWhole(header);
}

void LogWriteRecords(const QByteArray& text, int records)
{
    if (g_logSuspended || text.isEmpty()) return;
    if (g_logFile.isOpen()) StepsBefore(-1, nullptr, nullptr);
    if (WriteWhole(text)) g_logRecordCount += records;
}

void LogStepBegin(const QString& text)
{
    FinishStep(s_open);
    s_open.active = true;
    s_open.text = text;
}

void LogStepEnd(const QStringList& flying)
{
    if (!s_open.active) return;
    if (flying.isEmpty()) {
        FinishStep(s_open);
        return;
    }
    // One step waits for its landings at a time: the one before ends here.
    FinishStep(s_ending);
    s_ending = s_open;
    s_ending.flights = flying;
    s_open = Step();
}

QString LogEscape(const QString& text)
{
    if (text.isEmpty()) return kEmptyField;
    QByteArray word = text.toUtf8().toPercentEncoding();
    // A line feed is written as U+00EB in upper-case hexadecimal, as it
    // always was, so that older readers read it back; a real U+00EB in
    // lower case, which older writers never wrote.  Each escape starts a
    // character: %C3 is a lead byte, and a line feed never follows one.
    word.replace("%C3%AB", "%c3%ab");
    word.replace("%0A", "%C3%AB");
    // The text of the empty-field marker must not read back empty.
    if (word == "No_Info") return QStringLiteral("No%5FInfo");
    return QString::fromLatin1(word);
}

QString LogUnescape(const QString& word)
{
    if (word == kEmptyField) return QString();
    QByteArray bytes = word.toUtf8();
    bytes.replace("%C3%AB", "%0A");
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

const char* const kLogNoUndoStep = "NO_UNDO";

QString LogPositionText(float x, float y, bool undoStep)
{
    // QString::asprintf formats numbers in the C locale.
    QString text = QString::asprintf("%.3f %.3f", double(x), double(y));
    if (!undoStep) text += QLatin1Char(' ') + QLatin1String(kLogNoUndoStep);
    return text;
}

LogNumbering::LogNumbering(const std::vector<int>& dropped) : m_dropped(dropped)
{
    std::sort(m_dropped.begin(), m_dropped.end());
    m_dropped.erase(std::unique(m_dropped.begin(), m_dropped.end()), m_dropped.end());
    m_dropped.erase(m_dropped.begin(), std::lower_bound(m_dropped.begin(), m_dropped.end(), 0));
}

int LogNumbering::FileNumber(int obj) const
{
    if (m_dropped.empty() || obj < 0) return obj;
    const auto at = std::lower_bound(m_dropped.begin(), m_dropped.end(), obj);
    if (at != m_dropped.end() && *at == obj) return -1;
    return obj - int(at - m_dropped.begin());
}

int LogNumbering::LiveObject(int number) const
{
    if (m_dropped.empty() || number < 0) return number;
    if (m_live.empty()) {
        const int n = std::max(g_objCount, m_dropped.back() + 1);
        m_live.reserve(size_t(n));
        size_t next = 0;
        for (int obj = 0; obj < n; ++obj) {
            if (next < m_dropped.size() && m_dropped[next] == obj) {
                ++next;
                continue;
            }
            m_live.push_back(obj);
        }
    }
    if (size_t(number) < m_live.size()) return m_live[size_t(number)];
    // Past the objects: the numbers go on after the last of them.
    return number + int(m_dropped.size());
}

const LogNumbering& LogObjectNumbering()
{
    // Made again when the dropped objects change (a save, a new set).
    static std::vector<int> source;
    static LogNumbering numbering{std::vector<int>()};
    if (source != g_droppedObjects) {
        source = g_droppedObjects;
        numbering = LogNumbering(source);
    }
    return numbering;
}
