// The formula evaluator: values, the ok flag and the exact trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "FormulaParser/FormulaParser.h"
#include "platform/Platform.h"

namespace {

// DebugTrace writes to std::cerr: collect it while in scope.
class CerrCapture {
public:
    // m_out is declared before m_old, so it is built first and its buffer exists when the
    // initializer swaps it into std::cerr; the destructor puts the old buffer back.
    CerrCapture() : m_old(std::cerr.rdbuf(m_out.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_old); }
    std::string Text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    std::streambuf* m_old;
};

// One evaluation as the cases see it: the value, Ok() read after Evaluate(), and everything
// written to std::cerr in between.
struct Result {
    double value;
    bool ok;
    std::string trace;
};

// A fresh parser per call, so no variables carry over between cases; the return value is built
// before the capture's destructor runs, so Text() sees the whole trace.
Result Eval(const std::string& text)
{
    CerrCapture capture;
    FormulaParser parser(text);
    double value = parser.Evaluate();
    return {value, parser.Ok(), capture.Text()};
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Expected value whenever the parser reports text left at the end, as in "1 2" or "abs(1,2)"; the
// cases only compare against it.
const double kTrailing = -1.123456789;

// Each trace line starts with the reporting function and ":0:"; these prefixes keep the expected
// traces short.
const std::string kGetToken = "FormulaParser::GetToken:0:";
const std::string kCheckToken = "FormulaParser::CheckToken:0:";
const std::string kTerm = "FormulaParser::Term:0:";
const std::string kPrimary = "FormulaParser::Primary:0:";
const std::string kEvaluate = "FormulaParser::Evaluate:0:";
// In each case this is followed by the unread rest of the input and a newline, e.g. "1 2" leaves
// "2".
const std::string kTrailingText = kEvaluate + "Unexpected text at end of expression: ";
const std::string kTooDeep = kPrimary + "Expression nested too deeply (more than 256 levels).\n";

struct Case {
    std::string text;
    double value;
    bool ok;
    std::string trace;
};

// NaN never equals itself, so it is checked with isnan; an infinity is compared with plain
// equality; finite values go through EXPECT_DOUBLE_EQ, which allows four ULPs.
void ExpectValue(double actual, double expected, const std::string& text)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << text << " gave " << actual;
    else if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << text;
    else
        EXPECT_DOUBLE_EQ(actual, expected) << text;
}

// The value, the ok flag and the whole trace must all match; the input text is added to every
// failure message to show which case failed.
void CheckCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Result r = Eval(c.text);
        ExpectValue(r.value, c.value, c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.trace, c.trace) << c.text;
    }
}

// Builds inputs nested far past the parser's depth limit; n of 0 or less gives an empty string.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

// "y + 1" gives 1, so an unset variable reads as 0; "mod(1,0)" writes a trace but leaves ok true;
// "1 +" keeps the left value 1; in "2^3" the character line has no newline, so the trailing-text
// message runs on after it.
TEST(FormulaParser, WorkedExamples)
{
    CheckCases({
        {"1+2*3", 7, true, ""},
        {"(1+2)*3", 9, true, ""},
        {"2*-3", -6, true, ""},
        {"1 - -2", 3, true, ""},
        {"(2)-1", 1, true, ""},
        {"1 < 2 < 3", 1, true, ""},
        {"1 && 0 || 1", 1, true, ""},
        {"x = 2, x * 3", 6, true, ""},
        {"y + 1", 1, true, ""},
        {"1/0", kInf, false, kTerm + "Divide by zero\n"},
        {"mod(1,0)", kNaN, true, "DoFmod:0:Divide by zero in mod\n"},
        {"if(0,1,2)", 2, true, ""},
        {"max(2,3)", 3, true, ""},
        {"int(-2.7)", -2, true, ""},
        {"roll(3,0)", 3, true, ""},
        {"abs(1,2)", kTrailing, false, kCheckToken + "')' expected.\n" + kTrailingText + "2)\n"},
        {"foo(1)", kTrailing, false,
         kPrimary + "Function 'foo' not implemented.\n" + kTrailingText + "(1)\n"},
        {"1 2", kTrailing, false, kTrailingText + "2\n"},
        {"1 +", 1, false, kPrimary + "Unexpected token: <end of expression>\n"},
        {"2^3", kTrailing, false, kGetToken + "Unexpected character: ^" + kTrailingText + "^3\n"},
    });
}

