/*
 * Draws the curves of one plot window and keeps their selected points in step with the program's
 * object selection in both directions. Picks, rectangles and lassos from the pickers set the
 * curves' selection directly and pass the objects on through ObjectSelect and ObjectDeselect
 * inside one undo step, with busy set so the notices coming back are dropped. Notices from
 * elsewhere are queued and applied in one pass per event-loop turn; user actions and toggles apply
 * the queue first. The file also builds the right-click menu, slides the option panel and zooms
 * single axes by wheel.
 */
#include "GraphWidget/LinePlot.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QtDebug>

#include <qwt_curve_fitter.h>
#include <qwt_legend.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_map.h>

#include "GraphWidget/CurveTrackers.h"
#include "GraphWidget/PlotOptionWidget.h"
#include "GraphWidget/PlotSelectionTools.h"
#include "GraphWidget/plotCurve.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/ModalScript.h"

// Numbers the curve titles across every plot in the program; each added curve takes the next
// value.
int g_curveCounter = 0;

namespace {

const char* const kColorButtonStyle =
    "QToolButton{border-width: 0px;border-style: solid;} QToolButton::menu-indicator{ image:none; }";

QPen DashedYellow()
{
    QPen pen(Qt::yellow);
    pen.setStyle(Qt::DashLine);
    return pen;
}

// Object numbers run from 0 to g_objCount - 1; any other number is skipped before the selection
// functions are called.
bool ValidObject(int obj) { return obj >= 0 && obj < g_objCount; }

// Keeps order and repeats: an object picked on two curves appears twice.
QVector<int> ObjectsOf(const QVector<PointRef>& refs)
{
    QVector<int> objects;
    objects.reserve(refs.size());
    for (const PointRef& r : refs) objects.append(r.object);
    return objects;
}

// Pairs of a that are not in b; both in pair order.
QVector<PointRef> PairsNotIn(const QVector<PointRef>& a, const QVector<PointRef>& b)
{
    // std::set_difference needs both inputs sorted by the same object-then-point order the lambda
    // gives, which is why callers run PointRefPairOrder first. Example: a = {(1,0),(2,5)} and b =
    // {(2,5),(3,1)} give {(1,0)}.
    QVector<PointRef> out;
    std::set_difference(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(out),
                        [](const PointRef& x, const PointRef& y) {
                            return x.object != y.object ? x.object < y.object : x.point < y.point;
                        });
    return out;
}

}  // namespace

// ---------------------------------------------------------------- construction

