// One curve of a plot window: a point per object (x and y from two
// properties), sorted by x, with its own selection and the derived series
// that let it draw only the selected points, only those of objects the
// filter keeps, or both, with selected points marked by white squares.
#pragma once

#include <vector>

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <qwt_plot_curve.h>
#include <qwt_series_data.h>

// One point of a curve: its object and its values.
struct CurvePoint {
    int object = -1;
    float x = 0;
    float y = 0;
};

// A curve point by its object and its index into the curve's points.
struct PointRef {
    int object = -1;
    int point = -1;
    bool operator==(const PointRef& o) const { return object == o.object && point == o.point; }
    bool operator!=(const PointRef& o) const { return !(*this == o); }
};

// Sorted by object, then point, each pair once: the order in which the
// gestures hand their hits to the object services.
void PointRefPairOrder(QVector<PointRef>& refs);

class plotCurve : public QwtPlotCurve {
public:
    // Style QwtPlotCurve::Lines (0) or QwtPlotCurve::Dots (3).  The pen's
    // colour, the symbol's style and both its colours are random.
    plotCurve(int style, const QString& title);

    void loadPoints(const QString& xName, const QString& yName, const std::vector<int>& objects,
                    const std::vector<float>& xs, const std::vector<float>& ys);
    // After a filtering: the series of points whose objects pass.
    void refreshFiltered();

    void addSelection(const QVector<PointRef>& refs);
    void removeSelection(const QVector<PointRef>& refs);
    void setSelection(const QVector<PointRef>& refs);
    void clearSelection();
    void refreshSelection();

    // Hits for the gestures (plot coordinates); out is emptied first.
    void pointsInRect(const QRectF& rect, QVector<PointRef>& out) const;
    void pointsInPolygon(const QPolygonF& polygon, QVector<PointRef>& out) const;

    // The lowest point index of the object in this curve, -1 when it has none.
    int firstPointOf(int object) const;
    // The object of a point, -1 outside the curve.
    int objectAt(int point) const;

    QVector<CurvePoint> inputPoints;
    QVector<CurvePoint> points;
    bool onlySelected = false;
    bool onlyUnfiltered = false;
    QwtPointSeriesData selectedSeries;
    QwtPointSeriesData unfilteredSeries;
    QwtPointSeriesData selectedUnfilteredSeries;
    QVector<PointRef> selection;
    QVector<int> unselectedPoints;
    int style = 0;
    QString xName;
    QString yName;

protected:
    void drawSymbols(QPainter* painter, const QwtSymbol& symbol, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                     const QRectF& canvasRect, int from, int to) const override;
    void drawLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                   int from, int to) const override;
    void drawDots(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                  int from, int to) const override;

private:
    void rebuildSelectedUnfiltered();
    void drawSeriesLines(QPainter* painter, const QwtSeriesData<QPointF>& series, const QwtScaleMap& xMap,
                         const QwtScaleMap& yMap, const QRectF& canvasRect, int from, int to) const;
    void drawSeriesSymbols(QPainter* painter, const QwtSymbol& symbol, const QwtSeriesData<QPointF>& series,
                           const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect) const;
    void drawSquares(QPainter* painter, const QwtSeriesData<QPointF>& series, const QwtScaleMap& xMap,
                     const QwtScaleMap& yMap, const QRectF& canvasRect) const;

    // Per object index the lowest point index, -1 for none.
    std::vector<int> m_firstPoint;
};

// The two samples of the curve around x: a null line when the curve has
// fewer than 2 samples, no width, or x lies outside it.  index, when given,
// receives the upper sample's index (-1 with a null line).
QLineF curveSegmentAt(const QwtPlotCurve* curve, double x, int* index = nullptr);
