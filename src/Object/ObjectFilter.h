// Filter rules on object properties.
#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

// One rule of the object filter: a text pattern (kind 0), a numeric range
// (kind 1) or a date range (kind 2).
struct FilterRule {
    int kind = 0;
    int number = -1;          // the editor's label "r%d: "; the engine does not read it
    QString property;
    int passUndefined = 0;    // result when the object does not define the property
    int passInvalid = 0;      // result for a value that is no number / no date
    float min = 0;            // inclusive bounds of a numeric rule
    float max = 0;
    QString reserved1;        // always empty; copied and journalled with the rule
    QString reserved2;
    QString pattern;          // regular-expression fragment of a text rule
    QDateTime from;           // inclusive bounds of a date rule
    QDateTime to;

    FilterRule() = default;
    FilterRule(int number, const QString& property, int passUndefined, int passInvalid, const QString& pattern);
    FilterRule(int number, const QString& property, int passUndefined, int passInvalid, float min, float max);
    FilterRule(int number, const QString& property, int passUndefined, int passInvalid, const QDateTime& from,
               const QDateTime& to);

    // Turn the rule into one of that kind; the number is kept.
    void SetText(const QString& property, int passUndefined, int passInvalid, const QString& pattern);
    void SetRange(const QString& property, int passUndefined, int passInvalid, float min, float max);
    void SetDates(const QString& property, int passUndefined, int passInvalid, const QDateTime& from,
                  const QDateTime& to);
    void SetMinMax(float min, float max);
};

extern std::vector<FilterRule> g_filters;  // the active rules
extern QString g_filterExpression;         // empty: an object must pass every rule

// Sets the filtered flags from the rules (an invalid text pattern in the
// vector becomes ".*"); the number of live objects that failed.
int ObjectApplyFilters(std::vector<FilterRule>& rules, const QString& expression);
