// The plot window opened by the main window's graph command: the plot-type
// choice, the axis question, the toolbar, the colours of the looks, help, and
// the selection and filtering notices between the object table and several
// open windows.
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QTextEdit>

#include <qwt_plot_picker.h>

#include "Object/ObjectFilter.h"
#include "Object/ObjectSelection.h"
#include "Preferences/Options.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "sirelmain/MainState.h"

using namespace graphtest;

namespace {

using PlotWindow = graphtest::Test;

// Only boxes still on screen are counted, so a help box that was closed but is still a child of
// the window does not add to the number.
QList<QMessageBox*> HelpBoxes(GraphWidget* plot)
{
    QList<QMessageBox*> boxes;
    for (QMessageBox* box : plot->findChildren<QMessageBox*>())
        if (box->isVisible()) boxes << box;
    return boxes;
}

// Counts the log's entries of one kind; tests call ClearShown first so that the count covers only
// the step that follows.
int Shown(ModalScript::Kind kind)
{
    int n = 0;
    for (const ModalScript::Shown& s : ModalScript::ShownLog()) n += s.kind == kind;
    return n;
}

}  // namespace

TEST_F(PlotWindow, ANewWindowOffersTwoPicturesAndTheScatterOneMakesACanvas)
{
    window->on_actiongraph_triggered();
    ASSERT_EQ(window->plotWindows.size(), 1);
    GraphWidget* plot = window->plotWindows.first();
    EXPECT_EQ(plot->windowTitle(), "GraphWidget");
    EXPECT_TRUE(plot->isWindow());
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(plot->size(), QSize(808, 657));
    // Closing deletes the window, and closing the last plot window does not quit the application.
    EXPECT_TRUE(plot->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(plot->testAttribute(Qt::WA_QuitOnClose));
    for (const char* name : {"linePicture", "scatterPicture"}) {
        auto* picture = plot->findChild<ClickLabel*>(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_TRUE(picture->isVisible()) << name;
        EXPECT_FALSE(picture->pixmap()->isNull()) << name;
    }
    // There is no canvas until a plot type is chosen, and until then the curve and filter commands
    // stay disabled.
    EXPECT_EQ(plot->canvas(), nullptr);
    EXPECT_FALSE(Action(plot, "actionX")->isEnabled());
    EXPECT_FALSE(Action(plot, "actionOnly_selected")->isEnabled());
    EXPECT_FALSE(Action(plot, "actionOnly_unfiltered")->isEnabled());
    // Only "File" and "?" in the menu bar.
    QStringList menus;
    for (QAction* a : plot->menuBar()->actions())
        if (a->isVisible()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"File", "?"}));

    // The axis question cancelled: an empty canvas of symbols only.
    ModalScript::ClearShown();
    // No answer is queued, so the axis question that this choice opens is cancelled.
    ChoosePlotType(plot, 3);
    ProcessEvents();
    ASSERT_NE(plot->canvas(), nullptr);
    EXPECT_EQ(plot->canvas()->plotType, 3);
    // Exactly one dialog was shown since ClearShown, which is the axis question.
    EXPECT_EQ(Shown(ModalScript::Kind::Dialog), 1);
    EXPECT_TRUE(plot->canvas()->curves.isEmpty());
    EXPECT_EQ(plot->centralWidget(), plot->findChild<QWidget*>("plotwidget"));
    // The two pictures were children of the central widget that the canvas replaced, so they were
    // deleted with it.
    EXPECT_EQ(plot->findChild<ClickLabel*>("scatterPicture"), nullptr);  // gone with the old central widget
    EXPECT_TRUE(Action(plot, "actionX")->isEnabled());
    EXPECT_TRUE(plot->canvas()->optionPanel->isHidden());
    EXPECT_EQ(plot->canvas()->optionPanel->parentWidget(), plot->findChild<QWidget*>("plotwidget"));

    // "New curve" asks again.
    ModalScript::Queue(Axes("X", "Y"));
    Action(plot, "actionX")->trigger();
    ASSERT_EQ(plot->canvas()->curves.size(), 1);
    plotCurve* curve = plot->canvas()->curves.first();
    EXPECT_EQ(curve->style, QwtPlotCurve::Dots);
    // The curve's title is the Y property over the X property.
    EXPECT_EQ(curve->title().text(), "Y/X");
    EXPECT_EQ(curve->points.size(), 10);
    EXPECT_EQ(plot->canvas()->axisTitle(QwtPlot::xBottom).text(), "X");
    EXPECT_EQ(plot->canvas()->axisTitle(QwtPlot::yLeft).text(), "Y");
}

