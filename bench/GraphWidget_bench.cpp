// The plot windows with many objects:
// - redrawing a scatter canvas with one curve of 100,000 points (one fixed
//   symbol style) into an offscreen image with 10 % of the points selected
//   (symbols at the others, white squares at those) against the same redraw
//   with nothing selected, which is the library's own symbol drawing.
//   Target: at most 1.5x.
// - ObjectSelectAll over N objects with one plot window open and shown (one
//   curve of the N points), the event loop then run once (the window applies
//   the selections and redraws), against the same call and event loop turn
//   with no plot window.  N = 10,000 and 50,000.  Target: at most 3x.
// Counters: callMs, baseMs, ratio = callMs / baseMs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <qwt_plot_canvas.h>
#include <qwt_symbol.h>

#include "BenchSupport.h"
#include "NciSdFile.h"  // FreshMemory
#include "GraphWidget/GraphWidget.h"
#include "GraphWidget/LinePlot.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "GraphWidget/plotCurve.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/GlTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main window the notices go through, made once for the run.
SirelMain* Window()
{
    if (!g_mainWindow) {
        if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!QCoreApplication::instance()) {
            // Never destroyed: the windows shown here leave the desktop a
            // native window that must not outlive Qt's thread data at exit.
            GlTestEnvironment();
            static int argc = 1;
            static char name[] = "veldra_bench";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        ModalScript::Enable();
        std::streambuf* out = std::cout.rdbuf();
        std::streambuf* err = std::cerr.rdbuf();
        new SirelMain;
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    return g_mainWindow;
}

// n objects in 10 groups, all drawn (select all takes them), an undo stack.
void Prepare(int n)
{
    bench::SilenceTraces();
    Window();
    bench::MakeEmptyTable(n);
    float w = 0, h = 0;
    bench::GroupGrid(n, 10, 5, w, h);
    for (int obj = 0; obj < n; ++obj) g_objVisible[obj] = 1;
    UndoRemoveStacks();
    UndoStackActivate(QStringLiteral("Cluster"));
    g_undoRecording = true;
    bench::FreshMemory();
}

void Finish()
{
    UndoRemoveStacks();
    ClusterDeleteAll();
    ObjectTableFree();
}

void Points(int n, std::vector<int>& objects, std::vector<float>& xs, std::vector<float>& ys)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0, 100);
    objects.resize(size_t(n));
    xs.resize(size_t(n));
    ys.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        objects[size_t(i)] = i;
        xs[size_t(i)] = value(random);
        ys[size_t(i)] = value(random);
    }
}

// A scatter plot window with one curve of the n objects, shown.
GraphWidget* PlotWindow(int n)
{
    auto* plot = new GraphWidget(nullptr);
    for (ClickLabel* picture : plot->findChildren<ClickLabel*>())
        if (picture->objectName() == QLatin1String("scatterPicture")) emit picture->clicked();
    std::vector<int> objects;
    std::vector<float> xs, ys;
    Points(n, objects, xs, ys);
    plot->canvas()->addCurve("X", "Y", objects, xs, ys);
    plotCurve* curve = plot->canvas()->curves.first();
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::yellow), QPen(Qt::darkBlue), QSize(5, 5)));
    plot->show();
    QApplication::processEvents();
    return plot;
}

void Report(benchmark::State& state, double callSeconds, double baseSeconds)
{
    bench::RatioCounters(state, callSeconds, baseSeconds);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReplotWithSelection(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    GraphWidget* plot = PlotWindow(n);
    LinePlot* canvas = plot->canvas();
    plotCurve* curve = canvas->curves.first();
    QImage image(canvas->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    // What the canvas paints into its backing store at each replot.
    const auto redraw = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        const Clock::time_point t0 = Clock::now();
        canvas->drawCanvas(&painter);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    QVector<PointRef> tenth;
    for (int i = 0; i < n; i += 10) tenth.append(PointRef{curve->objectAt(i), i});

    double call = 0, base = 0;
    for (auto _ : state) {
        curve->setSelection(tenth);
        call += redraw();
        curve->clearSelection();
        base += redraw();
    }
    Report(state, call / double(state.iterations()), base / double(state.iterations()));
    delete plot;
    Finish();
}

void BM_SelectAllWithAPlotWindow(benchmark::State& state)
{
    const int n = int(state.range(0));
    Prepare(n);
    SirelMain* window = Window();
    // One select-all from an empty selection and a fresh undo stack.
    const auto selectAll = [] {
        ObjectClearSelection();
        QApplication::processEvents();
        UndoRemoveStacks();
        UndoStackActivate(QStringLiteral("Cluster"));
        const Clock::time_point t0 = Clock::now();
        ObjectSelectAll();
        QApplication::processEvents();  // the window's turn: selections applied, one redraw
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    GraphWidget* plot = PlotWindow(n);
    double call = 0, base = 0;
    for (auto _ : state) {
        window->plotWindows.append(plot);
        call += selectAll();
        if (plot->canvas()->curves.first()->selection.size() != n) state.SkipWithError("the plot missed selections");
        window->plotWindows.removeAll(plot);
        base += selectAll();
    }
    Report(state, call / double(state.iterations()), base / double(state.iterations()));
    delete plot;
    Finish();
}

}  // namespace

BENCHMARK(BM_ReplotWithSelection)
    ->Name("PlotWindow/replotTenthSelected")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_SelectAllWithAPlotWindow)
    ->Name("PlotWindow/selectAll")
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
