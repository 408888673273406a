// The filter editor: its rules and their numbers and texts, the slider
// scale, previews, commit and cancel through the main window's command, the
// values and statistics panes, and real data against RDKit's reading.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "Object/ObjectFilter.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropertyDialogs/PropertyDialogs.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/SdTestSupport.h"
#include "support/TestSupport.h"

namespace {

template <class T>
T* W(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class FilterEditor : public windowtest::Test {
protected:
    void SetUp() override
    {
        windowtest::Test::SetUp();
        // X: -10 .. 50 with a text and a missing value; Name: text; Zero: all 0.
        Objects({{{"X", "-10"}, {"Name", "abc"}, {"Zero", "0"}},
                 {{"X", "0"}, {"Name", "xab"}, {"Zero", "0"}},
                 {{"X", "12.5"}, {"Name", "q"}},
                 {{"X", "50"}, {"Name", "ab"}},
                 {{"X", "abc"}, {"Name", "zz"}},
                 {{"Name", "ab"}, {"Pos", "8"}}});
    }

    static void Objects(const std::vector<QMap<QString, QString>>& rows)
    {
        g_objAttribs.assign(rows.begin(), rows.end());
        ObjectTableAlloc(int(rows.size()));
        g_objCount = int(rows.size());
        PropListRebuild();
    }
    FilterUi* Open()
    {
        auto* dialog = new FilterUi(g_filters, PropListNames(true), g_filterExpression, window.data());
        dialog->show();
        return dialog;
    }
    static void Pick(FilterUi* d, const QString& property)
    {
        QListWidget* list = W<QListWidget>(d, "ProplistWidget");
        list->setCurrentItem(list->findItems(property, Qt::MatchExactly).value(0));
    }
    static void DoubleClick(FilterUi* d, const QString& property)
    {
        Pick(d, property);  // the click before the double-click
        d->on_ProplistWidget_itemDoubleClicked(W<QListWidget>(d, "ProplistWidget")->currentItem());
    }
    static void SelectRule(FilterUi* d, int row) { W<QListWidget>(d, "FilterslistWidget")->setCurrentRow(row); }
    static QStringList RuleTexts(FilterUi* d)
    {
        QStringList texts;
        QListWidget* list = W<QListWidget>(d, "FilterslistWidget");
        for (int r = 0; r < list->count(); ++r) texts << list->item(r)->text();
        return texts;
    }
    static void Type(FilterUi* d, const char* field, const QString& text)
    {
        QLineEdit* edit = W<QLineEdit>(d, field);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Apply(FilterUi* d) { W<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Apply)->click(); }
    static void Ok(FilterUi* d) { W<QPushButton>(d, "OkButton")->click(); }
    static void Cancel(FilterUi* d) { W<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Cancel)->click(); }
    static QString Flags()
    {
        QString s;
        for (int obj = 0; obj < g_objCount; ++obj) s += QString::number(g_objFiltered[obj]);
        return s;
    }
    bool FilterMark() const { return Action("actionFilter_on_properties")->isChecked(); }
    FilterUi* RunCommand()
    {
        Action("actionFilter_on_properties")->setEnabled(true);
        Action("actionFilter_on_properties")->trigger();
        const QList<FilterUi*> open = window->findChildren<FilterUi*>();
        return open.isEmpty() ? nullptr : open.last();
    }
};

}  // namespace

