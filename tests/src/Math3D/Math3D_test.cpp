// Matrices, projection, frustum, frames, quaternions and random helpers.
// libGLU's gluProject/gluUnProject (pure functions, no context needed) and the
// documented GLU formulas computed in double serve as the reference.
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Math3D/Math3D.h"
#include "platform/Platform.h"

namespace {

// Reference matrix in double, column-major like Mat4f.
struct Mat4d {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Mat4d Mul(const Mat4d& a, const Mat4d& b)
{
    Mat4d r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    return r;
}

Mat4d ToDouble(const Mat4f& a)
{
    Mat4d r;
    for (int i = 0; i < 16; ++i) r.m[i] = a.m[i];
    return r;
}

// gluPerspective's matrix.
Mat4d GluPerspective(double fovy, double aspect, double zNear, double zFar)
{
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    Mat4d r;
    for (double& e : r.m) e = 0;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1;
    r.m[14] = 2 * zFar * zNear / (zNear - zFar);
    return r;
}

// gluLookAt's matrix.
Mat4d GluLookAt(const double eye[3], const double center[3], const double up[3])
{
    double f[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
    double n = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= n;
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    n = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) v /= n;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Mat4d r;
    for (int i = 0; i < 3; ++i) {
        r.m[4 * i] = s[i];
        r.m[4 * i + 1] = u[i];
        r.m[4 * i + 2] = -f[i];
    }
    Mat4d t;
    t.m[12] = -eye[0];
    t.m[13] = -eye[1];
    t.m[14] = -eye[2];
    return Mul(r, t);
}

// glOrtho's matrix.
Mat4d GlOrtho(double l, double r, double b, double t, double n, double f)
{
    Mat4d m;
    for (double& e : m.m) e = 0;
    m.m[0] = 2 / (r - l);
    m.m[5] = 2 / (t - b);
    m.m[10] = -2 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    m.m[15] = 1;
    return m;
}

void ExpectMatNear(const Mat4f& a, const Mat4d& ref, double relTol, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], ref.m[i], relTol * std::max(1.0, std::fabs(ref.m[i]))) << what << " element " << i;
}

Mat4f Scale(float s)
{
    Mat4f m;
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

// A random camera: eye, look-at point and up vector that are never degenerate.
struct Camera {
    Vec3f eye, center, up;
    float fovy, aspect, zNear, zFar;
    int viewport[4];
    Mat4f modelview, projection;
};

Camera RandomCamera(std::mt19937& gen)
{
    std::uniform_real_distribution<float> pos(-100, 100);
    Camera c;
    do {
        c.eye = Vec3f(pos(gen), pos(gen), pos(gen));
        c.center = Vec3f(pos(gen), pos(gen), pos(gen)) * 0.2f;
        c.up = Vec3f(pos(gen), pos(gen), pos(gen));
    } while ((c.center - c.eye).Length() < 20 ||
             (c.center - c.eye).Cross(c.up).Length() < 0.3f * (c.center - c.eye).Length() * c.up.Length());
    c.fovy = std::uniform_real_distribution<float>(20, 90)(gen);
    c.aspect = std::uniform_real_distribution<float>(0.5f, 2.0f)(gen);
    c.zNear = std::uniform_real_distribution<float>(1, 10)(gen);
    c.zFar = std::uniform_real_distribution<float>(300, 1000)(gen);
    std::uniform_int_distribution<int> off(-50, 50), size(100, 1600);
    c.viewport[0] = off(gen);
    c.viewport[1] = off(gen);
    c.viewport[2] = size(gen);
    c.viewport[3] = size(gen);
    c.modelview.LookAt(c.eye, c.center, c.up);
    c.projection.Perspective(c.fovy, c.aspect, c.zNear, c.zFar);
    return c;
}

// A point in front of the camera, inside its view cone.
Vec3f PointInView(const Camera& c, std::mt19937& gen)
{
    std::uniform_real_distribution<float> u(-1, 1);
    Vec3f f = c.center - c.eye;
    f.Normalize();
    const float dist = std::uniform_real_distribution<float>(c.zNear * 2, c.zFar * 0.5f)(gen);
    const float spread = dist * std::tan(c.fovy * 0.5f * float(M_PI) / 180) * 0.9f;
    Vec3f s = f.Cross(c.up);
    s.Normalize();
    const Vec3f up = s.Cross(f);
    return c.eye + f * dist + s * (spread * u(gen)) + up * (spread * u(gen));
}

void Load(const Mat4f& a, double out[16])
{
    for (int i = 0; i < 16; ++i) out[i] = a.m[i];
}

}  // namespace

