// Property typing: the vote, the statistics, the caches and their laziness,
// the number shape, the date formats and the edit distance; real SD fields
// typed against an RDKit-based oracle.
#include <cmath>
#include <limits>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Object/ObjectProps.h"
#include "PropListClass/PropTypes.h"
#include "support/FullTableDistance.h"
#include "support/TestSupport.h"
#include "molspecific/PgHooks.h"
#include "platform/Platform.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Prints the instant as ISO text with milliseconds, so a failure shows exactly which date differs.
static void PrintTo(const QDateTime& t, std::ostream* os) { *os << t.toString(Qt::ISODateWithMs).toStdString(); }

namespace {

// Used as the starting minimum. Its negative is the starting maximum, and the tests expect both to
// stay there when no value moves them.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One object of a test table: its value of "P" (none: undefined) and a flag:
// 'd' deleted, 'h' hidden, 'f' filtered.
struct Obj {
    // An absent value leaves the object without any "P" key, which is different from an empty
    // string, which is present.
    std::optional<QString> value;
    char flag = 0;
};

// Rebuilds the global object table from scratch. It frees the table, sizes the attribute maps and
// allocates the flag arrays for n objects. It sets each object's P and at most one flag, then
// resets the property list to P alone so every type and cache is recomputed.
void MakeTable(const std::vector<Obj>& objs)
{
    const int n = int(objs.size());
    ObjectTableFree();
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
    for (int i = 0; i < n; ++i) {
        if (objs[size_t(i)].value) g_objAttribs[size_t(i)]["P"] = *objs[size_t(i)].value;
        g_objDeleted[i] = objs[size_t(i)].flag == 'd';
        g_objHidden[i] = objs[size_t(i)].flag == 'h';
        g_objFiltered[i] = objs[size_t(i)].flag == 'f';
    }
    PropListReset();
    PropListAdd("P", false);
}

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // A local-time instant that defaults to midnight. The expected dates and the date cache values
    // are built from it.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

}  // namespace

// Each case builds a table and checks the voted type, the counts and, where listed, the numeric
// cache. In "two numbers and a text", 1 and 2 are valid and x is invalid, so the type is NUMERIC
// with a cache of {1, 2, no}.
TEST(PropTypes, VoteTypeCountsAndCache)
{
    const std::optional<QString> undef;
    struct Case {
        const char* what;
        std::vector<Obj> objs;
        bool excludeFiltered;
        int type;
        int total, undefined, defined, valid, invalid, filtered;
        std::vector<float> cache;  // empty: not checked
    };
    // The value the numeric cache holds for an object that has no number: a text, an undefined
    // value or a deleted object.
    const float no = kPropNoValue;
    const Case cases[] = {
        {"two numbers and a text", {{"1"}, {"2"}, {"x"}}, false, PROP_NUMERIC, 3, 0, 3, 2, 1, 0, {1, 2, no}},
        {"one number, one text: no majority", {{"1"}, {"x"}}, false, PROP_ALPHANUM, 2, 0, 2, 2, 0, 0, {}},
        {"empty and missing values do not vote", {{"1"}, {""}, {undef}}, false, PROP_NUMERIC, 3, 2, 1, 1, 0, 0,
         {1, no, no}},
        {"deleted objects do not vote",
         {{"1"}, {"2"}, {"x", 'd'}, {"y", 'd'}, {undef, 'd'}}, false, PROP_NUMERIC, 2, 0, 2, 2, 0, 0,
         {1, 2, no, no, no}},
        {"hidden objects do not vote", {{"1"}, {"2"}, {"x", 'h'}, {"y", 'h'}, {undef, 'h'}}, false, PROP_NUMERIC, 2,
         0, 2, 2, 0, 0, {}},
        {"filtered objects left out", {{"2024-01-15"}, {"2023-05-06"}, {"text"}, {"a", 'f'}, {"b", 'f'}, {"c", 'f'}},
         true, PROP_DATES, 3, 0, 3, 2, 1, 3,
         {float(Local(2024, 1, 15).toMSecsSinceEpoch()), float(Local(2023, 5, 6).toMSecsSinceEpoch()), no, no, no, no}},
        {"filtered objects vote when not left out", {{"1"}, {"2"}, {"x", 'f'}}, false, PROP_NUMERIC, 3, 0, 3, 2, 1, 0,
         {}},
        {"eight digits are a number first", {{"20240115"}}, false, PROP_NUMERIC, 1, 0, 1, 1, 0, 0, {20240115.0f}},
        {"more date-times than dates and times",
         {{"2024-01-15T10:00:00"}, {"2024-01-16T10:00:00"}, {"2024-01-15"}, {"10:30:00"}}, false, PROP_DATETIME, 4,
         0, 4, 4, 0, 0, {}},
        {"dates and times tie", {{"2024-01-15"}, {"10:30:00"}, {"x"}, {"5:7"}, {"2024-02-01"}}, false, PROP_TIME, 5,
         0, 5, 4, 1, 0, {}},
        {"more dates than times", {{"2024-01-15"}, {"10:30:00"}, {"2024-02-01"}}, false, PROP_DATES, 3, 0, 3, 3, 0, 0,
         {}},
        {"an empty table", {}, false, PROP_ALPHANUM, 0, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTable(c.objs);
        PropStats s;
        // The type is compared through g_propertyTypeNames, so a mismatch prints names instead of
        // bare integers.
        ASSERT_TRUE(g_propList.GetStats("P", s, c.excludeFiltered));
        EXPECT_EQ(g_propertyTypeNames[s.type], g_propertyTypeNames[c.type]);
        EXPECT_EQ(g_propList.GetType("P", c.excludeFiltered), c.type);
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.undefined, c.undefined);
        EXPECT_EQ(s.defined, c.defined);
        EXPECT_EQ(s.valid, c.valid);
        EXPECT_EQ(s.invalid, c.invalid);
        EXPECT_EQ(s.filtered, c.filtered);
        // The numeric cache has one slot per object, deleted objects included. The date cache
        // exists only for the date kinds.
        EXPECT_EQ(g_propList.NumericCacheSize("P"), int(c.objs.size()));
        for (size_t j = 0; j < c.cache.size(); ++j) EXPECT_EQ(g_propList.NumericValue("P", int(j)), c.cache[j]) << j;
        // This relies on every date kind being numbered at or above PROP_DATES.
        const bool dateKind = c.type >= PROP_DATES;
        EXPECT_EQ(g_propList.DateCacheSize("P"), dateKind ? int(c.objs.size()) : 0);
        // An empty table falls back to ALPHANUM, and min and max must still hold their starting
        // infinities.
        if (c.type == PROP_ALPHANUM && c.objs.empty()) {
            EXPECT_EQ(s.min, kInf);
            EXPECT_EQ(s.max, -kInf);
        }
    }
}

