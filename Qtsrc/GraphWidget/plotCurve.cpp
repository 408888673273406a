/*
 * Keeps a curve's points together with the object each one belongs to, and draws them so that
 * selected points show as white squares and filtered objects can be hidden. loadPoints stores the
 * input, a copy sorted by x, and the first sorted index of each object. The selection is a list of
 * (object, point) pairs held in point order. refreshFiltered and refreshSelection derive the lists
 * that the draw overrides pick from when onlySelected or onlyUnfiltered is set, so selection
 * changes must go through the add, remove and set methods.
 */
#include "GraphWidget/plotCurve.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include <qwt_clipper.h>
#include <qwt_curve_fitter.h>
#include <qwt_painter.h>
#include <qwt_point_mapper.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>

#include "GraphWidget/PlotOptionWidget.h"
#include "Math3D/Math3D.h"
#include "Object/ObjectTable.h"

namespace {

// Points of a curve picked by index, read where they lie.
class IndexedSeries : public QwtSeriesData<QPointF> {
public:
    // Holds references, so it is valid only while both vectors live unchanged; drawSymbols builds
    // one for a single call.
    IndexedSeries(const QVector<CurvePoint>& points, const QVector<int>& indices) : m_points(points), m_indices(indices)
    {
    }
    size_t size() const override { return size_t(m_indices.size()); }
    QPointF sample(size_t i) const override
    {
        const CurvePoint& p = m_points[m_indices[int(i)]];
        return QPointF(p.x, p.y);
    }
    QRectF boundingRect() const override { return QRectF(); }

private:
    const QVector<CurvePoint>& m_points;
    const QVector<int>& m_indices;
};

// Orders by point index alone; the selection is kept in this order.
const auto ByPoint = [](const PointRef& a, const PointRef& b) { return a.point < b.point; };

bool Filtered(int object) { return ObjectIsFiltered(object) != 0; }

QColor RandomGlobalColor() { return QColor(Qt::GlobalColor(2 + RandomInt(0, 17))); }

// Rounds points when the painter needs integer alignment, and weeds out points that fall on one
// pixel when the curve sets FilterPoints.
QwtPointMapper MapperFor(const QwtPlotCurve& curve, QPainter* painter, const QRectF& canvasRect)
{
    QwtPointMapper mapper;
    mapper.setFlag(QwtPointMapper::RoundPoints, QwtPainter::roundingAlignment(painter));
    mapper.setFlag(QwtPointMapper::WeedOutPoints, curve.testPaintAttribute(QwtPlotCurve::FilterPoints));
    mapper.setBoundingRect(canvasRect);
    return mapper;
}

}  // namespace

// Orders pairs by object, then by point, and drops exact repeats; removeSelection's binary search
// relies on this order.
void PointRefPairOrder(QVector<PointRef>& refs)
{
    std::sort(refs.begin(), refs.end(), [](const PointRef& a, const PointRef& b) {
        return a.object != b.object ? a.object < b.object : a.point < b.point;
    });
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
}

// ---------------------------------------------------------------- construction and points

plotCurve::plotCurve(int curveStyle, const QString& title) : QwtPlotCurve(title), style(curveStyle)
{
    // The spline fitter acts only when the Fitted attribute is set, which drawSeriesLines checks.
    setCurveFitter(new QwtSplineCurveFitter);
    setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);

    // The draws in this order: pen, symbol pen, symbol brush, symbol style.
    const Vec3f rgb = PlotRainbowColor(RandomFloat(0, 1));
    setPen(QPen(QBrush(QColor::fromRgbF(rgb.x, rgb.y, rgb.z, 1.0)), 4, Qt::SolidLine));
    setRenderHint(QwtPlotItem::RenderAntialiased, true);

    const QColor penColour = RandomGlobalColor();
    const QColor brushColour = RandomGlobalColor();
    // -1 is QwtSymbol::NoSymbol, so a curve may start without symbols.
    const int symbolStyle = RandomInt(-1, 14);
    setSymbol(new QwtSymbol(QwtSymbol::Style(symbolStyle), QBrush(brushColour, Qt::SolidPattern),
                            QPen(QBrush(penColour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), QSize(4, 4)));
    setStyle(QwtPlotCurve::CurveStyle(style));
}

