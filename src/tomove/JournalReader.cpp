#include "tomove/JournalReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "tomove/Journal.h"

namespace {

const int kChunk = 1 << 16;
// A word longer than this is cut; no journal writer makes one.
const int kMaxWord = 1 << 24;

inline bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }

// LogUnescape of a word read as bytes; a word without escapes (most of them)
// is its own text.
QString Field(const QByteArray& word)
{
    if (!word.contains('%')) return word == "No_Info" ? QString() : QString::fromLatin1(word);
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Decoded into a buffer of the word's length: decoding never lengthens.
    char buffer[256];
    QByteArray big;
    char* out = buffer;
    if (word.size() > int(sizeof buffer)) {
        big.resize(word.size());
        out = big.data();
    }
    const char* in = word.constData();
    int n = 0;
    for (int i = 0; i < word.size(); ++i) {
        // A line feed is written as U+00EB in upper-case hexadecimal; a real
        // U+00EB in lower case (LogEscape).
        if (in[i] == '%' && i + 5 < word.size() && std::memcmp(in + i, "%C3%AB", 6) == 0) {
            out[n++] = '\n';
            i += 5;
        } else if (in[i] == '%' && i + 2 < word.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
            out[n++] = char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        } else {
            out[n++] = in[i];
        }
    }
    if (std::all_of(out, out + n, [](char c) { return uchar(c) < 0x80; })) return QString::fromLatin1(out, n);
    return QString::fromUtf8(out, n);
}

// A deep copy: the reader's words are views of its buffer.
QByteArray Copy(const QByteArray& word) { return QByteArray(word.constData(), word.size()); }

// A flag word: set when it is a non-zero number.
bool Flag(const QByteArray& word)
{
    bool ok = false;
    const double v = word.toDouble(&ok);
    return ok && v != 0;
}

}  // namespace

QString JournalFilterText(const QByteArray& word)
{
    if (word == "empty") return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(word));
}

QByteArray JournalFilterWord(const QString& text)
{
    if (text.isEmpty()) return QByteArrayLiteral("empty");
    // The reader turns no "ë" back into a line feed: a line feed is written
    // as itself, so a text with either comes back as it was.
    const QByteArray word = text.toUtf8().toPercentEncoding();
    // The bare word is the empty text.
    if (word == "empty") return QByteArrayLiteral("%65mpty");
    return word;
}

JournalReader::JournalReader(QIODevice* device, bool keepWords) : m_device(device), m_keepWords(keepWords) {}

bool JournalReader::Fill()
{
    if (m_ended || !m_device) return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const QByteArray more = m_device->read(kChunk);
    if (more.isEmpty()) {
        m_ended = true;  // the end, or a stream error
        return false;
    }
    m_consumed += more.size();
    m_buffer += more;
    return true;
}

qint64 JournalReader::BytesLeft() const
{
    const qint64 unread = m_device && m_device->size() > m_consumed ? m_device->size() - m_consumed : 0;
    return unread + (m_buffer.size() - m_pos);
}

QByteArray JournalReader::Word()
{
    for (;;) {
        while (m_pos < m_buffer.size() && IsSpace(m_buffer[m_pos])) ++m_pos;
        if (m_pos < m_buffer.size() || !Fill()) break;
    }
    m_wordCut = false;
    if (m_pos >= m_buffer.size()) return QByteArray();
    const char* data = m_buffer.constData();
    int end = m_pos;
    while (end < m_buffer.size() && !IsSpace(data[end])) ++end;
    if (end < m_buffer.size()) {
        // Whole in the buffer: a view of it, without a copy.
        const QByteArray view = QByteArray::fromRawData(data + m_pos, std::min(end - m_pos, kMaxWord));
        m_pos = end;
        return view;
    }
    // It runs into the next block.
    m_spill.clear();
    for (;;) {
        data = m_buffer.constData();
        end = m_pos;
        while (end < m_buffer.size() && !IsSpace(data[end])) ++end;
        if (m_spill.size() < kMaxWord) m_spill.append(data + m_pos, std::min(end - m_pos, kMaxWord - m_spill.size()));
        m_pos = end;
        if (m_pos < m_buffer.size() || !Fill()) break;
    }
    // Every line the writers make ends with a line end: a word the file
    // ends in may have lost its tail.
    m_wordCut = m_pos >= m_buffer.size();
    return m_spill;
}