TEST(PropTypes, NumericStatistics)
{
    // " 2.5 " is trimmed before it is read and "-1e-3" is a number. x is the one invalid value, so
    // the mean is taken over three numbers.
    MakeTable({{" 2.5 "}, {"-1e-3"}, {"4"}, {"x"}});
    PropStats s;
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.type, PROP_NUMERIC);
    EXPECT_FLOAT_EQ(s.min, -0.001f);
    EXPECT_FLOAT_EQ(s.max, 4.0f);
    EXPECT_FLOAT_EQ(s.mean, (2.5f + -0.001f + 4.0f) / 3.0f);
    // For a numeric type the texts keep their starting values.
    EXPECT_EQ(s.minText, "zzzzzzzzz");  // only the text type moves the texts
    // The date statistics also keep their starting value, local midnight of 1970-01-01.
    EXPECT_EQ(s.maxDate, Local(1970, 1, 1));

    // A number is what the float cache can hand out as one: magnitudes of
    // 1e29 and more (which the cache reads as no value) and beyond the float
    // range are texts.  The count of valid numbers, the statistics and
    // PropNumericValues then agree value for value, and no statistic is
    // infinite or NaN.
    const struct {
        std::vector<const char*> values;
        int type;
        std::vector<float> numbers;  // what PropNumericValues hands out, NUMERIC only
        float min, max;
    } cases[] = {
        {{"-1e39", "1", "2"}, PROP_NUMERIC, {1, 2}, 1, 2},
        {{"3e38", "1", "2"}, PROP_NUMERIC, {1, 2}, 1, 2},
        {{"1e30", "5", "6"}, PROP_NUMERIC, {5, 6}, 5, 6},
        {{"1e29", "-1e29", "7", "8", "9"}, PROP_NUMERIC, {7, 8, 9}, 7, 9},
        {{"9.99e28", "-9.99e28", "1"}, PROP_NUMERIC, {9.99e28f, -9.99e28f, 1}, -9.99e28f, 9.99e28f},
        {{"3e38", "3e38", "1"}, PROP_ALPHANUM, {}, 4, 4},
        {{"3e38", "3e38", "x"}, PROP_ALPHANUM, {}, 0, 4},
        {{"-3e38", "-3e38", "1"}, PROP_ALPHANUM, {}, 0, 5},
        {{"1e308", "-1e308"}, PROP_ALPHANUM, {}, 1, 1},
        {{"3e38", "1e30", "-1e39", "1e308"}, PROP_ALPHANUM, {}, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.front());
        std::vector<Obj> rows;
        for (const char* v : c.values) rows.push_back({QString(v)});
        MakeTable(rows);
        ASSERT_TRUE(g_propList.GetStats("P", s, false));
        EXPECT_EQ(s.type, c.type);
        EXPECT_FLOAT_EQ(s.min, c.min);
        EXPECT_FLOAT_EQ(s.max, c.max);
        EXPECT_TRUE(std::isfinite(s.min) && std::isfinite(s.max) && std::isfinite(s.mean));
        // The test expects one handed-out float per valid value, so the list has exactly s.valid
        // entries.
        const QVector<float> handed = PropNumericValues("P", true, false);
        EXPECT_EQ(handed.size(), s.valid);
        if (c.type == PROP_NUMERIC) {
            EXPECT_EQ(handed.toStdVector(), c.numbers);
            // No value in these cases is undefined, so valid plus invalid must add up to every
            // value.
            EXPECT_EQ(s.valid + s.invalid, int(c.values.size()));
            float sum = 0;
            for (float v : c.numbers) sum += v;
            EXPECT_FLOAT_EQ(s.mean, sum / float(c.numbers.size()));
        }
        // With the last argument set to true, every value handed out must still be finite.
        for (float v : PropNumericValues("P", true, true)) EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST(PropTypes, DateStatisticsAndCache)
{
    // Two plain dates outvote the single date-time, so the type is DATES. x is invalid and the
    // missing value is undefined.
    MakeTable({{"2024-01-15"}, {"x"}, {"1999-12-31T23:59:59"}, {"2001-02-03"}, {std::nullopt}});
    PropStats s;
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.type, PROP_DATES);
    // The date-time still counts toward the minimum with its time of day, not only its date.
    EXPECT_EQ(s.minDate, Local(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(s.maxDate, Local(2024, 1, 15));
    // min and max hold the same instants as milliseconds since the epoch, stored as floats.
    EXPECT_EQ(s.min, float(Local(1999, 12, 31, 23, 59, 59).toMSecsSinceEpoch()));
    EXPECT_EQ(s.max, float(Local(2024, 1, 15).toMSecsSinceEpoch()));
    EXPECT_EQ(g_propList.DateValue("P", 3), Local(2001, 2, 3));
    EXPECT_FALSE(g_propList.DateValue("P", 1).isValid());
    // Object 5 does not exist (there are five objects, 0 to 4), so the lookup returns an invalid
    // date instead of reading past the cache.
    EXPECT_FALSE(g_propList.DateValue("P", 5).isValid());  // beyond the cache
    // Under date typing the text x gets no numeric value.
    EXPECT_EQ(g_propList.NumericValue("P", 1), kPropNoValue);

    // Retyped as something else, the dates of the earlier typing are dropped.
    g_objAttribs[0]["P"] = "1";
    g_objAttribs[2]["P"] = "2";
    g_objAttribs[3]["P"] = "3";
    // After the edit, the three defined values are numbers and only x is a text. The invalidation
    // makes the next GetType vote again.
    PropListInvalidateType("P");
    EXPECT_EQ(g_propList.GetType("P", false), PROP_NUMERIC);
    // Retyping as NUMERIC empties the date cache, so object 3 no longer has a date.
    EXPECT_EQ(g_propList.DateCacheSize("P"), 0);
    EXPECT_FALSE(g_propList.DateValue("P", 3).isValid());
}

// The cases show the accepted shape. Surrounding whitespace, one sign, digits with an optional
// point and an optional exponent are accepted. Separators, hex, nan and inf, non-ASCII digits,
// doubled signs and magnitudes of 1e29 or more are refused, while 9.99e28 is still accepted.
TEST(PropTypes, NumberShape)
{
    const struct {
        QString text;
        bool number;
        double value;
    } cases[] = {
        {" 2.5 ", true, 2.5},       {"-1e-3", true, -0.001},  {"+7", true, 7},       {".5", true, 0.5},
        {"5.", true, 5},            {"1E+5", true, 1e5},      {"\t3\n", true, 3},    {"20240115", true, 20240115},
        {"007", true, 7},           {"1,5", false, 0},        {"1 000", false, 0},   {"0x10", false, 0},
        {"nan", false, 0},          {"inf", false, 0},        {"-inf", false, 0},    {"", false, 0},
        {QString(QChar(3)), false, 0}, {" ", false, 0},       {"1e", false, 0},      {"e5", false, 0},
        {".", false, 0},            {"1.2.3", false, 0},      {"--1", false, 0},     {"+-1", false, 0},
        {"1e400", false, 0},        {"1_000", false, 0},      {"1e5.5", false, 0},
        {"1e39", false, 0},         {"-1e39", false, 0},      {"1e308", false, 0},   {"3.4e38", false, 0},
        {"1e30", false, 0},         {"1e29", false, 0},       {"-1e29", false, 0},   {"9.99e28", true, 9.99e28},
        {QString::fromUtf8("\xD9\xA3"), false, 0},  // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        // v starts at a value no case produces, so a missing write on success would show. Failing
        // cases do not check v.
        double v = -42;
        EXPECT_EQ(PropTextToNumber(c.text, v), c.number) << c.text.toStdString();
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text.toStdString();
        }
    }
}

// For dates, the two-digit years in the table map up to 19 into the 2000s (15 to 2015, 05 to 2005,
// 00 to 2000) and from 20 into the 1900s. Date-times always map to the 1900s. Times alone fall on
// 1900-01-01, and "5:7" reads as minutes and seconds.
TEST(PropTypes, RecognizeDateDecisions)
{
    const struct {
        const char* text;
        int kind;
        QDateTime date;
    } cases[] = {
        {"2024-01-15", DATE_KIND_DATE, Local(2024, 1, 15)},
        {"20240115", DATE_KIND_DATE, Local(2024, 1, 15)},
        {"15/01/24", DATE_KIND_DATE, Local(2015, 1, 24)},  // the year-first shape comes first
        {"19/12/31", DATE_KIND_DATE, Local(2019, 12, 31)},
        {"20/12/31", DATE_KIND_DATE, Local(1920, 12, 31)},
        {"00-01-01", DATE_KIND_DATE, Local(2000, 1, 1)},
        {"13/2/24", DATE_KIND_DATE, Local(1924, 2, 13)},
        {"13/2/05", DATE_KIND_DATE, Local(2005, 2, 13)},
        {"31/12/2024", DATE_KIND_DATE, Local(2024, 12, 31)},
        {"12/31/2024", DATE_KIND_DATE, Local(2024, 12, 31)},
        {"01/02/03", DATE_KIND_DATE, Local(2001, 2, 3)},
        {"2024-01-15T10:30:00", DATE_KIND_DATETIME, Local(2024, 1, 15, 10, 30)},
        {"24-01-15T10:30:00", DATE_KIND_DATETIME, Local(1924, 1, 15, 10, 30)},  // no century rule
        {"05/01/15T10:30:00", DATE_KIND_DATETIME, Local(1905, 1, 15, 10, 30)},
        {"10:30:00", DATE_KIND_TIME, Local(1900, 1, 1, 10, 30)},
        {"5:7", DATE_KIND_TIME, Local(1900, 1, 1, 0, 5, 7)},
        {"", DATE_KIND_NONE, QDateTime()},
        {"13/13/24", DATE_KIND_NONE, QDateTime()},
        {"2024-1-5", DATE_KIND_NONE, QDateTime()},
        {" 2024-01-15", DATE_KIND_NONE, QDateTime()},
        {"CC(=O)N", DATE_KIND_NONE, QDateTime()},
    };
    for (const auto& c : cases) {
        // t starts as a valid instant, so the test sees that a failed recognition resets it to an
        // invalid QDateTime.
        QDateTime t = Local(1, 1, 1);
        EXPECT_EQ(PropRecognizeDate(c.text, t), c.kind) << c.text;
        EXPECT_EQ(t, c.date) << c.text;
    }
}

TEST(PropTypes, EveryDateRowMatchesItsShape)
{
    // Under Qt 5.15 the one-letter fields also read two digits and the ISO
    // reading also takes "/", so rows 7-12, 16, 17 and 20 never decide: an
    // earlier row with the same result takes their texts first.
    const struct {
        int row;
        const char* text;
        int kind;
        QDateTime date;
    } rows[] = {
        {1, "20240115", DATE_KIND_DATE, Local(2024, 1, 15)},
        {2, "2024-01-15", DATE_KIND_DATE, Local(2024, 1, 15)},
        {3, "24-01-15", DATE_KIND_DATE, Local(1924, 1, 15)},
        {4, "15/01/24", DATE_KIND_DATE, Local(2015, 1, 24)},
        {5, "1/2/24", DATE_KIND_DATE, Local(1924, 1, 2)},
        {6, "13/2/05", DATE_KIND_DATE, Local(2005, 2, 13)},
        {7, "1/13/24", DATE_KIND_DATE, Local(1924, 1, 13)},
        {8, "13/2/24", DATE_KIND_DATE, Local(1924, 2, 13)},
        {9, "12/1/19", DATE_KIND_DATE, Local(2019, 12, 1)},
        {10, "1/12/24", DATE_KIND_DATE, Local(1924, 12, 1)},
        {11, "12/31/24", DATE_KIND_DATE, Local(1924, 12, 31)},
        {12, "31/12/24", DATE_KIND_DATE, Local(1924, 12, 31)},
        {13, "2024/01/15", DATE_KIND_DATE, Local(2024, 1, 15)},
        {14, "1/2/2024", DATE_KIND_DATE, Local(2024, 1, 2)},
        {15, "13/2/2024", DATE_KIND_DATE, Local(2024, 2, 13)},
        {16, "31/12/2024", DATE_KIND_DATE, Local(2024, 12, 31)},
        {17, "12/31/2024", DATE_KIND_DATE, Local(2024, 12, 31)},
        {18, "2024-01-15T10:30:00", DATE_KIND_DATETIME, Local(2024, 1, 15, 10, 30)},
        {19, "24-01-15T10:30:00", DATE_KIND_DATETIME, Local(1924, 1, 15, 10, 30)},
        {20, "2024/01/15T10:30:00", DATE_KIND_DATETIME, Local(2024, 1, 15, 10, 30)},
        {21, "24/01/15T10:30:00", DATE_KIND_DATETIME, Local(1924, 1, 15, 10, 30)},
        {22, "10:30:00", DATE_KIND_TIME, Local(1900, 1, 1, 10, 30)},
        {23, "5:7", DATE_KIND_TIME, Local(1900, 1, 1, 0, 5, 7)},
    };
    // The table must hold one text for each format row, numbered from 1 to kPropDateRows.
    ASSERT_EQ(int(sizeof rows / sizeof rows[0]), kPropDateRows);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QDateTime t;
        // Each row parses its own sample text on its own.
        EXPECT_EQ(PropDateRowParse(r.row, r.text, t), r.kind);
        EXPECT_EQ(t, r.date);
        // The whole list gives the result of the first row that matches.
        int first = 1;
        QDateTime firstDate;
        while (first <= kPropDateRows && !PropDateRowParse(first, r.text, firstDate)) ++first;
        EXPECT_LE(first, r.row);
        QDateTime recognised;
        EXPECT_EQ(PropRecognizeDate(r.text, recognised), PropDateRowParse(first, r.text, t));
        EXPECT_EQ(recognised, firstDate);
    }
    QDateTime t;
    // Rows 0 and 24 lie outside 1 to 23 and return DATE_KIND_NONE.
    EXPECT_EQ(PropDateRowParse(0, "2024-01-15", t), DATE_KIND_NONE);
    EXPECT_EQ(PropDateRowParse(24, "5:7", t), DATE_KIND_NONE);
}