// "3 > 2 > 1" reads left to right: 3 > 2 gives 1, then 1 > 1 gives 0. The compound assignments go
// 4, 5, 10, 7, then 7 / 7 = 1. "+x" fails because a leading plus is taken only before a number.
TEST(FormulaParser, OperatorsSignsAndVariables)
{
    CheckCases({
        // After an operand a sign is an operator; before one it belongs to the number.
        {"1 -2", -1, true, ""},
        {"1 - 2 - 3", -4, true, ""},
        {"8 / 4 / 2", 1, true, ""},
        {"-(2+3)", -5, true, ""},
        {"+2", 2, true, ""},
        {"+x", 0, false, kPrimary + "Unexpected token: +\n"},
        {"pi", 3.141592653589793, true, ""},
        {"-e", -2.718281828459045, true, ""},
        {"!0 + !2 * 10 + !!3 * 100", 101, true, ""},
        {"3 > 2 > 1", 0, true, ""},
        {"2 >= 2 == 1", 1, true, ""},
        {"1 != 1", 0, true, ""},
        {"2 <= 1", 0, true, ""},
        {"0 || 0", 0, true, ""},
        {"0 && 1", 0, true, ""},
        // NaN counts as true for the logical operators and "if", "!" gives 0.
        {"sqrt(-1) && 1", 1, true, ""},
        {"if(sqrt(-1), 1, 2)", 1, true, ""},
        {"!sqrt(-1)", 0, true, ""},
        {"(1, 2)", 2, true, ""},
        {"1, 2, 3", 3, true, ""},
        {"x = 4, x += 1, x *= 2, x -= 3, x /= 7", 1, true, ""},
        {"a = b = 3, a + b", 6, true, ""},
        {"x /= 0", kNaN, false, kPrimary + "Divide by zero\n"},
        {"0/0", kNaN, false, kTerm + "Divide by zero\n"},
        {"1 = 2", kTrailing, false, kTrailingText + "= 2\n"},
        {"1 & 2", kTrailing, false, kGetToken + "Unexpected character: &" + kTrailingText + "& 2\n"},
        {"(1", 1, false, kCheckToken + "')' expected.\n" + kGetToken + "Unexpected end of expression.\n"},
        {"", 0, false, kPrimary + "Unexpected token: <end of expression>\n"},
        {"ABS(1)", kTrailing, false, kPrimary + "Function 'ABS' not implemented.\n" + kTrailingText + "(1)\n"},
        {"\x01", kTrailing, false,
         kGetToken + "Unexpected character (decimal 1)\n" + kGetToken + "Unexpected character (decimal 1)\n" +
             kTrailingText + "\x01\n"},
    });
}

// "1." reads as 1, but a second dot fails; the trace for a bad literal ends without a newline.
TEST(FormulaParser, NumberLiterals)
{
    CheckCases({
        {"1e3", 1000, true, ""},
        {"2.5E-1", 0.25, true, ""},
        {"1.", 1, true, ""},
        {"007", 7, true, ""},
        {"1.2.3", 1.2, false, kGetToken + "Bad numeric literal: 1.2.3"},
    });
    // An exponent letter needs digits; the value does not matter then.
    for (const char* text : {"1e", "2E+", "3e-"}) {
        // Only the flag and the trace are checked, since the value is unspecified here.
        Result r = Eval(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.trace, kGetToken + "Bad numeric literal: " + text) << text;
    }
}

// A locale whose decimal separator is the comma must not change how numbers read.
TEST(FormulaParser, NumbersIgnoreTheGlobalLocale)
{
    // std::locale takes ownership of the facet made with new; the old global locale is restored
    // before any check, so a failing expectation still leaves it in place.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    Result r = Eval("1.5 * 2");
    std::locale::global(old);
    EXPECT_DOUBLE_EQ(r.value, 3);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.trace, "");
}

