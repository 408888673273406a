// The spreadsheet window in the main window's dock: copy and paste, the
// selection and current object both ways, the notifications, the tool bar,
// the column menu and the undo keys.
#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Undo/UndoHelpers.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"
#include "support/TestSupport.h"

using SheetWindow = sheettest::Test;
using sheettest::Row;

namespace {

// Four objects with A = 0..3 and B = b0..b3.
std::vector<Row> FourRows()
{
    std::vector<Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back({{"A", QString::number(i)}, {"B", QString("b%1").arg(i)}});
    return rows;
}

QAction* MainAction(SirelMain* window, const char* name) { return window->Form().action(QLatin1String(name)); }

// Texts of the top-level steps of the active undo stack.
QStringList StepTexts()
{
    QStringList out;
    const QUndoStack* stack = g_undoGroup->activeStack();
    for (int i = 0; stack && i < stack->count(); ++i) out << stack->command(i)->text();
    return out;
}

int StackIndex() { return g_undoGroup->activeStack() ? g_undoGroup->activeStack()->index() : -1; }

}  // namespace

TEST_F(SheetWindow, CopyWithTitlesGivesTheBlockAsTabbedLines)
{
    MakeTable({{{"A", "1"}, {"B", "2"}}, {{"A", "3"}, {"B", "4"}}});
    Open();
    Frame()->actioncopyTitles->setChecked(true);
    SelectBlock(0, PropListColumnOf("A"), 1, PropListColumnOf("B"));
    QTest::keyClick(Sheet(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "A\tB\t\n1\t2\n3\t4\n");

    // Without titles, and a cell without the property gives an empty text.
    Frame()->actioncopyTitles->setChecked(false);
    g_objAttribs[1].remove("B");
    QTest::keyClick(Sheet(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t2\n3\t\n");
}

TEST_F(SheetWindow, KeyboardAndMenuPastes)
{
    struct Case {
        const char* text;
        bool menu;
        QStringList a, b;  // the columns afterwards, object by object
    };
    const Case cases[] = {
            // An empty line is an empty cell, as a copy writes it.
            {"a\n\nb\n", false, {"0", "a", "", "b"}, {"b0", "b1", "b2", "b3"}},
            {"a\n\nb\n", true, {"0", "a", "", "b"}, {"b0", "b1", "b2", "b3"}},
            {"x", false, {"0", "x", "2", "3"}, {"b0", "b1", "b2", "b3"}},
            {"x", true, {"0", "x", "2", "3"}, {"b0", "b1", "b2", "b3"}},  // the last line without its newline
            {"p\tq\r\n", false, {"0", "p", "2", "3"}, {"b0", "q\r", "b2", "b3"}},
            {"p\tq\r\n", true, {"0", "p", "2", "3"}, {"b0", "q\r", "b2", "b3"}},
            // Pieces beyond the last column and the last row are dropped.
            {"1\t2\t3\n4\n5\n6\n", false, {"0", "1", "4", "5"}, {"b0", "2", "b2", "b3"}},
            {"1\t2\t3\n4\n5\n6\n", true, {"0", "1", "4", "5"}, {"b0", "2", "b2", "b3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.menu ? " menu" : " keyboard"));
        MakeTable(FourRows());
        Open();
        SelectCells({{1, PropListColumnOf("A")}});
        QApplication::clipboard()->setText(c.text);
        if (c.menu)
            SpreadSheetPaste();
        else
            QTest::keyClick(Sheet(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Values("A"), c.a);
        EXPECT_EQ(Values("B"), c.b);
        // Either paste is one step: one undo gives back every cell.
        EXPECT_EQ(StepTexts(), QStringList{"spreadsheet paste"});
        UndoGroupUndo();
        EXPECT_EQ(Values("A"), (QStringList{"0", "1", "2", "3"}));
        EXPECT_EQ(Values("B"), (QStringList{"b0", "b1", "b2", "b3"}));
        window.reset();
    }
}

TEST_F(SheetWindow, DelOverSeveralCellsClearsThemAsOneStep)
{
    MakeTable(FourRows());
    Open();
    SelectCells({{1, PropListColumnOf("A")}, {2, PropListColumnOf("A")}, {3, PropListColumnOf("B")}});
    clustertest::Mark();  // the selection's own step
    QTest::keyClick(Sheet(), Qt::Key_Delete);
    EXPECT_EQ(Values("A"), (QStringList{"0", "", "", "3"}));
    EXPECT_EQ(Values("B"), (QStringList{"b0", "b1", "b2", ""}));
    EXPECT_EQ(StepTexts(), QStringList{"spreadsheet clear"});
    UndoGroupUndo();
    EXPECT_EQ(Values("A"), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(Values("B"), (QStringList{"b0", "b1", "b2", "b3"}));
}

TEST_F(SheetWindow, ThePasteCommandPastesIntoTheSheetOnlyWithThePointerInside)
{
    MakeTable(FourRows());
    Open();
    SelectCells({{0, PropListColumnOf("B")}});
    QApplication::clipboard()->setText("new\n");
    QAction* paste = MainAction(window.data(), "actionPaste_Object");

    // Outside the sheet: a molecule for the group under the mouse, as
    // without the sheet (the clipboard holds none).
    ClusterSelect = group->id;
    const QString scene = Traced([&] { paste->trigger(); });
    EXPECT_TRUE(scene.contains("Cannot read from clipboard")) << scene.toStdString();
    EXPECT_EQ(Values("B")[0], "b0");
    EXPECT_EQ(g_objCount, 4);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->dock, &enter);
    const QString sheet = Traced([&] { paste->trigger(); });
    EXPECT_FALSE(sheet.contains("Cannot read from clipboard")) << sheet.toStdString();
    EXPECT_EQ(Values("B")[0], "new");

    // Without a sheet the paste goes nowhere.
    g_spreadSheetOn = 0;
    window->ShowSpreadSheet();
    SpreadSheetPaste();
    EXPECT_EQ(Values("B")[0], "new");
}

TEST_F(SheetWindow, SelectingCellsSelectsTheirObjects)
{
    MakeTable(FourRows());
    Open();
    const int a = PropListColumnOf("A");
    const int b = PropListColumnOf("B");

    // Two rows: exactly those objects, in the order met, as one step.
    ObjectSelect(3);
    clustertest::Mark();
    SelectCells({{2, a}, {0, b}, {2, b}});
    EXPECT_EQ(g_selOrder, (std::vector<int>{2, 0}));
    EXPECT_EQ(StepTexts(), QStringList{"spreadsheet selection"});

    // One row: the object selection stays.
    clustertest::Mark();
    SelectCells({{1, a}, {1, b}});
    EXPECT_EQ(g_selOrder, (std::vector<int>{2, 0}));
    EXPECT_TRUE(StepTexts().isEmpty());

    // A current cell in another row, with the pointer inside, makes the
    // object current and flies the camera to its cell.
    FlightEaseFill();
    Frame()->SetMouseInside(true);
    Sheet()->setCurrentIndex(View()->index(3, a));
    EXPECT_EQ(g_currentObject, 3);
    EXPECT_EQ(g_camera.animStep, 0);
    const Box3f cell = group->ObjectBox(3);
    EXPECT_NEAR(g_flightPath[40].x, cell.CentreX(), 1e-4);
    EXPECT_NEAR(g_flightPath[40].y, (cell.minY + cell.maxY) / 2, 1e-4);
    // Another column of the same row moves nothing.
    g_camera.animStep = 41;
    Sheet()->setCurrentIndex(View()->index(3, b));
    EXPECT_EQ(g_camera.animStep, 41);

    // With the pointer outside, a current object moves the sheet instead.
    Frame()->SetMouseInside(false);
    Sheet()->leftColumn = b;
    ObjectSetCurrent(1);
    EXPECT_EQ(Sheet()->currentIndex(), View()->index(1, b));
    EXPECT_TRUE(Sheet()->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(g_selOrder, (std::vector<int>{2, 0}));  // a one-row selection
    // Before the left column is known nothing is current.
    Sheet()->leftColumn = -1;
    ObjectSetCurrent(2);
    EXPECT_FALSE(Sheet()->currentIndex().isValid());
    EXPECT_TRUE(Sheet()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(SheetWindow, RowsFollowTheSelectionOnlyWhileThePointerIsOutside)
{
    MakeTable(FourRows());
    Open();
    Frame()->actionSelected->setChecked(true);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 2, 3}));  // nothing selected

    ObjectSelect(1);
    ObjectSelect(2);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 3}));
    ObjectDeselect(2);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 2, 3}));

    // Inside, the sheet ignores them, and leaving does not catch up.
    Frame()->SetMouseInside(true);
    ObjectSelect(0);
    ObjectDeselect(1);
    SpreadSheetSelect(3);
    SpreadSheetDeSelectAll();
    SpreadSheetSelectList({3});
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 2, 3}));
    // A deleted object's row goes whatever the pointer and the mode.
    SpreadSheetDelete(1);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 2, 3}));
    Frame()->SetMouseInside(false);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 2, 3}));

    // A list shows its objects' rows; entries outside the table change nothing.
    SpreadSheetSelectList({2, 99, -3, 0});
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{1, 3}));

    Frame()->actionSelected->setChecked(false);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{});
    SpreadSheetDelete(3);
    EXPECT_EQ(HiddenObjects(), std::vector<int>{3});
}

