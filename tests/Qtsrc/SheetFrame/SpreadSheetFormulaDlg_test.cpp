// The "Calculator": references, word rewriting, number formats, the output
// name, the preview, the help file, and the column written as one step.
#include <cmath>
#include <limits>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include "FormulaParser/FormulaParser.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "sirelmain/Startup.h"
#include "support/TestSupport.h"

using Formula = sheettest::Test;
using sheettest::Row;

namespace {

// Runs the dialog from the sheet's fx button with the formula and output
// name filled in; returns the preview the dialog showed.
QString RunCalculator(SheetFrame* frame, const QString& formula, const QString& output = QString())
{
    QString preview;
    ModalScript::Answer a;
    a.fill = [&](QDialog* d) {
        auto* dialog = static_cast<SpreadSheetFormulaDlg*>(d);
        dialog->FormulalineEdit->setText(formula);
        dialog->DestlineEdit->setEditText(output);
        QTest::keyClick(dialog->FormulalineEdit, Qt::Key_Return);
        preview = dialog->Resultlabel->text();
    };
    ModalScript::Queue(a);
    frame->actionFx->trigger();
    return preview;
}

}  // namespace

TEST_F(Formula, ReferencesAreReplacedByTheObjectsValues)
{
    MakeTable({{{"a", "2"}, {"b", "3.5"}},
               {{"a", "3,5"}, {"b", "1"}},   // a decimal comma is not a number
               {{"a", "12 mg"}, {"b", "1"}},  // nor a value with a unit
               {{"b", "1"}},                  // no a
               {{"a", "-4"}, {"b", "1e1"}}});
    Open();
    EXPECT_EQ(RunCalculator(Frame(), "$a$ + $b$", "sum"), "Result for Object 1: 5.500");
    EXPECT_EQ(Values("sum"), (QStringList{"5.500", "", "", "", "6.000"}));
    EXPECT_EQ(PropListNames(true).count("sum"), 1);
    // One step for the whole column, journalled object by object.
    EXPECT_EQ(journaltest::UndoEntries().size(), 1);
    EXPECT_TRUE(journaltest::UndoEntries()[0].startsWith("formula column["));
    EXPECT_EQ(journaltest::JournalRecords().filter("OBJ_PROP sum").size(), 5);

    // The preview reads object 1 only, and writes nothing.
    g_objAttribs[0]["a"] = "x";
    SpreadSheetFormulaDlg dialog(PropListNames(true), Frame());
    dialog.FormulalineEdit->setText("$a$ * 2");
    QTest::keyClick(dialog.FormulalineEdit, Qt::Key_Return);
    EXPECT_EQ(dialog.Resultlabel->text(), "Error");
    EXPECT_EQ(dialog.formula, "$a$ * 2");
    EXPECT_FALSE(dialog.isHidden() && dialog.result() == QDialog::Accepted);
    EXPECT_EQ(Values("sum")[0], "5.500");
}

TEST(FormulaFormat, ValuesAsTheyAreWritten)
{
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
            {0, "0.000e+00"},      {-2, "-2.000e+00"}, {123456, "1.235e+05"},     {12.5, "12.500"},
            {0.0005, "5.000e-04"}, {0.001, "0.001"},   {10000, "10000.000"},      {10000.5, "1.000e+04"},
            {5.5, "5.500"},        {1e300, "1.000e+300"}, {SpreadSheetFormulaDlg::kNoValue, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SpreadSheetFormulaDlg::FormatValue(c.x), c.text) << c.x;
    EXPECT_EQ(SpreadSheetFormulaDlg::FormatValue(std::numeric_limits<double>::quiet_NaN()).toLower(), "nan");
}

