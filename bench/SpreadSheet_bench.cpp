// The spreadsheet over 10,000 and 100,000 objects whose properties repeat
// those of rdkit-data's first_200.props.sdf, the sheet open in the main
// window's dock:
// - sorting the numeric column "AMW" (the header's double-click: the column
//   selected, then SpreadSheet::on_Sort) against std::stable_sort of the row
//   indices with a comparator that reads both values with ObjectGetAttrib and
//   applies the same number-then-locale rule.  Both start from the objects in
//   table order.  Target: at most 3x, and 10x the rows at most 15x the time
//   (nsPerNlogN stays about level).
// - writing the formula column "$AMW$ * 2 - $CLOGP$" (the Calculator's Ok)
//   against the same N ObjectSetAttrib calls with the texts computed
//   beforehand, in the same undo macro; journal and undo on in both.
//   Target: at most 2x.
// - with the whole table selected (the view's select-all, as Ctrl+A does),
//   a double-click on the header of "AMW" (the mouse events a double-click
//   sends to the header, the pointer inside the sheet) against the same
//   double-click with nothing selected, each on a freshly opened, unsorted
//   sheet in the same run.  Target: at most 2x.
// - one click on that header (the column selected, and with it every
//   object) against selecting the same objects with ObjectSelect in one
//   undo macro.  Target: well under a second at 100,000 rows.
// - showing the sheet (the spreadsheet command: the window, its model and
//   proxy, the columns of hidden properties and the rows of deleted objects
//   hidden) in the shown main window's dock until its cells are painted,
//   against a bare QTableView over a QAbstractTableModel reading the same
//   property maps, put in the same dock and painted, in the same run; with
//   20 properties and 1%, 10% and 50% of the objects gone (half deleted,
//   half hidden), and the same sheet with none gone (noneGoneMs).  Target:
//   callMs at most 1.5 x baseMs + 200 ms (budgetMs), and the time the gone
//   rows add linear in their number (usPerGone about level).
// - with the sheet open and painted, the hidden flags of 5,000 and 50,000 of
//   100,000 objects set one by one by ObjectSetHidden (as hiding or showing
//   groups sets them, each object's row following), then cleared, each time
//   until the sheet is painted again, against the same rows hidden and shown
//   by the view in one SheetRowBatch (as making the sheet hides them), in
//   the same run.  Target: time linear in the rows changed (usPerRow about
//   level) and at most 2x the batch.
// Counters: callMs, baseMs, ratio = callMs / baseMs (medians for the show
// and the flags).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoGroup>
#include <QUndoStack>

#include "BenchSupport.h"
#include "NciSdFile.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/MySortFilterProxyModel.h"
#include "SheetFrame/SheetFrame.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "SheetFrame/SpreadSheetView.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/GlTestSupport.h"
#include "tomove/Journal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The SD data fields of each record of the file.
std::vector<QMap<QString, QString>> First200Fields()
{
    std::vector<QMap<QString, QString>> records(1);
    QFile file(QStringLiteral("/usr/share/RDKit/Data/NCI/first_200.props.sdf"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString field;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("$$$$"))) {
            records.emplace_back();
        } else if (line.startsWith(QLatin1Char('>'))) {
            const int open = line.indexOf(QLatin1Char('<'));
            const int close = line.indexOf(QLatin1Char('>'), open);
            field = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QString();
        } else if (!field.isEmpty()) {
            records.back().insert(field, line);
            field.clear();
        }
    }
    if (records.back().isEmpty()) records.pop_back();
    return records;
}

// The main window with the sheet on, made once for the run.
SirelMain* Window()
{
    static SirelMain* window = [] {
        if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        GlEnsureApplication();
        ModalScript::Enable();
        // The window sends the standard streams to its log view: the
        // benchmark's table must still reach the console.
        std::streambuf* out = std::cout.rdbuf();
        auto* made = new SirelMain;
        std::cout.rdbuf(out);
        // Gone before the application is: its GL views hold contexts that
        // must not outlive the platform.
        std::atexit([] { delete g_mainWindow; });
        return made;
    }();
    return window;
}

