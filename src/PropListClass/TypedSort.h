// Ordering value texts by their majority class: numbers, date kinds or text,
// with natural text order as the fallback.  Input: value text -> payload
// (an object or group index), in QMultiMap order.  Results are PropType codes.
#pragma once

#include <vector>

#include <QDateTime>
#include <QMultiMap>
#include <QString>

// 1 numbers, 2 dates, 0 text; order receives every payload: the winning class
// sorted, then the others.  Ties go to numbers.
int SortTypedValues(const QMultiMap<QString, int>& values, std::vector<int>& order);

// 0 .. 4; order receives the payloads of the winning class sorted, rest the
// others class by class, and numbers, dates or texts the sorted axis values of
// the winning class, parallel to order.
int SortTypedValuesAxis(const QMultiMap<QString, int>& values, std::vector<int>& order, std::vector<int>& rest,
                        std::vector<double>& numbers, std::vector<QDateTime>& dates, std::vector<QString>& texts);

// Natural text order: digit runs compare by value, then the shorter run
// first; other characters by UTF-16 code unit.  -1, 0 or 1.
int NaturalCompare(const QString& a, const QString& b);

// A (text, payload) entry and its comparison for sorting arrays of them.
struct NaturalEntry {
    QString text;
    int payload;
};
int NaturalCompareEntries(const NaturalEntry& a, const NaturalEntry& b);
