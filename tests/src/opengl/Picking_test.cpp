// Decoding of the pick on synthetic selection buffers and real groups: the
// analytic group tests, the walk over the hit records, bad buffers, the
// minimap and pad under a held button, and the overview's flat pick.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include "Cluster/ClusterPlacement.h"
#include "opengl/PortDrawing.h"
#include "sirelmain/SirelMain.h"
#include "src/GroupPlot/GroupPlotFixture.h"
#include "src/opengl/PickFixture.h"

using namespace clustertest;
using namespace picktest;

namespace {

class Picking : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(8);
        g_dOptions = DOptions();
        g_currentObject = -1;
        cameratest::TopDown(0, 0, 200);
    }
    void TearDown() override
    {
        ClusterInvalidateBounds();
        clustertest::Test::TearDown();
    }
    // Puts the object in the group's slot and records its group.
    static void Member(ClusterClass* g, int obj, int slot)
    {
        g->slotObject.resize(size_t(std::max(int(g->slotObject.size()), slot + 1)), -1);
        g->slotObject[size_t(slot)] = obj;
        g->objectSlot[obj] = slot;
        g_objGroup[obj] = g->id;
    }
    static void Decode(const std::vector<unsigned>& b, int count) { DecodePicks(count, b.data()); }

    cameratest::SavedSceneState m_scene;
    SavedPickState m_pick;
};

TEST_F(Picking, GroupsUnderTheMouse)
{
    struct Case {
        const char* what;
        std::function<void()> build;  // groups, options and the mouse's world point
        int select, superSelect, drop, handle, name;
    };
    const Case cases[] = {
        {"equal regular levels: the later index",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30);
             Boxed(false, Vec3f(10, 10, 0), 40, 40);
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         1, -1, 1, -1, -1},
        {"the deepest is the drop target, the last in index order the group",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30, 2);
             Boxed(false, Vec3f(10, 10, 0), 40, 40, 1);
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         1, -1, 0, -1, -1},
        {"a super group over a strictly shallower group",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30, 0);
             Boxed(true, Vec3f(10, 10, 0), 40, 40, 1);
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         0, 1, 1, -1, -1},
        {"a super group loses to a group of its own level",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30, 1);
             Boxed(true, Vec3f(10, 10, 0), 40, 40, 1);
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         0, -1, 0, -1, -1},
        {"the dragged group is not picked: the one beneath is",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30);
             Boxed(false, Vec3f(10, 10, 0), 40, 40);
             ClustDrag = 1;
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         0, -1, 0, -1, -1},
        {"hidden with hidden groups shown: its slot area is never picked",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->hidden = true;
             g_dOptions.displayHidden = true;
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         -1, -1, -1, -1, -1},
        {"hidden with hidden groups shown: its handle",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->hidden = true;
             g_dOptions.displayHidden = true;
             g_mouseWorld = Vec3f(-2, 2, 0);
         },
         -1, -1, -1, 0, -1},
        {"hidden with hidden groups shown: its name",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->hidden = true;
             g_dOptions.displayHidden = true;
             g_mouseWorld = Vec3f(-28, 2, 0);
         },
         -1, -1, -1, -1, 0},
        {"hidden without hidden groups shown: nothing",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->hidden = true;
             g_mouseWorld = Vec3f(-2, 2, 0);
         },
         -1, -1, -1, -1, -1},
        {"outside the view: skipped",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->inView = false;
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         -1, -1, -1, -1, -1},
        {"deleted: skipped",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30)->memberCount = -1;
             g_mouseWorld = Vec3f(-5, -5, 0);
         },
         -1, -1, -1, -1, -1},
        {"handle before name where both hold the point",
         [] {
             ClusterClass* g = Boxed(false, Vec3f(0, 0, 0), 30, 30);
             g->labelBox = g->handleBox;
             g_mouseWorld = Vec3f(-2, 2, 0);
         },
         -1, -1, -1, 0, -1},
        {"the widened handle box, then the name box",
         [] {
             Boxed(false, Vec3f(0, 0, 0), 30, 30);
             g_mouseWorld = Vec3f(2, 5, 0);
         },
         -1, -1, -1, 0, -1},
    };
    for (const Case& c : cases) {
        ClusterDeleteAll();
        ClustDrag = -1;
        g_dOptions.displayHidden = false;
        c.build();
        const std::vector<unsigned> none = Buffer({});
        Decode(none, 0);
        EXPECT_EQ(ClusterSelect, c.select) << c.what;
        EXPECT_EQ(SclusterSelect, c.superSelect) << c.what;
        EXPECT_EQ(ClusterDrop, c.drop) << c.what;
        EXPECT_EQ(ClusterHandleSelect, c.handle) << c.what;
        EXPECT_EQ(ClusterNameSelect, c.name) << c.what;
        EXPECT_EQ(ObjSelect, -1) << c.what;
    }
}

