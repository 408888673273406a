/*
 * A two-handle range slider built on QSlider. The private part keeps each handle's committed value
 * (spanLower, spanUpper) apart from its on-screen position (lowerHandlePos, upperHandlePos). Mouse
 * and key input move positions, and triggerAction turns positions into values through setSpan.
 * With tracking on, each position change commits at once; with it off, the release path
 * (setSliderDown(false) emitting sliderReleased, then movePressedHandle) commits. swapHandles
 * exchanges the lower and upper roles when FreeMovement lets a handle pass the other. Painting
 * draws the groove, a band between the handle centres, then both handles with the last grabbed one
 * on top.
 */
#include "Coloring/QxtSpanSlider.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include "Coloring/QxtSpanSlider_p.h"

using Handle = QxtSpanSlider::SpanHandle;

// ---- private part

void QxtSpanSliderPrivate::initHandleOption(QStyleOptionSlider* option, Handle handle) const
{
    const QxtSpanSlider* p = &qxt_p();
    option->initFrom(p);
    option->subControls = QStyle::SC_None;
    option->activeSubControls = QStyle::SC_None;
    option->orientation = p->orientation();
    option->maximum = p->maximum();
    option->minimum = p->minimum();
    option->tickPosition = p->tickPosition();
    option->tickInterval = p->tickInterval();
    // Horizontal: the flag is inverted appearance XOR right-to-left, so a right-to-left slider
    // that is not inverted counts as upside down. Vertical: it is set unless inverted, because a
    // vertical slider puts its minimum at the bottom.
    option->upsideDown = (p->orientation() == Qt::Horizontal)
                                 ? (p->invertedAppearance() != (option->direction == Qt::RightToLeft))
                                 : (!p->invertedAppearance());
    // The upside-down flag above already holds the layout direction.
    option->direction = Qt::LeftToRight;
    const bool lower = handle == QxtSpanSlider::LowerHandle;
    // The position is where the handle is drawn while dragging; the value is what was last
    // committed. They differ during a drag with tracking off.
    option->sliderPosition = lower ? lowerHandlePos : upperHandlePos;
    option->sliderValue = lower ? spanLower : spanUpper;
    option->singleStep = p->singleStep();
    option->pageStep = p->pageStep();
    if (p->orientation() == Qt::Horizontal) option->state |= QStyle::State_Horizontal;
}

// The coordinate along the slider's axis. Drag offsets and the band use it, so the same code
// serves both orientations.
int QxtSpanSliderPrivate::pick(const QPoint& p) const
{
    return qxt_p().orientation() == Qt::Horizontal ? p.x() : p.y();
}

// The usable length is the groove minus one handle, since the style places the handle by its
// leading edge. For example, a groove x 0..209 and a 10-pixel handle give start 0 and end 200, and
// pixel 100 on a 0..1000 range maps to 500.
int QxtSpanSliderPrivate::pixelToValue(int pixel) const
{
    const QxtSpanSlider* p = &qxt_p();
    QStyleOptionSlider opt;
    initHandleOption(&opt);
    const QRect groove = p->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, p);
    const QRect handle = p->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, p);
    int start, end;
    if (p->orientation() == Qt::Horizontal) {
        start = groove.x();
        end = groove.right() - handle.width() + 1;
    } else {
        start = groove.y();
        end = groove.bottom() - handle.height() + 1;
    }
    return QStyle::sliderValueFromPosition(p->minimum(), p->maximum(), pixel - start, end - start, opt.upsideDown);
}

// hit is a reference, so the handle's stored hit state is overwritten even on a miss. A miss
// leaves grabValue, grabOffset and the pressed state unchanged.
void QxtSpanSliderPrivate::grabHandle(const QPoint& pos, Handle handle)
{
    QxtSpanSlider* p = &qxt_p();
    QStyleOptionSlider opt;
    initHandleOption(&opt, handle);
    QStyle::SubControl& hit = handle == QxtSpanSlider::LowerHandle ? lowerHandleHit : upperHandleHit;
    const QStyle::SubControl before = hit;
    hit = p->style()->hitTestComplexControl(QStyle::CC_Slider, &opt, pos, p);
    const QRect rect = p->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, p);
    if (hit == QStyle::SC_SliderHandle) {
        grabValue = handle == QxtSpanSlider::LowerHandle ? spanLower : spanUpper;
        // The pointer's distance from the handle's leading edge. mouseMoveEvent subtracts it so
        // the handle does not jump to the pointer.
        grabOffset = pick(pos - rect.topLeft());
        lastGrabbed = handle;
        p->setSliderDown(true);
    }
    // The handle is repainted only when its hit state changed, for example to show it sunken.
    if (hit != before) p->update(rect);
}

