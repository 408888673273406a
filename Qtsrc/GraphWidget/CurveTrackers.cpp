/*
 * Draws plot trackers over Qwt curves: VerticalLineCurveTracker shows, while only Shift is held, a
 * vertical line with each curve's interpolated value and an x readout, and PointCurveTracker
 * labels the nearest point of each curve within 30 px, making its object current and drawing an
 * object thumbnail when the plot asks for one. Both use a tracker state machine, so they follow
 * the mouse without a press, and both return the whole canvas as their tracker rectangle because
 * their labels can sit anywhere on it. Object pictures are rendered through PlotObjectImage, which
 * uses SceneContextScope to make the scene's GL context current for the call and restore the
 * previous one afterwards.
 */
#include "GraphWidget/CurveTrackers.h"

#include <QGLContext>
#include <QGLWidget>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPainter>

#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "Camera/Camera.h"
#include "GLDrawer/GLDrawer.h"
#include "GraphWidget/LinePlot.h"
#include "GraphWidget/plotCurve.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "opengl/OffscreenImage.h"
#include "sirelmain/MainServices.h"
#include "sirelmain/SirelMain.h"

namespace {

// The scene's GL context current for as long as it lives, the one current
// before (or none) current again afterwards: the offscreen object pictures
// are drawn in the scene's context, whichever widget is painting.
class SceneContextScope {
public:
    SceneContextScope()
    {
        GLDrawer* scene = g_mainWindow ? g_mainWindow->scene : nullptr;
        QGLWidget* widget = scene ? scene->m_glWidget : nullptr;
        // Without a scene widget holding a valid context, nothing changes and the destructor does
        // nothing.
        if (!widget || !widget->context() || !widget->context()->isValid()) return;
        QOpenGLContext* sceneContext = widget->context()->contextHandle();
        m_previous = QOpenGLContext::currentContext();
        // When the scene context is already current, m_widget stays null, so the destructor leaves
        // that context current.
        if (!sceneContext || m_previous == sceneContext) return;
        // The previous context's surface is kept because makeCurrent needs it to restore that
        // context.
        m_surface = m_previous ? m_previous->surface() : nullptr;
        widget->makeCurrent();
        m_widget = widget;
    }
    ~SceneContextScope()
    {
        if (!m_widget) return;
        // With no previous context or surface, the scene context is released, so no context is
        // current, as before.
        if (m_previous && m_surface)
            m_previous->makeCurrent(m_surface);
        else
            m_widget->doneCurrent();
    }
    // A copy would restore the previous context a second time.
    SceneContextScope(const SceneContextScope&) = delete;
    SceneContextScope& operator=(const SceneContextScope&) = delete;

private:
    QGLWidget* m_widget = nullptr;
    QOpenGLContext* m_previous = nullptr;
    QSurface* m_surface = nullptr;
};

QColor SymbolBrushColour(const QwtPlotCurve* curve)
{
    // A curve without a symbol gives an invalid colour.
    return curve->symbol() ? curve->symbol()->brush().color() : QColor();
}

QwtText CurveText(const QwtPlotCurve* curve, const QString& text)
{
    QwtText label = PlotTrackerTemplate();
    label.setText(text);
    // The label background takes the curve's pen colour, inside the template's border.
    label.setBackgroundBrush(QBrush(curve->pen().color(), Qt::SolidPattern));
    return label;
}

// Checks only the index range against g_objCount.
bool LiveObject(int obj) { return obj >= 0 && obj < g_objCount; }

}  // namespace

QImage* PlotObjectImage(int obj, int size, const QColor& foreground, const QColor& background)
{
    // Out-of-range objects give nullptr without touching GL; pointLabel hands the returned image
    // to a smart pointer.
    if (!LiveObject(obj)) return nullptr;
    const SceneContextScope scope;
    return MainObjectImage(obj, size, size, foreground, background);
}

void PlotFboInit(int width, int height)
{
    // The offscreen buffer is also set up in the scene's context.
    const SceneContextScope scope;
    FboInit(width, height);
}