TEST_F(PlotWindow, TheImageSizeSliderAndTheOffscreenBuffer)
{
    window->on_actiongraph_triggered();
    GraphWidget* plot = window->plotWindows.first();
    // Before the choice only the stored size moves.
    plot->imageSizeSlider->setValue(1);
    EXPECT_EQ(plot->imageSize(), 64);
    EXPECT_EQ(plot->imageSizeLabel->text(), "128");
    ChoosePlotType(plot, 0);
    ASSERT_NE(plot->canvas(), nullptr);
    EXPECT_EQ(plot->canvas()->plotType, 0);
    EXPECT_EQ(plot->canvas()->thumbnailSize, 64);

    // Headless there is no GL context: a re-created buffer shows as its
    // trace in the log view.
    window->LogView()->clear();
    // With a size of 0 no buffer is made, so no FboInit trace appears.
    plot->imageSizeSlider->setValue(0);
    EXPECT_EQ(plot->canvas()->thumbnailSize, 0);
    EXPECT_EQ(plot->imageSizeLabel->text(), "0");
    EXPECT_FALSE(window->LogView()->toPlainText().contains("FboInit")) << window->LogView()->toPlainText().toStdString();
    // Value 3 gives 256 and re-creates the buffer; with no GL context, the trace names the size.
    plot->imageSizeSlider->setValue(3);
    EXPECT_EQ(plot->canvas()->thumbnailSize, 256);
    EXPECT_EQ(plot->imageSizeLabel->text(), "256");
    EXPECT_TRUE(window->LogView()->toPlainText().contains("FboInit! no GL context for 256 x 256"))
        << window->LogView()->toPlainText().toStdString();
    plot->imageSizeSlider->setValue(4);
    EXPECT_EQ(plot->imageSize(), 512);
}

