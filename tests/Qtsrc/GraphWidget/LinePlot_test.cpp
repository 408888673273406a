// The plot canvas's gestures: clicks, Alt rectangles and Ctrl lassos through
// the real pickers (mouse events) and through their signals, the rectangle
// editor, the lasso machine, the context menus, the axis and canvas zoom and
// the option panel's slide.
#include <memory>

#include <QLineEdit>
#include <QSignalSpy>
#include <QMenu>
#include <QPropertyAnimation>
#include <QWidgetAction>

#include <qwt_legend.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_draw.h>

#include "Object/ObjectSelection.h"
#include "GraphWidget/PlotSelectionTools.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"

using namespace graphtest;

namespace {

class Gestures : public graphtest::Test {
protected:
    void SetUp() override
    {
        graphtest::Test::SetUp();
        plot = OpenPlot(3);
        canvas = plot->canvas();
        area = canvas->canvas();
        curve = canvas->curves.first();
        // X 0..9 and Y 0..90 at fixed scales.
        canvas->setAxisScale(QwtPlot::xBottom, -1, 10);
        canvas->setAxisScale(QwtPlot::yLeft, -10, 100);
        canvas->replot();
        ProcessEvents();
        journaltest::UndoFreshStack(g_groupByProperty);
    }
    // The object's pixel: X = obj, Y = 10 obj.
    QPoint At(int obj) const { return Pixel(canvas, obj, 10 * obj); }
    QwtPlotPicker* Picker(const char* name) const { return area->findChild<QwtPlotPicker*>(name); }
    QwtPlotShapeItem* Shape(int i) const { return static_cast<QwtPlotShapeItem*>(canvas->shapes.value(i)); }

    GraphWidget* plot = nullptr;
    LinePlot* canvas = nullptr;
    QWidget* area = nullptr;
    plotCurve* curve = nullptr;
};

QStringList UndoTexts() { return clustertest::UndoEntries(); }

}  // namespace

