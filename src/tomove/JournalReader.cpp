#include "tomove/JournalReader.h"

#include <algorithm>
#include <cfloat>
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

// The end of the word that begins at from; garbled is set when it holds a
// byte no writer writes (anything but printable ASCII).
// lastBad: the last byte no writer writes, when there is one.
inline int ScanWord(const char* data, int from, int size, bool& garbled, int& lastBad)
{
    int end = from;
    while (end < size) {
        const uchar c = uchar(data[end]);
        if (c > ' ' && c < 0x7F) {
            ++end;
            continue;
        }
        if (IsSpace(char(c))) break;
        garbled = true;
        lastBad = end;
        ++end;
    }
    return end;
}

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
    // What a probe may go back to stays.
    const int drop = m_holdFrom >= 0 ? std::min(m_pos, int(m_holdFrom - BufferStart())) : m_pos;
    if (drop > 0) {
        m_lastDropped = m_buffer[drop - 1];
        m_buffer.remove(0, drop);
        m_pos -= drop;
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
    if (m_garbled) return QByteArray();
    for (;;) {
        while (m_pos < m_buffer.size() && IsSpace(m_buffer[m_pos])) ++m_pos;
        if (m_pos < m_buffer.size() || !Fill()) break;
    }
    m_wordCut = false;
    m_cleanTail = -1;
    if (m_pos >= m_buffer.size()) return QByteArray();
    {
        // The byte before the word: a line end, none, or one no writer
        // writes (damage that may have taken the line end).
        const uchar before = uchar(m_pos > 0 ? m_buffer[m_pos - 1] : m_lastDropped);
        m_lineStart = before == '\n' || before == '\r' || (!IsSpace(char(before)) && (before < ' ' || before >= 0x7F));
    }
    bool garbled = false;
    int lastBad = -1;
    const char* data = m_buffer.constData();
    int end = ScanWord(data, m_pos, m_buffer.size(), garbled, lastBad);
    if (end < m_buffer.size()) {
        // Whole in the buffer: a view of it, without a copy.
        const QByteArray view = QByteArray::fromRawData(data + m_pos, std::min(end - m_pos, kMaxWord));
        if (lastBad >= 0 && lastBad + 1 < end) m_cleanTail = BufferStart() + lastBad + 1;
        m_pos = end;
        m_garbled = garbled;
        return garbled ? QByteArray() : view;
    }
    // It runs into the next block.
    m_spill.clear();
    for (;;) {
        data = m_buffer.constData();
        lastBad = -1;
        end = ScanWord(data, m_pos, m_buffer.size(), garbled, lastBad);
        if (lastBad >= 0) m_cleanTail = lastBad + 1 < end ? BufferStart() + lastBad + 1 : -1;
        if (m_spill.size() < kMaxWord) m_spill.append(data + m_pos, std::min(end - m_pos, kMaxWord - m_spill.size()));
        m_pos = end;
        if (m_pos < m_buffer.size() || !Fill()) break;
    }
    // Every line the writers make ends with a line end: a word the file
    // ends in may have lost its tail.
    m_wordCut = m_pos >= m_buffer.size();
    m_garbled = garbled;
    return garbled ? QByteArray() : m_spill;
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
    if (m_garbled) {
        // Nothing more is read into the record: Damaged reports it.
        r.bad = true;
        r.damaged = true;
        m_stop = true;
        return QByteArray();
    }
    if (word.isEmpty() || m_wordCut) {
        r.cut = true;
        m_stop = true;
        if (!r.bad) {
            r.bad = true;
            r.badWord = "end of file";
        }
    }
    if (!m_lineStart) m_sharedLine = true;
    if (!word.isEmpty() && m_keepWords) r.words << Copy(word);
    return word;
}

void JournalReader::Bad(JournalRecord& r, const QByteArray& word)
{
    OutOfRange(r, word);
    m_stop = true;
}

void JournalReader::OutOfRange(JournalRecord& r, const QByteArray& word)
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
    return !m_stop;
}

bool JournalReader::NeedReal(JournalRecord& r, double& out)
{
    const QByteArray word = Need(r);
    bool ok = false;
    out = word.toDouble(&ok);
    if (!ok)
        Bad(r, word);
    else if (!std::isfinite(out))
        OutOfRange(r, word);
    return !m_stop;
}

