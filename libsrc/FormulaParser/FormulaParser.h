// Arithmetic and logical expression evaluator over doubles, used by the filter
// expression and the spreadsheet's formula columns.  Callers put the values into
// the text before evaluating.  Errors never stop the evaluation: each clears the
// ok flag and writes a trace line, and the computation goes on with a neutral
// value.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// The functions of the three tables.  A function that refuses its arguments
// (too many dice) clears ok; the others leave it alone.
using FormulaFunc1 = double (*)(double x, bool& ok);
using FormulaFunc2 = double (*)(double a, double b, bool& ok);
using FormulaFunc3 = double (*)(double c, double a, double b, bool& ok);

// Built once at start-up and shared by every evaluator.  Names are case-sensitive.
std::map<std::string, FormulaFunc1> FormulaInitFuncs1();
std::map<std::string, FormulaFunc2> FormulaInitFuncs2();
std::map<std::string, FormulaFunc3> FormulaInitFuncs3();
extern const std::map<std::string, FormulaFunc1> g_formulaFuncs1;
extern const std::map<std::string, FormulaFunc2> g_formulaFuncs2;
extern const std::map<std::string, FormulaFunc3> g_formulaFuncs3;

// Returned by Evaluate when text is left after a complete expression.
constexpr double FORMULA_TRAILING_TEXT = -1.123456789;

class FormulaParser {
public:
    // The expression as 8-bit text.
    explicit FormulaParser(const std::string& expression);

    // Parses and computes the whole text.  A second call starts again from the
    // beginning of the text and keeps the variables of the first.
    double Evaluate();
    // ok := true, Evaluate, then the ok flag.
    bool IsOk();
    // The ok flag as the last evaluation left it.
    bool Ok() const { return m_ok; }

    // Token codes; single characters use their own code.
    enum Token {
        TOK_NONE = 0,
        TOK_NAME = 1,
        TOK_NUMBER = 2,
        TOK_END = 3,
        TOK_LE = 63,
        TOK_GE = 64,
        TOK_EQ = 65,
        TOK_NE = 66,
        TOK_AND = 67,
        TOK_OR = 68,
        TOK_PLUS_ASSIGN = 69,
        TOK_MINUS_ASSIGN = 70,
        TOK_MUL_ASSIGN = 71,
        TOK_DIV_ASSIGN = 72,
    };

    // Deeper nesting ends the evaluation with value 0.
    static constexpr int MAX_DEPTH = 256;

private:
    double Sequence(bool get);
    double Logical(bool get);
    double Relation(bool get);
    double Sum(bool get);
    double Term(bool get);
    double Primary(bool get);
    double CallFunction(const std::string& name);
    void GetToken(bool ignoreSign);
    void CheckToken(int code);
    void ReadNumber();
    void SetEnd();
    // Clears ok; true when the error should still be traced.
    bool Report();

    std::string m_text;
    size_t m_cursor = 0;
    size_t m_tokenStart = 0;
    int m_token = TOK_NONE;
    std::string m_tokenText;
    double m_number = 0;
    bool m_ok = true;
    std::map<std::string, double> m_variables;

    int m_depth = 0;
    // Set when the nesting limit was hit: the rest of the text is dropped and
    // no further traces are written for this evaluation.
    bool m_tooDeep = false;
};