void plotCurve::loadPoints(const QString& xNameIn, const QString& yNameIn, const std::vector<int>& objects,
                           const std::vector<float>& xs, const std::vector<float>& ys)
{
    xName = xNameIn;
    yName = yNameIn;
    // Entries beyond the shortest of the three vectors are ignored.
    const size_t n = std::min(objects.size(), std::min(xs.size(), ys.size()));
    inputPoints.clear();
    inputPoints.reserve(int(n));
    for (size_t i = 0; i < n; ++i) inputPoints.append(CurvePoint{objects[i], xs[i], ys[i]});

    // inputPoints keeps the input order. points is the x-sorted copy that the hit lists, selection
    // indices and samples refer to.
    points = inputPoints;
    // NaN would break the ordering the sort needs: such points go last.
    std::sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) {
        if (std::isnan(a.x)) return false;
        return std::isnan(b.x) || a.x < b.x;
    });

    // m_firstPoint maps an object id to its first index in the sorted points, with -1 where it has
    // none; negative ids are skipped. Example: sorted objects {3, 1, 3} give size 4 and entries
    // {-1, 1, -1, 0}.
    m_firstPoint.clear();
    for (int i = 0; i < points.size(); ++i) {
        const int obj = points[i].object;
        if (obj < 0) continue;
        if (size_t(obj) >= m_firstPoint.size()) m_firstPoint.resize(size_t(obj) + 1, -1);
        if (m_firstPoint[size_t(obj)] < 0) m_firstPoint[size_t(obj)] = i;
    }

    // Other styles leave the curve's samples as they were.
    if (style == QwtPlotCurve::Lines || style == QwtPlotCurve::Dots) {
        setStyle(QwtPlotCurve::CurveStyle(style));
        QVector<QPointF> samples;
        samples.reserve(points.size());
        for (const CurvePoint& p : points) samples.append(QPointF(double(p.x), double(p.y)));
        setSamples(samples);
    }
    setTitle(yName + "/" + xName);
    refreshFiltered();
}

int plotCurve::firstPointOf(int object) const
{
    return object >= 0 && size_t(object) < m_firstPoint.size() ? m_firstPoint[size_t(object)] : -1;
}

int plotCurve::objectAt(int point) const
{
    return point >= 0 && point < points.size() ? points[point].object : -1;
}

void plotCurve::refreshFiltered()
{
    // Keeps, in x order, the points whose object is not filtered, then rebuilds the selected
    // subset against the same filter.
    QVector<QPointF> kept;
    kept.reserve(points.size());
    for (const CurvePoint& p : points)
        if (ObjectIsFiltered(p.object) == 0) kept.append(QPointF(p.x, p.y));
    unfilteredSeries.setSamples(kept);
    rebuildSelectedUnfiltered();
}

void plotCurve::rebuildSelectedUnfiltered()
{
    QVector<QPointF> kept;
    for (const PointRef& r : selection)
        if (r.point >= 0 && r.point < points.size() && !Filtered(r.object))
            kept.append(QPointF(points[r.point].x, points[r.point].y));
    selectedUnfilteredSeries.setSamples(kept);
}

// ---------------------------------------------------------------- selection

void plotCurve::addSelection(const QVector<PointRef>& refs)
{
    // The selection is sorted already: only the new pairs need sorting
    // before the two runs are merged.
    const int kept = selection.size();
    selection += refs;
    std::sort(selection.begin() + kept, selection.end(), ByPoint);
    std::inplace_merge(selection.begin(), selection.begin() + kept, selection.end(), ByPoint);
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    refreshSelection();
}

