// The plug-in's preferences page, on its own widgets (offscreen): its form,
// filling it from the live options, and what OK and Cancel do to the options
// (the framebuffer they remake: PgPrefsPage_gltest.cpp).
#include <gtest/gtest.h>

#include <memory>

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include "PgPrefsPageFixture.h"
#include "support/TestSupport.h"

using namespace prefstest;

TEST_F(PgPrefsPage, HasTheFormsNamesTextsAndRanges)
{
    ASSERT_NE(Add(), nullptr);
    // The plug-in's entry has to come after the seven built-in entries.
    ASSERT_EQ(tree->topLevelItemCount(), 8);
    EXPECT_EQ(tree->topLevelItem(7)->text(0), "Molecule specific");
    ASSERT_EQ(stack->count(), 8);
    // The page has to be the eighth widget in the stack, the one whose index matches its tree
    // entry.
    EXPECT_EQ(stack->widget(7), page);
    EXPECT_EQ(page->objectName(), "Form");
    EXPECT_EQ(page->windowTitle(), "Form");

    // Vertical layout: the two group boxes, then a spacer.
    QLayout* layout = page->layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), "verticalLayout");
    // The layout holds three items: two group boxes and one spacer.
    ASSERT_EQ(layout->count(), 3);
    QGroupBox* xlsx = Find<QGroupBox>("groupBox");
    QGroupBox* substructure = Find<QGroupBox>("groupBox_2");
    ASSERT_TRUE(xlsx && substructure);
    EXPECT_EQ(layout->itemAt(0)->widget(), xlsx);
    EXPECT_EQ(layout->itemAt(1)->widget(), substructure);
    EXPECT_NE(layout->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(xlsx->title(), "Xlsx export");
    EXPECT_EQ(substructure->title(), "Substructure color");

    struct LabelCase {
        const char* name;
        const char* text;
        const char* toolTip;
    };
    // An empty tooltip in these cases means the label has none. Each text is compared exactly as
    // the form gives it, including trailing spaces.
    for (const LabelCase& c : std::vector<LabelCase>{
             {"label_3", "Image size in pixels",
              "0 to load all frames. Only affects new databases. Note that higher values will greatly increase "
              "database size"},
             {"label", "Background color", ""},
             {"label_1", "Font color   ",
              "Pixel size of thumbnails. Note that higher size can quickly overload the memory"},
             {"label_2", "Murcko and MCSS color", ""},
         }) {
        QLabel* label = Find<QLabel>(c.name);
        // Find has already recorded the failure, so a missing label is skipped rather than
        // dereferenced.
        if (!label) continue;
        EXPECT_EQ(label->text(), c.text) << c.name;
        EXPECT_EQ(label->toolTip(), c.toolTip) << c.name;
    }

    QSpinBox* size = Size();
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->parentWidget(), xlsx);
    EXPECT_EQ(size->minimum(), 0);
    EXPECT_EQ(size->maximum(), 1000);
    EXPECT_EQ(size->value(), 128);
    // With keyboard tracking off, the spin box signals a new value only when editing finishes.
    EXPECT_FALSE(size->keyboardTracking());
    // The spin box uses a fixed English (United States) locale.
    EXPECT_EQ(size->locale(), QLocale(QLocale::English, QLocale::UnitedStates));

    struct ButtonCase {
        const char* name;
        QGroupBox* box;
        int cellSize;
    };
    for (const ButtonCase& c : std::vector<ButtonCase>{
             {"ColorButton_bg", xlsx, 12},
             {"ColorButton_fg", xlsx, 8},  // the form asks for 6; a grid cell is never below 8
             {"ColorButton_bg_Murcko", substructure, 12}}) {
        QSint::ColorButton* b = Button(c.name);
        if (!b) continue;
        EXPECT_EQ(b->parentWidget(), c.box) << c.name;
        EXPECT_EQ(b->cellSize(), c.cellSize) << c.name;
        EXPECT_EQ(b->pickMode(), QSint::ColorButton::PM_COLORGRID_DIALOG) << c.name;
    }
    // The foreground button starts at the grey that SetUp's defaults give.
    EXPECT_EQ(Button("ColorButton_fg")->color(), kGrey);
}