TEST(PropTypes, ShapeTestRecognisesExactlyWhatTheFormatsDo)
{
    // Texts of the date shapes with random fields, some with one piece
    // changed, and random texts of any kind: the cheap test before the
    // formats must not change any result.
    ProjectSrand(2024);
    // Every printable ASCII character is a piece, beside digit runs and a
    // few characters beyond ASCII.
    QStringList pieces = {"12", "31", "2024", "05", "00", "\t", QString::fromUtf8("\xD9\xA3"),
                          QString::fromUtf8("\xEF\xBC\x91"), QString(QChar(0xA0))};
    for (char c = ' '; c <= '~'; ++c) pieces << QString(QChar(c));
    const int pieceCount = pieces.size();
    const auto piece = [&] { return pieces[ProjectRand() % pieceCount]; };
    // Four-digit fields draw years from 1900 to 2099. Other fields draw 0 to 39, so impossible
    // days and months also occur. One-digit fields are not padded and can still print two digits;
    // the others are zero-padded to their width.
    const auto field = [](int digits) {
        const int value = digits == 4 ? 1900 + ProjectRand() % 200 : ProjectRand() % 40;
        return digits == 1 ? QString::number(value) : QString::number(value).rightJustified(digits, '0');
    };
    // In each shape, 'a' is an unpadded field, 'b' a two-digit field and 'd' a four-digit field.
    // Every other character is copied as it stands.
    const char* const shapes[] = {"a/a/a", "a-a-a", "b/b/b", "b-b-b", "d-b-b", "d/b/b", "a/a/d", "b/b/d",
                                  "dbb",   "b:b:b", "a:a",   "b-b-bTb:b:b", "d/b/bTb:b:b", "b/b/bTb:b:b",
                                  "d-b-bTb:b:b", "d-b-bTb:b:b.bZ", "d-b-b b:b"};
    int dates = 0;
    for (int i = 0; i < 40000; ++i) {
        QString text;
        // Every fourth text (i % 4 == 3) is made of random pieces only. Of the rest, i % 4 == 1
        // gets a piece inserted at a random place, i % 4 == 2 gets one character replaced, and i %
        // 4 == 0 stays intact.
        if (i % 4 == 3) {
            for (int k = 1 + ProjectRand() % 8; k > 0; --k) text += piece();
        } else {
            for (const char* c = shapes[ProjectRand() % int(sizeof shapes / sizeof shapes[0])]; *c; ++c) {
                if (*c == 'a') text += field(1);
                else if (*c == 'b') text += field(2);
                else if (*c == 'd') text += field(4);
                else text += QChar(*c);
            }
            if (i % 4 == 1) text.insert(ProjectRand() % (text.size() + 1), piece());
            if (i % 4 == 2) text[ProjectRand() % text.size()] = piece()[0];
        }
        QDateTime expected;
        int expectedKind = DATE_KIND_NONE;
        // The expected result comes from the first row that accepts the text, the same rule the
        // row test checks.
        for (int row = 1; row <= kPropDateRows && !expectedKind; ++row)
            expectedKind = PropDateRowParse(row, text, expected);
        QDateTime t;
        // ASSERT stops at the first text where the quick shape test and the rows disagree, and
        // prints it.
        ASSERT_EQ(PropRecognizeDate(text, t), expectedKind) << text.toStdString();
        ASSERT_EQ(t, expected) << text.toStdString();
        if (expectedKind) ++dates;
    }
    // At least 2500 of the 40000 texts must be dates.
    EXPECT_GT(dates, 2500);  // the corpus did reach the formats
}

