// The "Search" toolbar (finding or selecting the matching objects) and the
// tag toolbar (the ten tag slots and new tag values).
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include "Object/ObjectSelection.h"
#include "Preferences/Options.h"
#include "src/sirelmain/ToolbarFixture.h"
#include "support/JournalTestSupport.h"
#include "tomove/Journal.h"

using SearchBar = toolbartest::Test;
using TagBar = toolbartest::Test;

namespace {

// Collects the indices of the objects whose selected flag is set, in ascending order, so a test
// can compare them with a literal vector.
std::vector<int> Selected()
{
    std::vector<int> out;
    for (int obj = 0; obj < g_objCount; ++obj)
        if (g_objSelected[obj]) out.push_back(obj);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- search bar

TEST_F(SearchBar, SelectReplacesOrAppendsTheMatches)
{
    GroupedSet();
    // Triggering the Search action is what opens the bar; the assertion after it checks that it is
    // showing.
    window->Form().action("actionSearch")->trigger();  // the bar opens
    ASSERT_FALSE(window->searchToolBar->isHidden());
    MainSearchComboSelect("P");
    window->searchEdit->setText("P1");  // p1 only, case ignored
    window->checkSelect->click();
    EXPECT_TRUE(g_opt.searchSelect);

    // Object 4 is selected before the search so the result shows that, without Append, the matches
    // replace the earlier selection: only 1 is left.
    ObjectSelect(4);
    window->buttonSearch->click();
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(window->searchText, "P1");
    EXPECT_EQ(window->searchProperty, "P");

    // With Append on, the match for "p3" joins the kept 1, which gives {1, 3}.
    window->checkAppend->click();
    EXPECT_TRUE(g_opt.searchAppend);
    window->searchEdit->setText("p3");
    window->buttonSearch->click();
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));

    // Choosing another property searches again; with no property chosen the
    // word is looked for in every property.
    window->checkAppend->click();
    window->searchEdit->setText("4");
    // Changing the property combo searches again with the word already typed, with no click on the
    // button. Append is off again, so {4} replaces the earlier selection.
    window->comboBoxSearchProp->setCurrentIndex(window->comboBoxSearchProp->findText("N"));
    EXPECT_EQ(Selected(), std::vector<int>{4});
    // Index -1 leaves no property chosen, and the search property then reads " All".
    window->comboBoxSearchProp->setCurrentIndex(-1);
    EXPECT_EQ(window->searchProperty, " All");
    EXPECT_EQ(Selected(), std::vector<int>{4});  // "p4" and 4

    window->buttonDone->click();
    EXPECT_TRUE(window->searchToolBar->isHidden());
}

TEST_F(SearchBar, FindStepsThroughTheMatchesAndRestartsAtEachNewSearch)
{
    GroupedSet();
    // Objects 0, 2 and 4 carry the word. Adding the property to the list is what lets the combo
    // offer it, as the assertion below checks.
    for (int obj : {0, 2, 4}) g_objAttribs[size_t(obj)]["Note"] = "hit";
    PropListAdd("Note", true);
    MainSearchComboSelect("Note");
    ASSERT_EQ(window->comboBoxSearchProp->currentText(), "Note");
    window->searchEdit->setText("hit");
    // The first search lands on the first match, 0; two Next steps then go 0, 2, 4.
    window->buttonSearch->click();
    EXPECT_EQ(g_currentObject, 0);
    window->OnSearchNext(false);
    window->OnSearchNext(false);
    EXPECT_EQ(g_currentObject, 4);
    // A new search starts again: Prev goes back from the object it found,
    // where nothing is.
    window->buttonSearch->click();
    EXPECT_EQ(g_currentObject, 0);
    // The log is emptied so that only the message from the failed Prev is checked.
    ModalScript::ClearShown();
    window->OnSearchPrev(false);
    EXPECT_EQ(g_currentObject, 0);
    EXPECT_EQ(objtest::Popups(), QStringList{"Nothing found/1"});
    // The failed Prev leaves the current object at 0, so Next still moves to 2.
    window->OnSearchNext(false);
    EXPECT_EQ(g_currentObject, 2);
}

