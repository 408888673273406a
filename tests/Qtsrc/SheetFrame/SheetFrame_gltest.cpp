// The spreadsheet in the main window with its scene: the undo keys with the
// keyboard in the scene's view (the sheet's own Undo and Redo bindings must
// not make the window's keys ambiguous), non-finite values sorted and
// computed, and built-in columns kept from renaming on a real set.
#include <algorithm>

#include <QComboBox>
#include <QFile>
#include <QGLWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include "GLDrawer/GLDrawer.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"
#include "SheetFrame/SpreadSheetFormulaDlg.h"
#include "platform/Platform.h"
#include "sirelmain/ModalScript.h"
#include "src/sirelmain/StartupFixture.h"

using SheetWindowGl = sheettest::Test;

TEST_F(SheetWindowGl, TheWindowsUndoKeyWorksWithTheFocusInTheScene)
{
    MakeTable({{{"A", "0"}}, {{"A", "1"}}});
    window.reset(new SirelMain);
    window->CreateGLView();
    window->scene->m_glWidget->makeCurrent();
    Open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QApplication::setActiveWindow(window.data());
    for (const char* value : {"x", "y"}) View()->setData(View()->index(0, 0), value);
    ASSERT_EQ(g_undoGroup->activeStack()->index(), 2);

    window->view->show();
    window->view->setFocus();
    ASSERT_TRUE(window->view->hasFocus());
    QTest::keyClick(window->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_undoGroup->activeStack()->index(), 1);
    EXPECT_EQ(Values("A")[0], "x");
    QTest::keyClick(window->view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_undoGroup->activeStack()->index(), 0);
    EXPECT_EQ(Values("A")[0], "0");
    EXPECT_TRUE(window->view->hasFocus());
}