// The ISO row matches the whole text: Qt's own reading would take any
// character between the date's fields.
TEST(PropTypes, IsoRowIsAWholeTextMatch)
{
    // Dots, colons, commas and underscores between the date fields are refused, both by the whole
    // recognizer and by row 18.
    for (const char* text : {"2024.01.15", "2024:01:15", "2024,01,15", "2024_01_15", "2024.01.15T10:30:00"}) {
        QDateTime t;
        EXPECT_EQ(PropRecognizeDate(text, t), DATE_KIND_NONE) << text;
        EXPECT_EQ(PropDateRowParse(18, text, t), DATE_KIND_NONE) << text;
    }
    QDateTime t;
    // With an explicit +02:00 offset, the result is the UTC instant two hours earlier, 08:30.
    EXPECT_EQ(PropRecognizeDate("2024-01-15T10:30:00+02:00", t), DATE_KIND_DATETIME);
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(8, 30), Qt::UTC));
}

// The same texts give the same kinds and values in every time zone, on days
// whose local midnight does not exist in some of them.
TEST(PropTypes, DatesDoNotDependOnTheTimeZone)
{
    const struct {
        const char* text;
        int kind;
        QDateTime utc;
    } cases[] = {
        {"11/04/2018", DATE_KIND_DATE, QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC)},
        {"20181104", DATE_KIND_DATE, QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC)},
        {"2018-11-04", DATE_KIND_DATE, QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC)},
        {"2018-11-04 00:30", DATE_KIND_DATETIME, QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC)},
        {"2/29/00", DATE_KIND_DATE, QDateTime(QDate(2000, 2, 29), QTime(0, 0), Qt::UTC)},
        {"00-02-29", DATE_KIND_DATE, QDateTime(QDate(2000, 2, 29), QTime(0, 0), Qt::UTC)},
        {"2018/11/04T00:30:00", DATE_KIND_DATETIME, QDateTime(QDate(2018, 11, 4), QTime(0, 30), Qt::UTC)},
        {"00:30:00", DATE_KIND_TIME, QDateTime(QDate(1900, 1, 1), QTime(0, 30), Qt::UTC)},
    };
    // The caller's TZ is saved here and restored after the loop, so later tests run in the zone
    // they started with.
    const QByteArray before = qgetenv("TZ");
    for (const char* zone : {"UTC", "America/Sao_Paulo", "America/Santiago", "Asia/Beirut"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // tzset makes the C library read the new TZ before the next local-time conversion.
        tzset();
        for (const auto& c : cases) {
            QDateTime t;
            EXPECT_EQ(PropRecognizeDate(c.text, t), c.kind) << c.text;
            // Only the epoch milliseconds are compared, so every zone must give the same instant
            // as the UTC value listed.
            EXPECT_EQ(t.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch()) << c.text;
        }
    }
    qputenv("TZ", before);
    tzset();
}

