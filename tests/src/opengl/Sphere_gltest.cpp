// The sphere and the arrow under GL: the pixels of a lit sphere, the same
// pixels from a display list, and the arrow's vertices in feedback mode.
#include <GL/glew.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "opengl/Sphere.h"
#include "support/GlTestSupport.h"

namespace {

constexpr int kSize = 128;

class SphereGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        BuildUVSphereBuffers();
        BuildGeodesicSphere();
        // One unit per pixel, the origin in the middle of the window.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kSize / 2, kSize / 2, -kSize / 2, kSize / 2, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);  // from +z, white; the default material is grey 0.8
        gl.Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(gl.Error(), unsigned(GL_NO_ERROR));
        // The buffers die with the context.
        g_sphereMesh.normalBuffer = 0;
        g_sphereMesh.uvPositionBuffer = 0;
    }
    GlTestContext gl{kSize, kSize};
};

}  // namespace

TEST_F(SphereGl, LitSphereCoversItsProjectedDisc)
{
    const float radius = 40, cx = 10, cy = -5;
    DrawSphere(radius, cx, cy, 0);
    const std::vector<GlRgba> px = gl.ReadAll();
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(x + 0.5f - kSize / 2 - cx, y + 0.5f - kSize / 2 - cy);
            const bool lit = px[size_t(y) * kSize + x].r > 0;
            if ((d < radius - 1 && !lit) || (d > radius + 1 && lit)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Lit by the normals: full diffuse plus ambient facing the light, dim at the rim.
    const GlRgba centre = gl.Pixel(int(kSize / 2 + cx), int(kSize / 2 + cy));
    EXPECT_NEAR(centre.r, 0.84 * 255, 4);
    EXPECT_LT(gl.Pixel(int(kSize / 2 + cx + radius - 2), int(kSize / 2 + cy)).r, 0.5 * 255);
    // The modelview is untouched and the client arrays are off again.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
}

TEST_F(SphereGl, DisplayListKeepsTheSpheresNormals)
{
    DrawSphere(30, -12, 8, 0);
    const std::vector<GlRgba> direct = gl.ReadAll();
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    DrawSphere(30, -12, 8, 0);
    glEndList();
    // Spoil the normal buffer: the list took its normals when compiled.
    const std::vector<float> zeros(g_sphereMesh.vertices.size() * 3, 0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, g_sphereMesh.normalBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(zeros.size() * sizeof(float)), zeros.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.Clear();
    glCallList(list);
    EXPECT_TRUE(gl.ReadAll() == direct);
    glDeleteLists(list, 1);
}

TEST_F(SphereGl, RadiusZeroLightsNothing)
{
    DrawSphere(0, 5, 5, 0);
    EXPECT_EQ(gl.LitCount(), 0);
}

TEST_F(SphereGl, ArrowVerticesFollowTheDirection)
{
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    const float colour[4] = {1, 1, 0, 1};
    // Feedback vertices back in object coordinates.
    const auto capture = [&](const Vec3f& position, const Vec3f& direction, float length) {
        std::vector<GLfloat> buffer(4096);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        DrawArrow(position, direction, colour, length);
        const GLint n = glRenderMode(GL_RENDER);
        std::vector<Vec3f> points;
        const auto vertex = [&](GLint i) {
            return Vec3f(buffer[size_t(i)] / kSize * 40 - 20, buffer[size_t(i) + 1] / kSize * 40 - 20,
                         -20 * (2 * buffer[size_t(i) + 2] - 1));
        };
        for (GLint i = 0; i < n;) {
            const GLint token = GLint(buffer[size_t(i++)]);
            const GLint count = token == GL_POLYGON_TOKEN ? GLint(buffer[size_t(i++)]) : 2;
            for (GLint k = 0; k < count; ++k, i += 3) points.push_back(vertex(i));
        }
        return points;
    };
    const auto contains = [](const std::vector<Vec3f>& points, const Vec3f& p) {
        for (const Vec3f& q : points)
            if ((q - p).Length() < 1e-3f) return true;
        return false;
    };

    const std::vector<Vec3f> alongX = capture(Vec3f(0, 0, 0), Vec3f(1, 0, 0), 10);
    ASSERT_EQ(alongX.size(), 4u * 2 + 3u);  // the shaft's four edges, the head
    for (const Vec3f& p : {Vec3f(10, 0, 0), Vec3f(8, -0.225f, 0), Vec3f(8, 0.225f, 0), Vec3f(0, 0.125f, 0),
                           Vec3f(8, -0.125f, 0)})
        EXPECT_TRUE(contains(alongX, p)) << p.x << " " << p.y << " " << p.z;

    const std::vector<Vec3f> alongZ = capture(Vec3f(1, 2, 3), Vec3f(0, 0, 1), 10);
    ASSERT_FALSE(alongZ.empty());
    EXPECT_TRUE(contains(alongZ, Vec3f(1, 2, 13)));
    for (const Vec3f& p : alongZ) EXPECT_NEAR(p.y, 2, 1e-4);  // in the plane y = 2, parallel to xz
}
