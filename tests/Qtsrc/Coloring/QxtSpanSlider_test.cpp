// The range slider: its setters and signals, drags of its handles in every
// movement mode, the keys, and the presses it refuses.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include "Coloring/QxtSpanSlider.h"

namespace {

using Span = std::pair<int, int>;

// Fixture: each test starts with a fresh horizontal slider, range 0..10, 230 by 30 px, in the
// Fusion style. Pixel positions are then worked out from that style's geometry rather than fixed
// in the tests.
class SpanSlider : public ::testing::Test {
protected:
    void SetUp() override { Make("Fusion"); }

    // Builds a new slider in the named style; the drag test calls it once per row so no handle
    // roles or pressed state carry over from an earlier row.
    void Make(const char* styleName)
    {
        // The old slider goes first because setStyle does not hand the style over to it; replacing
        // the style while the slider still used it would leave the slider pointing at a deleted
        // style.
        slider.reset();
        style.reset(QStyleFactory::create(QLatin1String(styleName)));
        // QStyleFactory::create gives null for a name it does not know. This ASSERT returns only
        // from Make, so the test stops only through gtest's fatal-failure check.
        ASSERT_NE(style, nullptr) << styleName;
        slider = std::make_unique<QxtSpanSlider>();
        slider->setStyle(style.get());
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 10);
        slider->resize(230, 30);
        // The drag expectations read the values after every move, which needs tracking; without it
        // the values would change only on release.
        ASSERT_TRUE(slider->hasTracking());
    }

    // The window x of the middle of a handle standing at value v, from the
    // style's own geometry.
    int PixelOf(int v) const
    {
        // A style option built by hand for value v, so the style reports where the handle would
        // stand there, not where it stands now.
        QStyleOptionSlider opt;
        opt.initFrom(slider.get());
        opt.orientation = Qt::Horizontal;
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        opt.sliderPosition = opt.sliderValue = v;
        opt.state |= QStyle::State_Horizontal;
        const QRect groove = style->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider.get());
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider.get());
        // Pixels the handle's left edge can travel: the groove width minus the handle width.
        // Example: a groove from x 0 to 229 and an 11 px handle give 219, so v 0 maps to x 0 + 0 +
        // 5 = 5 and v 10 to 0 + 219 + 5 = 224.
        const int span = groove.right() - handle.width() + 1 - groove.x();
        // Adding half the handle width aims at the handle's middle, so a press lands on the handle
        // and not on the groove beside it.
        return groove.x() + QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, v, span) + handle.width() / 2;
    }
    // The vertical middle of the widget: 15 for the 30 px height.
    int Y() const { return slider->height() / 2; }
    void Press(int v) { QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(PixelOf(v), Y())); }
    // Moves with the left button held; QTest has no such move for widgets.
    void MoveTo(const QPoint& p)
    {
        // The button is NoButton because a move changes no button. The buttons field, LeftButton,
        // says the left one is held, which is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, p, slider->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider.get(), &move);
    }
    void MoveTo(int v) { MoveTo(QPoint(PixelOf(v), Y())); }
    void Release(int v) { QTest::mouseRelease(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(PixelOf(v), Y())); }
    // The span as (lower, upper), for comparing with one expected pair.
    Span Now() const { return {slider->lowerValue(), slider->upperValue()}; }

    // Declared before slider, so it is destroyed after it when the fixture goes away.
    std::unique_ptr<QStyle> style;
    std::unique_ptr<QxtSpanSlider> slider;
};

}  // namespace

