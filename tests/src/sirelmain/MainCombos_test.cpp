// The toolbar combos: their classes, the lists the window fills with its
// refresh guard set, and what each choice of the user does.
#include <algorithm>
#include <functional>

#include <QAbstractItemView>
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "Preferences/Options.h"
#include "sirelmain/MainServices.h"
#include "src/sirelmain/ToolbarFixture.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"

using ToolbarCombos = toolbartest::Test;

namespace {

// The selected objects in index order.
std::vector<int> Selected()
{
    std::vector<int> out;
    // Scans every object index, so the result is ascending, and it is empty when nothing is
    // selected.
    for (int obj = 0; obj < g_objCount; ++obj)
        if (g_objSelected[obj]) out.push_back(obj);
    return out;
}

QStringList Labels(int slot)
{
    QStringList out;
    // Gives one label per object from the given slot, in object order, so comparing the result
    // also checks the object count.
    for (int obj = 0; obj < g_objCount; ++obj) out << g_objLabel[slot][obj];
    return out;
}

// The names sorted as the group maps sort them, equal names in given order.
QStringList MapOrder(QStringList names)
{
    // stable_sort keeps names that GroupNameLess treats as equal in their input order, which is
    // the order the group maps are expected to hold equal names in.
    std::stable_sort(names.begin(), names.end(), GroupNameLess());
    return names;
}

// Gives the group a name another group has already (the registry's own
// naming would make it unique).
ClusterClass* Named(ClusterClass* g, const QString& name)
{
    g->shortName = name;
    // Writes the stored short and full names directly from the parent's full name and the
    // separator. The name index is then invalidated so that later lookups rebuild it with the
    // duplicate.
    g->SetStoredNames(g->ParentFullName(), g->ParentFullName() + g_clusterNameSeparator + name);
    ClusterNameIndexInvalidate();
    return g;
}

// The lazy combo's entries once opened (its first entry is the empty one).
QStringList Opened(lazyComboBox* combo)
{
    // Opening the popup is what expands a lazy combo to its full list. Closing it at once leaves
    // the expanded entries for ComboItems to read.
    combo->showPopup();
    combo->hidePopup();
    return ComboItems(combo);
}

}  // namespace

TEST_F(ToolbarCombos, NoflickerComboGrowsToItsTextAndPausesTheSceneWhileOpen)
{
    noflickerComboBox combo;
    combo.addItems({"x", "a much longer entry"});
    combo.setCurrentIndex(1);
    // The expected minimum is 1.2 times the advance of the current entry with four underscores of
    // padding, truncated to int.
    const int text = QFontMetrics(combo.font()).horizontalAdvance("a much longer entry____");
    EXPECT_EQ(combo.minimumWidth(), int(1.2 * text));
    combo.show();
    // Reset to 0 so that the checks see exactly the increment from showPopup and the decrement
    // from hidePopup.
    g_popupOpen = 0;
    combo.showPopup();
    EXPECT_EQ(g_popupOpen, 1);
    combo.hidePopup();
    EXPECT_EQ(g_popupOpen, 0);
}

