// The state of a QxtSpanSlider: its two ends, the handle positions and what
// the mouse holds.
#pragma once

#include <QObject>
#include <QStyle>

#include "Coloring/QxtSpanSlider.h"

class QPainter;
class QStyleOptionSlider;

// Keeps the slider's state outside the public class; QxtPrivate holds the pointer back to the
// QxtSpanSlider, which QXT_setPublic must set before qxt_p() is used, since the pointer starts
// null.
class QxtSpanSliderPrivate : public QObject, public QxtPrivate<QxtSpanSlider> {
    Q_OBJECT
public:
    QxtSpanSliderPrivate() = default;

    // With no handle given, the option describes the upper handle.
    void initHandleOption(QStyleOptionSlider* option, QxtSpanSlider::SpanHandle handle = QxtSpanSlider::UpperHandle) const;
    int pick(const QPoint& p) const;
    int pixelToValue(int pixel) const;
    void grabHandle(const QPoint& pos, QxtSpanSlider::SpanHandle handle);
    void paintSpan(QPainter* painter, const QRect& band) const;
    void paintHandle(QPainter* painter, QxtSpanSlider::SpanHandle handle) const;
    void triggerAction(QAbstractSlider::SliderAction action, bool main);
    void swapHandles();
    // The handle an action addresses.
    bool addressesUpper(bool main) const;

    int spanLower = 0;
    int spanUpper = 0;
    int lowerHandlePos = 0;
    int upperHandlePos = 0;
    int grabOffset = 0;
    int grabValue = 0;
    // NoHandle until a handle is grabbed.
    QxtSpanSlider::SpanHandle lastGrabbed = QxtSpanSlider::NoHandle;
    // The lower handle starts as the main one.
    QxtSpanSlider::SpanHandle mainHandle = QxtSpanSlider::LowerHandle;
    QStyle::SubControl lowerHandleHit = QStyle::SC_None;
    QStyle::SubControl upperHandleHit = QStyle::SC_None;
    // Kept as an int, so it can hold values outside HandleMovementMode as well as its three
    // members.
    int movementMode = QxtSpanSlider::FreeMovement;
    bool firstDrag = false;
    bool trackingBlocked = false;

public slots:
    void updateRange(int min, int max);
    void movePressedHandle();
};