bool JournalReader::NeedFloat(JournalRecord& r, float& out)
{
    const QByteArray word = Need(r);
    bool ok = false;
    const double v = word.toDouble(&ok);
    // Checked as stored: 1e39 is a finite double and no float.
    if (!ok)
        Bad(r, word);
    else if (!(std::fabs(v) <= double(FLT_MAX)))
        OutOfRange(r, word);
    else
        out = float(v);
    return !m_stop;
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
    JournalHeader h = ReadHeaderWords();
    if (m_garbled) {
        h.bad = true;
        h.damaged = true;
        Resync();
        h.damagedBytes = Offset();
    }
    return h;
}

JournalHeader JournalReader::ReadHeaderWords()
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
        table.types.insert(g_logStepKeyword.toLatin1(), LOG_STEP);
        table.types.insert(g_logObjNewKeyword.toLatin1(), LOG_OBJ_NEW);
        table.types.insert(g_logBinsKeyword.toLatin1(), LOG_BINS);
        table.types.insert(g_logFileStateKeyword.toLatin1(), LOG_FILE_STATE);
    }
    return table;
}

int KeywordType(const QByteArray& word) { return KeywordTable().types.value(word, -1); }

QByteArray KeywordBytes(int type)
{
    if (type == LOG_LAYOUT) return g_logLayoutKeyword.toLatin1();
    if (type == LOG_GROUPS) return g_logGroupsKeyword.toLatin1();
    if (type == LOG_COMMAND) return g_logCommandKeyword.toLatin1();
    if (type == LOG_STEP) return g_logStepKeyword.toLatin1();
    if (type == LOG_OBJ_NEW) return g_logObjNewKeyword.toLatin1();
    if (type == LOG_BINS) return g_logBinsKeyword.toLatin1();
    if (type == LOG_FILE_STATE) return g_logFileStateKeyword.toLatin1();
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
    r.damaged = false;
    r.misfit = false;
    r.noRecord = false;
    r.damagedBytes = 0;
    r.badWord.clear();
    m_stop = false;
    m_sharedLine = false;
    if (previous == LOG_LOGFOCUSTIME) r.focusTimes.clear();
    if (previous == LOG_COLPROP) r.colouring = ColoredDispOptions();
    if (previous == LOG_FILTERS) r.filters.clear();
    if (previous == LOG_HIDDENPROP) r.names.clear();
    if (AtEnd()) return false;
    r.start = Offset();
    // A record whose words do not fit it is read again from its keyword.
    const qint64 hold = m_holdFrom;
    if (hold < 0) m_holdFrom = r.start;
    const bool read = ReadRecord(r);
    m_holdFrom = hold;
    return read;
}

namespace {
int FieldCount(int type);
}  // namespace

bool JournalReader::ReadRecord(JournalRecord& r)
{
    if (m_repeatedLine) {
        // Damage that holds no record, and the next begins right after it.
        m_repeatedLine = false;
        r.number = m_records;
        r.keyword.clear();
        r.f1.clear();
        r.f2.clear();
        r.badWord = Copy(Word());
        r.bad = r.damaged = r.misfit = r.noRecord = true;
        AtEnd();
        r.damagedBytes = Offset() - r.start;
        return true;
    }
    const QByteArray keyword = Word();
    m_keywordLineStart = m_lineStart;
    if (m_garbled) {
        r.number = ++m_records;
        r.keyword.clear();
        r.f1.clear();
        r.f2.clear();
        Damaged(r);
        return true;
    }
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
    if (m_garbled) {
        Damaged(r);
    } else if (!r.cut && !m_probing && !RecordBeginsHere()) {
        // The record's last line written twice: the record stands, and the
        // repeated line is told as the next.
        if (LastLineRepeated(r))
            m_repeatedLine = true;
        else
            Misfit(r, FieldCount(r.type));
    }
    return true;
}

namespace {

bool Integer(const QString& text, qint64* out = nullptr)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (out) *out = v;
    return ok;
}

// An object number as the writers write one ("%d" of an object).
bool ObjectNumber(const QString& text)
{
    qint64 v = -1;
    return Integer(text, &v) && v >= 0;
}