LinePlot::LinePlot(QWidget* parent) : QwtPlot(parent)
{
    // Mouse tracking on both the plot and its canvas lets the trackers follow the pointer with no
    // button down.
    setMouseTracking(true);
    canvas()->setMouseTracking(true);
    // Auto-replot is off, so each change in this file calls replot itself.
    setAutoReplot(false);

    // The panel is made here, but only setOptionPanel shows it; GraphWidget lays it out beside the
    // canvas.
    optionPanel = new PlotOptionWidget(this);
    optionPanel->buildPanel();
    optionPanel->hide();

    // Canvas event filters run last installed first: the trackers and the
    // rectangle editor see the mouse before the pickers, and the pickers
    // before the panner.  The panner's press takes every picker off the
    // canvas and puts it back, which re-installs their filters in front of
    // the one running: a picker after it would never see a plain click.
    new QwtPlotPanner(canvas());

    // Both rectangle pickers send recSelect, which tells them apart by object name: Alt alone
    // replaces the selection, while Alt+Shift adds to it. The tracker is always off, so no
    // coordinates are drawn while dragging.
    const auto rectPicker = [this](const char* name, Qt::KeyboardModifiers modifiers) {
        auto* picker =
            new QwtPlotPicker(xBottom, yLeft, QwtPicker::RectRubberBand, QwtPicker::AlwaysOff, canvas());
        picker->setObjectName(QLatin1String(name));
        picker->setStateMachine(new QwtPickerDragRectMachine);
        picker->setRubberBandPen(DashedYellow());
        picker->setTrackerPen(QPen(Qt::white));
        picker->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton, modifiers);
        connect(picker, QOverload<const QRectF&>::of(&QwtPlotPicker::selected), this, &LinePlot::recSelect);
        return picker;
    };
    selPicker = rectPicker("selpicker", Qt::AltModifier);
    rectPicker("addselpicker", Qt::AltModifier | Qt::ShiftModifier);

    // Both lasso pickers send lassoSelect, which again looks at the object name to decide whether
    // to clear the selection first.
    for (const bool add : {false, true}) {
        auto* lasso = new LassoPicker(xBottom, yLeft, canvas());
        lasso->setObjectName(add ? QStringLiteral("addlassopicker") : QStringLiteral("lassopicker"));
        lasso->setStateMachine(new QwtPickerLassoMachine(add));
        lasso->setRubberBandPen(DashedYellow());
        lasso->setRubberBand(QwtPicker::PolygonRubberBand);
        lasso->setTrackerPen(QPen(Qt::white));
        connect(lasso, QOverload<const QPolygon&>::of(&QwtPicker::selected), this, &LinePlot::lassoSelect);
    }

    // Plain clicks and Shift clicks both go to pointSelect; pickPoint reads the keyboard modifiers
    // itself to choose between replacing and toggling.
    for (const bool toggle : {false, true}) {
        auto* picker = new QwtPlotPicker(xBottom, yLeft, canvas());
        picker->setObjectName(toggle ? QStringLiteral("togglepointpicker") : QStringLiteral("pointpicker"));
        picker->setStateMachine(new QwtPickerClickPointMachine);
        picker->setTrackerPen(QPen(Qt::white));
        picker->setMousePattern(QwtEventPattern::MouseSelect1, Qt::LeftButton,
                                toggle ? Qt::ShiftModifier : Qt::NoModifier);
        connect(picker, QOverload<const QPointF&>::of(&QwtPlotPicker::selected), this, &LinePlot::pointSelect);
    }

    // The editor reports a drawn rectangle's old and new bounds to updateRecSelect when it is
    // moved or resized.
    m_editor = new RecSelEditor(this);
    m_editor->setEnabled(true);
    connect(m_editor, &RecSelEditor::rectChanged, this, &LinePlot::updateRecSelect);

    new VerticalLineCurveTracker(canvas());
    // The point tracker reads the two toggles through pointers to these members, so it always sees
    // their current values.
    new PointCurveTracker(canvas(), &onlySelected, &onlyUnfiltered);

    if (auto* plotCanvas = qobject_cast<QwtPlotCanvas*>(canvas()))
        plotCanvas->setFocusIndicator(QwtPlotCanvas::ItemFocusIndicator);

    auto* magnifier = new mousePlotMagnifier(canvas());
    magnifier->setWheelFactor(1.1);
    // With no mouse button set, the magnifier zooms only by wheel; over an axis, wheelEvent
    // handles the wheel instead.
    magnifier->setMouseButton(Qt::NoButton);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &LinePlot::ContextMenu);
}

LinePlot::~LinePlot()
{
    // Deletes the pick that a context menu may still hold.
    delete closestPick;
    // A panel never laid out beside the canvas has no owner but us.
    if (optionPanel && !optionPanel->parent()) delete optionPanel;
}

// Sets both axes to autoscale, adds a clickable legend on the right and a grid; a legend click
// opens the option panel for that curve.
void LinePlot::initPlot()
{
    setContentsMargins(15, 15, 15, 15);
    setAxisScale(yLeft, 0, 10);
    setAxisTitle(yLeft, QStringLiteral("y -->"));
    setAxisTitle(xBottom, QStringLiteral("x -->"));
    setAxisAutoScale(xBottom, true);
    setAxisAutoScale(yLeft, true);

    auto* legend = new QwtLegend;
    legend->setMinimumWidth(40);
    legend->setDefaultItemMode(QwtLegendData::Clickable);
    insertLegend(legend, QwtPlot::RightLegend, -1);
    connect(legend, &QwtLegend::clicked, this, &LinePlot::setOptionPanel);

    (new QwtPlotGrid)->attach(this);
    replot();
}

void LinePlot::addCurve(const QString& xName, const QString& yName, const std::vector<int>& objects,
                        const std::vector<float>& xs, const std::vector<float>& ys)
{
    // Each call adds a new curve and retitles both axes with its property names, so the titles
    // name the curve added last.
    setAxisTitle(xBottom, xName);
    setAxisTitle(yLeft, yName);
    auto* curve = new plotCurve(plotType, QString::number(g_curveCounter++));
    // A curve added while a toolbar toggle is on shows what the toggle says.
    curve->onlySelected = onlySelected;
    curve->onlyUnfiltered = onlyUnfiltered;
    curves.append(curve);
    curve->attach(this);
    curve->loadPoints(xName, yName, objects, xs, ys);
    // updateAxes recomputes the autoscaled ranges with the new points before the redraw.
    updateAxes();
    replot();
}