TEST(PropTypes, AlphanumPositionsAndTexts)
{
    MakeTable({{"xyz"}, {"abc"}, {"abd"}, {"q", 'd'}});
    PropStats s;
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.type, PROP_ALPHANUM);
    // The expected positions equal running sums of edit distances between neighbours in sorted
    // order: abc is 0, abd is 0 + 1 and xyz is 1 + 3 = 4. The deleted q has no value.
    EXPECT_EQ(g_propList.NumericValue("P", 1), 0.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 2), 1.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 0), 4.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 3), kPropNoValue);
    EXPECT_EQ(s.min, 1.0f);
    EXPECT_EQ(s.max, 4.0f);
    EXPECT_EQ(s.minText, "abc");
    EXPECT_EQ(s.maxText, "xyz");
    // The deleted object does not count as valid.
    EXPECT_EQ(s.valid, 3);
    EXPECT_EQ(s.invalid, 0);

    // Equal texts share a position; an empty value takes part.
    MakeTable({{"b"}, {"a"}, {"b"}, {""}});
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    // The sorted texts are "", a, b, so the positions are 0, 1 and 2. Both b objects share
    // position 2.
    EXPECT_EQ(g_propList.NumericValue("P", 3), 0.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 1), 1.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 0), 2.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 2), 2.0f);
    EXPECT_EQ(s.min, 1.0f);
    EXPECT_EQ(s.minText, "");
    EXPECT_EQ(s.maxText, "b");

    // One entry alone leaves min and max where they started.
    MakeTable({{"word"}, {std::nullopt}});
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.type, PROP_ALPHANUM);
    EXPECT_EQ(g_propList.NumericValue("P", 0), 0.0f);
    // A single distinct text gets position 0, while min and max keep their starting infinities.
    EXPECT_EQ(s.min, kInf);
    EXPECT_EQ(s.max, -kInf);
}