TEST_F(SheetWindow, NotificationsWithABadObjectTraceAndChangeNothing)
{
    MakeTable(FourRows());
    Open();
    Frame()->actionSelected->setChecked(true);
    ObjectSelect(1);
    SelectCells({{1, 0}});
    Sheet()->setCurrentIndex(View()->index(1, 0));
    const std::vector<int> hidden = HiddenObjects();
    struct Case {
        void (*notify)(int);
        const char* trace;
    };
    const Case cases[] = {
            {SpreadSheetAddRow, "SpreadSheetAddRow!"},   {SpreadSheetDelete, "SpreadSheetDelete!"},
            {SpreadSheetSelect, "SpreadSheetSelect!"},   {SpreadSheetDeSelect, "SpreadSheetDeSelect!"},
            {SpreadSheetMovetoRow, "SpreadSheetMovetoRow!"},
    };
    for (const Case& c : cases)
        for (int bad : {-1, 4, 1000}) {
            SCOPED_TRACE(std::string(c.trace) + " " + std::to_string(bad));
            const QString traced = Traced([&] { c.notify(bad); });
            EXPECT_TRUE(traced.contains(c.trace)) << traced.toStdString();
            EXPECT_EQ(View()->rowCount(), 4);
            EXPECT_EQ(HiddenObjects(), hidden);
            EXPECT_EQ(Sheet()->currentIndex(), View()->index(1, 0));
        }
    // Inside, the pointer test comes first: no trace.
    Frame()->SetMouseInside(true);
    EXPECT_EQ(Traced([] { SpreadSheetSelect(-1); }), "");
}