// ---------------------------------------------------------------- notices from the program

void LinePlot::queueNotice(bool select, int object)
{
    // Every notice is kept, but only the first one since the last pass schedules a pass.
    m_notices.push_back(Notice{select, object});
    if (m_noticesQueued) return;
    m_noticesQueued = true;
    // One pass over the curves and one redraw per turn of the event loop,
    // however many objects a command selected.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before applying, so a notice queued during the pass schedules a
            // new one.
            m_noticesQueued = false;
            applyPendingNotices();
            // With the selected-only toggle on, setOnlySelected(true) applies it again to every
            // curve and replots.
            if (onlySelected)
                setOnlySelected(true);
            else
                replot();
        },
        Qt::QueuedConnection);
}

void LinePlot::applyPendingNotices()
{
    if (m_notices.empty()) return;
    std::vector<Notice> notices;
    // Swapping empties the queue before the curves change, so anything reading it during the pass
    // finds nothing left.
    notices.swap(m_notices);
    for (plotCurve* curve : curves) {
        // Runs of selections or deselections, in the order they came.
        size_t i = 0;
        while (i < notices.size()) {
            const bool select = notices[i].select;
            QVector<PointRef> refs;
            for (; i < notices.size() && notices[i].select == select; ++i) {
                const int point = curve->firstPointOf(notices[i].object);
                if (point >= 0) refs.append(PointRef{notices[i].object, point});
            }
            if (refs.isEmpty()) continue;
            if (select)
                curve->addSelection(refs);
            else
                curve->removeSelection(refs);
        }
    }
}

void LinePlot::selectObject(int object)
{
    // While busy, the plot is itself calling the selection functions and its curves already show
    // that change, so such notices are dropped.
    if (busy) return;
    queueNotice(true, object);
}

void LinePlot::deSelectObject(int object)
{
    if (busy) return;
    queueNotice(false, object);
}

void LinePlot::clearSelectObject()
{
    if (busy) return;
    m_notices.clear();  // the clearing comes after them
    for (plotCurve* curve : curves) curve->clearSelection();
    if (onlySelected)
        setOnlySelected(true);
    else
        replot();
}

void LinePlot::setOnlySelected(bool on)
{
    // Queued notices are applied first, so the toggle acts on the current selection.
    applyPendingNotices();
    for (plotCurve* curve : curves) curve->onlySelected = on;
    onlySelected = on;
    replot();
}

void LinePlot::setOnlyUnfiltered(bool on)
{
    applyPendingNotices();
    for (plotCurve* curve : curves) curve->onlyUnfiltered = on;
    onlyUnfiltered = on;
    replot();
}

void LinePlot::refreshCurves()
{
    applyPendingNotices();
    for (plotCurve* curve : curves) curve->refreshFiltered();
    // Curves are refreshed in every case, but a redraw is made only with the unfiltered toggle on.
    if (onlyUnfiltered) replot();
}

// ---------------------------------------------------------------- selection protocol

namespace {

// A pick, rectangle or lasso of the user's is one undo step, the selection
// it clears included.
QString PlotSelectionStep() { return LinePlot::tr("plot selection"); }

}  // namespace

void LinePlot::objectsSelect(const QVector<int>& objects)
{
    // Busy spans the calls, so the notices they bring back to selectObject are ignored.
    busy = true;
    for (int obj : objects)
        if (ValidObject(obj)) ObjectSelect(obj);
    busy = false;
}

void LinePlot::objectsDeselect(const QVector<int>& objects)
{
    busy = true;
    for (int obj : objects)
        if (ValidObject(obj)) ObjectDeselect(obj);
    busy = false;
}

void LinePlot::clearPlotSelection()
{
    // The queue is applied first; otherwise a queued selection would be put back after this clear.
    applyPendingNotices();
    busy = true;
    ObjectClearSelection();
    busy = false;
    // The editor forgets a rectangle that is about to be deleted, so it never refers to a freed
    // shape.
    if (m_editor && m_editor->editedItem && shapes.contains(m_editor->editedItem)) m_editor->editedItem = nullptr;
    for (QwtPlotItem* shape : shapes) {
        shape->detach();
        delete shape;
    }
    shapes.clear();
    for (plotCurve* curve : curves) curve->clearSelection();
}

