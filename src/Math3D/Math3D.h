// The scene's small linear algebra for the fixed-function pipeline: vectors,
// column-major matrices, quaternions, projection, frustum culling, segment
// frames and the random helpers.  Nothing here allocates.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

struct Mat4f;
class QString;

struct Vec3f {
    float x = 0, y = 0, z = 0;

    Vec3f() = default;
    Vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3f operator-() const { return {-x, -y, -z}; }
    Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3f& operator+=(const Vec3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3f& operator-=(const Vec3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3f& o) const { return !(*this == o); }

    float Dot(const Vec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3f Cross(const Vec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSq() const { return x * x + y * y + z * z; }
    // True when any coordinate differs from the stored one by the tolerance
    // of FloatAlmostEqual (stored being the reference).
    bool Differs(const Vec3f& stored) const;

    // Divides by the length in place and returns the length (no zero test).
    float Normalize();
    // Rotation frame whose z column is the unit direction from other to this
    // point; returns the distance.
    float SegmentFrame(const Vec3f& other, Mat4f& out, bool useReference, const Vec3f& reference) const;
    // Rotation frame whose x column is the unit direction from this point to other.
    float SegmentFrameX(const Vec3f& other, Mat4f& out, bool useReference, const Vec3f& reference) const;
    // x, y, z copied into the shared static buffer (valid until the next call).
    const float* StaticPtr() const;

    // Text at this point with the scene's large font, in the colour and at
    // the size given: starting here, centred here, ending here, or centred
    // here turned so that its x axis points from the world origin towards
    // direction.  Defined with the scene's drawing (GL).
    void DrawText(const float rgba[4], float scale, const QString& text) const;
    void DrawTextCentred(const float rgba[4], float scale, const QString& text) const;
    void DrawTextRight(const float rgba[4], float scale, const QString& text) const;
    void DrawTextFacing(const Vec3f& direction, const float rgba[4], float scale, const QString& text) const;
};

// Four floats copied into the same shared static buffer as Vec3f::StaticPtr.
const float* Color4StaticPtr(const float* rgba);

// Sixteen floats, column-major: element (row r, column c) at 4c + r.
struct Mat4f {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4f Identity() { return Mat4f(); }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    void PreMultiply(const Mat4f& a);                 // this := a x this
    void Translate(float x, float y, float z);        // this := this x T
    void LookAt(const Vec3f& eye, const Vec3f& center, const Vec3f& up);
    void Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    void Perspective(float fovyDegrees, float aspect, float nearZ, float farZ);
    void Inverse(Mat4f& out) const;                   // identity when |det| < 1e-6
    // FloatAlmostEqual per element, other being the reference value.
    bool ApproxEqual(const Mat4f& other) const;
};

// w, x, y, z; identity (1, 0, 0, 0).
struct Quatf {
    float w = 1, x = 0, y = 0, z = 0;

    Quatf() = default;
    Quatf(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    bool operator==(const Quatf& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }

    void ToMatrix(Mat4f& out) const;
    void FromMatrix3(const float m3[9]);
    void FromMatrix(const Mat4f& m4);
    void FromAxes(Vec3f xAxis, Vec3f yAxis);
    static Quatf Slerp(const Quatf& a, const Quatf& b, float t);
    // q := rotation(angle degrees about axis) x q (Hamilton product, the
    // turn on the left), then renormalised.
    void Rotate(float angleDegrees, const Vec3f& axis);
};

// Window coordinates of an object point; false when the clip w is 0.
bool ProjectPoint(const Vec3f& p, const Mat4f& modelview, const Mat4f& projection, const int viewport[4],
                  Vec3f& out);
// Object point under a window point at a depth; false when the w is 0.
bool UnProjectPoint(double winX, double winY, double winZ, const Mat4f& modelview, const Mat4f& projection,
                    const int viewport[4], double* outX, double* outY, double* outZ);

// Right, left, bottom, top, far, near; inside when a x + b y + c z + d > 0.
extern float g_frustumPlanes[6][4];
void ExtractFrustum(const Mat4f& projection, const Mat4f& modelview);
bool BoxInFrustum(float cx, float cy, float cz, float hx, float hy, float hz);
bool PointInFrustum(float x, float y, float z);

// Intersection of the line p0-p1 with the plane; returns the line parameter,
// FLT_MAX (and FLT_MAX in out) when the line is parallel to the plane.
float RayPlaneIntersect(Vec3f& out, const Vec3f& p0, const Vec3f& p1, const float plane[4]);

// |(a - b) / b| < 1e-6, or |a - b| < 1e-6 when b is 0.
bool FloatAlmostEqual(float a, float b);
bool Vec3AlmostEqual(const Vec3f& a, const Vec3f& b);

// Random helpers: RandomFloat (a value between a and b, both included, in
// either order) and RandomUnit ([0, 1]) use the project generator (0..32767);
// RandomInt (a <= b, both included; a reversed range is swapped, traced)
// draws from g_randomEngine (minimal standard LCG, seed 1, never reseeded).
float RandomFloat(float a, float b);
float RandomUnit();
int RandomInt(int a, int b);
extern std::minstd_rand g_randomEngine;
