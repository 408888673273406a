/*
 * Evaluates a text expression by recursive descent and returns a double, with variables,
 * assignments and built-in functions looked up by name in three tables, one per argument count.
 * Evaluate resets the scanner and descends through Sequence, Logical, Relation, Sum, Term and
 * Primary, from lowest to highest precedence. All levels share one token of lookahead in m_token,
 * m_tokenText and m_number, which GetToken refills. Every error goes through Report, which clears
 * m_ok. Primary counts nesting and, past MAX_DEPTH, forces the scanner to the end so that every
 * level unwinds.
 */
#include "FormulaParser/FormulaParser.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <locale>
#include <sstream>

#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"

// Source tag passed to every DebugTrace in this file.
static const char* const kFile = "libsrc/FormulaParser";
// m_tokenText holds this at the end, so messages such as "Unexpected token" name the end readably.
static const char* const kEndText = "<end of expression>";

// More dice than this would freeze the window for nothing.
static const int kMaxDice = 1000000;

// Character classes on the byte value, independent of the C locale: bytes
// above 0x7F are neither blanks, letters nor digits.
static bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
static bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Truncation toward zero that saturates to the int range; NaN gives 0.
static int TruncToInt(double x)
{
    // NaN is tested first, because every comparison with NaN is false. For example, 3.9 gives 3,
    // -3.9 gives -3 and 1e20 gives INT_MAX.
    if (std::isnan(x)) return 0;
    if (x >= double(INT_MAX)) return INT_MAX;
    if (x <= double(INT_MIN)) return INT_MIN;
    return int(x);
}

// ---------------------------------------------------------------------------
// Function tables

static double DoInt(double x, bool&) { return double(TruncToInt(x)); }

// rand(6) gives 0..5. A count of zero or less gives 0, which avoids a modulo by zero.
static double DoRand(double x, bool&)
{
    int n = TruncToInt(x);
    return n > 0 ? double(ProjectRand() % n) : 0.0;
}

static double DoPercent(double x, bool&)
{
    int n = TruncToInt(x);
    if (n <= 0) return 0;
    if (n >= 100) return 1;
    // r is 0..99 and the result is 1 when r >= 100 - n. For n = 30 that is r in 70..99, 30 of the
    // 100 values.
    int r = ProjectRand() % 100;
    return r >= 100 - n ? 1 : 0;
}

static double DoFmod(double a, double b, bool&)
{
    // The division by zero is traced but still performed, so fmod returns NaN.
    if (b == 0) DebugTrace(kFile, "DoFmod", __LINE__, "Divide by zero in mod\n");
    return std::fmod(a, b);
}

// roll(n, s) sums k dice of 1..t each; roll(3, 6) gives 3..18. With t <= 0 each die counts as 1,
// so the result is k. Only this function clears ok.
static double DoRoll(double n, double s, bool& ok)
{
    int k = TruncToInt(n);
    if (k <= 0) return 0;
    if (k > kMaxDice) {
        ok = false;
        DebugTrace(kFile, "DoRoll", __LINE__, "Too many dice: %d (at most %d)\n", k, kMaxDice);
        return 0;
    }
    int t = TruncToInt(s);
    if (t <= 0) return k;
    double sum = 0;
    for (int i = 0; i < k; ++i) sum += ProjectRand() % t + 1;
    return sum;
}

// Primary checks a name against all three tables; CallFunction then tries them in the order one,
// two, three arguments.
std::map<std::string, FormulaFunc1> FormulaInitFuncs1()
{
    return {
        {"abs", [](double x, bool&) { return std::fabs(x); }},
        {"acos", [](double x, bool&) { return std::acos(x); }},
        {"asin", [](double x, bool&) { return std::asin(x); }},
        {"atan", [](double x, bool&) { return std::atan(x); }},
        {"ceil", [](double x, bool&) { return std::ceil(x); }},
        {"cos", [](double x, bool&) { return std::cos(x); }},
        {"cosh", [](double x, bool&) { return std::cosh(x); }},
        {"exp", [](double x, bool&) { return std::exp(x); }},
        {"floor", [](double x, bool&) { return std::floor(x); }},
        {"log", [](double x, bool&) { return std::log(x); }},
        {"log10", [](double x, bool&) { return std::log10(x); }},
        {"sin", [](double x, bool&) { return std::sin(x); }},
        {"sinh", [](double x, bool&) { return std::sinh(x); }},
        {"sqrt", [](double x, bool&) { return std::sqrt(x); }},
        {"tan", [](double x, bool&) { return std::tan(x); }},
        {"tanh", [](double x, bool&) { return std::tanh(x); }},
        {"int", DoInt},
        {"rand", DoRand},
        {"percent", DoPercent},
    };
}