// Numbers: the lowest free one, kept for life; texts; Add/Update by the
// flag boxes; a double-click always appends; a kind change on Apply.
TEST_F(FilterEditor, RulesTheirNumbersAndTexts)
{
    g_filters = {FilterRule(1, "X", 1, 1, -10.5f, 50.0f), FilterRule(2, "X", 1, 1, 1.23456f, 2.0f),
                 FilterRule(3, "Name", 1, 1, QString("ab"))};
    FilterUi* d = Open();
    EXPECT_EQ(RuleTexts(d), (QStringList{"r1: -10.5 < X < 50", "r2: 1.235 < X < 2", "r3: Name like ab"}));
    EXPECT_TRUE(W<QFrame>(d, "frame")->isHidden());
    EXPECT_FALSE(W<QCheckBox>(d, "Interactivecheckbox")->isEnabled());

    SelectRule(d, 1);
    EXPECT_TRUE(W<QCheckBox>(d, "Interactivecheckbox")->isEnabled());
    EXPECT_FALSE(W<QFrame>(d, "frame")->isHidden());
    W<QPushButton>(d, "RemovepushButton")->click();
    EXPECT_EQ(d->selectedRule, -1);
    DoubleClick(d, "X");
    ASSERT_EQ(d->rules.size(), 3u);
    EXPECT_EQ(d->rules[2].number, 2);
    EXPECT_EQ(d->rules[2].kind, 1);
    QStringList texts = RuleTexts(d);
    for (QString& t : texts) t = t.left(3);
    EXPECT_EQ(texts, (QStringList{"r1:", "r3:", "r2:"}));
    DoubleClick(d, "X");  // rules on X exist: a new one all the same
    EXPECT_EQ(d->rules.size(), 4u);
    EXPECT_EQ(d->rules[3].number, 4);

    // A flag box ticked with a property picked that no rule tests adds one.
    Pick(d, "Pos");
    W<QCheckBox>(d, "UndefinedcheckBox")->click();
    ASSERT_EQ(d->rules.size(), 5u);
    EXPECT_EQ(d->rules[4].property, "Pos");
    EXPECT_EQ(d->rules[4].number, 5);
    EXPECT_EQ(d->rules[4].passUndefined, 0);
    // Add/Update with a rule on the picked property changes that rule.
    W<QCheckBox>(d, "UnvalidcheckBox")->click();
    EXPECT_EQ(d->rules.size(), 5u);
    EXPECT_EQ(d->rules[4].passInvalid, 0);

    // The text rule r3 (row 1) turned numeric keeps its number and property.
    SelectRule(d, 1);
    ASSERT_EQ(d->selectedRule, 1);
    EXPECT_TRUE(W<QRadioButton>(d, "AlpharadioButton")->isChecked());
    EXPECT_EQ(W<QLineEdit>(d, "RegExlineEdit")->text(), "ab");
    W<QRadioButton>(d, "NumericalradioButton")->click();
    Apply(d);
    EXPECT_EQ(d->rules[1].kind, 1);
    EXPECT_EQ(d->rules[1].number, 3);
    EXPECT_EQ(d->rules[1].property, "Name");
    EXPECT_EQ(d->rules[1].pattern, "ab");  // the record keeps its pattern

    // Delete on the rule list removes the selected rule; the others keep their numbers.
    QListWidget* list = W<QListWidget>(d, "FilterslistWidget");
    QApplication::setActiveWindow(d);
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(d->rules.size(), 4u);
    EXPECT_EQ(d->rules[1].number, 2);
    EXPECT_EQ(d->selectedRule, -1);
    QTest::keyClick(list, Qt::Key_Delete);  // none selected: nothing
    EXPECT_EQ(d->rules.size(), 4u);

    // Help answers with a short text.
    ModalScript::ClearShown();
    W<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Help)->click();
    ASSERT_EQ(ModalScript::ShownTexts().size(), 1);
    EXPECT_TRUE(ModalScript::ShownTexts()[0].contains("r1, r2"));
    d->reject();
}

