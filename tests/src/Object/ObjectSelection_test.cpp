// Selection of objects: the four sets and their notifications, the selection
// order, the macros and undo; the current object with its emitter, keyboard
// and selection navigation; find and the word search.
#include <QUndoStack>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "opengl/Particles.h"
#include "GraphWidget/GraphWidget.h"
#include "Qtsrc/GraphWidget/PlotFixture.h"
#include "sirelmain/SirelMain.h"
#include "support/ComboTestSupport.h"
#include "src/Object/ObjectGroupFixture.h"

using namespace clustertest;
using namespace objtest;

using ObjectSelection = objtest::Test;

namespace {

std::vector<int> Sets(int obj)
{
    std::vector<int> v;
    for (int k = 0; k < 4; ++k) v.push_back(g_objSelSet[k][obj]);
    return v;
}


}  // namespace

TEST_F(ObjectSelection, SetsCountsOrderMacrosAndUndo)
{
    Start(8, "Other");
    ClusterClass* g = Group("G", {0, 1, 2, 3});
    Group("H", {4, 5});
    g_spreadSheetOn = 1;
    // Open plot windows hear of every change.
    SirelMain window;
    GraphWidget* plot = graphtest::PlotWithCurve(&window, {0, 1, 2, 3, 4, 5, 6, 7});
    window.plotWindows.append(plot);
    Mark();

    ObjectSelect(1);
    ObjectSelect(1);  // already selected: nothing
    EXPECT_EQ(g_objSelected[1], 1);
    EXPECT_EQ(Sets(1), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(g->selectedCount, 1);
    EXPECT_EQ(UndoEntries(), QStringList{"select object"});
    EXPECT_EQ(graphtest::Marked(plot), QVector<int>{1});
    // Deleted and hidden objects are never selected; an object without a group is.
    g_objDeleted[6] = 1;
    g_objHidden[2] = 1;
    ObjectSelect(6);
    ObjectSelect(2);
    ObjectSelect(7);
    EXPECT_EQ(g_objSelected[6] + g_objSelected[2], 0);
    EXPECT_EQ(g_objSelected[7], 1);
    g_objDeleted[6] = g_objHidden[2] = 0;

    // The order keeps the objects that stay; a deselect fills the gap with the last.
    ObjectClearSelection();
    for (int obj : {0, 4, 5}) ObjectSelect(obj);
    ObjectDeselect(0);
    EXPECT_EQ(g_selOrder, (std::vector<int>{5, 4}));
    EXPECT_EQ(g->selectedCount, 0);

    // All sets: memberships flip one by one, without notification or undo.
    ObjectClearSelection();
    g_curSelSet = -1;
    g_objSelSet[2][1] = 1;
    g_objSelSet[0][2] = g_objSelSet[1][2] = 1;
    for (int k = 0; k < 4; ++k) g_objSelSet[k][3] = 1;
    ObjectApplySelectionSet();
    EXPECT_EQ(g_selOrder, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g->selectedCount, 3);
    EXPECT_EQ(ObjectSelectionSetOf(2, -1), -1);
    EXPECT_EQ(ObjectSelectionSetOf(1, -1), 3);
    EXPECT_EQ(ObjectSelectionSetOf(1, 2), 3);
    EXPECT_EQ(ObjectSelectionSetOf(1, 0), 0);
    EXPECT_EQ(ObjectSelectionSetOf(4, -1), 0);
    Mark();
    g_spreadSheetOn = 1;
    EXPECT_EQ(ObjectToggleSelect(2), -1);
    EXPECT_EQ(Sets(2), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(g_objSelected[2], 1);
    EXPECT_EQ(g->selectedCount, 3);
    EXPECT_TRUE(graphtest::Marked(plot).isEmpty());  // the plot was not told
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_EQ(ObjectToggleSelect(3), -1);  // out of all four
    EXPECT_EQ(g_objSelected[3], 0);
    EXPECT_EQ(g->selectedCount, 2);
    EXPECT_EQ(g_selOrder, (std::vector<int>{1, 2}));
    // One set: 0 when selected now, 1 when deselected.
    g_curSelSet = 3;
    ObjectApplySelectionSet();
    EXPECT_EQ(ObjectToggleSelect(5), 0);
    EXPECT_EQ(ObjectToggleSelect(5), 1);
    EXPECT_EQ(ObjectToggleSelect(2), 1);
    EXPECT_EQ(Sets(2), (std::vector<int>{0, 0, 1, 0}));
    g_curSelSet = 0;
    ObjectApplySelectionSet();

    // The bulk operations are one macro each.
    for (int obj = 0; obj < 8; ++obj) g_objVisible[obj] = obj < 6;
    Mark();
    ObjectSelectAll();
    EXPECT_EQ(g_selOrder.size(), 6u);
    ObjectClearSelection();
    EXPECT_TRUE(g_selOrder.empty());
    ObjectSelect(2);
    ObjectSelectRange(0, 3);  // toggles slots 0 .. 3
    EXPECT_EQ(g_selOrder, (std::vector<int>{1, 0, 3}));
    ObjectSelectRange(0, 4);  // different groups: nothing
    ObjectSelectRange(0, 7);  // no group: nothing
    const QStringList entries = UndoEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0].startsWith("select all["));
    EXPECT_TRUE(entries[1].startsWith("clear selection["));
    EXPECT_EQ(entries[2], "select object");
    EXPECT_TRUE(entries[3].startsWith("object select range["));

    // Undo through the stack: the select is undone by a deselect.
    Mark();
    ObjectSelect(6);
    UndoGroupUndo();
    EXPECT_EQ(g_objSelected[6], 0);
    UndoGroupRedo();
    EXPECT_EQ(g_objSelected[6], 1);
}

