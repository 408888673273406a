// Colour grid: sizing, picture, hit test, mouse picking and keyboard moves.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "ColorPicker/ColorGrid.h"
#include "support/TestSupport.h"

using namespace QSint;

namespace {

// Mouse moves go straight to the widget so that held buttons can be given.
void MoveTo(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Centre of a cell with the default cell size of 12.
QPoint Cell(int row, int column)
{
    return QPoint(column * 13 + 6, row * 13 + 6);
}

// Distinct colours, so a signal's colour tells the cell index.
ColorList Numbered(int count)
{
    ColorList l;
    for (int i = 0; i < count; ++i) l.append(QColor(i, 100, 200));
    return l;
}

int IndexOf(const QVariant& v)
{
    return v.value<QColor>().red();
}

}  // namespace

TEST(ColorGrid, SizesFollowTheListAndAreBounded)
{
    ColorGrid grid;
    EXPECT_EQ(grid.cellSize(), 12);
    EXPECT_EQ(grid.widthInCells(), 32);
    EXPECT_FALSE(grid.autoSize());
    EXPECT_TRUE(grid.pickByDrag());
    EXPECT_EQ(grid.clickMode(), ColorGrid::CM_PRESS);
    // 746 grid colours in 32 columns: 24 rows.
    EXPECT_EQ(grid.sizeHint(), QSize(32 * 13 + 3, 24 * 13 + 3));

    grid.setScheme(&BaseColors());
    grid.setAutoSize(true);
    EXPECT_EQ(grid.widthInCells(), 11);  // sqrt(142) = 11.9

    grid.setWidthInCells(12);
    EXPECT_EQ(grid.sizeHint(), QSize(159, 159));  // 12 rows, the last one short
    EXPECT_EQ(grid.minimumSizeHint(), QSize(159, 159));

    grid.setCellSize(5);
    EXPECT_EQ(grid.cellSize(), 8);
    grid.setWidthInCells(0);
    EXPECT_EQ(grid.widthInCells(), 1);
    grid.setWidthInCells(-4);
    EXPECT_EQ(grid.widthInCells(), 1);

    // With autoSize on, a new list sets the width; a null list is ignored.
    const ColorList nine = Numbered(9);
    grid.setScheme(&nine);
    EXPECT_EQ(grid.widthInCells(), 3);
    grid.setScheme(nullptr);
    EXPECT_EQ(grid.widthInCells(), 3);
    EXPECT_EQ(grid.sizeHint(), QSize(3 * 9 + 3, 3 * 9 + 3));

    grid.setProperty("clickMode", 1);
    EXPECT_EQ(grid.clickMode(), ColorGrid::CM_RELEASE);
}

TEST(ColorGrid, PictureHasAFrameAndOneSquarePerColour)
{
    ColorGrid grid;
    grid.setScheme(&BaseColors());
    grid.setWidthInCells(12);
    grid.resize(grid.sizeHint());
    const QImage img = grid.grab().toImage();
    const ColorList& colors = BaseColors();
    // Cell i covers (2 + c*13 .. 13 + c*13, 2 + r*13 .. 13 + r*13).
    for (int i : {0, 1, 11, 12, 25, 100, 141}) {
        const int r = i / 12, c = i % 12;
        SCOPED_TRACE(i);
        EXPECT_EQ(QColor(img.pixel(2 + c * 13, 2 + r * 13)), colors[i]);
        EXPECT_EQ(QColor(img.pixel(13 + c * 13, 13 + r * 13)), colors[i]);
    }
    EXPECT_EQ(img.pixel(0, 0), grid.palette().color(QPalette::Shadow).rgb());
    EXPECT_EQ(img.pixel(158, 158), grid.palette().color(QPalette::Shadow).rgb());
    // Gap between cells and the empty end of the short last row show the Base background.
    EXPECT_EQ(img.pixel(14, 5), grid.palette().color(QPalette::Base).rgb());
    EXPECT_EQ(img.pixel(2 + 11 * 13 + 5, 2 + 11 * 13 + 5), grid.palette().color(QPalette::Base).rgb());
}

TEST(ColorGrid, HitTestDividesByCellPlusOne)
{
    ColorGrid grid;
    grid.setScheme(&BaseColors());
    grid.setWidthInCells(12);
    grid.show();
    QSignalSpy highlighted(&grid, &ColorGrid::highlighted);
    QSignalSpy picked(&grid, &ColorGrid::picked);

    MoveTo(&grid, QPoint(12, 0));
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted[0][0].value<QColor>(), BaseColors()[0]);
    MoveTo(&grid, QPoint(5, 5));  // same cell: nothing new
    EXPECT_EQ(highlighted.size(), 1);
    MoveTo(&grid, QPoint(13, 0));
    ASSERT_EQ(highlighted.size(), 2);
    EXPECT_EQ(highlighted[1][0].value<QColor>(), BaseColors()[1]);
    MoveTo(&grid, QPoint(26, 14));
    ASSERT_EQ(highlighted.size(), 3);
    EXPECT_EQ(highlighted[2][0].value<QColor>(), BaseColors()[14]);

