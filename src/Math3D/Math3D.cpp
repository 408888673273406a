#include "Math3D/Math3D.h"

void Quatf::Rotate(float angleDegrees, const Vec3f& axis)
{
    const float h = angleDegrees * 3.1415925f / 180.0f * 0.5f;
    const float c = std::cos(h);
    const float s = std::sin(h);
    const float sx = s * axis.x, sy = s * axis.y, sz = s * axis.z;
    const float nw = w * c - x * sx - y * sy - z * sz;
    const float nx = w * sx + x * c - y * sz + z * sy;
    const float ny = x * sz + w * sy + y * c - z * sx;
    const float nz = w * sz - x * sy + y * sx + z * c;
    const float len = std::sqrt(nw * nw + nx * nx + ny * ny + nz * nz);
    w = nw / len;
    x = nx / len;
    y = ny / len;
    z = nz / len;
}
