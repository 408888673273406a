// The rows of the open sheet follow the objects' deleted, hidden and
// selected flags whatever changes them: deleting, undoing and redoing it,
// hiding and showing groups by every command and their undo and redo,
// regrouping, with the sheet sorted or not, the "Selected" toggle on or off.
#include <functional>

#include "Cluster/ClusterRegistry.h"
#include "Cluster/ClusterState.h"
#include "Qtsrc/SheetFrame/SheetFixture.h"
#include "opengl/Picking.h"

namespace {

class SheetRows : public sheettest::Test {
protected:
    // Eight objects grouped by "Cluster": G0 {0, 1}, G1 {2, 3}, G2 {4, 5},
    // G3 {6, 7}; "K" splits them odd and even; Z = 7..0, so the sheet sorted
    // by Z upwards shows them backwards.  Objects 2, 5 and 6 are selected.
    void Make()
    {
        clustertest::Start(8);
        for (int obj = 0; obj < 8; ++obj)
            g_objAttribs[size_t(obj)] = {{"Cluster", QString("G%1").arg(obj / 2)},
                                         {"K", QString::number(obj % 2)},
                                         {"Z", QString::number(7 - obj)}};
        PropListRebuild();
        ObjectRecluster("Cluster", 1);
        ASSERT_EQ(g_clusterCount, 4);
        for (int obj : {2, 5, 6}) ObjectSelect(obj);
        clustertest::Mark();
    }
    int GroupNamed(const char* name) const { return ClusterFindByShortName(name, -1); }
    // The window's commands, as their keys run them over the scene.
    void Run(int command) { window->RunCommand(command); }
    void Del(int obj)
    {
        ObjSelect = obj;
        Run(70);
        ObjSelect = -1;
    }
    void OverGroup(const char* name, int command)
    {
        ClusterSelect = GroupNamed(name);
        Run(command);
        ClusterSelect = -1;
    }
    void Undo() { Run(4); }
    void Redo() { Run(138); }
    // The objects whose rows the flags say are hidden.
    std::vector<int> ByFlags() const
    {
        std::vector<int> out;
        for (int obj = 0; obj < g_objCount; ++obj)
            if (g_objDeleted[obj] || g_objHidden[obj] || (Sheet()->onlySelected && !g_objSelected[obj])) out.push_back(obj);
        return out;
    }
};

}  // namespace

TEST_F(SheetRows, EveryRowFollowsItsObjectsFlagsWhateverChangedThem)
{
    using V = std::vector<int>;
    struct Case {
        const char* what;
        std::function<void()> act;
        V hidden;          // rows hidden, "Selected" off
        V hiddenSelected;  // rows hidden, "Selected" on
    };
    const V all{0, 1, 2, 3, 4, 5, 6, 7};
    const V unselected{0, 1, 3, 4, 7};
    const Case cases[] = {
            {"nothing", [] {}, {}, unselected},
            {"Del", [this] { Del(3); }, {3}, unselected},
            {"Del, Ctrl+Z",
             [this] {
                 Del(3);
                 Undo();
             },
             {}, unselected},
            {"Del over the selection, Ctrl+Z",
             [this] {
                 Del(2);
                 Undo();
             },
             {}, unselected},
            {"Del over the selection, Ctrl+Z, Ctrl+Y",
             [this] {
                 Del(2);
                 Undo();
                 Redo();
             },
             {2, 5, 6}, all},
            {"a group deleted", [this] { OverGroup("G2", 48); }, {4, 5}, {0, 1, 3, 4, 5, 7}},
            {"a group deleted, Ctrl+Z",
             [this] {
                 OverGroup("G2", 48);
                 Undo();
             },
             {}, unselected},
            {"Hide Selected", [this] { Run(87); }, {2, 3, 4, 5, 6, 7}, all},
            {"Hide Selected, Ctrl+Z",
             [this] {
                 Run(87);
                 Undo();
             },
             {}, unselected},
            {"Hide Selected, Ctrl+Z, Ctrl+Y",
             [this] {
                 Run(87);
                 Undo();
                 Redo();
             },
             {2, 3, 4, 5, 6, 7}, all},
            {"Hide Unselected", [this] { Run(86); }, {0, 1}, unselected},
            {"Hide Unselected, Show All",
             [this] {
                 Run(86);
                 Run(88);
             },
             {}, unselected},
            {"Hide Selected, Show All",
             [this] {
                 Run(87);
                 Run(88);
             },
             {}, all},
            {"Hide Selected, Show All, Ctrl+Z",
             [this] {
                 Run(87);
                 Run(88);
                 Undo();
             },
             {2, 3, 4, 5, 6, 7}, all},
            {"a group hidden from its title", [this] { OverGroup("G2", 137); }, {4, 5}, {0, 1, 3, 4, 5, 7}},
            {"a group hidden and shown from its title",
             [this] {
                 OverGroup("G2", 137);
                 OverGroup("G2", 137);
             },
             {}, {0, 1, 3, 4, 5, 7}},
            {"a group hidden from its title, Ctrl+Z",
             [this] {
                 OverGroup("G2", 137);
                 Undo();
             },
             {}, unselected},
            {"a group hidden, then regrouped by another property",
             [this] {
                 OverGroup("G1", 137);
                 ObjectRecluster("K", 1);
             },
             {}, {0, 1, 2, 3, 4, 7}},
            {"a group hidden, then regrouped away and back",
             [this] {
                 OverGroup("G1", 137);
                 ObjectRecluster("K", 1);
                 ObjectRecluster("Cluster", 3);
             },
             {2, 3}, {0, 1, 2, 3, 4, 7}},
    };
    for (const Case& c : cases)
        for (bool sorted : {false, true})
            for (bool onlySelected : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << (sorted ? ", sorted" : "")
                                                << (onlySelected ? ", \"Selected\" on" : ""));
                Make();
                Open();
                if (sorted) Sheet()->on_Sort(PropListColumnOf("Z"));
                Frame()->actionSelected->setChecked(onlySelected);
                c.act();
                EXPECT_EQ(HiddenObjects(), onlySelected ? c.hiddenSelected : c.hidden);
                EXPECT_EQ(HiddenObjects(), ByFlags());
                // The toggle the other way gives the other mode's rows.
                Frame()->actionSelected->setChecked(!onlySelected);
                EXPECT_EQ(HiddenObjects(), onlySelected ? c.hidden : c.hiddenSelected);
                EXPECT_EQ(Order(), sorted ? (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0})
                                          : (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
                window.reset();
            }
}
