// The sphere meshes without GL.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "opengl/Sphere.h"

namespace {

// The meshes are process-wide: each test leaves them rebuilt as the program has them.
class SphereMeshTest : public ::testing::Test {
protected:
    // Capacity is restored before the rebuild, because a test that lowered it would otherwise stop
    // the rebuild at that limit. Both meshes are then rebuilt, the UV one on the 10 by 10 grid.
    void TearDown() override
    {
        g_sphereMesh.vertexCapacity = SphereMesh::kVertexCapacity;
        BuildUVSphere(10, 10);
        BuildGeodesicMesh();
    }
};

}  // namespace

TEST_F(SphereMeshTest, GeodesicMeshIsAUnitSphereFacingOutward)
{
    ASSERT_TRUE(BuildGeodesicMesh());
    const SphereMesh& m = g_sphereMesh;
    // 960 indices make 320 triangles, and every one of the 162 vertices must lie on the unit
    // sphere.
    ASSERT_EQ(m.vertices.size(), 162u);
    ASSERT_EQ(m.indices.size(), 960u);
    for (const Vec3f& v : m.vertices) EXPECT_NEAR(v.Length(), 1.0, 1e-6);
    std::set<GLuint> used;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3f a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        const Vec3f normal = (b - a).Cross(c - a);
        // (b - a) x (c - a) points away from the centre only when a, b, c run counter-clockwise as
        // seen from outside. A positive dot product with the centroid therefore means the front
        // face looks outward.
        EXPECT_GT(normal.Dot((a + b + c) / 3), 0) << "triangle " << t / 3;
        // An edge limit of 0.5 rules out triangles that join far-apart vertices.
        EXPECT_LT((a - b).Length(), 0.5f);
        used.insert(m.indices.begin() + long(t), m.indices.begin() + long(t) + 3);
    }
    EXPECT_EQ(used.size(), 162u);  // no stray vertex, no duplicate left unused
}

TEST_F(SphereMeshTest, AddVertexFindsAStoredVertexWithinTheTolerance)
{
    g_sphereMesh.vertices.clear();
    // Starting from an empty array, each new point gets the next index, beginning at 0.
    ASSERT_EQ(SphereAddVertex(Vec3f(0.5f, -2, 0)), 0);
    ASSERT_EQ(SphereAddVertex(Vec3f(1, 1, 1)), 1);
    // Each coordinate is compared against the incoming point. A difference within 1e-6 of the
    // incoming value matches, and where that value is 0 the bound is an absolute 1e-6. So (7, 7,
    // 0) finds index 5, stored with z = 9e-7. (7, 7, -2e-6) is off by 2.9e-6, far beyond 1e-6 of
    // 2e-6, and is added as 6.
    const struct {
        Vec3f v;
        int index;
    } cases[] = {
        {{0.5f * (1 + 5e-7f), -2 * (1 - 5e-7f), 0}, 0},  // within 1e-6 relative
        {{0.5f, -2, 0}, 0},
        {{0.5f, -2, 5e-7f}, 2},            // relative to the new vertex's 5e-7: far off
        {{0.5f * (1 + 3e-6f), -2, 0}, 3},
        {{1, 1, 1 + 2e-6f}, 4},
        {{7, 7, 9e-7f}, 5},
        {{7, 7, 0}, 5},                    // a coordinate of 0: absolute 1e-6
        {{7, 7, -2e-6f}, 6},
    };
    // The cases run in order and each miss appends a vertex, so every later expected index counts
    // the misses before it.
    for (const auto& c : cases)
        EXPECT_EQ(SphereAddVertex(c.v), c.index) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST_F(SphereMeshTest, AFullVertexArrayStopsTheBuild)
{
    // 100 is below the 162 vertices the geodesic build stores, so the build fails after filling
    // exactly 100.
    g_sphereMesh.vertexCapacity = 100;
    EXPECT_FALSE(BuildGeodesicMesh());
    EXPECT_EQ(g_sphereMesh.vertices.size(), 100u);
    // A full array refuses a new point with -1 but still finds stored points.
    EXPECT_EQ(SphereAddVertex(Vec3f(7, 7, 7)), -1);
    EXPECT_EQ(SphereAddVertex(g_sphereMesh.vertices[99]), 99);  // still found
}

TEST_F(SphereMeshTest, UVMeshHasItsGridAndZeroTangentsAtThePoles)
{
    BuildUVSphere(10, 10);
    const SphereMesh& m = g_sphereMesh;
    // A 10 by 10 grid has 11 x 11 = 121 vertices of three floats each, and 100 quads of two
    // triangles, which is 600 indices.
    EXPECT_EQ(m.uvVertexCount, 121);
    ASSERT_EQ(m.uvPositions.size(), 363u);
    EXPECT_EQ(m.uvIndices.size(), 600u);
    for (int j = 0; j <= 10; ++j)
        for (const int i : {0, 10}) {
            // Vertex (i, j) sits at i * 11 + j. Rows i = 0 and i = 10 are the poles at z = 1 and z
            // = -1, where the tangent's x and y are zero.
            const size_t v = size_t(i * 11 + j) * 3;
            EXPECT_NEAR(m.uvTangents[v], 0, 1e-6);
            EXPECT_NEAR(m.uvTangents[v + 1], 0, 1e-6);
            EXPECT_NEAR(m.uvPositions[v + 2], i == 0 ? 1 : -1, 1e-6);
        }
    // Vertex (i, j) = (5, 3): theta 90 degrees, phi 108 degrees.
    const size_t v = size_t(5 * 11 + 3);
    EXPECT_NEAR(m.uvPositions[3 * v], std::cos(108 * M_PI / 180), 1e-5);
    EXPECT_NEAR(m.uvPositions[3 * v + 1], std::sin(108 * M_PI / 180), 1e-5);
    // Texture u is j / 10 = 0.3 and v is i / 10 = 0.5.
    EXPECT_NEAR(m.uvTexCoords[2 * v], 0.3, 1e-6);
    EXPECT_NEAR(m.uvTexCoords[2 * v + 1], 0.5, 1e-6);
    // First quad: (v(0,0), v(1,0), v(1,1)) and (v(0,0), v(1,1), v(0,1)).
    EXPECT_EQ(std::vector<GLuint>(m.uvIndices.begin(), m.uvIndices.begin() + 6),
              (std::vector<GLuint>{0, 11, 12, 0, 12, 1}));
}