TEST_F(PlotWindow, TheLooksColourTheWindowsAndTheirCanvas)
{
    // The colour mode is read when each window is created: 1 gives white on black, and 0 gives
    // black on white.
    g_colorMode = 1;
    window->on_actiongraph_triggered();
    g_colorMode = 0;
    window->on_actiongraph_triggered();
    GraphWidget* colour = window->plotWindows[0];
    GraphWidget* blackAndWhite = window->plotWindows[1];
    EXPECT_EQ(colour->foregroundColor(), QColor(Qt::white));
    EXPECT_EQ(colour->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(blackAndWhite->foregroundColor(), QColor(Qt::black));
    EXPECT_EQ(blackAndWhite->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(colour->foregroundButton->color(), QColor(Qt::white));
    EXPECT_EQ(blackAndWhite->backgroundButton->color(), QColor(Qt::white));

    // The canvas takes its window's colours when it is created.
    ChoosePlotType(colour, 3);
    EXPECT_EQ(colour->canvas()->thumbnailForeground, QColor(Qt::white));
    EXPECT_EQ(colour->canvas()->thumbnailBackground, QColor(Qt::black));
    // A colour picked on the toolbar reaches the canvas; the look's change too.
    colour->backgroundButton->setColor(Qt::darkBlue);
    EXPECT_EQ(colour->canvas()->thumbnailBackground, QColor(Qt::darkBlue));
    // Switching the mode resets every open window to black on white, which overrides the dark blue
    // picked above.
    window->SetColorMode(false);
    for (GraphWidget* plot : {colour, blackAndWhite}) {
        EXPECT_EQ(plot->foregroundButton->color(), QColor(Qt::black));
        EXPECT_EQ(plot->backgroundButton->color(), QColor(Qt::white));
    }
    EXPECT_EQ(colour->canvas()->thumbnailForeground, QColor(Qt::black));
    EXPECT_EQ(colour->canvas()->thumbnailBackground, QColor(Qt::white));
}

TEST_F(PlotWindow, EachHelpClickOpensAnotherNonModalBox)
{
    GraphWidget* plot = OpenPlot(3);
    Action(plot, "actionHelp")->trigger();
    Action(plot, "actionHelp")->trigger();
    const QList<QMessageBox*> boxes = HelpBoxes(plot);
    ASSERT_EQ(boxes.size(), 2);
    const QString text = boxes[0]->text();
    EXPECT_TRUE(text.endsWith("\n\t\t"));
    // Removing the two trailing tabs leaves text that ends in a line feed, so splitting gives the
    // 16 lines plus one empty entry.
    const QStringList lines = text.left(text.size() - 2).split('\n');
    ASSERT_EQ(lines.size(), 17);  // 16 lines, each ended by a line feed
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], "Pointer close to a point: show point coordinate");
    EXPECT_EQ(lines[4], "Right Click on a curve point: Context menu to change visual ");
    EXPECT_EQ(lines[10], "Alt + Shift + Left click and drag:  Add a Rectangular selection");
    EXPECT_EQ(lines[13], "\"New curve\": Add a new curve to the graph");
    EXPECT_EQ(lines[15], "\"Only filtered in\": Only display points that are not filtered");
    for (QMessageBox* box : boxes) {
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        // Each box has a single Cancel button with the reject role.
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), "Cancel");
        EXPECT_EQ(box->buttonRole(box->buttons().first()), QMessageBox::RejectRole);
    }
    // The window stays usable beside them.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------- notices

TEST_F(PlotWindow, AClickInOneWindowReachesTheTableAndTheOtherWindow)
{
    // Both windows plot the same data, in which object n sits at (n, 10n).
    GraphWidget* a = OpenPlot(3);
    GraphWidget* b = OpenPlot(3);
    plotCurve* curveA = a->canvas()->curves.first();
    plotCurve* curveB = b->canvas()->curves.first();
    // The click lands on object 3's point in window A.
    Click(a->canvas()->canvas(), Pixel(a->canvas(), 3, 30));
    ProcessEvents();
    EXPECT_EQ(TableSelection(), QVector<int>{3});
    // The table's notice comes back to window A but does not add a second mark.
    EXPECT_EQ(SelectedObjects(curveA), QVector<int>{3});  // once, not echoed
    EXPECT_EQ(SelectedObjects(curveB), QVector<int>{3});
    EXPECT_EQ(SelectedPoints(curveB), QVector<int>{3});

    // A selection made elsewhere reaches both; a deselection too.
    ObjectSelect(6);
    ObjectDeselect(3);
    ProcessEvents();
    for (plotCurve* c : {curveA, curveB}) EXPECT_EQ(SelectedObjects(c), QVector<int>{6});
    // Select all takes only visible objects, so every object is made visible first.
    for (int obj = 0; obj < g_objCount; ++obj) g_objVisible[obj] = 1;  // drawn: select all takes them
    ObjectSelectAll();
    ProcessEvents();
    for (plotCurve* c : {curveA, curveB}) EXPECT_EQ(SelectedPoints(c).size(), 10);
    // Nothing in the system clears a window's marks; the slot does.
    b->clearSelectObject();
    EXPECT_TRUE(curveB->selection.isEmpty());
    EXPECT_EQ(curveA->selection.size(), 10);
}

TEST_F(PlotWindow, AnObjectOfSeveralPointsMarksItsLowestOnly)
{
    GraphWidget* plot = OpenPlot(3, QString());
    plot->canvas()->addCurve("X", "Y", {5, 2, 5, 5}, {4, 1, 2, 3}, {0, 0, 0, 0});
    plotCurve* curve = plot->canvas()->curves.first();
    ObjectSelect(5);
    ProcessEvents();
    EXPECT_EQ(SelectedPoints(curve), QVector<int>{1});
    // Object 8 is not in this curve, so selecting it changes nothing; after 5 is deselected, no
    // mark is left.
    ObjectSelect(8);  // not in the curve: nothing
    ObjectDeselect(5);
    ProcessEvents();
    EXPECT_TRUE(curve->selection.isEmpty());
}