// ---------------------------------------------------------------- matrices

TEST(Math3D, PreMultiplyAndTranslateMatchTheDoubleProduct)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> v(-3, 3);
    for (int n = 0; n < 50; ++n) {
        Mat4f a, b;
        for (int i = 0; i < 16; ++i) {
            a.m[i] = v(gen);
            b.m[i] = v(gen);
        }
        Mat4f prod = b;
        prod.PreMultiply(a);  // a x b
        ExpectMatNear(prod, Mul(ToDouble(a), ToDouble(b)), 1e-5, "PreMultiply");

        const float tx = v(gen), ty = v(gen), tz = v(gen);
        Mat4f moved = a;
        moved.Translate(tx, ty, tz);  // a x T
        Mat4d t;
        t.m[12] = tx;
        t.m[13] = ty;
        t.m[14] = tz;
        ExpectMatNear(moved, Mul(ToDouble(a), t), 1e-5, "Translate");
    }
}

TEST(Math3D, PerspectiveLookAtAndOrthoMatchGlu)
{
    std::mt19937 gen(11);
    for (int n = 0; n < 50; ++n) {
        const Camera c = RandomCamera(gen);
        ExpectMatNear(c.projection, GluPerspective(c.fovy, c.aspect, c.zNear, c.zFar), 2e-5, "Perspective");
        const double eye[3] = {c.eye.x, c.eye.y, c.eye.z};
        const double center[3] = {c.center.x, c.center.y, c.center.z};
        const double up[3] = {c.up.x, c.up.y, c.up.z};
        ExpectMatNear(c.modelview, GluLookAt(eye, center, up), 2e-5, "LookAt");

        std::uniform_real_distribution<float> v(-500, 500);
        float l = v(gen), r = v(gen), b = v(gen), t = v(gen), zn = v(gen), zf = v(gen);
        if (std::fabs(r - l) < 1 || std::fabs(t - b) < 1 || std::fabs(zf - zn) < 1) continue;
        Mat4f o;
        o.Ortho(l, r, b, t, zn, zf);
        ExpectMatNear(o, GlOrtho(l, r, b, t, zn, zf), 1e-5, "Ortho");
    }
}

TEST(Math3D, PerspectiveAndLookAtExamples)
{
    // fovy 90: top = near x tan(90 x 0.008726646) = 1 (to float precision).
    Mat4f p;
    p.Perspective(90, 2, 1, 100);
    const float expected[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0};
    for (int i = 0; i < 16; ++i) {
        if (expected[i] == 0)
            EXPECT_EQ(p.m[i], 0.0f) << i;
        else
            EXPECT_NEAR(p.m[i], expected[i], 1e-6) << i;
    }

    struct Case {
        Vec3f eye, center, up;
        float expected[16];
    } cases[] = {
        // Straight down -z from z = 10: the identity moved by -10 along z.
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1}},
        // From +x towards the origin with z up: world y is screen x, world z screen y.
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -10, 1}},
        // An up vector that is not perpendicular to the view direction.
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1}},
    };
    for (const Case& c : cases) {
        Mat4f m;
        m.LookAt(c.eye, c.center, c.up);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], c.expected[i], 1e-6) << i;
    }
}

TEST(Math3D, InverseTreatsNearlySingularMatricesAsIdentity)
{
    struct Case {
        float scale;
        bool inverted;
    } cases[] = {
        {0.005f, false},  // determinant 1.25e-7
        {0.02f, true},    // determinant 8e-6
        {0.0f, false},
        {3.0f, true},
    };
    for (const Case& c : cases) {
        Mat4f out;
        out.m[0] = 42;  // must be overwritten
        Scale(c.scale).Inverse(out);
        const Mat4f expected = c.inverted ? Scale(1 / c.scale) : Mat4f();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(out.m[i], expected.m[i], 1e-4 * std::fabs(expected.m[i])) << c.scale;
    }

    // General matrices: M x inverse = identity, and M itself is untouched.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> v(-2, 2);
    for (int n = 0; n < 100; ++n) {
        Mat4f a;
        for (float& e : a.m) e = v(gen);
        for (int i = 0; i < 4; ++i) a.m[5 * i] += 4;  // keep it well conditioned
        const Mat4f copy = a;
        Mat4f inv;
        a.Inverse(inv);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(a.m[i], copy.m[i]);
        const Mat4d prod = Mul(ToDouble(a), ToDouble(inv));
        const Mat4d id;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod.m[i], id.m[i], 1e-5) << n << " " << i;
    }
}

