// The property list: registration, states, lists and counts, unique names,
// renaming, the super-group columns, the refresh and the name hash.
#include <gtest/gtest.h>

#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "PropListClass/PropTree.h"
#include "PropListClass/PropTypes.h"
#include "sirelmain/SirelMain.h"
#include "support/ComboTestSupport.h"
#include "support/JournalTestSupport.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Rows with the given properties, registered from the objects.
void MakeTable(const std::vector<QMap<QString, QString>>& rows, bool sheetOpen = false)
{
    g_spreadSheetOn = sheetOpen ? 1 : 0;
    ObjectTableFree();
    PropListReset();
    g_objAttribs = rows;
    ObjectTableAlloc(int(rows.size()));
    g_objCount = int(rows.size());
    PropListRebuild();
}

QString Level(const QString& name, const char* level) { return "SUPERCLUSTER_" + PropNameHash(name) + "_" + level; }

// The names the window's property lists offer (the grouping list has no
// " None" first).
QStringList Offered(const SirelMain& window) { return ComboItems(window.comboBoxClusterBy); }

// Every registered column holds the name whose column it is.
void ExpectColumnsConsistent()
{
    for (int c = 0; c < PropListCount(); ++c) EXPECT_EQ(PropListColumnOf(PropListNameAt(c)), c) << c;
}

}  // namespace

TEST(PropNameHash, KnownValues)
{
    const struct {
        QString name;
        QString hash;
    } cases[] = {
        {"abc", "807794786"},
        {QString::fromUtf8("\xC3\xA9"), "4294967273"},  // é reads as the signed byte -23
        {"", "0"},
        {"Cluster", "2467349338"},
        {QString::fromUtf8("\xE2\x82\xAC"), "63"},  // outside Latin-1: '?'
        {QString("ab") + QChar(0) + "c", PropNameHash("ab")},  // stops at a zero byte
    };
    for (const auto& c : cases) EXPECT_EQ(PropNameHash(c.name), c.hash) << c.name.toStdString();
}

TEST(PropList, RegistrationGivesColumnsInOrderAndListsInNameOrder)
{
    SirelMain window;  // the property combos are refilled through it
    MakeTable({{{"b", "1"}}, {{"b", "2"}, {"a", "x"}}}, true);
    EXPECT_EQ(PropListColumnOf("b"), 0);
    EXPECT_EQ(PropListColumnOf("a"), 1);
    EXPECT_EQ(PropListNames(true), (QStringList{"a", "b"}));
    EXPECT_EQ(PropListCountOf(1), 2);
    EXPECT_EQ(PropListCountOf(0), 0);

    // A known name: false, no column, type back to unknown.
    EXPECT_EQ(g_propList.GetType("b", false), PROP_NUMERIC);
    EXPECT_FALSE(g_propList.AddProperty("b"));
    EXPECT_EQ(g_propList.CachedType("b"), PROP_TYPE_UNKNOWN);
    EXPECT_EQ(PropListCount(), 2);
    EXPECT_TRUE(Offered(window).isEmpty());

    // A new name through PropListAdd refreshes only when asked.
    PropListAdd("c", false);
    EXPECT_TRUE(Offered(window).isEmpty());
    PropListAdd("c", true);
    EXPECT_TRUE(Offered(window).isEmpty());
    PropListAdd("d", true);
    EXPECT_EQ(Offered(window), (QStringList{"a", "b", "c", "d"}));

    for (int bad : {-1, 4, 1000}) EXPECT_EQ(PropListNameAt(bad), "") << bad;
    EXPECT_EQ(PropListColumnOf("zz"), -1);
    EXPECT_EQ(PropListNameAt(0), "b");
    EXPECT_TRUE(PropListIsShown("zz"));  // unregistered names count as shown
    ExpectColumnsConsistent();

    PropListReset();
    EXPECT_EQ(PropListCount(), 0);
    EXPECT_TRUE(PropListNames(true).isEmpty());
    PropListAdd("e", false);
    EXPECT_EQ(PropListColumnOf("e"), 0);
}

