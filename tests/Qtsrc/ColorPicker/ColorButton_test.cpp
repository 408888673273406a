// Colour button: menu entries per pick mode, picking from its grid, setColor,
// the scripted colour dialog and the texts shown.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include "ColorPicker/ColorButton.h"
#include "ColorPicker/ColorGrid.h"
#include "sirelmain/ModalScript.h"
#include "support/TestSupport.h"

using namespace QSint;

namespace {

struct MenuParts {
    QAction* noColor = nullptr;
    QWidgetAction* grid = nullptr;
    QAction* dialog = nullptr;
};

// Returns the no-color action, the grid's widget action and the dialog action in that order; if
// the menu does not hold exactly three actions it returns all nulls, so callers'
// ASSERT_TRUE(parts.grid) stops the test instead of indexing past the list.
MenuParts Parts(ColorButton& button)
{
    MenuParts parts;
    const QList<QAction*> actions = button.menu()->actions();
    EXPECT_EQ(actions.size(), 3);
    if (actions.size() != 3) return parts;
    parts.noColor = actions[0];
    parts.grid = qobject_cast<QWidgetAction*>(actions[1]);
    parts.dialog = actions[2];
    return parts;
}

// Null when the grid action is missing or its default widget is not a ColorGrid, so each caller
// asserts before using it.
ColorGrid* GridOf(ColorButton& button)
{
    QWidgetAction* action = Parts(button).grid;
    return action ? qobject_cast<ColorGrid*>(action->defaultWidget()) : nullptr;
}

// Renders the icon at the button's own icon size and samples the middle pixel, e.g. (8, 8) for a
// 16x16 icon, so the result follows setIconSize.
QColor SwatchCentre(const ColorButton& button)
{
    const QSize size = button.iconSize();
    const QImage img = button.icon().pixmap(size).toImage();
    return QColor(img.pixel(img.width() / 2, img.height() / 2));
}

}  // namespace

TEST(ColorButton, StartsWhiteWithTheButtonSchemeAndBothEntries)
{
    ColorButton button;
    EXPECT_EQ(button.color(), QColor(Qt::white));
    EXPECT_EQ(button.text(), "white");
    EXPECT_EQ(button.toolTip(), "white (#ffffff)");
    EXPECT_EQ(button.pickMode(), ColorButton::PM_COLORGRID_DIALOG);
    EXPECT_EQ(button.popupMode(), QToolButton::MenuButtonPopup);

    const MenuParts parts = Parts(button);
    ASSERT_TRUE(parts.grid);
    EXPECT_EQ(parts.noColor->text(), "No Color");
    EXPECT_FALSE(parts.noColor->isVisible());
    EXPECT_TRUE(parts.grid->isVisible());
    EXPECT_EQ(parts.dialog->text(), "Choose Color...");
    EXPECT_TRUE(parts.dialog->isVisible());

    ColorGrid* grid = GridOf(button);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->pickByDrag());
    EXPECT_EQ(grid->clickMode(), ColorGrid::CM_RELEASE);
    EXPECT_EQ(grid->widthInCells(), 12);
    // 48 button colours in 12 columns make 4 rows; each cell takes 12 pixels plus a 1-pixel gap,
    // plus 3 for the frame: 12*13+3 = 159 by 4*13+3 = 55.
    EXPECT_EQ(grid->sizeHint(), QSize(12 * 13 + 3, 4 * 13 + 3));  // 48 button colours

    button.setCellSize(20);
    EXPECT_EQ(button.cellSize(), 20);
    EXPECT_EQ(grid->cellSize(), 20);
}