TEST_F(Formula, WordsAndNames)
{
    MakeTable({{{"cost and tax", "4"}, {"x", "1"}, {"floor", "2.5"}, {"n", "0"}, {"a", "2"}, {"b", "3"}}});
    Open();
    struct Case {
        const char* formula;
        double value;
    };
    const Case cases[] = {
            {"$cost and tax$ * 2", 8},             // the name is substituted before the words
            {"$x$ and $n$", 0},                     // and -> &&
            {"$x$ or $n$", 1},                      // or -> ||
            {"not $n$", 1},                         // not -> !
            {"rand(1) + floor($floor$)", 2},        // the two repairs
            {"if($x$ > 0, 10, 20)", 10},
            {"pi > 3 and e < 3", 1},
            {"$a$$b$", SpreadSheetFormulaDlg::kNoValue},        // "(2)(3)": text after a whole expression
            {"$a$b$ + 1", SpreadSheetFormulaDlg::kNoValue},     // "$a$" goes first and takes the "$" of "$b$"
            {"$unknown$ + 1", SpreadSheetFormulaDlg::kNoValue},  // reaches the evaluator as it is
            {"1 AND 0", SpreadSheetFormulaDlg::kNoValue},       // capitals are not rewritten
    };
    // Once as the formula is planned for a set without parentheses in its
    // names, once replacement by replacement as with such a name.
    for (bool parenthesisName : {false, true}) {
        if (parenthesisName) PropListAdd("w (unused)", false);
        for (const Case& c : cases) {
            double value = 0;
            Traced([&] { value = SpreadSheetFormulaDlg::EvaluateForObject(c.formula, 0); });
            EXPECT_EQ(value, c.value) << c.formula << (parenthesisName ? " step by step" : "");
        }
    }
    // The capitals reach the evaluator, which stops at them.
    const QString traced = Traced([] { SpreadSheetFormulaDlg::EvaluateForObject("1 AND 0", 0); });
    EXPECT_TRUE(traced.contains("Unexpected text at end of expression: AND 0")) << traced.toStdString();

    // A hidden or deleted property still works when typed by hand.
    PropListDeleteProperty("x", true);
    EXPECT_EQ(SpreadSheetFormulaDlg::EvaluateForObject("$x$ + 1", 0), 2);
}

TEST_F(Formula, NamesWithParentheses)
{
    MakeTable({{{"a", "1"}, {"IC50 (nM)", "4"}}});
    Open();
    EXPECT_EQ(SpreadSheetFormulaDlg::EvaluateForObject("$IC50 (nM)$ * 2", 0), 8);
    // "(1)" is registered after "a": "$$a$$" becomes "$(1)$", itself a reference.
    PropListAdd("(1)", false);
    g_objAttribs[0]["(1)"] = "5";
    EXPECT_EQ(SpreadSheetFormulaDlg::EvaluateForObject("$$a$$", 0), 5);
    // Registered before "a", its reference is looked for before "a" makes it.
    window.reset();
    MakeTable({{{"(2)", "5"}, {"a", "2"}}});
    Open();
    ASSERT_EQ(PropListNameAt(0), "(2)");
    EXPECT_EQ(Traced([] { EXPECT_EQ(SpreadSheetFormulaDlg::EvaluateForObject("$$a$$", 0), SpreadSheetFormulaDlg::kNoValue); })
                      .isEmpty(),
              false);
}

