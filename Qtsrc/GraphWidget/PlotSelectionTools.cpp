/*
 * Handles dragging of selection rectangles, lasso input and wheel zoom on a plot canvas. Once
 * enabled, RecSelEditor filters the canvas's mouse events. A left press on a visible shape item
 * hides the item, records its rectangle and grab zone, and shows an Overlay that draws the item
 * while later moves translate it or shift its grabbed edges. Release emits rectChanged with the
 * press and final rectangles, then raises and re-shows the item. The lasso machine turns
 * modifier-held left drags into polygon commands spaced from a shared last point, and the
 * magnifier zooms each enabled axis about the last wheel position.
 */
#include "GraphWidget/PlotSelectionTools.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWheelEvent>

#include <qwt_event_pattern.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_map.h>

// Shared by every lasso machine: each press and each accepted move records here the point that the
// next vertex is measured from.
QPoint g_lassoLastPoint;

// ---------------------------------------------------------------- overlay of a drag

Overlay::Overlay(QWidget* canvas, RecSelEditor* editorIn) : QwtWidgetOverlay(canvas), editor(editorIn) {}

// Limits overlay repaints to the edited item's pixels plus the 5-pixel margin.
QRegion Overlay::maskHint() const
{
    return editor ? editor->itemMask(editor->editedItem) : QRegion();
}

void Overlay::drawOverlay(QPainter* painter) const
{
    // The editor's parent is the plot it was built with. Drawing with the maps of the item's own
    // axes puts the moving copy where the hidden item would appear.
    QwtPlot* plot = editor ? qobject_cast<QwtPlot*>(editor->parent()) : nullptr;
    if (!plot || !editor->editedItem) return;
    QwtPlotShapeItem* item = editor->editedItem;
    const QwtScaleMap xMap = plot->canvasMap(item->xAxis());
    const QwtScaleMap yMap = plot->canvasMap(item->yAxis());
    painter->setRenderHint(QPainter::Antialiasing, item->testRenderHint(QwtPlotItem::RenderAntialiased));
    item->draw(painter, xMap, yMap, plot->canvas()->contentsRect());
}

// ---------------------------------------------------------------- rectangle editor

RecSelEditor::RecSelEditor(QwtPlot* plotIn) : QObject(plotIn) {}

RecSelEditor::~RecSelEditor()
{
    delete overlay;
}

QwtPlot* RecSelEditor::plot() const
{
    return qobject_cast<QwtPlot*>(parent());
}

void RecSelEditor::setEnabled(bool on)
{
    QwtPlot* owner = plot();
    // Asking for the current state again returns at once, so the filter is never installed twice.
    if (on == enabled || !owner) return;
    enabled = on;
    if (on) {
        owner->canvas()->installEventFilter(this);
    } else {
        owner->canvas()->removeEventFilter(this);
        delete overlay;
        overlay = nullptr;
    }
}

QwtPlotShapeItem* RecSelEditor::itemAt(const QPoint& pos) const
{
    const QwtPlot* owner = plot();
    if (!owner) return nullptr;
    double coords[QwtPlot::axisCnt];
    coords[QwtPlot::xBottom] = owner->canvasMap(QwtPlot::xBottom).invTransform(pos.x());
    coords[QwtPlot::xTop] = owner->canvasMap(QwtPlot::xTop).invTransform(pos.x());
    coords[QwtPlot::yLeft] = owner->canvasMap(QwtPlot::yLeft).invTransform(pos.y());
    coords[QwtPlot::yRight] = owner->canvasMap(QwtPlot::yRight).invTransform(pos.y());
    const QwtPlotItemList items = owner->itemList();
    // itemList is in ascending z order, so walking from the end finds the topmost shape.
    for (int i = items.size() - 1; i >= 0; --i) {
        QwtPlotItem* item = items[i];
        if (!item->isVisible() || item->rtti() != QwtPlotItem::Rtti_PlotShape) continue;
        auto* shape = static_cast<QwtPlotShapeItem*>(item);
        const QPointF p(coords[item->xAxis()], coords[item->yAxis()]);
        if (shape->boundingRect().contains(p) && shape->shape().contains(p)) return shape;
    }
    return nullptr;
}