TEST_F(PlotWindow, OnlySelectedIsAppliedAgainAndRefreshRedrawsOnlyWithOnlyUnfiltered)
{
    GraphWidget* plot = OpenPlot(3);
    LinePlot* canvas = plot->canvas();
    Action(plot, "actionOnly_selected")->setChecked(true);
    EXPECT_TRUE(canvas->onlySelected);
    EXPECT_TRUE(canvas->curves.first()->onlySelected);
    ProcessEvents();
    {
        // With only-selected on, a selection notice causes exactly one repaint.
        Paints paints(canvas->canvas());
        ObjectSelect(4);
        ProcessEvents();
        EXPECT_EQ(paints.count, 1);
        EXPECT_TRUE(canvas->curves.first()->onlySelected);
        EXPECT_EQ(SelectedObjects(canvas->curves.first()), QVector<int>{4});
    }
    {
        // Many notices in one turn: one redraw.
        Paints paints(canvas->canvas());
        // Four notices in one event-loop turn are gathered into a single repaint.
        for (int obj : {1, 2, 7}) ObjectSelect(obj);
        ObjectDeselect(2);
        ProcessEvents();
        EXPECT_EQ(paints.count, 1);
        EXPECT_EQ(SelectedObjects(canvas->curves.first()), (QVector<int>{1, 4, 7}));
    }
    // Object 1 is filtered out; with only-unfiltered off, the refresh updates the unfiltered
    // series (10 to 9) without repainting.
    g_objFiltered[1] = 1;
    {
        Paints paints(canvas->canvas());
        MainGraphsRefresh();
        ProcessEvents();
        EXPECT_EQ(paints.count, 0);
        EXPECT_EQ(canvas->curves.first()->unfilteredSeries.size(), 9u);
    }
    Action(plot, "actionOnly_unfiltered")->setChecked(true);
    ProcessEvents();
    {
        Paints paints(canvas->canvas());
        // With only-unfiltered on, the refresh repaints; the selected unfiltered points are the
        // selected {1, 4, 7} less the filtered {1, 2}, which leaves {4, 7}.
        g_objFiltered[2] = 1;
        MainGraphsRefresh();
        ProcessEvents();
        EXPECT_EQ(paints.count, 1);
        EXPECT_EQ(canvas->curves.first()->unfilteredSeries.size(), 8u);
        EXPECT_EQ(canvas->curves.first()->selectedUnfilteredSeries.size(), 2u);  // 4 and 7
    }
}

TEST_F(PlotWindow, NoticesBeforeACanvasAreDroppedAndClosedWindowsHearNothing)
{
    window->on_actiongraph_triggered();
    GraphWidget* waiting = window->plotWindows.first();
    // The window has no canvas yet, so each of these notices and slot calls must do nothing and
    // must not create one.
    ObjectSelect(2);
    MainGraphsRefresh();
    waiting->clearSelectObject();
    waiting->on_actionOnly_selected_toggled(true);
    ProcessEvents();
    EXPECT_EQ(waiting->canvas(), nullptr);

    GraphWidget* open = OpenPlot(3);
    GraphWidget* closing = OpenPlot(3);
    // Because the window is deleted on close, the event loop removes it and the main window drops
    // it from its list.
    closing->close();
    ProcessEvents();  // deleted on close
    ASSERT_EQ(window->plotWindows.size(), 2);
    EXPECT_FALSE(window->plotWindows.contains(closing));
    ObjectSelect(5);
    g_objFiltered[5] = 1;
    // Object 5 is both selected and filtered out: it stays marked, while the unfiltered series
    // drops to 9.
    MainGraphsRefresh();
    ProcessEvents();
    plotCurve* curve = open->canvas()->curves.first();
    EXPECT_EQ(SelectedObjects(curve), QVector<int>{5});
    EXPECT_EQ(curve->unfilteredSeries.size(), 9u);
    std::vector<FilterRule> rules{FilterRule(1, "X", 0, 0, 2.0f, 20.0f)};
    // With X from 0 to 9, the rule keeps objects 2 to 9, which is 8; getting 8 rather than 7 shows
    // that the manual flag on object 5 was replaced by the rule's result.
    EXPECT_EQ(ObjectApplyFilters(rules, QString()), 2);  // 0 and 1 fail
    EXPECT_EQ(curve->unfilteredSeries.size(), 8u);
}

