// The scene's own event path under Xvfb: a mouse move reaches the input
// handlers, the next frame picks what lies under the mouse, and a click
// there acts on what that pick found; a group follows the mouse only once
// the press has become a drag.
#include "src/GLDrawer/SceneGlFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>

#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "src/opengl/PickFixture.h"

using namespace scenetest;

namespace {

using SceneInputGl = SceneGl;

void Send(GLDrawer* scene, QEvent::Type type, Qt::MouseButton button, const QPoint& glPixel,
          Qt::MouseButtons held = Qt::NoButton)
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(QPointF(glPixel.x(), kHeight - glPixel.y()));
    e.setButton(button);
    e.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::MouseButtons(button) : held);
    // As the view sends it: the scene's items have not taken it yet.
    e.setAccepted(false);
    QCoreApplication::sendEvent(scene, &e);
}

// The pixel where the world point lands.
QPoint PixelOf(const Vec3f& world)
{
    Vec3f w;
    ProjectPoint(world, g_camera.modelview, g_camera.projection, g_viewport, w);
    return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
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
    const QPoint pixel = PixelOf(Vec3f((cell.minX + cell.maxX) / 2, (cell.minY + cell.maxY) / 2, 0));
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

// A press on a group's free cell, let go within the platform's drag distance
// while frames are drawn, is a click: the group stays exactly where it was
// and its neighbour, touching it (which a drop pushes aside), stays too;
// nothing is journalled, no undo step is made.  Held on to the drag distance
// and beyond, the group follows the mouse and its drop is one undo step,
// which Ctrl+Z takes back whole.
TEST_F(SceneInputGl, AClickOnAGroupMovesNothingADragIsOneStep)
{
    const picktest::SavedPickState pick;
    // A: three objects in a 2 x 2 grid, its bottom right cell free; B
    // touches its right edge.
    ClusterClass* a = clustertest::NewGroup(false, "A");
    ClusterClass* b = clustertest::NewGroup(false, "B");
    for (int k = 0; k < 4; ++k) {
        ClusterClass* g = k < 3 ? a : b;
        g->AddObject(k, false, false, -1);
        g_objGroup[k] = g->id;
    }
    a->Place(Vec3f(0, 0, 0), false, false);
    b->Place(Vec3f(b->contentBox.Width(), 0, 0), false, false);
    cameratest::TopDown(-5, -10, 60, kWidth, kHeight);
    g_camera.fitRequest = 0;  // a fit's flight would move the plane under the mouse
    m_drawer->m_ports.front()->camera = g_camera;
    m_drawer->DrawScene(true);

    const QPoint freeCell = PixelOf(Vec3f(a->slotArea.maxX - 5, a->slotArea.minY + 5, 0));
    Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, freeCell);
    m_drawer->DrawScene(true);
    ASSERT_EQ(ClusterSelect, a->id);
    ASSERT_EQ(ObjSelect, -1);
    const Vec3f startA = a->position, startB = b->position;
    const Vec3f pressWorld = g_mouseWorld;

    const int distance = QApplication::startDragDistance();
    for (const int wiggle : {0, distance - 1}) {
        clustertest::Mark();
        Send(m_drawer, QEvent::GraphicsSceneMousePress, Qt::LeftButton, freeCell);
        ASSERT_EQ(ClustDrag, a->id) << wiggle;
        m_drawer->DrawScene(true);
        Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, freeCell + QPoint(wiggle, 0), Qt::LeftButton);
        m_drawer->DrawScene(true);
        m_drawer->DrawScene(true);
        Send(m_drawer, QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, freeCell + QPoint(wiggle, 0));
        m_drawer->DrawScene(true);
        EXPECT_EQ(ClustDrag, -1) << wiggle;
        EXPECT_EQ(a->position, startA) << wiggle;
        EXPECT_EQ(b->position, startB) << wiggle;
        EXPECT_FALSE(b->animating) << wiggle;
        EXPECT_TRUE(clustertest::Records().isEmpty())
            << wiggle << ": " << clustertest::Records().join(" | ").toStdString();
        EXPECT_TRUE(clustertest::UndoEntries().isEmpty())
            << wiggle << ": " << clustertest::UndoEntries().join(" | ").toStdString();
        Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, freeCell);
        m_drawer->DrawScene(true);
    }

    // The drag distance itself makes a drag.
    clustertest::Mark();
    Send(m_drawer, QEvent::GraphicsSceneMousePress, Qt::LeftButton, freeCell);
    Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, freeCell + QPoint(distance, 0), Qt::LeftButton);
    m_drawer->DrawScene(true);
    EXPECT_GT(a->position.x, startA.x);
    const QPoint dropped = freeCell + QPoint(distance + 12, -6);
    Send(m_drawer, QEvent::GraphicsSceneMouseMove, Qt::NoButton, dropped, Qt::LeftButton);
    m_drawer->DrawScene(true);
    const Vec3f moved = g_mouseWorld - pressWorld;
    Send(m_drawer, QEvent::GraphicsSceneMouseRelease, Qt::LeftButton, dropped);
    EXPECT_EQ(ClustDrag, -1);
    EXPECT_NEAR(a->position.x, startA.x + moved.x, 1e-3);
    EXPECT_NEAR(a->position.y, startA.y + moved.y, 1e-3);
    EXPECT_EQ(a->position.z, startA.z);
    EXPECT_TRUE(b->animating);
    const QStringList steps = clustertest::UndoEntries();
    ASSERT_EQ(steps.size(), 1) << steps.join(" | ").toStdString();
    EXPECT_TRUE(steps[0].startsWith("move group[")) << steps[0].toStdString();
    EXPECT_TRUE(clustertest::Records().join(" ").startsWith("CLUSTER_MOVE \\A "));

    UndoGroupUndo();
    EXPECT_EQ(a->position, startA);
    EXPECT_EQ(b->position, startB);
    EXPECT_FALSE(b->animating);
}