std::map<std::string, FormulaFunc2> FormulaInitFuncs2()
{
    return {
        {"min", [](double a, double b, bool&) { return a < b ? a : b; }},
        {"max", [](double a, double b, bool&) { return a > b ? a : b; }},
        {"mod", DoFmod},
        {"pow", [](double a, double b, bool&) { return std::pow(a, b); }},
        {"roll", DoRoll},
    };
}

std::map<std::string, FormulaFunc3> FormulaInitFuncs3()
{
    return {
        // NaN counts as true.
        {"if", [](double c, double a, double b, bool&) { return c != 0 ? a : b; }},
    };
}

// Built during static initialization and never changed afterwards.
const std::map<std::string, FormulaFunc1> g_formulaFuncs1 = FormulaInitFuncs1();
const std::map<std::string, FormulaFunc2> g_formulaFuncs2 = FormulaInitFuncs2();
const std::map<std::string, FormulaFunc3> g_formulaFuncs3 = FormulaInitFuncs3();

// "rand", "percent" and "roll" differ from run to run unless a caller seeds.
[[maybe_unused]] static const bool s_randSeeded = (ProjectSrand(uint32_t(std::time(nullptr))), true);

// ---------------------------------------------------------------------------
// Evaluator

FormulaParser::FormulaParser(const std::string& expression)
    : m_text(expression)
{
    // The constants are ordinary variables, so an expression such as "pi = 3" overwrites them for
    // this parser.
    m_variables["pi"] = 3.141592653589793;
    m_variables["e"] = 2.718281828459045;
}

// Every error passes through here. After a depth overflow it returns false, so the errors that
// come up while the levels unwind are not traced.
bool FormulaParser::Report()
{
    m_ok = false;
    return !m_tooDeep;
}

// Only the scanner state is reset, not m_variables. So "x += 1" evaluated twice on one parser
// gives 1, then 2.
double FormulaParser::Evaluate()
{
    m_cursor = 0;
    m_tokenStart = 0;
    m_token = TOK_NONE;
    m_tokenText.clear();
    m_depth = 0;
    m_tooDeep = false;

    double value = Sequence(true);
    if (m_tooDeep) return 0;
    // The value counts only if the parse used up the whole text.
    if (m_token == TOK_END) return value;
    if (Report())
        DebugTrace(kFile, "FormulaParser::Evaluate", __LINE__, "Unexpected text at end of expression: %s\n",
                   m_text.c_str() + m_tokenStart);
    return FORMULA_TRAILING_TEXT;
}

bool FormulaParser::IsOk()
{
    // m_ok is set first because Report only ever clears it. Assignments in the expression still
    // take effect.
    m_ok = true;
    Evaluate();
    return m_ok;
}

void FormulaParser::SetEnd()
{
    m_token = TOK_END;
    m_tokenText = kEndText;
}

