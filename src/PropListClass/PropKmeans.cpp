/*
 * Builds one point per object from the chosen property columns, standardises each column, clusters
 * the points with KmeansPlusPlus and stores each live shown object's group number as a property.
 * PropListKmeansPoints turns numbers, dates and texts into floats, ZScoreNormalize puts the
 * columns on one scale, and PropListKmeans asks for the group count, then writes the result as a
 * single undo step.
 */
#include "PropListClass/PropKmeans.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>

#include "Kmeans/Kmeans.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"

namespace {

// Name of the property that receives the group numbers; every run overwrites it.
const QString kResult = QStringLiteral(" KmeanP");

// Texts in sorted order (an undefined value as the empty text, equal texts
// in object order); each place is the last one's, truncated, plus the edits
// from the last text, or plus 1 after an object without the value.
void TextColumn(const QString& name, const std::vector<int>& live, std::vector<std::vector<float>>& rows, size_t c)
{
    struct Entry {
        QString text;
        int obj;
        bool defined;
    };
    std::vector<Entry> entries;
    entries.reserve(live.size());
    for (int obj : live) {
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(name);
        entries.push_back(it == props.cend() ? Entry{QString(), obj, false} : Entry{it.value(), obj, true});
    }
    // The sort is stable, so objects with equal text keep their object order. An undefined value
    // sorts as the empty text.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.text < b.text; });
    float place = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            const Entry& last = entries[i - 1];
            const float p = std::trunc(place);
            // Example: sorted texts undefined, "ab", "ac" get places 0, 1 (plus 1 after an
            // undefined value) and 2 (the edit distance from "ab" to "ac" is 1).
            place = last.defined ? p + float(LevenshteinDistance(entries[i].text, last.text)) : p + 1;
        }
        rows[size_t(entries[i].obj)][c] = place;
    }
}

}  // namespace

std::vector<std::vector<float>> PropListKmeansPoints(const QStringList& names, bool excludeFiltered)
{
    const std::vector<int> live = ObjectsLiveShown();
    // One row per object slot, so a row's index is its object number. Objects that are not live
    // and shown keep all-zero rows.
    std::vector<std::vector<float>> rows(size_t(std::max(g_objCount, 0)), std::vector<float>(size_t(names.size()), 0));
    for (int c = 0; c < names.size(); ++c) {
        const QString& name = names[c];
        const size_t column = size_t(c);
        // GetType writes the view times into " FocusTime" first.
        const int type = g_propList.IsRegistered(name) ? g_propList.GetType(name, excludeFiltered) : PROP_ALPHANUM;
        PropStats stats;
        if (type == PROP_NUMERIC && g_propList.GetStats(name, stats, excludeFiltered)) {
            float range = stats.max - stats.min;
            // A constant column would divide by zero, so its range becomes 1. With min 2 and max
            // 10, the range is 8 and a value of 6 maps to 0.75.
            if (range == 0) range = 1;
            for (int obj : live) {
                const float v = g_propList.NumericValue(name, obj);
                // A missing value (kPropNoValue or above) becomes -1.
                rows[size_t(obj)][column] = v < kPropNoValue ? v / range : -1;
            }
        } else if (type >= PROP_DATES && type <= PROP_TIME && g_propList.GetStats(name, stats, excludeFiltered)) {
            float range = float(stats.maxDate.toMSecsSinceEpoch() - stats.minDate.toMSecsSinceEpoch());
            if (range == 0) range = 1;
            for (int obj : live) {
                const QDateTime t = g_propList.DateValue(name, obj);
                // An invalid date becomes 0. Types not handled by any branch leave the column at
                // 0.
                rows[size_t(obj)][column] = t.isValid() ? float(t.toMSecsSinceEpoch()) / range : 0;
            }
        } else if (type == PROP_ALPHANUM) {
            TextColumn(name, live, rows, column);
        }
    }
    return rows;
}

// Standardises each column in place over every row, using the population standard deviation.
// Example: values 1 and 3 give a mean of 2 and an sd of 1, so they become -1 and 1.
void ZScoreNormalize(std::vector<std::vector<float>>& rows)
{
    if (rows.empty()) return;
    const size_t d = rows[0].size();
    const double count = double(rows.size());
    for (size_t j = 0; j < d; ++j) {
        double sum = 0;
        for (const auto& row : rows)
            if (j < row.size()) sum += row[j];
        const double mean = sum / count;
        double squares = 0;
        for (const auto& row : rows) {
            const double x = (j < row.size() ? row[j] : 0) - mean;
            squares += x * x;
        }
        const float sd = float(std::sqrt(squares / count));
        if (sd == 0) continue;  // NaN is not 0: such a column is standardised too
        for (auto& row : rows)
            if (j < row.size()) row[j] = float((row[j] - mean) / sd);
    }
}

void PropListKmeans(const QStringList& names, bool excludeFiltered)
{
    const int n = g_objCount;
    if (names.isEmpty() || n <= 0) return;
    std::vector<std::vector<float>> rows = PropListKmeansPoints(names, excludeFiltered);

    // The offered group count is a tenth of the object count. With 25 objects the default is 2.
    const QString offered = QString::number(n / 10);
    DebugTrace(__FILE__, "KmeanProp", __LINE__, "%d %s\n", n / 10, offered.toUtf8().constData());
    QString answer;
    MainTextInput(answer, QCoreApplication::translate("", "Number of Groups?"), QString(), offered);
    bool ok = false;
    int k = answer.trimmed().toInt(&ok);
    // Input that does not parse falls back to the same default.
    if (!ok) k = n / 10;
    // Never more groups than points: a typed number sizes the centres.
    k = std::clamp(k, 1, n);

    ZScoreNormalize(rows);
    const size_t d = size_t(names.size());
    std::vector<float> points;
    points.reserve(size_t(n) * d);
    // Flattens the rows in row order into n times d floats, the layout handed to KmeansPlusPlus.
    for (const auto& row : rows) points.insert(points.end(), row.begin(), row.end());
    std::vector<int> group(size_t(n), 0);
    KmeansPlusPlus(n, k, int(d), points.data(), 2, nullptr, group.data());

    const UndoToolRun run(QCoreApplication::translate("", "Kmean"));
    // Only live shown objects receive a group, so the zero rows of other objects get no label.
    for (int obj : ObjectsLiveShown()) ObjectSetAttribforLoop(obj, kResult, QString::number(group[size_t(obj)]), true, true);
    PropListAdd(kResult, true);
    ObjectRecluster(kResult, 5);
}
