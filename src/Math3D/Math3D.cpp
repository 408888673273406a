/*
 * Supplies the scene's vector, matrix and quaternion arithmetic, with matrices held column-major
 * as 16 floats so element (r, c) sits at 4c + r. Mat4f methods build view and projection matrices,
 * and ProjectPoint, UnProjectPoint and ExtractFrustum combine them as projection x modelview.
 * ExtractFrustum writes the shared g_frustumPlanes, which BoxInFrustum and PointInFrustum only
 * read, so it must run after each camera change and before culling. Vec3f::StaticPtr and
 * Color4StaticPtr share one static buffer, so each call overwrites the pointer the other returned.
 */
#include "Math3D/Math3D.h"

#include <algorithm>
#include <cfloat>

#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"

void Quatf::Rotate(float angleDegrees, const Vec3f& axis)
{
    // Half the angle in radians, because the unit quaternion for a turn of theta is (cos theta/2,
    // sin theta/2 * axis); 180 degrees gives c = 0 and s = 1.
    const float h = angleDegrees * 3.1415925f / 180.0f * 0.5f;
    const float c = std::cos(h);
    const float s = std::sin(h);
    const float sx = s * axis.x, sy = s * axis.y, sz = s * axis.z;
    // Hamilton product r x q with r = (c, sx, sy, sz): vector part c*qv + w*rv + rv x qv, e.g. nx
    // = w sx + x c + (sy z - sz y).
    const float nw = w * c - x * sx - y * sy - z * sz;
    const float nx = w * sx + x * c - y * sz + z * sy;
    const float ny = x * sz + w * sy + y * c - z * sx;
    const float nz = w * sz - x * sy + y * sx + z * c;
    // Renormalising after every turn keeps repeated small rotations from drifting away from unit
    // length.
    const float len = std::sqrt(nw * nw + nx * nx + ny * ny + nz * nz);
    w = nw / len;
    x = nx / len;
    y = ny / len;
    z = nz / len;
}

// Zero until the first ExtractFrustum, so every PlaneValue is 0 and PointInFrustum and
// BoxInFrustum both return false.
float g_frustumPlanes[6][4] = {};
std::minstd_rand g_randomEngine;  // seed 1, never reseeded: the same sequence every run

namespace {

// Shared by Vec3f::StaticPtr and Color4StaticPtr.
float s_staticBuffer[4];

// Column-major element access: row r, column c.
inline float At(const Mat4f& a, int r, int c) { return a.m[4 * c + r]; }

// out := a x b (out may not alias a or b).
void Multiply(const Mat4f& a, const Mat4f& b, Mat4f& out)
{
    // Entry (r, c) is row r of a (at r, 4+r, 8+r, 12+r) dotted with column c of b; writing out
    // while reading would corrupt an aliased input.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.m[4 * c + r] = a.m[r] * b.m[4 * c] + a.m[4 + r] * b.m[4 * c + 1] + a.m[8 + r] * b.m[4 * c + 2] +
                               a.m[12 + r] * b.m[4 * c + 3];
}

// (x, y, z, w) := a x (x, y, z, w).
void Transform(const Mat4f& a, const float in[4], float out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = a.m[r] * in[0] + a.m[4 + r] * in[1] + a.m[8 + r] * in[2] + a.m[12 + r] * in[3];
}

// Second vector of a segment frame, with the fallbacks for axis-aligned segments.
Vec3f FrameReference(const Vec3f& d, bool useReference, const Vec3f& reference)
{
    // Each default choice is perpendicular to d, e.g. (-dy, dx, 0) . d = 0; a passed reference is
    // used as given.
    Vec3f v = useReference ? reference : Vec3f(-d.y, d.x, 0);
    // Reached when d lies along z (or the reference is zero); d = (0, 0, 2) gives (-2, 0, 0).
    if (v.LengthSq() == 0) v = Vec3f(-d.z, 0, d.x);
    // Only a zero reference with d along y reaches this; for a zero d all three candidates stay
    // zero.
    if (v.LengthSq() == 0) v = Vec3f(0, -d.z, d.y);
    return v;
}

void SetColumn(Mat4f& m, int c, const Vec3f& v)
{
    m.m[4 * c] = v.x;
    m.m[4 * c + 1] = v.y;
    m.m[4 * c + 2] = v.z;
    // A direction column has w 0, so the frame carries no translation.
    m.m[4 * c + 3] = 0;
}

void SetFrame(Mat4f& out, const Vec3f& c0, const Vec3f& c1, const Vec3f& c2)
{
    SetColumn(out, 0, c0);
    SetColumn(out, 1, c1);
    SetColumn(out, 2, c2);
    out.m[12] = out.m[13] = out.m[14] = 0;
    out.m[15] = 1;
}

inline float PlaneValue(const float p[4], float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; }

}  // namespace