// ---------------------------------------------------------------- projection

TEST(Math3D, ProjectAndUnProjectMatchGlu)
{
    std::mt19937 gen(21);
    for (int n = 0; n < 100; ++n) {
        const Camera c = RandomCamera(gen);
        double mv[16], pr[16];
        Load(c.modelview, mv);
        Load(c.projection, pr);

        const Vec3f p = PointInView(c, gen);
        Vec3f win;
        ASSERT_TRUE(ProjectPoint(p, c.modelview, c.projection, c.viewport, win));
        double gx, gy, gz;
        ASSERT_EQ(gluProject(p.x, p.y, p.z, mv, pr, c.viewport, &gx, &gy, &gz), GL_TRUE);
        EXPECT_NEAR(win.x, gx, 5e-3) << n;
        EXPECT_NEAR(win.y, gy, 5e-3) << n;
        EXPECT_NEAR(win.z, gz, 1e-5) << n;

        // Unprojection of a window point at a depth in front of the far plane.
        const double wx = c.viewport[0] + std::uniform_real_distribution<double>(0, c.viewport[2])(gen);
        const double wy = c.viewport[1] + std::uniform_real_distribution<double>(0, c.viewport[3])(gen);
        const double wz = std::uniform_real_distribution<double>(0, 0.99)(gen);
        double ox, oy, oz, rx, ry, rz;
        ASSERT_TRUE(UnProjectPoint(wx, wy, wz, c.modelview, c.projection, c.viewport, &ox, &oy, &oz));
        ASSERT_EQ(gluUnProject(wx, wy, wz, mv, pr, c.viewport, &rx, &ry, &rz), GL_TRUE);
        const double scale = 1e-3 * std::max(1.0, std::sqrt(rx * rx + ry * ry + rz * rz));
        EXPECT_NEAR(ox, rx, scale) << n;
        EXPECT_NEAR(oy, ry, scale) << n;
        EXPECT_NEAR(oz, rz, scale) << n;

        // And back: the unprojection of the projected point is the point.
        ASSERT_TRUE(UnProjectPoint(win.x, win.y, win.z, c.modelview, c.projection, c.viewport, &ox, &oy, &oz));
        const double tol = 2e-3 * std::max(1.0, double(p.Length()));
        EXPECT_NEAR(ox, p.x, tol) << n;
        EXPECT_NEAR(oy, p.y, tol) << n;
        EXPECT_NEAR(oz, p.z, tol) << n;
    }
}

TEST(Math3D, ProjectionDegenerateCases)
{
    const int viewport[4] = {10, 20, 200, 100};
    Mat4f modelview, projection;
    modelview.LookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    projection.Perspective(60, 2, 1, 100);

    // A point in the camera's eye plane has clip w = 0: false, out unchanged.
    Vec3f out(7, 8, 9);
    EXPECT_FALSE(ProjectPoint({3, 4, 10}, modelview, projection, viewport, out));
    EXPECT_EQ(out, Vec3f(7, 8, 9));

    // The look-at point projects to the centre of the viewport.
    ASSERT_TRUE(ProjectPoint({0, 0, 0}, modelview, projection, viewport, out));
    EXPECT_FLOAT_EQ(out.x, 110);
    EXPECT_FLOAT_EQ(out.y, 70);

    // A singular projection x modelview unprojects through the identity:
    // the normalised device coordinates come back.
    double x = -1, y = -1, z = -1;
    ASSERT_TRUE(UnProjectPoint(60, 95, 0.75, Mat4f(), Scale(0.001f), viewport, &x, &y, &z));
    EXPECT_DOUBLE_EQ(x, -0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_DOUBLE_EQ(z, 0.5);

    // w = 0 after the inverse: false and nothing written.  The projection
    // swaps x and w (its own inverse), so w = ndc x, 0 in the viewport's middle.
    Mat4f swapXW;
    swapXW.m[0] = swapXW.m[15] = 0;
    swapXW.m[3] = swapXW.m[12] = 1;
    x = y = z = 123;
    EXPECT_FALSE(UnProjectPoint(110, 70, 0.5, Mat4f(), swapXW, viewport, &x, &y, &z));
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 123);
    EXPECT_EQ(z, 123);
}