SpreadSheet* OpenSheet()
{
    SirelMain* window = Window();
    g_spreadSheetOn = 0;
    window->ShowSpreadSheet();
    g_spreadSheetOn = 1;
    window->ShowSpreadSheet();
    return static_cast<SheetFrame*>(window->sheetFrame)->m_Sheet;
}

void CloseSheet()
{
    g_spreadSheetOn = 0;
    Window()->ShowSpreadSheet();
}

// n objects with the properties of record i % 200, a journal and an undo stack.
void Prepare(int n, QTemporaryDir& dir)
{
    bench::SilenceTraces();
    Window();
    static const std::vector<QMap<QString, QString>> records = First200Fields();
    CloseSheet();
    bench::MakeEmptyTable(n);
    for (int obj = 0; obj < n && !records.empty(); ++obj) g_objAttribs[size_t(obj)] = records[size_t(obj) % records.size()];
    PropListRebuild();
    LogKeywordsInit();
    g_opt.noLog = false;
    g_logSuspended = false;
    LogFileOpen(dir.path() + "/log.log");
    UndoRemoveStacks();
    UndoStackActivate(QStringLiteral("Cluster"));
    g_undoRecording = true;
    bench::FreshMemory();
}

void Finish()
{
    CloseSheet();
    LogFileClose();
    UndoRemoveStacks();
    PropListReset();
    ObjectTableFree();
}

void Report(benchmark::State& state, double callSeconds, double baseSeconds)
{
    const double n = double(state.range(0));
    bench::RatioCounters(state, callSeconds, baseSeconds);
    state.counters["nsPerNlogN"] = 1e9 * callSeconds / (n * std::log2(n));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

bool LessByRule(const QString& a, const QString& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    if (aNumber) {
        const double y = b.toDouble(&bNumber);
        if (bNumber) return x < y;
    }
    return QString::localeAwareCompare(a, b) < 0;
}

void BM_SortColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    Prepare(n, dir);
    const int column = PropListColumnOf(QStringLiteral("AMW"));
    double call = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SpreadSheet* sheet = OpenSheet();  // unsorted, as the baseline starts
        sheet->on_ColLabelClick(column);
        bench::FreshMemory();
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        sheet->on_Sort(column);
        call += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    call /= double(state.iterations());

    const QString name = QStringLiteral("AMW");
    double base = 0;
    const int runs = int(state.iterations());
    for (int run = 0; run < runs; ++run) {
        std::vector<int> rows(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) rows[size_t(i)] = i;
        bench::FreshMemory();
        const Clock::time_point t0 = Clock::now();
        std::stable_sort(rows.begin(), rows.end(),
                         [&name](int a, int b) { return LessByRule(ObjectGetAttrib(a, name), ObjectGetAttrib(b, name)); });
        base += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(rows.data());
    }
    base /= runs;
    Report(state, call, base);
    Finish();
}

