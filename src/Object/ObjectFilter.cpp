#include "Object/ObjectFilter.h"

std::vector<FilterRule> g_filters;
QString g_filterExpression;

FilterRule::FilterRule(int number_, const QString& property_, int passUndefined_, int passInvalid_,
                       const QString& pattern_)
    : kind(0), number(number_), property(property_), passUndefined(passUndefined_), passInvalid(passInvalid_),
      pattern(pattern_)
{
}

FilterRule::FilterRule(int number_, const QString& property_, int passUndefined_, int passInvalid_, float min_,
                       float max_)
    : kind(1), number(number_), property(property_), passUndefined(passUndefined_), passInvalid(passInvalid_),
      min(min_), max(max_)
{
}

FilterRule::FilterRule(int number_, const QString& property_, int passUndefined_, int passInvalid_,
                       const QDateTime& from_, const QDateTime& to_)
    : kind(2), number(number_), property(property_), passUndefined(passUndefined_), passInvalid(passInvalid_),
      from(from_), to(to_)
{
}

void FilterRule::SetText(const QString& property_, int passUndefined_, int passInvalid_, const QString& pattern_)
{
    kind = 0;
    property = property_;
    passUndefined = passUndefined_;
    passInvalid = passInvalid_;
    pattern = pattern_;
    min = max = 0;
    from = to = QDateTime();
}

void FilterRule::SetRange(const QString& property_, int passUndefined_, int passInvalid_, float min_, float max_)
{
    kind = 1;
    property = property_;
    passUndefined = passUndefined_;
    passInvalid = passInvalid_;
    min = min_;
    max = max_;
    from = to = QDateTime();
}

void FilterRule::SetDates(const QString& property_, int passUndefined_, int passInvalid_, const QDateTime& from_,
                          const QDateTime& to_)
{
    kind = 2;
    property = property_;
    passUndefined = passUndefined_;
    passInvalid = passInvalid_;
    min = max = 0;
    from = from_;
    to = to_;
}

void FilterRule::SetMinMax(float min_, float max_)
{
    min = min_;
    max = max_;
}
