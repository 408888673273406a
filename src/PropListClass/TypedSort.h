// Ordering value texts by their majority class.
#pragma once

#include <vector>

#include <QMultiMap>
#include <QString>

// Orders the payloads by typed value; returns the winning class (1 numbers,
// 2 dates, 0 texts).
int SortTypedValues(const QMultiMap<QString, int>& values, std::vector<int>& order);