TEST(FormulaParser, FunctionTables)
{
    struct Fn1 {
        const char* name;
        double (*fn)(double);
    };
    const Fn1 fns[] = {
        {"acos", [](double x) { return std::acos(x); }},   {"asin", [](double x) { return std::asin(x); }},
        {"atan", [](double x) { return std::atan(x); }},   {"ceil", [](double x) { return std::ceil(x); }},
        {"cos", [](double x) { return std::cos(x); }},     {"cosh", [](double x) { return std::cosh(x); }},
        {"exp", [](double x) { return std::exp(x); }},     {"floor", [](double x) { return std::floor(x); }},
        {"log", [](double x) { return std::log(x); }},     {"log10", [](double x) { return std::log10(x); }},
        {"sin", [](double x) { return std::sin(x); }},     {"sinh", [](double x) { return std::sinh(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},   {"tan", [](double x) { return std::tan(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},   {"abs", [](double x) { return std::fabs(x); }},
    };
    // At -0.7, log, log10 and sqrt give NaN with ok still true; ExpectValue compares those by
    // isnan.
    for (const Fn1& f : fns) {
        for (double x : {0.3, -0.7}) {
            std::ostringstream text;
            // The classic locale keeps '.' as the decimal point in the built text, whatever the
            // global locale is.
            text.imbue(std::locale::classic());
            text << f.name << "(" << x << ")";
            Result r = Eval(text.str());
            ExpectValue(r.value, f.fn(x), text.str());
            EXPECT_TRUE(r.ok) << text.str();
        }
    }
    // Table sizes are pinned, so adding or removing a function shows up here even when the loop
    // above does not call it.
    EXPECT_EQ(g_formulaFuncs1.size(), 19u);
    EXPECT_EQ(g_formulaFuncs2.size(), 5u);
    EXPECT_EQ(g_formulaFuncs3.size(), 1u);

    // "mod(-5,3)" is -2: the sign follows the first argument. "percent(100) + percent(250)" is 2:
    // each is 1 for n of 100 or more.
    CheckCases({
        {"min(2,3) + min(3,2)", 4, true, ""},
        {"max(-1,-2)", -1, true, ""},
        {"mod(-5,3)", -2, true, ""},
        {"mod(5.5,2)", 1.5, true, ""},
        {"pow(2,10)", 1024, true, ""},
        {"if(1,2,3)", 2, true, ""},
        {"int(2.7)", 2, true, ""},
        {"rand(0) + rand(-3)", 0, true, ""},
        {"percent(0) + percent(-1)", 0, true, ""},
        {"percent(100) + percent(250)", 2, true, ""},
        {"roll(0,6) + roll(-2,6)", 0, true, ""},
        {"max(1)", 1, false,
         kCheckToken + "',' expected.\n" + kPrimary + "Unexpected token: <end of expression>\n" + kCheckToken +
             "')' expected.\n" + kGetToken + "Unexpected end of expression.\n"},
    });
}

// Only two trace lines are expected, both from "bad"; "counter" keeps x between Evaluate calls,
// going from 0 to 1, then to 2.
TEST(FormulaParser, IsOkResetsTheFlagAndEvaluateAgainKeepsVariables)
{
    CerrCapture capture;
    FormulaParser bad("1 +");
    EXPECT_FALSE(bad.IsOk());
    EXPECT_FALSE(bad.IsOk());
    FormulaParser good("1 && !0");
    EXPECT_TRUE(good.IsOk());

    FormulaParser counter("x += 1");
    EXPECT_DOUBLE_EQ(counter.Evaluate(), 1);
    EXPECT_DOUBLE_EQ(counter.Evaluate(), 2);
    EXPECT_TRUE(counter.Ok());
    EXPECT_EQ(capture.Text(), kPrimary + "Unexpected token: <end of expression>\n" + kPrimary +
                                  "Unexpected token: <end of expression>\n");
}

// Every route into recursion stops at the limit with value 0 and exactly one trace line:
// parentheses, prefix operators, function calls, chained assignment, and nesting inside a right
// operand or an argument. Unclosed parentheses also stop there.
TEST(FormulaParser, DeepNestingStopsWithOneTrace)
{
    const int n = 10000;
    CheckCases({
        {Repeat("(", n) + "1" + Repeat(")", n), 0, false, kTooDeep},
        {Repeat("(", n), 0, false, kTooDeep},
        {Repeat("!", n) + "1", 0, false, kTooDeep},
        {Repeat("-", n) + "1", 0, false, kTooDeep},
        {Repeat("- ", n) + "1", 0, false, kTooDeep},
        {Repeat("abs(", n) + "1" + Repeat(")", n), 0, false, kTooDeep},
        {Repeat("x = ", n) + "1", 0, false, kTooDeep},
        {"1 / " + Repeat("(", n) + "2" + Repeat(")", n), 0, false, kTooDeep},
        {"mod(1, " + Repeat("(", n) + "0)", 0, false, kTooDeep},
        // Ordinary nesting is far below the limit.
        {Repeat("(", 200) + "1" + Repeat(")", 200), 1, true, ""},
        {Repeat("-", 200) + "1", 1, true, ""},
    });
}

// Truncation clamps to the 32-bit range and maps NaN to 0. "int(1/0)" clamps the infinity, but the
// division has already cleared ok. "roll(2, -1e300) + roll(3, sqrt(-1))" is 5: with bad side
// counts, each die gives 1.
TEST(FormulaParser, TruncationsSaturate)
{
    CheckCases({
        {"int(1e300)", 2147483647, true, ""},
        {"int(-1e300)", -2147483648.0, true, ""},
        {"int(sqrt(-1))", 0, true, ""},
        {"int(1/0)", 2147483647, false, kTerm + "Divide by zero\n"},
        {"rand(-1e300) + rand(sqrt(-1))", 0, true, ""},
        {"percent(1e300) + percent(sqrt(-1))", 1, true, ""},
        {"roll(sqrt(-1), 6)", 0, true, ""},
        {"roll(2, -1e300) + roll(3, sqrt(-1))", 5, true, ""},
        {"roll(1000000, 1)", 1000000, true, ""},
    });
}

// The count is clamped before the limit check, as the 1e300 case shows in its message, and the
// result is 0 with ok false.
TEST(FormulaParser, TooManyDiceIsAnErrorWithoutRolling)
{
    CheckCases({
        {"roll(1e9,6)", 0, false, "DoRoll:0:Too many dice: 1000000000 (at most 1000000)\n"},
        {"roll(1e300,1e300)", 0, false, "DoRoll:0:Too many dice: 2147483647 (at most 1000000)\n"},
        {"roll(1000001,0)", 0, false, "DoRoll:0:Too many dice: 1000001 (at most 1000000)\n"},
    });
}

// Each byte from 0x80 up is reported as an unexpected character, sometimes twice. After the
// variable x, the trailing-text check is what reports it.
TEST(FormulaParser, BytesAboveAsciiAreUnexpectedCharacters)
{
    const std::string unexpectedC3 = kGetToken + "Unexpected character: \xC3";
    CheckCases({
        {"1 + \xC3\xA9", kTrailing, false, unexpectedC3 + unexpectedC3 + kTrailingText + "\xC3\xA9\n"},
        {"x\x80", kTrailing, false, kGetToken + "Unexpected character: \x80" + kTrailingText + "\x80\n"},
        {"\xFF", kTrailing, false,
         kGetToken + "Unexpected character: \xFF" + kGetToken + "Unexpected character: \xFF" + kTrailingText +
             "\xFF\n"},
        {"\xA0" "1", kTrailing, false,
         kGetToken + "Unexpected character: \xA0" + kGetToken + "Unexpected character: \xA0" + kTrailingText +
             "\xA0" "1\n"},
    });
}

// The %-sequences appear verbatim in the expected traces, so the input is printed as text, not
// used as a format string.
TEST(FormulaParser, TextIsNeverAFormat)
{
    CheckCases({
        {"1 %s%n%s%d", kTrailing, false, kGetToken + "Unexpected character: %" + kTrailingText + "%s%n%s%d\n"},
        {"2 x%s", kTrailing, false, kTrailingText + "x%s\n"},
    });
}

TEST(FormulaParser, RandomFunctionsDrawFromTheProjectGenerator)
{
    const std::string text = "a = rand(1000), b = percent(50), c = roll(4, 6), a * 100000 + b * 10000 + c";

    // Replays the expected draws by hand in the formula's left-to-right order: one for rand, one
    // for percent, four for roll.
    ProjectSrand(12345);
    int a = ProjectRand() % 1000;
    int b = ProjectRand() % 100 >= 50 ? 1 : 0;
    int c = 0;
    for (int i = 0; i < 4; ++i) c += ProjectRand() % 6 + 1;
    const double expected = a * 100000.0 + b * 10000.0 + c;

    // The same seed must give the same value twice.
    for (int run = 0; run < 2; ++run) {
        ProjectSrand(12345);
        Result r = Eval(text);
        EXPECT_DOUBLE_EQ(r.value, expected) << "run " << run;
        EXPECT_TRUE(r.ok);
    }

    // "percent(n)" is 1 in n of 100 draws: r >= 100 - n.
    int hits1 = 0, hits99 = 0;
    // percent(n) is 1 when the draw r % 100 is at least 100 - n. So percent(1) is 1 only for r of
    // 99, and percent(99) for any r from 1 up.
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        ProjectSrand(seed);
        const int r = ProjectRand() % 100;
        ProjectSrand(seed);
        const double p1 = FormulaParser("percent(1)").Evaluate();
        ProjectSrand(seed);
        const double p99 = FormulaParser("percent(99)").Evaluate();
        EXPECT_EQ(p1, r == 99 ? 1 : 0) << seed;
        EXPECT_EQ(p99, r >= 1 ? 1 : 0) << seed;
        hits1 += int(p1);
        hits99 += int(p99);
    }
    // Both outcomes must occur across the 2000 seeds, so the per-seed checks above are not all
    // passing on one constant result.
    EXPECT_GT(hits1, 0);
    EXPECT_LT(hits99, 2000);
}
