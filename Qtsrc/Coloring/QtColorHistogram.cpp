/*
 * myBarChartPlotter counts float values into equal bins over the drawn range vmin..vmax. It draws
 * each bar with the ramp's gradient or its own colour, and reports the bars' pixel extent through
 * barUpdated so the ColorRamp below lines up with them. QtColorHistogram lays out the plotter with
 * a span slider for the range, a bin-count spin box, a height-cap spin box and slider, and the
 * ramp, and wires their signals together. The span slider's positions 0..1000 map linearly onto
 * the data's min..max. A handle drag only rescales; the release rebins. Most plotter calls do
 * nothing until hasGeometry() holds, which loadValues reaches through computeGeometry.
 */
#include "Coloring/QtColorHistogram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include "ColorPicker/ColorGrid.h"
#include "ColorPicker/ColorScheme.h"
#include "Coloring/ColorRamp.h"
#include "Coloring/QxtSpanSlider.h"

namespace {

// Positions of the span slider; each step is a thousandth of the data range.
constexpr int kHandleMax = 1000;  // the range slider's scale

// The smallest and largest value; an empty vector keeps the construction range 0..1.
void DataRange(const QVector<float>& values, float& lo, float& hi)
{
    if (values.isEmpty()) {
        lo = 0;
        hi = 1;
        return;
    }
    lo = std::numeric_limits<float>::infinity();
    hi = -std::numeric_limits<float>::infinity();
    for (float v : values) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    // Nothing but NaNs: no range either.
    if (!(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
}

// A handle position from a float, bounded before the int conversion.
int HandlePosition(float position)
{
    if (!(position > -1e6f)) return -1000000;
    if (!(position < 1e6f)) return 1000000;
    return int(std::lround(position));
}

}  // namespace

// ---- myBarChartPlotter

myBarChartPlotter::myBarChartPlotter(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

myBarChartPlotter::~myBarChartPlotter() = default;

void myBarChartPlotter::loadValues(int binCount, const QVector<float>& newValues)
{
    values = newValues;
    // A count below 1 keeps the previous bins; larger counts are clamped to kMaxColorBins.
    if (binCount >= 1) bins = std::min(binCount, kMaxColorBins);
    hovered = -1;
    // The drawn range starts as the whole data range.
    DataRange(values, dataMin, dataMax);
    vmax = dataMax;
    vmin = dataMin;
    computeBins();
}

// Each call resets the per-bar colours to none, so rebin, refresh and a span release all drop
// them. A zero range is binned with a width of 1.
void myBarChartPlotter::computeBins()
{
    centres.fill(0.0f, bins);
    counts.fill(0.0f, bins);
    barColor.fill(QColor(Qt::black), bins);
    barColored.fill(false, bins);
    binWidth = (vmax - vmin) / float(bins);
    if (binWidth == 0.0f) binWidth = 1.0f;

    // One pass: the data range and the counts.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    const float last = float(bins);
    float* count = counts.data();
    for (float v : qAsConst(values)) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
        if (!(v >= vmin && v <= vmax)) continue;
        const float q = (v - vmin) / binWidth;
        // A value at vmax lands in the last bin.
        count[q < last ? int(q) : bins - 1] += 1;
    }
    if (values.isEmpty() || !(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
    // The data range covers every value, not only those inside vmin..vmax.
    dataMin = lo;
    dataMax = hi;

    maxCount = 0;
    for (int j = 0; j < bins; ++j) {
        centres[j] = (float(j) + 0.5f) * binWidth + vmin;
        maxCount = std::max(maxCount, counts[j]);
    }
    // changeMax resets the height cap to this count.
    emit signalMaxFreq(maxCount);
}

// scaleX is pixels per value unit over width-1. scaleY makes a bar of maxShown counts 90% of the
// height. For example, width 501 and a range of 10 give 50 px per unit.
void myBarChartPlotter::computeGeometry()
{
    if (counts.isEmpty()) return;
    // A zero drawn range is drawn over a span of 1, as it is binned.
    float range = vmax - vmin;
    if (!(range > 0) || !std::isfinite(range)) range = 1;
    scaleX = float(width() - 1) / range;
    const float shown = maxShown > 0 ? maxShown : 1;
    scaleY = float(0.9 * double(height() - 1)) / shown;
    barX.resize(bins);
    barHeight.resize(bins);
    // computeBins puts bin 0's left edge at vmin, which maps to x = 0. setVmin and setVmax call
    // this without rebinning, so the old centres and width make the bars slide and stretch with
    // the new scale until refresh.
    barX[0] = int((centres[0] - vmin - binWidth * 0.5f) * scaleX);
    float x = float(barX[0]);
    for (int j = 1; j < bins; ++j) {
        // Accumulated in float and truncated per bar, so rounding does not add up across many
        // bins.
        x += binWidth * scaleX;
        barX[j] = int(x);
    }
    // At least 2 px so empty bins still show; capped before the int conversion.
    for (int j = 0; j < bins; ++j) barHeight[j] = std::max(2, int(std::min(scaleY * counts[j], 1e7f)));
    // The gradient's length depends on the bars' pixel extent, so it is rebuilt here.
    setGradientStops(stops);
}

int myBarChartPlotter::barsRight() const
{
    // The pixel just past the last bar's right edge.
    return hasGeometry() ? int(binWidth * scaleX + float(barX.last())) : 0;
}

void myBarChartPlotter::reportBars()
{
    if (!hasGeometry()) return;
    // ColorRamp::onBarUpdated uses the first bar's left edge and barsRight to place its bar under
    // these bars.
    emit barUpdated(vmin, vmax, binWidth, barX[0], barsRight());
}

void myBarChartPlotter::rebin(int binCount)
{
    // The spin box allows 0, which is ignored here.
    if (!hasGeometry() || binCount < 1) return;
    bins = std::min(binCount, kMaxColorBins);
    computeBins();
    computeGeometry();
    update();
    reportBars();
}

void myBarChartPlotter::setVmin(float v)
{
    if (!hasGeometry()) return;
    vmin = v;
    computeGeometry();
    update();
    reportBars();
}

void myBarChartPlotter::setVmax(float v)
{
    if (!hasGeometry()) return;
    vmax = v;
    computeGeometry();
    update();
    reportBars();
}

void myBarChartPlotter::refresh()
{
    if (!hasGeometry()) return;
    computeBins();
    computeGeometry();
    update();
    reportBars();
}

void myBarChartPlotter::setData(QVector<float>& daty)
{
    values = daty;
    hovered = -1;
    rebin(bins);
}

void myBarChartPlotter::setMax(float max)
{
    maxShown = max;
    computeGeometry();
}

void myBarChartPlotter::setGradientStops(const QVector<RampStop>& newStops)
{
    stops = newStops;
    if (hasGeometry()) {
        // The gradient runs from x 0 to the bars' right edge. Each bar's brush samples it at its
        // own x, so a bar takes the ramp colour above it.
        gradient = QLinearGradient(0, 0, double(binWidth * scaleX + float(barX.last())), 0);
        for (const RampStop& stop : stops)
            if (stop.pos >= 0 && stop.pos <= 1) gradient.setColorAt(stop.pos, stop.color);
    }
    update();
}

void myBarChartPlotter::onRampChanged()
{
    // Ignores any sender that is not a ColorRamp.
    if (auto* ramp = qobject_cast<ColorRamp*>(sender())) setGradientStops(ramp->getStops());
}

// Each range goes to the bin holding its midpoint; a midpoint on a shared edge goes to the lower
// bin. For example, 2..3 over bins of width 1 from 0 has midpoint 2.5 and colours bin 2. Any
// colours from before are cleared first.
void myBarChartPlotter::applyBarColors(const QVector<BarColorRange>& ranges)
{
    if (ranges.isEmpty() || counts.isEmpty()) return;
    barColor.fill(QColor(), bins);
    barColored.fill(false, bins);
    for (const BarColorRange& range : ranges) {
        const float m = float((range.lo + range.hi) * 0.5);
        for (int j = 0; j < bins; ++j) {
            if (centres[j] - binWidth * 0.5f <= m && m <= centres[j] + binWidth * 0.5f) {
                barColor[j] = range.color;
                barColored[j] = true;
                break;
            }
        }
    }
    update();
}

QVector<BarColorRange> myBarChartPlotter::barColorRanges() const
{
    QVector<BarColorRange> ranges;
    for (int j = 0; j < counts.size() && j < barColored.size(); ++j)
        if (barColored[j])
            ranges.append(BarColorRange{centres[j] - binWidth * 0.5f, binWidth * 0.5f + centres[j], barColor[j]});
    return ranges;
}

int myBarChartPlotter::binAt(int x) const
{
    if (!hasGeometry()) return -1;
    // The span runs from the first bar's left edge to the last bar's right edge.
    const float span = binWidth * scaleX + float(barX.last() - barX[0]);
    if (!(span > 0)) return -1;
    const float q = float(bins * (x - barX[0])) / span;
    // Truncation toward zero also maps the pixels just left of bar 0 into bin 0. For example,
    // first edge 0, span 500 and 10 bins: x 125 gives q 2.5 and bin 2.
    if (!(q > -1.0f && q < float(bins))) return -1;
    return int(q);
}

QString myBarChartPlotter::barTip(int bin) const
{
    if (bin < 0 || bin >= counts.size()) return QString();
    const float lo = centres[bin] - binWidth * 0.5f, hi = binWidth * 0.5f + centres[bin];
    return QString::number(int(counts[bin])) + "\n[" + ColorValueText(double(lo)) + "," + ColorValueText(double(hi)) +
           "]";
}

void myBarChartPlotter::setbarColor(const QColor& c)
{
    if (!hasGeometry()) return;
    // pressX is the x of the right click that opened the colour popup.
    const int j = binAt(pressX);
    if (j >= 0 && j < bins) {
        barColor[j] = c;
        barColored[j] = true;
    }
    update();
}

void myBarChartPlotter::paintEvent(QPaintEvent*)
{
    if (!hasGeometry()) return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QBrush ramp(gradient);
    // Many bins on a narrow chart still show a bar each.
    const int width = std::max(1, int(scaleX * binWidth));
    for (int j = 0; j < bins && j < barX.size(); ++j) {
        painter.setBrush(barColored[j] ? QBrush(barColor[j]) : ramp);
        painter.drawRect(barX[j], (height() - 1) - barHeight[j], width, barHeight[j]);
    }
    // The tool tip follows each repaint, which mouse moves and leave events request.
    if (hovered >= 0 && hovered < bins) QToolTip::showText(QCursor::pos(), barTip(hovered), this);
}

void myBarChartPlotter::mouseMoveEvent(QMouseEvent* event)
{
    if (!hasGeometry()) return;
    const QPoint p = event->pos();
    int j = -1;
    if (event->buttons() == Qt::NoButton && contentsRect().contains(p)) {
        j = binAt(p.x());
        // A bin counts as hovered only when the cursor is on the bar itself, not in the space
        // above it.
        if (j >= 0 && height() - barHeight[j] >= p.y()) j = -1;
    }
    hovered = j;
    update();
}

void myBarChartPlotter::leaveEvent(QEvent*)
{
    hovered = -1;
    update();
}

void myBarChartPlotter::mousePressEvent(QMouseEvent* event)
{
    if (!hasGeometry()) return;
    if (event->button() == Qt::LeftButton) {
        // The plotter and the ramp share x coordinates, so the ramp adds its handle at this x.
        emit addSlidersignal(event->pos().x());
        return;
    }
    if (event->button() != Qt::RightButton) return;
    pressX = event->pos().x();
    // Only one popup at a time: any earlier one is closed first.
    closeColorGrid();
    // A popup of the chart: a pick or a click outside closes it.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QSint::ColorGrid(popup);
    grid->setAutoSize(true);
    grid->setScheme(&QSint::BaseColors());
    grid->setPickByDrag(false);
    grid->setClickMode(QSint::ColorGrid::CM_RELEASE);
    layout->addWidget(grid);
    connect(grid, &QSint::ColorGrid::picked, this, [this, popup](const QColor& c) {
        setbarColor(c);
        popup->close();
    });
    connect(grid, &QSint::ColorGrid::rejected, popup, &QWidget::close);
    m_colorGrid = popup;
    popup->adjustSize();
    popup->move(event->globalPos());
    popup->show();
    grid->setFocus();
    event->accept();
}

void myBarChartPlotter::closeColorGrid()
{
    if (m_colorGrid) m_colorGrid->close();
    m_colorGrid = nullptr;
}

void myBarChartPlotter::mouseReleaseEvent(QMouseEvent*) {}

void myBarChartPlotter::resizeEvent(QResizeEvent* event)
{
    // The ramp must follow the bars' new pixel extent.
    if (hasGeometry()) {
        computeGeometry();
        reportBars();
        update();
    }
    QWidget::resizeEvent(event);
}

// ---- QtColorHistogram

QtColorHistogram::QtColorHistogram(QWidget* parent) : QWidget(parent)
{
    plotter = new myBarChartPlotter(this);
    plotter->setMinimumSize(100, 200);
    ramp = new ColorRamp(this);
    hSpan = new QxtSpanSlider(this);
    hSpan->setObjectName(QStringLiteral("hSpan"));
    hSpan->setOrientation(Qt::Horizontal);
    hSpan->setRange(0, kHandleMax);
    hSpan->setSpan(0, kHandleMax);
    // The spin box allows 0, which rebin ignores.
    hSpan->setHandleMovementMode(QxtSpanSlider::HandleMovementMode(3));
    binsSpin = new QSpinBox(this);
    binsSpin->setObjectName(QStringLiteral("hspinBox"));
    binsSpin->setRange(0, kMaxColorBins);
    binsSpin->setValue(plotter->bins);
    binsSpin->setMaximumSize(80, 20);
    capSpin = new QSpinBox(this);
    capSpin->setObjectName(QStringLiteral("hspinBox"));
    capSpin->setRange(1, 1000);
    capSpin->setMaximumSize(80, 20);
    vSlider = new QSlider(Qt::Vertical, this);
    vSlider->setObjectName(QStringLiteral("vSlider"));
    vSlider->setRange(1, 150);
    vSlider->setValue(1);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->addWidget(vSlider, 0, 0);
    gridLayout->addWidget(plotter, 0, 1);
    gridLayout->addWidget(capSpin, 1, 0);
    gridLayout->addWidget(hSpan, 1, 1);
    gridLayout->addWidget(binsSpin, 2, 0);
    gridLayout->addWidget(ramp, 2, 1);
    setTabOrder(vSlider, capSpin);
    setTabOrder(capSpin, hSpan);
    setTabOrder(hSpan, binsSpin);
    setTabOrder(binsSpin, ramp);

    connect(binsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &QtColorHistogram::slidechanged);
    // The two controls follow each other. setValue emits only on a change, so the pair stops after
    // one round.
    connect(capSpin, QOverload<int>::of(&QSpinBox::valueChanged), vSlider, &QSlider::setValue);
    connect(vSlider, &QSlider::valueChanged, capSpin, &QSpinBox::setValue);
    connect(vSlider, &QSlider::valueChanged, this, &QtColorHistogram::vslidechanged);
    connect(hSpan, &QxtSpanSlider::lowerValueChanged, this, &QtColorHistogram::spanlowchanged);
    connect(hSpan, &QxtSpanSlider::upperValueChanged, this, &QtColorHistogram::spanupchanged);
    connect(hSpan, &QAbstractSlider::sliderReleased, this, &QtColorHistogram::spanReleased);
    connect(ramp, &ColorRamp::slider1Changed, this, &QtColorHistogram::color1Changed);
    connect(ramp, &ColorRamp::slider2Changed, this, &QtColorHistogram::color2Changed);
    // Stop edits recolour the bars, bar geometry places the ramp, left clicks add stops, and a new
    // tallest bar resets the cap.
    connect(ramp, &ColorRamp::rampChanged, plotter, &myBarChartPlotter::onRampChanged);
    connect(plotter, &myBarChartPlotter::barUpdated, ramp, &ColorRamp::onBarUpdated);
    connect(plotter, &myBarChartPlotter::addSlidersignal, ramp, &ColorRamp::addSlider);
    connect(plotter, &myBarChartPlotter::signalMaxFreq, this, &QtColorHistogram::changeMax);
}

QtColorHistogram::~QtColorHistogram() = default;

float QtColorHistogram::handleValue(int v) const
{
    // The last position gives dataMax exactly, with no float rounding just below it, so the top
    // value stays in range. For example, 0..10 at 250 gives 2.5.
    if (v >= kHandleMax) return plotter->dataMax;
    return (plotter->dataMax - plotter->dataMin) * float(v) / float(kHandleMax) + plotter->dataMin;
}

void QtColorHistogram::loadValues(int bins, const QVector<float>& values, float vmin, float vmax)
{
    ramp->liveUpdate = true;
    plotter->loadValues(bins, values);
    binsSpin->setValue(plotter->bins);
    // Without a spread (no values, or all values equal), the ramp keeps its previous value range.
    if (plotter->dataMax > plotter->dataMin) {
        ramp->min = plotter->dataMin;
        ramp->max = plotter->dataMax;
    }
    if (plotter->binWidth > 0) ramp->step = plotter->binWidth;
    changeMax(plotter->maxCount);
    plotter->computeGeometry();
    plotter->setGradientStops(ramp->getStops());
    m_loaded = true;
    // The ramp goes under the new bars even when no handle moves below;
    // its value range stays as set above.
    if (plotter->hasGeometry()) ramp->onBarUpdated(ramp->min, ramp->max, ramp->step, plotter->barX[0], plotter->barsRight());

    // A 0..0 range, such as the one PropSelected leaves, or any non-finite end means the whole
    // data range.
    const bool stored = vmin != vmax && std::isfinite(vmin) && std::isfinite(vmax) && !values.isEmpty();
    if (!stored) {
        // The whole data range.
        hSpan->setUpperPosition(kHandleMax);
        hSpan->setLowerPosition(0);
        plotter->update();
        return;
    }
    plotter->setVmin(vmin);
    plotter->setVmax(vmax);
    const float dataMin = plotter->dataMin, dataRange = plotter->dataMax - plotter->dataMin;
    if (dataRange > 0) {
        // For example, data 0..10 with a stored range of 2.5..7.5 gives handles 250 and 750.
        const int up = HandlePosition((vmax - dataMin) * float(kHandleMax) / dataRange);
        const int lo = HandlePosition((vmin - dataMin) * float(kHandleMax) / dataRange);
        // The handle that moves first must not pass the other one's old place.
        if (up >= hSpan->lowerValue()) {
            hSpan->setUpperPosition(up);
            hSpan->setLowerPosition(lo);
        } else {
            hSpan->setLowerPosition(lo);
            hSpan->setUpperPosition(up);
        }
    } else {
        // All values equal: every handle stands for the one value, so the
        // handles go to the ends without touching the stored range.
        const QSignalBlocker quiet(hSpan);
        hSpan->setSpan(0, kHandleMax);
    }
    // Rebins over the stored range now that both ends are set.
    plotter->refresh();
    plotter->update();
}

void QtColorHistogram::replaceValues(const QVector<float>& values)
{
    // Without geometry, rebin returns, so the new values are stored but not binned.
    plotter->values = values;
    plotter->hovered = -1;
    plotter->rebin(plotter->bins);
    plotter->setGradientStops(ramp->getStops());
}

int QtColorHistogram::getBins() const
{
    return plotter->bins;
}

QVector<RampStop> QtColorHistogram::getRampStops()
{
    return ramp->getStops();
}

QVector<BarColorRange> QtColorHistogram::getBarColors() const
{
    return plotter->barColorRanges();
}

void QtColorHistogram::setRampStops(const QVector<RampStop>& stops)
{
    // An empty vector keeps the current stops; setBarColors below does the same for bars.
    if (!stops.isEmpty()) ramp->setStops(stops);
}

void QtColorHistogram::setBarColors(const QVector<BarColorRange>& ranges)
{
    if (!ranges.isEmpty()) plotter->applyBarColors(ranges);
}

void QtColorHistogram::slidechanged(int v)
{
    plotter->rebin(v);
}

// A lower cap makes short bars taller; bars with more counts than the cap are drawn past the top.
void QtColorHistogram::vslidechanged(int v)
{
    plotter->maxShown = float(v);
    plotter->computeGeometry();
}

void QtColorHistogram::setColor1(const QColor& c)
{
    ramp->setColor1(c);
}

void QtColorHistogram::setColor2(const QColor& c)
{
    ramp->setColor2(c);
}

void QtColorHistogram::toggleVisibility(int new_state)
{
    // Takes check-box states: 0 hides, 1 or 2 shows.
    if (new_state == 0)
        hide();
    else if (new_state == 1 || new_state == 2)
        show();
}

void QtColorHistogram::changeMax(float f)
{
    // Clamped before the int conversion; a maximum of 0 still gives a range of 1..1.
    const int m = std::max(1, int(std::min(f, 2e9f)));
    // The spin box's range first: its value would otherwise be clamped to
    // the old maximum and pull the slider back with it.
    capSpin->setRange(1, m);
    vSlider->setRange(1, m);
    // Through vslidechanged this also makes the new maximum the cap.
    vSlider->setValue(m);
}

void QtColorHistogram::spanlowchanged(int v)
{
    const float a = handleValue(v);
    plotter->setVmin(a);
    // The tool tip shows the value under the handle as it moves.
    QToolTip::showText(QCursor::pos(), ColorValueText(double(a)), this);
}

void QtColorHistogram::spanupchanged(int v)
{
    const float a = handleValue(v);
    plotter->setVmax(a);
    QToolTip::showText(QCursor::pos(), ColorValueText(double(a)), this);
}

void QtColorHistogram::spanReleased()
{
    // Rebinning happens only here, on the final range.
    plotter->refresh();
}

float QtColorHistogram::getVmin() const
{
    return plotter->vmin;
}

float QtColorHistogram::getVmax() const
{
    return plotter->vmax;
}
