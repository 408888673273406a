/*
 * Imports properties from a ";"-separated text table through a dialog whose form is built in code.
 * A pick in Browse, or Return in the path field, stores the path and reads the file's first line.
 * That line is split into columns, which fill the left combo box. The right combo box lists
 * property names. Accepting closes the dialog and hands the stored path and both picks to
 * PropListImportCsv. Every visible text goes through Tr.
 */
#include <cstdio>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "PropListClass/PropExport.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "molspecific/PgHooks.h"
#include "platform/RegularFile.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/ModalScript.h"

namespace {

// Looks texts up in the same translation context for the form and the dialog code, so one set of
// translations covers both.
QString Tr(const char* text) { return QCoreApplication::translate("ImportFileDialog", text); }

// The header is read as the import reads every line.
static_assert(ImportFileDlg::kHeaderMaxBytes == kImportLineMaxBytes, "one line limit");

}  // namespace

// Object names matter here: connectSlotsByName later wires the dialog's on_<name>_<signal> slots
// by them, so renaming a widget silently unhooks its slot.
void Ui_ImportFileDialog::setupUi(QDialog* dialog)
{
    // A name the caller has already set is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("ImportFileDialog"));
    dialog->resize(306, 173);
    verticalLayout_3 = new QVBoxLayout(dialog);
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(11, 11, 11, 11);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout->addWidget(label_3);
    FileNamelineEdit = new QLineEdit(dialog);
    FileNamelineEdit->setObjectName(QStringLiteral("FileNamelineEdit"));
    horizontalLayout->addWidget(FileNamelineEdit);
    BrowseButton = new QPushButton(dialog);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    horizontalLayout->addWidget(BrowseButton);
    verticalLayout_3->addLayout(horizontalLayout);

    label_4 = new QLabel(dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    verticalLayout_3->addWidget(label_4);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(6);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label_5 = new QLabel(dialog);
    label_5->setObjectName(QStringLiteral("label_5"));
    verticalLayout->addWidget(label_5);
    comboBoxFile = new QComboBox(dialog);
    comboBoxFile->setObjectName(QStringLiteral("comboBoxFile"));
    verticalLayout->addWidget(comboBoxFile);
    horizontalLayout_2->addLayout(verticalLayout);
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    label_6 = new QLabel(dialog);
    label_6->setObjectName(QStringLiteral("label_6"));
    verticalLayout_2->addWidget(label_6);
    comboBoxprog = new QComboBox(dialog);
    comboBoxprog->setObjectName(QStringLiteral("comboBoxprog"));
    verticalLayout_2->addWidget(comboBoxprog);
    horizontalLayout_2->addLayout(verticalLayout_2);
    verticalLayout_3->addLayout(horizontalLayout_2);

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    // The expanding spacer pushes Ok and Cancel to the right edge.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_3->addItem(horizontalSpacer);
    Ok = new QPushButton(dialog);
    Ok->setObjectName(QStringLiteral("Ok"));
    horizontalLayout_3->addWidget(Ok);
    Cancel = new QPushButton(dialog);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    horizontalLayout_3->addWidget(Cancel);
    verticalLayout_3->addLayout(horizontalLayout_3);

    // The buttons take no focus, so the path field keeps it after a click.
    for (QPushButton* button : {BrowseButton, Ok, Cancel}) button->setFocusPolicy(Qt::NoFocus);

    retranslateUi(dialog);
    // accept is virtual, so Ok reaches ImportFileDlg::accept and runs the import.
    QObject::connect(Ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QWidget::setTabOrder(comboBoxFile, FileNamelineEdit);
    QWidget::setTabOrder(FileNamelineEdit, comboBoxprog);
    QWidget::setTabOrder(comboBoxprog, Cancel);
    QWidget::setTabOrder(Cancel, Ok);
    QWidget::setTabOrder(Ok, BrowseButton);
    // This is what calls on_BrowseButton_clicked and on_FileNamelineEdit_editingFinished.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ImportFileDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(Tr("Dialog"));
    label_3->setText(Tr("Input File:"));
    BrowseButton->setText(Tr("Browse"));
    label_4->setText(Tr("Select common property:"));
    label_5->setText(Tr("From file"));
    label_6->setText(Tr("From data"));
    Ok->setText(Tr("Ok"));
    Cancel->setText(Tr("Cancel"));
}

ImportFileDlg::ImportFileDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Replaces the default flags, adding the maximize and context-help buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    // Starting in the path field lets a typed path and Return pass the focus check in the
    // editingFinished slot.
    FileNamelineEdit->setFocus();
    comboBoxprog->clear();
    comboBoxprog->addItems(PropListNames(true));
}

ImportFileDlg::~ImportFileDlg() = default;

void ImportFileDlg::on_BrowseButton_clicked()
{
    // Returns an empty string when the user cancels, which leaves the field and the columns
    // unchanged.
    const QString path = ModalScript::GetOpenFileName(this, Tr("Open File"), Pg_DataParentDir(),
                                                      QStringLiteral("Text file (*.csv);;All (*.*)"));
    if (path.isEmpty()) return;
    FileNamelineEdit->setText(path);
    // Read whichever widget holds the focus: a pick is always meant.
    ReadHeader();
}

void ImportFileDlg::on_FileNamelineEdit_editingFinished()
{
    if (!FileNamelineEdit->hasFocus()) return;
    ReadHeader();
}

void ImportFileDlg::ReadHeader()
{
    std::printf("on_FileNamelineEdit_editingFinished\n");
    std::fflush(stdout);
    // Stored before the open, so even a file that fails to open is the path a later Ok imports.
    filePath = FileNamelineEdit->text();
    // A FIFO would keep the window waiting in its open.
    QFile file;
    bool notRegular = false;
    // notRegular tells the two failures apart and only picks the message.
    if (!PlatformOpenRegularFile(file, filePath, &notRegular)) {
        MainInfoPopup(notRegular ? Tr("Cannot open file: it is not a regular file") : Tr("Cannot open file"), 2);
        return;
    }
    // Read as the import reads it: UTF-8, without the line end (CR LF too).
    QByteArray line;
    bool tooLong = false;
    // Only a read that reports a too-long line is refused here. Any other result falls through to
    // the empty check below.
    if (PropListImportReadLine(file, line, tooLong) && tooLong) {
        DEBUG_TRACE("header of %s longer than %lld bytes\n", filePath.toUtf8().constData(),
                    static_cast<long long>(kHeaderMaxBytes));
        MainInfoPopup(Tr("The first line of the file is too long"), 2);
        return;
    }
    // An empty first line keeps the previous file's columns in the combo box.
    if (line.isEmpty()) return;
    // Empty fields are dropped: "id;;name;" gives the two columns "id" and "name".
    const QStringList columns = QString::fromUtf8(line).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    comboBoxFile->clear();
    comboBoxFile->addItems(columns);
}

// Uses filePath rather than the field's text, so a path typed without Return or Browse is not
// imported. The dialog is closed before the import runs.
void ImportFileDlg::accept()
{
    QDialog::accept();
    PropListImportCsv(filePath, comboBoxFile->currentText(), comboBoxprog->currentText());
}