bool JournalReader::AtEnd()
{
    for (;;) {
        while (m_pos < m_buffer.size() && IsSpace(m_buffer[m_pos])) ++m_pos;
        if (m_pos < m_buffer.size()) return false;
        if (!Fill()) return true;
    }
}

QByteArray JournalReader::Need(JournalRecord& r)
{
    const QByteArray word = Word();
    if (word.isEmpty() || m_wordCut) {
        r.cut = true;
        if (!r.bad) {
            r.bad = true;
            r.badWord = "end of file";
        }
    }
    if (!word.isEmpty() && m_keepWords) r.words << Copy(word);
    return word;
}

void JournalReader::Bad(JournalRecord& r, const QByteArray& word)
{
    if (r.bad) return;
    r.bad = true;
    r.badWord = Copy(word);
}

bool JournalReader::NeedInt(JournalRecord& r, qint64& out)
{
    const QByteArray word = Need(r);
    bool ok = false;
    out = word.toLongLong(&ok);
    if (!ok) Bad(r, word);
    return ok && !r.bad;
}

bool JournalReader::NeedReal(JournalRecord& r, double& out)
{
    const QByteArray word = Need(r);
    bool ok = false;
    out = word.toDouble(&ok);
    if (!ok || !std::isfinite(out)) Bad(r, word);
    return ok && std::isfinite(out) && !r.bad;
}

bool JournalReader::NeedCount(JournalRecord& r, int wordsPerItem, int& out)
{
    qint64 n = 0;
    if (!NeedInt(r, n)) return false;
    // Each item needs its words and the blanks between them.
    if (n < 0 || n > kJournalMaxCount || n * wordsPerItem * 2 > BytesLeft() + 1) {
        Bad(r, QByteArray::number(n));
        return false;
    }
    out = int(n);
    return true;
}

bool JournalReader::ReadColour(JournalRecord& r, QColor& out)
{
    qint64 c[3] = {0, 0, 0};
    for (qint64& v : c)
        if (!NeedInt(r, v)) return false;
    out = QColor(int(std::clamp<qint64>(c[0], 0, 255)), int(std::clamp<qint64>(c[1], 0, 255)),
                 int(std::clamp<qint64>(c[2], 0, 255)), 255);
    return true;
}

JournalHeader JournalReader::ReadHeader()
{
    JournalHeader h;
    QByteArray first = Word();
    bool isNumber = false;
    const qint64 n = first.toLongLong(&isNumber);
    if (!isNumber) {
        // A header without file lines: the word is the grouping property.
        h.groupingProperty = Field(first);
        h.bad = first.isEmpty();
        return h;
    }
    h.countGiven = true;
    h.countWord = Copy(first);
    if (n < 0 || n > kJournalMaxCount || n * 2 > BytesLeft() + 1) {
        h.bad = true;
        h.groupingProperty = Field(Word());
        return h;
    }
    for (qint64 k = 0; k < n; ++k) {
        const QByteArray word = Word();
        if (word.isEmpty()) {
            h.bad = true;
            return h;
        }
        h.files << Field(word);
    }
    const QByteArray property = Word();
    h.bad = property.isEmpty();
    h.groupingProperty = Field(property);
    return h;
}

namespace {

// The keywords as bytes, and their positions in g_logKeywords.
struct Keywords {
    QList<QByteArray> bytes;
    QHash<QByteArray, int> types;
};

const Keywords& KeywordTable()
{
    static Keywords table;
    if (table.types.isEmpty() || table.bytes.size() != g_logKeywords.size()) {
        table = Keywords();
        for (int k = 0; k < g_logKeywords.size(); ++k) {
            table.bytes << g_logKeywords[k].toLatin1();
            table.types.insert(table.bytes.last(), k);
        }
        table.types.insert(g_logLayoutKeyword.toLatin1(), LOG_LAYOUT);
        table.types.insert(g_logGroupsKeyword.toLatin1(), LOG_GROUPS);
        table.types.insert(g_logCommandKeyword.toLatin1(), LOG_COMMAND);
        table.types.insert(g_logObjNewKeyword.toLatin1(), LOG_OBJ_NEW);
    }
    return table;
}

int KeywordType(const QByteArray& word) { return KeywordTable().types.value(word, -1); }

QByteArray KeywordBytes(int type)
{
    if (type == LOG_LAYOUT) return g_logLayoutKeyword.toLatin1();
    if (type == LOG_GROUPS) return g_logGroupsKeyword.toLatin1();
    if (type == LOG_COMMAND) return g_logCommandKeyword.toLatin1();
    if (type == LOG_OBJ_NEW) return g_logObjNewKeyword.toLatin1();
    return KeywordTable().bytes.value(type);
}

}  // namespace

