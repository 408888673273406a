/*
 * Builds the sphere geometry kept in g_sphereMesh and draws with it. BuildUVSphere fills a
 * latitude-longitude grid with normals, tangents and texture coordinates; BuildUVSphereBuffers
 * uploads its positions and normals as vertex arrays. BuildGeodesicMesh starts from an icosahedron
 * and subdivides each face, merging shared vertices, until every edge is shorter than 0.5.
 * BuildGeodesicSphere uploads only its normals. DrawSphere and SphereList draw nothing until that
 * has run. SphereList caches one display list per radius for the current context and normal
 * buffer.
 */
#include "opengl/Sphere.h"

#include "opengl/GLContext.h"
#include "sirelmain/Diagnostics.h"

SphereMesh g_sphereMesh;

namespace {

void Append(std::vector<float>& out, const Vec3f& v)
{
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

// A static-draw array buffer holding the floats; GL_ARRAY_BUFFER is left bound to it.
GLuint UploadFloats(const std::vector<float>& data)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The size is in bytes: three floats per vertex times sizeof(float).
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    return buffer;
}

// The sphere lists of one context, by radius (few: one per element in use).
struct SphereLists {
    // Compared by identity only; lists are dropped when the context or the mesh's normal buffer
    // changes.
    const void* context = nullptr;
    GLuint normalBuffer = 0;  // of the mesh they were made from
    // Looked up by exact radius, so every distinct float radius compiles a list of its own.
    std::vector<std::pair<float, GLuint>> lists;
};

SphereLists s_sphereLists;

}  // namespace

void BuildUVSphere(int stacks, int slices)
{
    SphereMesh& m = g_sphereMesh;
    m.uvPositions.clear();
    m.uvNormals.clear();
    m.uvTangents.clear();
    m.uvBinormals.clear();
    m.uvTexCoords.clear();
    m.uvIndices.clear();
    const float toRadians = 0.017453292f;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            // theta runs pole to pole (0 to 180 degrees) and phi once round (0 to 360). The seam
            // column is duplicated so u runs 0 to 1 without wrapping.
            const float theta = i * 180.0f / stacks * toRadians;
            const float phi = j * 360.0f / slices * toRadians;
            const Vec3f p(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
            // p is already unit length; dividing keeps the normal unit against rounding.
            const Vec3f n = p / p.Length();
            const Vec3f tangent(-n.y, n.x, 0);  // zero at the poles
            Append(m.uvPositions, p);
            Append(m.uvNormals, n);
            Append(m.uvTangents, tangent);
            Append(m.uvBinormals, tangent.Cross(n));
            m.uvTexCoords.push_back(float(j) / slices);
            m.uvTexCoords.push_back(float(i) / stacks);
        }
    // Example: 10 stacks and 10 slices give 11*11 = 121 vertices and 10*10*6 = 600 indices.
    m.uvVertexCount = (stacks + 1) * (slices + 1);
    // Row i, column j of the (slices + 1)-wide grid; each grid cell becomes two triangles.
    const auto v = [slices](int i, int j) { return GLuint(i * (slices + 1) + j); };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
            m.uvIndices.insert(m.uvIndices.end(),
                               {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j), v(i + 1, j + 1), v(i, j + 1)});
}