TEST_F(Formula, TheDialogsListNameAndHelp)
{
    std::vector<Row> rows(1);
    for (int i = 1; i <= 12; ++i) rows[0].insert(QString("p%1").arg(i, 2, 10, QChar('0')), QString::number(i));
    MakeTable(rows);
    Open();
    SpreadSheetFormulaDlg dialog(PropListNames(true), Frame());
    EXPECT_EQ(dialog.windowTitle(), "Calculator");
    EXPECT_EQ(dialog.DestlineEdit->currentText(), "");
    EXPECT_EQ(dialog.DestlineEdit->count(), 12);
    EXPECT_EQ(dialog.ProplistWidget->count(), 12);
    EXPECT_EQ(dialog.Resultlabel->text(), "Result for Object 1: 0");

    // Two clicks on a name append it twice.
    QListWidgetItem* item = dialog.ProplistWidget->item(2);
    emit dialog.ProplistWidget->itemClicked(item);
    emit dialog.ProplistWidget->itemClicked(item);
    EXPECT_EQ(dialog.FormulalineEdit->text(), "$p03$$p03$");
    EXPECT_EQ(dialog.formula, "$p03$$p03$");
    EXPECT_EQ(dialog.clickedName, "p03");

    // An empty output name: "Column_" and the number of registered properties.
    dialog.FormulalineEdit->setText("$p03$ + $p04$");
    QTest::keyClick(dialog.FormulalineEdit, Qt::Key_Return);
    EXPECT_EQ(dialog.resultName, "Column_12");
    EXPECT_EQ(dialog.Resultlabel->text(), "Result for Object 1: 7.000");
    EXPECT_FALSE(dialog.pushButton_ok->autoDefault());

    // Help shows the install folder's file, and nothing when it is absent.
    QTemporaryDir dir;
    g_installDataDir = dir.path() + "/";
    ModalScript::ClearShown();
    dialog.pushButton_help->click();
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
    QFile help(dir.filePath("help_parser.txt"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write(QString::fromUtf8("Formulas \u00e9 $name$\n").toUtf8());
    help.close();
    dialog.pushButton_help->click();
    ASSERT_EQ(ModalScript::ShownLog().size(), 1);
    EXPECT_EQ(ModalScript::ShownLog()[0].kind, ModalScript::Kind::Message);
    EXPECT_EQ(ModalScript::ShownLog()[0].text, QString::fromUtf8("Formulas \u00e9 $name$\n"));
}

TEST(FormulaHelp, TheShippedHelpNamesEveryFunction)
{
    QFile file(QString(VELDRA_SOURCE_DIR) + "/0Data/Data/help_parser.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The same file is installed beside the program.
    QFile installed(QCoreApplication::applicationDirPath() + "/Data/help_parser.txt");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(installed.readAll()), text);

    QStringList names;
    for (const auto& f : FormulaInitFuncs1()) names << QString::fromStdString(f.first);
    for (const auto& f : FormulaInitFuncs2()) names << QString::fromStdString(f.first);
    for (const auto& f : FormulaInitFuncs3()) names << QString::fromStdString(f.first);
    ASSERT_GE(names.size(), 20);
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(name) + "\\(")))
                << name.toStdString();
    for (const char* word : {"&&", "||", "!", "and", "or", "not", "pi", "e", "$MW$"})
        EXPECT_TRUE(text.contains(word)) << word;
}

TEST_F(Formula, EveryObjectIsWrittenAndTheNameMayBeNew)
{
    MakeTable({{{"v", "1"}}, {{"v", "2"}}, {{"v", "3"}}, {{"w", "9"}}});
    g_objDeleted[1] = 1;
    g_objHidden[2] = 1;
    Open();
    RunCalculator(Frame(), "$v$ * 1000", "");
    // The empty name counts the properties there were: v and w.
    EXPECT_EQ(Values("Column_02"), (QStringList{"1000.000", "2000.000", "3000.000", ""}));
    EXPECT_TRUE(ShownColumns().contains("Column_02"));
    // Cancel writes nothing.
    ModalScript::QueueCancel();
    Frame()->actionFx->trigger();
    EXPECT_EQ(PropListCount(), 3);

    // Overwriting a property is one step too, and one undo brings it back.
    RunCalculator(Frame(), "$v$ + 1", "v");
    EXPECT_EQ(Values("v"), (QStringList{"2.000", "3.000", "4.000", ""}));
    const int before = int(journaltest::UndoEntries().size());
    Frame()->actionUndo->trigger();
    EXPECT_EQ(Values("v"), (QStringList{"1", "2", "3", "<none>"}));
    EXPECT_EQ(g_undoGroup->activeStack()->index(), before - 1);
}

TEST_F(Formula, ThePreviewOfAnEmptyTable)
{
    MakeTable({});
    PropListAdd("a", false);
    Open();
    SpreadSheetFormulaDlg dialog(PropListNames(true), Frame());
    for (const auto& c : std::vector<std::pair<QString, QString>>{{"$a$ + 1", "Error"},
                                                                   {"2 * 3", "Result for Object 1: 6.000"}}) {
        dialog.FormulalineEdit->setText(c.first);
        QTest::keyClick(dialog.FormulalineEdit, Qt::Key_Return);
        EXPECT_EQ(dialog.Resultlabel->text(), c.second) << c.first.toStdString();
    }
}