TEST_F(PgPrefsPage, ShowFillsThePageFromTheLiveOptions)
{
    Pg_PrefsShow(2);  // no page yet: nothing happens
    ASSERT_NE(Add(), nullptr);
    g_pgOptions.imageSize = 300;
    g_pgOptions.bgColor = QColor(10, 20, 30);
    g_pgOptions.fgColor = QColor(200, 100, 50);
    g_pgOptions.scaffoldColor = QColor(0, 128, 255);
    // This second show, with the page in place, copies the live options into the spin box and the
    // three buttons.
    Pg_PrefsShow(2);
    EXPECT_EQ(Size()->value(), 300);
    EXPECT_EQ(Button("ColorButton_bg")->color(), QColor(10, 20, 30));
    EXPECT_EQ(Button("ColorButton_fg")->color(), QColor(200, 100, 50));
    EXPECT_EQ(Button("ColorButton_bg_Murcko")->color(), QColor(0, 128, 255));
}

TEST_F(PgPrefsPage, CancelRestoresTheOpeningOptions)
{
    g_pgOptions.useChirality = true;
    const PgOptions opening = g_pgOptions;
    ASSERT_NE(Add(), nullptr);
    Pg_PrefsShow(2);
    Size()->setValue(512);
    Button("ColorButton_bg")->setColor(Qt::black);
    Button("ColorButton_bg_Murcko")->setColor(Qt::blue);
    g_pgOptions.useChirality = false;

    // Every field returns to its value when the page was shown, not just the ones edited on the
    // page.
    Pg_PrefsReject();
    EXPECT_EQ(g_pgOptions.imageSize, 128);
    EXPECT_EQ(g_pgOptions.bgColor, kWhite);
    EXPECT_EQ(g_pgOptions.fgColor, kGrey);
    EXPECT_EQ(g_pgOptions.scaffoldColor, kRed);
    EXPECT_EQ(g_pgOptions.useChirality, opening.useChirality);
    EXPECT_EQ(g_pgOptions.molportTimeout, 60);
}

TEST_F(PgPrefsPage, AcceptTakesThePage)
{
    ASSERT_NE(Add(), nullptr);
    Pg_PrefsShow(2);
    Pg_PrefsAccept(2);  // nothing changed on the page
    EXPECT_EQ(g_pgOptions.imageSize, 128);

    // Each field is given a distinct value so that a mix-up between fields shows.
    Size()->setValue(256);
    Button("ColorButton_bg")->setColor(QColor(1, 2, 3));
    Button("ColorButton_fg")->setColor(QColor(4, 5, 6));
    Button("ColorButton_bg_Murcko")->setColor(QColor(7, 8, 9));
    Pg_PrefsAccept(2);
    EXPECT_EQ(g_pgOptions.imageSize, 256);
    EXPECT_EQ(g_pgOptions.bgColor, QColor(1, 2, 3));
    EXPECT_EQ(g_pgOptions.fgColor, QColor(4, 5, 6));
    EXPECT_EQ(g_pgOptions.scaffoldColor, QColor(7, 8, 9));

    // Cancel after an apply goes back to the size at opening.
    Pg_PrefsReject();
    EXPECT_EQ(g_pgOptions.imageSize, 128);
    EXPECT_EQ(g_pgOptions.bgColor, kWhite);
}

TEST_F(PgPrefsPage, AcceptingSizeZeroStoresTheDefaultSize)
{
    g_pgOptions.imageSize = 300;
    ASSERT_NE(Add(), nullptr);
    Pg_PrefsShow(2);
    Size()->setValue(0);
    EXPECT_EQ(Size()->value(), 0);  // the spin box itself allows 0
    Pg_PrefsAccept(2);
    EXPECT_EQ(g_pgOptions.imageSize, 128);
}

TEST_F(PgPrefsPage, PageGoneWithItsDialogOrMissingWidgetsAreHarmless)
{
    // A missing tree or stack gives no page and adds nothing to the other widget.
    EXPECT_EQ(PgPrefsPageAdd(nullptr, stack.get()), nullptr);
    EXPECT_EQ(PgPrefsPageAdd(tree.get(), nullptr), nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 7);
    EXPECT_EQ(stack->count(), 7);
    // Adding a page with no dialog must return without effect.
    Pg_AddPrefsPage(nullptr);

    ASSERT_NE(Add(), nullptr);
    g_pgOptions.imageSize = 64;
    stack.reset();  // the dialog closes and takes its pages with it
    // With the stack destroyed, the page was destroyed too. Show and Accept must then do nothing
    // and leave the live options as they were.
    Pg_PrefsShow(2);
    Pg_PrefsAccept(2);
    EXPECT_EQ(g_pgOptions.imageSize, 64);
}
