// Typed value sorting: the majority class decides the order, ties favour
// numbers, natural text order is the fallback.
#include <gtest/gtest.h>

#include "PropListClass/PropTypes.h"
#include "PropListClass/TypedSort.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The payload of each text is its position in the list.
struct Input {
    // The input texts in their given order; a payload indexes into this list.
    QStringList texts;
    // Maps each text to its payload. It is a multimap, so equal texts keep separate payloads. This
    // is what the sort functions are given.
    QMultiMap<QString, int> values;
    explicit Input(const QStringList& list) : texts(list)
    {
        // Payload i is the position of the text. A sorted payload vector can then be turned back
        // into texts with Texts.
        for (int i = 0; i < list.size(); ++i) values.insert(list[i], i);
    }
    // Maps payloads back to texts. Every payload must be a valid index, so the seeded 99 has to be
    // replaced by the call under test.
    QStringList Texts(const std::vector<int>& payloads) const
    {
        QStringList out;
        for (int p : payloads) out << texts[p];
        return out;
    }
};

// Builds a local-time date-time, midnight by default. For example, Local(2023, 12, 31) is the
// value expected for "2023-12-31".
QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

}  // namespace

// Each case gives the class that wins and the full order: first the winners sorted by value, then
// the remaining values. In the tie case, the two dates come after the numbers and before "x".
TEST(SortTypedValues, MajorityClassDecides)
{
    const struct {
        const char* what;
        QStringList values;
        int result;
        QStringList order;
    } cases[] = {
        {"numbers win", {"10", "9", "abc"}, PROP_NUMERIC, {"9", "10", "abc"}},
        {"dates win", {"2024-01-15", "2023-12-31", "42"}, PROP_DATES, {"2023-12-31", "2024-01-15", "42"}},
        {"a tie of numbers and dates goes to numbers",
         {"5", "2024-01-15", "1", "2023-01-01", "x"}, PROP_NUMERIC, {"1", "5", "2023-01-01", "2024-01-15", "x"}},
        {"texts win in natural order", {"file10", "file9", "File1"}, PROP_ALPHANUM, {"File1", "file9", "file10"}},
        {"empty input", {}, PROP_NUMERIC, {}},
        {"when dates win eight digits are a date",
         {"2024-01-15", "2023-06-01", "20240110", "x"}, PROP_DATES, {"2023-06-01", "20240110", "2024-01-15", "x"}},
        {"the trailing texts", {"3", "1", "2", "b", "a"}, PROP_NUMERIC, {"1", "2", "3", "a", "b"}},
        {"equal numbers keep the input order", {"1.0", "1", "01"}, PROP_NUMERIC, {"01", "1", "1.0"}},
        {"dates of every kind mixed",
         {"10:30:00", "2024-01-15T10:00:00", "1999-01-01", "q"}, PROP_DATES,
         {"10:30:00", "1999-01-01", "2024-01-15T10:00:00", "q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Input in(c.values);
        // The vector is seeded with a junk payload, so a call that appended instead of replacing
        // would fail the order check.
        std::vector<int> order = {99};
        // The returned value is the constant of the winning class, and PROP_NUMERIC is returned
        // for empty input.
        EXPECT_EQ(SortTypedValues(in.values, order), c.result);
        EXPECT_EQ(in.Texts(order), c.order);
    }
}

// In the axis variant, order holds only the winners and rest holds the others. Only the axis
// vector of the winning class is filled, with one value per winner in sorted order.
TEST(SortTypedValuesAxis, WinnerOrderRestAndAxisValues)
{
    const struct {
        const char* what;
        QStringList values;
        int result;
        QStringList order, rest;
        std::vector<double> numbers;
        std::vector<QDateTime> dates;
        QStringList texts;
    } cases[] = {
        {"numbers win", {"10", "9", "abc"}, PROP_NUMERIC, {"9", "10"}, {"abc"}, {9, 10}, {}, {}},
        {"dates win", {"2024-01-15", "2023-12-31", "42"}, PROP_DATES, {"2023-12-31", "2024-01-15"}, {"42"}, {},
         {Local(2023, 12, 31), Local(2024, 1, 15)}, {}},
        {"a tie of numbers and dates goes to numbers", {"5", "2024-01-15", "1", "2023-01-01"}, PROP_NUMERIC,
         {"1", "5"}, {"2023-01-01", "2024-01-15"}, {1, 5}, {}, {}},
        {"texts win", {"file10", "file9", "File1"}, PROP_ALPHANUM, {"File1", "file9", "file10"}, {}, {}, {},
         {"File1", "file9", "file10"}},
        {"empty input", {}, PROP_NUMERIC, {}, {}, {}, {}, {}},
        {"date-times win", {"2024-01-15T10:00:00", "2024-01-14T09:00:00", "5"}, PROP_DATETIME,
         {"2024-01-14T09:00:00", "2024-01-15T10:00:00"}, {"5"}, {},
         {Local(2024, 1, 14, 9), Local(2024, 1, 15, 10)}, {}},
        {"a tie of date-times and dates goes to date-times", {"2024-01-15T10:00:00", "2024-01-15"}, PROP_DATETIME,
         {"2024-01-15T10:00:00"}, {"2024-01-15"}, {}, {Local(2024, 1, 15, 10)}, {}},
        {"the losers class by class", {"1", "2", "3", "zz", "10:30:00", "2024-01-15", "2024-01-15T10:00:00", "aa"},
         PROP_NUMERIC, {"1", "2", "3"}, {"2024-01-15T10:00:00", "2024-01-15", "10:30:00", "aa", "zz"}, {1, 2, 3},
         {}, {}},
        {"one text and nothing else", {"a"}, PROP_ALPHANUM, {"a"}, {}, {}, {}, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Input in(c.values);
        // Every output vector starts with junk. An expected empty vector therefore shows that it
        // was cleared even when its class did not win.
        std::vector<int> order = {99}, rest = {99};
        std::vector<double> numbers = {99};
        std::vector<QDateTime> dates = {QDateTime::currentDateTime()};
        std::vector<QString> texts = {"junk"};
        EXPECT_EQ(SortTypedValuesAxis(in.values, order, rest, numbers, dates, texts), c.result);
        EXPECT_EQ(in.Texts(order), c.order);
        EXPECT_EQ(in.Texts(rest), c.rest);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(dates, c.dates);
        // The text axis is a std::vector, so it is converted to a QStringList for the comparison.
        EXPECT_EQ(QStringList(texts.begin(), texts.end()), c.texts);
    }

    // Times win: the axis holds the time of day alone.
    const Input in({"10:30:00", "5:7", "x"});
    // These outputs start empty, unlike in the table above.
    std::vector<int> order, rest;
    std::vector<double> numbers;
    std::vector<QDateTime> dates;
    std::vector<QString> texts;
    EXPECT_EQ(SortTypedValuesAxis(in.values, order, rest, numbers, dates, texts), PROP_TIME);
    EXPECT_EQ(in.Texts(order), (QStringList{"5:7", "10:30:00"}));
    EXPECT_EQ(in.Texts(rest), QStringList{"x"});
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0].time(), QTime(0, 5, 7));
    EXPECT_EQ(dates[1].time(), QTime(10, 30));
    // A time axis value carries an invalid date, so only its time part has meaning.
    EXPECT_FALSE(dates[0].date().isValid());
}

// The result is -1, 0 or 1. Digit runs compare by value. Equal values are then ordered by leading
// zeros, so "1" comes before "01" and "x1" before "x01". Case also separates texts, with "A"
// before "a".
TEST(NaturalCompare, Table)
{
    // This 25-digit run is longer than a 64-bit integer can hold, yet it equals itself and sorts
    // before the same run with one more digit.
    const QString longRun = "1234567890123456789012345";
    const struct {
        QString a, b;
        int result;
    } cases[] = {
        {"", "", 0},           {"", "x", -1},           {"x", "", 1},          {"file9", "file10", -1},
        {"1", "01", -1},       {"A", "a", -1},          {"a", "b", -1},        {"x1y", "x1y", 0},
        {"x01", "x1", 1},      {"ab", "abc", -1},       {"a2b", "a2c", -1},    {"a10b", "a9c", 1},
        {"v1.10", "v1.9", 1},  {"-", "0", -1},          {"a", "0", 1},
        {longRun, longRun, 0}, {longRun, longRun + "0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NaturalCompare(c.a, c.b), c.result) << c.a.toStdString() << " / " << c.b.toStdString();
        // Each case is also checked with its operands swapped, so the comparison must be
        // antisymmetric.
        EXPECT_EQ(NaturalCompare(c.b, c.a), -c.result) << c.b.toStdString() << " / " << c.a.toStdString();
    }
    // Entries pair a text with a payload, and they compare by their texts in natural order.
    EXPECT_EQ(NaturalCompareEntries({"file2", 0}, {"file10", 1}), -1);
}
