// The group-plot axis dialog and the background dialog.
#include <cmath>

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ColorPicker/ColorButton.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "sirelmain/MainCommands.h"
#include "sirelmain/ModalScript.h"

// Both axis lists start on row 0, so one property per axis is already chosen when the dialog
// opens.
TEST(ClusterPlotUI, BothAxesStartOnTheFirstPropertyWithTheMean)
{
    ClusterPlotUI d({"A", "B"}, nullptr);
    for (QListWidget* list : {d.xList, d.yList}) {
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentRow(), 0);
    }
    // Each axis has three mode buttons: the second is labelled Mean, and id 1 is the one checked
    // at the start.
    for (QButtonGroup* modes : {d.xModes, d.yModes}) {
        ASSERT_EQ(modes->buttons().size(), 3);
        EXPECT_EQ(modes->checkedId(), 1);
        EXPECT_EQ(modes->buttons()[1]->text(), "Mean");
    }
    // The third axis starts switched off: its list and label are disabled, and its box can be
    // ticked but is not.
    EXPECT_FALSE(d.findChild<QListWidget*>("listWidget_Z")->isEnabled());
    EXPECT_FALSE(d.findChild<QLabel*>("label_3")->isEnabled());
    auto* zBox = d.findChild<QGroupBox*>("groupBox_3");
    EXPECT_TRUE(zBox->isCheckable());
    EXPECT_FALSE(zBox->isChecked());

    // With an empty property list, neither axis list has a current item to offer.
    ClusterPlotUI empty({}, nullptr);
    EXPECT_EQ(empty.xList->currentItem(), nullptr);
    EXPECT_EQ(empty.yList->currentItem(), nullptr);
}

// With no property the question gives no choice, even when accepted; the
// same property may be both axes.
TEST(ClusterPlotUI, TheAxesQuestion)
{
    QString x, y;
    int xMode = -1, yMode = -1;
    // A default answer accepts the dialog untouched; the logged title shows that the axis dialog
    // was raised before the call returned false.
    ModalScript::Queue(ModalScript::Answer());
    EXPECT_FALSE(MainAskPlotAxes(nullptr, x, y, xMode, yMode));
    EXPECT_EQ(ModalScript::ShownLog().last().title, "ClusterPlotUI");
}

namespace {

// Reads the colour held by the named colour button of the dialog.
QColor ButtonColour(QDialog* d, const char* name) { return d->findChild<QSint::ColorButton*>(name)->color(); }

}  // namespace

TEST(BackgroundDialog, PathAndColours)
{
    // Each colour is given as red, green, blue and alpha in 0..1; the second colour has alpha 0.5.
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    // A null path leaves the image box unticked and the path field empty.
    BackgroundDialog empty(QString(), red, blue, nullptr);
    EXPECT_EQ(empty.windowTitle(), "Color Chooser");
    EXPECT_FALSE(empty.findChild<QCheckBox*>("checkBox")->isChecked());
    EXPECT_TRUE(empty.findChild<QLineEdit*>("TexPathlineEdit")->text().isEmpty());
    EXPECT_EQ(ButtonColour(&empty, "bgcolorbutton"), QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(ButtonColour(&empty, "FGColorButton"), QColor::fromRgbF(0, 0, 1, 0.5));
    // A typed path comes back as typed; typing does not tick the box.
    empty.findChild<QLineEdit*>("TexPathlineEdit")->setText("/typed/sky.png");
    // OK copies the path field, the box and both button colours into the dialog's public fields.
    empty.accept();
    EXPECT_EQ(empty.imageFile, "/typed/sky.png");
    EXPECT_FALSE(empty.imageChecked);
    EXPECT_EQ(empty.color1, QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(empty.color2, QColor::fromRgbF(0, 0, 1, 0.5));

    // A colour with a component outside 0..1 is not shown: the button's
    // default is what OK gives.
    const float bad[4] = {1.5f, 0, 0, 1}, nan[4] = {0, std::nanf(""), 0, 1};
    // A non-empty stored path ticks the box; a red of 1.5 and a NaN green leave color1 invalid
    // before OK.
    BackgroundDialog odd("/stored.png", bad, nan, nullptr);
    EXPECT_TRUE(odd.findChild<QCheckBox*>("checkBox")->isChecked());
    EXPECT_FALSE(odd.color1.isValid());
    odd.accept();
    // With no valid colour given, OK returns white, the button's own colour.
    EXPECT_EQ(odd.color1, QColor(Qt::white));
    EXPECT_EQ(odd.color2, QColor(Qt::white));
    EXPECT_EQ(odd.imageFile, "/stored.png");
    EXPECT_TRUE(odd.imageChecked);
}

// Only a file chosen with Browse ticks the box; a cancelled choice changes nothing.
TEST(BackgroundDialog, Browse)
{
    const float white[4] = {1, 1, 1, 1};
    BackgroundDialog d("/old.png", white, white, nullptr);
    // Unticked by hand, so that each Browse shows whether it ticks the box again.
    d.findChild<QCheckBox*>("checkBox")->setChecked(false);
    // A cancelled file choice keeps both the path and the unticked box.
    ModalScript::QueueCancel();
    d.findChild<QPushButton*>("BrowsepushButton")->click();
    EXPECT_FALSE(d.findChild<QCheckBox*>("checkBox")->isChecked());
    EXPECT_EQ(d.findChild<QLineEdit*>("TexPathlineEdit")->text(), "/old.png");
    // The file dialog was given the caption, the image filter and the field's current path as its
    // start.
    const ModalScript::Shown shown = ModalScript::ShownLog().last();
    EXPECT_EQ(shown.kind, ModalScript::Kind::OpenFile);
    EXPECT_EQ(shown.text, "Open Background image");
    EXPECT_EQ(shown.informative, "Image Files (*.jpg *.gif *.png)");
    EXPECT_EQ(shown.defaultText, "/old.png");

    // A chosen file replaces the path field and ticks the box.
    ModalScript::QueueText("/pictures/new.jpg");
    d.findChild<QPushButton*>("BrowsepushButton")->click();
    EXPECT_TRUE(d.findChild<QCheckBox*>("checkBox")->isChecked());
    d.accept();
    EXPECT_EQ(d.imageFile, "/pictures/new.jpg");
    EXPECT_TRUE(d.imageChecked);
}