void BuildUVSphereBuffers()
{
    BuildUVSphere(10, 10);
    SphereMesh& m = g_sphereMesh;
    // The pointers are set while each buffer is bound, with offset 0, so they keep referring to
    // those buffers after GL_ARRAY_BUFFER is unbound.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    m.uvPositionBuffer = UploadFloats(m.uvPositions);
    m.normalBuffer = UploadFloats(m.uvNormals);
    glBindBuffer(GL_ARRAY_BUFFER, m.uvPositionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m.normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int SphereAddVertex(const Vec3f& v)
{
    std::vector<Vec3f>& vertices = g_sphereMesh.vertices;
    // Linear search with Vec3AlmostEqual, so a midpoint shared by two neighbouring triangles gets
    // one index.
    for (size_t i = 0; i < vertices.size(); ++i)
        if (Vec3AlmostEqual(vertices[i], v)) return int(i);
    // Capacity is fixed by vertexCapacity; -1 tells the caller to stop building.
    if (int(vertices.size()) >= g_sphereMesh.vertexCapacity) {
        DEBUG_TRACE("sphere vertex array full at %d vertices\n", g_sphereMesh.vertexCapacity);
        return -1;
    }
    vertices.push_back(v);
    return int(vertices.size()) - 1;
}

void SphereEmitTriangle(int i0, int i1, int i2)
{
    // Indices are stored in reverse order, flipping the winding of every triangle.
    g_sphereMesh.indices.insert(g_sphereMesh.indices.end(), {GLuint(i2), GLuint(i1), GLuint(i0)});
}

bool SphereSubdivide(int i0, int i1, int i2)
{
    const std::vector<Vec3f>& v = g_sphereMesh.vertices;
    // Midpoints are pushed back onto the unit sphere before they are added.
    const auto midpoint = [&v](int a, int b) {
        Vec3f m = (v[size_t(a)] + v[size_t(b)]) * 0.5f;
        m.Normalize();
        return SphereAddVertex(m);
    };
    for (;;) {
        const Vec3f p0 = v[size_t(i0)], p1 = v[size_t(i1)], p2 = v[size_t(i2)];
        // All three edges must be shorter than 0.5 before the triangle is emitted.
        if ((p0 - p1).Length() < 0.5f && (p1 - p2).Length() < 0.5f && (p2 - p0).Length() < 0.5f) {
            SphereEmitTriangle(i0, i1, i2);
            return true;
        }
        const int m01 = midpoint(i0, i1), m12 = midpoint(i1, i2), m02 = midpoint(i0, i2);
        if (m01 < 0 || m12 < 0 || m02 < 0) return false;
        // The three corner triangles recurse. The centre triangle (m01, m12, m02) is handled by
        // the next turn of the loop instead of a fourth call.
        if (!SphereSubdivide(i0, m01, m02) || !SphereSubdivide(m01, i1, m12) || !SphereSubdivide(m02, m12, i2))
            return false;
        i0 = m01;
        i1 = m12;
        i2 = m02;
    }
}

bool BuildGeodesicMesh()
{
    SphereMesh& m = g_sphereMesh;
    m.vertices.clear();
    m.indices.clear();
    // The twelve icosahedron corners on the unit sphere; the twenty faces index them.
    const float a = 0.52573115f, b = 0.85065085f;
    const Vec3f corners[12] = {{0, a, -b}, {a, b, 0},  {-a, b, 0}, {0, a, b},   {0, -a, b},  {-b, 0, a},
                               {0, -a, -b}, {b, 0, -a}, {b, 0, a}, {-b, 0, -a}, {a, -b, 0}, {-a, -b, 0}};
    for (const Vec3f& c : corners)
        if (SphereAddVertex(c) < 0) return false;
    static const int faces[20][3] = {{0, 1, 2},  {3, 2, 1},  {3, 4, 5},  {3, 8, 4},  {0, 6, 7},
                                     {0, 9, 6},  {4, 10, 11}, {6, 11, 10}, {2, 5, 9},  {11, 9, 5},
                                     {1, 7, 8},  {10, 8, 7}, {3, 5, 2},  {3, 1, 8},  {0, 2, 9},
                                     {0, 7, 1},  {6, 9, 11}, {6, 10, 7}, {4, 11, 5}, {4, 8, 10}};
    for (const auto& f : faces)
        if (!SphereSubdivide(f[0], f[1], f[2])) return false;
    // Every vertex ends at unit length, which lets BuildGeodesicSphere reuse positions as normals.
    for (Vec3f& v : m.vertices) v.Normalize();
    return true;
}

void BuildGeodesicSphere()
{
    // On failure nothing is uploaded. The normal buffer stays 0, so DrawSphere and SphereList keep
    // drawing nothing.
    if (!BuildGeodesicMesh()) return;
    std::vector<float> normals;
    normals.reserve(g_sphereMesh.vertices.size() * 3);
    for (const Vec3f& v : g_sphereMesh.vertices) Append(normals, v);
    g_sphereMesh.normalBuffer = UploadFloats(normals);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawSphere(float radius, float x, float y, float z)
{
    const SphereMesh& m = g_sphereMesh;
    if (m.indices.empty() || m.normalBuffer == 0) return;
    // Positions are transformed here, so the normals stay unit length and the
    // modelview is untouched; a display list being compiled keeps the result.
    std::vector<float> positions;
    positions.reserve(m.vertices.size() * 3);
    const Vec3f centre(x, y, z);
    for (const Vec3f& v : m.vertices) Append(positions, v * radius + centre);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Unbinding first makes the vertex pointer refer to client memory, while the normal pointer
    // reads the buffer from offset 0.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glBindBuffer(GL_ARRAY_BUFFER, m.normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    // The indices come from client memory, and the positions vector must live until this call
    // returns.
    glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_INT, m.indices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

GLuint SphereList(float radius)
{
    const void* context = GLContextId();
    if (!context || g_sphereMesh.indices.empty() || g_sphereMesh.normalBuffer == 0) return 0;
    SphereLists& cache = s_sphereLists;
    // Lists of another context, or of a mesh built again, are not ours to call.
    if (cache.context != context || cache.normalBuffer != g_sphereMesh.normalBuffer) {
        cache.lists.clear();
        cache.context = context;
        cache.normalBuffer = g_sphereMesh.normalBuffer;
    }
    for (const auto& [r, list] : cache.lists)
        if (r == radius) return list;
    // glNewList cannot start while another list is being compiled, so a caller inside one gets 0
    // and must draw directly.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) return 0;
    const GLuint list = glGenLists(1);
    // glGenLists returns 0 when no list name is available.
    if (list == 0) return 0;
    glNewList(list, GL_COMPILE);
    DrawSphere(radius, 0, 0, 0);
    glEndList();
    cache.lists.emplace_back(radius, list);
    return list;
}

void DrawArrow(const Vec3f& position, const Vec3f& direction, const float colour[4], float length)
{
    // The frame's z axis is the negated direction, so the arrow points along -z.
    Mat4f frame;
    // The frame is built at the origin; the translation comes from glTranslatef below.
    Vec3f(0, 0, 0).SegmentFrame(direction, frame, false, Vec3f());
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glMultMatrixf(frame.m);
    // The arrow is 0.025 of its length wide. Example: length 40 gives a 1-unit shaft to 32 units,
    // a 1.8-unit head base and the tip at 40 units along -z.
    glScalef(length * 0.025f, length * 0.025f, length);
    glColor4fv(colour);
    glBegin(GL_LINE_LOOP);
    // The shaft and head lie flat in the frame's y-z plane (x = 0).
    glVertex3f(0, -0.5f, 0);
    glVertex3f(0, 0.5f, 0);
    glVertex3f(0, 0.5f, -0.8f);
    glVertex3f(0, -0.5f, -0.8f);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex3f(0, -0.9f, -0.8f);
    glVertex3f(0, 0.9f, -0.8f);
    glVertex3f(0, 0, -1);
    glEnd();
    glPopMatrix();
}