TEST_F(ToolbarCombos, LazyComboHoldsOneItemUntilOpened)
{
    QStringList names;
    // The names are padded to four digits, so i = 7 gives "group 0007"; this makes each lookup
    // text unique.
    for (int i = 0; i < 5000; ++i) names << QString("group %1").arg(i, 4, 10, QChar('0'));
    lazyComboBox combo;
    combo.show();
    QSignalSpy changed(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.SetList(names);
    combo.setCurrentIndex(QString("group 2500"));
    // While folded, setting a text replaces the single entry with that text.
    EXPECT_EQ(ComboItems(&combo), QStringList{"group 2500"});
    combo.setCurrentIndex(QString("group 0007"));
    EXPECT_EQ(ComboItems(&combo), QStringList{"group 0007"});
    EXPECT_EQ(changed.count(), 0);  // set from code: the one entry stands at index 0

    g_popupOpen = 0;
    combo.showPopup();
    EXPECT_EQ(g_popupOpen, 1);
    EXPECT_FALSE(combo.notExpanded);
    // Once expanded, the list is an empty entry followed by all the names, so each name sits one
    // index past its position in names.
    EXPECT_EQ(ComboItems(&combo), QStringList{""} + names);
    EXPECT_EQ(combo.currentText(), "group 0007");  // the remembered text, no signal
    EXPECT_EQ(changed.count(), 0);
    combo.hidePopup();
    EXPECT_EQ(g_popupOpen, 0);

    // Expanded, a text is looked up by its end.
    combo.setCurrentIndex(QString("4999"));
    // "4999" matches only "group 4999". That is names[4999], which sits at combo index 5000
    // because of the leading empty entry.
    EXPECT_EQ(combo.currentIndex(), 5000);
    EXPECT_EQ(changed.count(), 1);
    // The empty text selects nothing and says nothing.
    combo.setCurrentIndex(QString());
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(changed.count(), 1);
    // A new list folds it up again.
    combo.clear();
    combo.SetList({"n"});
    // clear and SetList fold the combo again: the new list is held with no items until a text is
    // set or the popup opens.
    EXPECT_TRUE(combo.notExpanded);
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(ToolbarCombos, ComboFitPopupWidthTakesTheWidestEntry)
{
    ComboFitPopupWidth(nullptr);  // nothing, no crash
    noflickerComboBox combo;
    combo.addItems({"ab", "a rather wide entry", "abc"});
    ComboFitPopupWidth(&combo);
    const int widest = QFontMetrics(combo.font()).horizontalAdvance("a rather wide entry    ");
    // The popup view takes the widest entry's advance with four spaces of padding plus 10. Its
    // Fixed horizontal policy keeps the layout at exactly that width.
    EXPECT_EQ(combo.view()->minimumWidth(), widest + 10);
    EXPECT_EQ(combo.view()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(ToolbarCombos, PropertyListsAreRefilledWithoutReacting)
{
    // The grouping, toolbar and colouring properties are set to differing values so that each can
    // be checked as left untouched by the refill.
    clustertest::Start(2);
    g_groupByProperty = "B";
    g_opt.toolbarProperty = "C";
    g_colorOpts.property[2] = "C";
    QList<bool> guardSeen;
    // Records comboRefresh at every index change of the two combos. A false entry would mean a
    // change happened outside the guard, where the window's slots react.
    for (QComboBox* combo : {static_cast<QComboBox*>(window->comboBoxClusterBy),
                             static_cast<QComboBox*>(window->comboBoxProp)})
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged),
                         [&] { guardSeen << window->comboRefresh; });

    window->ComboBoxPropSetList({"A", "B", "C"}, 3);

    // The Display and Sort lists start with " None" and the search list with " All", each with a
    // leading space. The grouping list holds only the properties, and the current grouping
    // property is preselected.
    EXPECT_EQ(ComboItems(window->comboBoxProp), (QStringList{" None", "A", "B", "C"}));
    EXPECT_EQ(ComboItems(window->comboBoxSort), (QStringList{" None", "A", "B", "C"}));
    EXPECT_EQ(ComboItems(window->comboBoxSearchProp), (QStringList{" All", "A", "B", "C"}));
    EXPECT_EQ(ComboItems(window->comboBoxClusterBy), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(window->comboBoxClusterBy->currentText(), "B");
    // Every change the refill made was seen with the guard set; nothing reacted.
    EXPECT_FALSE(guardSeen.isEmpty());
    EXPECT_FALSE(guardSeen.contains(false));
    EXPECT_FALSE(window->comboRefresh);
    EXPECT_EQ(g_opt.toolbarProperty, "C");
    EXPECT_EQ(g_colorOpts.property[2], "C");
    EXPECT_EQ(g_groupByProperty, "B");

    // A grouping property that is not offered selects nothing.
    g_groupByProperty = "b";
    // The lookup is case-sensitive: "b" matches no entry, so the grouping combo is left with index
    // -1.
    window->ComboBoxPropSetList({"A", "B"}, 2);
    EXPECT_EQ(window->comboBoxClusterBy->currentIndex(), -1);
}

TEST_F(ToolbarCombos, GroupListsSkipDeletedGroupsAndKeepEqualNamesInOrder)
{
    // Six objects in five groups: B {0,1}, an unnamed group {2}, a {3}, a second B {4}, and Gone
    // {5}, which is marked deleted below.
    clustertest::Start(6);
    PortClass view(6, 0, 0, 100, 100, nullptr);
    // The view is where GroupCombosRefresh also hands the group names and ids.
    g_port = &view;
    const ClusterClass* first = objtest::Group("B", {0, 1});
    objtest::Group("", {2});
    objtest::Group("a", {3});
    const ClusterClass* second = Named(objtest::Group("B2", {4}), "B");
    ClusterClass* gone = objtest::Group("Gone", {5});
    gone->memberCount = -1;  // as a deleted group stays in the registry
    g_baseGroupingShown = 1;

    GroupCombosRefresh();

    const QStringList given{"B", g_noInfo, "a", "B"};
    // The view receives four entries: the deleted group is left out and the empty name shows as
    // g_noInfo.
    EXPECT_EQ(view.groupNames, given);
    EXPECT_EQ(view.groupIds, (std::vector<int>{0, 1, 2, 3}));
    const QStringList ordered = MapOrder(given);
    // Send To and Select take the names in map order. Select keeps no current entry, and View is
    // lazy, so only opening it shows the full list after the empty entry.
    EXPECT_EQ(ComboItems(window->comboBoxDest), ordered);
    EXPECT_EQ(ComboItems(window->comboBoxSelect), ordered);
    EXPECT_EQ(window->comboBoxSelect->currentIndex(), -1);
    EXPECT_EQ(Opened(window->comboBoxFocus), QStringList{""} + ordered);
    // Both "B" groups are offered in "View:", in the order they came.
    const auto range = window->focusClusterMap.equal_range("B");
    // The focus map holds both groups under the key "B", in the order they were added.
    std::vector<int> ids;
    for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
    EXPECT_EQ(ids, (std::vector<int>{first->id, second->id}));
    // GroupNameMapFind yields the earlier of the equal names.
    EXPECT_EQ(GroupNameMapFind(window->focusClusterMap, "B")->second, first->id);
}

TEST_F(ToolbarCombos, DestinationListShowsTheFullNameOfASecondGroupOfOneName)
{
    clustertest::Start(4);
    objtest::Group("A", {0});
    ClusterClass* outer = objtest::Group("Outer", {}, true);
    ClusterClass* inner = objtest::Group("A2", {1});
    // The nested group is renamed to "A" after being placed in Outer, so two groups share the
    // short name A at different depths.
    outer->AddSubCluster(inner, true, false);
    Named(inner, "A");
    objtest::Group("C", {2});
    ClusterSaveHome();
    g_baseGroupingShown = 0;

    DestinationComboRefresh();

    ASSERT_EQ(g_homeClusters.size(), 4u);
    // In g_homeClusters, index 2 is the nested group, since the order is A, Outer, A2, C. Its full
    // name carries the parent's name, so it differs from "A".
    const QString second = g_homeClusters[2]->FullName();
    ASSERT_NE(second, "A");
    // The super group is not a destination.
    EXPECT_EQ(ComboItems(window->comboBoxDest), MapOrder({"A", second, "C"}));
    // The destination map values are indexes into g_homeClusters: 2 for the nested group and 0 for
    // the top-level A.
    EXPECT_EQ(GroupNameMapFind(window->destClusterMap, second)->second, 2);
    EXPECT_EQ(GroupNameMapFind(window->destClusterMap, "A")->second, 0);
}

TEST_F(ToolbarCombos, TheDestinationShowsInTheListThatHoldsIt)
{
    GroupedSet();
    // A destination of another grouping: in "Send To:".
    g_destGroupIndex = 1;
    g_destGroupProperty = "Other";
    g_destGroupLabel = "B";
    GroupCombosRefresh();
    EXPECT_EQ(window->comboBoxDest->currentText(), "B");
    EXPECT_EQ(window->comboBoxDest2->currentIndex(), -1);
    // One of the current grouping: in "Or:", which holds only it until opened.
    g_destGroupProperty = g_groupByProperty;
    GroupCombosRefresh();
    EXPECT_EQ(window->comboBoxDest->currentIndex(), -1);
    EXPECT_EQ(ComboItems(window->comboBoxDest2), QStringList{"B"});
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());  // nothing was taken for a choice
    // The refresh only shows the destination and leaves the index as it was.
    EXPECT_EQ(g_destGroupIndex, 1);
}

TEST_F(ToolbarCombos, EachChoiceDoesItsOwnThing)
{
    struct Case {
        const char* what;
        std::function<void(SirelMain*)> act;
        std::function<void(SirelMain*)> check;
    };
    // "Display:" drives slot 2 of the current view's colouring; the scene
    // copies the view's record into the live one before every frame.
    PortClass view(6, 0, 0, 100, 100, nullptr);
    // Stands in for the frame's copy, so that checks read what the scene would draw.
    const auto nextFrame = [&view] { g_colorOpts = view.colorOpts; };
    const Case cases[] = {
        {"Display: None empties slot 2",
         [&view](SirelMain* w) {
             g_port = &view;
             view.colorOpts.property[2] = "P";
             view.colorOpts.active[2] = view.colorOpts.colorRamp[2] = true;
             g_colorOpts = view.colorOpts;
             g_opt.toolbarProperty = "P";
             for (int obj = 0; obj < g_objCount; ++obj) g_objLabel[2][obj] = "old";
             // Showing P first makes the later choice of " None" a real index change, so the slot
             // runs.
             MainPropertyComboSelect("P");
             w->comboBoxProp->setCurrentIndex(w->comboBoxProp->findText(" None"));
         },
         [&](SirelMain* w) {
             nextFrame();
             // Choosing None clears the property and both of slot 2's flags, blanks every label,
             // and leaves the combo showing nothing.
             EXPECT_TRUE(g_colorOpts.property[2].isEmpty());
             EXPECT_FALSE(g_colorOpts.active[2]);
             EXPECT_FALSE(g_colorOpts.colorRamp[2]);
             EXPECT_EQ(Labels(2), (QStringList{"", "", "", "", "", ""}));
             EXPECT_EQ(w->comboBoxProp->currentIndex(), -1);
             EXPECT_EQ(w->comboBoxProp->currentText(), "");
             EXPECT_EQ(g_opt.toolbarProperty, "");
         }},
        {"Display: a property labels the objects",
         [&view](SirelMain* w) {
             g_port = &view;
             view.colorOpts = ColoredDispOptions();
             view.colorOpts.colorRamp[2] = true;
             g_colorOpts = view.colorOpts;
             g_objColor[2][0] = {0.5f, 0.5f, 0.5f, 0.5f};  // recomputed by the slot's colouring
             w->comboBoxProp->setCurrentIndex(w->comboBoxProp->findText("P"));
         },
         [&](SirelMain* w) {
             nextFrame();
             // Slot 2's labels become the values of P for objects 0 to 5.
             EXPECT_EQ(Labels(2), (QStringList{"p0", "p1", "p2", "p3", "p4", "p5"}));
             EXPECT_EQ(g_colorOpts.property[2], "P");
             EXPECT_TRUE(g_colorOpts.active[2]);
             EXPECT_EQ(g_objColor[2][0], (ObjColor{1.0f, 1.0f, 1.0f, 0.0f}));  // text values take no ramp colour
             EXPECT_EQ(g_opt.toolbarProperty, "P");
             EXPECT_EQ(w->comboBoxProp->currentText(), "P");
         }},
        {"Sort: a property sorts the slots, None sorts by nothing",
         [](SirelMain* w) {
             g_sortDescending = 1;
             // In descending order, group 0's slots read "2,1,0,-1".
             w->OnSortSelected("P");
             EXPECT_EQ(objtest::Slots(clustertest::G(0)), "2,1,0,-1");
             // " None" with its leading space matches the list entry and clears the sort property.
             w->OnSortSelected(" None");
         },
         [](SirelMain*) { EXPECT_EQ(g_sortProperty, ""); }},
        {"the direction button flips the order and the arrow",
         [](SirelMain* w) {
             g_sortProperty = "P";
             // Each click flips g_sortDescending and the arrow together, so two clicks return to
             // ascending "0,1,2,-1".
             w->sortDirButton->click();
             EXPECT_EQ(g_sortDescending, 1);
             EXPECT_EQ(w->sortDirButton->arrowType(), Qt::DownArrow);
             EXPECT_EQ(objtest::Slots(clustertest::G(0)), "2,1,0,-1");
             w->sortDirButton->click();
         },
         [](SirelMain* w) {
             EXPECT_EQ(g_sortDescending, 0);
             EXPECT_EQ(w->sortDirButton->arrowType(), Qt::UpArrow);
             EXPECT_EQ(objtest::Slots(clustertest::G(0)), "0,1,2,-1");
         }},
        {"Send To: a base group, Or: cleared",
         [](SirelMain* w) {
             // The Or combo must be opened before findText can find "A", because while folded it
             // holds at most one item.
             Opened(w->comboBoxDest2);
             w->comboBoxDest2->setCurrentIndex(w->comboBoxDest2->findText("A"));
             w->comboBoxDest->setCurrentIndex(w->comboBoxDest->findText("B"));
         },
         [](SirelMain* w) {
             // A choice in one destination combo clears the other. Each choice raises its own
             // popup, so both messages appear in order.
             EXPECT_EQ(w->comboBoxDest2->currentIndex(), -1);
             EXPECT_EQ(g_destGroupLabel, "B");
             EXPECT_EQ(g_destGroupIndex, 1);
             // A base group records the base grouping property and the full name of home cluster
             // 1.
             EXPECT_EQ(g_destGroupProperty, g_baseGroupProp);
             EXPECT_EQ(g_destGroupName, g_homeClusters[1]->FullName());
             EXPECT_EQ(objtest::Popups(), (QStringList{"Destination Group changed to A/2",
                                                       "Destination Group changed to B/2"}));
         }},
        {"Or: a current group, Send To: cleared",
         [](SirelMain* w) {
             w->comboBoxDest->setCurrentIndex(w->comboBoxDest->findText("B"));
             Opened(w->comboBoxDest2);
             w->comboBoxDest2->setCurrentIndex(w->comboBoxDest2->findText("A"));
         },
         [](SirelMain* w) {
             EXPECT_EQ(w->comboBoxDest->currentIndex(), -1);
             EXPECT_EQ(g_destGroupLabel, "A");
             // A current group records its index within the current grouping, the grouping
             // property, and the full name of group 0.
             EXPECT_EQ(g_destGroupIndex, 0);
             EXPECT_EQ(g_destGroupProperty, g_groupByProperty);
             EXPECT_EQ(g_destGroupName, clustertest::G(0)->FullName());
             EXPECT_EQ(objtest::Popups().last(), "Destination Group changed to A/2");
         }},
        {"Or: the empty entry sets no destination",
         [](SirelMain* w) {
             w->comboBoxDest->setCurrentIndex(w->comboBoxDest->findText("B"));
             Opened(w->comboBoxDest2);
             // Index 0 of the expanded lazy combo is its empty entry.
             w->comboBoxDest2->setCurrentIndex(0);
         },
         [](SirelMain* w) {
             EXPECT_EQ(w->comboBoxDest->currentIndex(), -1);
             // All four destination fields are cleared, and the popup says no destination is set.
             EXPECT_EQ(g_destGroupIndex, -1);
             EXPECT_TRUE(g_destGroupLabel.isEmpty() && g_destGroupName.isEmpty() && g_destGroupProperty.isEmpty());
             EXPECT_EQ(objtest::Popups().last(), "No destination Group set/2");
         }},
        {"Select: without Shift the group alone",
         [](SirelMain* w) {
             ObjectSelect(0);
             w->comboBoxSelect->setCurrentIndex(w->comboBoxSelect->findText("B"));
         },
         [](SirelMain* w) {
             // Without Shift, the selection is replaced by B's members 3, 4 and 5. The combo then
             // drops back to no current entry, so choosing B again is a new change.
             EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5}));
             EXPECT_EQ(w->comboBoxSelect->currentIndex(), -1);
         }},
        {"Select: with Shift kept and inverted",
         [](SirelMain* w) {
             ObjectSelect(0);
             ObjectSelect(3);
             g_mouse.shift = 1;
             w->comboBoxSelect->setCurrentIndex(w->comboBoxSelect->findText("B"));
         },
         [](SirelMain*) { EXPECT_EQ(Selected(), (std::vector<int>{0, 4, 5})); }},
        {"View: frames the group at once",
         [](SirelMain* w) {
             g_camera.center = Vec3f(-1000, -1000, 0);
             Opened(w->comboBoxFocus);
             w->comboBoxFocus->setCurrentIndex(w->comboBoxFocus->findText("B"));
         },
         [](SirelMain*) {
             // Group B is clustertest::G(1). The camera centre must now lie in its content box,
             // moved to the group's position.
             const ClusterClass* g = clustertest::G(1);
             const Box3f box = g->contentBox.Translated(g->position);
             EXPECT_TRUE(box.minX <= g_camera.center.x && g_camera.center.x <= box.maxX);
             EXPECT_EQ(g_camera.animStep, 50);  // no flight
         }},
        {"Bins: 2.50 regroups by the grouping combo's property",
         [](SirelMain* w) {
             MainClusterByComboSelect("N");
             w->binsEdit->setText("2.50");
             emit w->binsEdit->returnPressed();
         },
         [](SirelMain* w) {
             // "2.50" is read as 2.5, written back in its short form, and used to regroup by N,
             // the property that MainClusterByComboSelect put in the grouping combo.
             EXPECT_EQ(w->binsEdit->text(), "2.5");
             EXPECT_EQ(g_groupBinSize, 2.5);
             EXPECT_EQ(g_groupByProperty, "N");
             EXPECT_LT(ClusterCountedGroups(), 6);  // merged into bins
         }},
        {"Bins: abc sets no bins and regroups nothing",
         [](SirelMain* w) {
             g_groupBinSize = 3;
             MainClusterByComboSelect("N");
             w->binsEdit->setText("abc");
             // onBin is called directly, as a return press would. Text that is not a number resets
             // the bin size from 3 to 0, keeps the typed text, and leaves the grouping property at
             // "Cluster".
             w->onBin();
         },
         [](SirelMain* w) {
             EXPECT_EQ(g_groupBinSize, 0);
             EXPECT_EQ(w->binsEdit->text(), "abc");
             EXPECT_EQ(g_groupByProperty, "Cluster");
         }},
        {"all selection sets, once",
         [](SirelMain* w) {
             w->setCurrSel(-1);
             w->StatusLabel(3)->setText("untouched");
             w->Form().action("actionSelection_2")->setChecked(true);
             // Repeating -1 while it is already current changes nothing: the label keeps
             // "untouched" and Selection 2 stays checked.
             w->setCurrSel(-1);
         },
         [](SirelMain* w) {
             EXPECT_EQ(g_curSelSet, -1);
             EXPECT_EQ(w->StatusLabel(3)->text(), "untouched");
             EXPECT_TRUE(w->Form().action("actionSelection_2")->isChecked());
             // Set index 2 checks the third action and shows "Selection 3" in the status label.
             w->setCurrSel(2);
             EXPECT_TRUE(w->Form().action("actionSelection_3")->isChecked());
             EXPECT_EQ(w->StatusLabel(3)->text(), "Selection 3");
             w->setCurrSel(-1);
             EXPECT_TRUE(w->Form().action("actionAll_Selections")->isChecked());
             EXPECT_EQ(w->StatusLabel(3)->text(), "All Selection");
         }},
        {"the guard holds every reacting slot",
         [](SirelMain* w) {
             ObjectSelect(0);
             g_camera.center = Vec3f(-1000, -1000, 0);
             // With the guard set by hand, each reacting slot is called directly. Every one must
             // return without effect, apart from the sort direction's flag and arrow.
             w->comboRefresh = true;
             w->OnPropertySelected("P");
             w->OnSortSelected("P");
             w->OnDestClusterSelected("B");
             w->OnSelectCluster("B");
             w->OnClusterFocusSelected("B");
             w->onClusterBySelected("N");
             w->OnsortDir(true);  // the arrow turns, nothing is sorted
             w->comboRefresh = false;
         },
         [](SirelMain* w) {
             EXPECT_EQ(g_opt.toolbarProperty, "");
             EXPECT_EQ(g_sortProperty, "");
             EXPECT_EQ(g_destGroupIndex, -1);
             EXPECT_EQ(Selected(), std::vector<int>{0});
             EXPECT_EQ(g_camera.center.x, -1000);
             EXPECT_EQ(g_groupByProperty, "Cluster");
             EXPECT_EQ(g_sortDescending, 1);
             EXPECT_EQ(w->sortDirButton->arrowType(), Qt::DownArrow);
             EXPECT_EQ(objtest::Slots(clustertest::G(0)), "0,1,2,-1");
             EXPECT_TRUE(objtest::Popups().isEmpty());
         }},
    };
    // Before each case, the set is rebuilt and every global a case touches is reset, so each case
    // starts from the same state whatever ran before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_port = nullptr;
        GroupedSet();
        g_opt.toolbarProperty.clear();
        g_colorOpts = ColoredDispOptions();
        g_sortProperty.clear();
        g_sortDescending = 0;
        g_destGroupIndex = -1;
        g_destGroupLabel.clear();
        g_destGroupName.clear();
        g_destGroupProperty.clear();
        g_groupBinSize = 0;
        g_curSelSet = 0;
        g_mouse.shift = 0;
        ObjectClearSelection();
        ModalScript::ClearShown();
        c.act(window.data());
        c.check(window.data());
    }
}
