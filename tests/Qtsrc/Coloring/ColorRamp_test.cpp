// The colour ramp strip: adding stops by a click, dragging and deleting
// them, the Delete key, the stops handed out and taken back, recolouring by
// a double click; and the value format of the colouring tool tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "Coloring/ColorRamp.h"
#include "sirelmain/ModalScript.h"

namespace {

// A ramp under bars from x 20 to 220: rampRect is x 20..219, y 5..22, and
// a stop at p has its handle's left edge at 16 + 200 p.
class Ramp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ramp.resize(300, 44);
        ramp.onBarUpdated(0, 10, 1, 20, 220);
        ASSERT_EQ(ramp.rampRect, QRect(20, 5, 200, 18));
    }

    static QVector<double> Positions(const QVector<RampStop>& stops)
    {
        QVector<double> out;
        for (const RampStop& s : stops) out << s.pos;
        return out;
    }
    QVector<double> Positions() { return Positions(ramp.getStops()); }
    // The middle of the handle of list entry i.
    QPoint HandleMiddle(int i) const { return ramp.sliders[i].second->geometry().center(); }
    void Press(const QPoint& p) { QTest::mousePress(&ramp, Qt::LeftButton, Qt::NoModifier, p); }
    void MoveTo(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, p, ramp.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(&ramp, &move);
    }
    void Release(const QPoint& p) { QTest::mouseRelease(&ramp, Qt::LeftButton, Qt::NoModifier, p); }
    void FourStops()
    {
        ramp.setStops({{0, Qt::black}, {0.25, Qt::red}, {0.5, Qt::green}, {1, Qt::white}});
        ASSERT_EQ(Positions(), QVector<double>({0, 0.25, 0.5, 1}));
    }

    ColorRamp ramp;
};

}  // namespace

TEST(ColorValueFormat, TheToolTipsFormat)
{
    const std::pair<double, const char*> cases[] = {
            {1234.6, "1235"}, {-5000.2, "-5000"}, {1000, "1000.00"}, {12.346, "12.35"},
            {0.5, "0.5"},     {0.01234, "0.012"}, {-0.25, "-0.25"},  {0, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ColorValueText(value), QString(text)) << value;
}

TEST_F(Ramp, AClickStrictlyInsideTheBarAddsAStop)
{
    QSignalSpy changed(&ramp, &ColorRamp::rampChanged);
    // The border: left, right, top and bottom edges.
    for (const QPoint& p : {QPoint(20, 12), QPoint(219, 12), QPoint(100, 5), QPoint(100, 22)}) {
        Press(p);
        Release(p);
    }
    EXPECT_EQ(Positions(), QVector<double>({0, 1}));
    Press(QPoint(70, 12));
    EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 1}));
    EXPECT_EQ(ramp.getStops()[1].color, QColor(Qt::white));
    EXPECT_GE(changed.count(), 1);
    // Its handle stands under the stop, below the bar.
    EXPECT_EQ(ramp.sliders[1].second->geometry(), QRect(66, 24, 9, 16));

    // Before the first bar report there is no width to place a stop on.
    ColorRamp fresh;
    fresh.resize(300, 44);
    fresh.addSlider(40);
    EXPECT_EQ(fresh.getStops().size(), 2);
}

TEST_F(Ramp, TheEndsCanBeNeitherSelectedNorDragged)
{
    FourStops();
    for (int end : {0, 3}) {
        const QPoint at = HandleMiddle(end);
        Press(at);
        EXPECT_EQ(ramp.selected, -1);
        MoveTo(QPoint(120, at.y()));
        Release(QPoint(120, at.y()));
        EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 0.5, 1}));
    }
}

TEST_F(Ramp, ADraggedHandleStaysSelectedPastItsNeighbour)
{
    FourStops();
    const QColor red(Qt::red);
    Press(HandleMiddle(1));
    EXPECT_EQ(ramp.selected, 1);
    EXPECT_EQ(ramp.lastTouched, 1);
    MoveTo(QPoint(170, 30));  // p = 0.75, past the stop at 0.5
    EXPECT_EQ(ramp.selected, 1);
    EXPECT_DOUBLE_EQ(ramp.sliders[1].first, 0.75);
    // The next getStops sorts, and the selection follows the handle.
    const QVector<RampStop> stops = ramp.getStops();
    EXPECT_EQ(Positions(stops), QVector<double>({0, 0.5, 0.75, 1}));
    EXPECT_EQ(stops[2].color, red);
    EXPECT_EQ(ramp.selected, 2);
    MoveTo(QPoint(120, 30));  // still the same handle
    EXPECT_EQ(Positions(), QVector<double>({0, 0.5, 0.5, 1}));
    Release(QPoint(120, 30));
    EXPECT_EQ(ramp.selected, -1);
}

TEST_F(Ramp, DraggingOffEitherEndDeletesAtOnce)
{
    for (int x : {20, 10, 220, 290}) {
        SCOPED_TRACE(x);
        FourStops();
        QSignalSpy changed(&ramp, &ColorRamp::rampChanged);
        Press(HandleMiddle(2));
        MoveTo(QPoint(x, 30));  // the button is still held
        EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 1}));
        EXPECT_EQ(ramp.selected, -1);
        EXPECT_EQ(ramp.lastTouched, -1);
        EXPECT_EQ(changed.count(), 1);
        MoveTo(QPoint(120, 30));  // nothing is held any more
        EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 1}));
        Release(QPoint(120, 30));
    }
}

