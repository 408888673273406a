/*
 * Edits a colour ramp: a rounded bar filled with the ramp's gradient, with a row of small
 * triangular ColorSlider handles below it, each a colour button whose menu sets its colour.
 * sliders holds (position in 0..1, handle) pairs. The first and last are the fixed ends; inner
 * stops are added by a click on the bar, dragged, and removed by dragging past an end or by
 * Delete. onBarUpdated supplies the bar's span (firstbar..lastbar) and the min, max and step that
 * turn positions into values for tooltips and snapping. Edits are reported through rampChanged.
 */
#include "Coloring/ColorRamp.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolTip>

#include "ColorPicker/ColorScheme.h"
#include "sirelmain/ModalScript.h"

QString ColorValueText(double u)
{
    const double a = std::fabs(u);
    // Examples: 12345.6 gives "12346", 0.0123 gives "0.012", and 3.14159 gives "3.14".
    if (a > 1000) return QString::number(u, 'f', 0);
    if (a < 1) return QString::number(u, 'g', 2);
    return QString::number(u, 'f', 2);
}

// ---- myColorButton

myColorButton::myColorButton(QWidget* parent) : QSint::ColorButton(parent) {}

void myColorButton::mousePressEvent(QMouseEvent* event)
{
    // A right press is replayed as a left press with the same positions and modifiers, so the base
    // button opens its menu; with InstantPopup any press handed on opens it.
    if (event->button() != Qt::RightButton) {
        event->ignore();  // for the ramp behind the handle
        return;
    }
    QMouseEvent left(QEvent::MouseButtonPress, event->localPos(), event->windowPos(), event->screenPos(),
                     Qt::LeftButton, Qt::LeftButton, event->modifiers(), event->source());
    QSint::ColorButton::mousePressEvent(&left);
    event->accept();
}

// ---- ColorSlider

ColorSlider::ColorSlider(const QColor& c, QWidget* parent) : myColorButton(parent), color(c)
{
    // The handle is 9 by 16 pixels, and the triangle is drawn in its top 8 pixels, with its tip at
    // x = 4.
    setFixedSize(9, 16);
    setPickMode(PM_COLORGRID_DIALOG);
    setColorScheme(&QSint::DefaultColorScheme());
    // Any press handed on opens the menu: the handle is too small for an arrow part.
    setPopupMode(QToolButton::InstantPopup);
    // Keyboard focus belongs to the ramp (Delete).
    setFocusPolicy(Qt::NoFocus);
    setColor(c);
    // A colour picked from the menu comes back through setColor, which updates the color field
    // that the ramp reads.
    connect(this, &QSint::ColorButton::colorChanged, this, &ColorSlider::setColor);
}

void ColorSlider::setColor(const QColor& c)
{
    // The ramp reads this color field for the gradient and the stops; the base button's colour is
    // kept in step below.
    color = c;
    {
        // The menu's current colour follows, without a second signal.
        QSignalBlocker quiet(this);
        // Because the signal is blocked, a setColor call made by the ramp never reaches
        // rampChanged. The ramp's setters therefore emit rampChanged themselves.
        QSint::ColorButton::setColor(c);
    }
    update();
}

void ColorSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    const QPointF triangle[3] = {QPointF(0, 7), QPointF(4, 0), QPointF(8, 7)};
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
}

// ---- ColorRamp

ColorRamp::ColorRamp(QWidget* parent) : QWidget(parent)
{
    // The height is fixed at 44. The 5-pixel margins leave 34, of which the bar takes 18 and the
    // handle row 16.
    setMinimumSize(30, 44);
    setMaximumSize(99990, 44);
    setContentsMargins(5, 5, 5, 5);
    setFocusPolicy(Qt::WheelFocus);
    // The two end handles start at positions 0 and 1, both black.
    for (double pos : {0.0, 1.0}) {
        ColorSlider* handle = newHandle(Qt::black);
        sliders.append(qMakePair(pos, handle));
    }
    // The ends' colour changes are passed on as slider1Changed and slider2Changed, signal to
    // signal.
    connect(sliders.first().second, &QSint::ColorButton::colorChanged, this, &ColorRamp::slider1Changed);
    connect(sliders.last().second, &QSint::ColorButton::colorChanged, this, &ColorRamp::slider2Changed);
    min = 0;
    max = 1;
    step = 0.001f;
    updateRampRect();
    for (int i = 0; i < sliders.size(); ++i) place(i, 2);
    update();
    emit rampChanged();
}

ColorRamp::~ColorRamp() = default;

ColorSlider* ColorRamp::newHandle(const QColor& color)
{
    auto* handle = new ColorSlider(color, this);
    connect(handle, &QSint::ColorButton::colorChanged, this, &ColorRamp::rampChanged);
    connect(handle, &QSint::ColorButton::colorChanged, this, [this] { update(); });
    handle->show();
    return handle;
}