void plotCurve::removeSelection(const QVector<PointRef>& refs)
{
    if (refs.isEmpty()) {
        refreshSelection();
        return;
    }
    // The removal list is copied and put into object-then-point order, so binary_search can use
    // the same comparator. remove_if keeps the survivors' relative order, so the selection stays
    // sorted by point.
    QVector<PointRef> gone = refs;
    PointRefPairOrder(gone);
    const auto isGone = [&gone](const PointRef& r) {
        return std::binary_search(gone.cbegin(), gone.cend(), r, [](const PointRef& a, const PointRef& b) {
            return a.object != b.object ? a.object < b.object : a.point < b.point;
        });
    };
    selection.erase(std::remove_if(selection.begin(), selection.end(), isGone), selection.end());
    refreshSelection();
}

void plotCurve::setSelection(const QVector<PointRef>& refs)
{
    // Unlike addSelection, this keeps repeated pairs.
    selection = refs;
    std::sort(selection.begin(), selection.end(), ByPoint);
    refreshSelection();
}

void plotCurve::clearSelection()
{
    // unselectedPoints is left as it was; drawSymbols never reads it while the selection is empty.
    selection.clear();
    selectedSeries.setSamples(QVector<QPointF>());
    selectedUnfilteredSeries.setSamples(QVector<QPointF>());
}

void plotCurve::refreshSelection()
{
    // Both lists are sorted by point: one merged walk.
    const int n = points.size();
    unselectedPoints.clear();
    unselectedPoints.reserve(n);
    int s = 0;
    // A point counts as unselected when no selection entry carries its index; negative indices are
    // passed over by the while loop. Example: five points with selected indices {1, 3} give
    // unselectedPoints {0, 2, 4}.
    for (int i = 0; i < n; ++i) {
        while (s < selection.size() && selection[s].point < i) ++s;
        if (s < selection.size() && selection[s].point == i) continue;
        unselectedPoints.append(i);
    }
    QVector<QPointF> chosen;
    chosen.reserve(selection.size());
    for (const PointRef& r : selection)
        if (r.point >= 0 && r.point < n) chosen.append(QPointF(points[r.point].x, points[r.point].y));
    selectedSeries.setSamples(chosen);
    rebuildSelectedUnfiltered();
}

// ---------------------------------------------------------------- hit lists

namespace {

// With onlySelected only the selection entries are tested; otherwise every point is.
// onlyUnfiltered then drops pairs whose object is filtered. out is cleared first, and hits keep
// the order they were tested in.
template <class Inside>
void Hits(const plotCurve& curve, Inside inside, QVector<PointRef>& out)
{
    out.clear();
    if (curve.onlySelected) {
        for (const PointRef& r : curve.selection)
            if (r.point >= 0 && r.point < curve.points.size() && inside(curve.points[r.point])) out.append(r);
    } else {
        for (int i = 0; i < curve.points.size(); ++i)
            if (inside(curve.points[i])) out.append(PointRef{curve.points[i].object, i});
    }
    if (curve.onlyUnfiltered)
        out.erase(std::remove_if(out.begin(), out.end(), [](const PointRef& r) { return Filtered(r.object); }),
                  out.end());
}

}  // namespace

void plotCurve::pointsInRect(const QRectF& rect, QVector<PointRef>& out) const
{
    Hits(*this, [&rect](const CurvePoint& p) { return rect.contains(QPointF(p.x, p.y)); }, out);
}

void plotCurve::pointsInPolygon(const QPolygonF& polygon, QVector<PointRef>& out) const
{
    // The box test rejects most points cheaply, and odd-even filling matches the lasso's drawn
    // polygon.
    const QRectF box = polygon.boundingRect();
    Hits(*this,
         [&](const CurvePoint& p) {
             const QPointF q(p.x, p.y);
             return box.contains(q) && polygon.containsPoint(q, Qt::OddEvenFill);
         },
         out);
}

