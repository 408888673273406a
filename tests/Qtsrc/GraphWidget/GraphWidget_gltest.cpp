// A plot window beside the started program, its scene drawing with OpenGL:
// hovering a point draws the object's picture from the offscreen buffer in
// the scene's context; the points follow the filter editor; closing the main
// window, or the set the window plots, closes the plot windows.
#include <algorithm>
#include <memory>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QOpenGLContext>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include "GraphWidget/CurveTrackers.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectTable.h"
#include "opengl/OffscreenImage.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "src/sirelmain/StartupFixture.h"

using namespace graphtest;
using startuptest::FreshStore;
using startuptest::StartupRun;

namespace {

const char* const kEnergy = "r_mmffld_Potential_Energy-OPLS_2005";
const char* const kGradient = "r_mmffld_RMS_Derivative-OPLS_2005";

QString Cdk2Copy(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("cdk2.sdf");
    EXPECT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    return path;
}

// A scatter window of the two properties through the graph command.
GraphWidget* ScatterWindow(SirelMain* window, int sliderValue)
{
    window->on_actiongraph_triggered();
    GraphWidget* plot = window->plotWindows.last();
    plot->imageSizeSlider->setValue(sliderValue);
    ModalScript::Queue(Axes(kEnergy, kGradient));
    ChoosePlotType(plot, 3);
    ProcessEvents();
    return plot;
}

// The filter editor through the main window's command.
FilterUi* FilterEditor(SirelMain* window)
{
    QAction* command = window->Form().action("actionFilter_on_properties");
    command->setEnabled(true);
    command->trigger();
    const QList<FilterUi*> open = window->findChildren<FilterUi*>();
    return open.isEmpty() ? nullptr : open.last();
}

// Pixels of the red squares the test gives the points, as the canvas draws them.
int RedPixels(LinePlot* canvas)
{
    canvas->replot();
    const QImage image = canvas->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    return red;
}

}  // namespace