// ---- Vec3f ----

float Vec3f::Normalize()
{
    // No zero test: a zero vector gives 0/0, NaN in every component.
    const float len = Length();
    x /= len;
    y /= len;
    z /= len;
    return len;
}

float Vec3f::SegmentFrame(const Vec3f& other, Mat4f& out, bool useReference, const Vec3f& reference) const
{
    // d points from other towards this point; its length is the returned distance.
    const Vec3f d = *this - other;
    const Vec3f v = FrameReference(d, useReference, reference);
    const Vec3f n = d.Cross(v);
    const float len = d.Length();
    // Columns x = n, y = v, z = d; n = d x v is perpendicular to both, and coincident points make
    // len 0 and the frame NaN.
    SetFrame(out, n / n.Length(), v / v.Length(), d / len);
    return len;
}

float Vec3f::SegmentFrameX(const Vec3f& other, Mat4f& out, bool useReference, const Vec3f& reference) const
{
    const Vec3f d = *this - other;
    const Vec3f v = FrameReference(d, useReference, reference);
    const Vec3f n = d.Cross(v);
    const float len = d.Length();
    // x = -d points from this towards other; (-d) x (-v) = d x v = n, so the z column keeps the
    // frame right-handed when v is perpendicular to d.
    SetFrame(out, -d / len, -v / v.Length(), n / n.Length());
    return len;
}

const float* Vec3f::StaticPtr() const
{
    // Element 3 keeps whatever Color4StaticPtr last wrote.
    s_staticBuffer[0] = x;
    s_staticBuffer[1] = y;
    s_staticBuffer[2] = z;
    return s_staticBuffer;
}

const float* Color4StaticPtr(const float* rgba)
{
    for (int i = 0; i < 4; ++i) s_staticBuffer[i] = rgba[i];
    return s_staticBuffer;
}

// ---- Mat4f ----

void Mat4f::PreMultiply(const Mat4f& a)
{
    // Copied first because Multiply may not write into one of its inputs.
    const Mat4f old = *this;
    Multiply(a, old, *this);
}

void Mat4f::Translate(float tx, float ty, float tz)
{
    // A default Mat4f is the identity, so t is a pure translation and this x t moves points before
    // the existing transform acts.
    Mat4f t;
    t.m[12] = tx;
    t.m[13] = ty;
    t.m[14] = tz;
    const Mat4f old = *this;
    Multiply(old, t, *this);
}

void Mat4f::LookAt(const Vec3f& eye, const Vec3f& center, const Vec3f& up)
{
    // The whole matrix is overwritten; f parallel to up makes s zero and the result NaN.
    Vec3f f = center - eye;
    f = f / f.Length();
    Vec3f s = f.Cross(up);
    s = s / s.Length();
    const Vec3f u = s.Cross(f);

    // s, u and -f go into rows (m[0], m[4], m[8] is row 0), so the rotation is the transpose of
    // the camera basis.
    m[0] = s.x;  m[4] = s.y;  m[8] = s.z;
    m[1] = u.x;  m[5] = u.y;  m[9] = u.z;
    m[2] = -f.x; m[6] = -f.y; m[10] = -f.z;
    m[3] = m[7] = m[11] = 0;
    m[12] = m[13] = m[14] = 0;
    m[15] = 1;
    // Post-multiplied, so eye is moved to the origin before the rotation.
    Translate(-eye.x, -eye.y, -eye.z);
}

void Mat4f::Ortho(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farZ - nearZ;
    for (float& e : m) e = 0;
    // left = 0, right = 800 gives m[0] = 0.0025 and m[12] = -1, mapping x = 0 to -1 and x = 800 to
    // 1.
    m[0] = float(2.0 / width);
    m[5] = float(2.0 / height);
    m[10] = float(-2.0 / depth);
    m[12] = -(right + left) / width;
    m[13] = -(top + bottom) / height;
    m[14] = -(farZ + nearZ) / depth;
    m[15] = 1;
}