// ignoreSign is false where an operand begins, so "-3" reads as one number. It is true after an
// operand, so "a-3" reads as a name, then '-', then 3.
void FormulaParser::GetToken(bool ignoreSign)
{
    const size_t n = m_text.size();
    // After a depth overflow every read gives the end token.
    if (m_tooDeep) {
        m_cursor = m_tokenStart = n;
        SetEnd();
        return;
    }
    while (m_cursor < n && IsSpace(m_text[m_cursor])) ++m_cursor;
    m_tokenStart = m_cursor;

    if (m_cursor >= n) {
        // Reading again when the current token is already the end, as after "(3" is checked for
        // ')', reports an unexpected end.
        if (m_token == TOK_END && Report())
            DebugTrace(kFile, "FormulaParser::GetToken", __LINE__, "Unexpected end of expression.\n");
        SetEnd();
        return;
    }

    const unsigned char c = m_text[m_cursor];
    const unsigned char next = m_cursor + 1 < n ? m_text[m_cursor + 1] : 0;

    // A leading dot is not a number start, so ".5" ends up as an unexpected character.
    if (IsDigit(c) || (!ignoreSign && (c == '+' || c == '-') && IsDigit(next))) {
        ReadNumber();
        return;
    }

    // Two-character operators are tried first, so "<=" is not read as '<' followed by '='.
    if (next == '=') {
        int pair = 0;
        switch (c) {
        case '!': pair = TOK_NE; break;
        case '*': pair = TOK_MUL_ASSIGN; break;
        case '+': pair = TOK_PLUS_ASSIGN; break;
        case '-': pair = TOK_MINUS_ASSIGN; break;
        case '/': pair = TOK_DIV_ASSIGN; break;
        case '<': pair = TOK_LE; break;
        case '=': pair = TOK_EQ; break;
        case '>': pair = TOK_GE; break;
        default: break;
        }
        if (pair) {
            m_token = pair;
            m_tokenText = m_text.substr(m_cursor, 2);
            m_cursor += 2;
            return;
        }
    }

    switch (c) {
    case '!': case '(': case ')': case '*': case '+': case ',':
    case '-': case '/': case '<': case '=': case '>':
        // A single-character operator uses the character itself as its token code.
        m_token = c;
        m_tokenText = std::string(1, char(c));
        ++m_cursor;
        return;
    case '&':
    case '|':
        // A lone '&' or '|' falls through to the unexpected-character error.
        if (next == c) {
            m_token = c == '&' ? TOK_AND : TOK_OR;
            m_tokenText = m_text.substr(m_cursor, 2);
            m_cursor += 2;
            return;
        }
        break;
    default:
        break;
    }

    // A name starts with a letter and goes on with letters, digits or '_'; "_x" is not a name.
    if (IsLetter(c)) {
        size_t end = m_cursor + 1;
        while (end < n && (IsLetter(m_text[end]) || IsDigit(m_text[end]) || m_text[end] == '_')) ++end;
        m_token = TOK_NAME;
        m_tokenText = m_text.substr(m_cursor, end - m_cursor);
        m_cursor = end;
        return;
    }

    // The cursor stays on the character, so the evaluation ends with the
    // trailing-text error.
    if (Report()) {
        // Printable bytes are shown as characters and control bytes as decimal.
        if (c > 31)
            DebugTrace(kFile, "FormulaParser::GetToken", __LINE__, "Unexpected character: %c", char(c));
        else
            DebugTrace(kFile, "FormulaParser::GetToken", __LINE__, "Unexpected character (decimal %d)\n", int(c));
    }
    m_token = TOK_NAME;
    m_tokenText.clear();
}

void FormulaParser::ReadNumber()
{
    const size_t n = m_text.size();
    size_t end = m_cursor;
    // The span taken is an optional sign, digits and dots, then an optional exponent. The stream
    // decides the value, and any text it leaves unread is reported; for "1.2.3" it reads 1.2 and
    // stops at the second dot. "2e" is reported because its exponent has no digits, whatever the
    // stream makes of it.
    if (m_text[end] == '+' || m_text[end] == '-') ++end;
    while (end < n && (IsDigit(m_text[end]) || m_text[end] == '.')) ++end;
    bool exponentDigits = true;
    if (end < n && (m_text[end] == 'e' || m_text[end] == 'E')) {
        ++end;
        if (end < n && (m_text[end] == '+' || m_text[end] == '-')) ++end;
        const size_t digits = end;
        while (end < n && IsDigit(m_text[end])) ++end;
        exponentDigits = end > digits;
    }
    m_token = TOK_NUMBER;
    m_tokenText = m_text.substr(m_cursor, end - m_cursor);
    m_cursor = end;

    // Numbers in formulas are written with a dot whatever the user's locale.
    // One stream per thread: making and imbuing a stream costs more than the
    // rest of a typical evaluation.
    static thread_local std::istringstream in = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        return stream;
    }();
    // Clears the fail and eof flags left over from the previous number before the stream is
    // reused.
    in.clear();
    in.str(m_tokenText);
    double value = 0;
    in >> value;
    const bool whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
    if ((!whole || !exponentDigits) && Report())
        DebugTrace(kFile, "FormulaParser::GetToken", __LINE__, "Bad numeric literal: %s", m_tokenText.c_str());
    m_number = value;
}

