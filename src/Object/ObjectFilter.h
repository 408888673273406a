// Filter rules on object properties.
#pragma once

#include <vector>

#include <QDateTime>
#include <QString>

// One rule of the object filter: a text pattern (kind 0), a numeric range
// (kind 1) or a date range (kind 2).
struct FilterRule {
    int kind = 0;
    int number = -1;          // the editor's label "r%d: ", named "r%d" in the expression; -1: its position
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

// Sets the filtered flags of the objects that are neither deleted nor hidden
// from the rules (an invalid text pattern in the vector becomes ".*"); the
// number of them that failed.  No rules: every flag is cleared.
int ObjectApplyFilters(std::vector<FilterRule>& rules, const QString& expression);

// The filter expression: the formula language, with "and", "or" and "not"
// standing for "&&", "||" and "!" and "r" followed by N for the result of
// rule N (the rule numbered N, or else a rule numbered -1 at position N).
// True when every reference names a rule and the text parses.
bool FilterCheckExpression(const QString& expression, const std::vector<FilterRule>& rules);
// The expression's value for the object, truncated toward zero (NaN gives 1,
// values beyond the int range the nearest int); results[r][obj] holds the
// result 0 or 1 of rule r.
int FilterEvalExpression(const QString& expression, const std::vector<FilterRule>& rules,
                         const std::vector<std::vector<unsigned char>>& results, int obj);