bool JournalReader::Next(JournalRecord& r)
{
    // Only what the last record may have filled is cleared: records are many.
    const int previous = r.type;
    r.type = -1;
    r.words.clear();
    r.f3.clear();
    r.bad = false;
    r.cut = false;
    r.badWord.clear();
    if (previous == LOG_LOGFOCUSTIME) r.focusTimes.clear();
    if (previous == LOG_COLPROP) r.colouring = ColoredDispOptions();
    if (previous == LOG_FILTERS) r.filters.clear();
    if (previous == LOG_HIDDENPROP) r.names.clear();
    if (AtEnd()) return false;
    r.start = Offset();
    const QByteArray keyword = Word();
    if (keyword.isEmpty()) return false;
    r.number = ++m_records;
    r.type = KeywordType(keyword);
    r.keyword = r.type >= 0 ? KeywordBytes(r.type) : Copy(keyword);
    // Each word is decoded (and kept) before the next is read.
    const bool structure = r.type == LOG_LOGFOCUSTIME || r.type == LOG_COLPROP || r.type == LOG_FILTERS ||
                           r.type == LOG_HIDDENPROP;
    QByteArray w = Need(r);
    // Runs of records name the same property or group: decoded once.
    if (w != m_lastWord1) {
        m_lastWord1 = Copy(w);
        m_lastField1 = Field(w);
    }
    r.f1 = m_lastField1;
    r.raw1 = structure ? Copy(w) : QByteArray();
    w = Need(r);
    r.f2 = Field(w);
    r.raw2 = structure ? Copy(w) : QByteArray();
    switch (r.type) {
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_UNDELETE:
        r.f3 = Field(Need(r));
        break;
    case LOG_TAG_CURRENT:
        r.f3 = QString::fromLatin1(Need(r));
        break;
    case LOG_LOGFOCUSTIME:
        ReadFocusTimes(r);
        break;
    case LOG_COLPROP:
        ReadColouring(r);
        break;
    case LOG_FILTERS:
        ReadFilters(r);
        break;
    case LOG_HIDDENPROP:
        ReadHiddenProperties(r);
        break;
    default:
        break;
    }
    return true;
}

// Pairs of object and time up to the two end marks; a pair that does not
// parse ends the record there.
void JournalReader::ReadFocusTimes(JournalRecord& r)
{
    QByteArray a = r.raw1;
    QByteArray b = r.raw2;
    while (!r.bad) {
        bool okObject = false;
        bool okTime = false;
        const qint64 object = a.toLongLong(&okObject);
        const double time = b.toDouble(&okTime);
        if (!okObject || object < INT_MIN || object > INT_MAX) {
            Bad(r, a);
            return;
        }
        if (!okTime || !std::isfinite(time)) {
            Bad(r, b);
            return;
        }
        r.focusTimes.emplace_back(int(object), float(time));
        a = Copy(Need(r));
        b = Need(r);
        if (a == "LOGFOCUSTIME") return;
    }
}

void JournalReader::ReadColouring(JournalRecord& r)
{
    bool slotOk = false;
    r.colored3DSlot = r.raw1.toInt(&slotOk);
    if (!slotOk) r.colored3DSlot = 0;
    ColoredDispOptions& c = r.colouring;
    QByteArray flag = r.raw2;
    for (int k = 0; k < 4 && !r.bad; ++k) {
        if (k > 0) flag = Need(r);
        c.active[k] = Flag(flag);
        if (!c.active[k]) continue;
        c.property[k] = Field(Need(r));
        if (!ReadColour(r, c.color1[k]) || !ReadColour(r, c.color2[k])) return;
        c.includeFiltered[k] = Flag(Need(r));
        c.colorRamp[k] = Flag(Need(r));
        if (!c.colorRamp[k]) continue;
        qint64 bins = 0;
        double vmin = 0;
        double vmax = 0;
        if (!NeedInt(r, bins) || !NeedReal(r, vmin) || !NeedReal(r, vmax)) return;
        c.bins[k] = int(std::clamp<qint64>(bins, INT_MIN, INT_MAX));
        c.vmin[k] = float(vmin);
        c.vmax[k] = float(vmax);
        int bars = 0;
        if (!NeedCount(r, 5, bars)) return;
        for (int i = 0; i < bars; ++i) {
            BarColorRange bar;
            double lo = 0;
            double hi = 0;
            if (!NeedReal(r, lo) || !NeedReal(r, hi) || !ReadColour(r, bar.color)) return;
            // Stored in single precision.
            bar.lo = double(float(lo));
            bar.hi = double(float(hi));
            c.barColors[k].append(bar);
        }
        int stops = 0;
        if (!NeedCount(r, 4, stops)) return;
        for (int i = 0; i < stops; ++i) {
            RampStop stop;
            if (!NeedReal(r, stop.pos) || !ReadColour(r, stop.color)) return;
            c.rampStops[k].append(stop);
        }
    }
}

