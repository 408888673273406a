// The curves of the plot windows: their points, selection bookkeeping against
// a brute-force reference, hit lists, the segment under an x, random looks,
// and what they draw, read from rendered pixels.
#include <algorithm>
#include <random>
#include <set>

#include <QPainter>

#include <qwt_symbol.h>

#include "GraphWidget/CurveTrackers.h"
#include "Math3D/Math3D.h"
#include "platform/Platform.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"

using graphtest::Pixel;

namespace {

using PlotCurve = objtest::Test;

// Every curve test needs its object ids to exist in the table; this makes n objects, 0 to n - 1,
// all in one group.
void Table(int n)
{
    clustertest::Start(n);
    std::vector<int> all;
    for (int obj = 0; obj < n; ++obj) all.push_back(obj);
    objtest::Group("G", all);
}

// Copying a series into a QVector lets a whole series be compared with one assertion.
QVector<QPointF> Samples(const QwtPointSeriesData& series)
{
    QVector<QPointF> out;
    for (size_t i = 0; i < series.size(); ++i) out << series.sample(i);
    return out;
}

}  // namespace

// With objects {3,1,0,2} and x {5,2,2,1}, sorting by x puts object 2 first (x = 1) and object 3
// last (x = 5). The tie at x = 2 may come in either order. firstPointOf gives -1 for an id above
// the range and for a negative one.
TEST_F(PlotCurve, PointsAreSortedByXKeepTheirObjectsAndNameTheCurve)
{
    Table(4);
    plotCurve curve(QwtPlotCurve::Dots, "0");
    curve.loadPoints("MW", "logP", {3, 1, 0, 2}, {5, 2, 2, 1}, {50, 20, 21, 10});
    EXPECT_EQ(curve.title().text(), "logP/MW");
    ASSERT_EQ(curve.points.size(), 4);
    EXPECT_EQ(curve.points[0].object, 2);
    EXPECT_EQ(curve.points[3].object, 3);
    // The two points at x = 2 keep both their objects, in some order.
    std::set<int> middle{curve.points[1].object, curve.points[2].object};
    EXPECT_EQ(middle, (std::set<int>{0, 1}));
    // inputPoints keeps the order given, so its first entry is object 3, the first in the list.
    EXPECT_EQ(curve.inputPoints[0].object, 3);
    ASSERT_EQ(curve.dataSize(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.sample(size_t(i)).x(), curve.points[i].x);
        EXPECT_EQ(curve.firstPointOf(curve.points[i].object), i);
    }
    EXPECT_EQ(curve.firstPointOf(7), -1);
    EXPECT_EQ(curve.firstPointOf(-1), -1);
}

// Each point i holds object i here, and a PointRef is {object, point}. Adding {1,1} a second time
// keeps one copy, and a removal must match both fields to take effect.
TEST_F(PlotCurve, APairIsSelectedOnceAndRemovingAnAbsentOneChangesNothing)
{
    Table(3);
    plotCurve curve(QwtPlotCurve::Lines, "0");
    curve.loadPoints("X", "Y", {0, 1, 2}, {0, 1, 2}, {0, 1, 2});
    curve.addSelection({{1, 1}});
    curve.addSelection({{1, 1}, {2, 2}});
    EXPECT_EQ(graphtest::SelectedPoints(&curve), (QVector<int>{1, 2}));
    // The sorted complement of the selection is what unselectedPoints holds.
    curve.removeSelection({{0, 0}, {2, 1}});  // absent, and a wrong object for point 1
    EXPECT_EQ(graphtest::SelectedPoints(&curve), (QVector<int>{1, 2}));
    EXPECT_EQ(curve.unselectedPoints, (QVector<int>{0}));
    curve.removeSelection({{2, 2}});
    EXPECT_EQ(graphtest::SelectedPoints(&curve), (QVector<int>{1}));
    // Clearing empties the selection and its series together.
    curve.clearSelection();
    EXPECT_TRUE(curve.selection.isEmpty());
    EXPECT_EQ(curve.selectedSeries.size(), 0u);
}

