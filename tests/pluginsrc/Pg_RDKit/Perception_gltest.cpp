// "3D to 2D" rebuilds the object's display list from the flat molecule: the
// list replayed in feedback mode lies in the plane z = 0.
#include <GL/glew.h>

#include <cmath>

#include <gtest/gtest.h>

#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/Perception.h"
#include "molspecific/PgHooks.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"

using namespace chemtest;

namespace {

// The largest |z| of the vertices the object's list draws.
float Depth(int obj)
{
    FbWorldView();
    const std::vector<FbPrimitive> drawn = GlFeedback([obj] { glCallList(GLuint(g_objList[obj])); });
    FbWorldViewEnd();
    float depth = -1;
    for (const FbPrimitive& prim : drawn)
        for (const FbVertex& v : prim.v) depth = std::max(depth, std::abs(v.p.z));
    return depth;
}

class PerceptionGl : public ChemSet {};

}  // namespace

TEST_F(PerceptionGl, ThreeDToTwoDRedrawsTheFlatMolecule)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.Created());
    ASSERT_TRUE(gl.Current());
    g_dOptions.molDrawStyle = 0;
    BuildBondTubeLists();
    glDisable(GL_LIGHTING);
    ASSERT_EQ(Open("two.sdf", Bzr().mid(0, 2)), 2);
    for (int obj = 0; obj < 2; ++obj) ObjGenListHomeColor(obj);
    const int before = g_objList[0];
    ASSERT_GT(Depth(0), 0.1f);  // read in 3D

    g_currentObject = 0;
    Pg_To2D();

    EXPECT_NE(g_objList[0], before);
    EXPECT_GE(Depth(0), 0.0f);  // something is drawn
    EXPECT_LT(Depth(0), 1e-4f);
    EXPECT_GT(Depth(1), 0.1f);  // the other object is left alone
    ObjectTableFree();
    EXPECT_EQ(gl.Error(), 0u);
}