TEST_F(Gestures, AltRectanglesSelectReplaceAddAndClear)
{
    // Through the picker: an Alt drag around objects 2, 3 and 4.
    Drag(area, At(2) + QPoint(-8, 8), At(4) + QPoint(8, -8), Qt::AltModifier);
    EXPECT_EQ(TableSelection(), (QVector<int>{2, 3, 4}));
    EXPECT_EQ(SelectedObjects(curve), (QVector<int>{2, 3, 4}));
    ASSERT_EQ(canvas->shapes.size(), 1);
    QwtPlotShapeItem* shape = Shape(0);
    EXPECT_EQ(shape->title().text(), "Rect");
    EXPECT_EQ(shape->pen().color(), QColor(Qt::yellow));
    EXPECT_EQ(shape->pen().style(), Qt::DashLine);
    EXPECT_EQ(shape->brush().color().rgb(), QColor(Qt::darkRed).rgb());
    EXPECT_EQ(shape->brush().color().alpha(), 100);
    EXPECT_EQ(shape->z(), 1000);
    EXPECT_FALSE(shape->testItemAttribute(QwtPlotItem::Legend));

    // A second plain rectangle replaces the selection and the rectangle, as
    // one undo step.
    QwtPlotPicker* sel = Picker("selpicker");
    ASSERT_NE(sel, nullptr);
    journaltest::UndoFreshStack(g_groupByProperty);
    emit sel->selected(QRectF(6.5, 65, 2, 20));  // 7 and 8
    EXPECT_EQ(TableSelection(), (QVector<int>{7, 8}));
    EXPECT_EQ(UndoTexts().size(), 1);
    UndoGroupUndo();
    EXPECT_EQ(TableSelection(), (QVector<int>{2, 3, 4}));
    UndoGroupRedo();
    EXPECT_EQ(TableSelection(), (QVector<int>{7, 8}));
    ASSERT_EQ(canvas->shapes.size(), 1);
    EXPECT_EQ(Shape(0)->boundingRect(), QRectF(6.5, 65, 2, 20));
    // Alt + Shift adds a rectangle and keeps the selection.
    Drag(area, At(0) + QPoint(-8, 8), At(1) + QPoint(8, -8), Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(TableSelection(), (QVector<int>{0, 1, 7, 8}));
    EXPECT_EQ(canvas->shapes.size(), 2);
    EXPECT_EQ(SelectedPoints(curve), (QVector<int>{0, 1, 7, 8}));

    // Over empty space: the selection is cleared, no rectangle, one debug line.
    DebugLines debug;
    emit sel->selected(QRectF(0.2, 50, 0.5, 10));
    EXPECT_TRUE(TableSelection().isEmpty());
    EXPECT_TRUE(canvas->shapes.isEmpty());
    EXPECT_TRUE(curve->selection.isEmpty());
    EXPECT_EQ(debug.lines, QStringList{"empty plot selection"});
    // The adding picker over empty space clears nothing.
    ObjectSelect(5);
    ProcessEvents();
    emit Picker("addselpicker")->selected(QRectF(0.2, 50, 0.5, 10));
    EXPECT_EQ(TableSelection(), QVector<int>{5});
}

TEST_F(Gestures, DraggingARectangleDeselectsWhatItLeavesAndSelectsWhatItCovers)
{
    // Around object 2 only; moved by (1.2, 10) it covers 3 and 4.
    emit Picker("selpicker")->selected(QRectF(1.6, 15, 1.3, 20));
    ASSERT_EQ(TableSelection(), QVector<int>{2});
    QwtPlotShapeItem* shape = Shape(0);
    const QRectF before = shape->boundingRect();
    QSignalSpy reported(canvas->findChild<RecSelEditor*>(), &RecSelEditor::rectChanged);
    journaltest::UndoFreshStack(g_groupByProperty);
    Drag(area, Pixel(canvas, 2.2, 25), Pixel(canvas, 3.4, 35), Qt::NoModifier);
    EXPECT_EQ(TableSelection(), (QVector<int>{3, 4}));
    EXPECT_EQ(UndoTexts(), QStringList{"plot selection[deselect object, select object, select object]"});
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported[0][0].toRectF(), before);
    const QRectF after = shape->boundingRect();
    EXPECT_NEAR(after.width(), before.width(), 1e-9);  // moved, not resized
    EXPECT_NEAR(after.height(), before.height(), 1e-9);
    EXPECT_NEAR(after.left() - before.left(), 1.2, 0.05);
    EXPECT_NEAR(after.top() - before.top(), 10, 0.5);
    EXPECT_EQ(SelectedObjects(curve), (QVector<int>{3, 4}));
    EXPECT_TRUE(shape->isVisible());
    // The press on the rectangle reached neither the panner nor the point picker.
    EXPECT_EQ(canvas->shapes.size(), 1);
}