TEST_F(SheetWindow, NotificationsDoNothingWithoutTheWindow)
{
    MakeTable(FourRows());
    window.reset(new SirelMain);
    // The stored options can say "on" before the window is made.
    g_spreadSheetOn = 1;
    const QString traced = Traced([] {
        EXPECT_FALSE(SpreadSheetAddColumn(0));
        SpreadSheetAddRow(1);
        SpreadSheetDelete(1);
        SpreadSheetSelect(1);
        SpreadSheetDeSelect(1);
        SpreadSheetDeSelectAll();
        SpreadSheetSelectList({1});
        SpreadSheetMovetoRow(1);
        SpreadSheetShowColumns({"A"});
        SpreadSheetUpdateCell(1, "A");
        SpreadSheetPaste();
    });
    EXPECT_EQ(traced, "");
    EXPECT_EQ(window->sheetFrame, nullptr);
    // Off, with a window: false as well.
    Open();
    g_spreadSheetOn = 0;
    EXPECT_FALSE(SpreadSheetAddColumn(0));
}

TEST_F(SheetWindow, TheColumnMenuHidesShowsAndRenames)
{
    MakeTable({{{"A", "1"}, {"B", "2"}, {"C", "3"}}});
    Open();
    QHeaderView* header = Sheet()->horizontalHeader();
    window->resize(900, 600);
    window->show();
    auto menuAt = [&](int column, const char* choice) {
        ModalScript::Answer a;
        a.text = choice;
        QStringList offered;
        a.menu = [&offered](QMenu* menu) {
            for (QAction* action : menu->actions()) offered << action->text();
        };
        ModalScript::Queue(a);
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(column) + 2, 2));
        return offered;
    };

    // Hide: the property and its column.
    EXPECT_EQ(menuAt(PropListColumnOf("B"), "Hide"), (QStringList{"Hide", "Show All", "Rename"}));
    EXPECT_EQ(PropListNames(true), (QStringList{"A", "C"}));
    EXPECT_EQ(ShownColumns(), (QStringList{"A", "C"}));

    // Delete is not offered: choosing it does nothing.
    menuAt(PropListColumnOf("C"), "Delete");
    EXPECT_EQ(PropListNames(true), (QStringList{"A", "C"}));

    // Show All shows deleted properties' columns too.
    PropListDeleteProperty("C", true);
    EXPECT_EQ(ShownColumns(), QStringList{"A"});
    menuAt(PropListColumnOf("A"), "Show All");
    EXPECT_EQ(ShownColumns(), (QStringList{"A", "B", "C"}));

    // Rename: an empty answer keeps the name, a text renames.
    for (const char* answer : {"", "A", "Weight"}) {
        SCOPED_TRACE(answer);
        ModalScript::ClearShown();
        ModalScript::Answer choice;
        choice.text = "Rename";
        ModalScript::Queue(choice);
        ModalScript::QueueText(answer);
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(0) + 2, 2));
        ASSERT_EQ(ModalScript::ShownLog().size(), 2);
    }
    const ModalScript::Shown& prompt = ModalScript::ShownLog()[1];
    EXPECT_EQ(prompt.kind, ModalScript::Kind::Text);
    EXPECT_EQ(prompt.title, "Please enter a new name");
    EXPECT_EQ(prompt.text, "Column name");
    EXPECT_EQ(prompt.defaultText, "A");
    EXPECT_EQ(PropListNameAt(0), "Weight");
    EXPECT_EQ(g_objAttribs[0].value("Weight"), "1");
    EXPECT_EQ(View()->headerData(0, Qt::Horizontal).toString(), "Weight");
}

