// The histogram editor of a colouring slot: binning, the stored range
// through the range slider's handles, the bars' heights on a grabbed
// picture, bar colours, the count controls and the hover tip; and the cases
// the stored settings can bring (no values, one value, a huge bin count).
#include <cmath>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "ColorPicker/ColorGrid.h"
#include "ColorPicker/ColorScheme.h"
#include "Coloring/ColorRamp.h"
#include "Coloring/QtColorHistogram.h"
#include "Coloring/QxtSpanSlider.h"

namespace {

QVector<float> Range(int from, int to)
{
    QVector<float> v;
    for (int i = from; i <= to; ++i) v << float(i);
    return v;
}

float Sum(const QVector<float>& counts)
{
    float s = 0;
    for (float c : counts) s += c;
    return s;
}

class Histogram : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.resize(400, 330);
        editor.plotter->setFixedSize(201, 101);
    }
    myBarChartPlotter& chart() { return *editor.plotter; }
    QPoint Span() const { return QPoint(editor.hSpan->lowerValue(), editor.hSpan->upperValue()); }
    // No geometry made up by int conversions of infinities: the bars stand
    // in order, one bin width apart, within the bins' own span.
    void ExpectSaneGeometry()
    {
        const int limit = (chart().bins + 1) * chart().width();
        for (int j = 0; j < chart().bins; ++j) {
            EXPECT_LE(std::abs(chart().barX[j]), limit) << j;
            if (j > 0) EXPECT_GE(chart().barX[j], chart().barX[j - 1]) << j;
            EXPECT_GE(chart().barHeight[j], 2) << j;
            EXPECT_LE(chart().barHeight[j], chart().height()) << j;
        }
        EXPECT_TRUE(std::isfinite(editor.getVmin()));
        EXPECT_TRUE(std::isfinite(editor.getVmax()));
    }

    QtColorHistogram editor;
};

}  // namespace

TEST_F(Histogram, ValuesAtVmaxAreInTheLastBinAndOutsideValuesAreNotCounted)
{
    myBarChartPlotter alone;
    alone.loadValues(4, {0, 2.5f, 5, 7.5f, 10});
    EXPECT_EQ(alone.vmin, 0.0f);
    EXPECT_EQ(alone.vmax, 10.0f);
    EXPECT_EQ(alone.binWidth, 2.5f);
    EXPECT_EQ(alone.counts, QVector<float>({1, 1, 1, 2}));
    EXPECT_EQ(alone.centres, QVector<float>({1.25f, 3.75f, 6.25f, 8.75f}));
    EXPECT_FALSE(alone.hasGeometry());  // loading computes none

    // Through the editor: the stored range 2..8 over 0..10 in 5 bins.
    editor.loadValues(5, Range(0, 10), 2, 8);
    EXPECT_EQ(Span(), QPoint(200, 800));
    EXPECT_FLOAT_EQ(editor.getVmin(), 2);
    EXPECT_FLOAT_EQ(editor.getVmax(), 8);
    EXPECT_EQ(Sum(chart().counts), 7);  // 2 .. 8
    EXPECT_EQ(chart().counts.last(), 2);  // 7 and 8 (at vmax)
    EXPECT_EQ(chart().dataMin, 0.0f);
    EXPECT_EQ(chart().dataMax, 10.0f);
}

TEST_F(Histogram, AStoredRangeGoesThroughTheHandlesExactly)
{
    editor.loadValues(10, Range(0, 10), 2.5f, 7.5f);
    EXPECT_EQ(Span(), QPoint(250, 750));
    EXPECT_EQ(editor.getVmin(), 2.5f);
    EXPECT_EQ(editor.getVmax(), 7.5f);
    EXPECT_EQ(editor.getBins(), 10);
    EXPECT_EQ(editor.binsSpin->value(), 10);
    // Equal bounds: the whole data range.
    editor.loadValues(10, Range(-3, 4), 0, 0);
    EXPECT_EQ(Span(), QPoint(0, 1000));
    EXPECT_EQ(editor.getVmin(), -3.0f);
    EXPECT_EQ(editor.getVmax(), 4.0f);
    // A range below the old lower handle still arrives whole.
    editor.loadValues(10, Range(0, 10), 8, 9);
    editor.loadValues(10, Range(0, 10), 1, 3);
    EXPECT_EQ(Span(), QPoint(100, 300));
    EXPECT_FLOAT_EQ(editor.getVmax(), 3);
}

