// Grouping the objects by chosen properties with k-means++: every object
// becomes a point with one standardised coordinate per property, and its
// group number goes into " KmeanP", by which the objects are regrouped.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// The point matrix before standardising: one row per object of the table,
// one column per name.  Rows of deleted and hidden objects stay 0; a numeric
// value is v / (max - min) (-1 without one), a date its milliseconds / the
// date range (0 without one), a text its place in the sorted texts measured
// in edits from its neighbour.  The properties are typed with or without the
// filtered objects as excludeFiltered says.
std::vector<std::vector<float>> PropListKmeansPoints(const QStringList& names, bool excludeFiltered);

// Standardises each column in place (z-scores over every row, population
// deviation); a column whose deviation is exactly 0 stays as it is.  The
// column count is the length of the first row.
void ZScoreNormalize(std::vector<std::vector<float>>& rows);

// Asks for the number of groups, classifies every live object (filtered ones
// included), writes " KmeanP" and regroups by it; nothing for no names or an
// empty table.
void PropListKmeans(const QStringList& names, bool excludeFiltered);