void QxtSpanSliderPrivate::paintSpan(QPainter* painter, const QRect& band) const
{
    const QxtSpanSlider* p = &qxt_p();
    QStyleOptionSlider opt;
    initHandleOption(&opt);
    QRect groove = p->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, p);
    const bool horizontal = p->orientation() == Qt::Horizontal;
    // The far edge is pulled in by one pixel so the band's outline stays inside the groove.
    if (horizontal)
        groove.adjust(0, 0, -1, 0);
    else
        groove.adjust(0, 0, 0, -1);
    const QColor highlight = p->palette().color(QPalette::Highlight);
    // The gradient runs across the groove's thickness: top to bottom for a horizontal slider, left
    // to right for a vertical one.
    QLinearGradient gradient = horizontal ? QLinearGradient(groove.center().x(), groove.top(), groove.center().x(),
                                                            groove.bottom())
                                          : QLinearGradient(groove.left(), groove.center().y(), groove.right(),
                                                            groove.center().y());
    gradient.setColorAt(0, highlight.darker(120));
    gradient.setColorAt(1, highlight.lighter(108));
    painter->setBrush(gradient);
    // Width 0 is Qt's cosmetic one-pixel pen.
    painter->setPen(QPen(highlight.darker(horizontal ? 130 : 150), 0));
    painter->drawRect(band.intersected(groove));
}

void QxtSpanSliderPrivate::paintHandle(QPainter* painter, Handle handle) const
{
    const QxtSpanSlider* p = &qxt_p();
    QStyleOptionSlider opt;
    initHandleOption(&opt, handle);
    opt.subControls = QStyle::SC_SliderHandle;
    const QStyle::SubControl hit = handle == QxtSpanSlider::LowerHandle ? lowerHandleHit : upperHandleHit;
    if (hit == QStyle::SC_SliderHandle) {
        opt.activeSubControls = hit;
        opt.state |= QStyle::State_Sunken;
    }
    // The clip limits drawComplexControl to this handle's rectangle, so the groove painted earlier
    // and the other handle stay untouched.
    painter->setClipRect(p->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, p));
    p->style()->drawComplexControl(QStyle::CC_Slider, &opt, painter, p);
}

bool QxtSpanSliderPrivate::addressesUpper(bool main) const
{
    // main selects the main handle and !main the other. The result says whether that handle is
    // currently the upper one, which changes after each swapHandles.
    return (main && mainHandle == QxtSpanSlider::UpperHandle) || (!main && mainHandle == QxtSpanSlider::LowerHandle);
}

