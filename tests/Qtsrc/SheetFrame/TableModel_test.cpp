// The spreadsheet's model and sort proxy: what a cell, a header and an edit
// give, the proxy staying consistent while the object table and the property
// list grow under a sorted sheet, and the ordering of values.
#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTest>

#include "PropListClass/PropTypes.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"

using SheetModel = sheettest::Test;

namespace {

// Qt's model checker reports through warnings: collect them.
QStringList* s_warnings = nullptr;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (s_warnings && type != QtDebugMsg && type != QtInfoMsg) *s_warnings << text;
}

class ExposedProxy : public MySortFilterProxyModel {
public:
    using MySortFilterProxyModel::lessThan;
};

}  // namespace

TEST_F(SheetModel, CellsHeadersFlagsAndEdits)
{
    MakeTable({{{"MW", "250.5"}, {"Name", "abc"}}, {{"MW", ""}}, {{"Name", "x"}}});
    Open();
    TableModel* model = Frame()->Model();
    const int mw = PropListColumnOf("MW");
    const int name = PropListColumnOf("Name");

    struct Case {
        int row, column, role;
        QVariant expected;
    };
    const Case cases[] = {
            {0, mw, Qt::DisplayRole, QString("250.5")},
            {0, name, Qt::EditRole, QString("abc")},
            {1, mw, Qt::DisplayRole, QString("")},   // an empty value is a text
            {1, name, Qt::DisplayRole, QVariant()},  // a missing key is no value
            {2, mw, Qt::DisplayRole, QVariant()},
            {0, mw, Qt::ToolTipRole, QVariant()},
            {3, mw, Qt::DisplayRole, QVariant()},  // no such object
    };
    for (const Case& c : cases) {
        const QVariant v = model->data(model->index(c.row, c.column), c.role);
        EXPECT_EQ(v.isValid(), c.expected.isValid()) << c.row << "," << c.column;
        if (c.expected.isValid()) {
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.row << "," << c.column;
        }
    }
    EXPECT_FALSE(model->data(QModelIndex()).isValid());
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_TRUE(model->flags(model->index(0, mw)) & Qt::ItemIsEditable);

    // The type tag appears once the type is known and goes with the next edit.
    EXPECT_EQ(model->headerData(mw, Qt::Horizontal).toString(), "MW");
    g_propList.GetType("MW", false);
    EXPECT_EQ(model->headerData(mw, Qt::Horizontal).toString(), "(N) MW");
    g_propList.GetType("Name", false);
    EXPECT_EQ(model->headerData(name, Qt::Horizontal).toString(), "(A) Name");
    EXPECT_FALSE(model->headerData(mw, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // setData refuses the invalid index and other roles, and changes nothing then.
    EXPECT_FALSE(model->setData(QModelIndex(), "v"));
    EXPECT_FALSE(model->setData(model->index(0, mw), "1", Qt::DisplayRole));
    EXPECT_EQ(g_objAttribs[0]["MW"], "250.5");
    EXPECT_TRUE(journaltest::JournalRecords().isEmpty());
    EXPECT_TRUE(model->setData(model->index(2, mw), "7"));
    EXPECT_EQ(g_objAttribs[2]["MW"], "7");
    EXPECT_EQ(model->headerData(mw, Qt::Horizontal).toString(), "MW");
    EXPECT_EQ(journaltest::JournalRecords(), QStringList{"OBJ_PROP MW 2 7"});
    EXPECT_EQ(Cell(2, mw), "7");

    // Row labels are object numbers from 1 and travel with their rows.
    Sheet()->on_Sort(mw);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));  // "", 7, 250.5
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(View()->headerData(r, Qt::Vertical).toString(), QString::number(Order()[size_t(r)] + 1));
}