// Stored ranges that are not multiples of a thousandth of the data range
// reach the nearest handle, and the handle at 1000 is the largest value.
TEST_F(Histogram, HandlesRoundToTheNearestStep)
{
    editor.loadValues(10, Range(0, 10), 0, 8.03f);
    EXPECT_EQ(Span(), QPoint(0, 803));
    EXPECT_EQ(editor.getVmax(), 8.03f);
    // Over -5 .. -1.9 in float, 3.1 * 1000 / 1000 - 5 is not -1.9.
    const float lo = -5.0f, hi = -1.9f;
    ASSERT_NE((hi - lo) * 1000.0f / 1000.0f + lo, hi);
    editor.loadValues(10, {lo, -3.0f, hi}, 0, 0);
    editor.hSpan->setUpperPosition(500);
    editor.hSpan->setUpperPosition(1000);
    EXPECT_EQ(editor.getVmax(), hi);
    editor.spanReleased();
    EXPECT_EQ(Sum(chart().counts), 3);
}

TEST_F(Histogram, AllValuesEqual)
{
    editor.loadValues(10, Range(0, 10), 0, 0);
    ASSERT_EQ(editor.ramp->min, 0.0f);
    ASSERT_EQ(editor.ramp->max, 10.0f);
    // Equal stored bounds: one bin width of 1, every value in bin 0, the
    // ramp's range kept.
    editor.loadValues(10, {5, 5, 5}, 5, 5);
    EXPECT_EQ(editor.getVmin(), 5.0f);
    EXPECT_EQ(editor.getVmax(), 5.0f);
    EXPECT_EQ(chart().binWidth, 1.0f);
    EXPECT_EQ(chart().counts[0], 3);
    EXPECT_EQ(editor.ramp->min, 0.0f);
    EXPECT_EQ(editor.ramp->max, 10.0f);
    ExpectSaneGeometry();

    // Stored bounds 2..8 over one value: handles at the ends, the stored
    // range kept, the value counted where it lies in it.
    editor.hSpan->setSpan(300, 600);
    editor.loadValues(10, {5, 5, 5}, 2, 8);
    EXPECT_EQ(Span(), QPoint(0, 1000));
    EXPECT_EQ(editor.getVmin(), 2.0f);
    EXPECT_EQ(editor.getVmax(), 8.0f);
    EXPECT_FLOAT_EQ(chart().binWidth, 0.6f);
    EXPECT_EQ(chart().counts[5], 3);
    EXPECT_EQ(Sum(chart().counts), 3);
    ExpectSaneGeometry();
}

TEST_F(Histogram, NoValues)
{
    for (const QPointF& stored : {QPointF(0, 0), QPointF(2, 8)}) {
        editor.hSpan->setSpan(300, 600);
        editor.loadValues(10, {}, float(stored.x()), float(stored.y()));
        EXPECT_EQ(Span(), QPoint(0, 1000));
        EXPECT_EQ(editor.getVmin(), 0.0f);
        EXPECT_EQ(editor.getVmax(), 1.0f);
        EXPECT_EQ(chart().dataMin, 0.0f);
        EXPECT_EQ(chart().dataMax, 1.0f);
        EXPECT_EQ(Sum(chart().counts), 0);
        EXPECT_EQ(chart().barHeight, QVector<int>(10, 2));
        EXPECT_EQ(editor.vSlider->value(), 1);
        ExpectSaneGeometry();
        // Handles moved over no data still give finite values.
        editor.hSpan->setSpan(200, 700);
        EXPECT_FLOAT_EQ(editor.getVmin(), 0.2f);
        EXPECT_FLOAT_EQ(editor.getVmax(), 0.7f);
    }
}

TEST_F(Histogram, BothHandlesOnOneValue)
{
    editor.loadValues(10, Range(0, 10), 0, 0);
    editor.hSpan->setUpperPosition(500);
    editor.hSpan->setLowerPosition(500);
    EXPECT_EQ(editor.getVmin(), 5.0f);
    EXPECT_EQ(editor.getVmax(), 5.0f);
    ExpectSaneGeometry();  // the bars stretched over a zero range
    editor.spanReleased();
    EXPECT_EQ(chart().binWidth, 1.0f);
    EXPECT_EQ(chart().counts[0], 1);
    EXPECT_EQ(Sum(chart().counts), 1);
    ExpectSaneGeometry();
}