bool LinePlot::senderNamed(const char* name) const
{
    // Tells apart the two pickers of a pair; false when the call did not come from a signal, since
    // sender() is then null.
    const QObject* from = sender();
    return from && from->objectName() == QLatin1String(name);
}

void LinePlot::pickPoint(plotCurve* curve, int index)
{
    if (!curve) return;
    const int object = curve->objectAt(index);
    const PointRef ref{object, index};
    // Shift alone toggles the point's object. It is removed if any selected point of this curve
    // has that object; otherwise it is added, unless the selected-only toggle is on, or the
    // unfiltered toggle is on and the object is filtered.
    if (QGuiApplication::keyboardModifiers() == Qt::ShiftModifier) {
        const bool held = std::any_of(curve->selection.cbegin(), curve->selection.cend(),
                                      [object](const PointRef& r) { return r.object == object; });
        if (held) {
            curve->removeSelection({ref});
            objectsDeselect({object});
        } else if (onlySelected || (onlyUnfiltered && ObjectIsFiltered(object) != 0)) {
            return;
        } else {
            curve->addSelection({ref});
            objectsSelect({object});
        }
        return;
    }
    // A plain click on an object the toggles exclude does nothing; otherwise the whole plot
    // selection, rectangles included, is replaced by this one point.
    if ((onlySelected && ObjectIsSelected(object) == 0) || (onlyUnfiltered && ObjectIsFiltered(object) != 0)) return;
    clearPlotSelection();
    curve->setSelection({ref});
    objectsSelect({object});
}

void LinePlot::pointSelect(const QPointF& pos)
{
    if (curves.isEmpty()) return;
    applyPendingNotices();
    const QwtScaleMap xMap = canvasMap(xBottom);
    const QwtScaleMap yMap = canvasMap(yLeft);
    // Closeness is measured in canvas pixels, since closestPoint takes a pixel position; 30 pixels
    // is the pick radius.
    const QPoint pixel(int(xMap.transform(pos.x())), int(yMap.transform(pos.y())));
    bool picked = false;
    busy = true;
    UndoMacroBegin(PlotSelectionStep());
    // Every curve with a point in range is picked. With a plain click, each pick clears the
    // selection first, so only the last such curve keeps its point; with Shift, one point is
    // toggled on each curve.
    for (plotCurve* curve : curves) {
        double distance = 1e10;
        const int index = curve->closestPoint(pixel, &distance);
        if (index >= 0 && distance < 30) {
            pickPoint(curve, index);
            picked = true;
        }
    }
    UndoMacroEnd();
    busy = false;
    if (picked) replot();
}

void LinePlot::recSelect(const QRectF& r)
{
    if (curves.isEmpty()) return;
    applyPendingNotices();
    busy = true;
    UndoMacroBegin(PlotSelectionStep());
    if (senderNamed("selpicker")) clearPlotSelection();
    QVector<PointRef> all, hits;
    for (plotCurve* curve : curves) {
        curve->pointsInRect(r, hits);
        curve->addSelection(hits);
        all += hits;
    }
    // A shape is drawn only when the rectangle caught points: above the curves (z 1000), without a
    // legend entry, in translucent red with the dashed yellow edge. It joins shapes, which
    // clearPlotSelection deletes.
    if (!all.isEmpty()) {
        PointRefPairOrder(all);
        auto* shape = new QwtPlotShapeItem(QStringLiteral("Rect"));
        shape->setItemAttribute(QwtPlotItem::Legend, false);
        shape->setRenderTolerance(1.0);
        shape->setZ(1000);
        shape->setRect(r);
        shape->setPen(DashedYellow());
        QColor fill(Qt::darkRed);
        fill.setAlpha(100);
        shape->setBrush(QBrush(fill, Qt::SolidPattern));
        shape->attach(this);
        shapes.append(shape);
        // The objects go out sorted by object, then point, so repeats from several curves sit
        // together.
        objectsSelect(ObjectsOf(all));
    } else {
        qDebug("empty plot selection");
    }
    UndoMacroEnd();
    busy = false;
    replot();
}

