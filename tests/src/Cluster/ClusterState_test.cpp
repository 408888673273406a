// Group state: hiding and showing through super groups, the done mark, the
// fixed flag, colours, inverting the selection and collapsed titles.
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Cluster/ClusterState.h"
#include "ColorPicker/HsvRgb.h"
#include "src/Object/ObjectGroupFixture.h"

using ::testing::HasSubstr;
using namespace clustertest;
using objtest::Group;

using ClusterState = objtest::Test;

namespace {

// A super group S with sub-groups A {0, 1} and B {2, 3}, its own objects
// (when given) in its inner group, and a regular group G {5, 6}.
struct Tree {
    // The super group; its sub-groups are a and b, and its inner group holds whatever objects
    // MakeTree is given.
    ClusterClass* s;
    ClusterClass* a;
    ClusterClass* b;
    // A regular group outside the tree, holding objects 5 and 6; object 7, and object 4 unless
    // passed as inner, stay in no group.
    ClusterClass* g;
};

// Builds the tree over eight objects grouped by the "Other" property, so each test starts from the
// same groups and ids.
Tree MakeTree(const std::vector<int>& inner)
{
    Start(8, "Other");
    Tree t;
    t.s = Group("S", {}, true);
    t.a = Group("A", {0, 1});
    t.b = Group("B", {2, 3});
    t.g = Group("G", {5, 6});
    // S is created empty, so its objects come only from its two sub-groups and from the inner loop
    // below.
    t.s->AddSubCluster(t.a, true, false);
    t.s->AddSubCluster(t.b, true, false);
    // Each inner object is added to S and its entry in the object-to-group table is pointed at S,
    // so it counts as S's own object rather than an ungrouped one.
    for (int obj : inner) {
        t.s->AddObject(obj, true, false, -1);
        g_objGroup[obj] = t.s->id;
    }
    // The building is marked off: the records and undo entries checked later begin after this
    // point.
    Mark();
    return t;
}

// Copies a four-float RGBA array into a vector so colours compare with EXPECT_EQ and print on
// failure.
std::vector<float> Colour(const float* c) { return {c[0], c[1], c[2], c[3]}; }
// The colour a group takes while marked done: opaque green.
const std::vector<float> kGreen{0, 1, 0, 1};

}  // namespace

TEST_F(ClusterState, HidingTheLastVisibleSubGroup)
{
    struct Case {
        const char* what;
        std::vector<int> inner;
        // Whether hiding B, the last visible sub-group, also hides S; it does only when S has no
        // objects of its own.
        bool superHides;
    };
    for (const Case& c : {Case{"empty inner group", {}, true}, Case{"objects in the inner group", {4}, false}}) {
        SCOPED_TRACE(c.what);
        const Tree t = MakeTree(c.inner);
        // A is hidden first and marked off, so only B's hide is journalled and undone below.
        t.a->SetHidden(true, true);
        Mark();
        t.b->SetHidden(true, true);
        EXPECT_TRUE(t.b->hidden);
        EXPECT_EQ(t.s->hidden, c.superHides);
        QStringList records{"CLUSTER_HIDE \\S\\B YES"};
        if (c.superHides) records.prepend("CLUSTER_HIDE \\S YES");  // written as the super group hides
        EXPECT_EQ(Records(), records);
        ASSERT_EQ(UndoEntries().size(), 1);
        EXPECT_TRUE(UndoEntries()[0].startsWith("change group visibility state"));

        // One undo reverses B's hide and, with it, S's, as one step; B's object 2 shows again
        // while A's object 0 stays hidden.
        UndoGroupUndo();
        EXPECT_FALSE(t.b->hidden);
        EXPECT_FALSE(t.s->hidden);
        EXPECT_TRUE(t.a->hidden);  // the sibling hidden before stays hidden
        EXPECT_EQ(g_objHidden[2], 0);
        EXPECT_EQ(g_objHidden[0], 1);
    }
}