TEST_F(ObjectSelection, IndicesOutsideTheTableDoNothing)
{
    Start(3, "Other");
    Group("G", {0, 1});
    // Rows added since the last regrouping claim group 0 without being in it.
    ObjectTableGrow(4);
    g_objAttribs.resize(4);
    g_objCount = 4;
    Mark();
    for (int obj : {-1, 4}) {
        SCOPED_TRACE(obj);
        ObjectSelect(obj);
        ObjectDeselect(obj);
        EXPECT_EQ(ObjectToggleSelect(obj), 0);
        EXPECT_EQ(ObjectSelectionSetOf(obj, -1), 0);
        ObjectSelectRange(obj, 0);
        ObjectSetCurrent(obj == -1 ? -2 : obj);
    }
    EXPECT_TRUE(g_selOrder.empty());
    EXPECT_TRUE(UndoEntries().isEmpty());
    EXPECT_EQ(g_currentObject, -1);
    ObjectSelect(3);
    EXPECT_EQ(G(0)->selectedCount, 0);
    EXPECT_EQ(g_objSelected[3], 1);
    ObjectSelectRange(3, 0);
    EXPECT_EQ(g_objSelected[0], 0);
}

TEST_F(ObjectSelection, TheCurrentObjectAndTheKeys)
{
    Start(8, "Other");
    g_followCurrent = false;
    // Six slots in three columns: 0 1 2 / 3 4 (free).
    ClusterClass* g = Group("G", {0, 1, 2, 3, 4});
    Group("H", {5});
    ASSERT_EQ(g->columns, 3);
    ASSERT_EQ(g->lastSlot, 5);

    ObjectSetCurrent(4);
    EXPECT_EQ(focusbox, 4);
    EXPECT_EQ(g_curObjGroup, g->id);
    ASSERT_EQ(g_particleEmitters.size(), 1u);
    EXPECT_EQ(g_particleEmitters[0]->kind, 4);
    EXPECT_EQ(g_particleEmitters[0]->object, 4);
    EXPECT_FALSE(ObjectGotoNext(false));  // past the end: no current object
    EXPECT_EQ(g_currentObject, -1);
    EXPECT_EQ(focusbox, -1);
    EXPECT_TRUE(g_particleEmitters.empty());
    EXPECT_FALSE(ObjectGotoNext(true));  // nothing to step from

    ObjectSetCurrent(5);
    EXPECT_FALSE(ObjectGotoNext(true));  // one object: wrapping finds nothing else
    EXPECT_EQ(g_currentObject, -1);

    struct Step {
        int from;
        std::function<bool()> go;
        int to;  // -1: none
    } steps[] = {
        {0, [] { return ObjectGotoNext(false); }, 1},
        {4, [] { return ObjectGotoNext(true); }, 0},
        {0, [] { return ObjectGotoPrevious(false); }, -1},
        {0, [] { return ObjectGotoPrevious(true); }, 4},
        {0, [] { return ObjectGotoBelow(false); }, 3},
        {1, [] { return ObjectGotoBelow(false); }, 4},
        {2, [] { return ObjectGotoBelow(false); }, -1},  // the cell below is free
        {2, [] { return ObjectGotoBelow(true); }, -1},
        {3, [] { return ObjectGotoAbove(false); }, 0},
        {0, [] { return ObjectGotoAbove(true); }, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QString("from %1 to %2").arg(s.from).arg(s.to).toStdString());
        ObjectSetCurrent(s.from);
        EXPECT_EQ(s.go(), s.to >= 0);
        EXPECT_EQ(g_currentObject, s.to);
        EXPECT_EQ(ObjSelect, s.to);
    }

    // Each step takes one pending press of its key.
    g_pressedKeys = {Qt::Key_Right, Qt::Key_Up, Qt::Key_Right};
    ObjectSetCurrent(0);
    ObjectGotoNext(false);
    EXPECT_EQ(g_pressedKeys, (QList<int>{Qt::Key_Up, Qt::Key_Right}));
    // The camera follows when asked.
    g_followCurrent = true;
    ObjectGotoNext(false);
    const Box3f cell = (*g_clusters)[size_t(g_objGroup[2])]->ObjectBox(2);
    EXPECT_NEAR(g_camera.eye.x, cell.CentreX(), 1e-4);
    EXPECT_NEAR(g_camera.eye.y, (cell.minY + cell.maxY) / 2, 1e-4);
    EXPECT_EQ(focusbox, 2);
    EXPECT_EQ(g_particleEmitters.size(), 1u);
}

