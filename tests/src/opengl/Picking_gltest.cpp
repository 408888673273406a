// The pick under Xvfb: a known camera over one group of three objects, the
// mouse put on each object's projected pixel, on the group's empty cell and
// outside; selection mode is real on Mesa.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include "Cluster/ClusterPlacement.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/PortDrawing.h"
#include "support/GlTestSupport.h"
#include "src/opengl/PickFixture.h"

using namespace clustertest;
using namespace picktest;

namespace {

constexpr int kW = 160, kH = 120;

class PickingGl : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        ASSERT_TRUE(m_gl.Created());
        ASSERT_TRUE(m_gl.Current());
        Start(3);
        g_dOptions = DOptions();
        g_dOptions.showMiniMap = false;
        g_dOptions.showPad = false;
        g_currentObject = -1;
        // A 2 x 2 grid holding three objects: the fourth cell is empty.
        m_group = NewGroup(false, "G");
        for (int k = 0; k < 3; ++k) {
            m_group->AddObject(k, false, false, -1);
            g_objGroup[k] = m_group->id;
        }
        m_group->SetGrid(3, 2);
        m_group->Place(Vec3f(10, 10, 0), false, false);
        cameratest::TopDown(0, 0, 200, kW, kH);
        m_view = std::make_unique<PortClass>(g_objCount, 0, 0, kW, kH, nullptr);
        g_port = m_view.get();
        GLStateReset();
    }
    void TearDown() override
    {
        g_port = nullptr;
        m_view.reset();
        EXPECT_EQ(m_gl.Error(), 0u);
        clustertest::Test::TearDown();
    }
    // The frame's work up to the pick, with the mouse at (x, y).
    void PickAt(int x, int y)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        g_camera.viewChanged = 1;
        ExtractFrustum(g_camera.projection, g_camera.modelview);
        WorldUpdate(1);
        PickObjects();
    }
    QPoint Pixel(const Vec3f& p) const
    {
        Vec3f w;
        ProjectPoint(p, g_camera.modelview, g_camera.projection, g_viewport, w);
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    }

    cameratest::SavedSceneState m_scene;
    SavedPickState m_pick;
    GlTestContext m_gl{kW, kH};
    std::unique_ptr<PortClass> m_view;
    ClusterClass* m_group = nullptr;
};

TEST_F(PickingGl, ObjectGroupAndCellUnderTheMouse)
{
    for (int k = 0; k < 3; ++k) {
        const Box3f cell = m_group->ObjectBox(k);
        ASSERT_FALSE(cell.IsEmpty());
        const QPoint p = Pixel(Vec3f((cell.minX + cell.maxX) / 2, (cell.minY + cell.maxY) / 2, 0));
        PickAt(p.x(), p.y());
        EXPECT_EQ(ObjSelect, k) << p.x() << "," << p.y();
        EXPECT_EQ(ClusterSelect, m_group->id) << k;
        EXPECT_EQ(BoxSelected, m_group->SlotOfObject(k)) << k;
        EXPECT_EQ(ClusterDrop, m_group->id) << k;
    }

    // The empty fourth cell: no object, the group and the cell.
    const Slot& s = m_group->slotRects[3];
    const Vec3f at = m_group->position;
    const QPoint empty = Pixel(Vec3f(at.x + (s.x0 + s.x1) / 2, at.y + (s.y0 + s.y1) / 2, 0));
    PickAt(empty.x(), empty.y());
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterSelect, m_group->id);
    EXPECT_EQ(BoxSelected, 3);

    // Outside the group: nothing.
    const QPoint outside = Pixel(Vec3f(at.x + 30, at.y + 30, 0));
    PickAt(outside.x(), outside.y());
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterSelect, -1);
    EXPECT_EQ(ClusterDrop, -1);
    EXPECT_EQ(BoxSelected, -1);
}

TEST_F(PickingGl, ScreenAidsAreHitBeforeTheWorld)
{
    // The preview box over an object picks the current object.
    const Box3f cell = m_group->ObjectBox(0);
    const QPoint p = Pixel(Vec3f((cell.minX + cell.maxX) / 2, (cell.minY + cell.maxY) / 2, 0));
    g_currentObject = 2;
    g_previewRect[0] = p.x() - 5;
    g_previewRect[1] = p.y() - 5;
    g_previewRect[2] = g_previewRect[3] = 10;
    PickAt(p.x(), p.y());
    EXPECT_EQ(ObjSelect, 2);

    // The minimap rectangle: hovered, nothing else picked.
    g_currentObject = -1;
    g_dOptions.showMiniMap = true;
    int* r = g_minimapRectPtr;
    r[0] = p.x() - 5;
    r[1] = p.y() - 5;
    r[2] = r[3] = 10;
    PickAt(p.x(), p.y());
    EXPECT_EQ(g_minimapHover, 1);
    EXPECT_EQ(ObjSelect, -1);
    r[0] += 40;
    PickAt(p.x(), p.y());
    EXPECT_EQ(g_minimapHover, 0);
    EXPECT_EQ(ObjSelect, 0);
}

}  // namespace