TEST(PropTypes, LevenshteinDistance)
{
    const struct {
        QString a, b;
        int distance;
    } cases[] = {
        {"", "abc", 3},          {"abc", "", 3},      {"", "", 0},          {"abc", "abd", 1},
        {"abd", "xyz", 3},       {"kitten", "sitting", 3}, {"flaw", "lawn", 2}, {"A", "a", 1},
        {"same", "same", 0},     {"abcXdef", "abcdef", 1}, {"xabc", "abcx", 2},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "", 2},  // two UTF-16 code units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevenshteinDistance(c.a, c.b), c.distance) << c.a.toStdString() << " / " << c.b.toStdString();
        // The distance must not depend on the order of its two arguments.
        EXPECT_EQ(LevenshteinDistance(c.b, c.a), c.distance);
    }
}

TEST(PropTypes, TypingIsLazyAndFollowsTheFilterChoice)
{
    MakeTable({{"1"}, {"2"}, {"3", 'f'}});
    PropStats s;
    // Without the filter choice, the filtered object counts, so the maximum is 3.
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.filtered, 0);
    EXPECT_EQ(s.max, 3.0f);

    // A value changed behind the list's back is not seen until a recomputation.
    g_objAttribs[2]["P"] = "30";
    g_objAttribs[0]["P"] = "-1";
    // Asking again with the same choice returns the stored statistics, so the max is still 3 after
    // the edits.
    ASSERT_TRUE(g_propList.GetStats("P", s, false));
    EXPECT_EQ(s.max, 3.0f);
    // Switching the choice recomputes from the current values. The filtered object drops out of
    // total, max and the cache, leaving -1 and 2.
    ASSERT_TRUE(g_propList.GetStats("P", s, true));  // the other choice recomputes
    EXPECT_EQ(s.filtered, 1);
    EXPECT_EQ(s.total, 2);
    EXPECT_EQ(s.min, -1.0f);
    EXPECT_EQ(s.max, 2.0f);
    EXPECT_EQ(g_propList.NumericValue("P", 2), kPropNoValue);

    g_objAttribs[1]["P"] = "5";
    PropListInvalidateAll();
    // After InvalidateAll no type is cached until the next GetType votes again.
    EXPECT_EQ(g_propList.CachedType("P"), PROP_TYPE_UNKNOWN);
    EXPECT_EQ(g_propList.GetType("P", true), PROP_NUMERIC);
    ASSERT_TRUE(g_propList.GetStats("P", s, true));
    EXPECT_EQ(s.max, 5.0f);

    // Unregistered names.
    EXPECT_EQ(g_propList.GetType("Q", false), PROP_TYPE_UNKNOWN);
    EXPECT_FALSE(g_propList.GetStats("Q", s, false));
    EXPECT_EQ(g_propList.CachedType("Q"), PROP_TYPE_UNKNOWN);
    g_objAttribs[0]["Q"] = "1";
    // DetectType types an unregistered name from the objects but stores nothing. Q gets no
    // statistics and no cache, and it stays unregistered.
    EXPECT_EQ(g_propList.DetectType("Q", false), PROP_ALPHANUM);
    EXPECT_FALSE(g_propList.HasStats("Q"));
    EXPECT_EQ(g_propList.NumericCacheSize("Q"), 0);
    EXPECT_EQ(g_propList.NumericValue("Q", 0), kPropNoValue);
    PropListInvalidateType("Q");
    EXPECT_EQ(g_propList.CachedType("Q"), PROP_TYPE_UNKNOWN);
    EXPECT_FALSE(g_propList.IsRegistered("Q"));
}