// The slider scale of a numeric property and the two bound fields.
TEST_F(FilterEditor, TheSliderScale)
{
    FilterUi* d = Open();
    QSlider* low = W<QSlider>(d, "ValMinSlider");
    QSlider* high = W<QSlider>(d, "ValMaxSlider");
    Pick(d, "X");
    EXPECT_FLOAT_EQ(d->rangeMin, -10.5f);
    EXPECT_FLOAT_EQ(d->rangeMax, 50.0f);
    EXPECT_FLOAT_EQ(d->SliderValue(0), -10.5f);
    EXPECT_FLOAT_EQ(d->SliderValue(100), 50.0f);
    EXPECT_EQ(W<QLineEdit>(d, "MinVallineEdit")->text(), "-10");
    EXPECT_EQ(W<QLineEdit>(d, "MaxVallineEdit")->text(), "50");
    EXPECT_EQ(W<QLabel>(d, "NumPropLabel")->text(), "X");
    EXPECT_EQ(low->value(), 0);  // not moved

    // The lower slider past the upper one stops at it.
    high->setValue(40);
    EXPECT_FLOAT_EQ(d->editMax, -10.5f + 60.5f * 0.4f);
    low->setValue(80);
    EXPECT_EQ(low->value(), 40);
    EXPECT_EQ(high->value(), 40);
    EXPECT_EQ(d->editMin, d->editMax);

    // A typed bound is taken exactly, without a preview; a non-number is ignored.
    Type(d, "MinVallineEdit", "7.25");
    EXPECT_EQ(d->editMin, 7.25f);
    EXPECT_EQ(low->value(), 29);  // (7.25 + 10.5) * 100 / 60.5 = 29.3
    Type(d, "MinVallineEdit", "seven");
    EXPECT_EQ(d->editMin, 7.25f);

    // Minimum 0: the scale starts at 0.  All values 0: a span of 1, no NaN.
    Pick(d, "Pos");
    EXPECT_FLOAT_EQ(d->rangeMin, 8.0f - 8.0f * 0.05f);
    Objects({{{"N", "0"}}, {{"N", "8"}}, {{"Zero", "0"}}, {{"Zero", "0"}}});
    FilterUi* e = Open();
    Pick(e, "N");
    EXPECT_FLOAT_EQ(e->rangeMin, 0.0f);
    EXPECT_FLOAT_EQ(e->rangeMax, 8.0f);
    Pick(e, "Zero");
    EXPECT_FLOAT_EQ(e->rangeMin, 0.0f);
    EXPECT_FLOAT_EQ(e->rangeMax, 0.0f);
    EXPECT_EQ(e->SliderPosition(0.0f), 0);
    EXPECT_EQ(e->SliderPosition(5.0f), 100);
    EXPECT_FLOAT_EQ(e->SliderValue(50), 0.5f);
    W<QSlider>(e, "ValMaxSlider")->setValue(60);
    EXPECT_FLOAT_EQ(e->editMax, 0.6f);
    e->reject();
    d->reject();
}

// A selected numeric rule shows its own bounds and keeps them: OK and Apply
// write them back unchanged, not the slider steps; a bound typed with
// Return filters only on Apply.
TEST_F(FilterEditor, ASelectedRuleKeepsItsExactBounds)
{
    g_filters = {FilterRule(1, "X", 1, 1, 1.234f, 33.3f)};
    FilterUi* d = Open();
    SelectRule(d, 0);
    EXPECT_EQ(d->editMin, 1.234f);
    EXPECT_EQ(d->editMax, 33.3f);
    EXPECT_EQ(W<QLineEdit>(d, "MinVallineEdit")->text(), "1.234");
    EXPECT_EQ(W<QSlider>(d, "ValMinSlider")->value(), 19);  // (1.234 + 10.5) * 100 / 60.5
    EXPECT_EQ(W<QSlider>(d, "ValMaxSlider")->value(), 72);
    const QString before = Flags();
    EXPECT_EQ(before, "110100");
    Type(d, "MinVallineEdit", "-5");
    EXPECT_EQ(Flags(), before);  // no preview
    EXPECT_EQ(d->rules[0].min, 1.234f);
    Apply(d);
    EXPECT_EQ(d->rules[0].min, -5.0f);
    EXPECT_EQ(Flags(), "100100");
    Ok(d);
    ASSERT_EQ(g_filters.size(), 1u);
    EXPECT_EQ(g_filters[0].min, -5.0f);
    EXPECT_EQ(g_filters[0].max, 33.3f);
}