// Random selections, filtered flags and edits, each step compared with what
// a direct reading of the rules gives.
TEST_F(PlotCurve, SelectionBookkeepingEqualsABruteForceReference)
{
    // Five fixed seeds keep the run repeatable. Each seed gives 1 to 120 objects with x in 0..29,
    // so ties are common, and about a third of the objects are filtered.
    for (const unsigned seed : {1u, 2u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const int n = 1 + int(random() % 120);
        Table(n);
        std::vector<int> objects;
        std::vector<float> xs, ys;
        for (int obj = 0; obj < n; ++obj) {
            objects.push_back(obj);
            xs.push_back(float(random() % 30));
            ys.push_back(float(random() % 100));
            g_objFiltered[obj] = int(random() % 3 == 0);
        }
        plotCurve curve(QwtPlotCurve::Dots, "c");
        curve.loadPoints("X", "Y", objects, xs, ys);
        QVector<PointRef> reference;
        for (int step = 0; step < 40; ++step) {
            QVector<PointRef> refs;
            // k is 0 to 5 refs, so empty inputs and repeated points both occur.
            const int k = int(random() % 6);
            for (int j = 0; j < k; ++j) {
                const int point = int(random() % unsigned(n));
                // Each ref carries the right object for its point, so a removal can only miss by
                // the ref being absent.
                refs << PointRef{curve.points[point].object, point};
            }
            switch (random() % 4) {
            case 0:
                curve.addSelection(refs);
                // The model of addSelection: the union, sorted by point, with adjacent equal refs
                // dropped. Equal points always hold equal objects, so dropping equal refs dedups
                // by point.
                reference += refs;
                std::sort(reference.begin(), reference.end(),
                          [](const PointRef& a, const PointRef& b) { return a.point < b.point; });
                reference.erase(std::unique(reference.begin(), reference.end()), reference.end());
                break;
            case 1:
                curve.removeSelection(refs);
                reference.erase(std::remove_if(reference.begin(), reference.end(),
                                               [&](const PointRef& r) { return refs.contains(r); }),
                                reference.end());
                break;
            case 2:
                // Unlike the add case, no duplicates are removed here. The reference keeps
                // repeated refs, and the size check below requires the curve to keep them too.
                curve.setSelection(refs);
                reference = refs;
                std::sort(reference.begin(), reference.end(),
                          [](const PointRef& a, const PointRef& b) { return a.point < b.point; });
                break;
            default:
                // One object's flag is flipped, so refreshFiltered must rebuild the series that
                // depend on filtering while leaving the selection alone.
                g_objFiltered[random() % unsigned(n)] ^= 1;
                curve.refreshFiltered();
                break;
            }
            // After every step, these checks rebuild each derived list from the reference. The
            // unselected indices ascend. The selected points follow selection order, and the
            // unfiltered subsets drop any point whose object is filtered.
            ASSERT_EQ(graphtest::SelectedPoints(&curve).size(), reference.size());
            for (int i = 0; i < reference.size(); ++i) ASSERT_EQ(curve.selection[i], reference[i]) << i;
            QVector<int> unselected;
            QVector<QPointF> chosen, chosenUnfiltered, unfiltered;
            for (int i = 0; i < n; ++i) {
                bool held = false;
                for (const PointRef& r : reference) held = held || r.point == i;
                if (!held) unselected << i;
                if (!g_objFiltered[curve.points[i].object]) unfiltered << QPointF(curve.points[i].x, curve.points[i].y);
            }
            for (const PointRef& r : reference) {
                chosen << QPointF(curve.points[r.point].x, curve.points[r.point].y);
                if (!g_objFiltered[r.object]) chosenUnfiltered << chosen.last();
            }
            ASSERT_EQ(curve.unselectedPoints, unselected);
            ASSERT_EQ(Samples(curve.selectedSeries), chosen);
            ASSERT_EQ(Samples(curve.selectedUnfilteredSeries), chosenUnfiltered);
            ASSERT_EQ(Samples(curve.unfilteredSeries), unfiltered);
        }
    }
}

// pointsInRect and pointsInPolygon overwrite hits, which drops the {9,9} put there first, and list
// hits in point order. onlyUnfiltered drops objects 1 and 3. onlySelected keeps only selected
// points, and of 1, 2 and 3 only 3 is selected.
TEST_F(PlotCurve, HitListsFollowTheTwoFlags)
{
    Table(5);
    plotCurve curve(QwtPlotCurve::Dots, "c");
    curve.loadPoints("X", "Y", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    g_objFiltered[1] = g_objFiltered[3] = 1;
    QVector<PointRef> hits{{9, 9}};
    // The box spans 0.5..3.5 on both axes, and point i lies at (i, i).
    const QRectF box(0.5, 0.5, 3, 3);  // points 1, 2 and 3
    curve.pointsInRect(box, hits);
    EXPECT_EQ(hits, (QVector<PointRef>{{1, 1}, {2, 2}, {3, 3}}));
    curve.onlyUnfiltered = true;
    curve.pointsInRect(box, hits);
    EXPECT_EQ(hits, (QVector<PointRef>{{2, 2}}));
    curve.onlyUnfiltered = false;
    curve.onlySelected = true;
    // The selection is given out of order, {4, 3, 0}; the hit list still comes out in point order.
    curve.setSelection({{4, 4}, {3, 3}, {0, 0}});
    curve.pointsInRect(box, hits);
    EXPECT_EQ(hits, (QVector<PointRef>{{3, 3}}));
    // A triangle around points 1 and 2 only; 3 lies in its box but outside.
    curve.onlySelected = false;
    const QPolygonF triangle({QPointF(0.5, 0.5), QPointF(2.5, 0.5), QPointF(2.5, 3.6)});
    curve.pointsInPolygon(triangle, hits);
    EXPECT_EQ(hits, (QVector<PointRef>{{1, 1}, {2, 2}}));
}

// For samples at x = 1, 2 and 4, a sample's x belongs to the segment starting there, except the
// last x, which takes the segment ending there. The index is that of the segment's right-hand
// sample. Anything outside the range, a single point, or a zero-width span gives an empty line and
// -1.
TEST_F(PlotCurve, SegmentUnderAnX)
{
    Table(3);
    plotCurve three(QwtPlotCurve::Lines, "a");
    three.loadPoints("X", "Y", {0, 1, 2}, {1, 2, 4}, {10, 20, 40});
    plotCurve one(QwtPlotCurve::Lines, "b");
    one.loadPoints("X", "Y", {0}, {1}, {10});
    plotCurve flat(QwtPlotCurve::Lines, "c");
    flat.loadPoints("X", "Y", {0, 1}, {3, 3}, {1, 2});
    struct Case {
        const plotCurve* curve;
        double x;
        QLineF segment;
        int index;
    } cases[] = {
        {&three, 1.5, QLineF(1, 10, 2, 20), 1},
        {&three, 1, QLineF(1, 10, 2, 20), 1},
        {&three, 2, QLineF(2, 20, 4, 40), 2},
        {&three, 4, QLineF(2, 20, 4, 40), 2},  // the last sample's x: the segment ending there
        {&three, 4.01, QLineF(), -1},
        {&three, 0.99, QLineF(), -1},
        {&one, 1, QLineF(), -1},
        {&flat, 3, QLineF(), -1},  // no width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // A starting value of 7 shows that index is written even when no segment is found.
        int index = 7;
        EXPECT_EQ(curveSegmentAt(c.curve, c.x, &index), c.segment);
        EXPECT_EQ(index, c.index);
    }
    // The label holds the y read off the segment, 15 at x = 1.5 being halfway between 10 and 20.
    // It is wrapped in a font tag in the symbol's fill colour, and a one-point curve gives an
    // empty label.
    EXPECT_EQ(VerticalLineCurveTracker::curveLabel(&three, 4),
              QString("<font color=%1>40 2 2</font>").arg(three.symbol()->brush().color().name()));
    EXPECT_EQ(VerticalLineCurveTracker::curveLabel(&three, 1.5),
              QString("<font color=%1>15 1 1</font>").arg(three.symbol()->brush().color().name()));
    EXPECT_TRUE(VerticalLineCurveTracker::curveLabel(&one, 1).isEmpty());
}

TEST_F(PlotCurve, TwoCurvesFromTheSameListsLookDifferent)
{
    Table(2);
    // Both generators are reseeded, so the repeat below holds whichever one the curve draws from.
    ProjectSrand(11);
    g_randomEngine.seed(11);
    plotCurve a(QwtPlotCurve::Dots, "a"), b(QwtPlotCurve::Dots, "b");
    for (plotCurve* c : {&a, &b}) c->loadPoints("X", "Y", {0, 1}, {0, 1}, {0, 1});
    EXPECT_NE(a.pen().color(), b.pen().color());
    const auto look = [](const plotCurve& c) {
        return std::make_tuple(int(c.symbol()->style()), c.symbol()->brush().color().rgba(),
                               c.symbol()->pen().color().rgba());
    };
    EXPECT_NE(look(a), look(b));
    // The pen is a colour of the ramp, 4 wide; the symbol 4 x 4 with a 1-wide pen.
    for (const plotCurve* c : {&a, &b}) {
        EXPECT_EQ(c->pen().width(), 4);
        EXPECT_EQ(c->symbol()->size(), QSize(4, 4));
        EXPECT_EQ(c->symbol()->pen().width(), 1);
        EXPECT_EQ(c->symbol()->brush().style(), Qt::SolidPattern);
    }
    // The same seeds give the same looks again.
    ProjectSrand(11);
    g_randomEngine.seed(11);
    // again is only constructed and never loaded, so its pen and symbol are chosen in the
    // constructor.
    plotCurve again(QwtPlotCurve::Dots, "c");
    EXPECT_EQ(again.pen().color(), a.pen().color());
    EXPECT_EQ(look(again), look(a));
}

// ---------------------------------------------------------------- drawing

namespace {

// A canvas 0..10 on both axes with a white background and no grid, and one
// curve through (1, 1), (3, 5), (5, 2), (7, 8), (9, 4): red squares of 6 pixels, a blue pen.
class PlotCurveDrawing : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        Table(5);
        plot = new LinePlot(nullptr);
        // A fixed size and no frame give a stable mapping from plot to pixels and a canvas grab
        // without border pixels.
        plot->resize(520, 420);
        plot->setCanvasBackground(Qt::white);
        static_cast<QwtPlotCanvas*>(plot->canvas())->setFrameStyle(QFrame::NoFrame);
        for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) plot->setAxisScale(axis, 0, 10);
    }
    void TearDown() override
    {
        delete plot;
        objtest::Test::TearDown();
    }
    plotCurve* Curve(int style)
    {
        // plotType is set before addCurve, so the new curve takes that style.
        plot->plotType = style;
        plot->addCurve("X", "Y", {0, 1, 2, 3, 4}, {1, 3, 5, 7, 9}, {1, 5, 2, 8, 4});
        plotCurve* curve = plot->curves.last();
        curve->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::red), QPen(Qt::red), QSize(6, 6)));
        curve->setPen(QPen(Qt::blue, 2));
        // Antialiasing is off, so edges stay single colours that exact pixel comparisons can
        // match.
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, false);
        // The scales are set again after the curve is added, so the mapping At relies on stays
        // 0..10.
        for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) plot->setAxisScale(axis, 0, 10);
        plot->show();
        // The widget is shown and its events processed before the replot, so the canvas has its
        // laid-out size.
        ProcessEvents();
        plot->replot();
        return curve;
    }
    QImage Picture()
    {
        plot->replot();
        // Replotting first draws the latest selection or filter change. RGB32 lets pixel() compare
        // with qRgb values exactly.
        return plot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QPoint At(int i) const
    {
        static const double xy[5][2] = {{1, 1}, {3, 5}, {5, 2}, {7, 8}, {9, 4}};
        // These must be the same points Curve passes to addCurve, in the same order.
        return Pixel(plot, xy[i][0], xy[i][1]);
    }
    static int Count(const QImage& image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
        return n;
    }
    LinePlot* plot = nullptr;
};

