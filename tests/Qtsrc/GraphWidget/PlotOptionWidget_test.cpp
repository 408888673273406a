// The plot option panel on real curves, the rounded colour button and the
// curves' colour ramp.
#include <cmath>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QWidgetAction>

#include <qwt_symbol.h>

#include "ColorPicker/ColorGrid.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"

namespace {

using PlotOptions = objtest::Test;

struct Ramp {
    float t, r, g, b;
};

// Builds a LinePlot over a three-object table with two identical curves through (0,0), (1,1) and
// (2,2). Each has a 4 x 4 ellipse with a yellow fill and a blue 1-wide outline. It keeps the
// plot's own option panel, so the tests drive the same widget the plot uses.
class Panel : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        // Three objects, so that the ids 0, 1 and 2 passed to addCurve exist in the table.
        clustertest::Start(3);
        plot = new LinePlot(nullptr);
        // Looping over the addresses of the two member pointers lets one body fill first and then
        // second, each from the curve addCurve appended last.
        for (plotCurve** c : {&first, &second}) {
            plot->addCurve("X", "Y", {0, 1, 2}, {0, 1, 2}, {0, 1, 2});
            *c = plot->curves.last();
            (*c)->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::yellow), QPen(Qt::blue, 1), QSize(4, 4)));
        }
        // The panel is never deleted here; TearDown deletes only the plot.
        panel = plot->optionPanel;
    }
    void TearDown() override
    {
        delete plot;
        objtest::Test::TearDown();
    }
    LinePlot* plot = nullptr;
    PlotOptionWidget* panel = nullptr;
    plotCurve* first = nullptr;
    plotCurve* second = nullptr;
};

}  // namespace

// The ramp is checked at both ends and the middle, within 0.002 for each channel. At t = 0.25 the
// raw red value falls below zero, so the exact 0 expected there can only come from a clamp.
TEST_F(PlotOptions, RainbowRampValues)
{
    // Each entry gives t and the red, green and blue components expected for it, read from v.x,
    // v.y and v.z in that order.
    const Ramp cases[] = {
        {0.0f, 0.271f, 0.075f, 0.919f},
        {0.5f, 0.215f, 0.986f, 0.400f},
        {1.0f, 0.978f, 0.243f, 0.222f},
    };
    for (const Ramp& c : cases) {
        const Vec3f v = PlotRainbowColor(c.t);
        EXPECT_NEAR(v.x, c.r, 0.002) << c.t;
        EXPECT_NEAR(v.y, c.g, 0.002) << c.t;
        EXPECT_NEAR(v.z, c.b, 0.002) << c.t;
    }
    // Red at a quarter is about -0.021 before the clamp.
    EXPECT_NEAR(0.5f * std::cos(6.28318f * (0.688f * 0.25f + 0.318f)) + 0.478f, -0.021f, 0.002f);
    // EXPECT_EQ rather than EXPECT_NEAR, because a clamped channel must be exactly zero.
    EXPECT_EQ(PlotRainbowColor(0.25f).x, 0.0f);
}

// setItem with SymbolCurve hides the line colour button, the width row and the smooth box, but
// keeps the size row. With LineCurve it shows them again and loads the curve's current values into
// every control.
TEST_F(Panel, ScatterCurvesHideTheLineControlsAndLineCurvesShowThem)
{
    panel->setItem(first, SymbolCurve, 0);
    for (QWidget* w : {static_cast<QWidget*>(panel->lineColorButton), panel->widthRow,
                       static_cast<QWidget*>(panel->smoothBox)})
        EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(panel->sizeRow->isHidden());
    panel->setItem(first, LineCurve, 0);
    for (QWidget* w : {static_cast<QWidget*>(panel->lineColorButton), panel->widthRow,
                       static_cast<QWidget*>(panel->smoothBox)})
        EXPECT_FALSE(w->isHidden());
    // The title is the y name, a slash, then the x name, as loadPoints names a curve.
    EXPECT_EQ(panel->titleEdit->text(), "Y/X");
    EXPECT_EQ(panel->lineColorButton->text(), "Line");
    // The line colour is compared with the curve's own pen rather than a constant, because the pen
    // colour comes from the ramp at random.
    EXPECT_EQ(panel->lineColorButton->color(), first->pen().color());
    EXPECT_EQ(panel->symbolFillButton->color(), QColor(Qt::yellow));
    // The width row reads the line pen's width of 4 set when the curve was added. The symbol is
    // also 4 wide, but the next line's sizeSlider is what reads that.
    EXPECT_EQ(panel->widthSlider->value(), 4);
    EXPECT_EQ(panel->sizeSlider->value(), 4);
    EXPECT_EQ(panel->borderSlider->value(), 1);
    // A kind the panel does not know changes nothing.
    panel->titleEdit->setText("kept");
    // If setItem had loaded second, the edit would read Y/X again, so "kept" surviving shows this
    // call returned before touching any control.
    panel->setItem(second, 7, 0);
    EXPECT_EQ(panel->titleEdit->text(), "kept");
}