// ---------------------------------------------------------------- frustum

TEST(Math3D, FrustumPlanesOfAnOrthographicBox)
{
    // x in (-8, 8), y in (-4, 4), z in (-33, -1): exact binary fractions.
    Mat4f projection;
    projection.Ortho(-8, 8, -4, 4, 1, 33);
    ExtractFrustum(projection, Mat4f());
    const float expected[6][4] = {
        {-1, 0, 0, 8},   // right
        {1, 0, 0, 8},    // left
        {0, 1, 0, 4},    // bottom
        {0, -1, 0, 4},   // top
        {0, 0, 1, 33},   // far
        {0, 0, -1, -1},  // near
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(g_frustumPlanes[i][j], expected[i][j]) << i << " " << j;

    struct Case {
        const char* what;
        Vec3f c, h;
        bool boxInside, centreInside;
    } cases[] = {
        {"inside", {0, 0, -10}, {1, 1, 1}, true, true},
        {"nearest corner exactly on the right plane", {9, 0, -10}, {1, 1, 1}, false, false},
        {"just over the right plane", {8.999f, 0, -10}, {1, 1, 1}, true, false},
        {"on the top plane", {0, 5, -10}, {1, 1, 1}, false, false},
        {"below the bottom", {0, -6, -10}, {1, 1, 1}, false, false},
        {"behind the near plane", {0, 0, 1}, {1, 1, 1}, false, false},
        {"nearest corner on the far plane", {0, 0, -34}, {1, 1, 1}, false, false},
        {"straddling the left plane", {-8, 0, -10}, {1, 1, 1}, true, false},
        {"last corner exactly on the left plane", {-9, 0, -10}, {1, 1, 1}, false, false},
        {"enclosing the whole frustum", {0, 0, -10}, {100, 100, 100}, true, true},
        {"flat box on z = -10", {3, 3, -10}, {0.4f, 0.4f, 0}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxInFrustum(c.c.x, c.c.y, c.c.z, c.h.x, c.h.y, c.h.z), c.boxInside) << c.what;
        EXPECT_EQ(PointInFrustum(c.c.x, c.c.y, c.c.z), c.centreInside) << c.what;
    }

    // Points exactly on each plane are outside.
    const Vec3f onPlane[] = {{8, 0, -5}, {-8, 0, -5}, {0, -4, -5}, {0, 4, -5}, {0, 0, -33}, {0, 0, -1}};
    for (const Vec3f& p : onPlane) EXPECT_FALSE(PointInFrustum(p.x, p.y, p.z)) << p.x << " " << p.y << " " << p.z;
}

TEST(Math3D, FrustumAgreesWithProjectionForRandomCameras)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> pos(-300, 300);
    int inside = 0, outside = 0;
    for (int n = 0; n < 20; ++n) {
        const Camera c = RandomCamera(gen);
        ExtractFrustum(c.projection, c.modelview);
        for (const auto& plane : g_frustumPlanes)
            EXPECT_NEAR(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2], 1.0f, 1e-5);
        double mv[16], pr[16];
        Load(c.modelview, mv);
        Load(c.projection, pr);
        for (int k = 0; k < 500; ++k) {
            const Vec3f p = k % 2 ? PointInView(c, gen) : c.eye + Vec3f(pos(gen), pos(gen), pos(gen));
            // Clip coordinates in double: inside when |x|, |y|, |z| < w.
            const Mat4d m = Mul(ToDouble(c.projection), ToDouble(c.modelview));
            double clip[4];
            for (int r = 0; r < 4; ++r) clip[r] = m.m[r] * p.x + m.m[4 + r] * p.y + m.m[8 + r] * p.z + m.m[12 + r];
            const double margin = 1e-3 * std::fabs(clip[3]);
            double worst = clip[3] - std::max({std::fabs(clip[0]), std::fabs(clip[1]), std::fabs(clip[2])});
            if (std::fabs(worst) < margin) continue;  // too close to a plane to judge in float
            const bool expected = worst > 0;
            EXPECT_EQ(PointInFrustum(p.x, p.y, p.z), expected) << n << " " << k;
            EXPECT_EQ(BoxInFrustum(p.x, p.y, p.z, 0, 0, 0), expected) << n << " " << k;
            (expected ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 1000);
}

// ---------------------------------------------------------------- lines and frames

TEST(Math3D, RayPlaneIntersect)
{
    const float zPlane[4] = {0, 0, 1, 0};        // z = 0
    const float slanted[4] = {0, 0, 2, -4};      // z = 2, normal not unit
    const float xPlane[4] = {1, 0, 0, -5};       // x = 5
    struct Case {
        const char* what;
        Vec3f p0, p1;
        const float* plane;
        float t;
        Vec3f hit;
    } cases[] = {
        {"crossing halfway", {1, 2, 1}, {3, 4, -1}, zPlane, 0.5f, {2, 3, 0}},
        {"beyond p1", {0, 0, 10}, {0, 1, 6}, zPlane, 2.5f, {0, 2.5f, 0}},
        {"behind p0", {0, 0, 4}, {0, 0, 8}, slanted, -0.5f, {0, 0, 2}},
        {"starting on the plane", {5, 1, 1}, {7, 1, 1}, xPlane, 0, {5, 1, 1}},
    };
    for (const Case& c : cases) {
        Vec3f out;
        EXPECT_FLOAT_EQ(RayPlaneIntersect(out, c.p0, c.p1, c.plane), c.t) << c.what;
        EXPECT_TRUE(Vec3AlmostEqual(out, c.hit)) << c.what << ": " << out.x << " " << out.y << " " << out.z;
    }

    // Parallel to the plane (and lying in it): FLT_MAX everywhere.
    for (const Vec3f& p0 : {Vec3f(0, 0, 3), Vec3f(0, 0, 0)}) {
        Vec3f out;
        EXPECT_EQ(RayPlaneIntersect(out, p0, p0 + Vec3f(1, 2, 0), zPlane), FLT_MAX);
        EXPECT_EQ(out, Vec3f(FLT_MAX, FLT_MAX, FLT_MAX));
    }
}

TEST(Math3D, SegmentFrames)
{
    struct Case {
        const char* what;
        Vec3f self, other;
        bool useReference;
        Vec3f reference;
        bool xFrame;
        float length;
        Vec3f col0, col1, col2;
    } cases[] = {
        // Arrow use: on the origin towards a direction; -z along it, y = (d.y, -d.x, 0).
        {"arrow", {0, 0, 0}, {3, 4, 0}, false, {}, false, 5, {0, 0, 1}, {0.8f, -0.6f, 0}, {-0.6f, -0.8f, 0}},
        // Points that differ only in z: (-D.y, D.x, 0) is zero, V = (-D.z, 0, D.x).
        {"z only", {1, 1, 2}, {1, 1, 0}, false, {}, false, 2, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // A zero reference along y: both fallbacks, V = (0, -D.z, D.y).
        {"zero reference", {0, 3, 0}, {0, 0, 0}, true, {0, 0, 0}, false, 3, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        // A given reference is used (normalised) as the y column.
        {"reference", {0, 0, 0}, {0, 0, -2}, true, {0, 5, 0}, false, 2, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Text use: x along the direction, y turned by +90 degrees about z.
        {"text", {0, 0, 0}, {3, 4, 0}, false, {}, true, 5, {0.6f, 0.8f, 0}, {-0.8f, 0.6f, 0}, {0, 0, 1}},
        {"text z only", {0, 0, 0}, {0, 0, 2}, false, {}, true, 2, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Mat4f out;
        for (float& e : out.m) e = 99;
        const float len = c.xFrame ? c.self.SegmentFrameX(c.other, out, c.useReference, c.reference)
                                   : c.self.SegmentFrame(c.other, out, c.useReference, c.reference);
        EXPECT_FLOAT_EQ(len, c.length) << c.what;
        const Vec3f cols[3] = {c.col0, c.col1, c.col2};
        for (int col = 0; col < 3; ++col) {
            EXPECT_NEAR(out.m[4 * col], cols[col].x, 1e-6) << c.what << " column " << col;
            EXPECT_NEAR(out.m[4 * col + 1], cols[col].y, 1e-6) << c.what << " column " << col;
            EXPECT_NEAR(out.m[4 * col + 2], cols[col].z, 1e-6) << c.what << " column " << col;
            EXPECT_EQ(out.m[4 * col + 3], 0) << c.what;
        }
        EXPECT_EQ(out.m[12], 0);
        EXPECT_EQ(out.m[13], 0);
        EXPECT_EQ(out.m[14], 0);
        EXPECT_EQ(out.m[15], 1);
    }
}

TEST(Math3D, NormalizeAndStaticBuffer)
{
    Vec3f v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Normalize(), 5);
    EXPECT_EQ(v, Vec3f(0.6f, 0, 0.8f));

    // Both helpers share one buffer: the last call wins.
    const float* a = Vec3f(1, 2, 3).StaticPtr();
    const float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float* b = Color4StaticPtr(rgba);
    const float* c = Vec3f(7, 8, 9).StaticPtr();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[2], 9);
    EXPECT_EQ(a[3], 0.4f);  // StaticPtr writes three floats only
}

// ---------------------------------------------------------------- quaternions

namespace {

// Rotation matrix of an angle (degrees) about a unit axis, in double (Rodrigues).
Mat4d AxisAngle(double deg, double ax, double ay, double az)
{
    const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Mat4d r;
    const double m3[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                             {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                             {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[4 * col + row] = m3[row][col];
    return r;
}

Quatf FromAngle(float deg, float ax, float ay, float az)
{
    const float h = deg * float(M_PI) / 360;
    return Quatf(std::cos(h), ax * std::sin(h), ay * std::sin(h), az * std::sin(h));
}

void ExpectQuatNear(const Quatf& q, const Quatf& e, const char* what)
{
    EXPECT_NEAR(q.w, e.w, 1e-6) << what;
    EXPECT_NEAR(q.x, e.x, 1e-6) << what;
    EXPECT_NEAR(q.y, e.y, 1e-6) << what;
    EXPECT_NEAR(q.z, e.z, 1e-6) << what;
}

}  // namespace

TEST(Math3D, QuaternionFromMatrixBranches)
{
    struct Case {
        const char* what;
        float m3[9];
        Quatf expected;
    } cases[] = {
        {"identity (trace branch)", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0}},
        {"180 degrees about x (diagonal, i = 0)", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 1, 0, 0}},
        {"180 degrees about y (diagonal, i = 1)", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 1, 0}},
        {"180 degrees about z (diagonal, i = 2)", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0, 1}},
        // 90 degrees about z: columns (0, 1, 0), (-1, 0, 0), (0, 0, 1).
        {"90 degrees about z", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)}},
        // 120 degrees about (1, 1, 1)/sqrt 3: trace 0, diagonal branch, ties keep i = 0.
        {"120 degrees about the diagonal", {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        Quatf q(9, 9, 9, 9);
        q.FromMatrix3(c.m3);
        ExpectQuatNear(q, c.expected, c.what);

        Mat4f m4;
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) m4.m[4 * col + row] = c.m3[3 * col + row];
        Quatf q4;
        q4.FromMatrix(m4);
        ExpectQuatNear(q4, c.expected, c.what);
    }
}

TEST(Math3D, QuaternionMatrixRoundTrip)
{
    std::mt19937 gen(13);
    std::uniform_real_distribution<float> u(-1, 1), ang(-180, 180);
    for (int n = 0; n < 200; ++n) {
        Vec3f axis(u(gen), u(gen), u(gen));
        if (axis.Length() < 0.1f) continue;
        axis.Normalize();
        const float deg = ang(gen);
        const Quatf q = FromAngle(deg, axis.x, axis.y, axis.z);
        Mat4f m;
        for (float& e : m.m) e = 99;
        q.ToMatrix(m);
        ExpectMatNear(m, AxisAngle(deg, axis.x, axis.y, axis.z), 1e-5, "ToMatrix");

        Quatf back;
        back.FromMatrix(m);
        const float sign = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.w * sign, q.w, 1e-5) << n;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5) << n;
        EXPECT_NEAR(back.y * sign, q.y, 1e-5) << n;
        EXPECT_NEAR(back.z * sign, q.z, 1e-5) << n;
    }

    // FromAxes normalises its axes: scaled x and y give the identity, and a
    // rotated pair gives the rotation.
    Quatf q;
    q.FromAxes({2, 0, 0}, {0, 3, 0});
    ExpectQuatNear(q, Quatf(1, 0, 0, 0), "FromAxes identity");
    q.FromAxes({0, 4, 0}, {-0.5f, 0, 0});
    ExpectQuatNear(q, FromAngle(90, 0, 0, 1), "FromAxes 90 about z");
}