TEST_F(SearchBar, TheEmptyWordWithANamedPropertySelectsEveryLiveShownObject)
{
    GroupedSet();
    // The hidden object 2 and the deleted object 5 must stay out of the selection. The options are
    // set directly rather than through the bar's check boxes.
    g_objHidden[2] = 1;
    g_objDeleted[5] = 1;
    g_opt.searchSelect = true;
    g_opt.searchAppend = false;
    MainSearchComboSelect("P");
    window->searchEdit->clear();
    window->OnSearchText();
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 3, 4}));
}

// ---------------------------------------------------------------- tag toolbar

namespace {

// The tag property "Tag" with the known value "x", its ten slots empty.
void UseTagProperty(SirelMain* window)
{
    // The tag state is global, so each caller resets it through this function. The slot list holds
    // ten empty strings, one for each tag combo.
    g_tagProperties = QStringList{"Tag"};
    g_tagKnownValues["Tag"] = QStringList{"x"};
    g_tagSlots["Tag"] = QStringList(QVector<QString>(10).toList());
    // Selecting the property loads its known values into the combos; the first test checks that
    // they list "x".
    window->OnTagPropSelected("Tag");
}

// Types the text into a tag slot and finishes the edit.
void TypeTag(SirelMain* window, int slot, const QString& text)
{
    TagComboBox* combo = window->tagCombos[slot];
    combo->lineEdit()->setText(text);
    // Emitting the signal stands in for Return or focus loss, which end a line edit's edit.
    emit combo->lineEdit()->editingFinished();
}

}  // namespace

TEST_F(TagBar, ANewTagIsAddedOnceAndEverySlotKeepsItsText)
{
    GroupedSet();
    UseTagProperty(window.data());
    EXPECT_EQ(ComboItems(window->tagCombos[0]), QStringList{"x"});
    // Only the journal records written after this mark are compared below.
    clustertest::Mark();
    const int groups = g_clusterCount;

    TypeTag(window.data(), 3, "new");
    EXPECT_EQ(g_tagSlots["Tag"][3], "new");
    EXPECT_EQ(g_tagAddedValues["Tag"], QStringList{"new"});
    EXPECT_EQ(clustertest::Records(), QStringList{"TAG_ADD Tag new"});
    EXPECT_EQ(g_clusterCount, groups);  // not grouped by the tag
    // The new value reaches the list of every one of the ten combos, not only slot 3.
    for (TagComboBox* combo : window->tagCombos) EXPECT_EQ(ComboItems(combo), (QStringList{"new", "x"}));
    EXPECT_EQ(window->tagCombos[3]->currentText(), "new");
    EXPECT_EQ(g_tagNames[3], "new");

    // The same text in another slot, typed or chosen: only the slot's text.
    TypeTag(window.data(), 5, "new");
    // Emitting activated stands in for choosing "x" from slot 6's list.
    emit window->tagCombos[6]->activated(QStringLiteral("x"));
    EXPECT_EQ(g_tagSlots["Tag"][5], "new");
    EXPECT_EQ(g_tagSlots["Tag"][6], "x");
    // A value that is already known is neither added again nor journalled again.
    EXPECT_EQ(g_tagAddedValues["Tag"], QStringList{"new"});
    EXPECT_EQ(clustertest::Records(), QStringList{"TAG_ADD Tag new"});
}