void FormulaParser::CheckToken(int code)
{
    if (m_token != code && Report())
        DebugTrace(kFile, "FormulaParser::CheckToken", __LINE__, "'%c' expected.\n", char(code));
}

// Each item is evaluated in order and the last one is the value, so "a = 2, a * 3" gives 6.
double FormulaParser::Sequence(bool get)
{
    double value = Logical(get);
    while (m_token == ',') value = Logical(true);
    return value;
}

// Both sides are always evaluated, with no short-circuit, so "0 && (x = 1)" still sets x. The
// result is 0 or 1.
double FormulaParser::Logical(bool get)
{
    double left = Relation(get);
    for (;;) {
        if (m_token == TOK_AND) {
            double right = Relation(true);
            left = (left != 0 && right != 0) ? 1 : 0;
        } else if (m_token == TOK_OR) {
            double right = Relation(true);
            left = (left != 0 || right != 0) ? 1 : 0;
        } else {
            return left;
        }
    }
}

// Comparisons chain from left to right: "3 > 2 > 1" is (3 > 2) > 1, which is 1 > 1, so 0.
double FormulaParser::Relation(bool get)
{
    double left = Sum(get);
    for (;;) {
        const int op = m_token;
        if (op != '<' && op != '>' && op != TOK_LE && op != TOK_GE && op != TOK_EQ && op != TOK_NE)
            return left;
        double right = Sum(true);
        bool result = false;
        switch (op) {
        case '<': result = left < right; break;
        case '>': result = left > right; break;
        case TOK_LE: result = left <= right; break;
        case TOK_GE: result = left >= right; break;
        case TOK_EQ: result = left == right; break;
        default: result = left != right; break;
        }
        left = result ? 1 : 0;
    }
}

// Left-associative: "8 - 3 - 2" gives 3.
double FormulaParser::Sum(bool get)
{
    double left = Term(get);
    for (;;) {
        if (m_token == '+') {
            double right = Term(true);
            left = left + right;
        } else if (m_token == '-') {
            double right = Term(true);
            left = left - right;
        } else {
            return left;
        }
    }
}

double FormulaParser::Term(bool get)
{
    double left = Primary(get);
    for (;;) {
        if (m_token == '*') {
            double right = Primary(true);
            left = left * right;
        } else if (m_token == '/') {
            double right = Primary(true);
            // The division still happens after the report, giving an infinity or NaN.
            if (right == 0 && Report())
                DebugTrace(kFile, "FormulaParser::Term", __LINE__, "Divide by zero\n");
            left = left / right;
        } else {
            return left;
        }
    }
}

namespace {
// Increments on entry and decrements on every return path of Primary.
struct DepthGuard {
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    int& m_depth;
};
}  // namespace