TEST_F(SheetWindow, TheNewColumnPrompt)
{
    MakeTable({{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}});
    Open();
    ModalScript::ClearShown();
    // A second trigger while the prompt is open does nothing.
    ModalScript::Answer a;
    a.text = "";
    a.fill = [this](QDialog*) { Frame()->actionNew->trigger(); };
    ModalScript::Queue(a);
    Frame()->actionNew->trigger();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    const ModalScript::Shown& prompt = ModalScript::ShownLog()[0];
    EXPECT_EQ(prompt.title, "Please enter a name");
    EXPECT_EQ(prompt.text, "Column name");
    EXPECT_EQ(prompt.defaultText, "Col_05");
    EXPECT_EQ(PropListNameAt(4), "Col_5");
    EXPECT_EQ(PropListCount(), 5);
    EXPECT_TRUE(ShownColumns().contains("Col_5"));
    EXPECT_EQ(Cell(0, 4), "<none>");  // no object has a value

    ModalScript::QueueText("Notes");
    Frame()->actionNew->trigger();
    EXPECT_EQ(PropListNameAt(5), "Notes");
    ModalScript::QueueCancel();
    Frame()->actionNew->trigger();
    EXPECT_EQ(PropListCount(), 6);
}

TEST_F(SheetWindow, SwitchingOffAndOnStartsAfresh)
{
    MakeTable(FourRows());
    g_objDeleted[2] = 1;
    Open();
    QAction* toggle = MainAction(window.data(), "actionSpreadSheet");
    toggle->setChecked(true);
    Sheet()->on_Sort(PropListColumnOf("A"));
    Sheet()->on_Sort(PropListColumnOf("A"));
    Frame()->actionSelected->setChecked(true);
    Frame()->actioncopyTitles->setChecked(true);
    EXPECT_EQ(Order(), (std::vector<int>{3, 2, 1, 0}));

    toggle->trigger();  // command 52: off
    EXPECT_EQ(window->sheetFrame, nullptr);
    EXPECT_EQ(g_spreadSheetOn, 0);
    toggle->trigger();  // on
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(Sheet()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(HiddenObjects(), std::vector<int>{2});
    EXPECT_FALSE(Frame()->actionSelected->isChecked());
    EXPECT_FALSE(Frame()->actioncopyTitles->isChecked());
    EXPECT_FALSE(Sheet()->onlySelected || Sheet()->copyTitles || Sheet()->mouseInside || Sheet()->multiRow);
}

TEST_F(SheetWindow, UndoAndRedoKeysRunOnceWhereverTheFocusIs)
{
    MakeTable(FourRows());
    Open();
    window->show();
    QApplication::setActiveWindow(window.data());
    for (const char* value : {"x", "y", "z"}) View()->setData(View()->index(0, 0), value);
    EXPECT_EQ(StepTexts(), (QStringList{"spreadsheet edit", "spreadsheet edit", "spreadsheet edit"}));
    EXPECT_EQ(journaltest::UndoEntries()[0], "spreadsheet edit[Recluster 0 x, object property]");

    // Focus in the sheet: the window's override undoes once.
    Sheet()->setFocus();
    QTest::keyClick(Sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StackIndex(), 2);
    EXPECT_EQ(Values("A")[0], "y");
    QTest::keyClick(Sheet(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(StackIndex(), 3);
    EXPECT_EQ(Values("A")[0], "z");

    // Focus elsewhere in the window: the main window's Undo alone.
    window->Form().centralWidget->setFocusPolicy(Qt::StrongFocus);
    window->Form().centralWidget->setFocus();
    QTest::keyClick(window->Form().centralWidget, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StackIndex(), 2);
    QTest::keyClick(window->Form().centralWidget, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StackIndex(), 1);
    EXPECT_EQ(Values("A")[0], "x");

    // The tool bar's buttons do the same.
    Frame()->actionUndo->trigger();
    EXPECT_EQ(Values("A")[0], "0");
    Frame()->actionRedo->trigger();
    EXPECT_EQ(Values("A")[0], "x");
    EXPECT_EQ(StackIndex(), 1);
}

TEST_F(SheetWindow, UndoingTheGroupPlotFromTheSheetSwitchesItsMarkOff)
{
    MakeTable(FourRows());
    Open();
    g_undoGroup->activeStack()->push(new QUndoCommand("Cluster_Plot"));
    g_clusterPlotOn = true;
    MainAction(window.data(), "actionCluster_Plot")->setChecked(true);
    Frame()->actionUndo->trigger();
    EXPECT_FALSE(g_clusterPlotOn);
    EXPECT_FALSE(MainAction(window.data(), "actionCluster_Plot")->isChecked());
    EXPECT_EQ(StackIndex(), 0);
}

TEST_F(SheetWindow, TheSheetsOwnKeysDoNotRunTheWindowsCommands)
{
    MakeTable(FourRows());
    Open();
    window->show();
    QApplication::setActiveWindow(window.data());
    g_currentObject = 2;
    ObjSelect = 2;
    Sheet()->setFocus();
    SelectCells({{1, 0}});
    Sheet()->setCurrentIndex(View()->index(1, 0));

    // Del clears the cell; the window's Del would delete an object.
    QTest::keyClick(Sheet(), Qt::Key_Delete);
    EXPECT_EQ(Values("A"), (QStringList{"0", "", "2", "3"}));
    EXPECT_EQ(g_nbDeleted, 0);
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_objDeleted[obj], 0);
    // Arrows move the cell, not the scene's current object.
    QTest::keyClick(Sheet(), Qt::Key_Right);
    EXPECT_EQ(Sheet()->currentIndex(), View()->index(1, 1));
    QTest::keyClick(Sheet(), Qt::Key_Down);
    EXPECT_EQ(Sheet()->currentIndex(), View()->index(2, 1));
    EXPECT_EQ(g_currentObject, 2);
    // Ctrl+C copies the cell, not the object's picture.
    QTest::keyClick(Sheet(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "b2\n");  // no picture
    // Without a selected cell a key is dropped.
    Sheet()->clearSelection();
    QTest::keyClick(Sheet(), Qt::Key_Delete);
    EXPECT_EQ(Values("B"), (QStringList{"b0", "b1", "b2", "b3"}));
}

TEST_F(SheetWindow, ClosingTheSetEmptiesTheSheet)
{
    MakeTable(FourRows());
    Open();
    window->show();
    QApplication::setActiveWindow(window.data());
    SelectCells({{1, 0}});
    Sheet()->repaint();
    MainAction(window.data(), "actionClose")->trigger();
    EXPECT_EQ(g_objCount, 0);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(View()->rowCount(), 0);
    EXPECT_EQ(View()->columnCount(), 0);
    Sheet()->repaint();
}

namespace {

// Five objects: A = a0..a4, B = b0..b4, C = c0..c4 and the key Z = 4..0,
// which sorted upwards shows the objects as 4, 3, 2, 1, 0.
std::vector<Row> FiveRows()
{
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({{"A", QString("a%1").arg(i)},
                        {"B", QString("b%1").arg(i)},
                        {"C", QString("c%1").arg(i)},
                        {"Z", QString::number(4 - i)}});
    return rows;
}

// The ways a row or a column leaves the user's sight.
enum class Hiding { Deleted, HiddenObjects, SelectedToggle, HiddenColumn, MovedColumn };

struct Written {
    int obj;
    const char* column;
    const char* value;
};

}  // namespace

class SheetShown : public sheettest::Test {
protected:
    // The five rows in the sheet with some of them or a column out of sight:
    // object 1 deleted (Del in the scene); objects 1 and 2 hidden, as Hide
    // Selected leaves them, before the sheet is shown; objects 1 and 3
    // unselected under the "Selected" toggle; column B hidden from its menu;
    // column C dragged before B.  Sorted by Z upwards or not.
    void Show(Hiding hiding, bool sorted)
    {
        MakeTable(FiveRows());
        ASSERT_EQ(PropListNames(true), (QStringList{"A", "B", "C", "Z"}));
        if (hiding == Hiding::HiddenObjects) g_objHidden[1] = g_objHidden[2] = 1;
        Open();
        switch (hiding) {
        case Hiding::Deleted: ObjectDelete(1); break;
        case Hiding::HiddenObjects: break;
        case Hiding::SelectedToggle:
            for (int obj : {0, 2, 4}) ObjectSelect(obj);
            Frame()->actionSelected->setChecked(true);
            break;
        case Hiding::HiddenColumn:
            Sheet()->targetColumns = {PropListColumnOf("B")};
            Sheet()->on_ColHideMenu();
            break;
        case Hiding::MovedColumn: {
            QHeaderView* header = Sheet()->horizontalHeader();
            header->moveSection(header->visualIndex(PropListColumnOf("C")), header->visualIndex(PropListColumnOf("B")));
            break;
        }
        }
        if (sorted) Sheet()->on_Sort(PropListColumnOf("Z"));
        ModalScript::ClearShown();
        clustertest::Mark();
    }
    void SelectCell(int obj, const char* column) { SelectCells({{Sheet()->ViewRowOf(obj), PropListColumnOf(column)}}); }
    // Every value of the four columns, "A:a0" and so on, object by object.
    QStringList Table() const
    {
        QStringList out;
        for (int obj = 0; obj < g_objCount; ++obj)
            for (const char* name : {"A", "B", "C", "Z"})
                out << QString("%1%2:%3").arg(name).arg(obj).arg(g_objAttribs[size_t(obj)].value(name));
        return out;
    }
};

TEST_F(SheetShown, APasteFillsTheRowsAndColumnsShownInTheirOrder)
{
    struct Case {
        Hiding hiding;
        bool sorted;
        int anchorObj;
        const char* anchorColumn;
        const char* text;
        std::vector<Written> written;
        const char* told;  // the message, "" for none
    };
    const Case cases[] = {
            {Hiding::Deleted, false, 0, "A", "x\ty\nz\tw\n", {{0, "A", "x"}, {0, "B", "y"}, {2, "A", "z"}, {2, "B", "w"}}, ""},
            {Hiding::Deleted, true, 2, "A", "x\ny\nz\n", {{2, "A", "x"}, {0, "A", "y"}},
             "1 of the 3 pasted lines was not written: the sheet shows no more rows below it."},
            {Hiding::HiddenObjects, false, 0, "A", "x\ny\nz\n", {{0, "A", "x"}, {3, "A", "y"}, {4, "A", "z"}}, ""},
            {Hiding::HiddenObjects, true, 4, "A", "x\ny\nz\n", {{4, "A", "x"}, {3, "A", "y"}, {0, "A", "z"}}, ""},
            {Hiding::SelectedToggle, false, 0, "A", "x\ny\nz\nv\n", {{0, "A", "x"}, {2, "A", "y"}, {4, "A", "z"}},
             "1 of the 4 pasted lines was not written: the sheet shows no more rows below it."},
            {Hiding::SelectedToggle, true, 4, "B", "x\ny\n", {{4, "B", "x"}, {2, "B", "y"}}, ""},
            {Hiding::HiddenColumn, false, 0, "A", "x\ty\n", {{0, "A", "x"}, {0, "C", "y"}}, ""},
            {Hiding::HiddenColumn, true, 4, "A", "x\ty\tq\tr\nz\tw\n",
             {{4, "A", "x"}, {4, "C", "y"}, {4, "Z", "q"}, {3, "A", "z"}, {3, "C", "w"}},
             "1 pasted value was not written: the sheet shows no more columns to its right."},
            {Hiding::MovedColumn, false, 0, "A", "x\ty\tz\n", {{0, "A", "x"}, {0, "C", "y"}, {0, "B", "z"}}, ""},
            {Hiding::MovedColumn, true, 1, "C", "x\ty\nz\tw\n", {{1, "C", "x"}, {1, "B", "y"}, {0, "C", "z"}, {0, "B", "w"}},
             ""},
    };
    for (const Case& c : cases)
        for (bool menu : {false, true}) {
            SCOPED_TRACE(testing::Message() << "hiding " << int(c.hiding) << (c.sorted ? " sorted " : " ")
                                            << QString(c.text).replace('\n', "\\n").toStdString()
                                            << (menu ? " menu" : " keyboard"));
            Show(c.hiding, c.sorted);
            QStringList expected = Table();
            for (const Written& w : c.written)
                expected[w.obj * 4 + QStringList{"A", "B", "C", "Z"}.indexOf(w.column)] =
                        QString("%1%2:%3").arg(w.column).arg(w.obj).arg(w.value);
            SelectCell(c.anchorObj, c.anchorColumn);
            QApplication::clipboard()->setText(c.text);
            if (menu)
                SpreadSheetPaste();
            else
                QTest::keyClick(Sheet(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(Table(), expected);
            EXPECT_EQ(ModalScript::ShownTexts().join('|'), c.told);
            window.reset();
        }
}

TEST_F(SheetShown, ACopyHoldsWhatIsShownAndPastedBackChangesNothing)
{
    struct Case {
        Hiding hiding;
        bool sorted;
        std::vector<int> rows;  // the objects shown, in order
        QStringList columns;    // the columns shown, in order
    };
    const Case cases[] = {
            {Hiding::Deleted, false, {0, 2, 3, 4}, {"A", "B", "C", "Z"}},
            {Hiding::Deleted, true, {4, 3, 2, 0}, {"A", "B", "C", "Z"}},
            {Hiding::HiddenObjects, false, {0, 3, 4}, {"A", "B", "C", "Z"}},
            {Hiding::SelectedToggle, true, {4, 2, 0}, {"A", "B", "C", "Z"}},
            {Hiding::HiddenColumn, false, {0, 1, 2, 3, 4}, {"A", "C", "Z"}},
            {Hiding::MovedColumn, true, {4, 3, 2, 1, 0}, {"A", "C", "B", "Z"}},
    };
    for (const Case& c : cases)
        for (bool titles : {false, true}) {
            SCOPED_TRACE(testing::Message() << "hiding " << int(c.hiding) << (c.sorted ? " sorted" : "")
                                            << (titles ? " titles" : ""));
            Show(c.hiding, c.sorted);
            QString expected;
            if (titles) expected = c.columns.join('\t') + "\t\n";
            for (int obj : c.rows) {
                QStringList values;
                for (const QString& name : c.columns) values << g_objAttribs[size_t(obj)].value(name);
                expected += values.join('\t') + '\n';
            }
            Frame()->actioncopyTitles->setChecked(titles);
            // The corner button selects the whole table.
            Sheet()->findChild<QAbstractButton*>()->click();
            QTest::keyClick(Sheet(), Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), expected);

            if (!titles) {
                // Pasted back from its first cell, both ways, it changes nothing.
                const QStringList before = Table();
                for (bool menu : {false, true}) {
                    SelectCell(c.rows.front(), c.columns.front().toLatin1().constData());
                    if (menu)
                        SpreadSheetPaste();
                    else
                        QTest::keyClick(Sheet(), Qt::Key_V, Qt::ControlModifier);
                    EXPECT_EQ(Table(), before);
                }
                EXPECT_EQ(ModalScript::ShownTexts().join('|'), "");
            }
            window.reset();
        }

    // One column holding an empty cell: the copy's empty line is that cell,
    // and pasted back, both ways, every value stays in its row.
    Show(Hiding::Deleted, false);
    const int b = PropListColumnOf("B");
    View()->setData(View()->index(Sheet()->ViewRowOf(2), b), QString(), Qt::EditRole);
    SelectBlock(Sheet()->ViewRowOf(0), b, Sheet()->ViewRowOf(4), b);
    QTest::keyClick(Sheet(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "b0\n\nb3\nb4\n");
    const QStringList before = Table();
    for (bool menu : {false, true}) {
        SelectCell(0, "B");
        if (menu)
            SpreadSheetPaste();
        else
            QTest::keyClick(Sheet(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Table(), before) << (menu ? "menu" : "keys");
    }
}