TEST_F(Gestures, TheEditorsGrabZonesCursorsAndReportedStart)
{
    // x 1.5..4.5, y 15..75: objects 2, 3 and 4.
    emit Picker("selpicker")->selected(QRectF(1.5, 15, 3, 60));
    ASSERT_EQ(canvas->shapes.size(), 1);
    QwtPlotShapeItem* shape = Shape(0);
    auto* editor = canvas->findChild<RecSelEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->enabled);
    const QPoint topLeftOnScreen = Pixel(canvas, 1.5, 75);
    const QPoint rightEdge = Pixel(canvas, 4.5, 45);
    const QPoint middle = Pixel(canvas, 3, 45);
    struct Case {
        QPoint at;
        int zone;
        Qt::CursorShape cursor;  // hovering it (outside the rectangle: the cross)
    } cases[] = {
        {rightEdge + QPoint(-4, 0), 2, Qt::SizeHorCursor},
        {rightEdge + QPoint(3, 0), 2, Qt::CrossCursor},
        {topLeftOnScreen + QPoint(2, 2), 9, Qt::SizeFDiagCursor},
        {Pixel(canvas, 4.5, 15) + QPoint(-2, -2), 6, Qt::SizeFDiagCursor},
        {Pixel(canvas, 4.5, 75) + QPoint(-2, 2), 10, Qt::SizeBDiagCursor},
        {Pixel(canvas, 3, 15) + QPoint(0, -2), 4, Qt::SizeVerCursor},
        {middle, 0, Qt::SizeAllCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(editor->grabZone(shape, c.at), c.zone);
        Mouse(area, QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(area->cursor().shape(), c.cursor);
    }
    Mouse(area, QEvent::MouseMove, Pixel(canvas, 8, 40), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(area->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(editor->itemAt(Pixel(canvas, 8, 40)), nullptr);
    EXPECT_EQ(editor->itemAt(middle), shape);

    // Only the right edge moves; the report starts from the rectangle's own start.
    QSignalSpy reported(editor, &RecSelEditor::rectChanged);
    const QRectF before = shape->boundingRect();
    Drag(area, rightEdge + QPoint(-3, 0), Pixel(canvas, 6.5, 45) + QPoint(-3, 0), Qt::NoModifier);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported[0][0].toRectF(), before);
    QRectF after = shape->boundingRect();
    EXPECT_DOUBLE_EQ(after.left(), before.left());
    EXPECT_DOUBLE_EQ(after.top(), before.top());
    EXPECT_DOUBLE_EQ(after.bottom(), before.bottom());
    EXPECT_NEAR(after.right(), 6.5, 0.05);
    EXPECT_EQ(reported[0][1].toRectF(), after);
    EXPECT_EQ(editor->editedItem, nullptr);
    EXPECT_TRUE(editor->overlay.isNull());
    EXPECT_EQ(TableSelection(), (QVector<int>{2, 3, 4, 5, 6}));

    // Dragged across a second rectangle, the first reports its own start
    // and is raised above the other.
    emit Picker("addselpicker")->selected(QRectF(7.5, 75, 1, 10));
    ASSERT_EQ(canvas->shapes.size(), 2);
    after = shape->boundingRect();
    reported.clear();
    Drag(area, Pixel(canvas, 3, 45), Pixel(canvas, 5, 55), Qt::NoModifier);
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported[0][0].toRectF(), after);
    EXPECT_GT(shape->z(), Shape(1)->z());
}

TEST_F(Gestures, LassosClicksAndTheirModifiers)
{
    // A Ctrl lasso around 2 and 3 (in plot units: a quadrilateral).
    const QPolygon around({Pixel(canvas, 1.5, 10), Pixel(canvas, 3.5, 25), Pixel(canvas, 3.5, 40),
                           Pixel(canvas, 1.5, 30)});
    Mouse(area, QEvent::MouseButtonPress, around[0], Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    for (int i : {1, 2, 3, 0})
        Mouse(area, QEvent::MouseMove, around[i], Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    Mouse(area, QEvent::MouseButtonRelease, around[0], Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(TableSelection(), (QVector<int>{2, 3}));
    EXPECT_TRUE(canvas->shapes.isEmpty());  // a lasso leaves no rectangle
    EXPECT_EQ(UndoTexts(), QStringList{"plot selection[select object, select object]"});

    // A Ctrl click without moving: nothing inside, the selection cleared.
    {
        DebugLines debug;
        Click(area, At(7), Qt::ControlModifier);
        EXPECT_TRUE(TableSelection().isEmpty());
        EXPECT_EQ(debug.lines, QStringList{"empty"});
    }
    // Ctrl + Alt starts nothing.
    {
        ObjectSelect(1);
        ProcessEvents();
        DebugLines debug;
        Drag(area, At(3) + QPoint(-30, 30), At(6) + QPoint(30, -30), Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(TableSelection(), QVector<int>{1});
        EXPECT_TRUE(debug.lines.isEmpty());
        EXPECT_TRUE(canvas->shapes.isEmpty());
    }
    // A plain click replaces the selection, as one undo step; a Shift click toggles.
    const int steps = UndoTexts().size();
    Click(area, At(4) + QPoint(5, 5));
    EXPECT_EQ(TableSelection(), QVector<int>{4});
    EXPECT_EQ(UndoTexts().size(), steps + 1);
    EXPECT_EQ(SelectedPoints(curve), QVector<int>{4});
    Click(area, At(6), Qt::ShiftModifier);
    EXPECT_EQ(TableSelection(), (QVector<int>{4, 6}));
    Click(area, At(4), Qt::ShiftModifier);
    EXPECT_EQ(TableSelection(), QVector<int>{6});
    EXPECT_EQ(SelectedPoints(curve), QVector<int>{6});
    // Farther than 30 pixels from every point: nothing.
    Click(area, At(4) + QPoint(0, 35));
    EXPECT_EQ(TableSelection(), QVector<int>{6});

    // With only-selected on, clicks on unselected points do nothing.
    Action(plot, "actionOnly_selected")->setChecked(true);
    Click(area, At(8));
    Click(area, At(8), Qt::ShiftModifier);
    EXPECT_EQ(TableSelection(), QVector<int>{6});
    // Only-unfiltered: a filtered object's point cannot be added.
    Action(plot, "actionOnly_selected")->setChecked(false);
    Action(plot, "actionOnly_unfiltered")->setChecked(true);
    g_objFiltered[8] = 1;
    Click(area, At(8), Qt::ShiftModifier);
    Click(area, At(8));
    EXPECT_EQ(TableSelection(), QVector<int>{6});
}

TEST_F(Gestures, TheLastOfTwoNearCurvesWinsAndDeletedObjectsAreMarkedOnly)
{
    // A second curve whose object 9 lies 3 pixels from object 2's point.
    const QPoint two = At(2);
    const double x = canvas->canvasMap(QwtPlot::xBottom).invTransform(two.x() + 3);
    canvas->addCurve("X", "Y", {9}, {float(x)}, {20});
    canvas->setAxisScale(QwtPlot::xBottom, -1, 10);
    canvas->setAxisScale(QwtPlot::yLeft, -10, 100);
    canvas->replot();
    Click(area, two);
    EXPECT_EQ(TableSelection(), QVector<int>{9});
    EXPECT_TRUE(curve->selection.isEmpty());  // picked, then cleared by the second curve's pick
    EXPECT_EQ(SelectedObjects(canvas->curves[1]), QVector<int>{9});

    // A deleted object's point is marked, the table leaves it alone.
    g_objDeleted[5] = 1;
    Click(area, At(5));
    EXPECT_EQ(SelectedObjects(curve), QVector<int>{5});
    EXPECT_TRUE(TableSelection().isEmpty());
    EXPECT_EQ(g_objSelected[5], 0);
}

TEST_F(Gestures, TheLassoMachine)
{
    using C = QwtPickerMachine::Command;
    struct Step {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
        QList<C> commands;
        int state;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        bool addMode;
        QList<Step> steps;
    } cases[] = {
        {false,
         {{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrl, {10, 10}, {C::Begin, C::Append, C::Append}, 1},
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, ctrl, {20, 20}, {}, 1},     // 200 squared: too short
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, ctrl, {26, 22}, {C::Append}, 1},
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {90, 90}, {}, 1},  // Ctrl let go
          {QEvent::Wheel, Qt::NoButton, Qt::NoButton, ctrl, {0, 0}, {C::Move}, 1},
          {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrl, {30, 30}, {C::Append}, 1},
          {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {0, 0}, {C::End}, 0},
          {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, ctrl, {0, 0}, {}, 0},
          {QEvent::Wheel, Qt::NoButton, Qt::NoButton, ctrl, {0, 0}, {}, 0}}},
        {false,
         {{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrlShift, {0, 0}, {}, 0},
          {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrl | Qt::AltModifier, {0, 0}, {}, 0},
          {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, ctrl, {0, 0}, {}, 0},
          // A drag that gains Ctrl on the way begins once 20 pixels from the last point.
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, ctrl, {0, 25}, {C::Begin, C::Append}, 1},
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, ctrl, {0, 90}, {}, 1}}},
        {true,
         {{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrl, {0, 0}, {}, 0},
          {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, ctrlShift, {5, 5},
           {C::Begin, C::Append, C::Append}, 1},
          {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, ctrlShift, {5, 25}, {C::Append}, 1},
          {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, ctrlShift, {5, 25}, {C::End}, 0}}},
    };
    QwtEventPattern pattern;
    for (const Case& c : cases) {
        QwtPickerLassoMachine machine(c.addMode);
        EXPECT_EQ(machine.selectionType(), QwtPickerMachine::PolygonSelection);
        g_lassoLastPoint = QPoint();
        int n = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(n++);
            QList<C> got;
            if (s.type == QEvent::Wheel) {
                QWheelEvent wheel(QPointF(), QPointF(), QPoint(), QPoint(0, 120), s.buttons, s.modifiers, Qt::NoScrollPhase,
                                  false);
                got = machine.transition(pattern, &wheel);
            } else {
                QMouseEvent mouse(s.type, s.at, s.button, s.buttons, s.modifiers);
                got = machine.transition(pattern, &mouse);
            }
            EXPECT_EQ(got, s.commands);
            EXPECT_EQ(machine.state(), s.state);
        }
    }
}