// Through the main window's command: OK commits and tells the window once;
// Cancel, the frame's close button and Clear behave as the user expects.
TEST_F(FilterEditor, CommitAndCancelThroughTheCommand)
{
    FilterUi* d = RunCommand();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Filters");
    QPointer<FilterUi> alive(d);
    QSignalSpy finished(d, &QDialog::finished);
    Pick(d, "X");
    Type(d, "MinVallineEdit", "0");
    Type(d, "MaxVallineEdit", "20");
    W<QCheckBox>(d, "UndefinedcheckBox")->setChecked(false);
    DoubleClick(d, "X");
    W<QLineEdit>(d, "formulalineEdit")->setText("r1 or not r1");
    Ok(d);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(g_filters.size(), 1u);
    EXPECT_EQ(g_filters[0].min, 0.0f);
    EXPECT_EQ(g_filters[0].max, 20.0f);
    EXPECT_EQ(g_filterExpression, "r1 or not r1");
    EXPECT_TRUE(FilterMark());
    EXPECT_TRUE(g_dOptions.filterOn);
    ProcessEvents();
    EXPECT_TRUE(alive.isNull());  // deleted on close

    // Cancel after previews: the committed filter's flags come back.
    g_filterExpression.clear();
    FiltersCommit(false, {}, QString());
    const QString committed = Flags();
    EXPECT_EQ(committed, "100101");
    d = RunCommand();
    W<QPushButton>(d, "ClearFilterpushButton")->click();
    EXPECT_EQ(Flags(), "000000");
    DoubleClick(d, "Zero");
    Apply(d);
    EXPECT_NE(Flags(), committed);
    Cancel(d);
    EXPECT_EQ(Flags(), committed);
    EXPECT_EQ(g_filters.size(), 1u);

    // The frame's close button acts as Cancel, with one finished().
    d = RunCommand();
    QSignalSpy closed(d, &QDialog::finished);
    W<QPushButton>(d, "ClearFilterpushButton")->click();
    EXPECT_EQ(Flags(), "000000");
    d->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Flags(), committed);

    // Escape and Return do not close the editor.
    d = RunCommand();
    d->activateWindow();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(d, key);
        QTest::keyClick(W<QListWidget>(d, "ProplistWidget"), key);
        QTest::keyClick(W<QLineEdit>(d, "formulalineEdit"), key);
        EXPECT_TRUE(d->isVisible()) << key;
    }

    // Clear, then OK: nothing filtered, nothing left, the mark off.
    W<QPushButton>(d, "ClearFilterpushButton")->click();
    Ok(d);
    EXPECT_TRUE(g_filters.empty());
    EXPECT_TRUE(g_filterExpression.isEmpty());
    EXPECT_EQ(Flags(), "000000");
    EXPECT_FALSE(FilterMark());
    EXPECT_FALSE(g_dOptions.filterOn);
}

// An expression that does not check is reported at every preview and at OK;
// two editors each commit their own copy, the last OK wins.
TEST_F(FilterEditor, InvalidExpressionsAndTwoEditors)
{
    g_filters = {FilterRule(1, "X", 1, 1, 0.0f, 20.0f)};
    FilterUi* d = Open();
    ModalScript::ClearShown();
    W<QLineEdit>(d, "formulalineEdit")->setText("r1 and");
    Apply(d);
    QTest::keyClick(W<QLineEdit>(d, "formulalineEdit"), Qt::Key_Return);
    EXPECT_EQ(ModalScript::ShownTexts(), (QStringList{"Invalid Formula", "Invalid Formula"}));
    d->reject();

    FilterUi* first = RunCommand();
    FilterUi* second = RunCommand();
    ASSERT_NE(first, second);
    DoubleClick(first, "Zero");
    W<QPushButton>(second, "ClearFilterpushButton")->click();
    Ok(second);
    EXPECT_TRUE(g_filters.empty());
    Ok(first);
    ASSERT_EQ(g_filters.size(), 2u);
    EXPECT_EQ(g_filters[1].property, "Zero");
    EXPECT_TRUE(FilterMark());
}

