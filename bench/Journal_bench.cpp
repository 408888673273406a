// Writing "OBJ_PROP" records through LogWrite3 (field encoding and each
// record handed to the system as it is written included) against writing the
// same encoded lines with one QFile write and flush per line.  The journal should cost at most 1.5x the plain
// writes, and 1,000,000 records at most 11x 100,000.
#include <benchmark/benchmark.h>

#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "Preferences/Options.h"
#include "tomove/Journal.h"

namespace {

// A property edit as the spreadsheet makes them: a name with a blank, the
// object number and a short value.
QString Value(int i) { return QStringLiteral("value %1 mg/L").arg(i % 977); }
const QString kName = QStringLiteral("Assay result");

void BM_JournalLogWrite3(benchmark::State& state)
{
    bench::SilenceTraces();
    LogKeywordsInit();
    g_opt.noLog = false;
    const int n = int(state.range(0));
    std::vector<QString> values;
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i) values.push_back(Value(i));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        LogFileOpen(dir.path() + "/log.log");
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) LogWrite3(LOG_OBJ_PROP, kName, QString::number(i), values[size_t(i)]);
        state.PauseTiming();
        LogFileClose();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JournalLogWrite3)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_JournalPlainFileLines(benchmark::State& state)
{
    bench::SilenceTraces();
    const int n = int(state.range(0));
    std::vector<QByteArray> lines;
    lines.reserve(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        lines.push_back("OBJ_PROP\n");
        lines.push_back(LogEscape(kName).toLatin1() + '\n');
        lines.push_back(QByteArray::number(i) + '\n');
        lines.push_back(LogEscape(Value(i)).toLatin1() + '\n');
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile file(dir.path() + "/plain.log");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        state.ResumeTiming();
        for (const QByteArray& line : lines) {
            file.write(line);
            file.flush();
        }
        state.PauseTiming();
        file.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JournalPlainFileLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