void QxtSpanSliderPrivate::triggerAction(QAbstractSlider::SliderAction action, bool main)
{
    QxtSpanSlider& p = qxt_p();
    const int min = p.minimum(), max = p.maximum();
    int value = 0;
    bool none = false, up = false;
    // The flag keeps setLowerPosition and setUpperPosition below from calling back into
    // triggerAction while tracking is on.
    trackingBlocked = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        up = addressesUpper(main);
        // The step is clamped to the range, so stepping up with upper 1000 on a 0..1000 range
        // leaves it at 1000.
        value = qBound(min, (up ? spanUpper : spanLower) + p.singleStep(), max);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        up = addressesUpper(main);
        value = qBound(min, (up ? spanUpper : spanLower) - p.singleStep(), max);
        break;
    case QAbstractSlider::SliderToMinimum:
        up = addressesUpper(main);
        value = min;
        break;
    case QAbstractSlider::SliderToMaximum:
        up = addressesUpper(main);
        value = max;
        break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderNoAction:
        // Moves and no-ops change no position; they only reach the commit at the end.
        none = true;
        break;
    default:
        qWarning("QxtSpanSliderPrivate::triggerAction: Unknown action");
        break;
    }

    // NoCrossing stops the lower handle at the upper value, NoOverlapping keeps it at least one
    // below, and FreeMovement swaps roles when it passes, so the moved handle then becomes the
    // upper one.
    if (!none && !up) {
        switch (movementMode) {
        case QxtSpanSlider::NoCrossing: p.setLowerPosition(qMin(value, spanUpper)); break;
        case QxtSpanSlider::NoOverlapping: p.setLowerPosition(qMin(value, spanUpper - 1)); break;
        case QxtSpanSlider::FreeMovement:
            if (value > spanUpper) {
                swapHandles();
                p.setUpperPosition(value);
            } else {
                p.setLowerPosition(value);
            }
            break;
        default: p.setLowerPosition(value); break;
        }
    } else if (!none) {
        switch (movementMode) {
        case QxtSpanSlider::NoCrossing: p.setUpperPosition(qMax(value, spanLower)); break;
        case QxtSpanSlider::NoOverlapping: p.setUpperPosition(qMax(value, spanLower + 1)); break;
        case QxtSpanSlider::FreeMovement:
            if (value < spanLower) {
                swapHandles();
                p.setLowerPosition(value);
            } else {
                p.setUpperPosition(value);
            }
            break;
        default: p.setUpperPosition(value); break;
        }
    }
    trackingBlocked = false;
    // Positions become values here.
    p.setSpan(lowerHandlePos, spanUpper);
    // Two calls, because each end must be committed against the other's current value. For
    // example, positions 300/700 with values 200/800 give setSpan(300,800) and then
    // setSpan(300,700).
    p.setSpan(spanLower, upperHandlePos);
}

void QxtSpanSliderPrivate::swapHandles()
{
    // Values, hit states, last-grabbed and main handle change roles. Positions are not swapped
    // here; the caller then sets the moved position on the handle that now holds that role.
    qSwap(spanLower, spanUpper);
    qSwap(lowerHandleHit, upperHandleHit);
    lastGrabbed = lastGrabbed == QxtSpanSlider::LowerHandle ? QxtSpanSlider::UpperHandle : QxtSpanSlider::LowerHandle;
    mainHandle = mainHandle == QxtSpanSlider::LowerHandle ? QxtSpanSlider::UpperHandle : QxtSpanSlider::LowerHandle;
}

// Connected to rangeChanged. The new bounds are ignored because setSpan reads minimum() and
// maximum() itself to clamp both ends.
void QxtSpanSliderPrivate::updateRange(int, int)
{
    // setSpan bounds both ends to the new range.
    qxt_p().setSpan(spanLower, spanUpper);
}

// Runs on sliderReleased. With tracking on, position and value already agree and nothing happens;
// with tracking off, the dragged handle's position is committed here.
void QxtSpanSliderPrivate::movePressedHandle()
{
    if (lastGrabbed == QxtSpanSlider::LowerHandle) {
        if (spanLower != lowerHandlePos) triggerAction(QAbstractSlider::SliderMove, mainHandle == QxtSpanSlider::LowerHandle);
    } else if (lastGrabbed == QxtSpanSlider::UpperHandle) {
        if (spanUpper != upperHandlePos) triggerAction(QAbstractSlider::SliderMove, mainHandle == QxtSpanSlider::UpperHandle);
    }
}

// ---- public part

QxtSpanSlider::QxtSpanSlider(QWidget* parent) : QSlider(parent), d(new QxtSpanSliderPrivate)
{
    // Links the private part to this widget before the connections, since the private slots reach
    // the slider through qxt_p().
    d->QXT_setPublic(this);
    connect(this, &QAbstractSlider::rangeChanged, d, &QxtSpanSliderPrivate::updateRange);
    connect(this, &QAbstractSlider::sliderReleased, d, &QxtSpanSliderPrivate::movePressedHandle);
}

QxtSpanSlider::~QxtSpanSlider()
{
    delete d;
}