TEST(ColorButton, PickModeShowsTheGridAndDialogEntries)
{
    const struct {
        int mode;
        bool grid, dialog;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    ColorButton button;
    // One Parts call serves every mode, because setPickMode only changes the visibility of the
    // same three actions.
    const MenuParts parts = Parts(button);
    ASSERT_TRUE(parts.grid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        button.setPickMode(c.mode);
        EXPECT_EQ(int(button.pickMode()), c.mode);
        EXPECT_EQ(parts.grid->isVisible(), c.grid);
        EXPECT_EQ(parts.dialog->isVisible(), c.dialog);
        EXPECT_FALSE(parts.noColor->isVisible());
    }
}

TEST(ColorButton, SchemeWidthDecidesTheGridWidth)
{
    ColorButton button;
    ColorGrid* grid = GridOf(button);
    ASSERT_TRUE(grid);
    button.setColorScheme(&DefaultColorScheme());
    EXPECT_FALSE(grid->autoSize());
    EXPECT_EQ(grid->widthInCells(), 12);
    // The default scheme's 142 colours in 12 columns make 12 rows, the last one short, so both
    // sides are 12*13+3 = 159.
    EXPECT_EQ(grid->sizeHint(), QSize(159, 159));

    // The grid width becomes the whole square root of the list size, e.g. 11 for 142 colours.
    button.setColorScheme(&NamedColorScheme());  // width 0: the grid sizes itself
    EXPECT_TRUE(grid->autoSize());
    const int n = NamedColorScheme().colors.size();
    EXPECT_EQ(grid->widthInCells(), int(std::sqrt(double(n))));

    // A null scheme leaves the grid width as it was, and colorText still returns a name.
    button.setColorScheme(nullptr);
    EXPECT_EQ(grid->widthInCells(), int(std::sqrt(double(n))));
    EXPECT_EQ(button.colorText(1, QColor(0, 255, 255)), "cyan");
}

TEST(ColorButton, GridPicksOnReleaseAndClosesTheMenu)
{
    ColorButton button;
    button.show();
    ColorGrid* grid = GridOf(button);
    ASSERT_TRUE(grid);
    // The popup is shown under the button, and ProcessEvents lets it become visible before the
    // mouse events are sent.
    button.menu()->popup(button.mapToGlobal(QPoint(0, button.height())));
    ProcessEvents();
    ASSERT_TRUE(button.menu()->isVisible());
    ASSERT_TRUE(grid->isVisible());

    QSignalSpy changed(&button, &ColorButton::colorChanged);
    QSignalSpy activated(&button, &ColorButton::activated);
    // Column 2 centre is 2*13+6 = 32 and row 3 centre is 3*13+6 = 45; in 12 columns that is index
    // 3*12+2 = 38, the button scheme's red.
    const QPoint cell(2 * 13 + 6, 3 * 13 + 6);  // row 3, column 2: "#ff0000"
    // The move comes first so the grid has a hovered cell when the press arrives.
    QMouseEvent move(QEvent::MouseMove, cell, grid->mapToGlobal(cell), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, cell);
    // The button sets the grid to CM_RELEASE, so a press alone picks nothing and keeps the menu
    // open.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(button.menu()->isVisible());

    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(button.color(), QColor(255, 0, 0));
    EXPECT_EQ(button.text(), "red");
    EXPECT_FALSE(button.menu()->isVisible());
}

TEST(ColorButton, SetColorEmitsOnlyOnChange)
{
    ColorButton button;
    QSignalSpy changed(&button, &ColorButton::colorChanged);
    QSignalSpy activated(&button, &ColorButton::activated);

    // White is the start colour, so neither signal fires.
    button.setColor(Qt::white);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(activated.size(), 0);

    button.setColor(QColor(0, 0, 255));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(SwatchCentre(button), QColor(0, 0, 255));

    // A text changed from outside is restored by the same colour.
    button.setText("edited");
    // Once the text differs, setting the same blue counts as a change: colorChanged goes from 1 to
    // 2 and the text is rewritten.
    button.setColor(QColor(0, 0, 255));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(button.text(), "blue");

    // The main part of the split button reports the colour without changing it.
    button.click();
    EXPECT_EQ(changed.size(), 2);
    ASSERT_EQ(activated.size(), 3);
    EXPECT_EQ(activated[2][0].value<QColor>(), QColor(0, 0, 255));

    // The swatch follows the icon size.
    button.show();
    // After the icon size changes and the button is resized, the icon is rebuilt at 24x24.
    button.setIconSize(QSize(24, 24));
    button.resize(button.width() + 10, button.height());
    EXPECT_EQ(button.icon().availableSizes().value(0), QSize(24, 24));
    EXPECT_EQ(SwatchCentre(button), QColor(0, 0, 255));
}

TEST(ColorButton, DialogGoesThroughTheScriptedPrompt)
{
    ColorButton button;
    button.setColor(QColor(0x12, 0x34, 0x56));
    QSignalSpy changed(&button, &ColorButton::colorChanged);

    // Choosing the current colour still reports it once.
    ModalScript::ClearShown();
    ModalScript::Answer same;
    same.color = QColor(0x12, 0x34, 0x56);
    ModalScript::Queue(same);
    button.onDialogButton();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Color);
    EXPECT_EQ(ModalScript::ShownLog()[0].defaultText, "#123456");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QColor>(), QColor(0x12, 0x34, 0x56));

    // A cancelled dialog changes nothing.
    ModalScript::QueueCancel();
    button.onDialogButton();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(button.color(), QColor(0x12, 0x34, 0x56));

    // A new colour is set, then reported once more.
    ModalScript::Answer other;
    other.color = QColor(0, 255, 0);
    ModalScript::Queue(other);
    button.onDialogButton();
    EXPECT_EQ(button.color(), QColor(0, 255, 0));
    EXPECT_EQ(button.text(), "#00ff00");  // not among the button scheme's names
    // A new colour emits twice, once when it is set and once when reported, so the count goes from
    // 1 to 3; the same colour above added only 1.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[2][0].value<QColor>(), QColor(0, 255, 0));
    // Every queued answer was used by one prompt.
    EXPECT_EQ(ModalScript::Pending(), 0);
}