TEST(PlotWindowGl, HoveringAPointDrawsItsObjectsPictureAndMakesItCurrent)
{
    QTemporaryDir dir;
    FreshStore();
    StartupRun run({Cdk2Copy(dir).toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    GraphWidget* plot = ScatterWindow(run.window, 1);
    ASSERT_NE(plot->canvas(), nullptr);
    ASSERT_EQ(plot->canvas()->curves.size(), 1);
    LinePlot* canvas = plot->canvas();
    EXPECT_EQ(canvas->thumbnailSize, 64);
    QWidget* area = canvas->canvas();
    const plotCurve* curve = canvas->curves.first();
    const QImage before = area->grab().toImage();

    // The point farthest right, so its label lies away from the corner.
    const CurvePoint& p = curve->points.last();
    const QPoint at = Pixel(canvas, p.x, p.y);
    ASSERT_GT(at.x(), 100);
    g_currentObject = -1;
    QOpenGLContext* const current = QOpenGLContext::currentContext();
    Mouse(area, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    ProcessEvents();
    const QImage after = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(g_currentObject, p.object);
    EXPECT_EQ(g_objImageWidth, 64);  // the buffer made in the scene's context
    // Painting switched to the scene's context and back.
    EXPECT_EQ(QOpenGLContext::currentContext(), current);

    // The corner shows the object's picture in the window's colours.
    std::unique_ptr<QImage> picture(PlotObjectImage(p.object, 64, plot->foregroundColor(), plot->backgroundColor()));
    ASSERT_TRUE(picture && !picture->isNull());
    const QImage expected = picture->convertToFormat(QImage::Format_RGB32);
    // The canvas's frame covers the picture's outer pixels.
    const int frame = static_cast<QwtPlotCanvas*>(area)->frameWidth();
    int same = 0, drawn = 0, changed = 0;
    for (int y = frame; y < 64; ++y)
        for (int x = frame; x < 64; ++x) {
            same += after.pixel(x, y) == expected.pixel(x, y);
            drawn += expected.pixel(x, y) != expected.pixel(0, 0);
            changed += after.pixel(x, y) != before.pixel(x, y);
        }
    EXPECT_GT(drawn, 20);  // the molecule's lines
    const int inside = (64 - frame) * (64 - frame);
    // Lines may be drawn a little wider or narrower from one picture to the next.
    EXPECT_GT(same, inside * 85 / 100);
    EXPECT_GT(changed, inside / 2);

    // A hover sequence over the curve: each stop makes the object of a point
    // under the pointer current and draws (and frees) its picture.
    const int step = std::max(1, int(curve->points.size()) / 6);
    for (int i = 0; i < curve->points.size(); i += step) {
        SCOPED_TRACE(i);
        const CurvePoint& q = curve->points[i];
        const QPoint stop = Pixel(canvas, q.x, q.y);
        g_currentObject = -1;
        Mouse(area, QEvent::MouseMove, stop, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        ProcessEvents();
        area->grab();
        ASSERT_GE(g_currentObject, 0);
        int hovered = -1;
        for (int k = 0; k < curve->points.size(); ++k)
            if (curve->points[k].object == g_currentObject) hovered = k;
        ASSERT_GE(hovered, 0);
        const QPoint where = Pixel(canvas, curve->points[hovered].x, curve->points[hovered].y);
        EXPECT_LE((where - stop).manhattanLength(), 2);  // the point there, or one drawn on it
        EXPECT_EQ(QOpenGLContext::currentContext(), current);
    }
}

TEST(PlotWindowGl, ClosingTheMainWindowClosesThePlotWindows)
{
    QTemporaryDir dir;
    FreshStore();
    StartupRun run({Cdk2Copy(dir).toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    QPointer<GraphWidget> plot = ScatterWindow(run.window, 0);
    ASSERT_FALSE(plot.isNull());
    EXPECT_TRUE(run.window->close());
    ProcessEvents();
    EXPECT_TRUE(plot.isNull());
    EXPECT_TRUE(run.window->plotWindows.isEmpty());
}

// With "Only filtered in", the points of filtered-out objects go and come
// back with the filter: also when its last rule goes, by Clear and OK, or by
// Cancel after a preview.
TEST(PlotWindowGl, PointsComeBackWhenTheFiltersLastRuleGoes)
{
    QTemporaryDir dir;
    FreshStore();
    StartupRun run({Cdk2Copy(dir).toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    GraphWidget* plot = ScatterWindow(run.window, 0);
    ASSERT_NE(plot->canvas(), nullptr);
    LinePlot* canvas = plot->canvas();
    ASSERT_EQ(canvas->curves.size(), 1);
    plotCurve* curve = canvas->curves.first();
    curve->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::red), QPen(Qt::red), QSize(5, 5)));
    Action(plot, "actionOnly_unfiltered")->setChecked(true);
    ASSERT_TRUE(canvas->onlyUnfiltered);
    const int all = RedPixels(canvas);
    ASSERT_GT(all, 47 * 4);
    ASSERT_EQ(curve->unfilteredSeries.size(), 47u);

    // A rule keeping the lower half of the energies.
    std::vector<float> energies;
    for (int obj = 0; obj < g_objCount; ++obj) energies.push_back(g_objAttribs[size_t(obj)][kEnergy].toFloat());
    std::sort(energies.begin(), energies.end());
    const FilterRule lower(1, kEnergy, 1, 1, energies.front() - 1, energies[23]);
    auto kept = [] {
        size_t n = 0;
        for (int obj = 0; obj < g_objCount; ++obj) n += g_objFiltered[obj] == 0;
        return n;
    };
    auto button = [](FilterUi* d, QDialogButtonBox::StandardButton which) {
        d->findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    };

    // A preview filters, Cancel puts the committed (empty) filter back.
    FilterUi* d = FilterEditor(run.window);
    ASSERT_NE(d, nullptr);
    d->rules = {lower};
    button(d, QDialogButtonBox::Apply);
    ASSERT_EQ(kept(), 24u);
    EXPECT_EQ(curve->unfilteredSeries.size(), 24u);
    EXPECT_LT(RedPixels(canvas), all);
    button(d, QDialogButtonBox::Cancel);
    ASSERT_EQ(kept(), 47u);
    EXPECT_EQ(curve->unfilteredSeries.size(), 47u);
    EXPECT_EQ(RedPixels(canvas), all);

    // Committed with OK, then cleared with Clear and OK.
    d = FilterEditor(run.window);
    d->rules = {lower};
    d->findChild<QPushButton*>("OkButton")->click();
    ASSERT_EQ(g_filters.size(), 1u);
    EXPECT_EQ(curve->unfilteredSeries.size(), 24u);
    EXPECT_LT(RedPixels(canvas), all);
    d = FilterEditor(run.window);
    d->findChild<QPushButton*>("ClearFilterpushButton")->click();
    d->findChild<QPushButton*>("OkButton")->click();
    ASSERT_TRUE(g_filters.empty());
    ASSERT_EQ(kept(), 47u);
    EXPECT_EQ(curve->unfilteredSeries.size(), 47u);
    EXPECT_EQ(RedPixels(canvas), all);
}

// A plot window shows one set: File > Close closes it, and so does opening
// another set over it (its points would stand for the new set's objects of
// the same numbers).
TEST(PlotWindowGl, APlotWindowClosesWithItsSet)
{
    QTemporaryDir dir;
    FreshStore();
    const QString cdk2 = Cdk2Copy(dir);
    StartupRun run({cdk2.toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    const QString other = dir.filePath("bzr.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"), other));

    QPointer<GraphWidget> plot = ScatterWindow(run.window, 0);
    ASSERT_FALSE(plot.isNull());
    run.window->Form().action("actionClose")->trigger();
    ProcessEvents();
    EXPECT_EQ(g_objCount, 0);
    EXPECT_TRUE(plot.isNull());
    EXPECT_TRUE(run.window->plotWindows.isEmpty());

    const QString again = dir.filePath("again.sdf");
    ASSERT_TRUE(QFile::copy(cdk2, again));
    ASSERT_EQ(ObjectOpenFiles({again}), 47);
    plot = ScatterWindow(run.window, 0);
    ASSERT_FALSE(plot.isNull());
    ModalScript::Answer pick;
    pick.fill = [other](QDialog* d) { static_cast<QFileDialog*>(d)->selectFile(other); };
    ModalScript::Queue(pick);
    run.window->Form().action("actionOpen")->trigger();
    ProcessEvents();
    ASSERT_GT(g_objCount, 47);
    EXPECT_TRUE(plot.isNull());
    EXPECT_TRUE(run.window->plotWindows.isEmpty());
}