TEST(Math3D, QuaternionRotateTurnsAboutTheAxis)
{
    Quatf q;
    q.Rotate(90, {0, 0, 1});
    ExpectQuatNear(q, FromAngle(90, 0, 0, 1), "one turn");
    q.Rotate(90, {0, 0, 1});
    ExpectQuatNear(q, FromAngle(180, 0, 0, 1), "two turns");

    // About two axes the order shows: the turn multiplies from the left
    // (r x q, Hamilton), as the component formulas are written.
    const auto hamilton = [](const Quatf& a, const Quatf& b) {
        return Quatf(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                     a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    };
    const Quatf rx = FromAngle(90, 1, 0, 0);
    const Quatf ry = FromAngle(90, 0, 1, 0);
    Quatf turned;
    turned.Rotate(90, {1, 0, 0});
    turned.Rotate(90, {0, 1, 0});
    ExpectQuatNear(turned, hamilton(ry, rx), "r x q");
    const Quatf other = hamilton(rx, ry);
    EXPECT_GT(std::fabs(turned.x - other.x) + std::fabs(turned.z - other.z), 0.5f) << "q x r differs";
}

TEST(Math3D, Slerp)
{
    const Quatf a(1, 0, 0, 0);
    const Quatf b = FromAngle(90, 0, 0, 1);
    const Quatf q = FromAngle(70, 0.6f, 0, 0.8f);
    const Quatf negQ(-q.w, -q.x, -q.y, -q.z);
    const Quatf perpQ(negQ.z, -negQ.y, negQ.x, -negQ.w);  // the opposite branch's perpendicular
    struct Case {
        const char* what;
        Quatf a, b;
        float t;
        Quatf expected;
    } cases[] = {
        {"start", a, b, 0, a},
        {"end", a, b, 1, b},
        {"halfway is 45 degrees", a, b, 0.5f, FromAngle(45, 0, 0, 1)},
        {"a quarter is 22.5 degrees", a, b, 0.25f, FromAngle(22.5f, 0, 0, 1)},
        {"equal quaternions (linear branch)", q, q, 0.3f, q},
        {"equal quaternions at 1", q, q, 1, q},
        {"opposite quaternions at 0", q, negQ, 0, q},
        {"opposite quaternions at 1 give the perpendicular", q, negQ, 1, perpQ},
        // No sign flip: a and -b go the long way, through the identity's negation side.
        {"no shorter-arc flip", a, Quatf(-b.w, -b.x, -b.y, -b.z), 0.5f, FromAngle(-135, 0, 0, 1)},
    };
    for (const Case& c : cases) ExpectQuatNear(Quatf::Slerp(c.a, c.b, c.t), c.expected, c.what);
    EXPECT_NEAR(q.w * perpQ.w + q.x * perpQ.x + q.y * perpQ.y + q.z * perpQ.z, 0, 1e-6);
}

// ---------------------------------------------------------------- tolerant comparison

TEST(Math3D, TolerantComparison)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1, 1, true},
        {1.0000005f, 1, true},
        {1.000002f, 1, false},
        {1e6f + 0.5f, 1e6f, true},   // relative to the reference
        {1e6f + 2, 1e6f, false},
        {-1.000002f, -1, false},     // a negative reference still compares the magnitude
        {-1.0000005f, -1, true},
        {5e-7f, 0, true},            // absolute test when the reference is 0
        {-5e-7f, 0, true},
        {2e-6f, 0, false},
        {0, 5e-7f, false},           // the reference decides the form: not symmetric
        {nan, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatAlmostEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(Vec3AlmostEqual({c.a, 2, 3}, {c.b, 2, 3}), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(Vec3AlmostEqual({0, 2, c.a}, {0, 2, c.b}), c.equal) << c.a << " vs " << c.b;
        for (int i : {0, 7, 15}) {
            Mat4f m, ref;
            m.m[i] = c.a;
            ref.m[i] = c.b;
            EXPECT_EQ(m.ApproxEqual(ref), c.equal) << c.a << " vs " << c.b << " at " << i;
        }
    }
}

