// The scene's sphere and arrow primitives.  One unit geodesic sphere (320
// triangles) is built once with the GL context current and drawn at any
// position and radius, also inside display lists being compiled (the atoms of
// the sphere display mode); the flat arrow draws plot axes.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "Math3D/Math3D.h"

struct SphereMesh {
    // Latitude-longitude mesh: per vertex three floats of position, normal,
    // tangent and binormal, two of texture coordinates; three indices per
    // triangle.  Built and uploaded, drawn by nothing.
    std::vector<float> uvPositions, uvNormals, uvTangents, uvBinormals, uvTexCoords;
    std::vector<GLuint> uvIndices;
    int uvVertexCount = 0;
    GLuint uvPositionBuffer = 0;
    // Normals of the latitude-longitude mesh, then of the geodesic mesh.
    GLuint normalBuffer = 0;

    // Geodesic mesh: unit positions (each equal to its normal) and triangles
    // counter-clockwise seen from outside.
    static constexpr int kVertexCapacity = 10320;
    int vertexCapacity = kVertexCapacity;
    std::vector<Vec3f> vertices;
    std::vector<GLuint> indices;
};

extern SphereMesh g_sphereMesh;

// Fills the latitude-longitude arrays (stacks + 1) x (slices + 1) vertices.
void BuildUVSphere(int stacks, int slices);
// BuildUVSphere(10, 10) and its position and normal buffers; leaves the vertex
// and normal arrays enabled on them.
void BuildUVSphereBuffers();

// The geodesic mesh without GL: the icosahedron split until every edge is
// shorter than 0.5.  False (with a trace line) when the vertex array is full.
bool BuildGeodesicMesh();
// BuildGeodesicMesh and the buffer of its normals.
void BuildGeodesicSphere();
// Index of a stored vertex equal to v within 1e-6 relative per coordinate
// (absolute for a coordinate of 0), else of v appended; -1 when full.
int SphereAddVertex(const Vec3f& v);
// Splits the triangle until its edges are short enough; false when full.
bool SphereSubdivide(int i0, int i1, int i2);
// Appends the triangle as (i2, i1, i0).
void SphereEmitTriangle(int i0, int i1, int i2);

// The geodesic sphere scaled by radius and moved to (x, y, z), as triangles
// in the current colour and material; the modelview is not changed.
void DrawSphere(float radius, float x, float y, float z);
// A display list drawing DrawSphere(radius, 0, 0, 0), made on the first call
// for that radius in the current context and shared by every caller: the
// atoms of the spheres mode translate and call it instead of copying the
// mesh into each molecule's list.  0 without the mesh or a context, and for
// a radius not made yet while a list is being compiled (lists cannot be made
// inside one): callers make theirs before they compile.
GLuint SphereList(float radius);
// A flat arrow from position along direction, length long: the shaft's
// outline 0.025 x length wide up to 0.8 x length, then a filled head
// 0.045 x length wide at its base.
void DrawArrow(const Vec3f& position, const Vec3f& direction, const float colour[4], float length);