void LinePlot::lassoSelect(const QPolygon& pol)
{
    busy = true;
    const QwtScaleMap xMap = canvasMap(xBottom);
    const QwtScaleMap yMap = canvasMap(yLeft);
    QPolygonF polygon;
    polygon.reserve(pol.size());
    // The lasso arrives in canvas pixels and is turned into plot coordinates before any point is
    // tested.
    for (const QPoint& p : pol) polygon << QPointF(xMap.invTransform(p.x()), yMap.invTransform(p.y()));
    applyPendingNotices();
    UndoMacroBegin(PlotSelectionStep());
    if (senderNamed("lassopicker")) clearPlotSelection();
    QVector<PointRef> all, hits;
    for (plotCurve* curve : curves) {
        curve->pointsInPolygon(polygon, hits);
        curve->addSelection(hits);
        all += hits;
    }
    if (!all.isEmpty()) {
        PointRefPairOrder(all);
        // Unlike a rectangle, a lasso leaves no shape behind.
        objectsSelect(ObjectsOf(all));
    } else {
        qDebug("empty");
    }
    UndoMacroEnd();
    busy = false;
    replot();
}

// Only the points that left the rectangle are deselected, and only those that entered it are
// selected. Example: before {(1,0),(2,0)} and after {(2,0),(3,0)} remove (1,0) and add (3,0);
// (2,0) is untouched.
void LinePlot::updateRecSelect(const QRectF& rold, const QRectF& rnew)
{
    if (curves.isEmpty()) return;
    applyPendingNotices();
    busy = true;
    QVector<PointRef> allRemoved, allAdded, before, after;
    for (plotCurve* curve : curves) {
        curve->pointsInRect(rold, before);
        curve->pointsInRect(rnew, after);
        PointRefPairOrder(before);
        PointRefPairOrder(after);
        const QVector<PointRef> removed = PairsNotIn(before, after);
        const QVector<PointRef> added = PairsNotIn(after, before);
        curve->removeSelection(removed);
        curve->addSelection(added);
        allRemoved += removed;
        allAdded += added;
    }
    PointRefPairOrder(allAdded);
    PointRefPairOrder(allRemoved);
    // Deselecting before selecting means an object that left the rectangle on one curve but
    // entered it on another ends selected.
    UndoMacroBegin(PlotSelectionStep());
    objectsDeselect(ObjectsOf(allRemoved));
    objectsSelect(ObjectsOf(allAdded));
    UndoMacroEnd();
    busy = false;
    // Squares of points the rectangle left lie outside what the editor repaints.
    replot();
}

// ---------------------------------------------------------------- context menu

namespace {

QString PartLabel(const QString& objectName)
{
    // Maps the object names of Qwt's child widgets to menu titles; an unnamed widget counts as the
    // plot's background, and any other name gets an empty title.
    if (objectName == QLatin1String("QwtPlotCanvas")) return LinePlot::tr("Canvas");
    if (objectName == QLatin1String("QwtPlotAxisXBottom")) return LinePlot::tr("X Axis");
    if (objectName == QLatin1String("QwtPlotAxisYLeft")) return LinePlot::tr("Y Axis");
    if (objectName == QLatin1String("QwtLegendViewContents")) return LinePlot::tr("Legend");
    if (objectName.isEmpty()) return LinePlot::tr("Background");
    return QString();
}

qColorButton* MenuColorButton(const char* name, const QString& text, const QColor& start)
{
    // Made without a parent: the QWidgetAction it is given to takes ownership, so deleting the
    // menu deletes the button.
    auto* button = new qColorButton(nullptr);
    button->setObjectName(QLatin1String(name));
    button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
    button->setColorScheme(&QSint::DefaultColorScheme());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QLatin1String(kColorButtonStyle));
    button->setIconSize(QSize(24, 24));
    button->adjustSize();
    button->setColor(start);
    button->setText(text);
    return button;
}

QWidgetAction* HoldingAction(QMenu* menu, QWidget* widget, const QString& text = QString())
{
    auto* action = new QWidgetAction(menu);
    if (!text.isEmpty()) action->setText(text);
    action->setDefaultWidget(widget);
    menu->addAction(action);
    return action;
}

}  // namespace

