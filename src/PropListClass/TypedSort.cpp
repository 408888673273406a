/*
 * Puts the payloads of a text-keyed multimap in an order chosen by what most keys parse as. Each
 * key is tried as a number first, then as a date, and otherwise counts as text. The largest class
 * is sorted first and decides the returned type. SortTypedValues appends the other classes after
 * it. SortTypedValuesAxis also splits dates into date-times, dates and times, returns the sorted
 * axis values of the winning class, and puts the remaining payloads in rest. Texts fall back to a
 * natural order in which digit runs compare by value.
 */
#include "PropListClass/TypedSort.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "PropListClass/PropTypes.h"

namespace {

// Keys that compare equal under the locale stay in insertion order, because std::multimap keeps
// equal keys that way.
struct LocaleLess {
    bool operator()(const QString& a, const QString& b) const { return QString::localeAwareCompare(a, b) < 0; }
};

// Every entry in natural text order; a stable sort keeps equal texts in input order.
std::vector<NaturalEntry> NaturalOrder(const QMultiMap<QString, int>& values)
{
    std::vector<NaturalEntry> entries;
    entries.reserve(size_t(values.size()));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) entries.push_back({it.key(), it.value()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NaturalEntry& a, const NaturalEntry& b) { return NaturalCompareEntries(a, b) < 0; });
    return entries;
}

// std::multimap keeps equal keys in insertion order.
template <typename Map>
void AppendPayloads(const Map& map, std::vector<int>& out)
{
    for (const auto& entry : map) out.push_back(entry.second);
}

inline bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

}  // namespace

int SortTypedValues(const QMultiMap<QString, int>& values, std::vector<int>& order)
{
    order.clear();
    // A key that parses as a number never reaches the date test here, so an eight-digit key such
    // as "20240115" counts as a number.
    std::multimap<double, int> numbers;
    std::multimap<QDateTime, int> dates;
    std::multimap<QString, int, LocaleLess> texts;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        double number;
        QDateTime date;
        if (PropTextToNumber(it.key(), number))
            numbers.emplace(number, it.value());
        else if (PropRecognizeDate(it.key(), date) != DATE_KIND_NONE)
            dates.emplace(date, it.value());
        else
            texts.emplace(it.key(), it.value());
    }
    const size_t nN = numbers.size(), nD = dates.size(), nT = texts.size();
    order.reserve(size_t(values.size()));

    // Numbers win ties against dates and texts, and dates win ties against texts. For example,
    // counts of 3 numbers, 3 dates and 2 texts give PROP_NUMERIC. The losing classes follow in
    // their own sorted order.
    if (nN >= nD && nN >= nT) {
        AppendPayloads(numbers, order);
        AppendPayloads(dates, order);
        AppendPayloads(texts, order);
        return PROP_NUMERIC;
    }
    if (nD >= nN && nD >= nT) {
        // Dates again, numbers not tried first: eight digits may be a date.
        std::multimap<QDateTime, int> allDates;
        std::vector<int> others;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            QDateTime date;
            if (PropRecognizeDate(it.key(), date) != DATE_KIND_NONE)
                allDates.emplace(date, it.value());
            else
                others.push_back(it.value());
        }
        // Keys that are not dates keep the input map's key order after the sorted dates.
        // Date-times and times count as dates here, and the result is still PROP_DATES.
        AppendPayloads(allDates, order);
        order.insert(order.end(), others.begin(), others.end());
        return PROP_DATES;
    }
    // Reached only when texts outnumber both numbers and dates.
    for (const NaturalEntry& entry : NaturalOrder(values)) order.push_back(entry.payload);
    return PROP_ALPHANUM;
}