TEST_F(Picking, CellUnderTheMouseInTheGroupOrTheSuperGroup)
{
    // 3 columns, 2 rows from (0, 0) towards negative x and y: slot 4 is the
    // middle cell of the second row.
    Boxed(false, Vec3f(0, 0, 0), 30, 20);
    g_mouseWorld = Vec3f(-15, -15, 0);
    Decode(Buffer({}), 0);
    EXPECT_EQ(ClusterSelect, 0);
    EXPECT_EQ(BoxSelected, 4);

    // A super group under the mouse: its inner group's cell, and the inner
    // group becomes the root once it has members under the mouse.
    ClusterDeleteAll();
    ClusterClass* s = Boxed(true, Vec3f(100, 0, 0), 40, 40, 1);
    ClusterClass* inner = s->innerGroup;
    ASSERT_NE(inner, nullptr);
    inner->position = Vec3f(100, 0, 0);
    inner->slotArea = Box3f(-20, -20, 0, 0, 0, 0);
    inner->cellWidth = inner->cellHeight = 10;
    inner->columns = 2;
    inner->lastSlot = 3;
    inner->memberCount = 2;
    g_mouseWorld = Vec3f(95, -15, 0);
    Decode(Buffer({}), 0);
    EXPECT_EQ(SclusterSelect, 0);
    EXPECT_EQ(BoxSelected, 3);
    EXPECT_EQ(g_rootInnerCluster, inner);
    inner->memberCount = 0;
    Decode(Buffer({}), 0);
    EXPECT_EQ(g_rootInnerCluster, nullptr);
}

TEST_F(Picking, HitWalk)
{
    ClusterClass* a = Boxed(false, Vec3f(0, 0, 0), 30, 30);
    ClusterClass* b = Boxed(false, Vec3f(100, 0, 0), 30, 30);
    Member(a, 0, 0);
    Member(a, 1, 1);
    Member(b, 2, 0);
    Member(b, 3, 1);
    g_mouseWorld = Vec3f(-5, -5, 0);
    const Hit obj1{{kPickObject, 1}, 500}, obj2near{{kPickObject, 2}, 300}, obj3same{{kPickObject, 3}, 300};
    // Depths past 2^31 still compare as unsigned.
    const Hit obj0far{{kPickObject, 0}, 0x90000000u};

    struct Case {
        const char* what;
        std::vector<unsigned> buffer;
        int count;
        std::function<void()> set;
        int obj, group;
    };
    const Case cases[] = {
        {"the smaller depth wins", Buffer({obj1, obj2near}), 2, [] {}, 2, 1},
        {"a tie keeps the earlier hit", Buffer({obj2near, obj3same}), 2, [] {}, 2, 1},
        {"unsigned depths", Buffer({obj0far, obj1}), 2, [] {}, 1, 0},
        {"the dragged object is skipped", Buffer({obj1, obj2near}), 2, [] { g_dragObject = 2; }, 1, 0},
        {"objects of the dragged group are skipped", Buffer({obj1, obj2near}), 2, [] { ClustDrag = 1; }, 1, 0},
        {"the preview box wins over the objects behind it",
         Buffer({{{kPickPreviewBox, 3}, 900}, obj1}), 2, [] { g_currentObject = 3; }, 3, 1},
        {"a deleted object ends as none", Buffer({obj2near}), 1, [] { g_objDeleted[2] = 1; }, -1, 1},
        {"a hidden object ends as none", Buffer({obj2near}), 1, [] { g_objHidden[2] = 1; }, -1, 1},
        {"an object outside the table is ignored", Buffer({{{kPickObject, 99}, 1}, obj1}), 2, [] {}, 1, 0},
    };
    for (const Case& c : cases) {
        g_dragObject = -1;
        ClustDrag = -1;
        g_currentObject = -1;
        g_objDeleted[2] = g_objHidden[2] = 0;
        c.set();
        Decode(c.buffer, c.count);
        EXPECT_EQ(ObjSelect, c.obj) << c.what;
        EXPECT_EQ(ClusterSelect, c.group) << c.what;
    }

    // The object's group's parent is the super group picked.
    a->parentId = 1;
    ClustDrag = -1;
    g_dragObject = -1;
    Decode(Buffer({obj1}), 1);
    EXPECT_EQ(SclusterSelect, 1);
    EXPECT_EQ(g_prevObjSelect, 1);  // what the pick before found

    // While the context menu is open the previous pick stays.
    g_mouse.contextMenuOpen = 1;
    Decode(Buffer({obj2near}), 1);
    EXPECT_EQ(ObjSelect, 1);
    g_mouse.contextMenuOpen = 0;
}