const QRgb kRed = qRgb(255, 0, 0), kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0), kBlue = qRgb(0, 0, 255);

}  // namespace

// Selected points 1 and 3 must show a white square with a black edge, the unselected points their
// red symbol, and the line more than 100 blue pixels.
TEST_F(PlotCurveDrawing, SelectedPointsShowWhiteSquaresAndTheOthersTheirSymbol)
{
    plotCurve* curve = Curve(QwtPlotCurve::Lines);
    curve->setSelection({{1, 1}, {3, 3}});
    const QImage image = Picture();
    for (int i : {0, 2, 4}) EXPECT_EQ(image.pixel(At(i)), kRed) << i;
    for (int i : {1, 3}) {
        const QPoint p = At(i);
        // An 8 x 8 square from (x - 4, y - 4): white inside, the painter's black pen around.
        EXPECT_EQ(image.pixel(p), kWhite) << i;
        // A pixel 3 off centre is still inside the white.
        EXPECT_EQ(image.pixel(p + QPoint(3, 3)), kWhite) << i;
        EXPECT_EQ(image.pixel(p + QPoint(-4, 0)), kBlack) << i;
        EXPECT_EQ(image.pixel(p + QPoint(4, 0)), kBlack) << i;
        EXPECT_EQ(image.pixel(p + QPoint(0, -4)), kBlack) << i;
    }
    EXPECT_GT(Count(image, kBlue), 100);  // the lines between the points
}