    // Right of the last column, and past the end of the short last row: no cell.
    for (QPoint p : {QPoint(12 * 13 + 1, 0), QPoint(10 * 13 + 1, 11 * 13 + 1)}) {
        MoveTo(&grid, p);
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, p);
    }
    EXPECT_EQ(highlighted.size(), 3);
    EXPECT_EQ(picked.size(), 0);
}

TEST(ColorGrid, ClickModeChoosesPressOrRelease)
{
    const ColorList colors = Numbered(20);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ColorGrid grid;
        grid.setScheme(&colors);
        grid.setWidthInCells(5);
        grid.setClickMode(mode);
        grid.show();
        QSignalSpy picked(&grid, &ColorGrid::picked);
        QSignalSpy accepted(&grid, &ColorGrid::accepted);

        MoveTo(&grid, Cell(1, 2));
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, Cell(1, 2));
        EXPECT_EQ(picked.size(), mode == 0 ? 1 : 0);
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, Cell(1, 2));
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(IndexOf(picked[0][0]), 7);
        EXPECT_EQ(accepted.size(), 1);

        // Other buttons never pick.
        QTest::mouseClick(&grid, Qt::RightButton, Qt::NoModifier, Cell(1, 2));
        QTest::mouseClick(&grid, Qt::MiddleButton, Qt::NoModifier, Cell(1, 2));
        EXPECT_EQ(picked.size(), 1);
    }
}

TEST(ColorGrid, DragPicksEachCellOnlyWhenPickByDragIsOn)
{
    const ColorList colors = Numbered(20);
    ColorGrid grid;
    grid.setScheme(&colors);
    grid.setWidthInCells(5);
    grid.show();
    QSignalSpy picked(&grid, &ColorGrid::picked);
    QSignalSpy accepted(&grid, &ColorGrid::accepted);

    MoveTo(&grid, Cell(0, 0), Qt::LeftButton);
    MoveTo(&grid, Cell(0, 1), Qt::LeftButton);
    MoveTo(&grid, Cell(0, 1), Qt::LeftButton);  // same cell: no second pick
    MoveTo(&grid, Cell(0, 2), Qt::NoButton);    // hover only
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(IndexOf(picked[0][0]), 0);
    EXPECT_EQ(IndexOf(picked[1][0]), 1);
    EXPECT_EQ(accepted.size(), 0);

    // Dragging out past the left edge picks nothing.
    MoveTo(&grid, QPoint(-3, 6), Qt::LeftButton);
    EXPECT_EQ(picked.size(), 2);

    grid.setPickByDrag(false);
    MoveTo(&grid, Cell(2, 2), Qt::LeftButton);
    EXPECT_EQ(picked.size(), 2);
}

