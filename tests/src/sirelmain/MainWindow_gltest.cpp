// The main window with its scene view under Xvfb: the view made by
// CreateGLView and keys of the Hidden menu's commands.
#include <GL/glew.h>

#include <QAction>
#include <QApplication>
#include <QGLWidget>
#include <QLabel>
#include <QScopedPointer>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "opengl/Particles.h"
#include "Preferences/Options.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/TestSupport.h"

TEST(MainWindowGl, SceneViewWaitsHiddenBelowTheStartPage)
{
    QScopedPointer<SirelMain> window(new SirelMain);
    ModalScript::ClearShown();
    window->CreateGLView();
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());  // Mesa gives a recent enough OpenGL
    ASSERT_NE(window->view, nullptr);
    ASSERT_NE(window->scene, nullptr);
    EXPECT_EQ(window->view->m_scene, window->scene);
    EXPECT_GE(window->Form().verticalLayout->indexOf(window->view), 0);
    EXPECT_TRUE(window->view->isHidden());
    EXPECT_FALSE(window->Form().Startlabel->isHidden());
    // The particle textures are loaded into the scene's context.
    window->scene->m_glWidget->makeCurrent();
    for (unsigned texture : g_particleTextures) EXPECT_TRUE(texture != 0 && glIsTexture(texture)) << texture;
}

TEST(MainWindowGl, KeysOfTheHiddenMenuReachTheirCommands)
{
    QScopedPointer<SirelMain> window(new SirelMain);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    // Xvfb has no window manager to activate it.
    QApplication::setActiveWindow(window.data());
    ASSERT_EQ(QApplication::activeWindow(), window.data());
    g_needRedraw = false;
    g_currentObject = -1;
    QTest::keyClick(window.data(), Qt::Key_Right);  // Next object: no set, nothing to step to
    EXPECT_TRUE(g_needRedraw);
    EXPECT_EQ(g_currentObject, -1);
    // Next group: from group 0 to group 1 by id.
    ClusterNew(false, false, false);
    ClusterNew(false, false, false);
    const bool indexOrder = g_opt.indexOrder;
    g_opt.indexOrder = false;
    g_curObjGroup = 0;
    QTest::keyClick(window.data(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(g_curObjGroup, 1);
    g_opt.indexOrder = indexOrder;
    g_curObjGroup = -1;
}