// ---------------------------------------------------------------- drawing

void plotCurve::drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                          const QRectF& canvasRect, int from, int to) const
{
    if (to < from) return;
    if (!onlySelected && !onlyUnfiltered) {
        QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, from, to);
        return;
    }
    const QwtPointSeriesData* series = nullptr;
    if (onlySelected) {
        if (selectedSeries.size() == 0) return;
        series = onlyUnfiltered ? &selectedUnfilteredSeries : &selectedSeries;
    } else {
        series = &unfilteredSeries;
    }
    if (series->size() == 0) return;
    // from and to index the curve's own samples, but here they are reused for the chosen series,
    // clamped to its last index.
    drawSeriesLines(painter, *series, xMap, yMap, canvasRect, from, std::min(to, int(series->size()) - 1));
}

void plotCurve::drawSeriesLines(QPainter* painter, const QwtSeriesData<QPointF>& series, const QwtScaleMap& xMap,
                                const QwtScaleMap& yMap, const QRectF& canvasRect, int from, int to) const
{
    if (to < from) return;
    QPolygonF polyline = MapperFor(*this, painter, canvasRect).toPolygonF(xMap, yMap, &series, from, to);
    if (testCurveAttribute(QwtPlotCurve::Fitted) && curveFitter()) polyline = curveFitter()->fitCurve(polyline);

    QRectF clip;
    const bool clipping = testPaintAttribute(QwtPlotCurve::ClipPolygons);
    if (clipping) {
        const qreal pw = std::max(qreal(1.0), painter->pen().widthF());
        // The clip rectangle extends past the canvas by the pen width, at least one pixel, so
        // clipped ends stay outside the visible area.
        clip = canvasRect.adjusted(-pw, -pw, pw, pw);
    }
    const bool fill = brush().style() != Qt::NoBrush && brush().color().alpha() > 0;
    if (fill) {
        QPolygonF filled = polyline;
        // fillCurve gets a copy, which it may close into an area. With no pen, the fill is all
        // that gets drawn, and clipping below only touches the outline.
        fillCurve(painter, xMap, yMap, canvasRect, filled);
        if (painter->pen().style() == Qt::NoPen) return;
    }
    if (clipping) polyline = QwtClipper::clipPolygonF(clip, polyline, false);
    QwtPainter::drawPolyline(painter, polyline);
}

void plotCurve::drawSeriesSymbols(QPainter* painter, const QwtSymbol& symbol, const QwtSeriesData<QPointF>& series,
                                  const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect) const
{
    // In chunks, as the library draws a curve's own symbols.
    const QwtPointMapper mapper = MapperFor(*this, painter, canvasRect);
    const int n = int(series.size());
    const int chunk = 500;
    // Example: 1200 points are drawn as 0..499, 500..999 and 1000..1199.
    for (int i = 0; i < n; i += chunk) {
        const int last = std::min(n, i + chunk) - 1;
        const QPolygonF mapped = mapper.toPointsF(xMap, yMap, &series, i, last);
        if (!mapped.isEmpty()) symbol.drawSymbols(painter, mapped);
    }
}

