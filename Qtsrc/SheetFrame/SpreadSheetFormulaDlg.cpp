#include "SheetFrame/SpreadSheetFormulaDlg.h"

#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormulaParser/FormulaParser.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/Startup.h"

const double SpreadSheetFormulaDlg::kNoValue = FORMULA_TRAILING_TEXT;

namespace {

// The help is a text for a message box; a larger file is cut.
const qint64 kHelpMaxBytes = 256 * 1024;

QString Tr(const char* text) { return QCoreApplication::translate("SpreadSheetFormulaDlgClass", text); }

// One formula evaluated for many objects.  Per column the "$name$" token is
// made once.  Replacing a token inserts "(value)", whose only characters that
// can join a token are its parentheses, so a column whose token is not in the
// formula can appear only when its name holds one; every other column is
// looked for again only when it was in the formula to begin with.
class FormulaPlan {
public:
    explicit FormulaPlan(const QString& formula) : m_formula(formula) {}

    double Evaluate(int obj)
    {
        QString text = m_formula;
        bool replaced = false;
        for (int c = 0; c < PropListCount(); ++c) {
            const Column& column = ColumnAt(c);
            if (!column.inFormula && !(replaced && column.hasParenthesis)) continue;
            if (replaced && !text.contains(column.token)) continue;
            if (obj < 0 || obj >= g_objCount || obj >= int(g_objAttribs.size()))
                return SpreadSheetFormulaDlg::kNoValue;
            const QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
            const auto it = map.constFind(column.name);
            if (it == map.constEnd()) return SpreadSheetFormulaDlg::kNoValue;
            bool number = false;
            it.value().toDouble(&number);
            if (!number) return SpreadSheetFormulaDlg::kNoValue;
            text.replace(column.token, QLatin1Char('(') + it.value() + QLatin1Char(')'));
            replaced = true;
        }
        // Property names are substituted first, so "$cost and tax$" stays whole.
        text.replace(QLatin1String("and"), QLatin1String("&&"));
        text.replace(QLatin1String("r&&"), QLatin1String("rand"));
        text.replace(QLatin1String("or"), QLatin1String("||"));
        text.replace(QLatin1String("flo||"), QLatin1String("floor"));
        text.replace(QLatin1String("not"), QLatin1String("!"));
        FormulaParser parser(text.toUtf8().toStdString());
        return parser.Evaluate();
    }

private:
    struct Column {
        QString name;
        QString token;
        bool inFormula = false;
        bool hasParenthesis = false;
    };

    // Writing the output column can register it while the loop runs.
    const Column& ColumnAt(int c)
    {
        while (int(m_columns.size()) <= c) {
            Column column;
            column.name = PropListNameAt(int(m_columns.size()));
            column.token = QLatin1Char('$') + column.name + QLatin1Char('$');
            column.inFormula = m_formula.contains(column.token);
            column.hasParenthesis = column.name.contains(QLatin1Char('(')) || column.name.contains(QLatin1Char(')'));
            m_columns.push_back(column);
        }
        return m_columns[size_t(c)];
    }

    QString m_formula;
    std::vector<Column> m_columns;
};

}  // namespace