// ---------------------------------------------------------------- context menus

namespace {

QLineEdit* TitleEdit(QMenu* menu)
{
    auto* holder = qobject_cast<QWidgetAction*>(menu->actions().value(0));
    return holder ? qobject_cast<QLineEdit*>(holder->defaultWidget()) : nullptr;
}

qColorButton* MenuButton(QMenu* menu, int i)
{
    auto* holder = qobject_cast<QWidgetAction*>(menu->actions().value(i));
    return holder ? qobject_cast<qColorButton*>(holder->defaultWidget()) : nullptr;
}

}  // namespace

TEST_F(Gestures, ContextMenusForTheCanvasTheAxesAndACurve)
{
    const QPoint canvasOrigin = area->mapTo(canvas, QPoint(0, 0));
    // Empty canvas far from every point: styling, "Canvas" read-only.
    std::unique_ptr<QMenu> menu(canvas->buildContextMenu(canvasOrigin + Pixel(canvas, 8, 10)));
    EXPECT_EQ(canvas->contextWidget, area);
    EXPECT_EQ(canvas->closestPick, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(TitleEdit(menu.get())->text(), "Canvas");
    EXPECT_TRUE(TitleEdit(menu.get())->isReadOnly());
    EXPECT_EQ(menu->actions()[1]->text(), "Background Color");
    EXPECT_EQ(MenuButton(menu.get(), 1)->objectName(), "bckcolor");
    EXPECT_EQ(MenuButton(menu.get(), 1)->text(), "Background");
    EXPECT_EQ(MenuButton(menu.get(), 2)->objectName(), "frcolor");
    // Colours for the canvas: the newest piece first, joined by a line break.
    MenuButton(menu.get(), 1)->setColor(Qt::black);
    MenuButton(menu.get(), 2)->setColor(Qt::white);
    EXPECT_EQ(area->styleSheet(), "color:#ffffff;\nbackground-color:#000000;");

    // Within 30 pixels of a point: that curve's panel.
    menu.reset(canvas->buildContextMenu(canvasOrigin + At(5) + QPoint(10, 10)));
    ASSERT_NE(canvas->closestPick, nullptr);
    EXPECT_EQ(canvas->closestPick->curve, curve);
    EXPECT_EQ(canvas->closestPick->point, 5);
    ASSERT_EQ(menu->actions().size(), 1);
    auto* panel = qobject_cast<PlotOptionWidget*>(qobject_cast<QWidgetAction*>(menu->actions()[0])->defaultWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleEdit->text(), curve->title().text());
    EXPECT_TRUE(panel->lineColorButton->isHidden());  // a scatter plot's curve
    panel->sizeSlider->setValue(8);
    EXPECT_EQ(curve->symbol()->size(), QSize(8, 8));
    canvas->contextMenuClosed(menu.get());
    EXPECT_EQ(canvas->closestPick, nullptr);

    // The left axis: its title editable, applied when the menu closes.
    QWidget* left = canvas->axisWidget(QwtPlot::yLeft);
    const QPoint onLeft = left->mapTo(canvas, left->rect().center());
    ModalScript::Answer edit;
    edit.accepted = false;
    edit.menu = [](QMenu* shown) {
        QLineEdit* title = TitleEdit(shown);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Y");
        EXPECT_FALSE(title->isReadOnly());
        title->setText("logP");
    };
    ModalScript::Queue(edit);
    canvas->ContextMenu(onLeft);
    EXPECT_EQ(canvas->axisTitle(QwtPlot::yLeft).text(), "logP");
    EXPECT_EQ(canvas->axisTitle(QwtPlot::xBottom).text(), "X");

    // The plot itself: a black background then a white foreground.
    menu.reset(canvas->buildContextMenu(QPoint(2, 2)));
    EXPECT_EQ(canvas->contextWidget, canvas);
    EXPECT_EQ(TitleEdit(menu.get())->text(), "Background");
    MenuButton(menu.get(), 1)->setColor(Qt::black);
    MenuButton(menu.get(), 2)->setColor(Qt::white);
    EXPECT_EQ(canvas->styleSheet(), "QFrame{color:#ffffff; background-color:#000000;}");
}

// ---------------------------------------------------------------- zoom and panel

namespace {

void Wheel(QWidget* target, QPoint at, int delta, Qt::MouseButtons buttons = Qt::NoButton)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

}  // namespace

TEST_F(Gestures, AxisWheelZoomsAboutTheMouseOrAboutZero)
{
    for (const int type : {0, 3}) {
        SCOPED_TRACE(type);
        canvas->plotType = type;
        for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) canvas->setAxisScale(axis, 0, 10);
        canvas->replot();
        // One notch away from the user over the bottom axis, the pointer at x = 4.
        QWidget* bottom = canvas->axisWidget(QwtPlot::xBottom);
        const QPoint x4 = area->mapTo(canvas, Pixel(canvas, 4, 0));
        Wheel(canvas, QPoint(x4.x(), bottom->mapTo(canvas, bottom->rect().center()).y()), 120);
        const QwtScaleMap xMap = canvas->canvasMap(QwtPlot::xBottom);
        if (type == 0) {
            EXPECT_NEAR(xMap.s1(), 0.364, 0.002);
            EXPECT_NEAR(xMap.s2(), 9.455, 0.002);
        } else {
            EXPECT_NEAR(xMap.s1(), 0, 1e-6);
            EXPECT_NEAR(xMap.s2(), 9.091, 0.002);
        }
        // Over the left axis of the scatter plot: about 0.
        QWidget* left = canvas->axisWidget(QwtPlot::yLeft);
        const QPoint y7 = area->mapTo(canvas, Pixel(canvas, 0, 7));
        Wheel(canvas, QPoint(left->mapTo(canvas, left->rect().center()).x(), y7.y()), 120);
        const QwtScaleMap yMap = canvas->canvasMap(QwtPlot::yLeft);
        if (type == 3) {
            EXPECT_NEAR(yMap.s1(), 0, 1e-6);
            EXPECT_NEAR(yMap.s2(), 9.091, 0.002);
        } else {
            EXPECT_NEAR(yMap.s1(), 7 - 7 / 1.1, 0.01);
        }
    }
}

