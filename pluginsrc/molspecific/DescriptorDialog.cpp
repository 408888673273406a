/*
 * Builds and runs the modal dialog that picks the RDKit descriptor families to compute, the input
 * and output files, and whether the results become molecule properties.
 * Ui::descselectclass::setupUi lays out and names the widgets, so QMetaObject::connectSlotsByName
 * can wire each on_<name>_<signal> slot of DescriptorDialog to its widget. retranslateUi fills in
 * the texts, with the family labels and tooltips taken from kFamilies. The dialog proposes an
 * output path beside the data file, and any change to the input field proposes a new one. accept
 * copies the widgets into fields that GetChoices hands back once the dialog has closed.
 */
#include "molspecific/DescriptorDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "sirelmain/ModalScript.h"

namespace {

// Looks up every text under the context "descselectclass", so the fixed labels and the family
// labels share one translation context.
QString Tr(const char* text) { return QCoreApplication::translate("descselectclass", text); }

// The label and tooltip of one family check box; a null tip leaves that box without a tooltip.
struct Family {
    const char* text;
    const char* tip;
};

// checkBox_1 .. checkBox_13, in mask-bit order (bit 1 has no box).
const Family kFamilies[14] = {
    {nullptr, nullptr},
    {"Global values (6)", "clogP\nMR\nMW\nTPSA\nLabuteASA\nAMW"},
    {"Lipinski-like (21)",
     "NumAmideBonds\nNumSpiroAtoms\nNumBridgeheadAtoms\nFractionCSP3\nNumRotatableBonds\nNumHBD\nNumHBA\n"
     "LipinskiHBA\nLipinskiHBD\nNumHeteroatoms\nNumRings\nNumAromaticRings\nNumSaturatedRings\n"
     "NumAromaticHeterocycles\nNumAromaticCarbocycles\nNumSaturatedHeterocycles\nNumSaturatedCarbocycles\n"
     "NumAliphaticRings\nNumAliphaticHeterocycles\nNumAliphaticCarbocycles\nNumHeterocycles"},
    {"Moe type descriptors (36)",
     "PEOE_VSA1 - PEOE_VSA14\nSMR_VSA1 - SMR_VSA10\nSlogP_VSA1 - SlogP_VSA12\nEState_VSA1 - EState_VSA11\n"
     "VSA_EState1 - VSA_EState10\n"},
    {"HallKierAlpha, Kappa, Chi n, Chi v (14)", "HallKierAlpha\nKappa1-Kappa3\nChi0n-Chi4n\nChi0v-Chi4v"},
    {"Autocorr2D, MQNs (234)", ""},
    {"Shape descriptors (6)",
     "Radius of gyration\nInertial shape factor\nEccentricity\nAsphericity\nSpherocity Index\nPBF"},
    {"Principal moments of inertia (5)", "PMI1, PMI2, PMI3\nNPR1, NPR2"},
    {"Autocorr3D (80)", "Radius of gyration\nInertial shape factor\nEccentricity\nAsphericity\nSpherocity Index"},
    {"WHIM (114)", nullptr},
    {"USR (12)", nullptr},
    {"MORSE (224)", "Molecule Representation of Structures based on Electron diffraction"},
    {"RDF (210)", "Radial distribution fonction"},
    {"GETAWAY (273)", nullptr},
};

// Makes a push button owned by dialog with a narrow minimum width; the caller puts it in a layout.
QPushButton* SmallButton(QDialog* dialog, const char* name)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(20);
    // Return in the output field runs the batch; it never opens a file dialog.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

namespace Ui {

void descselectclass::setupUi(QDialog* dialog)
{
    // A name the dialog already has is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("descselectclass"));
    dialog->resize(548, 438);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    widget_2 = new QWidget(dialog);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    horizontalLayout_2 = new QHBoxLayout(widget_2);
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(11, 11, 11, 11);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label_4 = new QLabel(widget_2);
    label_4->setObjectName(QStringLiteral("label_4"));
    horizontalLayout_2->addWidget(label_4);
    lineEdit_input = new QLineEdit(widget_2);
    lineEdit_input->setObjectName(QStringLiteral("lineEdit_input"));
    horizontalLayout_2->addWidget(lineEdit_input);
    // Created under the dialog and then moved into widget_2, so hiding widget_2 also hides this
    // browse button along with the input field.
    toolButton_2 = SmallButton(dialog, "toolButton_2");
    toolButton_2->setParent(widget_2);
    horizontalLayout_2->addWidget(toolButton_2);
    verticalLayout->addWidget(widget_2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    horizontalLayout->addWidget(lineEdit);
    toolButton = SmallButton(dialog, "toolButton");
    horizontalLayout->addWidget(toolButton);
    verticalLayout->addLayout(horizontalLayout);

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout_4 = new QHBoxLayout(widget);
    horizontalLayout_4->setSpacing(6);
    horizontalLayout_4->setContentsMargins(11, 11, 11, 11);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_3 = new QVBoxLayout();
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    label_3 = new QLabel(widget);
    label_3->setObjectName(QStringLiteral("label_3"));
    verticalLayout_2->addWidget(label_3);
    label_2 = new QLabel(widget);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout_3->addWidget(label_2);
    // Boxes 1 to 5 go to the 2D column and boxes 6 to 13 to the 3D column; every box starts
    // checked, so an untouched dialog asks for all 13 families.
    for (int k = 1; k <= 13; ++k) {
        checkBox[k] = new QCheckBox(widget);
        checkBox[k]->setObjectName(QStringLiteral("checkBox_%1").arg(k));
        checkBox[k]->setChecked(true);
        (k <= 5 ? verticalLayout_2 : verticalLayout_3)->addWidget(checkBox[k]);
    }
    // The stretches keep the boxes at the top, since the two columns have different heights (5
    // boxes against 8).
    verticalLayout_2->addStretch();
    verticalLayout_3->addStretch();
    horizontalLayout_4->addLayout(verticalLayout_2);
    horizontalLayout_4->addLayout(verticalLayout_3);
    verticalLayout->addWidget(widget);

    horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setSpacing(6);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    Button_All = SmallButton(dialog, "Button_All");
    Button_None = SmallButton(dialog, "Button_None");
    horizontalLayout_5->addWidget(Button_All);
    horizontalLayout_5->addWidget(Button_None);
    horizontalLayout_5->addStretch();
    verticalLayout->addLayout(horizontalLayout_5);

    checkBox_prop = new QCheckBox(dialog);
    checkBox_prop->setObjectName(QStringLiteral("checkBox_prop"));
    verticalLayout->addWidget(checkBox_prop);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    // connectSlotsByName must run after every named child exists, because it matches slot names
    // such as on_Button_All_clicked to object names.
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void descselectclass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(Tr("RDKit Descriptor Calculation"));
    label_4->setText(Tr("Input:   "));
    toolButton_2->setText(Tr("..."));
    label->setText(Tr("Output:"));
    toolButton->setText(Tr("..."));
    label_3->setText(Tr("2D descriptors"));
    label_2->setText(Tr("3D descriptors"));
    // Index 0 of kFamilies is unused, which matches the 1-based numbering of checkBox.
    for (int k = 1; k <= 13; ++k) {
        checkBox[k]->setText(Tr(kFamilies[k].text));
        if (kFamilies[k].tip) checkBox[k]->setToolTip(Tr(kFamilies[k].tip));
    }
    Button_All->setText(Tr("Select All"));
    Button_None->setText(Tr("Select None"));
    checkBox_prop->setText(Tr("Add Descriptors to molecule properties"));
}

}  // namespace Ui

// Setting lineEdit_input's text fires on_lineEdit_input_textChanged, which computes outputPath
// again from the input with native separators and gets the value set just before. widget_2 is then
// hidden, so only the output row stays visible.
DescriptorDialog::DescriptorDialog(const QString& dataFile, QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    inputPath = QDir::toNativeSeparators(dataFile);
    outputPath = OutputProposal(dataFile);
    lineEdit->setText(outputPath);
    lineEdit_input->setText(inputPath);  // proposes the same output again
    widget_2->hide();
}

DescriptorDialog::~DescriptorDialog() = default;

// Builds <folder>/<name without last extension>_desc.csv with native separators; for example
// /data/set.v2.sdf gives /data/set.v2_desc.csv, with backslashes on Windows.
QString DescriptorDialog::OutputProposal(const QString& path)
{
    if (path.isEmpty()) return QString();  // no data set: nothing to propose
    const QFileInfo info(path);
    return QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                                    QLatin1String("_desc.csv"));
}

// Hands back what accept read from the widgets; the browse buttons and the input field can also
// change inputPath and outputPath before the dialog closes.
void DescriptorDialog::GetChoices(QString& input, QString& output, bool& addProperties, int& familyMask) const
{
    input = inputPath;
    output = outputPath;
    addProperties = addToProperties;
    familyMask = mask;
}

void DescriptorDialog::accept()
{
    mask = 0;
    // Box 1 sets bit 0 and every other box k sets bit k, so bit 1 is never set; checking boxes 1,
    // 3 and 13 gives 1 + 8 + 8192 = 8201.
    for (int k = 1; k <= 13; ++k)
        if (checkBox[k]->isChecked()) mask |= 1 << (k == 1 ? 0 : k);
    // The output field is read as it stands, with no native conversion, so an edit the user typed
    // wins over the proposal.
    outputPath = lineEdit->text();
    inputPath = lineEdit_input->text();
    addToProperties = checkBox_prop->isChecked();
    // The fields are stored before QDialog::accept, so they are ready when exec returns.
    QDialog::accept();
}

// Reads nothing from the widgets, so mask and addToProperties keep the values they had before.
void DescriptorDialog::reject() { QDialog::reject(); }

void DescriptorDialog::SetFamilies(bool checked)
{
    for (int k = 1; k <= 13; ++k) checkBox[k]->setChecked(checked);
}

void DescriptorDialog::on_Button_All_clicked() { SetFamilies(true); }

void DescriptorDialog::on_Button_None_clicked() { SetFamilies(false); }

// Every change to the input text, including a setText from code, replaces the output field and
// discards an output chosen earlier.
void DescriptorDialog::on_lineEdit_input_textChanged(const QString& text)
{
    outputPath = OutputProposal(text);
    lineEdit->setText(outputPath);
}

void DescriptorDialog::on_toolButton_2_clicked()
{
    // Only .sdf files are offered; a cancelled dialog returns an empty name, and nothing changes.
    const QString file = ModalScript::GetOpenFileName(nullptr, tr("Input File"), QString(), QStringLiteral("sdf (*.sdf)"));
    if (file.isEmpty()) return;
    inputPath = QDir::toNativeSeparators(file);
    // This setText also proposes a new output through on_lineEdit_input_textChanged.
    lineEdit_input->setText(inputPath);
}

void DescriptorDialog::on_toolButton_clicked()
{
    // No filter is given, so any name may be chosen; cancelling keeps the current output.
    const QString file =
        ModalScript::GetSaveFileName(nullptr, QCoreApplication::translate("", "Output File"), QString(), QString());
    if (file.isEmpty()) return;
    outputPath = QDir::toNativeSeparators(file);
    lineEdit->setText(outputPath);
}
