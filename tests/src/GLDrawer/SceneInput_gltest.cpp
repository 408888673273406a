// The scene's own event path under Xvfb: a mouse move reaches the input
// handlers, the next frame picks what lies under the mouse, and a click
// there acts on what that pick found.
#include "src/GLDrawer/SceneGlFixture.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "src/opengl/PickFixture.h"

using namespace scenetest;

namespace {

using SceneInputGl = SceneGl;

void Send(GLDrawer* scene, QEvent::Type type, Qt::MouseButton button, const QPoint& glPixel)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(QPointF(glPixel.x(), kHeight - glPixel.y()));
    e.setButton(button);
    e.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::MouseButtons(button) : Qt::NoButton);
    QCoreApplication::sendEvent(scene, &e);
}

}  // namespace

TEST_F(SceneInputGl, AClickActsOnWhatTheFramesPickFound)
{
    const picktest::SavedPickState pick;
    ClusterClass* g = clustertest::NewGroup(false, "G");
    for (int k = 0; k < 3; ++k) {
        g->AddObject(k, false, false, -1);
        g_objGroup[k] = g->id;
    }
    g->Place(Vec3f(15, 5, 0), false, false);
    cameratest::TopDown(0, 0, 60, kWidth, kHeight);
    m_drawer->m_ports.front()->camera = g_camera;
    g_needRedraw = true;
    m_drawer->DrawScene(false);

    const Box3f cell = g->ObjectBox(1);
    Vec3f w;
    ProjectPoint(Vec3f((cell.minX + cell.maxX) / 2, (cell.minY + cell.maxY) / 2, 0), g_camera.modelview,
                 g_camera.projection, g_viewport, w);
    const QPoint pixel(int(std::lround(w.x)), int(std::lround(w.y)));
    Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, pixel);
    EXPECT_EQ(g_mouse.x, pixel.x());
    EXPECT_EQ(g_mouse.y, pixel.y());
    ASSERT_TRUE(g_needRedraw);
    m_drawer->DrawScene(false);
    ASSERT_EQ(ObjSelect, 1);
    EXPECT_EQ(ClusterSelect, g->id);

    g_currentObject = -1;
    Send(m_drawer, QEvent::GraphicsSceneMousePress, Qt::LeftButton, pixel);
    Send(m_drawer, QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, pixel);
    EXPECT_EQ(g_currentObject, 1);

    // Away from the group the next frame finds nothing, and a click clears
    // the current object.
    const QPoint away(5, 5);
    Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, away);
    m_drawer->DrawScene(false);
    EXPECT_EQ(ObjSelect, -1);
    EXPECT_EQ(ClusterSelect, -1);
    Send(m_drawer, QEvent::GraphicsSceneMousePress, Qt::LeftButton, away);
    Send(m_drawer, QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, away);
    EXPECT_EQ(g_currentObject, -1);
}
