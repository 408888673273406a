#include "SheetFrame/SpreadSheetFormulaDlg.h"

#include <charconv>
#include <cmath>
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

// The words become the evaluator's operators; upper case stays as it is.
void RewriteWords(QString& text)
{
    text.replace(QLatin1String("and"), QLatin1String("&&"));
    text.replace(QLatin1String("r&&"), QLatin1String("rand"));  // "rand" itself
    text.replace(QLatin1String("or"), QLatin1String("||"));
    text.replace(QLatin1String("flo||"), QLatin1String("floor"));  // "floor" itself
    text.replace(QLatin1String("not"), QLatin1String("!"));
}

bool HasParenthesis(const QString& name) { return name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')')); }

// One formula evaluated for many objects.  Column by column in property-list
// order, every "$name$" in the text is replaced by the object's value in
// parentheses; the first reference the object cannot fill ends it with no
// value.  A value is a number: it holds no "$" and none of the rewritten
// words, and it is put between parentheses.  So a reference or a word can run
// across a value only when a property name holds a parenthesis.  Without such
// a name the plan makes the replacements once, on the formula: literal pieces
// (rewritten once) and value slots.  With one, each object's text is replaced
// step by step, looking again only for the references that were in the
// formula and for the names with parentheses.
class FormulaPlan {
public:
    // written: the property the loop writes, registered during it when new.
    FormulaPlan(const QString& formula, const QString& written) : m_formula(formula)
    {
        m_stepwise = HasParenthesis(written);
        for (int c = 0; c < PropListCount() && !m_stepwise; ++c) m_stepwise = HasParenthesis(PropListNameAt(c));
        if (m_stepwise) return;

        m_pieces.push_back(Piece{formula, -1, std::string()});
        for (int c = 0; c < PropListCount(); ++c) {
            const QString name = PropListNameAt(c);
            const QString token = Token(name);
            bool present = false;
            for (const Piece& piece : m_pieces) present = present || (piece.slot < 0 && piece.text.contains(token));
            if (!present) continue;
            const int slot = int(m_names.size());
            m_names.push_back(name);
            std::vector<Piece> split;
            for (const Piece& piece : m_pieces) {
                if (piece.slot >= 0 || !piece.text.contains(token)) {
                    split.push_back(piece);
                    continue;
                }
                const QStringList parts = piece.text.split(token);
                for (int k = 0; k < parts.size(); ++k) {
                    if (k > 0) split.push_back(Piece{QString(), slot, std::string()});
                    split.push_back(Piece{parts[k], -1, std::string()});
                }
            }
            m_pieces.swap(split);
        }
        for (Piece& piece : m_pieces)
            if (piece.slot < 0) {
                RewriteWords(piece.text);
                piece.utf8 = piece.text.toUtf8().toStdString();
            }
        m_values.resize(m_names.size());
    }

    double Evaluate(int obj)
    {
        if (m_stepwise) return EvaluateStepwise(obj);
        if (!m_names.empty() && !InTable(obj)) return SpreadSheetFormulaDlg::kNoValue;
        for (size_t k = 0; k < m_names.size(); ++k) {
            m_values[k] = NumberOf(obj, m_names[k]);
            if (!m_values[k]) return SpreadSheetFormulaDlg::kNoValue;
        }
        m_text.clear();
        for (const Piece& piece : m_pieces) {
            if (piece.slot < 0) {
                m_text += piece.utf8;
                continue;
            }
            m_text += '(';
            AppendUtf8(*m_values[size_t(piece.slot)]);
            m_text += ')';
        }
        FormulaParser parser(m_text);
        return parser.Evaluate();
    }

private:
    struct Piece {
        QString text;
        int slot = -1;  // the value of m_names[slot]; -1: literal text
        std::string utf8;
    };
    struct Column {
        QString name;
        QString token;
        bool inFormula = false;
        bool parenthesis = false;
    };

    static QString Token(const QString& name) { return QLatin1Char('$') + name + QLatin1Char('$'); }
    // Numbers are ASCII but for the odd Unicode blank around them.
    void AppendUtf8(const QString& value)
    {
        for (const QChar ch : value) {
            if (ch.unicode() >= 0x80) {
                const QByteArray utf8 = value.toUtf8();
                m_text.append(utf8.constData(), size_t(utf8.size()));
                return;
            }
        }
        for (const QChar ch : value) m_text += char(ch.unicode());
    }
    static bool InTable(int obj) { return obj >= 0 && obj < g_objCount && obj < int(g_objAttribs.size()); }
    // The object's value when it has one that is a finite number, else
    // null: "NaN" and "inf" read as numbers, but the evaluator would take
    // them for variables worth 0.
    static const QString* NumberOf(int obj, const QString& name)
    {
        const QMap<QString, QString>& map = g_objAttribs[size_t(obj)];
        const auto it = map.constFind(name);
        if (it == map.constEnd()) return nullptr;
        bool number = false;
        const double x = it.value().toDouble(&number);
        return number && std::isfinite(x) ? &it.value() : nullptr;
    }

    // The loop's writing can register the written name: the columns are
    // read again as the count grows.
    const Column& ColumnAt(int c)
    {
        while (int(m_columns.size()) <= c) {
            Column column;
            column.name = PropListNameAt(int(m_columns.size()));
            column.token = Token(column.name);
            column.inFormula = m_formula.contains(column.token);
            column.parenthesis = HasParenthesis(column.name);
            m_columns.push_back(column);
        }
        return m_columns[size_t(c)];
    }

    double EvaluateStepwise(int obj)
    {
        QString text = m_formula;
        bool replaced = false;
        for (int c = 0; c < PropListCount(); ++c) {
            const Column& column = ColumnAt(c);
            // Unless a value made it, a reference not in the formula is not in the text.
            if (!column.inFormula && !(replaced && column.parenthesis)) continue;
            if (replaced && !text.contains(column.token)) continue;
            if (!InTable(obj)) return SpreadSheetFormulaDlg::kNoValue;
            const QString* value = NumberOf(obj, column.name);
            if (!value) return SpreadSheetFormulaDlg::kNoValue;
            text.replace(column.token, QLatin1Char('(') + *value + QLatin1Char(')'));
            replaced = true;
        }
        RewriteWords(text);
        FormulaParser parser(text.toUtf8().toStdString());
        return parser.Evaluate();
    }

    QString m_formula;
    bool m_stepwise = false;
    std::vector<Piece> m_pieces;
    std::vector<QString> m_names;
    std::vector<const QString*> m_values;
    std::string m_text;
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
    FormulaPlan plan(formula, QString());
    return plan.Evaluate(obj);
}

QString SpreadSheetFormulaDlg::FormatValue(double x)
{
    if (x == kNoValue) return QString();
    // "%.3e" or "%.3f" in the C locale; to_chars is several times quicker
    // than a printf, which counts over a column of many objects.  On x
    // itself: zero and every negative value take the exponent form.
    char text[400];
    const auto form = x < 0.001 || x > 10000 ? std::chars_format::scientific : std::chars_format::fixed;
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, x, form, 3);
    if (end.ec != std::errc()) return QString::asprintf(form == std::chars_format::fixed ? "%.3f" : "%.3e", x);
    return QString::fromLatin1(text, int(end.ptr - text));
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
    FormulaPlan plan(formula, resultName);
    {
        // One step for the whole column, deleted and hidden objects included.
        const UndoToolRun run(tr("formula column"));
        for (int obj = 0; obj < g_objCount; ++obj)
            ObjectSetAttrib(obj, resultName, FormatValue(plan.Evaluate(obj)), true, true);
    }
    QDialog::accept();
}