int RecSelEditor::grabZone(const QwtPlotShapeItem* item, const QPoint& pos) const
{
    const QwtPlot* owner = plot();
    if (!owner || !item) return 0;
    const QwtScaleMap xMap = owner->canvasMap(item->xAxis());
    const QwtScaleMap yMap = owner->canvasMap(item->yAxis());
    // The tolerance is 5 pixels expressed in each axis's plot units, kept positive on inverted
    // axes. Example: at 0.1 units per pixel dx is 0.5, so a press 0.3 units from the left edge and
    // 0.2 from the top edge of a large rectangle gives 1 + 4 = 5.
    const QPointF a(xMap.invTransform(pos.x()), yMap.invTransform(pos.y()));
    const QPointF b(xMap.invTransform(pos.x() + 5), yMap.invTransform(pos.y() + 5));
    const double dx = std::abs(b.x() - a.x());
    const double dy = std::abs(b.y() - a.y());
    const QRectF r = item->boundingRect();
    int zone = 0;
    if (std::abs(r.left() - a.x()) < dx) zone += 1;
    if (std::abs(r.right() - a.x()) < dx) zone += 2;
    if (std::abs(r.top() - a.y()) < dy) zone += 4;
    if (std::abs(r.bottom() - a.y()) < dy) zone += 8;
    return zone;
}

QRegion RecSelEditor::itemMask(const QwtPlotShapeItem* item) const
{
    const QwtPlot* owner = plot();
    if (!owner || !item) return QRegion();
    // The 5-pixel growth matches grabZone's tolerance.
    const QRectF r = QwtScaleMap::transform(owner->canvasMap(item->xAxis()), owner->canvasMap(item->yAxis()),
                                            item->shape().boundingRect());
    return QRegion(r.toRect().adjusted(-5, -5, 5, 5));
}

void RecSelEditor::setItemVisible(QwtPlotShapeItem* item, bool on)
{
    QwtPlot* owner = plot();
    if (!owner || !item || item->isVisible() == on) return;
    // Auto replot is paused so that setVisible does not replot everything. The canvas cache is
    // then invalidated so that the partial update below repaints that area instead of reusing
    // cached pixels.
    const bool autoReplot = owner->autoReplot();
    owner->setAutoReplot(false);
    item->setVisible(on);
    owner->setAutoReplot(autoReplot);
    if (auto* canvas = qobject_cast<QwtPlotCanvas*>(owner->canvas())) canvas->invalidateBackingStore();
    owner->canvas()->update(itemMask(item));
}

void RecSelEditor::raiseItem(QwtPlotShapeItem* item)
{
    QwtPlot* owner = plot();
    if (!owner || !item) return;
    const QwtPlotItemList items = owner->itemList();
    // Walks from the top down. An item already topmost among the visible shapes keeps its z;
    // otherwise it is put one above that shape. Identity is tested before visibility, so on
    // release the still-hidden edited item also stops the walk.
    for (int i = items.size() - 1; i >= 0; --i) {
        QwtPlotItem* other = items[i];
        if (other == item) return;
        if (other->isVisible() && other->rtti() == QwtPlotItem::Rtti_PlotShape) {
            item->setZ(other->z() + 1);
            return;
        }
    }
}

bool RecSelEditor::moveItem(const QPoint& pos)
{
    QwtPlot* owner = plot();
    if (!owner || !editedItem) return false;
    const QwtScaleMap xMap = owner->canvasMap(editedItem->xAxis());
    const QwtScaleMap yMap = owner->canvasMap(editedItem->yAxis());
    // Works in plot units and then updates currentPos, so each move adds only its own step.
    // Example: at 0.5 units per pixel, a move of 4 pixels to the right shifts the shape 2 units in
    // x.
    const QPointF p1 = QwtScaleMap::invTransform(xMap, yMap, currentPos);
    const QPointF p2 = QwtScaleMap::invTransform(xMap, yMap, QPointF(pos));
    QTransform shift;
    shift.translate(p2.x() - p1.x(), p2.y() - p1.y());
    editedItem->setShape(shift.map(editedItem->shape()));
    currentPos = pos;
    return true;
}