TEST(PropTypes, CachesAreBoundsCheckedAfterTheTableGrows)
{
    MakeTable({{"1"}, {"2"}});
    ASSERT_EQ(g_propList.GetType("P", false), PROP_NUMERIC);
    // The table grows to three objects after P was typed for two, so the caches cover only indices
    // 0 and 1.
    ObjectTableGrow(3);
    g_objCount = 3;
    g_objAttribs[2]["P"] = "7";
    // Index 2 lies beyond the cache and -1 lies before it, so both return no value.
    EXPECT_EQ(PropListNumericValue("P", 2), kPropNoValue);  // appended after the detection
    EXPECT_EQ(PropListNumericValue("P", -1), kPropNoValue);
    EXPECT_FALSE(PropListDateValue("P", 2).isValid());
    // Invalidating P makes the next typing build caches for all three objects.
    PropListInvalidateType("P");
    ASSERT_EQ(g_propList.GetType("P", false), PROP_NUMERIC);
    EXPECT_EQ(PropListNumericValue("P", 2), 7.0f);
}

TEST(PropTypes, FocusTimeIsRewrittenAndRetypedOnEveryRequest)
{
    // The built-in names are set up first, so that index 2 of g_builtinColumns holds the
    // focus-time name checked below.
    Pg_InitDefaults();  // the built-in names, as at start-up
    const QString focus = g_builtinColumns[2];
    ASSERT_EQ(focus, " FocusTime");
    MakeTable({{"a"}, {"b"}});
    g_objViewTime = {12.7f, 3.0f};
    PropListAdd(focus, false);
    EXPECT_EQ(g_propList.GetType(focus, false), PROP_NUMERIC);
    // Typing writes each object's view time into its attribute as whole seconds, so 12.7 becomes
    // "12".
    EXPECT_EQ(g_objAttribs[0].value(focus), "12");
    PropStats s;
    ASSERT_TRUE(g_propList.GetStats(focus, s, false));
    EXPECT_EQ(s.max, 12.0f);

    // The view time changes without any invalidation. Unlike P, the focus time is rewritten and
    // retyped on each request, so the new 40 shows up at once.
    g_objViewTime[1] = 40.0f;
    EXPECT_EQ(g_propList.GetType(focus, false), PROP_NUMERIC);
    ASSERT_TRUE(g_propList.GetStats(focus, s, false));
    EXPECT_EQ(s.max, 40.0f);
    EXPECT_EQ(g_propList.NumericValue(focus, 1), 40.0f);
}