// ---------------------------------------------------------------- random numbers

TEST(Math3D, RandomFloatStaysWithinItsEnds)
{
    struct Case {
        float a, b;
    } cases[] = {
        {0, 1}, {0, 360}, {-10000, 10000}, {-3000, -1}, {0.1f, 0.3f}, {-0.7f, 1.3f}, {20, 10}, {5, 5},
        // Ends that (b - a) + a does not give back exactly: (0.1 - 0.7) + 0.7 is
        // above 0.1, and the other two round one ulp beyond b.
        {0.7f, 0.1f}, {-165.955994f, 994.369629f}, {915.779053f, -176.424255f},
    };
    ProjectSrand(1);
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        float seenMin = FLT_MAX, seenMax = -FLT_MAX;
        for (int n = 0; n < 400000; ++n) {
            const float v = RandomFloat(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << " " << c.b;
            ASSERT_LE(v, hi) << c.a << " " << c.b;
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        EXPECT_EQ(seenMin, lo) << c.a << " " << c.b;
        EXPECT_EQ(seenMax, hi) << c.a << " " << c.b;
    }
}

TEST(Math3D, RandomFloatAndUnitDrawFromTheProjectGenerator)
{
    ProjectSrand(1);  // first outputs 41, 18467, 6334
    EXPECT_FLOAT_EQ(RandomUnit(), 41.0f / 32767);
    EXPECT_FLOAT_EQ(RandomFloat(0, 32767), 18467);
    EXPECT_FLOAT_EQ(RandomFloat(-1, 1), 6334.0f / 32767 * 2 - 1);

    ProjectSrand(7);
    float lo = 2, hi = -1;
    for (int n = 0; n < 400000; ++n) {
        const float u = RandomUnit();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
}

TEST(Math3D, RandomIntIsAFixedUniformSequence)
{
    g_randomEngine = std::minstd_rand();  // as at program start

    // The full engine range maps one draw to one value: x(n+1) = 48271 x(n) mod (2^31 - 1), minus 1.
    const int raw[] = {48270, 182605793, 1291394885, 1914720636, 2078669040};
    for (int v : raw) EXPECT_EQ(RandomInt(0, 2147483645), v);

    // Fixed from one run to the next.
    g_randomEngine = std::minstd_rand();
    std::vector<int> first;
    for (int n = 0; n < 10; ++n) first.push_back(RandomInt(0, 100));
    g_randomEngine = std::minstd_rand();
    for (int n = 0; n < 10; ++n) EXPECT_EQ(RandomInt(0, 100), first[n]) << n;
    const std::vector<int> pinned = {0, 8, 60, 90, 97, 19, 52, 40, 26, 75};
    EXPECT_EQ(first, pinned);

    for (int a : {0, -5, 17, INT_MIN, INT_MAX}) EXPECT_EQ(RandomInt(a, a), a);

    // A reversed range gives a value between its bounds, traced.
    for (int n = 0; n < 200; ++n) {
        testing::internal::CaptureStderr();
        const int v = RandomInt(10, -3);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("RandomInt: 10 > -3"), std::string::npos);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 10);
    }

    // Both ends come up and nothing falls outside.
    int counts[6] = {};
    for (int n = 0; n < 60000; ++n) {
        const int v = RandomInt(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 5);
        counts[v]++;
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);

    // A range wider than the engine's combines draws and still stays inside.
    for (int n = 0; n < 1000; ++n) {
        const int v = RandomInt(-2000000000, 2000000000);
        ASSERT_GE(v, -2000000000);
        ASSERT_LE(v, 2000000000);
    }
}