// "NaN" and "inf" texts read as numbers: sorting the column by its header
// keeps the finite numbers in order and puts the non-finite ones
// consistently (minus infinity first, plus infinity after the finite
// numbers, NaN last), on a small column and on a long shuffled one; the
// Calculator gives such a value no result rather than the result for 0.
TEST_F(SheetWindowGl, NonFiniteTextsSortAndComputeSoundly)
{
    const QStringList small{"3", "1", "NaN", "2", "inf", "-inf", "-2", "nan", "10"};
    std::vector<sheettest::Row> rows;
    for (const QString& v : small) rows.push_back({{"V", v}});
    // A long column: numbers 0 .. 399 shuffled, every fifth value NaN or inf.
    std::vector<int> numbers(400);
    for (int k = 0; k < 400; ++k) numbers[size_t(k)] = k;
    ProjectSrand(5);
    for (int k = 399; k > 0; --k) std::swap(numbers[size_t(k)], numbers[size_t(ProjectRand() % (k + 1))]);
    for (int k = 0; k < 400; ++k) {
        const QString w = k % 5 ? QString::number(numbers[size_t(k)]) : k % 10 ? "NaN" : "inf";
        if (size_t(k) < rows.size())
            rows[size_t(k)]["W"] = w;
        else
            rows.push_back({{"W", w}});
    }
    MakeTable(rows);
    window.reset(new SirelMain);
    window->CreateGLView();
    window->scene->m_glWidget->makeCurrent();
    Open();
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QHeaderView* header = Sheet()->horizontalHeader();
    auto sortBy = [&](const QString& name) {
        const int column = PropListColumnOf(name);
        Sheet()->scrollTo(View()->index(0, column));
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    auto lastRows = [&](size_t n) {
        const std::vector<int> order = Order();
        return std::vector<int>(order.end() - long(n), order.end());
    };
    auto firstRows = [&](size_t n) {
        const std::vector<int> order = Order();
        return std::vector<int>(order.begin(), order.begin() + long(n));
    };

    // Ascending: the rows without V (an empty text) first, then -inf, -2,
    // 1, 2, 3, 10, inf and the two NaN in row order; descending the reverse.
    sortBy("V");
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(lastRows(9), (std::vector<int>{5, 6, 1, 3, 0, 8, 4, 2, 7}));
    sortBy("V");
    EXPECT_EQ(firstRows(9), (std::vector<int>{2, 7, 4, 8, 0, 3, 1, 6, 5}));

    sortBy("W");
    if (header->sortIndicatorOrder() != Qt::AscendingOrder) sortBy("W");
    ASSERT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QStringList sorted;
    for (int obj : Order()) sorted << g_objAttribs[size_t(obj)].value("W");
    std::vector<int> finite;
    for (int k = 0; k < 400; ++k)
        if (k % 5) finite.push_back(numbers[size_t(k)]);
    std::sort(finite.begin(), finite.end());
    QStringList expected;
    for (int v : finite) expected << QString::number(v);
    for (const char* last : {"inf", "NaN"})
        for (int k = 0; k < 40; ++k) expected << last;
    EXPECT_EQ(sorted, expected);

    // The Calculator: no value for a non-finite one.
    ModalScript::Answer calculator;
    calculator.fill = [](QDialog* d) {
        auto* dialog = static_cast<SpreadSheetFormulaDlg*>(d);
        dialog->FormulalineEdit->setText("$V$ * 2 + 1");
        dialog->DestlineEdit->setEditText("R");
    };
    ModalScript::Queue(calculator);
    Frame()->actionFx->trigger();
    EXPECT_EQ(Values("R").mid(0, 9), (QStringList{"7.000", "3.000", "", "5.000", "", "", "-3.000e+00", "", "21.000"}));
}

// The column menu refuses to rename a built-in column, with a message, also
// when the whole sheet is selected and another header is right-clicked (the
// menu then acts on the first selected column): the program writes and reads
// those columns by their names, and the saved records keep their title lines.
TEST(SheetRealSetGl, BuiltInColumnsAreNotRenamedAndTheSavedTitlesStay)
{
    QTemporaryDir dir;
    startuptest::FreshStore();
    const QString path = dir.filePath("cdk2.sdf");
    ASSERT_TRUE(QFile::copy(RdkitDataPath("Contrib/Fastcluster/testdata/cdk2.sdf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    startuptest::StartupRun run({path.toUtf8()});
    ASSERT_EQ(g_objCount, 47);
    QStringList titles;
    for (int obj = 0; obj < g_objCount; ++obj) titles << ObjectGetAttrib(obj, " Title");
    ASSERT_FALSE(titles[0].isEmpty());
    g_spreadSheetOn = 1;
    run.window->ShowSpreadSheet();
    SpreadSheet* sheet = qobject_cast<SheetFrame*>(run.window->sheetFrame)->m_Sheet;
    run.window->resize(1000, 800);
    ProcessEvents();
    QHeaderView* header = sheet->horizontalHeader();
    const QString other = "r_mmffld_Potential_Energy-OPLS_2005";
    // Rename from the menu of the column's header, "Name" typed when asked.
    auto rename = [&](const QString& clicked) {
        ModalScript::Enable();
        ModalScript::Answer choice;
        choice.text = "Rename";
        ModalScript::Queue(choice);
        ModalScript::QueueText("Name");
        const int column = PropListColumnOf(clicked);
        sheet->scrollTo(sheet->model()->index(0, column));
        emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(column) + 2, 2));
        const QList<ModalScript::Shown> shown = ModalScript::ShownLog();
        ModalScript::Enable();
        return shown;
    };
    const QString refused = "The column \" Title\" is built in: it cannot be renamed.";

    QList<ModalScript::Shown> shown = rename(" Title");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].kind, ModalScript::Kind::Message);
    EXPECT_EQ(shown[1].text, refused);

    // Whole columns selected, " Title" first, and another one right-clicked.
    for (const QString& name : {QString(" Title"), other}) {
        const int c = PropListColumnOf(name);
        sheet->selectionModel()->select(QItemSelection(sheet->model()->index(0, c), sheet->model()->index(46, c)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
    ASSERT_EQ(sheet->selectionModel()->selectedColumns().value(0).column(), PropListColumnOf(" Title"));
    shown = rename(other);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, refused);
    EXPECT_GE(PropListColumnOf(" Title"), 0);
    EXPECT_LT(PropListColumnOf("Name"), 0);

    // Any other column renames as before.
    sheet->clearSelection();
    shown = rename(other);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].kind, ModalScript::Kind::Text);
    EXPECT_GE(PropListColumnOf("Name"), 0);

    run.window->Form().action("actionSave")->trigger();
    const QList<QByteArray> records = SdRecords(path);
    ASSERT_EQ(records.size(), 47);
    for (int k = 0; k < 47; ++k) EXPECT_EQ(QString::fromUtf8(records[k].left(records[k].indexOf('\n'))), titles[k]) << k;
}
