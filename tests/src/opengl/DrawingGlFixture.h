// Drawing tests of groups and objects under Xvfb: a top-down camera over a
// small framebuffer, the scene's pictures as its textures (the scene host
// loads them the same way: flipped, RGBA), the program state put back and
// readers of window points and pixels.  GLEW's header comes first here.
#pragma once

#include <GL/glew.h>

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include "GLDrawer/GLDrawer.h"
#include "opengl/GLStartup.h"
#include "opengl/GLStateCache.h"
#include "opengl/PortDrawing.h"
#include "opengl/TextRenderer.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/FontTestSupport.h"
#include "support/GlTestSupport.h"

namespace drawtest {

constexpr int kW = 160, kH = 120;

// The colour channels of a texel as 0..1 floats, alpha included.
struct Texel {
    float r, g, b, a;
};
inline Texel TexelAt(const QImage& picture, float u, float v)
{
    const QRgb p = picture.pixel(std::clamp(int(u * picture.width()), 0, picture.width() - 1),
                                 std::clamp(int(v * picture.height()), 0, picture.height() - 1));
    // convertToGLFormat leaves the bytes in RGBA order: QRgb's red is blue here.
    return {qBlue(p) / 255.0f, qGreen(p) / 255.0f, qRed(p) / 255.0f, qAlpha(p) / 255.0f};
}

// The camera's matrices loaded over a w x h viewport, and its frustum.
inline void LoadCamera(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(g_camera.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(g_camera.modelview.m);
    ExtractFrustum(g_camera.projection, g_camera.modelview);
}

class Test : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        ASSERT_TRUE(m_gl.Created());
        ASSERT_TRUE(m_gl.Current());
        g_dOptions = DOptions();
        g_colorMode = true;
        g_dragObject = -1;
        g_currentObject = -1;
        ASSERT_TRUE(GlLoadSceneTextures());
    }
    void TearDown() override
    {
        GlFreeSceneTextures();
        if (m_font) {
            delete g_fontLarge;
            g_fontLarge = m_savedFont;
        }
        EXPECT_EQ(m_gl.Error(), 0u);
        clustertest::Test::TearDown();
    }

    // The scene's large font for the test (the start-up's, from the test font file).
    void UseFont()
    {
        if (m_font) return;
        m_savedFont = g_fontLarge;
        g_fontLarge = new OGLFT::FastTexture(kTestFontFile, false, false, false, 32.0f, 100);
        m_font = true;
        ASSERT_TRUE(g_fontLarge->Drawable());
    }

    // A top-down camera over (x, y) at height z, its matrices loaded, a
    // black framebuffer and the frame's GL state.
    void Look(float x, float y, float z)
    {
        cameratest::TopDown(x, y, z, kW, kH);
        LoadCamera(kW, kH);
        Clear();
    }
    void Clear()
    {
        m_gl.Clear();
        GLStateReset();
    }
    static QPoint Window(const Vec3f& p)
    {
        Vec3f w;
        ProjectPoint(p, g_camera.modelview, g_camera.projection, g_viewport, w);
        return QPoint(int(std::floor(w.x)), int(std::floor(w.y)));
    }
    // The window rectangle of a world box (y counted from the bottom).
    static QRect WindowBox(const Box3f& b)
    {
        const QPoint p = Window(Vec3f(b.minX, b.minY, b.minZ)), q = Window(Vec3f(b.maxX, b.maxY, b.minZ));
        return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                     QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
    }
    GlRgba At(const Vec3f& p) const
    {
        const QPoint w = Window(p);
        return m_gl.Pixel(w.x(), w.y());
    }
    std::pair<int, int> LitInOut(const QRect& r) const { return m_gl.LitInOut(r); }

    cameratest::SavedSceneState m_saved;
    GlTestContext m_gl{kW, kH};
    bool m_font = false;
    OGLFT::FastTexture* m_savedFont = nullptr;
};

inline void SetColour(float* rgba, float r, float g, float b)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = 1;
}

inline GlRgba Rgb(float r, float g, float b)
{
    const auto c = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {c(r), c(g), c(b), 255};
}

inline bool Near(const GlRgba& a, const GlRgba& b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace drawtest

inline std::ostream& operator<<(std::ostream& os, const GlRgba& p)
{
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
