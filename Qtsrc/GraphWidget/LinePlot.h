// The drawing area of a plot window: curves of two properties of the
// objects, with legend, grid, slide-in option panel, hover labels, pan,
// zoom, point, rectangle and lasso selection and a context menu.  Every
// point stands for an object: picking points selects the objects through
// the object services, and selections made anywhere else are mirrored.
#pragma once

#include <vector>

#include <QColor>
#include <QMap>
#include <QPoint>
#include <QPolygon>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVector>

#include <qwt_plot.h>

class PlotOptionWidget;
class QMenu;
class QwtPlotCurve;
class QwtPlotItem;
class QwtPlotPicker;
class RecSelEditor;
class plotCurve;

// Counts the curves ever made; a new curve's provisional title.
extern int g_curveCounter;

// The nearest curve point under a context-menu request.
struct ClosestPick {
    QwtPlotCurve* curve = nullptr;
    int point = -1;
    float distance = 1e10f;
};

class LinePlot : public QwtPlot {
    Q_OBJECT
public:
    explicit LinePlot(QWidget* parent);
    ~LinePlot() override;

    void initPlot();
    void addCurve(const QString& xName, const QString& yName, const std::vector<int>& objects,
                  const std::vector<float>& xs, const std::vector<float>& ys);

    // Notices from the rest of the program; ignored while the canvas itself
    // calls the object services.  Selections and deselections are gathered
    // and applied, with one redraw, once the event loop turns.
    void selectObject(int object);
    void deSelectObject(int object);
    void clearSelectObject();
    void setOnlySelected(bool on);
    void setOnlyUnfiltered(bool on);
    void refreshCurves();

    // Clears the object table's selection, the selection rectangles and every curve's selection.
    void clearPlotSelection();
    void pickPoint(plotCurve* curve, int index);
    void applyBackgroundColor(const QColor& colour);
    void applyForegroundColor(const QColor& colour);
    // The context menu for pos (plot coordinates), not yet run: a curve's
    // panel within 30 pixels of one of its points, else the styling menu.
    // closestPick is set for the curve menu.  The caller deletes the menu.
    QMenu* buildContextMenu(const QPoint& pos);
    // What closing the menu applies (the axis title typed into it).
    void contextMenuClosed(QMenu* menu);
    // Gathered notices applied now (gestures and tests that read the curves call it).
    void applyPendingNotices();

    PlotOptionWidget* optionPanel = nullptr;
    QwtPlotPicker* selPicker = nullptr;
    QColor thumbnailForeground;
    QColor thumbnailBackground;
    int thumbnailSize = 128;
    QWidget* contextWidget = nullptr;
    ClosestPick* closestPick = nullptr;
    int plotType = 0;
    QMap<QWidget*, QString> backgroundStyles;
    QMap<QWidget*, QString> foregroundStyles;
    QVector<QwtPlotItem*> shapes;
    QVector<plotCurve*> curves;
    bool busy = false;
    bool onlySelected = false;
    bool onlyUnfiltered = false;

public slots:
    void ContextMenu(const QPoint& pos);
    void fitCurves(bool fit);
    void setOptionPanel(const QVariant& itemInfo, int index);
    void recSelect(const QRectF& r);
    void pointSelect(const QPointF& pos);
    void updateRecSelect(const QRectF& rold, const QRectF& rnew);
    void lassoSelect(const QPolygon& pol);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The object services with busy set around them.
    void objectsSelect(const QVector<int>& objects);
    void objectsDeselect(const QVector<int>& objects);
    void queueNotice(bool select, int object);
    bool senderNamed(const char* name) const;

    struct Notice {
        bool select;
        int object;
    };
    RecSelEditor* m_editor = nullptr;
    std::vector<Notice> m_notices;
    bool m_noticesQueued = false;
};