QMenu* LinePlot::buildContextMenu(const QPoint& pos)
{
    // Drops any earlier pick, then chooses by the widget under the mouse. Near a visible curve
    // point on the canvas, the menu holds only an option panel for that curve; anywhere else it
    // holds a title field and two colour buttons for that widget.
    delete closestPick;
    closestPick = nullptr;
    QWidget* child = childAt(pos);
    contextWidget = child ? child : this;

    if (contextWidget == canvas()) {
        const QPoint at = canvas()->mapFrom(this, pos);
        auto* pick = new ClosestPick;
        for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
            if (!item->isVisible()) continue;
            auto* curve = static_cast<QwtPlotCurve*>(item);
            double distance = 1e10;
            const int point = curve->closestPoint(at, &distance);
            // The nearest point over all visible curves wins; distances are in canvas pixels.
            if (point >= 0 && float(distance) < pick->distance) {
                pick->curve = curve;
                pick->point = point;
                pick->distance = float(distance);
            }
        }
        // Within 30 pixels the pick is kept in closestPick until contextMenuClosed, which then
        // knows this menu has no title field.
        if (pick->curve && pick->distance < 30 && pick->point >= 0) {
            closestPick = pick;
            auto* menu = new QMenu(tr("ContextMenu"), this);
            auto* panel = new PlotOptionWidget(this);
            panel->buildPanel();
            // Plot types above 1 (the scatter's 3) get the symbol options, lower ones the line
            // options.
            panel->setItem(pick->curve, plotType > 1 ? SymbolCurve : LineCurve, 0);
            HoldingAction(menu, panel);
            return menu;
        }
        delete pick;
    }

    auto* menu = new QMenu(tr("ContextMenu"), this);
    auto* title = new QLineEdit;
    title->setStyleSheet(QStringLiteral("border-width: 2px;border-style: solid;"));
    const QString name = contextWidget->objectName();
    // Axis titles can be edited in place and are applied when the menu closes; other parts show a
    // read-only name.
    if (name == QLatin1String("QwtPlotAxisXBottom")) {
        title->setText(axisTitle(xBottom).text());
    } else if (name == QLatin1String("QwtPlotAxisYLeft")) {
        title->setText(axisTitle(yLeft).text());
    } else {
        title->setText(PartLabel(name));
        title->setReadOnly(true);
    }
    // The title must be the first action, because contextMenuClosed looks for it there.
    HoldingAction(menu, title);

    const QPalette palette = contextWidget->palette();
    qColorButton* background =
        MenuColorButton("bckcolor", tr("Background"), palette.color(backgroundRole()));
    qColorButton* foreground =
        MenuColorButton("frcolor", tr("Foreground"), palette.color(foregroundRole()));
    HoldingAction(menu, background, tr("Background Color"));
    HoldingAction(menu, foreground, tr("Foreground Color"));
    connect(background, &qColorButton::colorChanged, this, &LinePlot::applyBackgroundColor);
    connect(foreground, &qColorButton::colorChanged, this, &LinePlot::applyForegroundColor);
    return menu;
}

void LinePlot::contextMenuClosed(QMenu* menu)
{
    // A curve menu has nothing to apply, so the pick is just dropped.
    if (closestPick) {
        delete closestPick;
        closestPick = nullptr;
        return;
    }
    if (!menu || !contextWidget || menu->actions().isEmpty()) return;
    auto* holder = qobject_cast<QWidgetAction*>(menu->actions().first());
    auto* title = holder ? qobject_cast<QLineEdit*>(holder->defaultWidget()) : nullptr;
    if (!title) return;
    const QString name = contextWidget->objectName();
    // Only the axes take the edited text; every other title field was read-only.
    if (name == QLatin1String("QwtPlotAxisXBottom"))
        setAxisTitle(xBottom, title->text());
    else if (name == QLatin1String("QwtPlotAxisYLeft"))
        setAxisTitle(yLeft, title->text());
}

void LinePlot::ContextMenu(const QPoint& pos)
{
    QMenu* menu = buildContextMenu(pos);
    // The edit is read after the menu returns and before the menu is deleted, since deleting the
    // menu deletes the line edit.
    ModalScript::ExecMenu(menu, QCursor::pos());
    contextMenuClosed(menu);
    delete menu;
}

