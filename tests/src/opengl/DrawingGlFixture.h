// Drawing tests of groups and objects under Xvfb: a top-down camera over a
// small framebuffer, the scene's pictures as its textures (the scene host
// loads them the same way: flipped, RGBA), the program state put back and
// readers of window points and pixels.  GLEW's header comes first here.
#pragma once

#include <GL/glew.h>

#include <QGLWidget>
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

// The picture's texels as the scene's textures hold them (row 0 at the bottom).
inline QImage ScenePicture(const char* path)
{
    SceneResourcesInit();
    return QGLWidget::convertToGLFormat(QImage(QString::fromLatin1(path)));
}

// One scene texture made from a compiled-in picture, linear, repeated.
inline unsigned LoadPicture(const char* path)
{
    const QImage image = ScenePicture(path);
    if (image.isNull()) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    return id;
}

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
        const struct {
            unsigned* id;
            const char* path;
        } pictures[] = {
            {&g_texCloud, ":/SirelMain/0Data/CloudTexture.png"},
            {&g_texMask, ":/SirelMain/0Data/MaskTexture.png"},
            {&g_texGradient, ":/SirelMain/0Data/gradient.png"},
            {&g_texUndefined, ":/SirelMain/0Data/Undefined.png"},
            {&g_texFrame, ":/SirelMain/0Data/cadre3.png"},
            {&g_texBoxCluster, ":/SirelMain/0Data/bigsBW/boxcluster.png"},
            {&g_texBoxMol, ":/SirelMain/0Data/bigsBW/boxmol.png"},
            {&g_texBoxHandle, ":/SirelMain/0Data/bigsBW/boxhandle.png"},
        };
        for (const auto& p : pictures) {
            *p.id = LoadPicture(p.path);
            ASSERT_NE(*p.id, 0u) << p.path;
            m_textures.push_back(p.id);
        }
    }
    void TearDown() override
    {
        for (unsigned* id : m_textures) {
            const GLuint name = *id;
            glDeleteTextures(1, &name);
            *id = 0;
        }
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
        glViewport(0, 0, kW, kH);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(g_camera.projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(g_camera.modelview.m);
        ExtractFrustum(g_camera.projection, g_camera.modelview);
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
    // Lit pixels inside and outside a window rectangle.
    std::pair<int, int> LitInOut(const QRect& r) const
    {
        int in = 0, out = 0;
        const std::vector<GlRgba> all = m_gl.ReadAll();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const GlRgba& p = all[size_t(y * kW + x)];
                if (p.r + p.g + p.b == 0) continue;
                (r.contains(x, y) ? in : out) += 1;
            }
        return {in, out};
    }

    cameratest::SavedSceneState m_saved;
    GlTestContext m_gl{kW, kH};
    std::vector<unsigned*> m_textures;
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