void ColorRamp::updateRampRect()
{
    const QRect contents = contentsRect();
    // The bar spans x from firstbar to lastbar, from the top of the contents, leaving 16 pixels
    // below it for the handles.
    rampRect = QRect(firstbar, contents.top(), lastbar - firstbar, contents.height() - 16);
}

void ColorRamp::place(int i, int dy)
{
    // The handle's left edge is bar left − 4 + width × position, which puts the triangle's tip on
    // the stop. For example, left 10, width 200 and position 0.25 give x = 56, with the tip at 60;
    // dy sets how far below the bar's bottom edge the handle sits.
    const double x = double(rampRect.left() - 4) + double(rampRect.width()) * sliders[i].first;
    sliders[i].second->move(int(x), rampRect.bottom() + dy);
}

void ColorRamp::sortSliders()
{
    // The dragged handle is remembered so that selected still points to it after the sort reorders
    // the entries.
    ColorSlider* held = selected >= 0 && selected < sliders.size() ? sliders[selected].second : nullptr;
    std::sort(sliders.begin(), sliders.end(),
              [](const QPair<double, ColorSlider*>& a, const QPair<double, ColorSlider*>& b) { return a.first < b.first; });
    if (held)
        for (int i = 0; i < sliders.size(); ++i)
            if (sliders[i].second == held) selected = i;
}

QVector<RampStop> ColorRamp::getStops()
{
    sortSliders();
    QVector<RampStop> stops;
    stops.reserve(sliders.size());
    // Sorting first makes the stops run from left to right.
    for (const auto& entry : sliders) stops.append(RampStop{entry.first, entry.second->color});
    return stops;
}

void ColorRamp::setStops(const QVector<RampStop>& stops)
{
    // An empty list leaves the current handles untouched, so the ramp always keeps at least one
    // handle.
    if (stops.isEmpty()) return;
    for (auto& entry : sliders) delete entry.second;
    sliders.clear();
    selected = -1;
    lastTouched = -1;
    for (const RampStop& stop : stops) {
        sliders.append(qMakePair(stop.pos, newHandle(stop.color)));
        place(sliders.size() - 1, 2);
    }
    // After the sort, the lowest and highest stops become the ends that report through
    // slider1Changed and slider2Changed.
    sortSliders();
    connect(sliders.first().second, &QSint::ColorButton::colorChanged, this, &ColorRamp::slider1Changed);
    connect(sliders.last().second, &QSint::ColorButton::colorChanged, this, &ColorRamp::slider2Changed);
    update();
    emit rampChanged();
}

void ColorRamp::removeHandle(int i)
{
    ColorSlider* handle = sliders[i].second;
    sliders.removeAt(i);
    // The handle may be the widget the current mouse event went through.
    handle->hide();
    handle->deleteLater();
}

void ColorRamp::addSlider(int posx)
{
    // Before the first bar report the ramp has no width to place a stop on.
    if (rampRect.width() <= 0) return;
    // For example, a bar with left 10 and width 200 turns a click at x = 60 into p = 0.25. Clicks
    // at the very ends give 0 or 1 and add nothing, so only the end handles sit there.
    const double p = double(posx - rampRect.left()) / double(rampRect.width());
    if (!(p > 0 && p < 1)) return;
    sliders.append(qMakePair(p, newHandle(Qt::white)));
    place(sliders.size() - 1, 2);
    sortSliders();
    update();
    emit rampChanged();
}

void ColorRamp::setColor1(const QColor& c)
{
    // The handle's own signal is blocked in ColorSlider::setColor, so the change is announced
    // here.
    if (sliders.isEmpty()) return;
    sliders.first().second->setColor(c);
    emit rampChanged();
    update();
}

void ColorRamp::setColor2(const QColor& c)
{
    if (sliders.isEmpty()) return;
    sliders.last().second->setColor(c);
    emit rampChanged();
    update();
}

void ColorRamp::setSliderColor(int index, const QColor& col)
{
    if (index < 0 || index >= sliders.size()) return;
    sliders[index].second->setColor(col);
    emit rampChanged();
}

void ColorRamp::onBarUpdated(float vmin, float vmax, float binStep, int first, int last)
{
    min = vmin;
    max = vmax;
    step = binStep;
    firstbar = first;
    lastbar = last;
    updateRampRect();
    // Positions are fractions, so the stops keep their place as the bar is rescaled.
    for (int i = 0; i < sliders.size(); ++i) place(i, 1);
    update();
}