// A plot window outlives its data set: after a smaller set replaces the
// plotted one, old points name objects the table no longer has.
TEST_F(PlotWindow, OldPointsOfALargerSetCallNoObjectServiceOutsideTheTable)
{
    GraphWidget* plot = OpenPlot(3);
    // A nonzero image size means that hovering over a live object would ask for its picture.
    plot->imageSizeSlider->setValue(1);
    LinePlot* canvas = plot->canvas();
    QWidget* area = canvas->canvas();
    // Fixed scales keep the pixel positions computed below valid.
    canvas->setAxisScale(QwtPlot::xBottom, -1, 10);
    canvas->setAxisScale(QwtPlot::yLeft, -10, 100);
    canvas->replot();
    ProcessEvents();
    const QPoint eight = Pixel(canvas, 8, 80), one = Pixel(canvas, 1, 10);
    // The table now holds only objects 0 to 2, and object 2 is deleted, while the curve still has
    // ten points.
    MakeObjects(3);
    g_objDeleted[2] = 1;
    window->LogView()->clear();

    // Hovering: the label is drawn, but no object becomes current and no
    // picture is asked for (headless, asking leaves the offscreen buffer's traces).
    g_currentObject = -1;
    // Objects 8 and 7 are outside the table, so none becomes current and no picture is asked for.
    for (const QPoint at : {eight, Pixel(canvas, 7, 70)}) {
        Mouse(area, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        ProcessEvents();
        area->grab();
        EXPECT_EQ(g_currentObject, -1);
    }
    // Clicks and rectangles mark the old points, the table keeps its three.
    Click(area, eight);
    EXPECT_EQ(SelectedObjects(canvas->curves.first()), QVector<int>{8});
    EXPECT_TRUE(TableSelection().isEmpty());
    // The rectangle covers the points of objects 1 to 9; of these, only 1 is a live table object,
    // so the table selects just {1}.
    emit area->findChild<QwtPlotPicker*>("selpicker")->selected(QRectF(0.5, 5, 9, 90));
    EXPECT_EQ(SelectedPoints(canvas->curves.first()).size(), 9);
    EXPECT_EQ(TableSelection(), QVector<int>{1});
    // A shift-click on a marked point removes its mark, leaving 8 of the 9.
    Click(area, eight, Qt::ShiftModifier);
    EXPECT_EQ(SelectedPoints(canvas->curves.first()).size(), 8);
    const QString log = window->LogView()->toPlainText();
    // None of these object services was called for objects outside the table.
    for (const char* service : {"CameraCenterOnObject", "FboInit", "FboRenderObject"})
        EXPECT_FALSE(log.contains(service)) << service << ": " << log.toStdString();

    // A deleted object's point is labelled without becoming current; a live
    // object still becomes current, and its picture is asked for.
    Mouse(area, QEvent::MouseMove, Pixel(canvas, 2, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    ProcessEvents();
    area->grab();
    EXPECT_EQ(g_currentObject, -1);
    // Object 1 is live, so hovering over it makes it current and asks for its picture, which
    // leaves the render trace.
    Mouse(area, QEvent::MouseMove, one, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    ProcessEvents();
    area->grab();
    EXPECT_EQ(g_currentObject, 1);
    EXPECT_TRUE(window->LogView()->toPlainText().contains("FboRenderObject!"));
}