TEST_F(ClusterState, ShowingASubGroupOfAHiddenSuperGroup)
{
    const Tree t = MakeTree({});
    // Hiding S cascades to both sub-groups and to its inner group.
    t.s->SetHidden(true, true);
    ASSERT_TRUE(t.a->hidden && t.b->hidden && t.s->innerGroup->hidden);
    Mark();
    // Showing one sub-group clears S's and the inner group's flags too, but leaves B hidden; only
    // A's record is written.
    t.a->SetHidden(false, true);
    EXPECT_FALSE(t.a->hidden);
    EXPECT_FALSE(t.s->hidden);  // the flag only
    EXPECT_FALSE(t.s->innerGroup->hidden);
    EXPECT_TRUE(t.b->hidden);
    EXPECT_EQ(g_objHidden[0], 0);
    EXPECT_EQ(g_objHidden[2], 1);
    EXPECT_EQ(Records(), QStringList{"CLUSTER_HIDE \\S\\A NO"});
    ASSERT_EQ(UndoEntries().size(), 1);

    // Undo brings back S's hidden flag along with A's, and redo shows both again without touching
    // B.
    UndoGroupUndo();
    EXPECT_TRUE(t.a->hidden);
    EXPECT_TRUE(t.s->hidden);
    UndoGroupRedo();
    EXPECT_FALSE(t.a->hidden);
    EXPECT_FALSE(t.s->hidden);
    EXPECT_TRUE(t.b->hidden);
}

TEST_F(ClusterState, HidingDeselectsAndHidesTheMembers)
{
    const Tree t = MakeTree({4});
    // Object 5 lies in G and object 4 in S's inner group; both are selected so the hides can be
    // seen to deselect them.
    ObjectSelect(5);
    ObjectSelect(4);
    Mark();
    ClusterChangeHideState(t.g->id);
    EXPECT_EQ(g_objSelected[5], 0);
    EXPECT_EQ(g_objHidden[5], 1);
    EXPECT_EQ(g_objHidden[6], 1);
    t.s->SetHidden(true, false);
    EXPECT_EQ(g_objSelected[4], 0);
    EXPECT_EQ(g_objHidden[4], 1);  // the super group's own objects
    EXPECT_EQ(g_objHidden[0], 1);
    EXPECT_EQ(Records(), QStringList{"CLUSTER_HIDE \\G YES"});  // the second call was not journalled

    // Undo shows the objects again, then selects them again.
    UndoGroupUndo();
    UndoGroupUndo();
    for (int obj : {0, 4, 5, 6}) EXPECT_EQ(g_objHidden[obj], 0) << obj;
    EXPECT_EQ(g_objSelected[5], 1);
    EXPECT_EQ(g_objSelected[4], 1);

    // An id past the last group and a negative id are both refused with a trace message instead of
    // acting.
    EXPECT_THAT(objtest::Traced([] { ClusterChangeHideState(99); }), HasSubstr("ClusterHide!\n"));
    EXPECT_THAT(objtest::Traced([] { ClusterChangeHideState(-1); }), HasSubstr("ClusterHide!\n"));
}

TEST_F(ClusterState, ShowAllShowsEveryGroupAndRegroupsOrphans)
{
    const Tree t = MakeTree({4});
    // With the base grouping shown, ClusterSaveHome fills g_homeClusters, whose groups are hidden
    // next for ShowAll to show again.
    g_baseGroupingShown = 1;
    ClusterSaveHome();
    for (ClusterClass* home : g_homeClusters) home->hidden = true;
    t.g->SetHidden(true, true);
    t.a->SetHidden(true, true);
    // Object 7 lies in no group; giving it an "Other" value makes ShowAll create a group for it,
    // the 1 it returns.
    g_objAttribs[7]["Other"] = "Orphans";
    // Cleared so the check below proves ShowAll itself reports a view change.
    g_camera.viewChanged = false;
    Mark();

    EXPECT_EQ(ClusterShowAll(), 1);  // a new group for object 7
    // Only A and G, the groups hidden through SetHidden, get a CLUSTER_HIDE record; the home
    // groups get none.
    EXPECT_EQ(Records().filter("CLUSTER_HIDE"), (QStringList{"CLUSTER_HIDE \\S\\A NO", "CLUSTER_HIDE \\G NO"}));
    EXPECT_FALSE(t.a->hidden || t.g->hidden || t.s->hidden);
    for (const ClusterClass* home : g_homeClusters) EXPECT_FALSE(home->hidden);
    ASSERT_GE(g_objGroup[7], 0);
    EXPECT_EQ(G(g_objGroup[7])->shortName, "Orphans");
    EXPECT_TRUE(g_camera.viewChanged);
    // One step: one Ctrl+Z hides both groups again.
    ASSERT_EQ(UndoEntries().size(), 1);
    EXPECT_TRUE(UndoEntries()[0].startsWith("show all"));
    // Undo hides A and G again but leaves S and B shown, since hiding A alone never hid S.
    UndoGroupUndo();
    EXPECT_TRUE(t.a->hidden && t.g->hidden);
    EXPECT_FALSE(t.b->hidden || t.s->hidden);
}