TEST_F(ObjectSelection, SelectionStepsPassTheEnds)
{
    Start(7, "Other");
    Group("G", {0, 1, 2, 3, 4, 5, 6});
    ObjectSelect(0);
    ObjectSelect(5);
    ObjectSetCurrent(5);
    ObjectGotoNextSelected();
    EXPECT_EQ(Popups(), QStringList{"Passed last selected/1"});
    EXPECT_EQ(g_currentObject, 5);
    ObjectGotoNextSelected();
    EXPECT_EQ(g_currentObject, 0);
    ObjectGotoNextSelected();
    EXPECT_EQ(g_currentObject, 5);

    ObjectCursorsReset();
    ModalScript::ClearShown();
    ObjectSetCurrent(0);
    ObjectGotoPrevSelected();
    EXPECT_EQ(Popups(), QStringList{"Passed first selected/1"});
    EXPECT_EQ(g_currentObject, 0);
    ObjectGotoPrevSelected();
    EXPECT_EQ(g_currentObject, 5);

    // The cursor outlives the set: a smaller one is searched within its rows.
    ClusterDeleteAll();
    ObjectTableFree();
    Start(3, "Other");
    ObjectSelect(1);
    ObjectGotoPrevSelected();
    EXPECT_EQ(g_currentObject, 1);
}