TEST_F(PlotCurveDrawing, OnlySelectedAfterClearingDrawsNothing)
{
    plotCurve* curve = Curve(QwtPlotCurve::Lines);
    curve->setSelection({{1, 1}});
    // With only the selection shown, clearing it must leave the canvas all white rather than fall
    // back to drawing every point.
    plot->setOnlySelected(true);
    QImage image = Picture();
    EXPECT_EQ(image.pixel(At(1)), kWhite);
    EXPECT_EQ(image.pixel(At(1) + QPoint(-4, 0)), kBlack);
    EXPECT_EQ(image.pixel(At(0)), kWhite);  // not selected: not drawn
    curve->clearSelection();
    image = Picture();
    EXPECT_EQ(Count(image, kWhite), image.width() * image.height());
}

TEST_F(PlotCurveDrawing, OnlyUnfilteredWithEveryObjectFilteredDrawsNothing)
{
    plotCurve* curve = Curve(QwtPlotCurve::Lines);
    curve->setSelection({{1, 1}});
    // refreshCurves must run after a flag changes, before the curves are drawn again.
    g_objFiltered[2] = 1;
    plot->refreshCurves();
    plot->setOnlyUnfiltered(true);
    QImage image = Picture();
    EXPECT_EQ(image.pixel(At(2)), kWhite);  // filtered out
    EXPECT_EQ(image.pixel(At(0)), kRed);
    EXPECT_EQ(image.pixel(At(1)), kWhite);  // selected: its square
    EXPECT_EQ(image.pixel(At(1) + QPoint(4, 0)), kBlack);
    // Once object 1 is filtered too, even its selected square disappears: nothing is drawn.
    for (int obj = 0; obj < 5; ++obj) g_objFiltered[obj] = 1;
    plot->refreshCurves();
    image = Picture();
    EXPECT_EQ(Count(image, kWhite), image.width() * image.height());
}