QxtSpanSlider::HandleMovementMode QxtSpanSlider::handleMovementMode() const
{
    return HandleMovementMode(d->movementMode);
}

void QxtSpanSlider::setHandleMovementMode(HandleMovementMode mode)
{
    d->movementMode = int(mode);
}

int QxtSpanSlider::lowerValue() const
{
    // The smaller of the two stored ends, whichever field holds it.
    return qMin(d->spanLower, d->spanUpper);
}

int QxtSpanSlider::upperValue() const
{
    return qMax(d->spanLower, d->spanUpper);
}

int QxtSpanSlider::lowerPosition() const
{
    return d->lowerHandlePos;
}

int QxtSpanSlider::upperPosition() const
{
    return d->upperHandlePos;
}

// Goes through setSpan, so a lower value above the upper end swaps the ends. For example,
// setLowerValue(900) with upper 700 gives the span 700..900.
void QxtSpanSlider::setLowerValue(int lower)
{
    setSpan(lower, d->spanUpper);
}

void QxtSpanSlider::setUpperValue(int upper)
{
    setSpan(d->spanLower, upper);
}

// Orders, then clamps both ends. For example, on 0..1000, setSpan(1200, 300) gives 300..1000. Each
// changed end resets its position and emits its own signal; spanChanged fires once if either end
// changed.
void QxtSpanSlider::setSpan(int lower, int upper)
{
    const int lo = qBound(minimum(), qMin(lower, upper), maximum());
    const int hi = qBound(minimum(), qMax(lower, upper), maximum());
    if (lo == d->spanLower && hi == d->spanUpper) return;
    if (lo != d->spanLower) {
        d->spanLower = lo;
        d->lowerHandlePos = lo;
        emit lowerValueChanged(lo);
    }
    if (hi != d->spanUpper) {
        d->spanUpper = hi;
        d->upperHandlePos = hi;
        emit upperValueChanged(hi);
    }
    emit spanChanged(d->spanLower, d->spanUpper);
    update();
}

void QxtSpanSlider::setLowerPosition(int lower)
{
    if (d->lowerHandlePos == lower) return;
    d->lowerHandlePos = lower;
    // Without tracking no commit will repaint, so the moved handle is repainted here.
    if (!hasTracking()) update();
    if (isSliderDown()) emit lowerPositionChanged(lower);
    // With tracking, the move commits at once, unless it came from inside triggerAction.
    if (hasTracking() && !d->trackingBlocked) d->triggerAction(SliderMove, d->mainHandle == LowerHandle);
}

void QxtSpanSlider::setUpperPosition(int upper)
{
    if (d->upperHandlePos == upper) return;
    d->upperHandlePos = upper;
    if (!hasTracking()) update();
    if (isSliderDown()) emit upperPositionChanged(upper);
    if (hasTracking() && !d->trackingBlocked) d->triggerAction(SliderMove, d->mainHandle == UpperHandle);
}

void QxtSpanSlider::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key first; the span handles are then moved from the switch below.
    QSlider::keyPressEvent(event);
    bool main = true;
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
        // An arrow along the axis moves the main handle and an arrow across it moves the other
        // one. For example, on a horizontal slider Left steps the main handle down and Up steps
        // the other handle up.
        main = orientation() == Qt::Horizontal;
        action = !invertedAppearance() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Right:
        main = orientation() == Qt::Horizontal;
        action = !invertedAppearance() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Up:
        main = orientation() == Qt::Vertical;
        action = invertedControls() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Down:
        main = orientation() == Qt::Vertical;
        action = invertedControls() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Home:
        // Through addressesUpper this always picks whichever handle is currently lower, so Home
        // moves the lower end to the minimum and End moves the upper end to the maximum.
        main = d->mainHandle == LowerHandle;
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        main = d->mainHandle == UpperHandle;
        action = SliderToMaximum;
        break;
    default:
        event->ignore();
        break;
    }
    if (action != SliderNoAction) d->triggerAction(action, main);
}