double FormulaParser::Primary(bool get)
{
    // After an overflow, later calls return at once without touching the depth.
    if (m_tooDeep) return 0;
    DepthGuard guard(m_depth);
    if (m_depth > MAX_DEPTH) {
        // Every recursion of the grammar passes here, so this bounds the stack.
        m_ok = false;
        DebugTrace(kFile, "FormulaParser::Primary", __LINE__, "Expression nested too deeply (more than %d levels).\n",
                   MAX_DEPTH);
        m_tooDeep = true;
        // Putting the cursor at the end makes every later GetToken return the end, so all callers
        // unwind.
        m_cursor = m_tokenStart = m_text.size();
        SetEnd();
        return 0;
    }

    if (get) GetToken(false);

    switch (m_token) {
    case TOK_NUMBER: {
        double value = m_number;
        GetToken(true);
        return value;
    }
    case TOK_NAME: {
        // Copied because GetToken overwrites m_tokenText.
        const std::string name = m_tokenText;
        GetToken(true);
        if (m_token == '(') {
            if (g_formulaFuncs1.count(name) || g_formulaFuncs2.count(name) || g_formulaFuncs3.count(name))
                return CallFunction(name);
            if (Report())
                DebugTrace(kFile, "FormulaParser::Primary", __LINE__, "Function '%s' not implemented.\n",
                           name.c_str());
        }
        // Map nodes stay put while other variables are added.
        double& variable = m_variables[name];
        // A name not seen before is created with value 0, so "y += 2" gives 2.
        switch (m_token) {
        case '=': {
            // The right side is a Logical, so "a = b = 3" sets both to 3, and "a = 1, 2" assigns 1
            // because the comma is outside the Logical.
            double right = Logical(true);
            variable = right;
            return variable;
        }
        case TOK_PLUS_ASSIGN: {
            double right = Logical(true);
            variable = variable + right;
            return variable;
        }
        case TOK_MINUS_ASSIGN: {
            double right = Logical(true);
            variable = variable - right;
            return variable;
        }
        case TOK_MUL_ASSIGN: {
            double right = Logical(true);
            variable = variable * right;
            return variable;
        }
        case TOK_DIV_ASSIGN: {
            double right = Logical(true);
            if (right == 0 && Report())
                DebugTrace(kFile, "FormulaParser::Primary", __LINE__, "Divide by zero\n");
            variable = variable / right;
            return variable;
        }
        default:
            return variable;
        }
    }
    case '!':
        // Gives 1 for a zero operand and 0 otherwise, including NaN. It applies only to the next
        // primary, so "!a == b" is (!a) == b.
        return Primary(true) == 0 ? 1 : 0;
    case '-':
        // Reached only when the '-' is not directly followed by a digit, as in "-x" or "- 3".
        return -Primary(true);
    case '(': {
        // Commas inside parentheses form a sequence, so "(1, 2) + 1" gives 3.
        double value = Logical(true);
        while (m_token == ',') value = Logical(true);
        CheckToken(')');
        GetToken(true);
        return value;
    }
    default:
        if (Report())
            DebugTrace(kFile, "FormulaParser::Primary", __LINE__, "Unexpected token: %s\n", m_tokenText.c_str());
        return 0;
    }
}

// The current token is the "(" after the name.
double FormulaParser::CallFunction(const std::string& name)
{
    // Each argument is a Logical, so commas separate the arguments. All arguments are evaluated
    // before the call: "if(0, x = 1, x = 2)" leaves x at 2.
    auto f1 = g_formulaFuncs1.find(name);
    if (f1 != g_formulaFuncs1.end()) {
        double x = Logical(true);
        // The wrong number of arguments, as in "sin(1, 2)", is reported here because ',' is found
        // where ')' is expected.
        CheckToken(')');
        GetToken(true);
        // m_ok is passed as ok, so a function can mark the evaluation as failed. After an overflow
        // the function is not called.
        return m_tooDeep ? 0 : f1->second(x, m_ok);
    }
    auto f2 = g_formulaFuncs2.find(name);
    if (f2 != g_formulaFuncs2.end()) {
        double a = Logical(true);
        CheckToken(',');
        double b = Logical(true);
        CheckToken(')');
        GetToken(true);
        return m_tooDeep ? 0 : f2->second(a, b, m_ok);
    }
    auto f3 = g_formulaFuncs3.find(name);
    if (f3 != g_formulaFuncs3.end()) {
        double c = Logical(true);
        CheckToken(',');
        double a = Logical(true);
        CheckToken(',');
        double b = Logical(true);
        CheckToken(')');
        GetToken(true);
        return m_tooDeep ? 0 : f3->second(c, a, b, m_ok);
    }
    // Primary calls this only for a name found in one of the tables.
    return 0;
}