QwtText PlotTrackerTemplate()
{
    QwtText text;
    text.setColor(Qt::black);
    text.setBorderPen(QPen(QBrush(QColor("#333333")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QColor back("#333333");
    // Alpha 200 of 255 leaves the dark background slightly see-through.
    back.setAlpha(200);
    text.setBackgroundBrush(QBrush(back));
    return text;
}

// ---------------------------------------------------------------- vertical line

VerticalLineCurveTracker::VerticalLineCurveTracker(QWidget* canvas)
    : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::VLineRubberBand, QwtPicker::ActiveOnly, canvas)
{
    // With a tracker machine, the picker follows the mouse without a button press.
    setStateMachine(new QwtPickerTrackerMachine);
    setRubberBandPen(QPen(QColor("MediumOrchid")));
}

bool VerticalLineCurveTracker::Active()
{
    // Only Shift on its own counts: a pressed button or another modifier hides both the line and
    // the labels.
    return QGuiApplication::mouseButtons() == Qt::NoButton &&
           QGuiApplication::keyboardModifiers() == Qt::ShiftModifier;
}

QString VerticalLineCurveTracker::curveLabel(const QwtPlotCurve* curve, double x)
{
    int index = -1;
    const QLineF segment = curveSegmentAt(curve, x, &index);
    // When no segment of the curve spans x, the text is empty, and labelTexts skips the curve.
    if (segment.isNull() || index < 0) return QString();
    const double dx = segment.dx();
    // Linear interpolation along the segment; a vertical segment takes its end y. Example: segment
    // (0,0)-(2,4) at x 1 gives y = 0 + 1*4/2 = 2.
    const double y = dx != 0 ? segment.y1() + (x - segment.x1()) * segment.dy() / dx : segment.y2();
    const auto* ours = dynamic_cast<const plotCurve*>(curve);
    // Curves that are not plotCurve show object -1.
    const int object = ours ? ours->objectAt(index) : -1;
    // QString::arg fills %1 to %4 by number, so %2 gets the colour and the text reads value,
    // index, object.
    return QStringLiteral("<font color=%2>%1 %3 %4</font>")
        .arg(QString::number(y, 'g', 3), SymbolBrushColour(curve).name(), QString::number(index),
             QString::number(object));
}

QVector<QRect> VerticalLineCurveTracker::labelRects(const QFont& font) const
{
    const QRect base = QwtPlotPicker::trackerRect(font);
    const double x = invTransform(trackerPosition()).x();
    QVector<QRect> rects;
    for (const QwtPlotItem* item : plot()->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        const QLineF segment = curveSegmentAt(curve, x);
        if (segment.isNull()) continue;
        const double dx = segment.dx();
        const double y = dx != 0 ? segment.y1() + (x - segment.x1()) * segment.dy() / dx : segment.y2();
        QRect r = base;
        // Each label's bottom sits at the pixel height of its curve at the line.
        r.moveBottom(transform(QPointF(x, y)).y());
        rects.append(r);
    }
    // The final rect, at the canvas bottom, is for the x readout that labelTexts appends last.
    QRect last = base;
    last.moveBottom(canvas()->height());
    rects.append(last);
    return rects;
}

QVector<QwtText> VerticalLineCurveTracker::labelTexts() const
{
    const double x = invTransform(trackerPosition()).x();
    QVector<QwtText> texts;
    for (const QwtPlotItem* item : plot()->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        const QString label = curveLabel(curve, x);
        if (!label.isEmpty()) texts.append(CurveText(curve, label));
    }
    QwtText position = PlotTrackerTemplate();
    position.setText(QString::number(x, 'g', 3));
    position.setBackgroundBrush(QBrush(Qt::white));
    // The x readout goes on white, last, matching the final rect of labelRects.
    texts.append(position);
    return texts;
}

void VerticalLineCurveTracker::drawRubberBand(QPainter* painter) const
{
    // The rubber band, the vertical line, is drawn only while Active.
    if (Active()) QwtPlotPicker::drawRubberBand(painter);
}

void VerticalLineCurveTracker::drawTracker(QPainter* painter) const
{
    if (!Active()) return;
    const QVector<QRect> rects = labelRects(painter->font());
    const QVector<QwtText> texts = labelTexts();
    // Rects and texts are paired by position, up to the shorter list.
    for (int i = 0; i < rects.size() && i < texts.size(); ++i) texts[i].draw(painter, rects[i]);
}

QRect VerticalLineCurveTracker::trackerRect(const QFont&) const
{
    // The whole canvas, since labels sit at each curve's height and at the canvas bottom.
    return canvas()->rect();
}

// ---------------------------------------------------------------- points near the mouse

PointCurveTracker::PointCurveTracker(QWidget* canvas, const bool* onlySelected, const bool* onlyUnfiltered)
    : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::VLineRubberBand, QwtPicker::ActiveOnly, canvas),
      onlySelectedFlag(onlySelected),
      onlyUnfilteredFlag(onlyUnfiltered)
{
    // The two flags are read through their pointers at every draw, so the owner can switch
    // filtering without rebuilding the tracker; a null pointer turns that filter off.
    setStateMachine(new QwtPickerTrackerMachine);
}

bool PointCurveTracker::pointLabel(const QwtPlotCurve* curve, int point, const QRect& base, Label& out) const
{
    const auto* ours = dynamic_cast<const plotCurve*>(curve);
    // Only plotCurve points carry objects; other curves and out-of-range indices get no label.
    if (!ours || point < 0 || point >= ours->points.size()) return false;
    const CurvePoint& p = ours->points[point];
    const int object = p.object;
    // Filtered objects are skipped while onlyUnfiltered is set, and unselected ones while
    // onlySelected is set.
    if (onlyUnfilteredFlag && *onlyUnfilteredFlag && ObjectIsFiltered(object) != 0) return false;
    if (onlySelectedFlag && *onlySelectedFlag && ObjectIsSelected(object) == 0) return false;

    // A curve outlives its data set and keeps deleted objects' points: only
    // a live object of the table becomes current.
    if (LiveObject(object) && ObjectIsDeleted(object) == 0) {
        // Drawing the label also makes the object current and, while the middle button is held,
        // centres the camera on it.
        ObjectSetCurrent(object);
        if (QGuiApplication::mouseButtons() & Qt::MiddleButton) CameraCenterOnObject(object);
    }

    const auto* owner = dynamic_cast<const LinePlot*>(plot());
    // Thumbnail size 0, or a plot that is not a LinePlot, means no picture.
    const int size = owner ? owner->thumbnailSize : 0;
    if (size != 0)
        out.picture.reset(PlotObjectImage(object, size, owner->thumbnailForeground, owner->thumbnailBackground));

    const QPoint at = transform(QPointF(p.x, p.y));
    out.rect = base;
    // Example: for a point at pixel (100, 50), the label's bottom-right goes to (100 + width, 74),
    // so the label starts at the point and its bottom lies 24 px below it.
    out.rect.moveBottomRight(QPoint(at.x() + base.width(), at.y() + 24));
    // Object number, then x and y in fields 5 wide with 3 significant digits.
    out.text = CurveText(curve, QStringLiteral("<font color=%1>%2: %3 %4</font>")
                                    .arg(SymbolBrushColour(curve).name(), QString::number(object))
                                    .arg(double(p.x), 5, 'g', 3)
                                    .arg(double(p.y), 5, 'g', 3));
    return true;
}

std::vector<PointCurveTracker::Label> PointCurveTracker::collectLabels(const QFont& font) const
{
    std::vector<Label> labels;
    const QRect base = QwtPlotPicker::trackerRect(font);
    const QPoint mouse = trackerPosition();
    for (const QwtPlotItem* item : plot()->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        double distance = 1e10;
        const int point = curve->closestPoint(mouse, &distance);
        // Points 30 px or more from the mouse are ignored, and the negated test also rejects a NaN
        // distance; each curve gives at most one label.
        if (point < 0 || !(distance < 30)) continue;
        Label label;
        if (pointLabel(curve, point, base, label)) labels.push_back(std::move(label));
    }
    return labels;
}

// No vertical line is drawn; only the labels appear.
void PointCurveTracker::drawRubberBand(QPainter*) const {}

void PointCurveTracker::drawTracker(QPainter* painter) const
{
    std::vector<Label> labels = collectLabels(painter->font());
    for (Label& label : labels) {
        // The width is fitted to the text plus 5 px.
        label.rect.setWidth(int(label.text.textSize(painter->font()).width()) + 5);
        // Every thumbnail goes to the canvas's top-left corner, so with several labels the last
        // picture drawn is the one that shows.
        if (label.picture) painter->drawImage(QPoint(0, 0), *label.picture);
        label.text.draw(painter, label.rect);
    }
}

QRect PointCurveTracker::trackerRect(const QFont&) const
{
    // The whole canvas, since labels sit next to points anywhere on it.
    return canvas()->rect();
}