TEST(ColorGrid, LeavingClearsTheHighlight)
{
    const ColorList colors = Numbered(20);
    ColorGrid grid;
    grid.setScheme(&colors);
    grid.setWidthInCells(5);
    grid.show();
    QSignalSpy picked(&grid, &ColorGrid::picked);
    QSignalSpy highlighted(&grid, &ColorGrid::highlighted);

    MoveTo(&grid, Cell(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&grid, &leave);
    QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, Cell(1, 1));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(picked.size(), 0);
    // Coming back to the same cell highlights it again.
    MoveTo(&grid, Cell(1, 1));
    EXPECT_EQ(highlighted.size(), 2);
}

TEST(ColorGrid, ArrowKeysWrapAsDescribed)
{
    // 10 colours, 4 wide: rows 0..3, 4..7, and a short last row 8, 9.
    const ColorList colors = Numbered(10);
    struct Case {
        int start;  // -1: nothing highlighted
        Qt::Key key;
        int expected;
    };
    const Case cases[] = {
        {-1, Qt::Key_Left, 0},  {-1, Qt::Key_Right, 0}, {-1, Qt::Key_Up, 0},    {-1, Qt::Key_Down, 0},
        {5, Qt::Key_Left, 4},   {4, Qt::Key_Left, 3},   {0, Qt::Key_Left, 9},
        {5, Qt::Key_Right, 6},  {3, Qt::Key_Right, 4},  {9, Qt::Key_Right, 0},  {7, Qt::Key_Right, 8},
        {5, Qt::Key_Up, 1},     {1, Qt::Key_Up, 8},     {2, Qt::Key_Up, 9},     {3, Qt::Key_Up, 6},
        {0, Qt::Key_Up, 9},     {8, Qt::Key_Up, 4},
        {1, Qt::Key_Down, 5},   {5, Qt::Key_Down, 9},   {9, Qt::Key_Down, 2},   {8, Qt::Key_Down, 1},
        {6, Qt::Key_Down, 3},   {7, Qt::Key_Down, 0},   {0, Qt::Key_Down, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " key 0x" << std::hex << int(c.key));
        ColorGrid grid;
        grid.setScheme(&colors);
        grid.setWidthInCells(4);
        grid.show();
        if (c.start >= 0) MoveTo(&grid, Cell(c.start / 4, c.start % 4));
        QSignalSpy highlighted(&grid, &ColorGrid::highlighted);
        QTest::keyClick(&grid, c.key);
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(IndexOf(highlighted[0][0]), c.expected);
        // The key moved the highlight that Return picks.
        QSignalSpy picked(&grid, &ColorGrid::picked);
        QTest::keyClick(&grid, Qt::Key_Return);
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(IndexOf(picked[0][0]), c.expected);
    }
}

TEST(ColorGrid, ReturnEscapeAndEmptyList)
{
    const ColorList colors = Numbered(6);
    ColorGrid grid;
    grid.setScheme(&colors);
    grid.setWidthInCells(3);
    grid.show();
    QSignalSpy picked(&grid, &ColorGrid::picked);
    QSignalSpy accepted(&grid, &ColorGrid::accepted);
    QSignalSpy rejected(&grid, &ColorGrid::rejected);
    QSignalSpy highlighted(&grid, &ColorGrid::highlighted);

    QTest::keyClick(&grid, Qt::Key_Return);  // nothing highlighted
    EXPECT_EQ(picked.size(), 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Enter);  // the keypad's Enter does not pick
    EXPECT_EQ(picked.size(), 0);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(IndexOf(picked[0][0]), 1);
    EXPECT_EQ(accepted.size(), 1);
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_EQ(accepted.size(), 1);

    // A new list drops the highlight; an empty list ignores the arrows.
    const ColorList empty;
    grid.setScheme(&empty);
    highlighted.clear();
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(&grid, k);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(highlighted.size(), 0);
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(grid.sizeHint(), QSize(3 * 13 + 3, 3));
}