// With the Dots style and NoSymbol the canvas stays all white. Restoring a red square draws point
// 3 again.
TEST_F(PlotCurveDrawing, AScatterCurveDrawsNoDots)
{
    plotCurve* curve = Curve(QwtPlotCurve::Dots);
    curve->setSymbol(new QwtSymbol(QwtSymbol::NoSymbol));
    const QImage image = Picture();
    // The library's dots would be the pen's colour at each point.
    EXPECT_EQ(Count(image, kWhite), image.width() * image.height());
    curve->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::red), QPen(Qt::red), QSize(6, 6)));
    EXPECT_EQ(Picture().pixel(At(3)), kRed);
}

// Beyond a handful, the squares are stamped from one drawn square: every
// square must keep the pixels it has when each is drawn on its own.
TEST_F(PlotCurveDrawing, ManySquaresLookAsFewDo)
{
    Table(40);
    plot->plotType = QwtPlotCurve::Dots;
    std::vector<int> objects;
    std::vector<float> xs, ys;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(i);
        // x runs 0..9.75 in quarter steps and y stays within 0..9.6, so all 40 points fall inside
        // the 0..10 axes.
        xs.push_back(0.25f * float(i));
        ys.push_back(float((i * 37) % 97) / 10.0f);
    }
    plot->addCurve("X", "Y", objects, xs, ys);
    plotCurve* curve = plot->curves.last();
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red), QPen(Qt::red), QSize(6, 6)));
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) plot->setAxisScale(axis, 0, 10);
    plot->show();
    ProcessEvents();
    QVector<PointRef> few;
    for (int i = 0; i < 15; ++i) few << PointRef{i, i};
    QVector<PointRef> many = few;
    // many differs from few only by point 39. Any pixel difference around the first fifteen
    // therefore comes from how the squares are drawn, not from what is selected.
    many << PointRef{39, 39};
    for (const bool antialiased : {false, true}) {
        SCOPED_TRACE(antialiased);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, antialiased);
        curve->setSelection(few);
        const QImage one = Picture();
        curve->setSelection(many);
        const QImage stamped = Picture();
        // A 13 x 13 neighbourhood around each of the fifteen points is compared, skipping pixels
        // off the image. At least 1,500 comparisons are required so the check is not empty.
        int compared = 0;
        for (int i = 0; i < 15; ++i) {
            const QPoint p = Pixel(plot, xs[size_t(i)], ys[size_t(i)]);
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    if (!one.rect().contains(q)) continue;
                    ASSERT_EQ(stamped.pixel(q), one.pixel(q)) << i << " at " << dx << "," << dy;
                    ++compared;
                }
            EXPECT_EQ(stamped.pixel(p), kWhite) << i;
        }
        EXPECT_GT(compared, 15 * 100);
        // The sixteenth square is there too.
        EXPECT_EQ(stamped.pixel(Pixel(plot, xs[39], ys[39])), kWhite);
        // In the first picture point 39 is unselected and shows its red symbol.
        EXPECT_EQ(one.pixel(Pixel(plot, xs[39], ys[39])), kRed);
    }
}
