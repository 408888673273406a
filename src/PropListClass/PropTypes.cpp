#include "PropListClass/PropTypes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include <QHash>
#include <QRegularExpression>
#include <QStringView>
#include <QVarLengthArray>

#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "molspecific/PgHooks.h"

const QString g_propertyTypeNames[5] = {QStringLiteral("ALPHANUM"), QStringLiteral("NUMERIC"),
                                        QStringLiteral("DATES"), QStringLiteral("DATETIME"),
                                        QStringLiteral("TIME")};

namespace {

inline bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Only texts made of digits, blanks and the separators of the date formats
// (the ISO form included) can match one of them; everything else is refused
// before the costly parsing.
bool MayBeDate(const QString& text)
{
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        if (c.isSpace()) continue;
        switch (c.unicode()) {
        case '+': case '-': case '/': case ':': case '.': case ',':
        case 'T': case 't': case 'Z': case 'z':
            continue;
        default:
            return false;
        }
    }
    return digit;
}

struct DateRow {
    const char* format;  // null: the ISO 8601 date and time
    int kind;
    bool century;        // two-digit years read into 1920 .. 2019
};

const DateRow kDateRows[kPropDateRows] = {
    {"yyyyMMdd", DATE_KIND_DATE, false},
    {"yyyy-MM-dd", DATE_KIND_DATE, false},
    {"yy-MM-dd", DATE_KIND_DATE, true},
    {"yy/MM/dd", DATE_KIND_DATE, true},
    {"M/d/yy", DATE_KIND_DATE, true},
    {"d/M/yy", DATE_KIND_DATE, true},
    {"M/dd/yy", DATE_KIND_DATE, true},
    {"dd/M/yy", DATE_KIND_DATE, true},
    {"MM/d/yy", DATE_KIND_DATE, true},
    {"d/MM/yy", DATE_KIND_DATE, true},
    {"MM/dd/yy", DATE_KIND_DATE, true},
    {"dd/MM/yy", DATE_KIND_DATE, true},
    {"yyyy/MM/dd", DATE_KIND_DATE, false},
    {"M/d/yyyy", DATE_KIND_DATE, false},
    {"d/M/yyyy", DATE_KIND_DATE, false},
    {"dd/MM/yyyy", DATE_KIND_DATE, false},
    {"MM/dd/yyyy", DATE_KIND_DATE, false},
    {nullptr, DATE_KIND_DATETIME, false},
    {"yy-MM-ddTHH:mm:ss", DATE_KIND_DATETIME, false},
    {"yyyy/MM/ddTHH:mm:ss", DATE_KIND_DATETIME, false},
    {"yy/MM/ddTHH:mm:ss", DATE_KIND_DATETIME, false},
    {"HH:mm:ss", DATE_KIND_TIME, false},
    {"m:s", DATE_KIND_TIME, false},
};

const QString& RowFormat(int index)
{
    static const std::vector<QString> formats = [] {
        std::vector<QString> list;
        for (const DateRow& row : kDateRows) list.push_back(row.format ? QString::fromLatin1(row.format) : QString());
        return list;
    }();
    return formats[size_t(index)];
}

}  // namespace