void LinePlot::applyBackgroundColor(const QColor& colour)
{
    QWidget* target = contextWidget ? contextWidget : this;
    const QString piece = QStringLiteral("background-color:%1;").arg(colour.name());
    // The stored foreground piece is appended, so setting one colour does not wipe the other.
    // Example: with color:#ffffff; stored, a black background gives background-color:#000000; then
    // color:#ffffff; on a child, and the same two pieces inside QFrame{...} on the plot itself.
    const QString other = foregroundStyles.value(target);
    if (target == this)
        setStyleSheet(QStringLiteral("QFrame{%1 %2}").arg(piece, other));
    else
        target->setStyleSheet(QStringLiteral("%1\n%2").arg(piece, other));
    backgroundStyles[target] = piece;
    replot();
}

void LinePlot::applyForegroundColor(const QColor& colour)
{
    QWidget* target = contextWidget ? contextWidget : this;
    const QString piece = QStringLiteral("color:%1;").arg(colour.name());
    const QString other = backgroundStyles.value(target);
    if (target == this)
        setStyleSheet(QStringLiteral("QFrame{%1 %2}").arg(piece, other));
    else
        target->setStyleSheet(QStringLiteral("%1\n%2").arg(piece, other));
    foregroundStyles[target] = piece;
    replot();
}

// ---------------------------------------------------------------- option panel, curves, wheel

void LinePlot::setOptionPanel(const QVariant& itemInfo, int index)
{
    // The panel always switches to the clicked item, and it slides open (maximumWidth from 0 to
    // 200 over 200 ms) only if it was hidden.
    optionPanel->setItem(infoToItem(itemInfo), plotType > 1 ? SymbolCurve : LineCurve, index);
    if (!optionPanel->isHidden()) return;
    auto* slide = new QPropertyAnimation(optionPanel, "maximumWidth", optionPanel);
    slide->setDuration(200);
    slide->setStartValue(0);
    slide->setEndValue(200);
    optionPanel->show();
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void LinePlot::mousePressEvent(QMouseEvent* event)
{
    // A press on the canvas slides an open panel closed from its current width and hides it at the
    // end; the press still reaches QwtPlot afterwards.
    if (childAt(event->pos()) == canvas() && !optionPanel->isHidden()) {
        auto* slide = new QPropertyAnimation(optionPanel, "maximumWidth", optionPanel);
        slide->setDuration(200);
        slide->setStartValue(optionPanel->width());
        slide->setEndValue(0);
        connect(slide, &QAbstractAnimation::finished, optionPanel, &QWidget::hide);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        if (parentWidget()) parentWidget()->update();
        replot();
    }
    QwtPlot::mousePressEvent(event);
}

void LinePlot::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void LinePlot::fitCurves(bool fit)
{
    // Applies to every curve item; turning fitting off keeps the fitter but clears the Fitted
    // attribute.
    for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotCurve)) {
        auto* curve = static_cast<QwtPlotCurve*>(item);
        curve->setCurveAttribute(QwtPlotCurve::Fitted, fit);
        if (fit) curve->setCurveFitter(new QwtSplineCurveFitter);
    }
    replot();
}

void LinePlot::wheelEvent(QWheelEvent* event)
{
    QWidget* child = childAt(event->pos());
    // The wheel is handled here only over an axis widget (one whose name contains PlotAxis);
    // elsewhere QwtPlot and the magnifier get it.
    if (!child || !child->objectName().contains(QLatin1String("PlotAxis"))) {
        QwtPlot::wheelEvent(event);
        return;
    }
    const QPoint p = canvas()->mapFrom(this, event->pos());
    const int axis = child->objectName().contains(QLatin1String("PlotAxisX")) ? xBottom : yLeft;
    const int delta = event->angleDelta().y();
    // One notch is 120, and the factor is 1.1 per notch, inverted for a forward turn, which zooms
    // in. Example: range 0..10 with centre 5 and one notch forward gives a factor of 1/1.1 and a
    // range of about 0.45..9.55.
    double factor = std::pow(double(1.1f), std::abs(delta) / 120.0);
    if (delta > 0) factor = 1 / factor;

    const QwtScaleMap map = canvasMap(axis);
    const double low = map.s1();
    const double high = map.s2();
    float centre = float(map.invTransform(axis == xBottom ? p.x() : p.y()));
    if (plotType > 1) centre = 0;  // a scatter plot zooms its axes about 0
    // Both ends move toward the centre by the same factor, so the value under the mouse stays in
    // place; with centre 0, a 0..10 axis becomes 0..9.09 after one notch in.
    setAxisScale(axis, centre - (centre - low) * factor, centre + (high - centre) * factor);
    replot();
}