TEST_F(SpanSlider, SettersBoundOrderAndSignalOnlyWhatChanged)
{
    // Signals are recorded as text in arrival order, so the expectations check the order of the
    // signals as well as their values.
    QStringList emitted;
    QObject::connect(slider.get(), &QxtSpanSlider::lowerValueChanged, [&](int v) { emitted << QString("lower %1").arg(v); });
    QObject::connect(slider.get(), &QxtSpanSlider::upperValueChanged, [&](int v) { emitted << QString("upper %1").arg(v); });
    QObject::connect(slider.get(), &QxtSpanSlider::spanChanged,
                     [&](int a, int b) { emitted << QString("span %1 %2").arg(a).arg(b); });

    // Reversed arguments are put in order: lower 3, upper 8. Each end's own signal comes before
    // spanChanged.
    slider->setSpan(8, 3);
    EXPECT_EQ(emitted, QStringList({"lower 3", "upper 8", "span 3 8"}));
    EXPECT_EQ(Now(), Span(3, 8));
    EXPECT_EQ(slider->lowerPosition(), 3);
    EXPECT_EQ(slider->upperPosition(), 8);
    emitted.clear();
    // Giving the same span again, in either order, must emit nothing.
    slider->setSpan(8, 3);
    slider->setSpan(3, 8);
    EXPECT_TRUE(emitted.isEmpty()) << emitted.join("; ").toStdString();

    // Only the upper end moves, so there is no lower signal, and spanChanged still follows.
    slider->setUpperValue(5);
    EXPECT_EQ(emitted, QStringList({"upper 5", "span 3 5"}));
    emitted.clear();

    // Ends outside the range are clamped to 0 and 10.
    slider->setSpan(-5, 20);
    EXPECT_EQ(Now(), Span(0, 10));
    EXPECT_EQ(emitted, QStringList({"lower 0", "upper 10", "span 0 10"}));

    // A narrower range re-bounds the span: signals for the ends that moved.
    slider->setSpan(3, 8);
    emitted.clear();
    // Narrowing the range to 0..6 clamps only the upper end, 8 to 6. Lower 3 stays inside, so no
    // lower signal is emitted.
    slider->setRange(0, 6);
    EXPECT_EQ(Now(), Span(3, 6));
    EXPECT_EQ(emitted, QStringList({"upper 6", "span 3 6"}));
    emitted.clear();
    // A minimum of 4 lifts lower 3 to 4. Upper 6 is already inside 4..20 and does not signal.
    slider->setRange(4, 20);
    EXPECT_EQ(Now(), Span(4, 6));
    EXPECT_EQ(emitted, QStringList({"lower 4", "span 4 6"}));
    emitted.clear();
    // A wider range that still holds 4..6 moves neither end.
    slider->setRange(0, 30);
    EXPECT_TRUE(emitted.isEmpty());
}