void JournalReader::ReadFilters(JournalRecord& r)
{
    r.filterExpression = r.f1 == QLatin1String("empty") ? QString() : r.f1;
    bool ok = false;
    const qint64 n = r.raw2.toLongLong(&ok);
    if (!ok || n < 0 || n > kJournalMaxCount || n * 11 * 2 > BytesLeft() + 1) {
        Bad(r, r.raw2);
        return;
    }
    for (qint64 i = 0; i < n && !r.bad; ++i) {
        FilterRule rule;
        rule.property = JournalFilterText(Need(r));
        qint64 v[4] = {0, 0, 0, 0};
        for (qint64& x : v)
            if (!NeedInt(r, x)) return;
        rule.kind = int(std::clamp<qint64>(v[0], INT_MIN, INT_MAX));
        rule.number = int(std::clamp<qint64>(v[1], INT_MIN, INT_MAX));
        rule.passUndefined = int(std::clamp<qint64>(v[2], INT_MIN, INT_MAX));
        rule.passInvalid = int(std::clamp<qint64>(v[3], INT_MIN, INT_MAX));
        double min = 0;
        double max = 0;
        if (!NeedReal(r, min) || !NeedReal(r, max)) return;
        rule.min = float(min);
        rule.max = float(max);
        rule.reserved1 = JournalFilterText(Need(r));
        rule.reserved2 = JournalFilterText(Need(r));
        rule.pattern = JournalFilterText(Need(r));
        qint64 from = 0;
        qint64 to = 0;
        if (!NeedInt(r, from) || !NeedInt(r, to)) return;
        rule.from = QDateTime::fromMSecsSinceEpoch(from, Qt::UTC);
        rule.to = QDateTime::fromMSecsSinceEpoch(to, Qt::UTC);
        r.filters.push_back(rule);
    }
}

void JournalReader::ReadHiddenProperties(JournalRecord& r)
{
    bool ok = false;
    const qint64 n = r.raw1.toLongLong(&ok);
    if (!ok || n < 0 || n > kJournalMaxCount || n * 2 > BytesLeft() + 1) {
        Bad(r, r.raw1);
        return;
    }
    for (qint64 i = 0; i < n && !r.bad; ++i) {
        const QByteArray word = Need(r);
        if (!r.bad) r.names << Field(word);
    }
}

JournalHeader JournalFileHeader(const QString& path, bool* readable)
{
    QFile file(path);
    const bool open = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (readable) *readable = open;
    if (!open) return JournalHeader();
    JournalReader reader(&file, false);
    return reader.ReadHeader();
}

bool JournalHoldsEdits(const QString& path)
{
    if (!QFileInfo::exists(path)) return false;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return true;
    if (g_logKeywords.isEmpty()) LogKeywordsInit();
    JournalReader reader(&file, false);
    reader.ReadHeader();
    JournalRecord r;
    while (reader.Next(r)) {
        switch (r.type) {
        case LOG_OBJ_MOVE:  // the object's grouping value
        case LOG_OBJ_PROP:
        case LOG_OBJ_PROPFULL:
        case LOG_OBJ_DELETE:
        case LOG_OBJ_UNDELETE:
        case LOG_OBJ_DELPROP:
        case LOG_PROTECT:
        case LOG_PROP_RENAME:
        case LOG_OBJ_NEW:
            return true;
        case LOG_DELPROP:
            if (r.f1 != g_familyWord) return true;
            break;
        case LOG_LOGFOCUSTIME:  // written to the file as "FocusTime"
            if (!r.focusTimes.empty()) return true;
            break;
        default:
            break;
        }
    }
    return false;
}