TEST_F(ClusterState, HidingWithAndWithoutSelection)
{
    // The super group comes after its sub-groups: counted before anything hides.
    Start(8, "Other");
    ClusterClass* a = Group("A", {0, 1});
    ClusterClass* b = Group("B", {2, 3});
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* g = Group("G", {5, 6});
    ClusterClass* h = Group("H", {7});
    s->AddSubCluster(a, true, false);
    s->AddSubCluster(b, true, false);
    // Object 1 lies in A and object 7 in H.
    ObjectSelect(1);
    ObjectSelect(7);
    // G and B have no selected object and hide; A and H keep theirs, and S stays because its
    // sub-group A holds one.
    ClusterHideWithoutSelection();
    EXPECT_TRUE(g->hidden);
    EXPECT_TRUE(b->hidden);
    EXPECT_FALSE(a->hidden || s->hidden || h->hidden);
    ClusterShowAll();

    ObjectSelect(1);
    ObjectSelect(7);
    // One selected object in S's tree is enough to hide S with both its sub-groups; H hides for
    // object 7, and G, with none selected, stays.
    ClusterHideWithSelection();
    EXPECT_TRUE(s->hidden);  // an object of its tree was selected
    EXPECT_TRUE(a->hidden && b->hidden && h->hidden);
    EXPECT_FALSE(g->hidden);
}

namespace {

// What hiding and showing change: each group's flag, each object's hidden
// and selected flags.
struct Shown {
    // Flags of 1 or 0, groups by id and objects by index, so two snapshots compare element by
    // element.
    std::vector<int> groups, objects, selected;
    bool operator==(const Shown& o) const
    {
        return groups == o.groups && objects == o.objects && selected == o.selected;
    }
};

// Snapshots every group's hidden flag and the objects' hidden and selected arrays, for comparing a
// whole state before and after undo and redo.
Shown TakeShown()
{
    Shown s;
    for (int id = 0; id < g_clusterCount; ++id) s.groups.push_back(G(id)->hidden ? 1 : 0);
    s.objects.assign(g_objHidden, g_objHidden + g_objCount);
    s.selected.assign(g_objSelected, g_objSelected + g_objCount);
    return s;
}

// Lets googletest print a Shown on a failed comparison in readable form.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "groups " << objtest::Ints(s.groups).toStdString() << " objects " << objtest::Ints(s.objects).toStdString()
        << " selected " << objtest::Ints(s.selected).toStdString();
}

}  // namespace

