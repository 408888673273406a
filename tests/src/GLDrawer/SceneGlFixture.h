// A scene on the GL test fixture: one GLDrawer drawing into the hosted
// widget's framebuffer, a small object table with a grouping, and readers of
// the drawn pixels.  Qt's GL headers come after GLEW's here.
#pragma once

#include <GL/glew.h>

#include <memory>

#include <QGLWidget>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/GlTestSupport.h"
#include "tomove/PortClass.h"

namespace scenetest {

constexpr int kWidth = 160, kHeight = 120;

inline GlRgba Rgba(float r, float g, float b, float a = 1)
{
    const auto c = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {c(r), c(g), c(b), c(a)};
}

// Within one step of each channel (rounding of the GL pipeline).
inline bool Near(const GlRgba& a, const GlRgba& b, int tolerance = 2)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline void SetColour(float* rgba, float r, float g, float b)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = 1;
}

// The content the world pass draws in the tests (in place of its first
// pass): a red square in the middle of the current viewport, counted per call.
inline int& WorldCalls()
{
    static int calls = 0;
    return calls;
}

inline void DrawRedMarker()
{
    ++WorldCalls();
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    GLStateDisable(GL_TEXTURE_2D);
    GLStateDisable(GL_BLEND);
    GLStateDisable(GL_DEPTH_TEST);
    GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLBegin2D();
    glColor3f(1, 0, 0);
    glRectf(float(vp[2]) * 0.4f, float(vp[3]) * 0.4f, float(vp[2]) * 0.6f, float(vp[3]) * 0.6f);
    GLEnd2D();
}

class SceneGl : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        clustertest::Start(4);
        m_gl = std::make_unique<GlTestContext>(m_widget, kWidth, kHeight);
        ASSERT_TRUE(m_gl->Created());
        ASSERT_TRUE(m_gl->Current());
        g_dOptions = DOptions();
        g_dOptions.alwaysRefresh = false;
        g_dOptions.contextHelpOn = false;
        SetColour(g_dOptions.backColor, 0.2f, 0.4f, 0.6f);
        g_opt.groupSlider = false;
        g_needRedraw = false;
        g_popupOpen = 0;
        g_singleViewReady = 0;
        g_setReady = 1;
        g_mouse = MouseState();
        ObjSelect = -1;
        CameraStartValues();
        m_drawer = new GLDrawer(&m_widget, &m_view, nullptr);
        m_view.m_scene = m_drawer;
        m_drawer->m_sceneViewport[2] = kWidth;
        m_drawer->m_sceneViewport[3] = kHeight;
        m_drawer->m_ports.front()->SetRect(0, 0, kWidth, kHeight);
        // No fit of the first view: its flight would keep the frames coming.
        m_drawer->m_ports.front()->camera.fitRequest = g_camera.fitRequest = 0;
        WorldCalls() = 0;
        g_worldPasses.front().draw = [](int, PortClass*) { DrawRedMarker(); };
        m_gl->Clear(0, 0, 0, 0);
    }
    void TearDown() override
    {
        g_worldPasses = WorldPassesDefault();
        m_view.m_scene = nullptr;
        delete m_drawer;
        m_drawer = nullptr;
        m_gl.reset();
        clustertest::Test::TearDown();
    }

    // A second view at (x, y, w, h) with its own background colour.
    PortClass* AddView(int x, int y, int w, int h, float r, float g, float b)
    {
        auto* view = new PortClass(g_objCount, x, y, w, h, m_drawer);
        SetColour(view->backgroundColor, r, g, b);
        m_drawer->m_ports.push_back(view);
        m_drawer->m_drawOrder.append(int(m_drawer->m_ports.size()) - 1);
        return view;
    }

    GlRgba Pixel(int x, int y) const { return m_gl->Pixel(x, y); }

    cameratest::SavedSceneState m_saved;
    QGLWidget m_widget;
    GraphicsView m_view;
    std::unique_ptr<GlTestContext> m_gl;
    GLDrawer* m_drawer = nullptr;
};

}  // namespace scenetest