// Drags with tracking: each row presses a handle, moves step by step and
// reads the span after each step.
TEST_F(SpanSlider, DragsInEveryMovementMode)
{
    // One drag: mode is an int so that 3, which has no named enumerator here, can be given.
    // spans[i] is the span expected after moving to to[i], so the two vectors must be the same
    // length.
    struct Row {
        const char* name;
        int mode;
        Span start;
        int press;
        std::vector<int> to;
        std::vector<Span> spans;
    };
    // Each row presses at the value given in press. Example: the NoCrossing row drags the lower
    // handle to 4, giving (4, 5), then to 7, where it stops at the upper value, giving (5, 5).
    const Row rows[] = {
            {"free movement passes the upper handle", QxtSpanSlider::FreeMovement, {2, 5}, 2, {5, 6, 7},
             {{5, 5}, {5, 6}, {5, 7}}},
            {"mode 3 reorders on every step", 3, {2, 5}, 2, {6, 7}, {{5, 6}, {6, 7}}},
            {"no crossing stops at the upper value", QxtSpanSlider::NoCrossing, {2, 5}, 2, {4, 7}, {{4, 5}, {5, 5}}},
            {"no overlapping stops one below", QxtSpanSlider::NoOverlapping, {2, 5}, 2, {7}, {{4, 5}}},
            {"the upper handle alone", QxtSpanSlider::NoCrossing, {2, 5}, 5, {8, 1}, {{2, 8}, {2, 2}}},
            {"both at 5: the press takes the upper, left makes it the lower", 3, {5, 5}, 5, {3, 2}, {{3, 5}, {2, 5}}},
            {"both at 5: right moves the upper end", 3, {5, 5}, 5, {7}, {{5, 7}}},
            {"both at 5, no crossing: left moves the lower end", QxtSpanSlider::NoCrossing, {5, 5}, 5, {3}, {{3, 5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Make("Fusion");
        // The int is cast to the enum without a check, so mode 3 reaches the slider unchanged.
        slider->setHandleMovementMode(QxtSpanSlider::HandleMovementMode(row.mode));
        slider->setSpan(row.start.first, row.start.second);
        Press(row.press);
        EXPECT_TRUE(slider->isSliderDown());
        // Whatever the mode, lower must never exceed upper after any step.
        for (size_t i = 0; i < row.to.size(); ++i) {
            MoveTo(row.to[i]);
            EXPECT_EQ(Now(), row.spans[i]) << "step " << i;
            EXPECT_LE(slider->lowerValue(), slider->upperValue());
        }
        // Releasing at the last value checks that the release itself moves nothing; the span stays
        // at the final expected pair.
        Release(row.to.back());
        EXPECT_FALSE(slider->isSliderDown());
        EXPECT_EQ(Now(), row.spans.back());
    }
}

// Home and End move the lower and the upper end whichever handle is main:
// before and after a free drag has exchanged the handles' roles.
TEST_F(SpanSlider, HomeAndEndAddressTheEndsWhicheverHandleIsMain)
{
    slider->setHandleMovementMode(QxtSpanSlider::FreeMovement);
    slider->setSpan(2, 5);
    // Home takes the lower end to the minimum, 0, and End the upper end to the maximum, 10.
    QTest::keyClick(slider.get(), Qt::Key_Home);
    EXPECT_EQ(Now(), Span(0, 5));
    QTest::keyClick(slider.get(), Qt::Key_End);
    EXPECT_EQ(Now(), Span(0, 10));

    slider->setSpan(2, 5);
    Press(2);
    for (int v : {5, 6, 7}) MoveTo(v);  // the lower handle became the upper (and main) one
    Release(7);
    ASSERT_EQ(Now(), Span(5, 7));
    // After the free drag, which swapped the handles' roles, Home still moves the lower end (5 to
    // 0) and End the upper end (7 to 10).
    QTest::keyClick(slider.get(), Qt::Key_Home);
    EXPECT_EQ(Now(), Span(0, 7));
    QTest::keyClick(slider.get(), Qt::Key_End);
    EXPECT_EQ(Now(), Span(0, 10));
    // Right moves the main handle: now the upper one, already at the end;
    // Up the other, lower one.
    QTest::keyClick(slider.get(), Qt::Key_Up);
    // Up moves the lower end by one step, from 0 to 1.
    EXPECT_EQ(Now(), Span(1, 10));
}

TEST_F(SpanSlider, ADragBeyondTheMaximumDragDistancePutsTheHandleBack)
{
    // This test uses the Windows style and reads its PM_MaximumDragDistance as m; the vertical
    // positions below are built from m.
    Make("Windows");
    QStyleOptionSlider opt;
    opt.initFrom(slider.get());
    const int m = style->pixelMetric(QStyle::PM_MaximumDragDistance, &opt, slider.get());
    // The far move below needs a non-negative distance to build its positions on.
    ASSERT_GE(m, 0);
    // Mode 3, starting at (2, 5) and pressing the lower handle.
    slider->setHandleMovementMode(QxtSpanSlider::HandleMovementMode(3));
    slider->setSpan(2, 5);
    Press(2);
    MoveTo(4);
    EXPECT_EQ(Now(), Span(4, 5));
    // 10 px beyond the drag distance below the widget, the span goes back to the pressed start,
    // (2, 5), although x still points at 4.
    MoveTo(QPoint(PixelOf(4), slider->height() + m + 10));
    EXPECT_EQ(Now(), Span(2, 5));
    // Within reach again, the handle follows x once more, to 3.
    MoveTo(QPoint(PixelOf(3), slider->height() + m - 2));  // back within reach
    EXPECT_EQ(Now(), Span(3, 5));
    Release(3);
}

TEST_F(SpanSlider, PressesItRefuseChangeNothing)
{
    slider->setHandleMovementMode(QxtSpanSlider::HandleMovementMode(3));
    slider->setSpan(2, 5);
    // Another button already held.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(PixelOf(2), Y()), slider->mapToGlobal(QPoint(PixelOf(2), Y())),
                      Qt::LeftButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    // The press comes while the right button is also held. It must not be accepted and must not
    // start a drag.
    QApplication::sendEvent(slider.get(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_FALSE(slider->isSliderDown());
    // No drag began, so the later move leaves (2, 5) in place.
    MoveTo(8);
    EXPECT_EQ(Now(), Span(2, 5));

    // Minimum equal to maximum.
    slider->setRange(4, 4);
    ASSERT_EQ(Now(), Span(4, 4));
    QMouseEvent again(QEvent::MouseButtonPress, QPoint(PixelOf(4), Y()), slider->mapToGlobal(QPoint(PixelOf(4), Y())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider.get(), &again);
    EXPECT_FALSE(again.isAccepted());
    EXPECT_FALSE(slider->isSliderDown());
    MoveTo(QPoint(0, Y()));
    EXPECT_EQ(Now(), Span(4, 4));
}