// Each control writes straight into the curve last given to setItem, with no apply step, so each
// assertion follows its own change.
TEST_F(Panel, EveryControlEditsTheCurve)
{
    panel->setItem(first, LineCurve, 0);
    // In the picture list, index 0 gives NoSymbol and index 15 gives Hexagon.
    QTest::mouseClick(panel->symbolPictures[0], Qt::LeftButton);
    EXPECT_EQ(first->symbol()->style(), QwtSymbol::NoSymbol);
    QTest::mouseClick(panel->symbolPictures[15], Qt::LeftButton);
    EXPECT_EQ(first->symbol()->style(), QwtSymbol::Hexagon);
    EXPECT_EQ(first->symbol()->brush().color(), QColor(Qt::yellow));  // the rest kept

    panel->borderSlider->setValue(3);
    EXPECT_EQ(first->symbol()->pen().width(), 3);
    EXPECT_EQ(first->symbol()->pen().color(), QColor(Qt::blue));
    panel->borderSlider->setValue(-1);  // the outline in the fill colour, width 0
    EXPECT_EQ(first->symbol()->pen().width(), 0);
    EXPECT_EQ(first->symbol()->pen().color(), QColor(Qt::yellow));
    // One slider value sets both sides, so 9 becomes 9 x 9.
    panel->sizeSlider->setValue(9);
    EXPECT_EQ(first->symbol()->size(), QSize(9, 9));
    // The width slider acts on the curve's line pen, not on the symbol's outline.
    panel->widthSlider->setValue(7);
    EXPECT_EQ(first->pen().width(), 7);

    panel->symbolFillButton->setColor(Qt::green);
    EXPECT_EQ(first->symbol()->brush().color(), QColor(Qt::green));
    EXPECT_EQ(panel->symbolFillButton->text(), "Symbol fill");
    panel->lineColorButton->setColor(Qt::magenta);
    EXPECT_EQ(first->pen().color(), QColor(Qt::magenta));
    // The width of 7 set above survives a colour change, so the pen is edited in place rather than
    // rebuilt with defaults.
    EXPECT_EQ(first->pen().width(), 7);

    // Checking the box sets the Fitted attribute and gives the curve a fitter. Unchecking clears
    // the attribute, and only the attribute is checked afterwards.
    panel->smoothBox->setChecked(true);
    EXPECT_TRUE(first->testCurveAttribute(QwtPlotCurve::Fitted));
    EXPECT_NE(first->curveFitter(), nullptr);
    panel->smoothBox->setChecked(false);
    EXPECT_FALSE(first->testCurveAttribute(QwtPlotCurve::Fitted));

    panel->titleEdit->setText("renamed");
    EXPECT_EQ(first->title().text(), "renamed");

    EXPECT_EQ(panel->visibilityButton->text(), "Hide");
    panel->visibilityButton->click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(panel->visibilityButton->text(), "Hide");  // the caption stays
    // The second click brings the curve back, so the button toggles the curve's current visibility
    // rather than always hiding it.
    panel->visibilityButton->click();
    EXPECT_TRUE(first->isVisible());
}

