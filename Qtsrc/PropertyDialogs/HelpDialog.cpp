/*
 * Builds the help dialog's widgets in code: a vertical layout holding a tab widget with one empty
 * Shortcuts page, and a button box that offers only Close. The Close button is wired to accept, so
 * closing through it reports Accepted. HelpDialog's constructor calls setupUi on itself as its own
 * member.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "PropertyDialogs/PropertyDialogs.h"

void Ui_HelpDialogClass::setupUi(QDialog* dialog)
{
    // A name already given to the dialog is kept; only an unnamed dialog gets this one.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("HelpDialogClass"));
    dialog->resize(629, 224);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setDocumentMode(false);
    tab_shortcuts = new QWidget();
    tab_shortcuts->setObjectName(QStringLiteral("tab_shortcuts"));
    tabWidget->addTab(tab_shortcuts, QString());
    verticalLayout->addWidget(tabWidget);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    verticalLayout->addWidget(buttonBox);

    // retranslateUi holds every translated text, so calling it again reapplies them in the current
    // language.
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::clicked, dialog, &QDialog::accept);
    tabWidget->setCurrentIndex(0);
    // Slots named on_<object>_<signal> are matched through the object names set above, so renaming
    // a widget disconnects its slots.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_HelpDialogClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("HelpDialogClass", "Help"));
    // The tab is found through its widget, not by its position.
    tabWidget->setTabText(tabWidget->indexOf(tab_shortcuts), QCoreApplication::translate("HelpDialogClass", "Shortcuts"));
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent) { setupUi(this); }

HelpDialog::~HelpDialog() = default;