void BM_FormulaColumn(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    Prepare(n, dir);
    const QString formula = QStringLiteral("$AMW$ * 2 - $CLOGP$");
    const QString output = QStringLiteral("Score");
    OpenSheet();
    double call = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SpreadSheetFormulaDlg dialog(PropListNames(true), Window()->sheetFrame);
        dialog.FormulalineEdit->setText(formula);
        dialog.DestlineEdit->setEditText(output);
        UndoRemoveStacks();
        UndoStackActivate(QStringLiteral("Cluster"));
        bench::FreshMemory();
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        dialog.accept();
        call += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    call /= double(state.iterations());

    // The texts the column gets, made beforehand.
    std::vector<QString> texts;
    texts.reserve(size_t(n));
    for (int obj = 0; obj < n; ++obj) texts.push_back(g_objAttribs[size_t(obj)].value(output));
    double base = 0;
    const int runs = int(state.iterations());
    for (int run = 0; run < runs; ++run) {
        UndoRemoveStacks();
        UndoStackActivate(QStringLiteral("Cluster"));
        bench::FreshMemory();
        const Clock::time_point t0 = Clock::now();
        UndoMacroBegin(QStringLiteral("formula column"));
        for (int obj = 0; obj < n; ++obj) ObjectSetAttrib(obj, output, texts[size_t(obj)], true, true);
        UndoMacroEnd();
        base += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    base /= runs;
    Report(state, call, base);
    Finish();
}

// The mouse events of one click (or, twice, of a double-click) at the
// middle of the column's header section, the pointer inside the sheet.
void ClickHeader(SpreadSheet* sheet, int column, bool twice)
{
    sheet->mouseInside = true;
    sheet->scrollTo(sheet->model()->index(0, column));
    QHeaderView* header = sheet->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    auto send = [header, at](QEvent::Type type) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    if (twice) {
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
    }
    QCoreApplication::processEvents();
}

// The sheet's rows follow the column's values upwards by the sort's rule.
bool SortedUp(SpreadSheet* sheet, int column)
{
    const QString name = PropListNameAt(column);
    MySortFilterProxyModel* proxy = sheet->Proxy();
    QString previous;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QString value = ObjectGetAttrib(proxy->mapToSource(proxy->index(row, column)).row(), name);
        if (row > 0 && LessByRule(value, previous)) return false;
        previous = value;
    }
    return proxy->rowCount() == g_objCount;
}

int SelectedObjects()
{
    int selected = 0;
    for (int obj = 0; obj < g_objCount; ++obj) selected += g_objSelected[obj] ? 1 : 0;
    return selected;
}

// A freshly opened sheet in the shown window, nothing selected, undo stacks emptied.
SpreadSheet* FreshSheet()
{
    Window()->show();
    SpreadSheet* sheet = OpenSheet();
    sheet->mouseInside = false;
    ObjectClearSelection();
    UndoRemoveStacks();
    UndoStackActivate(QStringLiteral("Cluster"));
    QCoreApplication::processEvents();
    return sheet;
}

void BM_SortWholeTableSelected(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    Prepare(n, dir);
    const int column = PropListColumnOf(QStringLiteral("AMW"));
    double call = 0, base = 0, selectAll = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SpreadSheet* sheet = FreshSheet();
        bench::FreshMemory();
        Clock::time_point t0 = Clock::now();
        ClickHeader(sheet, column, true);
        base += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!SortedUp(sheet, column)) state.SkipWithError("the double-click did not sort");

        sheet = FreshSheet();
        t0 = Clock::now();
        sheet->mouseInside = true;
        sheet->selectAll();
        QCoreApplication::processEvents();
        selectAll += std::chrono::duration<double>(Clock::now() - t0).count();
        if (SelectedObjects() != n || sheet->selectionModel()->selectedColumns().size() != sheet->model()->columnCount())
            state.SkipWithError("the table is not wholly selected");
        bench::FreshMemory();
        t0 = Clock::now();
        ClickHeader(sheet, column, true);
        call += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!SortedUp(sheet, column)) state.SkipWithError("the double-click did not sort");
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    Report(state, call / runs, base / runs);
    state.counters["selectAllMs"] = 1e3 * selectAll / runs;
    Finish();
}

void BM_HeaderClick(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    Prepare(n, dir);
    const int column = PropListColumnOf(QStringLiteral("AMW"));
    double call = 0, base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SpreadSheet* sheet = FreshSheet();
        bench::FreshMemory();
        Clock::time_point t0 = Clock::now();
        ClickHeader(sheet, column, false);
        call += std::chrono::duration<double>(Clock::now() - t0).count();
        if (SelectedObjects() != n || !sheet->selectionModel()->isColumnSelected(column, QModelIndex()))
            state.SkipWithError("the click did not select the column and its objects");

        FreshSheet();
        bench::FreshMemory();
        t0 = Clock::now();
        UndoMacroBegin(QStringLiteral("select"));
        for (int obj = 0; obj < n; ++obj) ObjectSelect(obj);
        UndoMacroEnd();
        base += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    Report(state, call / runs, base / runs);
    Finish();
}