bool PropTextToNumber(const QString& text, double& out)
{
    const QChar* p = text.constData();
    int begin = 0;
    int end = text.size();
    while (begin < end && p[begin].isSpace()) ++begin;
    while (end > begin && p[end - 1].isSpace()) --end;

    // The shape: sign, digits with at most one ".", exponent.
    int i = begin;
    bool negative = false;
    if (i < end && (p[i] == QLatin1Char('+') || p[i] == QLatin1Char('-'))) {
        negative = p[i] == QLatin1Char('-');
        ++i;
    }
    const int start = i;
    int digits = 0;
    while (i < end && IsAsciiDigit(p[i])) ++i, ++digits;
    if (i < end && p[i] == QLatin1Char('.')) {
        ++i;
        while (i < end && IsAsciiDigit(p[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < end && (p[i] == QLatin1Char('e') || p[i] == QLatin1Char('E'))) {
        ++i;
        if (i < end && (p[i] == QLatin1Char('+') || p[i] == QLatin1Char('-'))) ++i;
        int exponentDigits = 0;
        while (i < end && IsAsciiDigit(p[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != end) return false;

    // Every character left is ASCII; from_chars ignores the locale.
    QVarLengthArray<char, 64> ascii(end - start);
    for (int k = start; k < end; ++k) ascii[k - start] = char(p[k].unicode());
    double value = 0;
    const char* last = ascii.data() + ascii.size();
    const std::from_chars_result r = std::from_chars(ascii.data(), last, value);
    // The caches hold floats and read 1e29 and above as no value: a number
    // is what they can hand out as one, so typing, statistics and every
    // reader count the same values.
    if (r.ec != std::errc() || r.ptr != last || !(std::fabs(value) < double(std::numeric_limits<float>::max())) ||
        !(std::fabs(float(value)) < kPropUndefinedFrom))
        return false;
    out = negative ? -value : value;
    return true;
}

namespace {

// The ISO row is a whole-text match: date, optional time after "T" or a
// blank, optional zone.  Qt's own ISO parsing takes any character between
// the date's fields ("2024.01.15").
bool IsIsoDateTimeText(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    return iso.match(text).hasMatch();
}

bool HasZone(const QString& text)
{
    int time = text.indexOf(QLatin1Char('T'));
    if (time < 0) time = text.indexOf(QLatin1Char(' '));
    if (time < 0) return false;
    const QStringRef rest = text.midRef(time);
    return rest.endsWith(QLatin1Char('Z')) || rest.contains(QLatin1Char('+')) || rest.contains(QLatin1Char('-'));
}

// Dates and times are built in UTC: a local midnight does not exist on the
// day some zones start summer time, and the values must not depend on the
// zone the program runs in.
QDateTime Utc(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

// A date of a two-digit-year row.  The year is read with its century
// (00-19 in 2000-2019, 20-99 in 1920-1999) so that February 29th of 2000
// exists; Qt alone reads 1900 + yy, which has none.  A year field that is
// not two digits is left to Qt and the century rule after it.
QDate CenturyDate(const QString& text, const QString& format)
{
    const bool yearFirst = format.startsWith(QLatin1String("yy"));
    const int at = yearFirst ? 0 : text.size() - 2;
    const int separator = yearFirst ? 2 : at - 1;
    const bool twoDigits = at >= 0 && text.size() >= 3 && IsAsciiDigit(text[at]) && IsAsciiDigit(text[at + 1]) &&
                           separator >= 0 && separator < text.size() && !IsAsciiDigit(text[separator]);
    if (!twoDigits) return QDate::fromString(text, format);
    const int yy = (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0');
    QString full = text;
    full.insert(at, yy < 20 ? QLatin1String("20") : QLatin1String("19"));
    QString fullFormat = format;
    fullFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QDate::fromString(full, fullFormat);
}

}  // namespace

int PropDateRowParse(int row, const QString& text, QDateTime& out)
{
    out = QDateTime();
    if (row < 1 || row > kPropDateRows) return DATE_KIND_NONE;
    const DateRow& r = kDateRows[row - 1];
    QDateTime t;
    if (!r.format) {
        if (!IsIsoDateTimeText(text)) return DATE_KIND_NONE;
        // Without a zone the text is taken as UTC, like every other row.
        t = QDateTime::fromString(HasZone(text) ? text : text + QLatin1Char('Z'), Qt::ISODate).toUTC();
    } else if (r.kind == DATE_KIND_TIME) {
        const QTime time = QTime::fromString(text, RowFormat(row - 1));
        if (time.isValid()) t = Utc(QDate(1900, 1, 1), time);
    } else if (r.kind == DATE_KIND_DATETIME) {
        // "<date>T<time>": the two halves on their own.
        const QString& format = RowFormat(row - 1);
        const int split = format.indexOf(QLatin1Char('T'));
        const int at = text.indexOf(QLatin1Char('T'));
        if (at < 0) return DATE_KIND_NONE;
        const QDate date = QDate::fromString(text.left(at), format.left(split));
        const QTime time = QTime::fromString(text.mid(at + 1), format.mid(split + 1));
        if (date.isValid() && time.isValid()) t = Utc(date, time);
    } else if (r.century) {
        const QDate date = CenturyDate(text, RowFormat(row - 1));
        if (date.isValid()) t = Utc(date, QTime(0, 0));
    } else {
        const QDate date = QDate::fromString(text, RowFormat(row - 1));
        if (date.isValid()) t = Utc(date, QTime(0, 0));
    }
    if (!t.isValid()) return DATE_KIND_NONE;
    if (r.century) {
        if (t.date().year() < 1000) t = t.addYears(1900);
        if (t.date().year() < 1920) t = t.addYears(100);
    }
    out = t;
    return r.kind;
}

int PropRecognizeDate(const QString& text, QDateTime& out)
{
    out = QDateTime();
    if (text.isEmpty() || !MayBeDate(text)) return DATE_KIND_NONE;
    for (int row = 1; row <= kPropDateRows; ++row) {
        const int kind = PropDateRowParse(row, text, out);
        if (kind != DATE_KIND_NONE) return kind;
    }
    return DATE_KIND_NONE;
}

int LevenshteinDistance(const QString& a, const QString& b) { return LevenshteinDistance(QStringView(a), QStringView(b)); }

namespace {

// Bit-parallel edit distance (Myers, Hyyro) for a pattern of at most 64 ASCII
// code units; text code units outside ASCII match nothing in it.
int BitParallelDistance(const QChar* pattern, int m, const QChar* text, int n)
{
    uint64_t peq[128] = {};
    for (int i = 0; i < m; ++i) peq[pattern[i].unicode()] |= uint64_t(1) << i;
    const uint64_t high = uint64_t(1) << (m - 1);
    uint64_t pv = ~uint64_t(0);
    uint64_t mv = 0;
    int score = m;
    for (int j = 0; j < n; ++j) {
        const ushort c = text[j].unicode();
        const uint64_t eq = c < 128 ? peq[c] : 0;
        const uint64_t xv = eq | mv;
        const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        uint64_t ph = mv | ~(xh | pv);
        uint64_t mh = pv & xh;
        if (ph & high)
            ++score;
        else if (mh & high)
            --score;
        ph = (ph << 1) | 1;  // the first row grows by one per column
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return score;
}

// Exact distance by diagonal transition (Ukkonen): the furthest cell each
// diagonal reaches with d edits, sliding along matches.  Texts that differ
// little cost little.  -1 once the work passes budget, left to the blocks.
int DiagonalDistance(const QChar* a, int la, const QChar* b, int lb, long long budget)
{
    constexpr int kUnreached = -(1 << 30);
    const int offset = la + 1;  // diagonal k = j - i lives at k + offset
    std::vector<int> prev(size_t(la + lb + 3), kUnreached);
    std::vector<int> cur(prev.size(), kUnreached);
    const int target = lb - la;
    long long work = 0;
    for (int d = 0;; ++d) {
        const int low = std::max(-d, -la);
        const int high = std::min(d, lb);
        for (int k = low; k <= high; ++k) {
            int i;
            if (d == 0) {
                i = 0;
            } else {
                i = kUnreached;
                if (prev[size_t(k + offset)] != kUnreached) i = prev[size_t(k + offset)] + 1;      // substitution
                if (prev[size_t(k - 1 + offset)] != kUnreached) i = std::max(i, prev[size_t(k - 1 + offset)]);  // insertion
                if (prev[size_t(k + 1 + offset)] != kUnreached) i = std::max(i, prev[size_t(k + 1 + offset)] + 1);  // deletion
                if (i == kUnreached) continue;
                i = std::min({i, la, lb - k});
            }
            if (i < 0 || i + k < 0) continue;
            const int from = i;
            while (i < la && i + k < lb && a[i] == b[i + k]) ++i;
            work += i - from + 1;
            cur[size_t(k + offset)] = i;
            if (k == target && i == la) return d;
        }
        if (work > budget) return -1;
        std::swap(prev, cur);
    }
}

// One 64-row block of Myers' bit-parallel edit distance with the carry of
// the block above (hin, -1, 0 or 1); returns the delta of the row marked
// by last, the block's last row that counts.
inline int AdvanceBlock(uint64_t& pv, uint64_t& mv, uint64_t eq, int hin, uint64_t last)
{
    const uint64_t hinNegative = hin < 0 ? 1 : 0;
    const uint64_t xv = eq | mv;
    eq |= hinNegative;
    const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
    uint64_t ph = mv | ~(xh | pv);
    uint64_t mh = pv & xh;
    int hout = 0;
    if (ph & last) hout = 1;
    if (mh & last) hout = -1;
    ph <<= 1;
    mh <<= 1;
    mh |= hinNegative;
    ph |= hin > 0 ? 1 : 0;
    pv = mh | ~(xv | ph);
    mv = ph & xv;
    return hout;
}

// Myers' bit-parallel edit distance over blocks of 64 pattern rows, any
// pattern length and any UTF-16 code unit: about la × lb / 64 word steps.
int BlockDistance(const QChar* a, int la, const QChar* b, int lb)
{
    const int blocks = (la + 63) / 64;
    // The pattern's distinct code units get a row of block masks each; code
    // units of the text that the pattern lacks match nothing.
    std::vector<int> asciiIndex(128, -1);
    QHash<ushort, int> otherIndex;
    std::vector<uint64_t> peq;
    auto indexOf = [&](ushort c) -> int {
        if (c < 128) return asciiIndex[c];
        return otherIndex.value(c, -1);
    };
    for (int i = 0; i < la; ++i) {
        const ushort c = a[i].unicode();
        int index = indexOf(c);
        if (index < 0) {
            index = int(peq.size() / size_t(blocks));
            if (c < 128)
                asciiIndex[c] = index;
            else
                otherIndex.insert(c, index);
            peq.resize(peq.size() + size_t(blocks), 0);
        }
        peq[size_t(index) * size_t(blocks) + size_t(i / 64)] |= uint64_t(1) << (i % 64);
    }
    const std::vector<uint64_t> none(size_t(blocks), 0);
    std::vector<uint64_t> pv(size_t(blocks), ~uint64_t(0));
    std::vector<uint64_t> mv(size_t(blocks), 0);
    const uint64_t high = uint64_t(1) << 63;
    const uint64_t lastRow = uint64_t(1) << ((la - 1) % 64);
    uint64_t* const pvs = pv.data();
    uint64_t* const mvs = mv.data();
    const int inner = blocks - 1;
    int score = la;
    for (int j = 0; j < lb; ++j) {
        const ushort c = b[j].unicode();
        const int index = c < 128 ? asciiIndex[c] : otherIndex.value(c, -1);
        const uint64_t* eq = index < 0 ? none.data() : &peq[size_t(index) * size_t(blocks)];
        int carry = 1;  // the first row grows by one per column
        for (int k = 0; k < inner; ++k) carry = AdvanceBlock(pvs[k], mvs[k], eq[k], carry, high);
        score += AdvanceBlock(pvs[inner], mvs[inner], eq[inner], carry, lastRow);
    }
    return score;
}

}  // namespace

int LevenshteinDistance(QStringView a, QStringView b)
{
    const QChar* pa = a.data();
    const QChar* pb = b.data();
    int la = int(a.size());
    int lb = int(b.size());
    // A common prefix or suffix does not change the distance.
    while (la > 0 && lb > 0 && *pa == *pb) ++pa, ++pb, --la, --lb;
    while (la > 0 && lb > 0 && pa[la - 1] == pb[lb - 1]) --la, --lb;
    if (la == 0) return lb;
    if (lb == 0) return la;

    if (la > lb) {
        std::swap(pa, pb);
        std::swap(la, lb);
    }
    if (la <= 64 && std::all_of(pa, pa + la, [](QChar c) { return c.unicode() < 128; }))
        return BitParallelDistance(pa, la, pb, lb);
    // Long texts: close ones by their few edits, the others by 64-row blocks;
    // the diagonal search gives up once it has cost a quarter of what the
// blocks would.
    const long long blockCost = (long long)((la + 63) / 64) * lb;
    const int close = DiagonalDistance(pa, la, pb, lb, blockCost / 4);
    if (close >= 0) return close;
    return BlockDistance(pa, la, pb, lb);
}

// The typing members of the property list.

int PropListClass::GetType(const QString& name, bool excludeFiltered)
{
    if (!m_state.contains(name)) return PROP_TYPE_UNKNOWN;
    if (g_builtinColumns.size() > 2 && name == g_builtinColumns[2]) {
        // The view times change all the time: write them and retype on every request.
        ObjectViewTimeToProp();
        m_type[name] = PROP_TYPE_UNKNOWN;
    }
    if (m_type.value(name, PROP_TYPE_UNKNOWN) < 0 || m_statsExcludeFiltered.value(name, false) != excludeFiltered)
        DetectType(name, excludeFiltered);
    return m_type.value(name, PROP_TYPE_UNKNOWN);
}

bool PropListClass::GetStats(const QString& name, PropStats& out, bool excludeFiltered)
{
    if (!m_state.contains(name)) return false;
    if (m_type.value(name, PROP_TYPE_UNKNOWN) < 0 || m_statsExcludeFiltered.value(name, false) != excludeFiltered)
        DetectType(name, excludeFiltered);
    auto it = m_stats.constFind(name);
    if (it == m_stats.constEnd()) return false;
    out = it.value();
    return true;
}

int PropListClass::CachedType(const QString& name) const
{
    if (!m_state.contains(name)) return PROP_TYPE_UNKNOWN;
    return m_type.value(name, PROP_TYPE_UNKNOWN);
}

void PropListClass::InvalidateType(const QString& name)
{
    auto it = m_type.find(name);
    if (it != m_type.end()) *it = PROP_TYPE_UNKNOWN;
}

void PropListClass::InvalidateAllTypes()
{
    for (auto it = m_type.begin(); it != m_type.end(); ++it) *it = PROP_TYPE_UNKNOWN;
}

const std::vector<float>* PropListClass::NumericCache(const QString& name) const
{
    auto it = m_numericCache.constFind(name);
    return it == m_numericCache.constEnd() ? nullptr : &*it;
}

const std::vector<QDateTime>* PropListClass::DateCache(const QString& name) const
{
    auto it = m_dateCache.constFind(name);
    return it == m_dateCache.constEnd() ? nullptr : &*it;
}

float PropListClass::NumericValue(const QString& name, int obj) const
{
    const std::vector<float>* cache = NumericCache(name);
    return cache && obj >= 0 && size_t(obj) < cache->size() ? (*cache)[size_t(obj)] : kPropNoValue;
}

QDateTime PropListClass::DateValue(const QString& name, int obj) const
{
    const std::vector<QDateTime>* cache = DateCache(name);
    return cache && obj >= 0 && size_t(obj) < cache->size() ? (*cache)[size_t(obj)] : QDateTime();
}

int PropListClass::NumericCacheSize(const QString& name) const
{
    const std::vector<float>* cache = NumericCache(name);
    return cache ? int(cache->size()) : 0;
}

int PropListClass::DateCacheSize(const QString& name) const
{
    const std::vector<QDateTime>* cache = DateCache(name);
    return cache ? int(cache->size()) : 0;
}

int PropListClass::DetectType(const QString& name, bool excludeFiltered)
{
    if (!m_state.contains(name)) return PROP_ALPHANUM;
    const int count = std::max(0, g_objCount);

    // One entry per object; null stands for the placeholder of an object that
    // is filtered out, deleted, hidden or without the property.
    std::vector<const QString*> entries(size_t(count), nullptr);
    PropStats stats;
    int F = 0, L = 0, D = 0, E = 0;
    for (int j = 0; j < count; ++j) {
        if (excludeFiltered && g_objFiltered && g_objFiltered[j]) {
            ++F;
            continue;
        }
        if ((g_objDeleted && g_objDeleted[j]) || (g_objHidden && g_objHidden[j])) continue;
        ++L;
        if (size_t(j) >= g_objAttribs.size()) {
            ++E;
            continue;
        }
        const QMap<QString, QString>& map = g_objAttribs[size_t(j)];
        auto it = map.constFind(name);
        if (it == map.constEnd()) {
            ++E;
            continue;
        }
        entries[size_t(j)] = &it.value();
        if (it.value().isEmpty())
            ++E;
        else
            ++D;
    }
    stats.total = L;
    stats.undefined = E;
    stats.defined = D;
    stats.filtered = F;

    // Only live, defined, non-empty values vote: placeholders never count against a type.
    std::vector<float> numbers(size_t(count), kPropNoValue);
    int n = 0;
    float sum = 0.0f;
    double wideSum = 0.0;  // for when the float sum of large values overflows
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    for (int j = 0; j < count; ++j) {
        const QString* entry = entries[size_t(j)];
        double value;
        if (!entry || !PropTextToNumber(*entry, value)) continue;
        const float f = float(value);
        numbers[size_t(j)] = f;
        ++n;
        sum += f;
        wideSum += double(f);
        low = std::min(low, f);
        high = std::max(high, f);
    }

    int type;
    if (n > D - n) {
        type = PROP_NUMERIC;
        stats.min = low;
        stats.max = high;
        stats.mean = std::isfinite(sum) ? sum / float(n) : float(wideSum / double(n));
        stats.valid = n;
        stats.invalid = D - n;
        m_dateCache.remove(name);
        m_numericCache[name] = std::move(numbers);
    } else {
        std::fill(numbers.begin(), numbers.end(), kPropNoValue);
        std::vector<std::pair<int, QDateTime>> found;
        int dates = 0, dateTimes = 0, times = 0;
        low = std::numeric_limits<float>::infinity();
        high = -std::numeric_limits<float>::infinity();
        QDateTime minDate = stats.minDate;
        QDateTime maxDate = stats.maxDate;
        for (int j = 0; j < count; ++j) {
            const QString* entry = entries[size_t(j)];
            if (!entry) continue;
            QDateTime t;
            const int kind = PropRecognizeDate(*entry, t);
            if (kind == DATE_KIND_NONE) continue;
            if (kind == DATE_KIND_DATE) ++dates;
            else if (kind == DATE_KIND_DATETIME) ++dateTimes;
            else ++times;
            const float ms = float(t.toMSecsSinceEpoch());
            numbers[size_t(j)] = ms;
            low = std::min(low, ms);
            high = std::max(high, ms);
            if (t < minDate) minDate = t;
            if (t > maxDate) maxDate = t;
            found.emplace_back(j, t);
        }
        const int d = int(found.size());
        if (d > D - d) {
            if (dateTimes > dates && dateTimes > times)
                type = PROP_DATETIME;
            else if (dates > times)
                type = PROP_DATES;
            else
                type = PROP_TIME;
            std::vector<QDateTime> dateCache(static_cast<size_t>(count));
            for (auto& entry : found) dateCache[size_t(entry.first)] = std::move(entry.second);
            stats.min = low;
            stats.max = high;
            stats.minDate = minDate;
            stats.maxDate = maxDate;
            stats.valid = d;
            stats.invalid = D - d;
            m_dateCache[name] = std::move(dateCache);
            m_numericCache[name] = std::move(numbers);
        } else {
            type = DetectAlphanum(name, entries, stats);
        }
    }

    stats.type = type;
    m_type[name] = type;
    m_stats[name] = stats;
    m_statsExcludeFiltered[name] = excludeFiltered;
    return type;
}

int PropListClass::DetectAlphanum(const QString& name, const std::vector<const QString*>& entries, PropStats& stats)
{
    // Equal texts share a position, so the distinct texts are ordered and
    // measured once each; the entries then take their text's position.
    QHash<QStringView, int> distinctIndex;
    std::vector<QStringView> distinct;
    std::vector<int> occurrences;
    std::vector<int> textOf(entries.size(), -1);
    for (size_t j = 0; j < entries.size(); ++j) {
        const QString* entry = entries[j];
        if (!entry) continue;
        auto it = distinctIndex.find(QStringView(*entry));
        if (it == distinctIndex.end()) {
            it = distinctIndex.insert(QStringView(*entry), int(distinct.size()));
            distinct.push_back(QStringView(*entry));
            occurrences.push_back(0);
        }
        ++occurrences[size_t(*it)];
        textOf[j] = *it;
    }

    std::vector<int> order(distinct.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
    std::sort(order.begin(), order.end(),
              [&distinct](int a, int b) { return distinct[size_t(a)] < distinct[size_t(b)]; });

    // Positions: cumulated edit distances between neighbours in text order.
    // The very first entry's 0 does not move min and max; its repeats do.
    std::vector<float> distinctPosition(distinct.size(), 0.0f);
    int position = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const int text = order[k];
        if (k > 0) {
            position += LevenshteinDistance(distinct[size_t(text)], distinct[size_t(order[k - 1])]);
        }
        distinctPosition[size_t(text)] = float(position);
        if (k > 0 || occurrences[size_t(text)] > 1) {
            stats.min = std::min(stats.min, float(position));
            stats.max = std::max(stats.max, float(position));
        }
    }
    if (!order.empty()) {
        const QString first = distinct[size_t(order.front())].toString();
        const QString last = distinct[size_t(order.back())].toString();
        if (first < stats.minText) stats.minText = first;
        if (last > stats.maxText) stats.maxText = last;
    }

    std::vector<float> positions(entries.size(), kPropNoValue);
    for (size_t j = 0; j < entries.size(); ++j)
        if (textOf[j] >= 0) positions[j] = distinctPosition[size_t(textOf[j])];

    stats.valid = stats.defined;
    stats.invalid = 0;
    m_dateCache.remove(name);
    m_numericCache[name] = std::move(positions);
    return PROP_ALPHANUM;
}