TEST(ColorButton, ColorTextNamesHexAndNone)
{
    ColorButton button;
    const QColor red(255, 0, 0);
    EXPECT_EQ(button.colorText(1, red), "red");
    EXPECT_EQ(button.colorText(2, red), "#ff0000");
    EXPECT_EQ(button.colorText(3, red), "red (#ff0000)");
    EXPECT_EQ(button.colorText(0, red), "");
    // Modes 0 and 4 give an empty text, while an invalid colour gives "None" in every mode from 0
    // to 3.
    EXPECT_EQ(button.colorText(4, red), "");
    const QColor unnamed(0x1c, 0x1c, 0x1c);
    // #1c1c1c has no name in the button scheme, so mode 1 and mode 3 both fall back to the hex
    // name alone.
    EXPECT_EQ(button.colorText(1, unnamed), "#1c1c1c");
    EXPECT_EQ(button.colorText(3, unnamed), "#1c1c1c");
    EXPECT_EQ(button.colorText(3, QColor(0x12, 0x34, 0x56)), "#123456");
    for (int mode : {0, 1, 2, 3}) EXPECT_EQ(button.colorText(mode, QColor()), "None");

    button.setColor(red);
    EXPECT_EQ(button.text(), "red");
    EXPECT_EQ(button.toolTip(), "red (#ff0000)");

    // "No Color" sets the invalid colour: a white swatch crossed in red.
    QSignalSpy changed(&button, &ColorButton::colorChanged);
    button.onNoColorButton();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed[0][0].value<QColor>().isValid());
    EXPECT_FALSE(button.color().isValid());
    EXPECT_EQ(button.text(), "None");
    EXPECT_EQ(button.toolTip(), "None");
    QPixmap swatch(16, 16);
    // An invalid colour paints a white square with a red line through the centre (7, 7) and a
    // black edge, seen at the corner (15, 0).
    button.paintSwatch(swatch, QColor());
    const QImage img = swatch.toImage();
    EXPECT_EQ(QColor(img.pixel(7, 7)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(3, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(15, 0)), QColor(Qt::black));
    // The colour is already invalid, so a second call emits nothing.
    button.onNoColorButton();
    EXPECT_EQ(changed.size(), 1);
}
