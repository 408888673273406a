// The background dialog: picture and colours of the scene.
#include "PropertyDialogs/PropertyDialogs.h"

#include "ColorPicker/ColorButton.h"
#include "ColorPicker/ColorScheme.h"
#include "sirelmain/ModalScript.h"
#include "ui_BackgroundDialog.h"

namespace {

// A stored colour with a component outside 0..1 (or not a number) is not shown.
bool ColourOf(const float c[4], QColor& out)
{
    // The test is negated so that a NaN component, which fails both comparisons, is rejected as
    // well.
    for (int i = 0; i < 4; ++i)
        if (!(c[i] >= 0.0f && c[i] <= 1.0f)) return false;
    out = QColor::fromRgbF(double(c[0]), double(c[1]), double(c[2]), double(c[3]));
    return true;
}

}  // namespace

BackgroundDialog::BackgroundDialog(const QString& image, const float back[4], const float fore[4], QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::BackgroundDialogClass>())
{
    ui->setupUi(this);
    ui->BGColorButton->setObjectName(QStringLiteral("bgcolorbutton"));
    ui->FGColorButton->setObjectName(QStringLiteral("FGColorButton"));
    // Both buttons get the colour-grid-and-dialog pick mode and the shared default scheme, and
    // they pop up on the first press.
    for (QSint::ColorButton* button : {ui->BGColorButton, ui->FGColorButton}) {
        button->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
        button->setColorScheme(&QSint::DefaultColorScheme());
        button->setPopupMode(QToolButton::InstantPopup);
    }
    imageFile = image;
    // The image box starts ticked only when a path was passed in.
    imageChecked = !image.isEmpty();
    ui->checkBox->setChecked(imageChecked);
    ui->TexPathlineEdit->setText(imageFile);
    // A rejected colour leaves both the member and the button as they were.
    if (ColourOf(back, color1)) ui->BGColorButton->setColor(color1);
    if (ColourOf(fore, color2)) ui->FGColorButton->setColor(color2);
}

BackgroundDialog::~BackgroundDialog() = default;

void BackgroundDialog::on_BrowsepushButton_clicked()
{
    const QString chosen = ModalScript::GetOpenFileName(parentWidget(), tr("Open Background image"), imageFile,
                                                        tr("Image Files (*.jpg *.gif *.png)"));
    // An empty result means the file dialog was cancelled. A chosen file also ticks the image box.
    if (chosen.isEmpty()) return;
    imageFile = chosen;
    ui->TexPathlineEdit->setText(chosen);
    ui->checkBox->setChecked(true);
}

// After OK the caller reads imageFile, imageChecked, color1 and color2. A typed path counts as
// much as a browsed one, and the colours are whatever the buttons hold.
void BackgroundDialog::accept()
{
    imageFile = ui->TexPathlineEdit->text();
    imageChecked = ui->checkBox->isChecked();
    color2 = ui->FGColorButton->color();
    color1 = ui->BGColorButton->color();
    QDialog::accept();
}