void Mat4f::Perspective(float fovyDegrees, float aspect, float nearZ, float farZ)
{
    // The factor is pi/360: degrees to radians, halved, so top is the near-plane half height.
    const float top = nearZ * std::tan(fovyDegrees * 0.008726646f);
    const float right = top * aspect;
    for (float& e : m) e = 0;
    m[0] = nearZ / right;
    m[5] = nearZ / top;
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    // Copies -z into clip w; m[15] stays 0 from the clearing loop.
    m[11] = -1;
    m[14] = -2 * farZ * nearZ / (farZ - nearZ);
}

void Mat4f::Inverse(Mat4f& out) const
{
    // Reset first so the singular exit below leaves the identity in out.
    out = Mat4f();
    const float* a = m;
    // Laplace expansion over 2x2 minors; a[4i + j] read as element (i, j) gives
    // the inverse of the transpose in the same reading, i.e. the inverse itself
    // in column-major order.
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The threshold is absolute: a uniform scale by 0.005 has det 1.25e-7 and inverts to the
    // identity.
    if (std::fabs(det) < 1e-6f) return;  // treated as singular: identity
    const float inv = 1.0f / det;
    float* o = out.m;

    o[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    o[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    o[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    o[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;

    o[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    o[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    o[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    o[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;

    o[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    o[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    o[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    o[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;

    o[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    o[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    o[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    o[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;
}

bool Mat4f::ApproxEqual(const Mat4f& other) const
{
    // Relative per element against other; its zero entries are compared absolutely.
    for (int i = 0; i < 16; ++i)
        if (!FloatAlmostEqual(m[i], other.m[i])) return false;
    return true;
}

// ---- Projection ----

bool ProjectPoint(const Vec3f& p, const Mat4f& modelview, const Mat4f& projection, const int viewport[4],
                  Vec3f& out)
{
    const float in[4] = {p.x, p.y, p.z, 1};
    float e[4], c[4];
    Transform(modelview, in, e);
    Transform(projection, e, c);
    // Only an exact 0 fails; a negative w, as for a point behind the eye under Perspective, still
    // yields coordinates.
    if (c[3] == 0) return false;
    // Normalised coordinates in [-1, 1] map to the viewport, depth to [0, 1].
    out.x = (c[0] / c[3] + 1) * float(viewport[2]) * 0.5f + float(viewport[0]);
    out.y = (c[1] / c[3] + 1) * float(viewport[3]) * 0.5f + float(viewport[1]);
    out.z = (c[2] / c[3] + 1) * 0.5f;
    return true;
}

bool UnProjectPoint(double winX, double winY, double winZ, const Mat4f& modelview, const Mat4f& projection,
                    const int viewport[4], double* outX, double* outY, double* outZ)
{
    Mat4f m = modelview;
    // m = projection x modelview; a singular m inverts to the identity, so the result is then the
    // normalised coordinates themselves.
    m.PreMultiply(projection);
    Mat4f inv;
    m.Inverse(inv);
    // The inverse of ProjectPoint's mapping: viewport (0, 0, 800, 600) and winX = 400 give 0.
    const float n[4] = {float((winX - viewport[0]) * 2 / viewport[2] - 1),
                        float((winY - viewport[1]) * 2 / viewport[3] - 1), float(2 * winZ - 1), 1};
    float r[4];
    Transform(inv, n, r);
    if (r[3] == 0) return false;
    *outX = double(r[0] / r[3]);
    *outY = double(r[1] / r[3]);
    *outZ = double(r[2] / r[3]);
    return true;
}

// ---- Frustum ----

void ExtractFrustum(const Mat4f& projection, const Mat4f& modelview)
{
    Mat4f k = modelview;
    // Planes come out in the object space that modelview transforms from.
    k.PreMultiply(projection);
    // Plane i = R3 + sign[i] x R(row[i]); order right, left, bottom, top, far, near.
    static const int row[6] = {0, 0, 1, 1, 2, 2};
    // Right is row 3 - row 0, i.e. x_clip <= w; near is row 3 + row 2.
    static const float sign[6] = {-1, 1, 1, -1, -1, 1};
    for (int i = 0; i < 6; ++i) {
        float* p = g_frustumPlanes[i];
        for (int c = 0; c < 4; ++c) p[c] = At(k, 3, c) + sign[i] * At(k, row[i], c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Dividing by the normal's length makes PlaneValue a signed distance; a zero normal gives
        // NaN.
        for (int c = 0; c < 4; ++c) p[c] /= len;
    }
}

bool BoxInFrustum(float cx, float cy, float cz, float hx, float hy, float hz)
{
    const float x0 = cx - hx, x1 = cx + hx;
    const float y0 = cy - hy, y1 = cy + hy;
    const float z0 = cz - hz, z1 = cz + hz;
    for (const float* p : g_frustumPlanes) {
        // A box is rejected only when all eight corners lie on or outside one plane, so some boxes
        // near the frustum's edges pass.
        if (PlaneValue(p, x0, y0, z0) > 0) continue;
        if (PlaneValue(p, x1, y0, z0) > 0) continue;
        if (PlaneValue(p, x0, y1, z0) > 0) continue;
        if (PlaneValue(p, x1, y1, z0) > 0) continue;
        if (PlaneValue(p, x0, y0, z1) > 0) continue;
        if (PlaneValue(p, x1, y0, z1) > 0) continue;
        if (PlaneValue(p, x0, y1, z1) > 0) continue;
        if (PlaneValue(p, x1, y1, z1) > 0) continue;
        return false;
    }
    return true;
}

bool PointInFrustum(float x, float y, float z)
{
    // A point exactly on a plane counts as outside.
    for (const float* p : g_frustumPlanes)
        if (PlaneValue(p, x, y, z) <= 0) return false;
    return true;
}

// ---- Lines ----

float RayPlaneIntersect(Vec3f& out, const Vec3f& p0, const Vec3f& p1, const float plane[4])
{
    const Vec3f n(plane[0], plane[1], plane[2]);
    const Vec3f dir = p1 - p0;
    const float den = n.Dot(dir);
    if (den == 0) {
        out = Vec3f(FLT_MAX, FLT_MAX, FLT_MAX);
        return FLT_MAX;
    }
    // t is 0 at p0 and 1 at p1, unclamped; plane z = 0 with p0.z = 2 and p1.z = 0 gives den -2 and
    // t = 1.
    const float t = -(n.Dot(p0) + plane[3]) / den;
    out = p0 + dir * t;
    return t;
}

// ---- Tolerant comparison ----

bool FloatAlmostEqual(float a, float b)
{
    // Asymmetric: (1e-7, 0) passes the absolute test, while (0, 1e-7) gives |(0 - 1e-7) / 1e-7| =
    // 1 and fails.
    if (b == 0) return std::fabs(a - b) < 1e-6f;
    return std::fabs((a - b) / b) < 1e-6f;
}

bool Vec3AlmostEqual(const Vec3f& a, const Vec3f& b)
{
    return FloatAlmostEqual(a.x, b.x) && FloatAlmostEqual(a.y, b.y) && FloatAlmostEqual(a.z, b.z);
}

bool Vec3f::Differs(const Vec3f& stored) const { return !Vec3AlmostEqual(*this, stored); }

// ---- Quaternions ----

void Quatf::ToMatrix(Mat4f& out) const
{
    // Rotation matrix of a unit quaternion, column-major; a non-unit quaternion also scales.
    out.m[0] = 1 - 2 * (y * y + z * z);
    out.m[1] = 2 * (x * y + w * z);
    out.m[2] = 2 * (x * z - w * y);
    out.m[3] = 0;
    out.m[4] = 2 * (x * y - w * z);
    out.m[5] = 1 - 2 * (x * x + z * z);
    out.m[6] = 2 * (y * z + w * x);
    out.m[7] = 0;
    out.m[8] = 2 * (x * z + w * y);
    out.m[9] = 2 * (y * z - w * x);
    out.m[10] = 1 - 2 * (x * x + y * y);
    out.m[11] = 0;
    out.m[12] = out.m[13] = out.m[14] = 0;
    out.m[15] = 1;
}

void Quatf::FromMatrix3(const float m3[9])
{
    // Reads m3 column-major, like Mat4f.
    auto e = [m3](int r, int c) { return m3[3 * c + r]; };
    const float trace = e(0, 0) + e(1, 1) + e(2, 2);
    // A positive trace keeps s = sqrt(trace + 1) = 2w well away from 0.
    if (trace > 0) {
        float s = std::sqrt(trace + 1);
        w = s / 2;
        s = 0.5f / s;
        x = (e(2, 1) - e(1, 2)) * s;
        y = (e(0, 2) - e(2, 0)) * s;
        z = (e(1, 0) - e(0, 1)) * s;
        return;
    }
    // Otherwise the largest diagonal element picks the component to solve first; 180 degrees about
    // x has diagonal (1, -1, -1), i = 0, s = 2, x = 1, w = 0.
    int i = e(1, 1) > e(0, 0) ? 1 : 0;
    if (e(2, 2) > e(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    float q[3];
    float s = std::sqrt(e(i, i) - (e(j, j) + e(k, k)) + 1);
    q[i] = s / 2;
    s = 0.5f / s;
    w = (e(k, j) - e(j, k)) * s;
    q[j] = (e(j, i) + e(i, j)) * s;
    q[k] = (e(k, i) + e(i, k)) * s;
    x = q[0];
    y = q[1];
    z = q[2];
}

void Quatf::FromMatrix(const Mat4f& m4)
{
    // The upper-left 3x3 in column-major order; translation is dropped.
    const float m3[9] = {m4.m[0], m4.m[1], m4.m[2], m4.m[4], m4.m[5], m4.m[6], m4.m[8], m4.m[9], m4.m[10]};
    FromMatrix3(m3);
}

void Quatf::FromAxes(Vec3f xAxis, Vec3f yAxis)
{
    xAxis.Normalize();
    yAxis.Normalize();
    // The result is a proper rotation only when the two axes are perpendicular; they are
    // normalised but not orthogonalised.
    const Vec3f zAxis = xAxis.Cross(yAxis);
    const float m3[9] = {xAxis.x, xAxis.y, xAxis.z, yAxis.x, yAxis.y, yAxis.z, zAxis.x, zAxis.y, zAxis.z};
    FromMatrix3(m3);
}

Quatf Quatf::Slerp(const Quatf& a, const Quatf& b, float t)
{
    const float c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // c is the 4D cosine between a and b; below -1 + 1e-6 they are treated as opposite.
    if (c + 1 > 1e-6f) {
        float wa, wb;
        // Near c = 1, sin(theta) is close to 0, so linear weights replace the division.
        if (1 - c > 1e-6f) {
            const float theta = std::acos(c);
            const float st = std::sin(theta);
            wa = std::sin((1 - t) * theta) / st;
            wb = std::sin(t * theta) / st;
        } else {
            wa = 1 - t;
            wb = t;
        }
        return Quatf(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
    }
    // Opposite quaternions: turn through a perpendicular one.
    const Quatf p(b.z, -b.y, b.x, -b.w);
    // The weights trace a quarter turn from a at t = 0 to p at t = 1; p . b cancels term by term
    // to 0.
    const float wa = std::sin((1 - t) * 1.5707963f);
    const float wp = std::sin(t * 1.5707963f);
    return Quatf(wa * a.w + wp * p.w, wa * a.x + wp * p.x, wa * a.y + wp * p.y, wa * a.z + wp * p.z);
}

// ---- Random numbers ----

float RandomFloat(float a, float b)
{
    const int r = ProjectRand();
    // (b - a) + a need not round back to b: the top draw returns b itself, and
    // no draw may land one ulp beyond an end.
    if (r == PROJECT_RAND_MAX) return b;
    // Works for a > b as well: a = 3, b = 1, r = 0 gives 3, and the clamp orders the ends.
    const float v = float(r) / 32767.0f * (b - a) + a;
    const float lo = std::min(a, b), hi = std::max(a, b);
    return std::min(std::max(v, lo), hi);
}

// Both 0 and 1 are reachable.
float RandomUnit() { return float(ProjectRand()) / 32767.0f; }

int RandomInt(int a, int b)
{
    if (a > b) {
        // The distribution is undefined for a reversed range.
        DEBUG_TRACE("RandomInt: %d > %d, bounds swapped\n", a, b);
        std::swap(a, b);
    }
    // Both ends are included after the swap.
    std::uniform_int_distribution<int> dist(a, b);
    return dist(g_randomEngine);
}