TEST_F(Gestures, TheCanvasWheelKeepsTheValueUnderThePointer)
{
    // Labels of other widths would move the canvas: the left axis keeps its width.
    canvas->axisScaleDraw(QwtPlot::yLeft)->setMinimumExtent(100);
    canvas->updateLayout();
    canvas->replot();
    const QPoint at = Pixel(canvas, 3, 20);
    const QPointF under(canvas->canvasMap(QwtPlot::xBottom).invTransform(at.x()),
                        canvas->canvasMap(QwtPlot::yLeft).invTransform(at.y()));
    Wheel(area, at, 120);
    // The value under the pointer is still there, within the pixel the
    // tick labels' new widths may shift the canvas by.
    EXPECT_NEAR(canvas->canvasMap(QwtPlot::xBottom).transform(under.x()), at.x(), 1.0);
    EXPECT_NEAR(canvas->canvasMap(QwtPlot::yLeft).transform(under.y()), at.y(), 1.0);
    const double width = canvas->canvasMap(QwtPlot::xBottom).sDist();
    EXPECT_NEAR(width, 11 / 1.1, 0.01);
    Wheel(area, at, -240);
    EXPECT_NEAR(canvas->canvasMap(QwtPlot::xBottom).sDist(), 11 * 1.1, 0.01);
    // The middle button held: nothing.
    Wheel(area, at, 120, Qt::MiddleButton);
    EXPECT_NEAR(canvas->canvasMap(QwtPlot::xBottom).sDist(), 11 * 1.1, 0.01);
}

