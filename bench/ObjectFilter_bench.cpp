// ObjectApplyFilters over 10,000 and 100,000 objects with their types known,
// each against a loop in the same run that does what the engine cannot
// avoid:
// - two numeric rules, no expression: one property-map lookup and one cache
//   read per object and rule.  Target: at most 1.5x.
// - "r1 and not r2": constructing and evaluating one FormulaParser per object
//   on the text with the rule results already put in.  Target: at most 2x.
// Counters: callMs (the engine), baseMs (the loop), ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FormulaParser/FormulaParser.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "sirelmain/ModalScript.h"

namespace {

using Clock = std::chrono::steady_clock;

// Objects with a dozen properties, two of them the numeric ones filtered on.
void Prepare(int n)
{
    bench::SilenceTraces();
    ModalScript::Enable();
    bench::MakeEmptyTable(n);
    PropListReset();
    for (int obj = 0; obj < n; ++obj) {
        auto& props = g_objAttribs[size_t(obj)];
        props["P1"] = QString::number((obj * 7919) % 1000 / 10.0);
        props["P2"] = QString::number((obj * 104729) % 977);
        for (int k = 0; k < 10; ++k) props[QString("Field %1").arg(k)] = QString("v%1").arg(obj % (k + 3));
    }
    PropListRebuild();
}

std::vector<FilterRule> Rules()
{
    return {FilterRule(1, "P1", 0, 0, 10.0f, 60.0f), FilterRule(2, "P2", 1, 0, 0.0f, 500.0f)};
}

// The types as the engine finds them when nothing changed since the last typing.
void KnowTypes(const std::vector<FilterRule>& rules)
{
    for (const FilterRule& r : rules) g_propList.GetType(r.property, false);
}

double EngineSeconds(benchmark::State& state, const QString& expression)
{
    std::vector<FilterRule> rules = Rules();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KnowTypes(rules);
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(ObjectApplyFilters(rules, expression));
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    return seconds / double(state.iterations());
}

// Repeats the loop for at least 5 runs and half a second; seconds per run.
template <class Loop>
double BaselineSeconds(Loop loop)
{
    return bench::SecondsPerRun(loop, 5, 0.5, 200);
}

void Report(benchmark::State& state, double callSeconds, double baseSeconds)
{
    bench::RatioCounters(state, callSeconds, baseSeconds);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    PropListReset();
    ObjectTableFree();
}

void BM_Rules(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    const double call = EngineSeconds(state, QString());

    const std::vector<FilterRule> rules = Rules();
    KnowTypes(rules);
    std::vector<const std::vector<float>*> caches;
    for (const FilterRule& r : rules) caches.push_back(g_propList.NumericCache(r.property));
    const double base = BaselineSeconds([&] {
        int inside = 0;
        for (int obj = 0; obj < n; ++obj) {
            const auto& props = g_objAttribs[size_t(obj)];
            for (size_t r = 0; r < rules.size(); ++r) {
                if (props.constFind(rules[r].property) == props.cend()) continue;
                const float v = (*caches[r])[size_t(obj)];
                inside += rules[r].min <= v && v <= rules[r].max;
            }
        }
        benchmark::DoNotOptimize(inside);
    });
    Report(state, call, base);
}

void BM_Expression(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    const double call = EngineSeconds(state, QStringLiteral("r1 and not r2"));

    // The texts the engine evaluates, made beforehand from the results it found.
    std::vector<std::string> texts;
    texts.reserve(size_t(n));
    for (int obj = 0; obj < n; ++obj) {
        const QString r1 = g_objFiltered[obj] ? "0" : "1";
        texts.push_back(QString("%1 && ! %2").arg(r1, obj % 2 ? "1" : "0").toStdString());
    }
    const double base = BaselineSeconds([&] {
        double sum = 0;
        for (const std::string& text : texts) sum += FormulaParser(text).Evaluate();
        benchmark::DoNotOptimize(sum);
    });
    Report(state, call, base);
}

}  // namespace

BENCHMARK(BM_Rules)->Name("ObjectApplyFilters/rules")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Expression)
    ->Name("ObjectApplyFilters/expression")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
