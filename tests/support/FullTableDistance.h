// The plain edit distance over the whole (|a| + 1) x (|b| + 1) table: the
// tests' reference for LevenshteinDistance and the benchmarks' baseline.
#pragma once

#include <algorithm>
#include <vector>

#include <QString>

inline int FullTableDistance(const QString& a, const QString& b)
{
    std::vector<int> row(size_t(b.size() + 1));
    for (int j = 0; j <= b.size(); ++j) row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}