void QxtSpanSlider::mousePressEvent(QMouseEvent* event)
{
    // Ignored on an empty range, or when other buttons are held besides the one pressed (buttons
    // XOR button is nonzero).
    if (minimum() == maximum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    // The upper handle is tested first, so when both handles overlap a press takes the upper one.
    // firstDrag lets the first move reassign it.
    d->grabHandle(event->pos(), UpperHandle);
    if (d->upperHandleHit != QStyle::SC_SliderHandle) d->grabHandle(event->pos(), LowerHandle);
    d->firstDrag = true;
    event->accept();
}

void QxtSpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (d->lowerHandleHit != QStyle::SC_SliderHandle && d->upperHandleHit != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    QStyleOptionSlider opt;
    d->initHandleOption(&opt);
    int v = d->pixelToValue(d->pick(event->pos()) - d->grabOffset);
    const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &opt, this);
    // Past the style's maximum drag distance the handle snaps back to its value at grab time. A
    // negative metric disables this.
    if (m >= 0 && !rect().adjusted(-m, -m, m, m).contains(event->pos())) v = d->grabValue;

    // Handles on top of each other: the press took the upper one, and a
    // first move downwards makes it the lower one.
    if (d->firstDrag) {
        // While the handles coincide, firstDrag stays set until a move goes below them; that move
        // swaps roles so the lower end follows the pointer.
        if (d->spanLower == d->spanUpper) {
            if (v < d->spanLower) {
                d->swapHandles();
                d->firstDrag = false;
            }
        } else {
            d->firstDrag = false;
        }
    }

    if (d->lowerHandleHit == QStyle::SC_SliderHandle) {
        switch (d->movementMode) {
        case NoCrossing: setLowerPosition(qMin(v, upperValue())); break;
        case NoOverlapping: setLowerPosition(qMin(v, upperValue() - 1)); break;
        case FreeMovement:
            if (v > d->spanUpper) {
                d->swapHandles();
                setUpperPosition(v);
            } else {
                setLowerPosition(v);
            }
            break;
        default: setLowerPosition(v); break;
        }
    } else if (d->upperHandleHit == QStyle::SC_SliderHandle) {
        switch (d->movementMode) {
        case NoCrossing: setUpperPosition(qMax(v, lowerValue())); break;
        case NoOverlapping: setUpperPosition(qMax(v, lowerValue() + 1)); break;
        case FreeMovement:
            if (v < d->spanLower) {
                d->swapHandles();
                setLowerPosition(v);
            } else {
                setUpperPosition(v);
            }
            break;
        default: setUpperPosition(v); break;
        }
    }
    event->accept();
}

void QxtSpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // setSliderDown(false) emits sliderReleased while the slider is down, which commits the drag
    // through movePressedHandle.
    QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    // Clearing both hit states makes later moves ignored until the next press and draws the
    // handles unsunken.
    d->lowerHandleHit = QStyle::SC_None;
    d->upperHandleHit = QStyle::SC_None;
    update();
}

void QxtSpanSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);

    QStyleOptionSlider opt;
    d->initHandleOption(&opt);
    // Only the groove and tick marks are drawn here; the handles are drawn separately below.
    opt.sliderValue = 0;
    opt.sliderPosition = 0;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, opt);

    opt.sliderPosition = d->lowerHandlePos;
    const QRect lowerRect = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    opt.sliderPosition = d->upperHandlePos;
    const QRect upperRect = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int a = d->pick(lowerRect.center()), b = d->pick(upperRect.center());
    const int lo = qMin(a, b), hi = qMax(a, b);
    const QPoint c = QRect(lowerRect.center(), upperRect.center()).center();
    // A band four pixels thick, centred on the line between the handle centres and spanning from
    // one centre to the other.
    const QRect band = orientation() == Qt::Horizontal ? QRect(QPoint(lo, c.y() - 2), QPoint(hi, c.y() + 1))
                                                       : QRect(QPoint(c.x() - 2, lo), QPoint(c.x() + 1, hi));
    d->paintSpan(&painter, band);

    // The handle used last lies on top.
    if (d->lastGrabbed == LowerHandle) {
        d->paintHandle(&painter, UpperHandle);
        d->paintHandle(&painter, LowerHandle);
    } else {
        d->paintHandle(&painter, LowerHandle);
        d->paintHandle(&painter, UpperHandle);
    }
}
