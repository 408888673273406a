// A slider with two handles that select a span, lower..upper, inside its
// range.  The movement mode says how the handles may approach or pass each
// other; the part of the groove between them is drawn highlighted.
#pragma once

#include <QSlider>

class QxtSpanSliderPrivate;

// The small base of a private part: the pointer back to its public object.
template <typename Pub>
class QxtPrivate {
public:
    virtual ~QxtPrivate() = default;
    void QXT_setPublic(Pub* pub) { qxt_p_ptr = pub; }

protected:
    Pub& qxt_p() { return *qxt_p_ptr; }
    const Pub& qxt_p() const { return *qxt_p_ptr; }

private:
    Pub* qxt_p_ptr = nullptr;
};

class QxtSpanSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ lowerValue WRITE setLowerValue)
    Q_PROPERTY(int upperValue READ upperValue WRITE setUpperValue)
    Q_PROPERTY(int lowerPosition READ lowerPosition WRITE setLowerPosition)
    Q_PROPERTY(int upperPosition READ upperPosition WRITE setUpperPosition)
    Q_PROPERTY(HandleMovementMode handleMovementMode READ handleMovementMode WRITE setHandleMovementMode)

public:
    // Any other value: the handles move without limit and never exchange roles.
    enum HandleMovementMode { FreeMovement = 0, NoCrossing = 1, NoOverlapping = 2 };
    Q_ENUM(HandleMovementMode)
    enum SpanHandle { NoHandle = 0, LowerHandle = 1, UpperHandle = 2 };

    explicit QxtSpanSlider(QWidget* parent = nullptr);
    ~QxtSpanSlider() override;

    HandleMovementMode handleMovementMode() const;
    void setHandleMovementMode(HandleMovementMode mode);

    // The smaller and the larger of the two ends, ordered even while the
    // handles exchange roles.
    int lowerValue() const;
    int upperValue() const;
    int lowerPosition() const;
    int upperPosition() const;

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    // Bounds both ends to the range and puts them in order; emits for the
    // ends that changed, then spanChanged; nothing when neither changed.
    void setSpan(int lower, int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class QxtSpanSliderPrivate;
    QxtSpanSliderPrivate* d = nullptr;
};
