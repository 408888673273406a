// Vertex, colour and texture-coordinate arrays of one draw call, kept between
// frames so that a frame allocates nothing once they have grown to the scene.
#pragma once

#include <vector>

#include "Math3D/Math3D.h"

struct VertexBatch {
    std::vector<float> vertices, colours, texCoords;

    void Clear()
    {
        vertices.clear();
        colours.clear();
        texCoords.clear();
    }
    void Add(const Vec3f& p) { vertices.insert(vertices.end(), {p.x, p.y, p.z}); }
    void Add(const Vec3f& p, const float rgba[4])
    {
        Add(p);
        colours.insert(colours.end(), rgba, rgba + 4);
    }
    void Add(const Vec3f& p, float u, float v)
    {
        Add(p);
        texCoords.insert(texCoords.end(), {u, v});
    }
    void Add(const Vec3f& p, const float rgba[4], float u, float v)
    {
        Add(p, rgba);
        texCoords.insert(texCoords.end(), {u, v});
    }
    // One call from the arrays that are filled (mode: GL_TRIANGLES, GL_LINES ...).
    void Draw(unsigned mode) const;
};