TEST_F(SheetModel, TheProxyStaysConsistentWhileTheTableGrowsUnderASort)
{
    MakeTable({{{"A", "3"}, {"B", "z"}}, {{"A", "1"}}, {{"A", "2"}, {"B", "y"}}});
    Open();
    QStringList warnings;
    s_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        QAbstractItemModelTester tester(View(), QAbstractItemModelTester::FailureReportingMode::Warning);
        Sheet()->on_Sort(PropListColumnOf("A"));
        EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));

        // An object appended as the paste and the imports do.
        ObjectTableGrow(4);
        g_objCount = 4;
        g_objAttribs[3] = {{"A", "0"}, {"B", "w"}};
        SpreadSheetAddRow(3);
        // A property registered by an edit.
        ObjectSetAttrib(1, "C", "new", true, true);
        Sheet()->on_Sort(PropListColumnOf("B"));
    }
    qInstallMessageHandler(previous);
    s_warnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    ASSERT_EQ(View()->rowCount(), 4);
    ASSERT_EQ(View()->columnCount(), PropListCount());
    // Every cell reads what the object table holds.
    for (int r = 0; r < 4; ++r) {
        const int obj = Order()[size_t(r)];
        for (int c = 0; c < View()->columnCount(); ++c)
            EXPECT_EQ(Cell(r, c), g_objAttribs[size_t(obj)].value(PropListNameAt(c), "<none>")) << r << "," << c;
        EXPECT_FALSE(Sheet()->isRowHidden(r));
    }
    EXPECT_EQ(ShownColumns(), (QStringList{"A", "B", "C"}));
    // Descending by B after the second sort: z, y, w, then the missing one.
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 1}));
}

TEST(SheetSort, NumbersAsNumbersTheRestByLocale)
{
    struct Case {
        QVariant a, b;
        bool less;
    };
    const Case cases[] = {
            {"2", "10", true},    // as numbers, not as text
            {"10", "2", false},
            {"-1.5", "0.25", true},
            {" 3", "1e1", true},   // the usual number forms
            {"abc", "10", false},  // a text against a number: by locale
            {"10", "abc", true},
            {"abc", "abd", true},
            {"3,5", "12", false},     // a decimal comma is text: "3,5" after "12"
            {QVariant(), "0", true},  // a missing value is the empty text
            {QVariant(), "", false},
            {"", QVariant(), false},
            {QVariant(), "a", true},
            // Non-finite numbers: -inf first, inf after every finite number, NaN last.
            {"NaN", "3", false},
            {"3", "NaN", true},
            {"NaN", "nan", false},
            {"nan", "NaN", false},
            {"inf", "NaN", true},
            {"NaN", "inf", false},
            {"-inf", "-1e300", true},
            {"1e300", "inf", true},
    };
    QStandardItemModel source(int(std::size(cases)), 2);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        if (cases[r].a.isValid()) source.setData(source.index(r, 0), cases[r].a);
        if (cases[r].b.isValid()) source.setData(source.index(r, 1), cases[r].b);
    }
    ExposedProxy proxy;
    proxy.setSourceModel(&source);
    for (int r = 0; r < int(std::size(cases)); ++r)
        EXPECT_EQ(proxy.lessThan(source.index(r, 0), source.index(r, 1)), cases[r].less)
                << cases[r].a.toString().toStdString() << " < " << cases[r].b.toString().toStdString();
}

TEST_F(SheetModel, HeaderDoubleClicksSortAndAClickKeepsTheOrder)
{
    MakeTable({{{"V", "10"}}, {{"V", "9"}}, {{"V", "abc"}}, {}, {{"V", "100"}}});
    Open();
    window->resize(900, 700);
    window->show();
    QHeaderView* header = Sheet()->horizontalHeader();
    const int column = PropListColumnOf("V");
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Order(), (std::vector<int>{3, 1, 0, 4, 2}));  // ascending first
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(Order(), (std::vector<int>{2, 4, 0, 1, 3}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(Order(), (std::vector<int>{2, 4, 0, 1, 3}));
    EXPECT_TRUE(Sheet()->selectionModel()->isColumnSelected(column, QModelIndex()));
}

TEST_F(SheetModel, HiddenRowsStayHiddenAfterASort)
{
    MakeTable({{{"V", "5"}}, {{"V", "4"}}, {{"V", "3"}}, {{"V", "2"}}, {{"V", "1"}}});
    g_objDeleted[1] = 1;
    g_objHidden[3] = 1;
    Open();
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{1, 3}));
    Sheet()->on_Sort(PropListColumnOf("V"));
    EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{1, 3}));

    // Only-selected mode: the unselected rows go too, and stay gone.
    ObjectSelect(2);
    Frame()->actionSelected->setChecked(true);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 3, 4}));
    Sheet()->on_Sort(PropListColumnOf("V"));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 3, 4}));
    ObjectClearSelection();
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{0, 1, 2, 3, 4}));

    Frame()->actionSelected->setChecked(false);
    EXPECT_EQ(HiddenObjects(), (std::vector<int>{1, 3}));
}