TEST_F(Picking, PlotHitsWhileThePlotsAreOn)
{
    for (int k = 0; k < 4; ++k) plottest::Members(QString("G%1").arg(k), {2 * k, 2 * k + 1}, Vec3f(-60.0f * k, 0, 0));
    const std::vector<unsigned> b = Buffer({{{kPickPlot, 1, 1, 1}, 10}, {{kPickPlot, 3, 100}, 20}});
    Decode(b, 2);
    EXPECT_EQ(GraphSelect, -1);
    const plottest::ScopedPlot plot(0);
    ASSERT_EQ(plot.Plot().panels.size(), 4u);
    Decode(b, 2);
    EXPECT_EQ(GraphSelect, 3);  // the last plot hit
    EXPECT_EQ(plot.Plot().panels[1].overAxisHandle, -1);
    EXPECT_EQ(plot.Plot().panels[3].overAxisHandle, 0);
    EXPECT_EQ(ObjSelect, -1);

    // A point names its object.
    Decode(Buffer({{{kPickPlot, 2, 10, 5}, 10}}), 1);
    EXPECT_EQ(GraphSelect, 2);
    EXPECT_EQ(ObjSelect, 5);
    // Only what the record holds is read: a point hit cut before its value
    // takes nothing from the next record (whose name count is 3).
    Decode(Buffer({{{kPickPlot, 2, 10}, 10}, {{kPickPlot, 3, 100}, 20}}), 2);
    EXPECT_EQ(GraphSelect, 3);
    EXPECT_EQ(ObjSelect, -1);
}

TEST_F(Picking, OverflowAndMalformedBuffers)
{
    SirelMain window;
    ClusterClass* a = Boxed(false, Vec3f(0, 0, 0), 30, 30);
    Member(a, 0, 0);
    g_mouseWorld = Vec3f(-5, -5, 0);

    // Overflow: no object, but the group and the cell.
    std::vector<unsigned> b = Buffer({{{kPickObject, 0}, 1}});
    Decode(b, -1);
    EXPECT_EQ(window.StatusLabel(0)->text(), "Too many objects!");
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterSelect, 0);
    EXPECT_EQ(BoxSelected, 2);  // the top-right cell

    // A record whose name count runs past the buffer ends the walk; the
    // records before it count.  The buffer is exactly 512 entries long, so a
    // read past it is a read past the allocation.
    struct Case {
        const char* what;
        std::vector<unsigned> buffer;
        int count;
        int obj;
    };
    std::vector<unsigned> pastEnd = Buffer({{{kPickObject, 0}, 5}});
    pastEnd[5] = 600;  // the second record claims 600 names
    pastEnd[8] = kPickObject;
    std::vector<unsigned> lastEntries = Buffer({});
    lastEntries[507] = 3;  // the last record that starts inside claims names past the end
    std::vector<unsigned> tail(size_t(kPickBufferSize), 0);
    for (int i = 0; i < kPickBufferSize / 4; ++i) {
        tail[size_t(4 * i)] = 1;  // 128 records of one name each fill the buffer
        tail[size_t(4 * i + 3)] = 7;
    }
    const Case cases[] = {
        {"a name count past the buffer", pastEnd, 3, 0},
        {"a count past the records", Buffer({{{kPickObject, 0}, 5}}), 400, 0},
        {"a record header at the very end", lastEntries, 200, -1},
        {"records filling the buffer, more counted", tail, 1000, -1},
        {"a record without names", Buffer({{{}, 4}, {{kPickObject, 0}, 5}}), 2, 0},
    };
    for (const Case& c : cases) {
        Decode(c.buffer, c.count);
        EXPECT_EQ(ObjSelect, c.obj) << c.what;
        EXPECT_EQ(ClusterSelect, 0) << c.what;
    }
}