TEST_F(ObjectSelection, FindAndSearch)
{
    Start(5, "Other");
    Group("G", {0, 1, 2, 3, 4});
    const char* names[] = {"alpha", "Beta", "gamma", nullptr, "delta"};
    for (int obj = 0; obj < 5; ++obj)
        if (names[obj]) g_objAttribs[size_t(obj)]["Name"] = names[obj];
    g_objAttribs[3]["Other"] = "ALPHA";
    g_objHidden[4] = 1;

    struct Find {
        const char* text;
        const char* property;
        bool restart;
        int direction;
        bool regex;
        int found;  // -1: "Nothing found"
    } finds[] = {
        {"TA", "Name", true, 1, false, 1},
        {"a", "Name", false, 1, false, 2},     // on from the last find
        {"a", "Name", false, 0, false, 1},     // backward
        {"zzz", "Name", true, 1, false, -1},   // object 3 lacks the property
        {"AL.H", " All", true, 1, true, 0},
        {"alpha", " All", false, 1, false, 3}, // any property
        {"delta", "Name", true, 1, false, -1}, // hidden
        {"a", "Name", true, 0, false, -1},     // backward from a restart: nothing
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.text);
        ModalScript::ClearShown();
        ObjectSetCurrent(-1);
        ObjectFind(f.text, f.property, f.restart, f.direction, f.regex);
        EXPECT_EQ(g_currentObject, f.found);
        EXPECT_EQ(Popups(), f.found < 0 ? QStringList{"Nothing found/1"} : QStringList());
    }
    EXPECT_FALSE(g_objAttribs[3].contains("Name"));
    ModalScript::ClearShown();
    ObjectFind("(", "Name", true, 1, true);
    EXPECT_EQ(Popups(), QStringList{"Invalid regular expression/1"});

    // Two searches that accumulate on object 0 through two properties.
    g_objAttribs[0]["P1"] = "xw1";
    g_objAttribs[0]["P2"] = "aw2";
    g_objAttribs[2]["P1"] = "W1";
    for (const char* name : {"P1", "P2"}) PropListAdd(name, false);
    SirelMain window;  // the search bar shows the property searched
    Mark();
    EXPECT_EQ(ObjectSearchWord("w1", "P1", true, false), 2);
    EXPECT_EQ(window.comboBoxSearchProp->currentText(), "P1");
    EXPECT_EQ(ObjectSearchWord("w2", "P2", true, false), 1);
    EXPECT_EQ(window.comboBoxSearchProp->currentText(), "P2");
    EXPECT_EQ(g_objAttribs[0].value(" SearchProp"), "P1,P2");
    EXPECT_EQ(g_objAttribs[0].value(" SearchVal"), "w1,w2");
    EXPECT_EQ(g_objAttribs[2].value(" SearchProp"), "P1");
    EXPECT_EQ(g_selOrder, (std::vector<int>{0, 2}));
    for (const char* name : {" SearchProp", " SearchVal"}) {
        EXPECT_TRUE(g_propList.IsRegistered(name));
        EXPECT_TRUE(PropListIsShown(name));
    }
    // Without accumulating: the selection is cleared first, the texts
    // replaced; the whole search is one undo step.
    Mark();
    EXPECT_EQ(ObjectSearchWord("GAM", " All", false, false), 1);
    EXPECT_EQ(g_selOrder, std::vector<int>{2});
    EXPECT_EQ(g_objAttribs[2].value(" SearchProp"), "Name");
    ASSERT_EQ(UndoEntries().size(), 1);
    EXPECT_TRUE(UndoEntries().first().startsWith("search[deselect object, ")) << UndoEntries().first().toStdString();
    EXPECT_TRUE(UndoEntries().first().endsWith(", search]"));
    UndoGroupUndo();
    EXPECT_EQ(g_objAttribs[2].value(" SearchProp"), "P1");
    EXPECT_EQ(g_objAttribs[0].value(" SearchVal"), "w1,w2");
    UndoGroupRedo();
    EXPECT_EQ(g_objAttribs[2].value(" SearchProp"), "Name");
    EXPECT_EQ(ObjectSearchWord("(", "Name", true, true), 0);
    EXPECT_EQ(ObjectSearchWord("nowhere", "Name", true, false), 0);
    EXPECT_EQ(Popups().mid(Popups().size() - 2),
              (QStringList{"Invalid regular expression/1", "Nothing found/1"}));
}