TEST(PropList, DeletedNameKeepsItsColumnUntilShownAgain)
{
    SirelMain window;  // the property combos are refilled through it
    MakeTable({{{"a", "1"}, {"b", "2"}, {"c", "3"}}});

    PropListDeleteProperty("b", true);
    EXPECT_EQ(Offered(window), (QStringList{"a", "c"}));
    EXPECT_EQ(PropListColumnOf("b"), 1);
    EXPECT_EQ(PropListCount(), 3);
    EXPECT_EQ(PropListCountOf(2), 1);
    EXPECT_EQ(PropListNames(true), (QStringList{"a", "c"}));
    EXPECT_EQ(PropListNames(false), QStringList{"b"});
    EXPECT_TRUE(PropListIsShown("b"));
    EXPECT_EQ(g_propList.ExportNames(false), QStringList{"b"});
    EXPECT_EQ(g_propList.ExportNames(true), (QStringList{"a", "c"}));

    // Bad input does nothing, not even a refresh.
    window.comboBoxClusterBy->clear();
    PropListDeleteProperty("nothere", true);
    PropListDeleteColumn(3, true);
    PropListDeleteColumn(-1, true);
    EXPECT_TRUE(Offered(window).isEmpty());
    PropListDeleteColumn(0, false);
    EXPECT_TRUE(Offered(window).isEmpty());
    EXPECT_EQ(PropListCountOf(2), 2);

    // Hidden names are listed with the deleted ones but not counted.
    g_propList.Hide("c");
    EXPECT_EQ(PropListNames(false), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(PropListCountOf(0), 3);
    EXPECT_EQ(PropListCountOf(2), 2);
    EXPECT_FALSE(PropListIsShown("c"));

    PropListShowAll();
    EXPECT_EQ(PropListNames(true), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(PropListCountOf(2), 0);
    EXPECT_EQ(PropListColumnOf("b"), 1);
    EXPECT_EQ(Offered(window), (QStringList{"a", "b", "c"}));
}

TEST(PropList, SuperGroupColumnsAreRegisteredButNeverListed)
{
    SirelMain window;  // the property combos are refilled through it
    const QString level1 = Level("G", "01");
    MakeTable({{{"G", "x"}, {level1, "\\A"}, {"H", "y"}}});
    EXPECT_EQ(PropListCount(), 3);
    EXPECT_EQ(PropListNames(true), (QStringList{"G", "H"}));
    EXPECT_TRUE(PropListNames(false).isEmpty());
    EXPECT_EQ(PropListCountOf(1), 2);
    EXPECT_EQ(PropTreeLeafTitles(PropListTree()->children()), (QStringList{"G", "H"}));
    EXPECT_TRUE(g_propList.ExportNames(true).contains(level1));
    EXPECT_FALSE(g_propList.NamesWithoutSuperClusters().contains(level1));

    PropListRefresh();
    EXPECT_EQ(Offered(window), (QStringList{"G", "H"}));

    EXPECT_TRUE(PropListIsShown(level1));
    PropListSetShown({"G"}, false);
    EXPECT_FALSE(PropListIsShown(level1));
    EXPECT_EQ(PropListNames(false), QStringList{"G"});

    // Deleted, it is counted but still not listed.
    PropListDeleteProperty(level1, false);
    EXPECT_EQ(PropListCountOf(2), 1);
    EXPECT_EQ(PropListNames(false), QStringList{"G"});
    EXPECT_TRUE(PropListIsShown(level1));
}

TEST(PropList, ShowAndHideFollowTheUnbrokenRunOfLevels)
{
    SirelMain window;  // the property combos are refilled through it
    const QString level1 = Level("G", "01");
    const QString level3 = Level("G", "03");
    MakeTable({{{"G", "x"}, {level1, "\\A"}, {level3, "\\A\\B\\C"}, {"H", "y"}}});

    g_propList.Hide("G");
    EXPECT_EQ(g_propList.StateOf("G"), 0);
    EXPECT_EQ(g_propList.StateOf(level1), 0);
    EXPECT_EQ(g_propList.StateOf(level3), 1);  // level 02 is missing
    g_propList.Show("G");
    EXPECT_EQ(g_propList.StateOf(level1), 1);

    EXPECT_EQ(PropListSetShown({"H", "nothere", "G"}, false), 3);
    EXPECT_EQ(PropListNames(false), (QStringList{"G", "H"}));
    PropListShow("H");
    EXPECT_EQ(PropListNames(true), QStringList{"H"});

    // The tree's leaf follows as a boolean.
    PropTreeItem* leaf = PropListTree()->find("H");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->data(2).type(), QVariant::UInt);
    g_propList.Hide("H");
    EXPECT_EQ(leaf->data(2), QVariant(false));

    // An invalid column still refreshes the combo.
    window.comboBoxClusterBy->addItem("stale");
    PropListHideColumn(99);
    EXPECT_TRUE(Offered(window).isEmpty());
    window.comboBoxClusterBy->addItem("stale");
    PropListHideColumn(-1);
    EXPECT_TRUE(Offered(window).isEmpty());
    PropListShowAll();
    PropListHideColumn(PropListColumnOf("H"));
    EXPECT_EQ(Offered(window), QStringList{"G"});
}

TEST(PropList, ShowAndHideStopAtAColumnThatIsItsOwnLevel)
{
    // This column name hashes to its own number: its level-01 column is itself.
    const QString self = "SUPERCLUSTER_4180851786_01";
    ASSERT_EQ(Level(self, "01"), self);
    MakeTable({{{"G", "x"}, {self, "\\A"}}});
    g_propList.Hide(self);
    EXPECT_EQ(g_propList.StateOf(self), 0);
    PropListSetShown({self}, true);
    EXPECT_EQ(g_propList.StateOf(self), 1);

    // Columns of columns still follow.
    const QString level1 = Level("G", "01");
    PropListAdd(level1, false);
    PropListAdd(Level(level1, "01"), false);
    g_propList.Hide("G");
    EXPECT_EQ(g_propList.StateOf(Level(level1, "01")), 0);
}

// A record whose columns chain each one's level-01 column 90,000 deep
// opens, shows and hides without running out of stack.
TEST(PropList, DeepChainsOfLevelColumnsFollowWithoutRecursion)
{
    QMap<QString, QString> row{{"G", "x"}};
    QString last = "G";
    for (int depth = 0; depth < 90000; ++depth) {
        last = Level(last, "01");
        row.insert(last, "\\A");
    }
    MakeTable({row});
    ASSERT_EQ(PropListCount(), 90001);
    EXPECT_EQ(PropListNames(true), QStringList{"G"});

    g_propList.Hide("G");
    EXPECT_EQ(g_propList.StateOf(last), 0);
    PropListSetShown({"G"}, true);
    EXPECT_EQ(g_propList.StateOf(last), 1);
    PropListHideColumn(PropListColumnOf("G"));
    EXPECT_EQ(g_propList.StateOf(last), 0);
    PropListShow("G");
    EXPECT_EQ(g_propList.StateOf(last), 1);
    EXPECT_EQ(g_propList.HiddenCount(), 0);
}

TEST(PropList, UniqueNames)
{
    MakeTable({{{"x", "1"}, {"x_1", "2"}}});
    EXPECT_EQ(g_propList.UniqueName("x"), "x_2");
    EXPECT_EQ(g_propList.UniqueName("x_1"), "x_1_1");
    EXPECT_EQ(g_propList.UniqueName("y"), "y");
    PropListDeleteProperty("x_1", false);
    EXPECT_EQ(g_propList.UniqueName("x"), "x_2");  // deleted names stay taken

    PropListReset();
    MakeTable({{{"x", "1"}}});
    EXPECT_TRUE(PropListRename("x", "x"));
    EXPECT_EQ(PropListNameAt(0), "x_1");
    EXPECT_EQ(g_objAttribs[0], (QMap<QString, QString>{{"x_1", "1"}}));
}

TEST(PropList, RenameMovesEverythingKeptForTheName)
{
    SirelMain window;  // the property combos are refilled through it
    MakeTable({{{"x", "1"}, {"y", "a"}}, {{"x", "2"}}, {{"x", "3"}, {"y", "b"}}});
    g_objFiltered[0] = 1;
    PropStats before;
    ASSERT_TRUE(g_propList.GetStats("x", before, true));
    EXPECT_EQ(before.filtered, 1);
    g_propList.Hide("x");
    const int column = PropListColumnOf("x");
    g_logSuspended = false;
    journaltest::OpenJournal();

    EXPECT_TRUE(PropListRename("x", "z"));
    EXPECT_EQ(journaltest::JournalRecords(), QStringList{"PROP_RENAME x z"});
    EXPECT_EQ(Offered(window), QStringList{"y"});  // z stays hidden
    EXPECT_EQ(PropListColumnOf("x"), -1);
    EXPECT_EQ(PropListColumnOf("z"), column);
    EXPECT_EQ(PropListNameAt(column), "z");
    EXPECT_EQ(PropListCount(), 2);
    ExpectColumnsConsistent();
    EXPECT_EQ(g_propList.StateOf("z"), 0);
    EXPECT_EQ(g_propList.CachedType("z"), PROP_NUMERIC);
    EXPECT_EQ(g_propList.NumericValue("z", 2), 3.0f);
    EXPECT_EQ(g_propList.NumericValue("x", 2), kPropNoValue);
    for (int obj = 0; obj < 3; ++obj) {
        EXPECT_FALSE(g_objAttribs[size_t(obj)].contains("x"));
        EXPECT_EQ(g_objAttribs[size_t(obj)].value("z"), QString::number(obj + 1));
        EXPECT_TRUE(g_objAttribsChanged[size_t(obj)].value("z"));
    }

    // The statistics and their filter flag moved: asking with the same choice
    // does not recompute, asking with the other one does.
    g_objAttribs[1]["z"] = "100";
    PropStats after;
    ASSERT_TRUE(g_propList.GetStats("z", after, true));
    EXPECT_EQ(after.max, 3.0f);
    EXPECT_EQ(after.filtered, 1);
    ASSERT_TRUE(g_propList.GetStats("z", after, false));
    EXPECT_EQ(after.max, 100.0f);

    EXPECT_FALSE(PropListRename("nothere", "q"));
    EXPECT_FALSE(PropListRenameColumn(2, "q"));
    EXPECT_FALSE(PropListRenameColumn(-1, "q"));
    EXPECT_EQ(journaltest::JournalRecords(), QStringList{"PROP_RENAME x z"});

    // The date cache moves too.
    g_objAttribs[0]["when"] = "2024-01-15";
    PropListAdd("when", false);
    ASSERT_EQ(g_propList.GetType("when", false), PROP_DATES);
    EXPECT_TRUE(PropListRename("when", "then"));
    EXPECT_EQ(g_propList.DateValue("then", 0), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_FALSE(g_propList.DateValue("when", 0).isValid());
    EXPECT_EQ(g_propList.CachedType("then"), PROP_DATES);

    // Renaming a column onto a taken name takes a free one.
    EXPECT_TRUE(PropListRenameColumn(PropListColumnOf("y"), "z"));
    EXPECT_EQ(PropListColumnOf("z_1"), 1);
    EXPECT_EQ(g_objAttribs[2].value("z_1"), "b");
    EXPECT_EQ(g_objAttribs[2].value("z"), "3");
    ExpectColumnsConsistent();
}