TEST_F(Picking, MinimapAndPadUnderTheHeldButton)
{
    PortLivePointersSet(nullptr);
    int* r = g_minimapRectPtr;
    r[0] = 10;
    r[1] = 20;
    r[2] = 80;
    r[3] = 40;
    const Hit minimap{{kPickMinimap, 1}, 0};
    struct Case {
        const char* what;
        Box3f box;
        int mx, my;
        float x, y;  // the centre expected
    };
    // Wide box 100 x 20 (wider than 2:1): m = 52, o = 26; tall box 20 x 100:
    // o = 52, m = 104.
    const Case cases[] = {
        {"wide box, minimap centre", Box3f(0, 0, 0, 100, 20, 0), 50, 40, 50, 10},
        {"wide box, minimap corner", Box3f(0, 0, 0, 100, 20, 0), 10, 20, 50 - 52, 10 - 26},
        {"tall box, right edge", Box3f(-10, 0, 0, 10, 100, 0), 90, 30, 104.0f * 2 * 80 / 80 + 0 - 104, (10.0f * 2 * 52 / 40) + 50 - 52},
    };
    for (const Case& c : cases) {
        cameratest::TopDown(0, 0, 200);
        g_sceneBounds = c.box;
        g_sceneBoundsValid = true;
        g_mouse.x = c.mx;
        g_mouse.y = c.my;
        g_mouse.leftDown = 1;
        g_mouse.shift = 0;
        ObjSelect = 5;
        Decode(Buffer({minimap, {{kPickObject, 1}, 0}}), 2);
        EXPECT_EQ(g_minimapHover, 1) << c.what;
        EXPECT_EQ(ObjSelect, -1) << c.what;  // the pick ends at the minimap
        EXPECT_NEAR(g_camera.center.x, c.x, 1e-3) << c.what;
        EXPECT_NEAR(g_camera.center.y, c.y, 1e-3) << c.what;
    }

    // With Shift, or with no scene box, the camera stays.
    const struct {
        const char* what;
        bool shift;
        bool emptyScene;
    } still[] = {{"Shift held", true, false}, {"empty scene box", false, true}};
    for (const auto& s : still) {
        cameratest::TopDown(3, 4, 200);
        ClusterDeleteAll();
        g_sceneBoundsValid = !s.emptyScene;
        g_sceneBounds = Box3f(0, 0, 0, 100, 20, 0);
        g_mouse.shift = s.shift;
        Decode(Buffer({minimap}), 1);
        EXPECT_EQ(g_camera.center.x, 3) << s.what;
        EXPECT_EQ(g_camera.center.y, 4) << s.what;
        EXPECT_TRUE(cameratest::CameraFinite(g_camera)) << s.what;
    }

    // The pad pans by the mouse offset from the pad's centre.
    int* p = g_padRectPtr;
    p[0] = 200;
    p[1] = 150;
    p[2] = 60;
    p[3] = 120;
    g_mouse.shift = 0;
    g_mouse.x = 230;
    g_mouse.y = 100;
    g_frameMs = 17;
    cameratest::TopDown(0, 0, 200);
    CameraPadMove(230 - 200, 100 + 60 - 150);
    const Vec3f expected = g_camera.eye;
    cameratest::TopDown(0, 0, 200);
    Decode(Buffer({{{kPickPad, 1}, 0}, {{kPickObject, 1}, 0}}), 2);
    EXPECT_EQ(g_padHover, 1);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_NEAR(g_camera.eye.x, expected.x, 1e-4);
    EXPECT_NEAR(g_camera.eye.y, expected.y, 1e-4);
    EXPECT_NE(g_camera.eye.x, 0);
}

TEST_F(Picking, FlatOverviewPick)
{
    // 5 groups with members on a 4:3 viewport: 3 columns, 2 rows of cells
    // (120 - 20) / 3 wide and (90 - 20) / 2 high inside the 10-pixel margins.
    g_baseGroupingShown = 1;
    for (int k = 0; k < 6; ++k) {
        ClusterClass* g = Boxed(false, Vec3f(float(k) * 50, 0, 0), 10, 10);
        if (k == 2) g->memberCount = 0;  // not listed
    }
    g_clusterFirstObject = {0, 1, 2, 3, 4, 5};
    g_viewport[0] = 0;
    g_viewport[1] = 0;
    g_viewport[2] = 120;
    g_viewport[3] = 90;
    g_camera.aspect = 120.0f / 90.0f;
    const std::vector<ClusterClass*> listed = OverviewGroups();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[2]->id, 3);

    struct Case {
        const char* what;
        int mx, my;
        int cell, drop, obj;
    };
    const Case cases[] = {
        {"column 1, row 1: the fifth listed group", 10 + 33 + 5, 10 + 35 + 5, 4, 5, 5},
        {"column 0, row 0", 12, 12, 0, 0, 0},
        {"the sixth cell is empty", 10 + 66 + 5, 10 + 35 + 5, -1, -1, -1},
        {"left margin", 5, 20, -1, -1, -1},
        {"bottom margin", 20, 5, -1, -1, -1},
        {"right of the last column", 115, 20, -1, -1, -1},
        {"above the last row", 20, 85, -1, -1, -1},
    };
    for (const Case& c : cases) {
        g_mouse.x = c.mx;
        g_mouse.y = c.my;
        ObjSelect = ClusterSelect = 9;
        EXPECT_EQ(PickFlat(), c.cell) << c.what;
        EXPECT_EQ(ClusterDrop, c.drop) << c.what;
        EXPECT_EQ(ObjSelect, c.obj) << c.what;
        EXPECT_EQ(ClusterSelect, -1) << c.what;
    }

    // No group listed: nothing, and no division by zero.
    ClusterDeleteAll();
    g_homeClusterCount = 0;
    g_mouse.x = g_mouse.y = 20;
    EXPECT_EQ(PickFlat(), -1);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterDrop, -1);
}

}  // namespace
