#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FormulaParser/FormulaParser.h"

// One formula column over many rows: the values are already put into the text,
// as the formula dialog does for each object.
static std::vector<std::string> ColumnTexts(int rows)
{
    std::vector<std::string> texts;
    texts.reserve(rows);
    char buffer[200];
    for (int i = 0; i < rows; ++i) {
        snprintf(buffer, sizeof buffer, "if((%.3f) > 350, 1, 0) + log10((%d.25)) * 2 - (%.2f) / (%d)",
                 200.0 + i % 300, 1 + i % 977, 0.5 * (i % 41), 1 + i % 13);
        texts.push_back(buffer);
    }
    return texts;
}

static void BM_FormulaColumn(benchmark::State& state)
{
    const std::vector<std::string> texts = ColumnTexts(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& text : texts) sum += FormulaParser(text).Evaluate();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormulaColumn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The filter expression after the rule results were put in.
static void BM_FilterExpression(benchmark::State& state)
{
    const std::string texts[2] = {"(1) && !(0) || (0) && (1)", "(0) && !(1) || (1) && (0)"};
    int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(FormulaParser(texts[i++ & 1]).Evaluate());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterExpression);