namespace {

// The panel's slide under way, null when none: checked, then run to its end
// at once instead of waiting out its 200 ms.
QPropertyAnimation* Slide(QWidget* panel)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // finished slides
    const QList<QPropertyAnimation*> slides = panel->findChildren<QPropertyAnimation*>();
    return slides.size() == 1 && slides[0]->state() == QAbstractAnimation::Running ? slides[0] : nullptr;
}

}  // namespace

TEST_F(Gestures, ALegendClickSlidesThePanelInAndACanvasPressSlidesItOut)
{
    auto* legend = qobject_cast<QwtLegend*>(canvas->legend());
    ASSERT_NE(legend, nullptr);
    PlotOptionWidget* panel = canvas->optionPanel;
    ASSERT_TRUE(panel->isHidden());
    emit legend->clicked(canvas->itemToInfo(curve), 0);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->titleEdit->text(), "Y/X");
    QPropertyAnimation* in = Slide(panel);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->propertyName(), "maximumWidth");
    EXPECT_EQ(in->duration(), 200);
    EXPECT_EQ(in->startValue().toInt(), 0);
    EXPECT_EQ(in->endValue().toInt(), 200);
    in->setCurrentTime(200);
    EXPECT_EQ(panel->maximumWidth(), 200);
    // A second click refills it without a new slide.
    curve->setTitle("renamed");
    emit legend->clicked(canvas->itemToInfo(curve), 0);
    EXPECT_EQ(panel->titleEdit->text(), "renamed");
    EXPECT_EQ(Slide(panel), nullptr);
    EXPECT_EQ(panel->maximumWidth(), 200);

    // A press on the canvas slides it out; it is hidden when the slide ends.
    QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, At(8) + QPoint(0, 40));
    QTest::mouseRelease(area, Qt::RightButton, Qt::NoModifier, At(8) + QPoint(0, 40));
    EXPECT_FALSE(panel->isHidden());
    QPropertyAnimation* out = Slide(panel);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->duration(), 200);
    EXPECT_EQ(out->endValue().toInt(), 0);
    out->setCurrentTime(100);
    EXPECT_FALSE(panel->isHidden());
    out->setCurrentTime(200);
    EXPECT_TRUE(panel->isHidden());
}