TEST_F(Histogram, BinCounts)
{
    editor.loadValues(2000000000, Range(0, 10), 0, 0);
    EXPECT_EQ(editor.getBins(), kMaxColorBins);
    EXPECT_EQ(chart().counts.size(), kMaxColorBins);
    editor.loadValues(7, Range(0, 10), 0, 0);
    EXPECT_EQ(editor.getBins(), 7);
    // Below 1: the count stays, by every route.
    editor.loadValues(0, Range(0, 10), 0, 0);
    EXPECT_EQ(editor.getBins(), 7);
    chart().loadValues(-3, Range(0, 10));
    EXPECT_EQ(chart().bins, 7);
    editor.binsSpin->setValue(0);
    EXPECT_EQ(editor.getBins(), 7);
    editor.binsSpin->setValue(4);
    EXPECT_EQ(editor.getBins(), 4);
    EXPECT_EQ(chart().counts.size(), 4);
}

// The tallest bar of a fresh load reaches 90 % of the height; empty bins
// still show 2 pixels; read from the chart's own picture.
TEST_F(Histogram, BarHeightsOnTheGrabbedChart)
{
    editor.setRampStops({{0, Qt::red}, {1, Qt::blue}});
    editor.loadValues(5, {0, 0, 0, 0, 5, 10, 10}, 0, 0);
    ASSERT_EQ(chart().counts, QVector<float>({4, 0, 1, 0, 2}));
    EXPECT_EQ(chart().maxShown, 4.0f);
    const QImage picture = chart().grab().toImage();
    ASSERT_EQ(picture.height(), 101);
    // Row 0 is above every bar: the background.
    const QRgb background = picture.pixel(0, 0);
    auto column = [&](int x) {
        int bar = 0;
        for (int y = 0; y < picture.height(); ++y) bar += picture.pixel(x, y) != background;
        return bar;
    };
    const int expected[5] = {90, 2, 22, 2, 45};  // 0.9 * 100 / 4 per value
    for (int j = 0; j < 5; ++j) EXPECT_EQ(column(chart().barX[j] + 1), expected[j]) << j;
    // Bars stand on the bottom row but one, and start at x 0.
    EXPECT_EQ(chart().barX[0], 0);
    EXPECT_NE(picture.pixel(1, 99), background);
    EXPECT_NE(picture.pixel(1, 10), background);
    EXPECT_EQ(picture.pixel(1, 9), background);
    EXPECT_EQ(picture.pixel(1, 100), background);
}

TEST_F(Histogram, TheCountControlsAgree)
{
    editor.loadValues(10, Range(0, 10), 0, 0);
    EXPECT_EQ(editor.vSlider->minimum(), 1);
    EXPECT_EQ(editor.vSlider->maximum(), 2);
    EXPECT_EQ(editor.vSlider->value(), 2);
    QVector<float> many(1500, 3.0f);
    many << 0 << 10;
    editor.loadValues(10, many, 0, 0);
    EXPECT_EQ(editor.vSlider->maximum(), 1500);
    EXPECT_EQ(editor.capSpin->maximum(), 1500);
    EXPECT_EQ(editor.vSlider->value(), 1500);
    EXPECT_EQ(editor.capSpin->value(), 1500);
    EXPECT_EQ(chart().maxShown, 1500.0f);
    editor.capSpin->setValue(300);
    EXPECT_EQ(editor.vSlider->value(), 300);
    EXPECT_EQ(chart().maxShown, 300.0f);
    editor.vSlider->setValue(40);
    EXPECT_EQ(editor.capSpin->value(), 40);
    // A rebinning puts both back at the largest count.
    editor.binsSpin->setValue(2);
    EXPECT_EQ(editor.vSlider->value(), 1501);
    EXPECT_EQ(editor.capSpin->value(), 1501);
    EXPECT_EQ(editor.capSpin->minimum(), 1);
}

