/*
 * Builds the plug-in's "Molecule specific" preferences page and moves g_pgOptions between it and
 * its form. Building the page takes a snapshot of the options. Show fills the widgets from the
 * options, Accept writes the colours and image size back, and Reject restores the snapshot. Show
 * and Accept do nothing once the page widget has gone with its dialog.
 */
#include "molspecific/PgPrefsPage.h"

#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeWidget>

#include "ColorPicker/ColorScheme.h"
#include "Preferences/ConfigUI.h"
#include "molspecific/PgOptions.h"
#include "opengl/OffscreenImage.h"
#include "sirelmain/Diagnostics.h"
#include "ui_PgPrefsPage.h"

namespace {

// The form of the last page built.  The page widget belongs to the dialog's
// stack and goes with the dialog; the guard tells when it has gone.
std::unique_ptr<Ui::Form> g_pgPage;
QPointer<QWidget> g_pgPageWidget;

// Checks both, because the form object can outlive the page widget that the dialog deleted.
bool PageExists()
{
    return g_pgPage && g_pgPageWidget;
}

}  // namespace

QWidget* PgPrefsPageAdd(QTreeWidget* tree, QStackedWidget* stack)
{
    // With a null tree or stack, no snapshot is taken and no page is added.
    if (!tree || !stack) {
        DEBUG_TRACE("PgPrefsPageAdd!\n");
        return nullptr;
    }
    // The snapshot that Pg_PrefsReject restores.
    g_pgOptionsSaved = g_pgOptions;
    new QTreeWidgetItem(tree, QStringList(QCoreApplication::translate("Plugin", "Molecule specific")));

    auto form = std::make_unique<Ui::Form>();
    QWidget* page = new QWidget;
    form->setupUi(page);
    for (QSint::ColorButton* b : {form->ColorButton_bg, form->ColorButton_fg, form->ColorButton_bg_Murcko}) {
        b->setPickMode(QSint::ColorButton::PM_COLORGRID_DIALOG);
        b->setColorScheme(&QSint::DefaultColorScheme());
    }
    stack->addWidget(page);
    // Replaces the previous page's form, which is freed here.
    g_pgPage = std::move(form);
    g_pgPageWidget = page;
    return page;
}

void Pg_AddPrefsPage(ConfigUI* dialog)
{
    if (!dialog) {
        DEBUG_TRACE("Pg_AddPrefsPage!\n");
        return;
    }
    PgPrefsPageAdd(dialog->treeWidget, dialog->stackedWidget);
}

void Pg_PrefsShow(int)
{
    if (!PageExists()) return;
    g_pgPage->ColorButton_bg->setColor(g_pgOptions.bgColor);
    g_pgPage->ColorButton_fg->setColor(g_pgOptions.fgColor);
    g_pgPage->spinBox_imagesize->setValue(g_pgOptions.imageSize);
    g_pgPage->ColorButton_bg_Murcko->setColor(g_pgOptions.scaffoldColor);
}

void Pg_PrefsAccept(int)
{
    if (!PageExists()) {
        DEBUG_TRACE("Pg_PrefsAccept!\n");
        return;
    }
    g_pgOptions.bgColor = g_pgPage->ColorButton_bg->color();
    g_pgOptions.fgColor = g_pgPage->ColorButton_fg->color();
    // A picture of no pixels cannot be drawn or read back: 0 means the default.
    int size = g_pgPage->spinBox_imagesize->value();
    if (size == 0) size = 128;
    // The offscreen buffer is rebuilt only on a real change; for example, going from 128 to 256
    // reallocates it at 256×256.
    if (size != g_pgOptions.imageSize) {
        g_pgOptions.imageSize = size;
        FboInit(size, size);
    }
    g_pgOptions.scaffoldColor = g_pgPage->ColorButton_bg_Murcko->color();
}

void Pg_PrefsReject()
{
    // The buffer is resized before the whole record is restored, because the restore below gives
    // no chance to compare sizes.
    if (g_pgOptionsSaved.imageSize != g_pgOptions.imageSize) {
        g_pgOptions.imageSize = g_pgOptionsSaved.imageSize;
        FboInit(g_pgOptions.imageSize, g_pgOptions.imageSize);
    }
    // Restores every field as it was when the page was built, including the run-time scaffold
    // switches.
    g_pgOptions = g_pgOptionsSaved;
}