bool RecSelEditor::resizeItem(const QPoint& pos)
{
    QwtPlot* owner = plot();
    if (!owner || !editedItem) return false;
    const QwtScaleMap xMap = owner->canvasMap(editedItem->xAxis());
    const QwtScaleMap yMap = owner->canvasMap(editedItem->yAxis());
    // Takes the same incremental step as moveItem, but applies it only to the edges named by the
    // press's zone.
    const QPointF p1 = QwtScaleMap::invTransform(xMap, yMap, currentPos);
    const QPointF p2 = QwtScaleMap::invTransform(xMap, yMap, QPointF(pos));
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    QRectF r = editedItem->boundingRect();
    // Not normalised: an edge dragged past the opposite one gives a negative size.
    switch (zone) {
    case 1: r.setLeft(r.left() + dx); break;
    case 2: r.setRight(r.right() + dx); break;
    case 4: r.setTop(r.top() + dy); break;
    case 8: r.setBottom(r.bottom() + dy); break;
    case 5: r.setLeft(r.left() + dx); r.setTop(r.top() + dy); break;
    case 6: r.setRight(r.right() + dx); r.setTop(r.top() + dy); break;
    case 9: r.setLeft(r.left() + dx); r.setBottom(r.bottom() + dy); break;
    case 10: r.setRight(r.right() + dx); r.setBottom(r.bottom() + dy); break;
    default: break;
    }
    editedItem->setRect(r);
    currentPos = pos;
    return true;
}

bool RecSelEditor::eventFilter(QObject* watched, QEvent* event)
{
    QwtPlot* owner = plot();
    if (!owner || watched != owner->canvas()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press with another button, or one during an edit, passes through to the canvas; a
        // press that starts an edit is consumed.
        if (mouse->button() != Qt::LeftButton || overlay) return false;
        editedItem = itemAt(mouse->pos());
        if (!editedItem) return false;
        currentPos = mouse->pos();
        // The plot repaints without the item while the overlay draws the moving copy.
        setItemVisible(editedItem, false);
        pressRect = editedItem->boundingRect();
        zone = grabZone(editedItem, mouse->pos());
        overlay = new Overlay(owner->canvas(), this);
        overlay->setMaskMode(QwtWidgetOverlay::MaskHint);
        overlay->setRenderMode(QwtWidgetOverlay::AutoRenderMode);
        overlay->updateOverlay();
        overlay->show();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !overlay) return false;
        QwtPlotShapeItem* item = editedItem;
        if (item) emit rectChanged(pressRect, item->boundingRect());
        owner->canvas()->setCursor(Qt::CrossCursor);
        // The rectangle may have gone with a cleared selection meanwhile.
        item = editedItem;
        if (item) {
            raiseItem(item);
            setItemVisible(item, true);
        }
        delete overlay;
        overlay = nullptr;
        editedItem = nullptr;
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Hover sets the cursor on every move, whether or not a drag is under way.
        if (QwtPlotShapeItem* hovered = itemAt(mouse->pos())) {
            Qt::CursorShape shape = Qt::SizeAllCursor;
            switch (grabZone(hovered, mouse->pos())) {
            case 1:
            case 2: shape = Qt::SizeHorCursor; break;
            case 4:
            case 8: shape = Qt::SizeVerCursor; break;
            case 5:
            case 10: shape = Qt::SizeBDiagCursor; break;
            case 6:
            case 9: shape = Qt::SizeFDiagCursor; break;
            default: break;
            }
            owner->canvas()->setCursor(shape);
        } else {
            owner->canvas()->setCursor(Qt::CrossCursor);
        }
        if (!overlay) return false;
        // The zone fixed at the press decides for the whole drag whether it resizes or moves;
        // moves with no drag are not consumed.
        const bool done = zone != 0 ? resizeItem(mouse->pos()) : moveItem(mouse->pos());
        if (done) overlay->updateOverlay();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- lasso

LassoPicker::LassoPicker(int xAxis, int yAxis, QWidget* canvas) : QwtPlotPicker(xAxis, yAxis, canvas) {}

void LassoPicker::drawRubberBand(QPainter* painter) const
{
    // Only polygon rubber bands are painted. They are filled using the odd-even rule, so areas the
    // lasso loops over twice stay clear.
    if (!isActive() || rubberBand() == QwtPicker::NoRubberBand || rubberBandPen().style() == Qt::NoPen) return;
    const QPolygon polygon = adjustedPoints(pickedPoints());
    if (rubberBand() != QwtPicker::PolygonRubberBand) return;
    QColor fill(Qt::darkRed);
    fill.setAlpha(100);
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

QwtPickerLassoMachine::QwtPickerLassoMachine(bool add) : QwtPickerMachine(PolygonSelection), addMode(add) {}

QwtPickerLassoMachine::~QwtPickerLassoMachine() = default;

QList<QwtPickerMachine::Command> QwtPickerLassoMachine::transition(const QwtEventPattern&, const QEvent* event)
{
    QList<Command> commands;
    // The masked modifiers must equal the required set exactly, so a plain machine and an add-mode
    // machine never both react to the same drag.
    const Qt::KeyboardModifiers required = addMode ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::ControlModifier;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || (mouse->modifiers() & Qt::KeyboardModifierMask) != required) break;
        if (state() == 0) {
            commands << Begin << Append << Append;
            g_lassoLastPoint = mouse->pos();
            setState(1);
        } else {
            commands << Append;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->buttons() != Qt::LeftButton || (mouse->modifiers() & Qt::KeyboardModifierMask) != required) break;
        const QPoint d = mouse->pos() - g_lassoLastPoint;
        // 400 is 20 squared, so a vertex is added once the mouse is 20 pixels or more from the
        // last point. Example: a move of (12, 16) gives 144 + 256 = 400, which gets appended.
        if (d.x() * d.x() + d.y() * d.y() < 400) break;
        // A drag whose press did not qualify, say because the modifier was pressed later, begins
        // the polygon here.
        if (state() == 0) {
            commands << Begin << Append;
            setState(1);
        } else {
            commands << Append;
        }
        g_lassoLastPoint = mouse->pos();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (state() == 1) {
            commands << End;
            setState(0);
        }
        break;
    case QEvent::Wheel:
        if (state() != 0) commands << Move;
        break;
    default:
        break;
    }
    return commands;
}