TEST(PropTypes, RealSdFieldsTypeAsTheOracleDoes)
{
    // The temporary directory holding the output file is removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("votes.json");
    const QStringList files = {RdkitDataPath("Data/NCI/first_200.props.sdf"),
                               RdkitDataPath("Contrib/PBF/testData/egfr.sdf")};
    QProcess python;
    // The script gets the output path first, then the two SD files.
    python.start("/usr/bin/python3", QStringList{TestDataPath("PropListClass/sd_field_votes.py"), out} + files);
    // The wait is capped at 120 seconds. A timeout or a missing interpreter fails the test with
    // the message shown.
    ASSERT_TRUE(python.waitForFinished(120000)) << "python3 with python3-rdkit is needed";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The output holds a "files" array. Each entry has "records", with one object of field texts
    // per record, and "fields", with the oracle's type and counts per field name.
    const QJsonArray sets = QJsonDocument::fromJson(file.readAll()).object().value("files").toArray();
    ASSERT_EQ(sets.size(), 2);

    const QMap<QString, QString> named = {
        {"AMW", "NUMERIC"},          {"CLOGP", "NUMERIC"},
        {"NUM_RINGS", "NUMERIC"},    {"P1", "NUMERIC"},
        {"CP", "ALPHANUM"},          {"LIPINSKI_VIOLATIONS", "ALPHANUM"},
        {"ISM", "ALPHANUM"},         {"MODEL.SOURCE", "ALPHANUM"},
        {"r_mmffld_RMS_Derivative-OPLS_2005", "NUMERIC"},
        {"r_mmffld_Potential_Energy-OPLS_2005", "NUMERIC"},
    };
    int namedSeen = 0;
    for (const QJsonValue& set : sets) {
        const QJsonArray records = set.toObject().value("records").toArray();
        std::vector<QMap<QString, QString>> rows;
        for (const QJsonValue& record : records) {
            QMap<QString, QString> row;
            const QJsonObject fields = record.toObject();
            for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value().toString();
            rows.push_back(row);
        }
        // The records become the object table, and PropListRebuild registers every field found in
        // their attributes.
        ObjectTableFree();
        g_objAttribs = rows;
        ObjectTableAlloc(int(rows.size()));
        g_objCount = int(rows.size());
        PropListRebuild();

        const QJsonObject fields = set.toObject().value("fields").toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QJsonObject oracle = it.value().toObject();
            PropStats s;
            ASSERT_TRUE(g_propList.GetStats(it.key(), s, false));
            ASSERT_FALSE(oracle.value("type").isNull());  // every field of these files is typed by the oracle
            EXPECT_EQ(g_propertyTypeNames[s.type], oracle.value("type").toString());
            EXPECT_EQ(s.defined, oracle.value("defined").toInt());
            EXPECT_EQ(s.undefined, oracle.value("undefined").toInt());
            // The fixed types of the named fields guard against the oracle and this code drifting
            // together.
            if (named.contains(it.key())) {
                ++namedSeen;
                EXPECT_EQ(g_propertyTypeNames[s.type], named[it.key()]);
            }
            if (it.key() == "P1") {
                EXPECT_EQ(s.defined, 30);
                EXPECT_EQ(s.total, 200);
            }
            // Only numeric fields are compared for valid count, min, max and mean.
            if (s.type != PROP_NUMERIC) continue;
            EXPECT_EQ(s.valid, oracle.value("valid").toInt());
            EXPECT_FLOAT_EQ(s.min, float(oracle.value("min").toDouble()));
            EXPECT_FLOAT_EQ(s.max, float(oracle.value("max").toDouble()));
            EXPECT_FLOAT_EQ(s.mean, float(oracle.value("mean").toDouble()));
        }
    }
    // Every name in the fixed map must occur in one of the two files.
    EXPECT_EQ(namedSeen, named.size());
}

TEST(PropTypes, LevenshteinDistanceAgreesWithTheTable)
{
    // A fixed seed gives the same 3000 pairs on every run.
    ProjectSrand(99);
    const QString alphabet = QString("CNO()=[]@+-123ab") + QChar(0xE9) + QChar(0x4E2D);
    // Lengths past one and several 64-row blocks; texts close to each other
    // and texts with nothing in common.
    for (int i = 0; i < 3000; ++i) {
        QString a, b;
        // Every tenth a is up to 699 characters long, the next up to 149, and the rest up to 69.
        const int la = ProjectRand() % (i % 10 == 0 ? 700 : i % 10 == 1 ? 150 : 70);
        const int lb = i % 7 == 0 ? ProjectRand() % 300 : ProjectRand() % 90;
        // A third of the pairs draw from the full alphabet. The rest use its first 6 characters,
        // which gives long common runs.
        const int letters = i % 3 == 0 ? alphabet.size() : 6;  // few letters: long common runs
        for (int k = 0; k < la; ++k) a += alphabet[ProjectRand() % letters];
        // One pair in five is two independent texts. The others make b a suffix of a with lb % 20
        // insertions and lb % 7 replacements.
        if (i % 5 == 4) {
            for (int k = 0; k < lb; ++k) b += alphabet[ProjectRand() % letters];
        } else {
            b = a.mid(ProjectRand() % (la + 1));
            for (int k = 0; k < lb % 20; ++k)
                b.insert(ProjectRand() % (b.size() + 1), alphabet[ProjectRand() % letters]);
            // The check for an empty b keeps the modulo by b.size() from dividing by zero.
            for (int k = 0; k < lb % 7 && !b.isEmpty(); ++k) b[ProjectRand() % b.size()] = alphabet[ProjectRand() % letters];
        }
        // ASSERT stops at the first pair where the distance and the full-table result differ, and
        // prints both texts.
        ASSERT_EQ(LevenshteinDistance(a, b), FullTableDistance(a, b)) << a.toStdString() << " / " << b.toStdString();
    }
}