// Once setItem has moved to second, the width, title, symbol picture, visibility and border colour
// must all land on second only. The first curve must keep its pen, title, ellipse, visibility and
// blue outline.
TEST_F(Panel, AfterASecondCurveNoChangeReachesTheFirst)
{
    panel->setItem(first, LineCurve, 0);
    panel->setItem(second, LineCurve, 0);
    // The first curve's state is copied before any edit, so the comparisons below catch any change
    // to it.
    const QPen pen = first->pen();
    const QString title = first->title().text();
    panel->widthSlider->setValue(9);
    panel->titleEdit->setText("second");
    QTest::mouseClick(panel->symbolPictures[3], Qt::LeftButton);
    panel->visibilityButton->click();
    panel->symbolBorderButton->setColor(Qt::cyan);
    EXPECT_EQ(first->pen(), pen);
    EXPECT_EQ(first->title().text(), title);
    EXPECT_EQ(first->symbol()->style(), QwtSymbol::Ellipse);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->symbol()->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(second->pen().width(), 9);
    EXPECT_EQ(second->title().text(), "second");
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->symbol()->pen().color(), QColor(Qt::cyan));
}

// The colour dialog path emits colorChanged even when the picked colour equals the current one.
// The test checks one emission for the same red, two for a new green, and none for a cancel, which
// also leaves the colour unchanged.
TEST_F(PlotOptions, TheColourDialogEmitsEvenForTheSameColour)
{
    qColorButton button(nullptr);
    button.setColor(Qt::red);
    // The spy counts every emission since it was made or last cleared, so each clear starts a
    // fresh count.
    QSignalSpy changed(&button, &QSint::ColorButton::colorChanged);
    ModalScript::Answer same;
    same.color = Qt::red;
    // The queued answer is what the dialog opened by oDialogButton returns, so no user is needed.
    ModalScript::Queue(same);
    button.oDialogButton();
    EXPECT_EQ(changed.count(), 1);
    changed.clear();
    ModalScript::Answer other;
    other.color = Qt::green;
    ModalScript::Queue(other);
    button.oDialogButton();
    // A new colour gives two emissions for one pick, so any receiver of colorChanged must accept a
    // repeated colour.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(button.color(), QColor(Qt::green));
    changed.clear();
    // A queued cancel makes the dialog return without a colour: no emission, and green stays.
    ModalScript::QueueCancel();
    button.oDialogButton();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(button.color(), QColor(Qt::green));
}

// The "Choose Color..." action and the ColorGrid held by a QWidgetAction are both found in the
// button's menu. Triggering the action with blue queued must emit like oDialogButton and leave a
// 24 x 24 icon that is transparent in its corner and blue in its middle.
TEST_F(PlotOptions, ColourButtonsDrawRoundedIconsAndKeepTheirGridOpen)
{
    qColorButton button(nullptr);
    button.setIconSize(QSize(24, 24));
    // "Choose Color..." reaches this class's handler: its icon is rounded.
    QAction* dialog = nullptr;
    QSint::ColorGrid* grid = nullptr;
    // One pass over the menu's actions finds both the dialog entry, by its text, and the grid, as
    // the default widget of a QWidgetAction.
    for (QAction* action : button.menu()->actions()) {
        if (action->text() == "Choose Color...") dialog = action;
        if (auto* holder = qobject_cast<QWidgetAction*>(action))
            grid = qobject_cast<QSint::ColorGrid*>(holder->defaultWidget());
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(grid, nullptr);
    ModalScript::Answer blue;
    blue.color = Qt::blue;
    ModalScript::Queue(blue);
    QSignalSpy changed(&button, &QSint::ColorButton::colorChanged);
    dialog->trigger();
    // Two emissions, as a new colour gives through oDialogButton in the test above, show that the
    // action reaches the same handler.
    EXPECT_EQ(changed.count(), 2);
    // The pixmap is taken at the icon size set above, so (0,0) is its corner pixel and (12,12) its
    // centre.
    const QImage icon = button.icon().pixmap(QSize(24, 24)).toImage();
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);  // a rounded corner
    EXPECT_EQ(QColor(icon.pixel(12, 12)), QColor(Qt::blue));

    // A colour picked in the grid leaves the pop-up open.
    button.menu()->show();
    // accepted is emitted directly, as a pick in the grid would emit it. The menu is hidden
    // afterwards, before the button goes out of scope.
    emit grid->accepted();
    EXPECT_TRUE(button.menu()->isVisible());
    button.menu()->hide();
}
