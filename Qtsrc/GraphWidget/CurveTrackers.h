// The two pickers that follow the mouse over a plot canvas and draw labels:
// one labels the points near the mouse (with a picture of the object) and
// makes the hovered object current; the other, while Shift alone is held,
// draws a vertical line and each curve's value where it crosses it.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

#include <qwt_plot_picker.h>
#include <qwt_text.h>

class QwtPlotCurve;

// The dark, translucent label both trackers start from.
QwtText PlotTrackerTemplate();

class VerticalLineCurveTracker : public QwtPlotPicker {
    Q_OBJECT
public:
    explicit VerticalLineCurveTracker(QWidget* canvas);

    // While no button is down and the modifiers are exactly Shift.
    static bool Active();
    // One rectangle and one text per curve crossing the mouse's x, then the x itself.
    QVector<QRect> labelRects(const QFont& font) const;
    QVector<QwtText> labelTexts() const;
    // The curve's interpolated value at x with its upper point and object; empty off the curve.
    static QString curveLabel(const QwtPlotCurve* curve, double x);

    void drawRubberBand(QPainter* painter) const override;
    void drawTracker(QPainter* painter) const override;
    QRect trackerRect(const QFont& font) const override;
};

class PointCurveTracker : public QwtPlotPicker {
    Q_OBJECT
public:
    PointCurveTracker(QWidget* canvas, const bool* onlySelected, const bool* onlyUnfiltered);

    struct Label {
        QRect rect;
        QwtText text;
        std::unique_ptr<QImage> picture;  // none when the canvas asks for no pictures
    };
    // A label per curve with a point within 30 pixels of the mouse.  Each
    // makes the point's object current, as hovering does.
    std::vector<Label> collectLabels(const QFont& font) const;

    void drawRubberBand(QPainter* painter) const override;
    void drawTracker(QPainter* painter) const override;
    QRect trackerRect(const QFont& font) const override;

    const bool* onlySelectedFlag = nullptr;
    const bool* onlyUnfilteredFlag = nullptr;

private:
    bool pointLabel(const QwtPlotCurve* curve, int point, const QRect& base, Label& out) const;
};

// The object's picture for a plot: MainObjectImage with the scene's GL
// context current meanwhile (the previous one current again afterwards);
// null for an object outside the table.  The caller owns the image.
QImage* PlotObjectImage(int obj, int size, const QColor& foreground, const QColor& background);
// FboInit with the scene's GL context current meanwhile.
void PlotFboInit(int width, int height);