// The count label, the values pane and the statistics pane, whose values
// are the property list's, taken once per property for the dialog's life.
TEST_F(FilterEditor, ThePanes)
{
    FilterUi* d = Open();
    EXPECT_EQ(W<QLabel>(d, "nummolfilteredlabel")->text(), "Filtered 0 out of 6 (0.0%)");
    Pick(d, "X");
    EXPECT_EQ(W<QTextEdit>(d, "Proptext")->toPlainText(), "X\n-10\n0\n12.5\n50\nabc\n...");
    PropStats s;
    ASSERT_TRUE(g_propList.GetStats("X", s, false));
    const QString stats = W<QTextEdit>(d, "Statstext")->toPlainText();
    EXPECT_EQ(stats, QString("Type: NUMERIC\nTotal: %1\nDefined/Undefined: %2 / %3\nValid/Invalid: %4 / %5\n"
                             "Min/Max: -10 / 50\nMean: %6")
                             .arg(s.total)
                             .arg(s.defined)
                             .arg(s.undefined)
                             .arg(s.valid)
                             .arg(s.invalid)
                             .arg(QString::number(double(s.mean), 'g', 4)));
    EXPECT_EQ(s.total, 6);
    Pick(d, "Name");
    EXPECT_TRUE(W<QTextEdit>(d, "Statstext")->toPlainText().startsWith("Type: ALPHANUM\n"));
    EXPECT_TRUE(W<QTextEdit>(d, "Statstext")->toPlainText().endsWith("Min/Max: ab / zz"));
    EXPECT_EQ(W<QLabel>(d, "AlphaPropLabel")->text(), "Name");
    // Unknown to the property list: the values pane only.
    d->ShowPropertyStats("Nowhere");
    EXPECT_EQ(W<QTextEdit>(d, "Proptext")->toPlainText(), "Nowhere\n...");
    EXPECT_TRUE(W<QTextEdit>(d, "Statstext")->toPlainText().startsWith("Type: ALPHANUM\n"));

    // Once per dialog: a changed value shows in the values pane only.
    g_objAttribs[3]["X"] = "500";
    PropListInvalidateType("X");
    Pick(d, "X");
    EXPECT_TRUE(W<QTextEdit>(d, "Proptext")->toPlainText().contains("500"));
    EXPECT_TRUE(W<QTextEdit>(d, "Statstext")->toPlainText().contains("Min/Max: -10 / 50\n"));
    FilterUi* fresh = Open();
    Pick(fresh, "X");
    EXPECT_TRUE(W<QTextEdit>(fresh, "Statstext")->toPlainText().contains("Min/Max: -10 / 500\n"));
    fresh->reject();
    d->reject();

    // A property without a value among the first 100 objects; 12 of 480 filtered.
    std::vector<QMap<QString, QString>> rows(480);
    for (int obj = 0; obj < 480; ++obj) rows[size_t(obj)]["V"] = QString::number(obj);
    rows[300]["Late"] = "x";
    Objects(rows);
    g_filters = {FilterRule(1, "V", 1, 1, 0.0f, 467.0f)};
    FilterUi* big = Open();
    EXPECT_EQ(W<QLabel>(big, "nummolfilteredlabel")->text(), "Filtered 12 out of 480 (2.5%)");
    Pick(big, "Late");
    EXPECT_EQ(W<QTextEdit>(big, "Proptext")->toPlainText(), "Late\n...");
    big->reject();

    Objects({});
    g_filters.clear();
    FilterUi* none = Open();
    EXPECT_EQ(W<QLabel>(none, "nummolfilteredlabel")->text(), "Filtered 0 out of 0 (0.0%)");
    none->reject();
}

// first_200 of rdkit-data: CLOGP between 0 and 3 and a range over all of P1
// with undefined values rejected drop what RDKit's Python reading says.
TEST_F(FilterEditor, RealDataAsRdkitReadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/first_200.props.sdf";
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Data/NCI/first_200.props.sdf"), path));
    QByteArray out;
    QString error;
    ASSERT_TRUE(RunOracle("tests/Qtsrc/PropertyDialogs/filter_ui_oracle.py", {path}, out, &error))
            << error.toStdString();
    const QJsonObject oracle = QJsonDocument::fromJson(out).object();
    auto indices = [&](const char* key) {
        std::vector<int> v;
        for (const QJsonValue& x : oracle[key].toArray()) v.push_back(x.toInt());
        return v;
    };
    auto filtered = [](bool flag) {
        std::vector<int> v;
        for (int obj = 0; obj < g_objCount; ++obj)
            if ((g_objFiltered[obj] != 0) == flag) v.push_back(obj);
        return v;
    };
    ASSERT_EQ(ReadSdIntoTable(path), 200);

    FilterUi* d = RunCommand();
    Pick(d, "CLOGP");
    Type(d, "MinVallineEdit", "0");
    Type(d, "MaxVallineEdit", "3");
    W<QCheckBox>(d, "UndefinedcheckBox")->setChecked(false);
    DoubleClick(d, "CLOGP");
    EXPECT_EQ(W<QLabel>(d, "nummolfilteredlabel")->text(), "Filtered 115 out of 200 (57.5%)");
    Ok(d);
    EXPECT_EQ(filtered(true), indices("clogpOutside"));
    EXPECT_EQ(int(indices("clogpOutside").size()), 115);

    d = RunCommand();
    W<QPushButton>(d, "ClearFilterpushButton")->click();
    W<QCheckBox>(d, "UndefinedcheckBox")->setChecked(false);
    DoubleClick(d, "P1");  // the whole scale of P1
    Ok(d);
    EXPECT_EQ(filtered(false), indices("p1"));
    EXPECT_EQ(int(indices("p1").size()), 30);
}
