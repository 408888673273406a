#include "Object/ObjectFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include <QCoreApplication>
#include <QRegularExpression>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Cluster/ClusterState.h"
#include "Coloring/ColoredDispOptions.h"
#include "FormulaParser/FormulaParser.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectGroups.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"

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

// ---------------------------------------------------------------- the expression

namespace {

bool IsLetter(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// trunc(value) as an int: NaN counts as not 0, values beyond the int range
// as its ends.
int TruncatedInt(double value)
{
    if (std::isnan(value)) return 1;
    const double t = std::trunc(value);
    if (t >= double(INT_MAX)) return INT_MAX;
    if (t <= double(INT_MIN)) return INT_MIN;
    return int(t);
}

// The rule "rN" names: the rule numbered N, else a rule numbered -1 at
// position N; -1 for none.
int RuleNamed(const QStringRef& digits, const std::vector<FilterRule>& rules)
{
    if (digits.size() > 9) return -1;
    const int n = digits.toInt();
    for (size_t r = 0; r < rules.size(); ++r)
        if (rules[r].number == n) return int(r);
    if (n >= 1 && size_t(n) <= rules.size() && rules[size_t(n - 1)].number == -1) return n - 1;
    return -1;
}

// An expression turned once into formula text with a hole per rule
// reference: texts[i] comes before the result of rule refs[i], and the last
// text ends it.  The words and, or and not count as words only between
// characters that are neither letters nor "_", and "r" + digits as a
// reference only after such a character and no digit, so "floor" and a
// variable "error" stay what they are.
class FilterExpression {
public:
    FilterExpression(const QString& expression, const std::vector<FilterRule>& rules)
    {
        static const struct {
            QLatin1String word;
            const char* op;
        } kWords[] = {{QLatin1String("and"), "&&"}, {QLatin1String("or"), "||"}, {QLatin1String("not"), "!"}};
        QString text;
        const int n = expression.size();
        for (int i = 0; i < n; ++i) {
            const QChar c = expression[i];
            const QChar before = i > 0 ? expression[i - 1] : QChar();
            const bool wordStart = !IsLetter(before);
            if (c == QLatin1Char('r') && wordStart && !before.isNumber() && i + 1 < n && IsAsciiDigit(expression[i + 1])) {
                int end = i + 1;
                while (end < n && IsAsciiDigit(expression[end])) ++end;
                const int rule = RuleNamed(expression.midRef(i + 1, end - i - 1), rules);
                m_complete = m_complete && rule >= 0;
                m_texts.push_back(text.toUtf8().toStdString());
                m_refs.push_back(rule);
                text.clear();
                i = end - 1;
                continue;
            }
            bool replaced = false;
            if (wordStart) {
                for (const auto& w : kWords) {
                    const int len = w.word.size();
                    if (expression.midRef(i, len) != w.word) continue;
                    if (i + len < n && IsLetter(expression[i + len])) continue;
                    text += QLatin1String(w.op);
                    i += len - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) text += c;
        }
        m_texts.push_back(text.toUtf8().toStdString());
        // The formula functions that draw random numbers.
        static const QRegularExpression random(QStringLiteral("(?<![A-Za-z0-9_])(rand|roll|percent)(?![A-Za-z0-9_])"));
        m_memoOk = m_refs.size() <= 64 && !random.match(expression).hasMatch();
    }

    // Every reference names a rule.
    bool Complete() const { return m_complete; }

    // The formula text with each reference replaced by the result of its rule
    // (a reference to no rule reads 1).
    template <class Result>
    void Fill(std::string& out, Result result) const
    {
        out = m_texts[0];
        for (size_t i = 0; i < m_refs.size(); ++i) {
            out += m_refs[i] < 0 || result(m_refs[i]) ? '1' : '0';
            out += m_texts[i + 1];
        }
    }

    // The truncated value for one object's results.  Without random
    // functions the value depends on the results alone, so each combination
    // of them is evaluated once.
    template <class Result>
    int Value(Result result)
    {
        if (!m_memoOk) return Evaluate(result);
        uint64_t key = 0;
        for (size_t i = 0; i < m_refs.size(); ++i)
            if (m_refs[i] < 0 || result(m_refs[i])) key |= uint64_t(1) << i;
        const auto known = m_memo.try_emplace(key, 0);
        if (known.second) known.first->second = Evaluate(result);
        return known.first->second;
    }

private:
    template <class Result>
    int Evaluate(Result result)
    {
        Fill(m_text, result);
        return TruncatedInt(FormulaParser(m_text).Evaluate());
    }

    std::vector<std::string> m_texts;
    std::vector<int> m_refs;
    bool m_complete = true;
    bool m_memoOk = false;
    std::unordered_map<uint64_t, int> m_memo;
    std::string m_text;
};

QString Tr(const char* text) { return QCoreApplication::translate("", text); }

}  // namespace

bool FilterCheckExpression(const QString& expression, const std::vector<FilterRule>& rules)
{
    const FilterExpression compiled(expression, rules);
    if (!compiled.Complete()) return false;
    std::string text;
    compiled.Fill(text, [](int) { return true; });
    return FormulaParser(text).IsOk();
}

int FilterEvalExpression(const QString& expression, const std::vector<FilterRule>& rules,
                         const std::vector<std::vector<unsigned char>>& results, int obj)
{
    FilterExpression compiled(expression, rules);
    return compiled.Value([&](int r) {
        return size_t(r) < results.size() && obj >= 0 && size_t(obj) < results[size_t(r)].size() &&
               results[size_t(r)][size_t(obj)] != 0;
    });
}

// ---------------------------------------------------------------- the engine

namespace {

bool Live(int obj) { return !g_objDeleted[obj] && !g_objHidden[obj]; }

// One rule made ready for the objects: the caches of its property, typed with
// the filtered objects so that every object has its entry, and its pattern
// compiled once (an invalid one becomes ".*" in the rule).
class PreparedRule {
public:
    explicit PreparedRule(FilterRule& rule)
        : m_kind(rule.kind), m_property(rule.property), m_undefined(rule.passUndefined ? 1 : 0),
          m_invalid(rule.passInvalid ? 1 : 0), m_min(rule.min), m_max(rule.max), m_from(rule.from), m_to(rule.to)
    {
        if (g_propList.GetType(m_property, false) >= 0) {
            m_numbers = g_propList.NumericCache(m_property);
            m_dates = g_propList.DateCache(m_property);
        }
        if (m_kind != 0) return;
        m_pattern = objgroups::ContainsPattern(rule.pattern);
        if (!m_pattern.isValid()) {
            rule.pattern = QStringLiteral(".*");
            m_pattern = objgroups::ContainsPattern(rule.pattern);
        }
        m_pattern.optimize();
    }

    // The object's result 0 or 1; a value the caches do not hold is invalid.
    unsigned char Result(int obj) const
    {
        const QMap<QString, QString>& props = g_objAttribs[size_t(obj)];
        const auto it = props.constFind(m_property);
        if (it == props.cend()) return m_undefined;
        switch (m_kind) {
        case 0:
            return m_pattern.match(it.value()).hasMatch() ? 1 : 0;
        case 1: {
            const float v = m_numbers && size_t(obj) < m_numbers->size() ? (*m_numbers)[size_t(obj)] : kPropNoValue;
            if (!(v < kPropNoValue)) return m_invalid;
            return m_min <= v && v <= m_max ? 1 : 0;
        }
        case 2:
            if (!m_dates || size_t(obj) >= m_dates->size() || !(*m_dates)[size_t(obj)].isValid()) return m_invalid;
            return m_from <= (*m_dates)[size_t(obj)] && (*m_dates)[size_t(obj)] <= m_to ? 1 : 0;
        default:
            return m_invalid;
        }
    }

private:
    int m_kind;
    QString m_property;
    unsigned char m_undefined, m_invalid;
    float m_min, m_max;
    QDateTime m_from, m_to;
    QRegularExpression m_pattern;
    const std::vector<float>* m_numbers = nullptr;
    const std::vector<QDateTime>* m_dates = nullptr;
};

// The colouring that leaves filtered objects out follows the new flags.
void Recolour()
{
    PropListInvalidateAll();
    if (!g_dOptions.rampExcludeFiltered) return;
    for (int k = 0; k < 4; ++k)
        if (g_colorOpts.colorRamp[k] || g_colored3DSlot == k) ColoredDispApplySlot(k);
}

void SetFiltered(int obj, int flag)
{
    if (g_objFiltered[obj] == flag) return;
    g_objFiltered[obj] = flag;
    if (ClusterClass* g = objgroups::GroupAt(g_objGroup[obj])) g->countsDirty = true;
}

}  // namespace

int ObjectApplyFilters(std::vector<FilterRule>& rules, const QString& expression)
{
    if (g_clusterPlotOn) ClusterShowAll();
    const int n = std::min(g_objCount, int(g_objAttribs.size()));
    if (rules.empty()) {
        for (int obj = 0; obj < n; ++obj) SetFiltered(obj, 0);
        // The plots hid the points the rules filtered out: they show them again.
        MainGraphsRefresh();
        g_needRedraw = true;
        g_camera.viewChanged = 1;
        Recolour();
        return 0;
    }

    std::vector<PreparedRule> prepared;
    prepared.reserve(rules.size());
    for (FilterRule& rule : rules) prepared.emplace_back(rule);
    std::unique_ptr<FilterExpression> compiled;
    if (!expression.isEmpty()) {
        if (!FilterCheckExpression(expression, rules)) {
            MainMessage(Tr("Invalid Formula"));
            return 0;
        }
        compiled = std::make_unique<FilterExpression>(expression, rules);
    }

    // Object by object: each object's properties are read while they are at hand.
    std::vector<unsigned char> results(rules.size());
    int failed = 0;
    for (int obj = 0; obj < n; ++obj) {
        if (!Live(obj)) continue;
        bool pass = true;
        if (compiled) {
            for (size_t r = 0; r < prepared.size(); ++r) results[r] = prepared[r].Result(obj);
            pass = compiled->Value([&results](int r) { return results[size_t(r)] != 0; }) != 0;
        } else {
            for (size_t r = 0; r < prepared.size() && pass; ++r) pass = prepared[r].Result(obj) != 0;
        }
        SetFiltered(obj, pass ? 0 : 1);
        if (!pass) ++failed;
    }

    MainGraphsRefresh();
    g_needRedraw = true;
    g_camera.viewChanged = 1;
    Recolour();
    if (g_clusterPlotOn)
        ClusterPlot(g_dOptions.plotXProperty, g_dOptions.plotYProperty, g_dOptions.plotXMode, g_dOptions.plotYMode,
                    false);
    MainSetFilterOn(true);
    return failed;
}
