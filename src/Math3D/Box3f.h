// An axis-aligned box of six floats: min x, min y, min z, max x, max y, max z.
#pragma once

#include <cfloat>

#include "Math3D/Math3D.h"

struct Box3f {
    float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;

    Box3f() = default;
    Box3f(float x0, float y0, float z0, float x1, float y1, float z1)
        : minX(x0), minY(y0), minZ(z0), maxX(x1), maxY(y1), maxZ(z1) {}

    // (FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX): contains nothing.
    static Box3f Empty() { return {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}; }
    bool IsEmpty() const { return minX > maxX || minY > maxY || minZ > maxZ; }

    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
    float CentreX() const { return (minX + maxX) * 0.5f; }

    Box3f Translated(const Vec3f& d) const { return {minX + d.x, minY + d.y, minZ + d.z, maxX + d.x, maxY + d.y, maxZ + d.z}; }
    bool operator==(const Box3f& o) const
    {
        return minX == o.minX && minY == o.minY && minZ == o.minZ && maxX == o.maxX && maxY == o.maxY && maxZ == o.maxZ;
    }
    bool operator!=(const Box3f& o) const { return !(*this == o); }
};