bool Real(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

bool OneOf(const QString& text, const char* a, const char* b)
{
    return text == QLatin1String(a) || text == QLatin1String(b);
}

// A word where a keyword belongs: upper-case letters, digits and
// underscores, as every keyword but the old "TAG_Current" is.
bool KeywordShaped(const QByteArray& word)
{
    if (word.isEmpty() || word[0] < 'A' || word[0] > 'Z') return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The fields of the plain records: the keyword's count (the others have a
// structure of their own, 0).
int FieldCount(int type)
{
    switch (type) {
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_UNDELETE:
    case LOG_TAG_CURRENT:
        return 3;
    case LOG_LOGFOCUSTIME:
    case LOG_COLPROP:
    case LOG_FILTERS:
    case LOG_HIDDENPROP:
        return 0;
    default:
        return 2;
    }
}

}  // namespace

bool JournalReader::Plausible(const JournalRecord& r) const
{
    // The keyword and each field on a line of their own; the structures put
    // several numbers on some lines.
    if (!m_keywordLineStart || (FieldCount(r.type) > 0 && m_sharedLine)) return false;
    switch (r.type) {
    case LOG_OBJ_MOVE:
    case LOG_OBJ_PROP:
    case LOG_OBJ_PROPFULL:
    case LOG_OBJ_DELPROP:
        return ObjectNumber(r.f2);
    case LOG_OBJ_DELETE:
    case LOG_PROTECT:
        return ObjectNumber(r.f1) && r.f1 == r.f2;
    case LOG_CLUSTER_DELETE:
    case LOG_RECLUSTER:
    case LOG_DELPROP:
    case LOG_SET_CLUSTERPROP:
        return r.f1 == r.f2;
    case LOG_CLUSTER_CREATE:
        return OneOf(r.f1, "SUPER", "REGULAR");
    case LOG_CLUSTER_MOVE: {
        const QStringList parts = r.f2.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool marked = parts.size() == 3 && parts[2] == QLatin1String(kLogNoUndoStep);
        return (parts.size() == 2 || marked) && Real(parts[0]) && Real(parts[1]);
    }
    case LOG_CLUSTER_STATE:
        return OneOf(r.f2, "DONE", "NOT_DONE");
    case LOG_CLUSTER_HIDE:
        return OneOf(r.f2, "YES", "NO");
    case LOG_CLUSTER_COMPACT:
        return OneOf(r.f2, "0", "1");
    case LOG_COMPACT_ALL:
        return r.f1.isEmpty() && r.f2.isEmpty();
    case LOG_HOMOTHETY:
        return Real(r.f1) && r.f2.isEmpty();
    case LOG_UNDO:
    case LOG_REDO: {
        // Older journals leave both fields empty.  Otherwise the first
        // record of the step taken back (or made again) and the records from
        // there to this one's own, which makes its own number; a damaged
        // record may hold none of the session's, so the numbers read may run
        // ahead by one per damaged record.
        if (r.f1.isEmpty() && r.f2.isEmpty()) return true;
        qint64 first = -1;
        qint64 distance = -1;
        return Integer(r.f1, &first) && Integer(r.f2, &distance) && first >= 0 && distance >= 0 &&
               first + distance + 1 >= r.number - m_damagedRecords;
    }
    case LOG_OBJ_UNDELETE: {
        const QStringList groups = r.f2.split(QLatin1Char(' '));
        return ObjectNumber(r.f1) && groups.size() == 2 && Integer(groups[0]) && Integer(groups[1]) &&
               Integer(r.f3);
    }
    case LOG_TAG_CURRENT:
        return Integer(r.f3);
    case LOG_COMMAND:
    case LOG_STEP:
        return OneOf(r.f1, "BEGIN", "END");
    case LOG_OBJ_NEW:
        return ObjectNumber(r.f1);
    case LOG_BINS:
        return Real(r.f1) && Real(r.f2);
    case LOG_FILE_STATE:
        return ObjectNumber(r.f1) && r.f2.size() == 40;
    case LOG_COLPROP:
        return Integer(r.f1) && OneOf(r.f2, "0", "1");
    case LOG_HIDDENPROP:
        return r.f1 == r.f2;
    case LOG_CLUSTER_MERGE:
    case LOG_CLUSTER_RENAME:
    case LOG_CLUSTER_ADD:
    case LOG_PROP_RENAME:
    case LOG_TAG_ADD:
    case LOG_LAYOUT:
    case LOG_GROUPS:
    case LOG_LOGFOCUSTIME:
    case LOG_FILTERS:
        return true;
    default:
        // The ignored keywords: nothing writes them.
        return false;
    }
}

void JournalReader::Damaged(JournalRecord& r)
{
    r.bad = true;
    r.damaged = true;
    r.badWord = "damaged";
    if (m_probing) return;
    ++m_damagedRecords;
    // Nothing whole after the damage: the torn tail of an interrupted write.
    if (!Resync()) r.cut = true;
    r.damagedBytes = Offset() - r.start;
}

bool JournalReader::RecordBeginsHere()
{
    if (AtEnd()) return true;
    const qint64 at = Offset();
    const QByteArray word = Word();
    // Damage, reported with the next record; a known keyword; a word the
    // input ends inside, the torn tail of an interrupted write.
    bool fits = m_garbled || KeywordType(word) >= 0 || m_wordCut;
    if (!fits && KeywordShaped(word)) {
        // An unknown keyword (a later version's) with its two fields, then
        // the next record or the end; or one the input ends inside.
        fits = true;
        int k = 0;
        for (; k < 2 && !m_garbled; ++k) {
            const QByteArray field = Word();
            if (field.isEmpty() || m_wordCut) break;
        }
        if (k == 2 && !m_garbled && !AtEnd()) {
            const QByteArray next = Word();
            fits = m_garbled || m_wordCut || KeywordType(next) >= 0 || KeywordShaped(next);
        }
    }
    m_garbled = false;
    Rewind(at);
    return fits;
}

bool JournalReader::LastLineRepeated(const JournalRecord& r)
{
    const int fields = FieldCount(r.type);
    if (fields == 0 || !Plausible(r)) return false;
    const qint64 at = Offset();
    const QByteArray word = Word();
    const QString& last = fields == 3 ? r.f3 : r.f2;
    const bool repeated = !m_garbled && !m_wordCut && m_lineStart &&
                          (r.type == LOG_TAG_CURRENT ? QString::fromLatin1(word) : Field(word)) == last &&
                          RecordBeginsHere();
    m_garbled = false;
    Rewind(at);
    return repeated;
}

void JournalReader::Misfit(JournalRecord& r, int fields)
{
    const qint64 end = Offset();
    const QByteArray stray = Copy(Word());
    Rewind(end);
    r.misfit = true;
    r.damaged = true;
    if (!r.bad) r.badWord = stray;
    r.bad = true;
    ++m_damagedRecords;
    // The words right after the keyword are its fields, whatever they hold,
    // but for the keyword itself at the start of a line: the keyword line
    // written twice, and the record begins again there.
    bool resumed = false;
    if (fields > 0) {
        Rewind(r.start);
        Word();
        for (int k = 0; k < fields && !resumed && !AtEnd(); ++k) {
            const qint64 at = Offset();
            const QByteArray word = Word();
            const qint64 after = Offset();
            if (word == r.keyword && m_lineStart && RecordsFrom(at, after)) {
                resumed = true;
                if (k == 0) {
                    r.noRecord = true;
                    --m_damagedRecords;
                    r.number = --m_records;
                }
            }
        }
        if (!resumed) Rewind(end);
    }
    // Nothing whole after it: the words to the end are lost with it.
    if (!resumed) Resync();
    r.damagedBytes = Offset() - r.start;
}

bool JournalReader::Resync()
{
    // Damage that ends inside a line leaves the text after it glued to the
    // bad bytes: a record may begin right after them.
    if (m_garbled && m_cleanTail >= BufferStart() && RecordsFrom(m_cleanTail, Offset())) return true;
    for (;;) {
        m_garbled = false;
        if (AtEnd()) return false;
        const qint64 at = Offset();
        m_holdFrom = at;
        Word();
        const qint64 after = Offset();
        const qint64 from = m_garbled ? m_cleanTail : at;
        if (from >= at && RecordsFrom(from, after)) return true;
    }
}

bool JournalReader::RecordsFrom(qint64 from, qint64 after)
{
    m_holdFrom = from;
    m_garbled = false;
    Rewind(from);
    bool whole = KeywordType(Word()) >= 0 && !m_garbled;
    if (whole) {
        Rewind(from);
        whole = WholeRecordsHere();
    }
    m_garbled = false;
    Rewind(whole ? from : after);
    m_holdFrom = -1;
    return whole;
}

bool JournalReader::WholeRecordsHere()
{
    const qint64 records = m_records;
    const bool keepWords = m_keepWords;
    m_probing = true;
    m_keepWords = false;
    // A record of a known keyword laid out and filled as its writers write
    // one, followed by the end of the input or by another known keyword at
    // the start of a line: a text field that happens to be a keyword is not
    // all of these.
    JournalRecord r;
    bool whole = Next(r) && !r.bad && Plausible(r);
    if (whole && !AtEnd()) {
        const QByteArray next = Word();
        whole = !m_garbled && m_lineStart && KeywordType(next) >= 0;
    }
    m_garbled = false;
    m_probing = false;
    m_keepWords = keepWords;
    m_records = records;
    return whole;
}

// Pairs of object and time up to the two end marks; a pair that does not
// parse ends the record there, one out of range is left out and makes the
// record bad, and the pairs after a bad one are read but not kept.
void JournalReader::ReadFocusTimes(JournalRecord& r)
{
    QByteArray a = r.raw1;
    QByteArray b = r.raw2;
    while (!m_stop) {
        bool okObject = false;
        bool okTime = false;
        const qint64 object = a.toLongLong(&okObject);
        const double time = b.toDouble(&okTime);
        if (!okObject) {
            Bad(r, a);
            return;
        }
        if (!okTime) {
            Bad(r, b);
            return;
        }
        // The time is stored as a float: checked as one.
        if (object < INT_MIN || object > INT_MAX)
            OutOfRange(r, a);
        else if (!(std::fabs(time) <= double(FLT_MAX)))
            OutOfRange(r, b);
        else if (!r.bad)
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
    for (int k = 0; k < 4 && !m_stop; ++k) {
        if (k > 0) flag = Need(r);
        c.active[k] = Flag(flag);
        if (!c.active[k]) continue;
        c.property[k] = Field(Need(r));
        if (!ReadColour(r, c.color1[k]) || !ReadColour(r, c.color2[k])) return;
        c.includeFiltered[k] = Flag(Need(r));
        c.colorRamp[k] = Flag(Need(r));
        if (!c.colorRamp[k]) continue;
        qint64 bins = 0;
        if (!NeedInt(r, bins) || !NeedFloat(r, c.vmin[k]) || !NeedFloat(r, c.vmax[k])) return;
        c.bins[k] = int(std::clamp<qint64>(bins, INT_MIN, INT_MAX));
        int bars = 0;
        if (!NeedCount(r, 5, bars)) return;
        for (int i = 0; i < bars; ++i) {
            BarColorRange bar;
            float lo = 0;
            float hi = 0;
            if (!NeedFloat(r, lo) || !NeedFloat(r, hi) || !ReadColour(r, bar.color)) return;
            // Stored in single precision.
            bar.lo = double(lo);
            bar.hi = double(hi);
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
    for (qint64 i = 0; i < n && !m_stop; ++i) {
        FilterRule rule;
        rule.property = JournalFilterText(Need(r));
        qint64 v[4] = {0, 0, 0, 0};
        for (qint64& x : v)
            if (!NeedInt(r, x)) return;
        rule.kind = int(std::clamp<qint64>(v[0], INT_MIN, INT_MAX));
        rule.number = int(std::clamp<qint64>(v[1], INT_MIN, INT_MAX));
        rule.passUndefined = int(std::clamp<qint64>(v[2], INT_MIN, INT_MAX));
        rule.passInvalid = int(std::clamp<qint64>(v[3], INT_MIN, INT_MAX));
        if (!NeedFloat(r, rule.min) || !NeedFloat(r, rule.max)) return;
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
    for (qint64 i = 0; i < n && !m_stop; ++i) {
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