// The group is journalled as a new group is (made, placed, named), so that
// a resumed session has it for the moves into it.
TEST_F(TagBar, GroupedByTheTagANewTagMakesAnEmptyGroupTheJournalKeeps)
{
    GroupedSet();
    UseTagProperty(window.data());
    // Only while the set is grouped by the tag property does a new tag value make a group.
    g_groupByProperty = "Tag";
    clustertest::Mark();
    const int groups = g_clusterCount;

    TypeTag(window.data(), 0, "fresh");

    // The new group takes the next index, which is the old count, so ClusterGroupAt(groups) finds
    // it.
    EXPECT_EQ(g_clusterCount, groups + 1);
    const ClusterClass* group = ClusterGroupAt(groups);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->shortName, "fresh");
    EXPECT_EQ(group->memberCount, 0);
    EXPECT_FALSE(group->isSuper);
    const QStringList records = clustertest::Records();
    // Four records, in order: the tag value, the group made under an index-based name, its
    // placement, and the rename to the tag text.
    ASSERT_EQ(records.size(), 4) << records.join(" | ").toStdString();
    EXPECT_EQ(records[0], "TAG_ADD Tag fresh");
    EXPECT_EQ(records[1], QString("CLUSTER_CREATE REGULAR \\Group_%1").arg(groups));
    EXPECT_TRUE(records[2].startsWith(QString("CLUSTER_MOVE \\Group_%1 ").arg(groups))) << records[2].toStdString();
    EXPECT_EQ(records[3], QString("CLUSTER_RENAME \\Group_%1 \\fresh").arg(groups));

    // A text that cannot name a group stays a tag; the group is refused.
    ModalScript::ClearShown();
    // This text holds a backslash. It is kept as a tag value, but no group is made, and exactly
    // one message is shown.
    TypeTag(window.data(), 1, "a\\b");
    EXPECT_EQ(g_clusterCount, groups + 1);
    EXPECT_TRUE(g_tagAddedValues["Tag"].contains("a\\b"));
    EXPECT_EQ(ModalScript::ShownLog().size(), 1);
}

TEST_F(TagBar, AnEmptyTagPropertyOrTextChangesNothing)
{
    GroupedSet();
    struct Case {
        const char* what;
        std::function<void(SirelMain*)> act;
    } cases[] = {
        {"empty text", [](SirelMain* w) { TypeTag(w, 2, ""); }},
        {"no tag property", [](SirelMain* w) {
             // This case clears the property after UseTagProperty has set it, so the typed text
             // has no property to go to.
             g_tagProperty.clear();
             TypeTag(w, 2, "y");
         }},
        {"a sender that is no tag slot", [](SirelMain* w) { w->OnTagTextChanged("y"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same tag state and takes a snapshot of the slots, so any
        // change the action makes is caught.
        g_tagProperty.clear();
        UseTagProperty(window.data());
        g_tagAddedValues.clear();
        const QMap<QString, QStringList> slotTexts = g_tagSlots;
        clustertest::Mark();
        c.act(window.data());
        EXPECT_EQ(g_tagSlots, slotTexts);
        EXPECT_TRUE(g_tagAddedValues.value("Tag").isEmpty());
        EXPECT_TRUE(clustertest::Records().isEmpty());
    }
}

TEST_F(TagBar, TheEditGrowsToItsTextAndNeverShrinks)
{
    TagComboBox* combo = window->tagCombos[4];
    const int before = combo->minimumWidth();
    const QString longText = "a tag name that is far wider than the edit";
    emit combo->editTextChanged(longText);
    // The expected width is the text's advance with two spaces appended, plus 10 pixels.
    const int grown = QFontMetrics(combo->font()).horizontalAdvance(longText + "  ") + 10;
    EXPECT_EQ(combo->minimumWidth(), grown);
    EXPECT_GT(grown, before);
    EXPECT_EQ(combo->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // A shorter text leaves the minimum width at its grown value.
    emit combo->editTextChanged(QStringLiteral("a"));
    EXPECT_EQ(combo->minimumWidth(), grown);
    window->TagResizeLinedit(longText + longText);  // not from a tag slot: nothing
    EXPECT_EQ(combo->minimumWidth(), grown);
}

TEST_F(TagBar, FinishingAnEditGivesTheKeyboardBack)
{
    GroupedSet();
    UseTagProperty(window.data());
    g_opt.tagToolbar = true;
    // Focus can only be taken and given back in a shown toolbar of the active window.
    window->addToolBar(window->tagToolBar);
    window->tagToolBar->show();
    window->show();
    QApplication::setActiveWindow(window.data());
    TagComboBox* combo = window->tagCombos[2];
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    combo->lineEdit()->setText("typed");
    // Once editing is finished, the combo loses focus and the slot and added values hold the typed
    // text.
    combo->editingFinished();
    QApplication::processEvents();
    EXPECT_FALSE(combo->hasFocus());
    EXPECT_EQ(g_tagSlots["Tag"][2], "typed");
    EXPECT_EQ(g_tagAddedValues["Tag"], QStringList{"typed"});
}