TEST_F(Histogram, BarColours)
{
    editor.loadValues(5, Range(0, 9), 0, 0);  // bins of 1.8
    // A right click offers the grid; a pick colours the bar under the press.
    const int x = chart().barX[2] + 3;
    QTest::mousePress(editor.plotter, Qt::RightButton, Qt::NoModifier, QPoint(x, 95));
    QSint::ColorGrid* grid = chart().findChild<QSint::ColorGrid*>();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    QApplication::processEvents();
    const QVector<BarColorRange> picked = editor.getBarColors();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_FLOAT_EQ(float(picked[0].lo), 3.6f);
    EXPECT_FLOAT_EQ(float(picked[0].hi), 5.4f);
    EXPECT_EQ(picked[0].color, QSint::BaseColors().at(1));
    // Dropped by the next rebinning: a bin count change...
    editor.binsSpin->setValue(6);
    EXPECT_TRUE(editor.getBarColors().isEmpty());

    // ...or a handle's release.  Ranges given after loading stay until then;
    // one whose centre lies in no bin is dropped.
    editor.setBarColors({{0, 1.5, Qt::green}, {20, 22, Qt::yellow}});
    const QVector<BarColorRange> given = editor.getBarColors();
    ASSERT_EQ(given.size(), 1);
    EXPECT_FLOAT_EQ(float(given[0].lo), 0);
    EXPECT_FLOAT_EQ(float(given[0].hi), 1.5f);
    EXPECT_EQ(given[0].color, QColor(Qt::green));
    editor.hSpan->setUpperPosition(900);
    EXPECT_EQ(editor.getBarColors().size(), 1);  // the bars only stretch
    editor.spanReleased();
    EXPECT_TRUE(editor.getBarColors().isEmpty());
}

TEST_F(Histogram, TheHoverTip)
{
    editor.loadValues(5, Range(0, 9), 0, 0);
    EXPECT_EQ(chart().barTip(0), "2\n[0,1.80]");
    EXPECT_EQ(chart().barTip(4), "2\n[7.20,9.00]");
    editor.loadValues(2, {-4000, 1200, 3000}, 0, 0);
    EXPECT_EQ(chart().barTip(0), "1\n[-4000,-500.00]");
    EXPECT_EQ(chart().barTip(1), "2\n[-500.00,3000]");

    auto hover = [&](const QPoint& p) {
        QMouseEvent move(QEvent::MouseMove, p, editor.plotter->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(editor.plotter, &move);
        return chart().hovered;
    };
    const int top = chart().height() - chart().barHeight[1];
    EXPECT_EQ(hover(QPoint(chart().barX[1] + 2, top + 5)), 1);
    EXPECT_EQ(hover(QPoint(chart().barX[1] + 2, top - 5)), -1);  // above the bar
    EXPECT_EQ(hover(QPoint(chart().barX[0] + 2, 99)), 0);
    EXPECT_EQ(hover(QPoint(500, 99)), -1);  // outside the chart
}

TEST_F(Histogram, AnEditorNeverLoaded)
{
    editor.setColor1(Qt::red);
    editor.setColor2(Qt::blue);
    EXPECT_FALSE(editor.loaded());
    EXPECT_EQ(editor.getBins(), 10);
    EXPECT_EQ(editor.getVmin(), 0.0f);
    EXPECT_EQ(editor.getVmax(), 1.0f);
    EXPECT_TRUE(editor.getBarColors().isEmpty());
    const QVector<RampStop> stops = editor.getRampStops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].pos, 0.0);
    EXPECT_EQ(stops[0].color, QColor(Qt::red));
    EXPECT_EQ(stops[1].pos, 1.0);
    EXPECT_EQ(stops[1].color, QColor(Qt::blue));
    // Nothing reacts before a load.
    editor.binsSpin->setValue(3);
    editor.replaceValues({1, 1});
    EXPECT_FALSE(chart().hasGeometry());
    EXPECT_EQ(editor.getBins(), 10);
}

// A left click on the chart adds a ramp stop under the pointer.
TEST_F(Histogram, ALeftClickOnTheChartAddsAStop)
{
    editor.loadValues(10, Range(0, 10), 0, 0);
    QTest::mousePress(editor.plotter, Qt::LeftButton, Qt::NoModifier, QPoint(50, 90));
    const QVector<RampStop> stops = editor.getRampStops();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_NEAR(stops[1].pos, 50.0 / editor.ramp->rampRect.width(), 1e-9);
}
