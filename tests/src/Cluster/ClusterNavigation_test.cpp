// Navigation between groups: the spatial steps over a 3 x 3 arrangement, the
// steps by id with their wrap-around, and the walk through the selected
// objects of other groups.
#include <gtest/gtest.h>

#include "Preferences/Options.h"
#include "src/Object/ObjectGroupFixture.h"
#include "support/TreeProbe.h"

using namespace clustertest;
using objtest::Popups;

namespace {

class ClusterNavigation : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        m_opt = g_opt;
        m_follow = g_followCurrent;
        g_selNavCursor = -1;
    }
    void TearDown() override
    {
        g_opt = m_opt;
        g_followCurrent = m_follow;
        g_selNavCursor = -1;
        objtest::Test::TearDown();
    }

    // Nine groups of one object each, ids row by row from the top left, 50
    // units apart, the current one in the middle.
    void Grid()
    {
        Start(12);
        for (int id = 0; id < 9; ++id) {
            ClusterClass* g = objtest::Group(QString("G%1").arg(id), {id});
            g->Place(Vec3f(float(id % 3 - 1) * 50, float(1 - id / 3) * 50, 0), false, false);
        }
        g_opt.indexOrder = true;
        g_curObjGroup = 4;
        focusbox = 3;
        g_camera = CameraState();
        m_tree.Open();
        Forget();
    }
    void Forget()
    {
        m_tree.Forget();
        // So that framing the same group again shows too.
        if (g_groupTreeView) g_groupTreeView->setCurrentIndex(QModelIndex());
    }

    // The group framed by each call so far, from the tree's selection that
    // the framing ends with.
    QStringList Framed() const
    {
        QStringList out;
        for (int id : m_tree.Framed()) out << QString("GroupTreeSelectGroup(%1)").arg(id);
        return out;
    }
    TreeProbe m_tree;

private:
    opt m_opt;
    bool m_follow = false;
};