// Each command over several groups is one undo step: one undo gives back
// every group, hidden object and selected object as before, one redo does
// the command again, and its records are marked as one step.
TEST_F(ClusterState, HidingOrShowingSeveralGroupsIsOneStep)
{
    struct Case {
        const char* text;
        void (*command)();
        std::vector<int> selected;  // before the command
        QStringList hiddenBefore;
        QStringList hiddenAfter;
    };
    // Show all is wrapped in a lambda because it returns a count and the field takes a function
    // returning void.
    const Case cases[] = {
            {"hide selected", ClusterHideWithSelection, {0, 2, 5}, {}, {"S", "A", "B", "G"}},
            {"hide unselected", ClusterHideWithoutSelection, {0}, {}, {"B", "G", "H"}},
            {"show all", [] { ClusterShowAll(); }, {}, {"A", "G", "H"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Tree t = MakeTree({4});
        ClusterClass* h = Group("H", {7});
        // The map keeps its names sorted, so the hidden names collected below come out sorted and
        // match the sorted expectation.
        const std::map<QString, ClusterClass*> named{{"S", t.s}, {"A", t.a}, {"B", t.b}, {"G", t.g}, {"H", h}};
        for (const QString& name : c.hiddenBefore) named.at(name)->SetHidden(true, true);
        for (int obj : c.selected) ObjectSelect(obj);
        Mark();
        const Shown before = TakeShown();
        c.command();
        QStringList hidden;
        for (const auto& [name, g] : named)
            if (g->hidden) hidden << name;
        QStringList expected = c.hiddenAfter;
        expected.sort();
        EXPECT_EQ(hidden, expected);
        const Shown after = TakeShown();
        ASSERT_EQ(UndoEntries().size(), 1);
        EXPECT_TRUE(UndoEntries()[0].startsWith(c.text)) << UndoEntries()[0].toStdString();
        const QStringList records = journaltest::JournalRecords();
        // Four is the fewest records that allows one before the step, the step's opening at index
        // 1, one record inside and the closing at the end.
        ASSERT_GE(records.size(), 4);
        EXPECT_EQ(records[1], QString("STEP BEGIN ") + c.text);
        EXPECT_EQ(records.last(), QString("STEP END ") + c.text);

        // Undo must restore the exact snapshot and redo the exact after-state, so a step that
        // covered only part of the command would show as a mismatch.
        UndoGroupUndo();
        EXPECT_EQ(TakeShown(), before);
        UndoGroupRedo();
        EXPECT_EQ(TakeShown(), after);
    }
}

TEST_F(ClusterState, DoneMarkAndColours)
{
    const Tree t = MakeTree({4});
    const float own[4] = {0.2f, 0.4f, 0.6f, 1};
    const float subOwn[4] = {0.9f, 0.1f, 0.1f, 1};
    t.s->SetColour(own);
    t.a->SetColour(subOwn);
    t.g->SetColour(own);
    Mark();

    // Marking S done paints S, its inner group and both sub-groups green and marks A done as well,
    // with one record and one undo entry.
    ClusterChangeDoneState(t.s->id);
    EXPECT_EQ(t.s->done, 1);
    for (const ClusterClass* g : {t.s, t.s->innerGroup, t.a, t.b}) EXPECT_EQ(Colour(g->colour), kGreen);
    EXPECT_EQ(t.a->done, 1);
    EXPECT_EQ(Records(), QStringList{"CLUSTER_STATE \\S DONE"});
    ASSERT_EQ(UndoEntries().size(), 1);
    EXPECT_TRUE(UndoEntries()[0].startsWith("group done "));

    // A second toggle clears the mark and gives each group back its own colour: S and its inner
    // group take own, A takes subOwn.
    ClusterChangeDoneState(t.s->id);
    EXPECT_EQ(Colour(t.s->colour), Colour(own));
    EXPECT_EQ(Colour(t.s->innerGroup->colour), Colour(own));
    EXPECT_EQ(Colour(t.a->colour), Colour(subOwn));
    EXPECT_EQ(t.a->done, 0);
    // The first undo re-marks S done, so A is green again; the second returns to the state before
    // any marking.
    UndoGroupUndo();
    EXPECT_EQ(Colour(t.a->colour), kGreen);
    UndoGroupUndo();
    EXPECT_EQ(Colour(t.a->colour), Colour(subOwn));
    EXPECT_EQ(t.s->done, 0);
    EXPECT_EQ(Records().filter("CLUSTER_STATE"), (QStringList{"CLUSTER_STATE \\S DONE", "CLUSTER_STATE \\S NOT_DONE"}));

    // "Not done" on a group never marked keeps its colour, also after recolouring.
    t.g->SetDone(false, true);
    EXPECT_EQ(Colour(t.g->colour), Colour(own));
    // A group that is not done takes the new saturation, so its colour moves away from own.
    ClusterSetSaturation(0.5f);
    const std::vector<float> resaturated = Colour(t.g->colour);
    EXPECT_NE(resaturated, Colour(own));
    t.g->SetDone(false, false);
    EXPECT_EQ(Colour(t.g->colour), resaturated);
    ClusterRandomColors();  // white: the colour look is off
    t.g->SetDone(false, false);
    EXPECT_EQ(Colour(t.g->colour), (std::vector<float>{1, 1, 1, 1}));
    // A done group keeps its green and takes the new colour for later.
    t.g->SetDone(true, false);
    t.g->SetColour(own);
    EXPECT_EQ(Colour(t.g->colour), kGreen);
    t.g->SetDone(false, false);
    EXPECT_EQ(Colour(t.g->colour), Colour(own));

    // An unknown id only traces a message.
    EXPECT_THAT(objtest::Traced([] { ClusterChangeDoneState(42); }), HasSubstr("ClusterChangeDoneState!\n"));
}

TEST_F(ClusterState, SaturationKeepsHueAndValueOfItsKind)
{
    const Tree t = MakeTree({4});
    const float rgba[4] = {0.8f, 0.4f, 0.2f, 1};
    for (ClusterClass* g : {t.s, t.a, t.g}) g->SetColour(rgba);
    float h0 = 0, s0 = 0, v0 = 0;
    // The reference hue and value, which saturation changes must keep.
    RgbToHsv(rgba[0], rgba[1], rgba[2], h0, s0, v0);

    // The regular saturation reaches A and G but leaves the super group S at its original colour.
    ClusterSetSaturation(0.25f);
    for (const ClusterClass* g : {t.a, t.g}) {
        float h = 0, s = 0, v = 0;
        RgbToHsv(g->colour[0], g->colour[1], g->colour[2], h, s, v);
        EXPECT_NEAR(h, h0, 1e-3);
        EXPECT_NEAR(s, 0.25f, 1e-5);
        EXPECT_NEAR(v, v0, 1e-5);
    }
    EXPECT_EQ(Colour(t.s->colour), Colour(rgba));

    // The super saturation changes S alone: its inner group keeps rgba and G keeps 0.25.
    ClusterSetSuperSaturation(0.9f);
    float h = 0, s = 0, v = 0;
    RgbToHsv(t.s->colour[0], t.s->colour[1], t.s->colour[2], h, s, v);
    EXPECT_NEAR(s, 0.9f, 1e-5);
    EXPECT_NEAR(h, h0, 1e-3);
    EXPECT_EQ(Colour(t.s->innerGroup->colour), Colour(rgba));  // the inner group keeps its colour
    RgbToHsv(t.g->colour[0], t.g->colour[1], t.g->colour[2], h, s, v);
    EXPECT_NEAR(s, 0.25f, 1e-5);
}

TEST_F(ClusterState, InvertingTheSelection)
{
    Start(8, "Other");
    ClusterClass* g = Group("G", {0, 1, 2, 3});
    ObjectSelect(1);
    ObjectSelect(3);
    // Counted before inverting, so the countsDirty check below shows that inverting leaves the
    // counts up to date itself.
    g->CountMembers();
    Mark();
    ClusterInvertSelection(g->id);
    // Objects 1 and 3 were selected, so afterwards the even ones, 0 and 2, are selected.
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_objSelected[obj], obj % 2 == 0 ? 1 : 0) << obj;
    EXPECT_EQ(g->selectedCount, 2);
    EXPECT_FALSE(g->countsDirty);
    ASSERT_EQ(UndoEntries().size(), 1);
    EXPECT_TRUE(UndoEntries()[0].startsWith("invert group selection"));
    // Inverting makes an undo entry but writes no journal record.
    EXPECT_TRUE(Records().isEmpty());

    // A super group covers its sub-groups and its own objects; home groups too.
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* sub = Group("Sub", {5});
    s->AddSubCluster(sub, true, false);
    s->AddObject(6, true, false, -1);
    // Inverting S reaches object 5 through Sub and object 6 as its own; neither was selected
    // before.
    ClusterInvertSelection(s->id);
    EXPECT_EQ(g_objSelected[5], 1);
    EXPECT_EQ(g_objSelected[6], 1);
    EXPECT_EQ(s->selectedCount, 2);
    g_baseGroupingShown = 1;
    ClusterSaveHome();
    // Inverting through G's home group flips objects 0 to 3 back, so 1 and 3 are selected again.
    ClusterInvertSelectionHome(g->id);
    for (int obj = 0; obj < 4; ++obj) EXPECT_EQ(g_objSelected[obj], obj % 2) << obj;
    // An unknown id and a negative id are expected to do nothing.
    ClusterInvertSelection(99);  // nothing
    ClusterInvertSelectionHome(-1);
}

TEST_F(ClusterState, FixingIsNeitherJournalledNorUndone)
{
    const Tree t = MakeTree({4});
    // With a regular group picked the toggle goes to it, and with none picked to the super group,
    // so the two passes fix G and then S.
    for (int pick : {t.g->id, -1}) {
        ClusterSelect = pick;
        SclusterSelect = t.s->id;
        ClusterToggleFixed();
    }
    EXPECT_TRUE(t.g->fixed);
    EXPECT_TRUE(t.s->fixed);
    EXPECT_TRUE(t.s->innerGroup->fixed);
    ClusterSelect = SclusterSelect = -1;
    ClusterToggleFixed();  // nothing under the mouse
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(UndoEntries().isEmpty());
}

TEST_F(ClusterState, HiddenGroupsCollapseToTheirTitles)
{
    Start(8, "Other");
    ClusterClass* s = Group("S", {}, true);
    ClusterClass* a = Group("A", {0});
    ClusterClass* b = Group("B", {1});
    ClusterClass* t = Group("T", {}, true);
    ClusterClass* c = Group("C", {2});
    t->AddSubCluster(c, true, false);
    // S holds A, T and B, and T holds C, so collapsing stacks four titles, with C one level
    // deeper.
    for (ClusterClass* sub : {a, t, b}) s->AddSubCluster(sub, true, false);
    s->position = Vec3f(100, 50, 0);
    // Every label box is two units tall; S's title box is six.
    for (ClusterClass* g : {s, a, b, t, c}) g->labelBox = Box3f(-4, 0, 0, 0, 2, 0);
    s->titleBox = Box3f(-4, 0, 0, 0, 6, 0);
    // Hidden without a journal record; RefreshBounds then lays out the collapsed titles.
    s->SetHidden(true, false);

    s->RefreshBounds();
    // Below the super group's title, one cell further left per level.
    const float cell = s->cellWidth;
    EXPECT_FLOAT_EQ(s->position.x, 100);
    EXPECT_FLOAT_EQ(s->position.y, 54);  // 50 + 6 - 2
    EXPECT_FLOAT_EQ(a->position.x, 100 - cell);
    // The titles step down by one label height, 2: A at 52, B at 50, T at 48 and T's C at 46.
    EXPECT_FLOAT_EQ(a->position.y, 52);
    EXPECT_FLOAT_EQ(b->position.y, 50);
    EXPECT_FLOAT_EQ(t->position.x, 100 - cell);
    EXPECT_FLOAT_EQ(t->position.y, 48);
    EXPECT_FLOAT_EQ(c->position.x, 100 - 2 * cell);
    EXPECT_FLOAT_EQ(c->position.y, 46);
    // A collapsed group's slot area shrinks to its label box.
    EXPECT_EQ(s->slotArea, s->labelBox);

    ClusterClass* g = Group("G", {3, 4, 5});
    // Kept so that showing G again can be checked to give back its slot area.
    const Box3f area = g->slotArea;
    g->labelBox = Box3f(-3, 1, 0, 0, 2, 0);
    g->SetHidden(true, false);
    g->RefreshBounds();
    EXPECT_EQ(g->slotArea, g->labelBox);
    g->SetHidden(false, false);
    g->RefreshBounds();
    EXPECT_EQ(g->slotArea, area);
}
