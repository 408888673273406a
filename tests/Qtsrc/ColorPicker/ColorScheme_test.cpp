// Colour lists and schemes: sizes, order, names and one instance each.
#include <gtest/gtest.h>

#include <QColor>

#include "ColorPicker/ColorScheme.h"

using namespace QSint;

TEST(ColorScheme, ListsHaveTheirSizesAndOrder)
{
    const ColorList& base = BaseColors();
    // Entries 0 to 15 form a grey ramp in steps of 16, e.g. entry 15 is 15*16 = 240; entry 16 is
    // white and entry 17 is black again.
    ASSERT_EQ(base.size(), 142);
    EXPECT_EQ(base[0], QColor(0, 0, 0));
    EXPECT_EQ(base[1], QColor(16, 16, 16));
    EXPECT_EQ(base[15], QColor(240, 240, 240));
    EXPECT_EQ(base[16], QColor(255, 255, 255));
    EXPECT_EQ(base[17], QColor(0, 0, 0));
    // From entry 18 the colour blocks begin, with blue changing fastest: 18 is blue 64, 22 green
    // 64 and 42 red 64.
    EXPECT_EQ(base[18], QColor(0, 0, 64));    // blue innermost
    EXPECT_EQ(base[22], QColor(0, 64, 0));
    EXPECT_EQ(base[42], QColor(64, 0, 0));    // red outermost
    EXPECT_EQ(base.last(), QColor(255, 255, 255));
    for (const QColor& c : base) EXPECT_EQ(c.alpha(), 255);

    const ColorList& grid = GridColors();
    // The grid list uses steps of 32 instead of 64, so it is longer: 746 entries against 142.
    ASSERT_EQ(grid.size(), 746);
    EXPECT_EQ(grid[16], QColor(255, 255, 255));
    EXPECT_EQ(grid[18], QColor(0, 0, 32));
    EXPECT_EQ(grid[26], QColor(0, 32, 0));
    EXPECT_EQ(grid.last(), QColor(255, 255, 255));

    // Each call returns the same object, so the lists are built once and held.
    EXPECT_EQ(&BaseColors(), &base);
    EXPECT_EQ(&GridColors(), &grid);
}

TEST(ColorScheme, SchemesAreBuiltOnceWithTheirWidths)
{
    EXPECT_EQ(&DefaultColorScheme(), &DefaultColorScheme());
    EXPECT_EQ(&NamedColorScheme(), &NamedColorScheme());
    EXPECT_EQ(&ButtonColorScheme(), &ButtonColorScheme());

    EXPECT_EQ(DefaultColorScheme().colors, BaseColors());
    EXPECT_EQ(DefaultColorScheme().width, 12);
    EXPECT_TRUE(DefaultColorScheme().colorNames.isEmpty());

    // Width 0 tells a ColorGrid to size itself, and the scheme has one colour per name Qt knows.
    EXPECT_EQ(NamedColorScheme().width, 0);
    EXPECT_EQ(NamedColorScheme().colors.size(), QColor::colorNames().size());

    const ColorScheme& button = ButtonColorScheme();
    EXPECT_EQ(button.width, 12);
    // The scheme has 48 colours, each with a name; entry 38, red, is the cell the button's grid
    // test picks.
    ASSERT_EQ(button.colors.size(), 48);
    EXPECT_EQ(button.colors[0], QColor(255, 255, 255));
    EXPECT_EQ(button.colors[4], QColor(0xb2, 0xb2, 0xb2));
    EXPECT_EQ(button.colors[11], QColor(0, 0, 0));
    EXPECT_EQ(button.colors[12], QColor(0xff, 0xff, 0x99));
    EXPECT_EQ(button.colors[38], QColor(255, 0, 0));
    EXPECT_EQ(button.colors[47], QColor(0x66, 0xff, 0x00));
    EXPECT_EQ(button.colorNames.size(), 48);
}

TEST(ColorScheme, ColorNameUsesTheNameTableElseTheHexName)
{
    const ColorScheme& named = NamedColorScheme();
    EXPECT_EQ(named.colorName(QColor(255, 0, 0)), "red");
    EXPECT_EQ(named.colorName(QColor(0, 0, 0)), "black");
    EXPECT_EQ(named.colorName(QColor(0, 255, 255)), "cyan");  // "aqua" comes first; the last name wins
    EXPECT_EQ(named.colorName(QColor(0x12, 0x34, 0x56)), "#123456");
    // The table is keyed by ARGB: a translucent red has no name.
    EXPECT_EQ(named.colorName(QColor(255, 0, 0, 128)), "#ff0000");

    const ColorScheme& button = ButtonColorScheme();
    // The short form "#fff" parses to the same colour as white, so the lookup still finds it.
    EXPECT_EQ(button.colorName(QColor("#fff")), "white");
    EXPECT_EQ(button.colorName(QColor("#ff0000")), "red");
    EXPECT_EQ(button.colorName(QColor("#1c1c1c")), "#1c1c1c");
    EXPECT_EQ(button.colorName(QColor("#ffff00")), "yellow");

    // The default scheme has no name table, so every colour gets its hex name.
    EXPECT_EQ(DefaultColorScheme().colorName(QColor(255, 0, 0)), "#ff0000");
}