void plotCurve::drawSquares(QPainter* painter, const QwtSeriesData<QPointF>& series, const QwtScaleMap& xMap,
                            const QwtScaleMap& yMap, const QRectF& canvasRect) const
{
    const int n = int(series.size());
    if (n == 0) return;
    const QPolygonF mapped = MapperFor(*this, painter, canvasRect).toPointsF(xMap, yMap, &series, 0, n - 1);
    // Each point gets an 8 by 8 white square starting 4 pixels left of and above it, outlined with
    // the painter's current pen.
    painter->setBrush(Qt::white);
    // Squares lie on whole pixels: where the painter moves by whole device
    // pixels, one square drawn once and copied gives the same pixels as
    // drawing each, at the cost of a symbol from the library's cache.
    const QTransform device = painter->deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                             device.dy() == std::floor(device.dy());
    if (!wholePixels || mapped.size() < 16) {
        QVector<QRect> squares;
        squares.reserve(mapped.size());
        for (const QPointF& p : mapped) squares.append(QRect(int(p.x() - 4), int(p.y() - 4), 8, 8));
        painter->drawRects(squares);
        return;
    }
    // The outline reaches half the pen's width (at least one pixel's) beyond the square.
    const int margin = int(std::ceil(std::max(qreal(1), painter->pen().widthF()) / 2 + 0.5));
    QImage square(8 + 2 * margin, 8 + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter stamp(&square);
        stamp.setRenderHints(painter->renderHints());
        stamp.setPen(painter->pen());
        stamp.setBrush(painter->brush());
        stamp.drawRect(QRect(margin, margin, 8, 8));
    }
    for (const QPointF& p : mapped) painter->drawImage(QPoint(int(p.x() - 4) - margin, int(p.y() - 4) - margin), square);
}

void plotCurve::drawSymbols(QPainter* painter, const QwtSymbol& symbol, const QwtScaleMap& xMap,
                            const QwtScaleMap& yMap, const QRectF& canvasRect, int from, int to) const
{
    // Selected-only curves show just squares. Unfiltered-only curves draw symbols for every
    // unfiltered point, with squares over the selected ones. Otherwise an empty selection falls
    // back to the library, and a non-empty one draws symbols for the unselected points, then
    // squares. Only the fallback uses from and to.
    if (onlySelected) {
        if (selection.isEmpty()) return;
        drawSquares(painter, onlyUnfiltered ? selectedUnfilteredSeries : selectedSeries, xMap, yMap, canvasRect);
        return;
    }
    if (onlyUnfiltered) {
        drawSeriesSymbols(painter, symbol, unfilteredSeries, xMap, yMap, canvasRect);
        drawSquares(painter, selectedUnfilteredSeries, xMap, yMap, canvasRect);
        return;
    }
    if (selection.isEmpty()) {
        QwtPlotCurve::drawSymbols(painter, symbol, xMap, yMap, canvasRect, from, to);
        return;
    }
    drawSeriesSymbols(painter, symbol, IndexedSeries(points, unselectedPoints), xMap, yMap, canvasRect);
    drawSquares(painter, selectedSeries, xMap, yMap, canvasRect);
}

void plotCurve::drawDots(QPainter*, const QwtScaleMap&, const QwtScaleMap&, const QRectF&, int, int) const
{
    // A scatter plot shows its symbols and selection squares only.
}

// ---------------------------------------------------------------- segment under an x

QLineF curveSegmentAt(const QwtPlotCurve* curve, double x, int* indexOut)
{
    // Every early return leaves the index at -1 and the line null: no curve, fewer than two
    // samples, a zero-width extent or an x outside it.
    if (indexOut) *indexOut = -1;
    if (!curve) return QLineF();
    const int n = int(curve->dataSize());
    if (n < 2) return QLineF();
    const QRectF box = curve->boundingRect();
    if (!(box.width() > 0) || x < box.left() || x > box.right()) return QLineF();

    // The first sample right of x; the samples run in ascending x.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (curve->sample(size_t(mid)).x() > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Example: samples at x 0, 2 and 5. x = 3 gives index 2, the segment 2..5. x = 2 also gives 2,
    // since a sample equal to x counts as left of it. For x = 5 no sample is greater, so lo is 3
    // and the equality check steps back to 2.
    int index = lo;
    if (index == n && x == curve->sample(size_t(n - 1)).x()) index = n - 1;
    if (index <= 0 || index >= n) return QLineF();
    if (indexOut) *indexOut = index;
    return QLineF(curve->sample(size_t(index - 1)), curve->sample(size_t(index)));
}