TEST_F(ClusterNavigation, SpatialStepsReachTheNeighbourOnEachSide)
{
    struct Case {
        const char* name;
        void (*step)();
        int to;
    };
    const Case cases[] = {{"right", ClusterGotoRight, 5}, {"left", ClusterGotoLeft, 3},
                          {"up", ClusterGotoUp, 1},       {"down", ClusterGotoDown, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid();
        c.step();
        EXPECT_EQ(g_curObjGroup, c.to);
        EXPECT_EQ(focusbox, 0);
        EXPECT_EQ(Framed(), QStringList{QString("GroupTreeSelectGroup(%1)").arg(c.to)});
        // The camera flies to the group's centre.
        const ClusterClass* g = G(c.to);
        EXPECT_NEAR(g_camera.center.x, g->position.x + g->contentBox.CentreX(), 1e-3);
    }
}

TEST_F(ClusterNavigation, AnEdgeFramesTheCurrentGroupAgainAndChangesNothing)
{
    struct Case {
        const char* name;
        int from;
        void (*step)();
    };
    const Case cases[] = {{"right of 5", 5, ClusterGotoRight}, {"left of 6", 6, ClusterGotoLeft},
                          {"above 2", 2, ClusterGotoUp},       {"below 7", 7, ClusterGotoDown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid();
        g_curObjGroup = c.from;
        c.step();
        EXPECT_EQ(g_curObjGroup, c.from);
        EXPECT_EQ(focusbox, 3);
        EXPECT_EQ(Framed(), QStringList{QString("GroupTreeSelectGroup(%1)").arg(c.from)});
    }
}

TEST_F(ClusterNavigation, CandidatesTiesAndTheFarLimit)
{
    // Equal centres: the lowest id, even when it was found second.
    Grid();
    G(0)->Place(G(5)->position, false, false);
    ClusterGotoRight();
    EXPECT_EQ(g_curObjGroup, 0);

    // Hidden groups and sub-groups count; empty and deleted ones do not.
    Grid();
    G(5)->SetHidden(true, false);
    ClusterGotoRight();
    EXPECT_EQ(g_curObjGroup, 5);

    Grid();
    ClusterClass* super = NewGroup(true, "S");
    super->Place(Vec3f(-3000, 0, 0), false, false);
    super->AddSubCluster(G(5), false, false);
    G(5)->Place(Vec3f(50, 0, 0), false, false);
    ClusterGotoRight();
    EXPECT_EQ(g_curObjGroup, 5);

    Grid();
    G(5)->memberCount = -1;
    G(2)->Place(Vec3f(60, 0, 0), false, false);
    ClusterClass* empty = NewGroup(false, "empty");
    empty->Place(Vec3f(55, 0, 0), false, false);
    ClusterGotoRight();
    EXPECT_EQ(g_curObjGroup, 2);

    // Only a group beyond 1,000,000 units: none is taken.
    Grid();
    for (int id : {2, 5, 8}) G(id)->Place(Vec3f(2e6f, G(id)->position.y, 0), false, false);
    ClusterGotoRight();
    EXPECT_EQ(g_curObjGroup, 4);
    EXPECT_EQ(Framed(), QStringList{"GroupTreeSelectGroup(4)"});

    // No current group: nothing at all.
    for (void (*step)() : {ClusterGotoRight, ClusterGotoLeft, ClusterGotoUp, ClusterGotoDown, ClusterGotoNextSelected,
                           ClusterGotoPrevSelected}) {
        Grid();
        g_curObjGroup = -1;
        ObjectSelect(7);
        step();
        EXPECT_EQ(g_curObjGroup, -1);
        EXPECT_TRUE(Framed().isEmpty());
        EXPECT_TRUE(Popups().isEmpty());
        EXPECT_EQ(g_selNavCursor, -1);
    }
}

TEST_F(ClusterNavigation, ByIdSkipsDeletedGroupsAndWrapsWithAPopup)
{
    struct Case {
        const char* name;
        int from;
        bool right;
        int to;
        bool wrapped;
    };
    // Of the groups 0..9 only 0, 2, 3 and 4 are live.
    const Case cases[] = {
            {"right over a deleted group", 0, true, 2, false},
            {"right from the last live group", 4, true, 0, true},
            {"left over a deleted group", 2, false, 0, false},
            {"left from the first", 0, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid();
        g_opt.indexOrder = false;
        G(1)->memberCount = -1;
        ClusterClass* deleted = NewGroup(false, "gone");
        deleted->memberCount = -1;
        for (int id = 5; id < 9; ++id) G(id)->memberCount = -1;
        ModalScript::ClearShown();
        g_curObjGroup = c.from;
        if (c.right)
            ClusterGotoRight();
        else
            ClusterGotoLeft();
        EXPECT_EQ(g_curObjGroup, c.to);
        EXPECT_EQ(focusbox, 0);
        EXPECT_EQ(Popups(), c.wrapped ? QStringList{"Passed the last group/1"} : QStringList());
        EXPECT_EQ(Framed(), QStringList{QString("GroupTreeSelectGroup(%1)").arg(c.to)});
    }

    // No other live group: one turn, and the call ends on the current group.
    for (bool right : {true, false}) {
        Grid();
        g_opt.indexOrder = false;
        for (int id = 0; id < 9; ++id)
            if (id != 4) G(id)->memberCount = -1;
        right ? ClusterGotoRight() : ClusterGotoLeft();
        EXPECT_EQ(g_curObjGroup, 4);
        EXPECT_EQ(focusbox, 3);
        EXPECT_EQ(Framed(), QStringList{"GroupTreeSelectGroup(4)"});
    }
}

TEST_F(ClusterNavigation, SelectedObjectsOfOtherGroupsInObjectOrder)
{
    // A holds 0..3, B 4 and 5, C 6..9; selected: 0, 1, 3 (A), 5 (B), 8 (C).
    Start(10);
    objtest::Group("A", {0, 1, 2, 3});
    objtest::Group("B", {4, 5});
    objtest::Group("C", {6, 7, 8, 9});
    for (int obj : {0, 1, 3, 5, 8}) ObjectSelect(obj);
    g_followCurrent = true;
    g_currentObject = 1;
    g_curObjGroup = 0;
    m_tree.Open();
    Forget();

    struct Step {
        void (*call)();
        int reached;  // -1: none, with the popup
        const char* popup;
        int cursor;
    };
    const Step forward[] = {
            {ClusterGotoNextSelected, 5, nullptr, 5},
            {ClusterGotoNextSelected, 8, nullptr, 8},
            {ClusterGotoNextSelected, -1, "Passed last selected/1", 0},
            {ClusterGotoNextSelected, 0, nullptr, 0},  // the wrap reaches object 0
            {ClusterGotoNextSelected, 5, nullptr, 5},  // 1 and 3 share 0's group
            // Backwards from 5: A's last selected, then past the first.
            {ClusterGotoPrevSelected, 3, nullptr, 3},
            {ClusterGotoPrevSelected, -1, "Passed first selected/1", 10},
            {ClusterGotoPrevSelected, 8, nullptr, 8},  // again from the last object
    };
    int k = 0;
    for (const Step& s : forward) {
        SCOPED_TRACE(k++);
        ModalScript::ClearShown();
        Forget();
        ObjSelect = -1;
        s.call();
        EXPECT_EQ(ObjSelect, s.reached);
        EXPECT_EQ(g_selNavCursor, s.cursor);
        EXPECT_EQ(Popups(), s.popup ? QStringList{s.popup} : QStringList());
        EXPECT_EQ(Framed(), s.reached >= 0 ? QStringList{QString("GroupTreeSelectGroup(%1)").arg(g_objGroup[s.reached])}
                                           : QStringList());
    }

    // Without following, nothing is framed; the cursor starts from the object
    // under the mouse when there is no current object, else from object 0,
    // which is then a candidate itself.
    g_followCurrent = false;
    g_currentObject = -1;
    const struct {
        int under;
        int reached;
    } starts[] = {{4, 8}, {-1, 0}};
    for (const auto& s : starts) {
        g_selNavCursor = -1;
        ObjSelect = s.under;
        Forget();
        ClusterGotoNextSelected();
        EXPECT_EQ(ObjSelect, s.reached) << s.under;
        EXPECT_TRUE(Framed().isEmpty());
    }
    g_selNavCursor = -1;
    ObjSelect = -1;
    ClusterGotoPrevSelected();
    EXPECT_EQ(ObjSelect, 8);
}

}  // namespace