// Shift snaps the value to whole steps above min, kept one step inside the
// ends; without Shift the position is where the pointer is.
TEST_F(Ramp, ShiftSnapsToWholeSteps)
{
    FourStops();
    Press(HandleMiddle(1));
    MoveTo(QPoint(106, 30));  // p = 0.43: value 4.3 of 0..10 in steps of 1
    EXPECT_DOUBLE_EQ(ramp.sliders[1].first, 0.43);
    MoveTo(QPoint(106, 30), Qt::ShiftModifier);
    EXPECT_NEAR(ramp.sliders[1].first, 0.4, 1e-9);
    MoveTo(QPoint(214, 30), Qt::ShiftModifier);  // 9.9 would snap to the end
    EXPECT_NEAR(ramp.sliders[1].first, 0.9, 1e-9);
    Release(QPoint(214, 30));
}

TEST_F(Ramp, DeleteRemovesTheInnerHandleUnderTheCursor)
{
    // Only the two ends: nothing, even over one of them.
    QCursor::setPos(ramp.mapToGlobal(HandleMiddle(0)));
    QTest::keyClick(&ramp, Qt::Key_Delete);
    EXPECT_EQ(Positions(), QVector<double>({0, 1}));

    FourStops();
    QCursor::setPos(ramp.mapToGlobal(QPoint(120, 2)));  // over no handle
    QTest::keyClick(&ramp, Qt::Key_Delete);
    EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 0.5, 1}));
    QCursor::setPos(ramp.mapToGlobal(HandleMiddle(2)));
    QSignalSpy changed(&ramp, &ColorRamp::rampChanged);
    QTest::keyClick(&ramp, Qt::Key_Delete);
    EXPECT_EQ(Positions(), QVector<double>({0, 0.25, 1}));
    EXPECT_EQ(changed.count(), 1);
    // Other keys are left to the parent.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&ramp, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(Ramp, StopsGoOutAndComeBack)
{
    const QVector<RampStop> stops{{0, Qt::blue}, {0.3, Qt::yellow}, {0.6, QColor(10, 20, 30)}, {1, Qt::red}};
    QSignalSpy changed(&ramp, &ColorRamp::rampChanged);
    ramp.setStops(stops);
    EXPECT_EQ(changed.count(), 1);
    const QVector<RampStop> back = ramp.getStops();
    ASSERT_EQ(back.size(), stops.size());
    for (int i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(back[i].pos, stops[i].pos) << i;
        EXPECT_EQ(back[i].color, stops[i].color) << i;
    }
    ramp.setStops({});
    EXPECT_EQ(ramp.getStops().size(), 4);
    // Unsorted stops come back sorted; the end colours are the first and last.
    ramp.setStops({{1, Qt::red}, {0, Qt::blue}, {0.5, Qt::green}});
    EXPECT_EQ(Positions(), QVector<double>({0, 0.5, 1}));
    ramp.setColor1(Qt::cyan);
    ramp.setColor2(Qt::magenta);
    EXPECT_EQ(ramp.getStops().first().color, QColor(Qt::cyan));
    EXPECT_EQ(ramp.getStops().last().color, QColor(Qt::magenta));
}

TEST_F(Ramp, ADoubleClickRecoloursThroughTheColourDialog)
{
    FourStops();
    QSignalSpy request(&ramp, &ColorRamp::updateSliderColorRequest);
    QSignalSpy end(&ramp, &ColorRamp::slider2Changed);
    ModalScript::Answer pick;
    pick.color = QColor(12, 34, 56);
    ModalScript::Queue(pick);
    QTest::mouseDClick(&ramp, Qt::LeftButton, Qt::NoModifier, HandleMiddle(1));
    ASSERT_EQ(request.count(), 1);
    EXPECT_EQ(request.takeFirst().at(0).toInt(), 1);
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Color);
    EXPECT_EQ(ModalScript::ShownLog()[0].defaultText, "#ffffff");
    EXPECT_EQ(ramp.getStops()[1].color, QColor(12, 34, 56));

    ModalScript::QueueCancel();
    QTest::mouseDClick(&ramp, Qt::LeftButton, Qt::NoModifier, HandleMiddle(2));
    EXPECT_EQ(ramp.getStops()[2].color, QColor(Qt::green));

    // An end: its colour button is told as after a pick from its menu.
    pick.color = QColor(200, 100, 0);
    ModalScript::Queue(pick);
    QTest::mouseDClick(&ramp, Qt::LeftButton, Qt::NoModifier, HandleMiddle(3));
    EXPECT_EQ(ramp.getStops()[3].color, QColor(200, 100, 0));
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.takeFirst().at(0).value<QColor>(), QColor(200, 100, 0));

    // Over nothing: no dialog.
    ModalScript::ClearShown();
    QTest::mouseDClick(&ramp, Qt::LeftButton, Qt::NoModifier, QPoint(290, 40));
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
}

// A pick from a handle's menu (the grid sets the button's colour) becomes
// the stop's colour, and an end's reaches slider1Changed.
TEST_F(Ramp, AMenuPickRecoloursTheStop)
{
    QSignalSpy first(&ramp, &ColorRamp::slider1Changed);
    QSignalSpy changed(&ramp, &ColorRamp::rampChanged);
    ramp.setColor1(Qt::black);
    changed.clear();
    ramp.sliders.first().second->QSint::ColorButton::setColor(QColor(Qt::darkCyan));
    EXPECT_EQ(ramp.getStops().first().color, QColor(Qt::darkCyan));
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // setColor1 does not tell the button: no second signal.
    ramp.setColor1(Qt::yellow);
    EXPECT_EQ(first.count(), 1);
    // The same colour picked again after that is a change of the stop.
    ramp.sliders.first().second->QSint::ColorButton::setColor(QColor(Qt::darkCyan));
    EXPECT_EQ(ramp.getStops().first().color, QColor(Qt::darkCyan));
}