int ColorRamp::innerHandleAt(const QPoint& p) const
{
    // Only entries 1 to size−2 are searched, so the end handles can never be selected, dragged or
    // deleted.
    for (int i = 1; i < sliders.size() - 1; ++i)
        if (sliders[i].second->geometry().contains(p, true)) return i;
    return -1;
}

void ColorRamp::paintEvent(QPaintEvent*)
{
    updateRampRect();
    QPainter painter(this);
    painter.setPen(Qt::black);
    // The chart's first bar starts at x = 0, so the gradient does too.
    QLinearGradient gradient(0, 0, rampRect.width() - 1, 0);
    // Positions outside 0..1 are left out of the gradient.
    for (const auto& entry : sliders)
        if (entry.first >= 0 && entry.first <= 1) gradient.setColorAt(entry.first, entry.second->color);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rampRect, 8, 8);
}

void ColorRamp::resizeEvent(QResizeEvent* event)
{
    updateRampRect();
    for (int i = 0; i < sliders.size(); ++i) place(i, 1);
    QWidget::resizeEvent(event);
}

void ColorRamp::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // A left press on the bar adds a stop. Elsewhere, in the handle row that the handles' ignored
    // presses reach, it selects the inner handle under the pointer, if there are more than two
    // handles.
    if (rampRect.contains(event->pos(), true)) {
        addSlider(event->pos().x());
        return;
    }
    if (sliders.size() > 2) {
        const int i = innerHandleAt(event->pos());
        if (i >= 0) selected = lastTouched = i;
    }
}

void ColorRamp::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (selected < 0 || selected >= sliders.size()) return;
    // A move with no button held ends a drag whose release was never seen.
    if (event->buttons() == Qt::NoButton) {
        selected = -1;
        event->ignore();
        return;
    }
    if (rampRect.width() <= 0) return;
    lastTouched = selected;
    double p = double(event->pos().x() - rampRect.left()) / double(rampRect.width());
    // Dragging to either end, or beyond it, removes the handle.
    if (p <= 0 || p >= 1) {
        removeHandle(selected);
        selected = lastTouched = -1;
        emit rampChanged();
        update();
        return;
    }
    // v is the value at the pointer, min + p·(max − min). The tooltip shows this value before any
    // snapping.
    const float scaled = float((double(max - min) * p + min) / double(step));
    const float v = scaled * step;
    const double range = double(max) - double(min);
    // Shift snaps to whole steps. With min 0, max 10, step 1 and p = 0.437, v is 4.37, which snaps
    // to 4, so p becomes 0.4; snapped values stay within 1..9.
    if ((event->modifiers() & Qt::ShiftModifier) && step > 0 && range > 2.0 * double(step)) {
        // Whole steps above min, kept one step inside the ends so that
        // snapping never deletes the handle.
        double snapped = double(min) + std::round((double(v) - double(min)) / double(step)) * double(step);
        snapped = std::clamp(snapped, double(min) + double(step), double(max) - double(step));
        p = (snapped - double(min)) / range;
    }
    sliders[selected].first = p;
    place(selected, 2);
    // With liveUpdate off, listeners hear of the drag only when the button is released.
    if (liveUpdate) emit rampChanged();
    QToolTip::showText(QCursor::pos(), ColorValueText(double(v)), this);
    update();
}

void ColorRamp::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    selected = -1;
    update();
    // Each left release emits rampChanged, even when nothing was dragged.
    emit rampChanged();
}

void ColorRamp::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < sliders.size(); ++i) {
        if (!sliders[i].second->geometry().contains(event->pos(), true)) continue;
        // The request is sent before the dialog opens, and the dialog starts at white; cancelling
        // leaves the handle as it was.
        emit updateSliderColorRequest(i);
        const QColor chosen = ModalScript::GetColor(nullptr, Qt::white, QString());
        if (!chosen.isValid()) return;
        ColorSlider* handle = sliders[i].second;
        handle->setColor(chosen);
        emit rampChanged();
        // An end's colour button follows, as after a pick from its menu.
        if (handle == sliders.first().second) emit slider1Changed(chosen);
        if (handle == sliders.last().second) emit slider2Changed(chosen);
        update();
        return;
    }
}

void ColorRamp::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        event->ignore();
        return;
    }
    event->accept();
    if (sliders.size() <= 2) return;
    // Delete acts on the inner handle under the mouse pointer, not on the selected one, and only
    // when there are more than two handles.
    const int i = innerHandleAt(mapFromGlobal(QCursor::pos()));
    if (i < 0) return;
    removeHandle(i);
    // Removing an entry shifts the later indices down, so selected is adjusted to keep pointing at
    // the same handle.
    if (selected == i) selected = -1;
    if (selected > i) --selected;
    lastTouched = -1;
    update();
    emit rampChanged();
}
