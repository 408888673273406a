// Filter rule records: each constructor and setter gives a rule of its kind
// and the setters keep the editor's number.
#include <gtest/gtest.h>

#include "Object/ObjectFilter.h"

TEST(FilterRule, ConstructorsAndSettersGiveRulesOfTheirKind)
{
    const QDateTime from(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
    const QDateTime to(QDate(2021, 5, 6), QTime(7, 8), Qt::UTC);

    const FilterRule none;
    EXPECT_EQ(none.number, -1);
    EXPECT_TRUE(none.property.isEmpty());

    const FilterRule text(2, "P", 1, 0, "ab");
    EXPECT_EQ(text.kind, 0);
    EXPECT_EQ(text.number, 2);
    EXPECT_EQ(text.pattern, "ab");
    EXPECT_EQ(text.passUndefined, 1);
    EXPECT_EQ(text.min, 0.0f);

    const FilterRule range(3, "N", 0, 1, 1.5f, 4.0f);
    EXPECT_EQ(range.kind, 1);
    EXPECT_EQ(range.passInvalid, 1);
    EXPECT_EQ(range.max, 4.0f);

    const FilterRule dates(4, "D", 0, 0, from, to);
    EXPECT_EQ(dates.kind, 2);
    EXPECT_EQ(dates.from, from);
    EXPECT_EQ(dates.to, to);

    FilterRule rule = range;  // copies every field
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.min, 1.5f);

    rule.SetText("T", 1, 1, "x.*");
    EXPECT_EQ(rule.kind, 0);
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.property, "T");
    EXPECT_EQ(rule.min, 0.0f);
    EXPECT_EQ(rule.max, 0.0f);

    rule.SetDates("D", 0, 1, from, to);
    EXPECT_EQ(rule.kind, 2);
    EXPECT_EQ(rule.number, 3);
    EXPECT_EQ(rule.to, to);
    EXPECT_EQ(rule.max, 0.0f);

    rule.SetRange("N", 1, 0, -2.0f, 9.0f);
    EXPECT_EQ(rule.kind, 1);
    EXPECT_EQ(rule.number, 3);
    EXPECT_TRUE(rule.from.isNull());
    EXPECT_EQ(rule.min, -2.0f);

    rule.SetMinMax(0.5f, 0.75f);
    EXPECT_EQ(rule.kind, 1);
    EXPECT_EQ(rule.property, "N");
    EXPECT_EQ(rule.min, 0.5f);
    EXPECT_EQ(rule.max, 0.75f);
}