void Ui_SpreadSheetFormulaDlgClass::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("SpreadSheetFormulaDlgClass"));
    dialog->resize(496, 299);
    dialog->setModal(true);
    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ProplistWidget = new QListWidget(dialog);
    ProplistWidget->setObjectName(QStringLiteral("ProplistWidget"));
    horizontalLayout->addWidget(ProplistWidget);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(6);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    Destlabel = new QLabel(dialog);
    Destlabel->setObjectName(QStringLiteral("Destlabel"));
    verticalLayout->addWidget(Destlabel);
    DestlineEdit = new QComboBox(dialog);
    DestlineEdit->setObjectName(QStringLiteral("DestlineEdit"));
    DestlineEdit->setEditable(true);
    verticalLayout->addWidget(DestlineEdit);
    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout->addWidget(label_2);
    FormulalineEdit = new QLineEdit(dialog);
    FormulalineEdit->setObjectName(QStringLiteral("FormulalineEdit"));
    verticalLayout->addWidget(FormulalineEdit);
    Resultlabel = new QLabel(dialog);
    Resultlabel->setObjectName(QStringLiteral("Resultlabel"));
    verticalLayout->addWidget(Resultlabel);
    horizontalLayout->addLayout(verticalLayout);
    verticalLayout_2->addLayout(horizontalLayout);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    pushButton_ok = new QPushButton(dialog);
    pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
    pushButton_cancel = new QPushButton(dialog);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    pushButton_help = new QPushButton(dialog);
    pushButton_help->setObjectName(QStringLiteral("pushButton_help"));
    // Return in a field never closes the dialog: it previews.
    for (QPushButton* button : {pushButton_ok, pushButton_cancel, pushButton_help}) {
        button->setAutoDefault(false);
        horizontalLayout_2->addWidget(button);
    }
    verticalLayout_2->addLayout(horizontalLayout_2);

    retranslateUi(dialog);
    QObject::connect(pushButton_ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(pushButton_cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_SpreadSheetFormulaDlgClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(Tr("Calculator"));
    Destlabel->setText(Tr("Output Column:"));
    label_2->setText(Tr("Formula:"));
    Resultlabel->setText(Tr("Result for Object 1: 0"));
    pushButton_ok->setText(Tr("Ok"));
    pushButton_cancel->setText(Tr("Cancel"));
    pushButton_help->setText(Tr("Help"));
}

SpreadSheetFormulaDlg::SpreadSheetFormulaDlg(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    DestlineEdit->addItems(names);
    DestlineEdit->setCurrentIndex(-1);
    DestlineEdit->clearEditText();
    ProplistWidget->clear();
    ProplistWidget->addItems(names);
}

SpreadSheetFormulaDlg::~SpreadSheetFormulaDlg() = default;

double SpreadSheetFormulaDlg::EvaluateForObject(const QString& formula, int obj)
{
    FormulaPlan plan(formula);
    return plan.Evaluate(obj);
}

QString SpreadSheetFormulaDlg::FormatValue(double x)
{
    if (x == kNoValue) return QString();
    // On x itself: zero and every negative value take the exponent form.
    if (x < 0.001 || x > 10000) return QString::asprintf("%.3e", x);
    return QString::asprintf("%.3f", x);
}

QString SpreadSheetFormulaDlg::OutputName() const
{
    const QString name = DestlineEdit->currentText();
    return name.isEmpty() ? QString::asprintf("Column_%02d", PropListCount()) : name;
}

void SpreadSheetFormulaDlg::on_ProplistWidget_itemClicked(QListWidgetItem* item)
{
    if (!item) return;
    clickedName = item->text();
    FormulalineEdit->setText(FormulalineEdit->text() + QLatin1Char('$') + clickedName + QLatin1Char('$'));
    formula = FormulalineEdit->text();
}

void SpreadSheetFormulaDlg::on_FormulalineEdit_returnPressed()
{
    formula = FormulalineEdit->text();
    resultName = OutputName();
    const double x = EvaluateForObject(formula, 0);
    if (x != kNoValue)
        Resultlabel->setText(QString::asprintf("Result for Object 1: %.3f", x));
    else
        Resultlabel->setText(tr("Error"));
}

void SpreadSheetFormulaDlg::on_pushButton_help_clicked()
{
    QFile file(g_installDataDir + QStringLiteral("help_parser.txt"));
    if (!file.open(QIODevice::ReadOnly)) return;
    MainMessage(QString::fromUtf8(file.read(kHelpMaxBytes)));
}

void SpreadSheetFormulaDlg::accept()
{
    formula = FormulalineEdit->text();
    resultName = OutputName();
    FormulaPlan plan(formula);
    // One step for the whole column, deleted and hidden objects included.
    UndoMacroBegin(tr("formula column"));
    for (int obj = 0; obj < g_objCount; ++obj) ObjectSetAttrib(obj, resultName, FormatValue(plan.Evaluate(obj)), true, true);
    UndoMacroEnd();
    QDialog::accept();
}
