// Property typing: DetectType of a numeric column and of a free-text column
// (SMILES, no date-like values) against a loop that reads every value from its
// map and converts it with the same number conversion.  Typing a column of 20
// long texts (20,000 characters each; unrelated texts, or texts a few edits
// apart) against the plain full-table edit distance of the same neighbours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "BenchSupport.h"
#include "support/FullTableDistance.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTypes.h"
#include "platform/Platform.h"

namespace {

const QString kValue = QStringLiteral("Value");
const QString kSmiles = QStringLiteral("SMILES");

QStringList& Smiles()
{
    static QStringList smiles = [] {
        QStringList list;
        QFile file("/usr/share/RDKit/Data/NCI/first_5K.smi");
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                const QString smiles = line.section('\t', 0, 0).trimmed();
                if (!smiles.isEmpty()) list << smiles;
            }
        }
        return list;
    }();
    return smiles;
}

// n objects with a few properties, as a data set would have them.
void MakeTable(int n)
{
    bench::MakeEmptyTable(n);
    ProjectSrand(11);
    const QStringList& smiles = Smiles();
    for (int i = 0; i < n; ++i) {
        QMap<QString, QString>& map = g_objAttribs[size_t(i)];
        map[" Title"] = QString("M%1").arg(i);
        map["Cluster"] = QString::number(i % 50);
        map[kValue] = QString::number(double(ProjectRand()) / 37.0 - 300.0, 'g', 7);
        if (!smiles.isEmpty()) map[kSmiles] = smiles[i % smiles.size()];
    }
    PropListRebuild();
}

double ReadAndConvert(const QString& name)
{
    double sum = 0;
    for (int j = 0; j < g_objCount; ++j) {
        const QMap<QString, QString>& map = g_objAttribs[size_t(j)];
        auto it = map.constFind(name);
        double v;
        if (it != map.constEnd() && PropTextToNumber(it.value(), v)) sum += v;
    }
    return sum;
}

void DetectType(benchmark::State& state, const QString& name, int expected)
{
    MakeTable(int(state.range(0)));
    if (name == kSmiles && Smiles().isEmpty()) state.SkipWithError("first_5K.smi not found");
    for (auto _ : state) {
        if (g_propList.DetectType(name, false) != expected) state.SkipWithError("unexpected type");
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ObjectTableFree();
    PropListReset();
}

void Loop(benchmark::State& state, const QString& name)
{
    MakeTable(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadAndConvert(name));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ObjectTableFree();
    PropListReset();
}

void BM_DetectTypeNumeric(benchmark::State& state) { DetectType(state, kValue, PROP_NUMERIC); }
void BM_ReadAndConvertNumeric(benchmark::State& state) { Loop(state, kValue); }
void BM_DetectTypeText(benchmark::State& state) { DetectType(state, kSmiles, PROP_ALPHANUM); }
void BM_ReadAndConvertText(benchmark::State& state) { Loop(state, kSmiles); }

// 20 texts of 20,000 characters: unrelated (close = false) or each a few
// edits away from one base text.
QStringList LongTexts(bool close)
{
    ProjectSrand(close ? 5 : 6);
    const QString letters = QStringLiteral("CNOcno()=[]@+-123456");
    auto letter = [&] { return letters[int(ProjectRand() % uint32_t(letters.size()))]; };
    QString base;
    for (int k = 0; k < 20000; ++k) base += letter();
    QStringList texts;
    for (int t = 0; t < 20; ++t) {
        QString text = close ? base : QString();
        if (close) {
            for (int e = 0; e < 30; ++e) text[int(ProjectRand() % 20000)] = letter();
        } else {
            for (int k = 0; k < 20000; ++k) text += letter();
        }
        texts << text;
    }
    return texts;
}

void BM_DetectTypeLongTexts(benchmark::State& state)
{
    const QStringList texts = LongTexts(state.range(0) != 0);
    bench::MakeEmptyTable(texts.size());
    for (int i = 0; i < texts.size(); ++i) g_objAttribs[size_t(i)]["Long"] = texts[i];
    PropListRebuild();
    for (auto _ : state) {
        if (g_propList.DetectType("Long", false) != PROP_ALPHANUM) state.SkipWithError("unexpected type");
    }
    ObjectTableFree();
    PropListReset();
}

// The same neighbours in text order with the plain dynamic programme over
// the whole table.
void BM_LongTextsFullTable(benchmark::State& state)
{
    QStringList texts = LongTexts(state.range(0) != 0);
    std::sort(texts.begin(), texts.end());
    for (auto _ : state) {
        long long position = 0;
        for (int t = 1; t < texts.size(); ++t) position += FullTableDistance(texts[t - 1], texts[t]);
        benchmark::DoNotOptimize(position);
    }
}

}  // namespace

BENCHMARK(BM_LongTextsFullTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DetectTypeLongTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvertNumeric)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectTypeNumeric)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvertText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectTypeText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