// ---------------------------------------------------------------- wheel magnifier

mousePlotMagnifier::mousePlotMagnifier(QWidget* canvas) : QwtPlotMagnifier(canvas) {}

void mousePlotMagnifier::widgetWheelEvent(QWheelEvent* event)
{
    // While the middle button is held the event is ignored, so it propagates; otherwise the pixel
    // position is kept for rescale.
    if (event->buttons() & Qt::MiddleButton) {
        event->ignore();
        return;
    }
    mousePos[0] = float(event->pos().x());
    mousePos[1] = float(event->pos().y());
    QwtPlotMagnifier::widgetWheelEvent(event);
}

void mousePlotMagnifier::rescale(double factor)
{
    QwtPlot* owner = plot();
    if (!owner) return;
    // A factor of 1 or 0 returns without touching any axis.
    factor = std::abs(factor);
    if (factor == 1.0 || factor == 0.0) return;
    bool changed = false;
    const bool autoReplot = owner->autoReplot();
    owner->setAutoReplot(false);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!isAxisEnabled(axis)) continue;
        const QwtScaleMap map = owner->canvasMap(axis);
        const double low = map.s1();
        const double high = map.s2();
        const bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
        // The plot value under the mouse stays put while each side of the range scales. Example:
        // range 0..10, mouse at 4, factor 0.5 gives 2..7.
        const float centre = float(map.invTransform(horizontal ? mousePos[0] : mousePos[1]));
        owner->setAxisScale(axis, centre - (centre - low) * factor, centre + (high - centre) * factor);
        changed = true;
    }
    owner->setAutoReplot(autoReplot);
    if (changed) owner->replot();
}