int SortTypedValuesAxis(const QMultiMap<QString, int>& values, std::vector<int>& order, std::vector<int>& rest,
                        std::vector<double>& numbers, std::vector<QDateTime>& dates, std::vector<QString>& texts)
{
    order.clear();
    rest.clear();
    numbers.clear();
    dates.clear();
    texts.clear();

    std::multimap<double, int> numberMap;
    std::multimap<QDateTime, int> dateTimeMap;
    std::multimap<QDate, int> dateMap;
    std::multimap<QTime, int> timeMap;
    std::multimap<QString, int> textMap;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        double number;
        QDateTime t;
        if (PropTextToNumber(it.key(), number)) {
            numberMap.emplace(number, it.value());
            continue;
        }
        switch (PropRecognizeDate(it.key(), t)) {
        case DATE_KIND_DATE: dateMap.emplace(t.date(), it.value()); break;
        case DATE_KIND_DATETIME: dateTimeMap.emplace(t, it.value()); break;
        case DATE_KIND_TIME: timeMap.emplace(t.time(), it.value()); break;
        default: textMap.emplace(it.key(), it.value()); break;
        }
    }

    // Classes in tie order: numbers, date-times, dates, times; texts last.
    enum { Numbers, DateTimes, Dates, Times, Texts };
    const size_t counts[5] = {numberMap.size(), dateTimeMap.size(), dateMap.size(), timeMap.size(), textMap.size()};
    int winner = Texts;
    // The first class in tie order whose count is at least every other count wins. Texts win only
    // when none does. For example, counts {2, 2, 0, 0, 3} leave no class at least 3, so texts win.
    for (int c = Numbers; c <= Times && winner == Texts; ++c) {
        bool atLeastAll = true;
        for (int o = Numbers; o <= Texts; ++o)
            if (o != c && counts[c] < counts[o]) atLeastAll = false;
        if (atLeastAll) winner = c;
    }

    if (winner == Texts) {
        for (NaturalEntry& entry : NaturalOrder(values)) {
            order.push_back(entry.payload);
            texts.push_back(std::move(entry.text));
        }
        return PROP_ALPHANUM;
    }

    // rest gathers each losing class in its own sorted order: numbers, date-times, dates, times,
    // then texts. order and the axis vector of the winner match index by index.
    if (winner != Numbers) AppendPayloads(numberMap, rest);
    if (winner != DateTimes) AppendPayloads(dateTimeMap, rest);
    if (winner != Dates) AppendPayloads(dateMap, rest);
    if (winner != Times) AppendPayloads(timeMap, rest);
    AppendPayloads(textMap, rest);

    switch (winner) {
    case Numbers:
        for (const auto& e : numberMap) {
            numbers.push_back(e.first);
            order.push_back(e.second);
        }
        return PROP_NUMERIC;
    case DateTimes:
        for (const auto& e : dateTimeMap) {
            dates.push_back(e.first);
            order.push_back(e.second);
        }
        return PROP_DATETIME;
    case Dates:
        for (const auto& e : dateMap) {
            // A plain date becomes local midnight of that day, unlike PropRecognizeDate's UTC
            // values.
            dates.push_back(QDateTime(e.first, QTime(0, 0), Qt::LocalTime));
            order.push_back(e.second);
        }
        return PROP_DATES;
    default:
        for (const auto& e : timeMap) {
            dates.push_back(QDateTime(QDate(), e.first));  // the time of day alone
            order.push_back(e.second);
        }
        return PROP_TIME;
    }
}

// Compares non-digits by UTF-16 code unit and digit runs by value. So "a9" sorts before "a10".
// Equal values then compare by run length, which puts "7" before "007".
int NaturalCompare(const QString& a, const QString& b)
{
    const int la = a.size();
    const int lb = b.size();
    // An empty b is less than any non-empty a and equal to an empty a. An empty a with a non-empty
    // b skips the loop and returns -1.
    if (lb == 0) return la > 0 ? 1 : 0;
    int i = 0, j = 0;
    while (i < la) {
        const QChar x = a[i];
        const QChar y = b[j];
        if (!IsDigit(x) || !IsDigit(y)) {
            if (x < y) return -1;
            if (x > y) return 1;
            ++i;
            ++j;
        } else {
            // Runs longer than 19 digits wrap; they still compare without fault.
            uint64_t va = 0, vb = 0;
            int ka = 0, kb = 0;
            while (i + ka < la && IsDigit(a[i + ka])) va = va * 10u + uint64_t(a[i + ka].unicode() - '0'), ++ka;
            while (j + kb < lb && IsDigit(b[j + kb])) vb = vb * 10u + uint64_t(b[j + kb].unicode() - '0'), ++kb;
            if (va < vb) return -1;
            if (va > vb) return 1;
            if (ka < kb) return -1;
            if (ka > kb) return 1;
            i += ka;
            j += kb;
        }
        // Once b is used up, a is greater if it still has characters left, and equal otherwise.
        if (j >= lb) return i < la ? 1 : 0;
    }
    // a ran out while b still has characters, so a is the shorter and sorts first.
    return -1;
}

int NaturalCompareEntries(const NaturalEntry& a, const NaturalEntry& b) { return NaturalCompare(a.text, b.text); }
