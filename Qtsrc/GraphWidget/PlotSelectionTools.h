// The selection tools of a plot canvas: the editor that moves and resizes
// the selection rectangles, the lasso picker with its state machine and the
// wheel magnifier that zooms about the mouse.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <qwt_magnifier.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_picker.h>
#include <qwt_widget_overlay.h>

class QwtPlot;
class QwtPlotShapeItem;
class RecSelEditor;

// The last point a lasso recorded, shared by every lasso machine.
extern QPoint g_lassoLastPoint;

// Draws the rectangle being dragged over the canvas.
class Overlay : public QwtWidgetOverlay {
public:
    Overlay(QWidget* canvas, RecSelEditor* editor);

protected:
    QRegion maskHint() const override;
    void drawOverlay(QPainter* painter) const override;

private:
    RecSelEditor* editor;
};

class RecSelEditor : public QObject {
    Q_OBJECT
public:
    explicit RecSelEditor(QwtPlot* plot);
    ~RecSelEditor() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void setEnabled(bool on);

    // The topmost visible selection rectangle under the canvas pixel, null for none.
    QwtPlotShapeItem* itemAt(const QPoint& pos) const;
    // 1 left, 2 right, 4 top (smaller y), 8 bottom edge within 5 pixels of pos, summed; 0 inside.
    int grabZone(const QwtPlotShapeItem* item, const QPoint& pos) const;
    // The item's shape in canvas pixels, grown by 5 on every side.
    QRegion itemMask(const QwtPlotShapeItem* item) const;

    bool enabled = false;
    QPointer<Overlay> overlay;
    QPointF currentPos;
    QwtPlotShapeItem* editedItem = nullptr;
    QRectF pressRect;
    int zone = 0;

signals:
    void rectChanged(const QRectF& rold, const QRectF& rnew);

private:
    QwtPlot* plot() const;
    bool moveItem(const QPoint& pos);
    bool resizeItem(const QPoint& pos);
    void raiseItem(QwtPlotShapeItem* item);
    void setItemVisible(QwtPlotShapeItem* item, bool on);
};

// A free-hand lasso drawn as a dark-red translucent polygon.
class LassoPicker : public QwtPlotPicker {
    Q_OBJECT
public:
    LassoPicker(int xAxis, int yAxis, QWidget* canvas);
    void drawRubberBand(QPainter* painter) const override;
};

// Ctrl (Ctrl + Shift in add mode) and the left button: a polygon with a
// vertex about every 20 pixels of mouse travel.
class QwtPickerLassoMachine : public QwtPickerMachine {
public:
    explicit QwtPickerLassoMachine(bool addMode);
    ~QwtPickerLassoMachine() override;
    QList<Command> transition(const QwtEventPattern& pattern, const QEvent* event) override;

    bool addMode = false;
};

// Zooms every axis about the mouse; nothing while the middle button is held.
class mousePlotMagnifier : public QwtPlotMagnifier {
    Q_OBJECT
public:
    explicit mousePlotMagnifier(QWidget* canvas);

    float mousePos[2] = {0, 0};

    void rescale(double factor) override;
    void widgetWheelEvent(QWheelEvent* event) override;
};