// The table the user sees: only the property maps, column c the c-th name.
class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(QStringList names) : m_names(std::move(names)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(g_objAttribs.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_names.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        const QMap<QString, QString>& map = g_objAttribs[size_t(index.row())];
        const auto it = map.constFind(m_names[index.column()]);
        return it == map.constEnd() ? QVariant() : QVariant(it.value());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return QVariant();
        return orientation == Qt::Horizontal ? QVariant(m_names[section]) : QVariant(section + 1);
    }

private:
    QStringList m_names;
};

// Notes the paints of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
    bool painted = false;
};

// Handles events until the widget is painted and a round of events brings
// no further paint (the header's deferred work done).
bool WaitPainted(PaintWatch& watch)
{
    QElapsedTimer bound;
    bound.start();
    while (!watch.painted && bound.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!watch.painted) return false;
    for (int round = 0; round < 10; ++round) {
        watch.painted = false;
        QCoreApplication::processEvents();
        if (!watch.painted) break;
    }
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// n objects with the 18 properties of first_200.props.sdf, " index" and
// "Cluster" (20 in all).
void PrepareShow(int n, QTemporaryDir& dir)
{
    Prepare(n, dir);
    for (int obj = 0; obj < n; ++obj) {
        auto& map = g_objAttribs[size_t(obj)];
        map.remove(QStringLiteral("P1"));
        map.insert(QStringLiteral(" index"), QString::number(obj));
        map.insert(QStringLiteral("Cluster"), QString::number(obj % 37));
    }
    PropListRebuild();
}

// `gone` objects spread evenly, every other one deleted and the rest hidden
// (as Hide Selected leaves them); none when `on` is false.
void MarkGone(int n, int gone, bool on)
{
    for (int k = 0; k < gone; ++k) {
        const int obj = int(int64_t(k) * n / gone);
        (k % 2 ? g_objHidden : g_objDeleted)[obj] = on ? 1 : 0;
    }
    g_nbDeleted = on ? (gone + 1) / 2 : 0;
}

// Seconds from the spreadsheet command to the sheet painted and the
// events of the show handled; false when it was not painted or rows other
// than those of the gone objects are hidden.
bool ShowSeconds(SirelMain* window, int gone, double& seconds)
{
    CloseSheet();
    QCoreApplication::processEvents();
    bench::FreshMemory();
    QElapsedTimer t;
    t.start();
    g_spreadSheetOn = 1;
    window->ShowSpreadSheet();
    SpreadSheet* sheet = static_cast<SheetFrame*>(window->sheetFrame)->m_Sheet;
    PaintWatch watch(sheet->viewport());
    const bool painted = WaitPainted(watch);
    seconds = double(t.nsecsElapsed()) * 1e-9;
    int hidden = 0;
    for (int row = 0; row < sheet->model()->rowCount(); ++row) hidden += sheet->isRowHidden(row) ? 1 : 0;
    CloseSheet();
    QCoreApplication::processEvents();
    return painted && hidden == gone;
}

// The same for a bare view over the same property maps in the same dock.
bool BareSeconds(SirelMain* window, double& seconds)
{
    bench::FreshMemory();
    QElapsedTimer t;
    t.start();
    auto* view = new QTableView;
    BareModel model(PropListNames(true));
    view->setModel(&model);
    window->dock->setWidget(view);
    window->addDockWidget(Qt::BottomDockWidgetArea, window->dock);
    window->dock->setVisible(true);
    PaintWatch watch(view->viewport());
    const bool painted = WaitPainted(watch);
    seconds = double(t.nsecsElapsed()) * 1e-9;
    window->dock->setWidget(nullptr);
    window->dock->hide();
    delete view;
    QCoreApplication::processEvents();
    return painted;
}

void BM_ShowSheet(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int gone = int(state.range(1));
    QTemporaryDir dir;
    PrepareShow(n, dir);
    if (PropListCount() != 20) state.SkipWithError("not 20 properties");
    SirelMain* window = Window();
    window->resize(1200, 900);
    window->show();
    QCoreApplication::processEvents();
    std::vector<double> call, none, base;
    for (auto _ : state) {
        state.PauseTiming();
        double seconds = 0;
        MarkGone(n, gone, true);
        if (!ShowSeconds(window, gone, seconds)) state.SkipWithError("the sheet was not painted as it should be");
        call.push_back(seconds);
        MarkGone(n, gone, false);
        if (!ShowSeconds(window, 0, seconds)) state.SkipWithError("the sheet was not painted as it should be");
        none.push_back(seconds);
        if (!BareSeconds(window, seconds)) state.SkipWithError("the bare view was not painted");
        base.push_back(seconds);
        state.ResumeTiming();
    }
    const double callS = Median(call), baseS = Median(base);
    bench::RatioCounters(state, callS, baseS);
    state.counters["budgetMs"] = 1e3 * (1.5 * baseS + 0.2);
    state.counters["noneGoneMs"] = 1e3 * Median(none);
    if (gone > 0) state.counters["usPerGone"] = 1e6 * (callS - Median(none)) / gone;
    Finish();
}

// Seconds from `gone` objects' flags set to `hide` to the open sheet painted
// again: one by one through ObjectSetHidden, or by the view in one batch.
// False when it was not painted or its hidden rows are not those flags'.
bool FlagSeconds(SpreadSheet* sheet, int n, int gone, bool hide, bool batched, double& seconds)
{
    bench::FreshMemory();
    PaintWatch watch(sheet->viewport());
    QElapsedTimer t;
    t.start();
    if (batched) {
        SheetRowBatch batch(sheet);
        for (int k = 0; k < gone; ++k) {
            const int obj = int(int64_t(k) * n / gone);
            g_objHidden[obj] = hide ? 1 : 0;
            sheet->setRowHidden(sheet->ViewRowOf(obj), hide);
        }
    } else {
        for (int k = 0; k < gone; ++k) ObjectSetHidden(int(int64_t(k) * n / gone), hide);
    }
    const bool painted = WaitPainted(watch);
    seconds = double(t.nsecsElapsed()) * 1e-9;
    int hidden = 0;
    for (int row = 0; row < sheet->model()->rowCount(); ++row) hidden += sheet->isRowHidden(row) ? 1 : 0;
    return painted && hidden == (hide ? gone : 0);
}

void BM_FlagsWhileOpen(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int gone = int(state.range(1));
    QTemporaryDir dir;
    PrepareShow(n, dir);
    Window()->resize(1200, 900);
    SpreadSheet* sheet = FreshSheet();
    PaintWatch shown(sheet->viewport());
    WaitPainted(shown);
    std::vector<double> call, base;
    for (auto _ : state) {
        state.PauseTiming();
        double hide = 0, show = 0;
        if (!FlagSeconds(sheet, n, gone, true, false, hide) || !FlagSeconds(sheet, n, gone, false, false, show))
            state.SkipWithError("the rows do not follow the flags");
        call.push_back(hide + show);
        if (!FlagSeconds(sheet, n, gone, true, true, hide) || !FlagSeconds(sheet, n, gone, false, true, show))
            state.SkipWithError("the batch did not hide the rows");
        base.push_back(hide + show);
        state.ResumeTiming();
    }
    const double callS = Median(call);
    bench::RatioCounters(state, callS, Median(base));
    state.counters["usPerRow"] = 1e6 * callS / (2.0 * gone);
    Finish();
}

}  // namespace

BENCHMARK(BM_SortWholeTableSelected)->Name("SpreadSheet/sortWholeTableSelected")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeaderClick)->Name("SpreadSheet/headerClick")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortColumn)->Name("SpreadSheet/sortNumericColumn")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FormulaColumn)->Name("SpreadSheet/formulaColumn")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_ShowSheet)
    ->Name("SpreadSheet/show")
    ->Args({10000, 100})
    ->Args({10000, 1000})
    ->Args({10000, 5000})
    ->Args({100000, 1000})
    ->Args({100000, 10000})
    ->Args({100000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_FlagsWhileOpen)
    ->Name("SpreadSheet/flagsWhileOpen")
    ->Args({100000, 5000})
    ->Args({100000, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
