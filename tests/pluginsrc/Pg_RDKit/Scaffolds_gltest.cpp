// The scaffold commands' display lists with a GL context: after two runs
// one highlight per processed object and one list per group scaffold, none
// of the first run's left; each highlight glows on exactly the bonds between
// matched atoms.
#include "MolDrawFixture.h"

#include <set>

#include <GraphMol/Substruct/SubstructMatch.h>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Pg_RDKit/Scaffolds.h"
#include "molspecific/PgOptions.h"
#include "pluginsrc/Pg_RDKit/ChemSetFixture.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"
#include "support/TestSupport.h"

using namespace moltest;

namespace {

class ScaffoldsGl : public chemtest::ChemSet {
protected:
    void SetUp() override
    {
        chemtest::ChemSet::SetUp();
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        g_dOptions.molDrawStyle = 0;
        g_dOptions.hideHydrogens = 1;
        g_colorMode = true;
        g_cellWidth = 10;
        BuildBondTubeLists();
        glDisable(GL_LIGHTING);
    }
    void TearDown() override
    {
        for (ScaffEntry* e : g_scaffoldLists) ScaffListDelete(e);
        g_scaffoldLists.clear();
        for (int list : g_molScaffoldLists) DeleteDisplayList(list);
        g_molScaffoldLists.clear();
        g_scaffoldGrouping.clear();
        EXPECT_EQ(gl.Error(), 0u);
        chemtest::ChemSet::TearDown();
    }

    // Display lists alive among the names up to the highest one handed out.
    static int LiveLists()
    {
        const GLuint probe = glGenLists(1);
        glDeleteLists(probe, 1);
        int alive = 0;
        for (GLuint name = 1; name < probe; ++name) alive += glIsList(name) ? 1 : 0;
        return alive;
    }

    static std::vector<FbPrimitive> Replay(int list)
    {
        FbWorldView();
        std::vector<FbPrimitive> out = GlFeedback([list] { glCallList(GLuint(list)); });
        FbWorldViewEnd();
        return out;
    }

    GlTestContext gl;
};

bool Touches(const std::vector<FbPrimitive>& prims, const Vec3f& p)
{
    for (const FbPrimitive& prim : prims)
        for (const FbVertex& v : prim.v)
            if (Near(v.p, p, 1e-3f)) return true;
    return false;
}

}  // namespace

TEST_F(ScaffoldsGl, TwoRunsLeaveOneHighlightPerObjectAndOneListPerScaffold)
{
    ASSERT_EQ(Open("bzr.sdf", chemtest::Bzr()), 163);
    // The objects' own lists, which opening leaves to idle time, first.
    while (ObjGenListsPending(1000)) {}
    const int before = LiveLists();
    Pg_MurckoGroups();
    const int afterFirst = LiveLists();
    Pg_MurckoGroups();
    EXPECT_EQ(LiveLists(), afterFirst);

    std::set<int> highlights;
    for (int list : g_molScaffoldLists) {
        EXPECT_TRUE(list > 0 && glIsList(GLuint(list)));
        highlights.insert(list);
    }
    EXPECT_EQ(highlights.size(), 163u);
    int scaffolds = 0;
    for (const ScaffEntry* e : g_scaffoldLists)
        if (e) {
            EXPECT_TRUE(e->list > 0 && glIsList(GLuint(e->list)));
            ++scaffolds;
        }
    EXPECT_EQ(scaffolds, 31);
    // The object lists were rebuilt in place; what the run added is its own.
    EXPECT_EQ(LiveLists() - before, 163 + 31);

    // Each highlight glows on the bonds between matched atoms and on no
    // other bond.
    int checked = 0;
    for (int g = 0; g < g_clusterCount && checked < 40; ++g) {
        const ClusterClass* group = ClusterGroupAt(g);
        if (!group || !g_scaffoldLists[size_t(g)]) continue;
        for (int obj : group->CollectObjects()) {
            const RDKit::ROMol& mol = *g_molStore[size_t(obj)];
            RDKit::MatchVectType match;
            ASSERT_TRUE(RDKit::SubstructMatch(mol, *g_scaffoldLists[size_t(g)]->mol, match));
            std::set<int> matched;
            for (const auto& pair : match) matched.insert(pair.second);
            const std::vector<FbPrimitive> glow = Replay(g_molScaffoldLists[size_t(obj)]);
            ASSERT_FALSE(glow.empty());
            for (const RDKit::Bond* b : mol.bonds()) {
                const Vec3f a = AtomPos(mol, b->getBeginAtomIdx()), e = AtomPos(mol, b->getEndAtomIdx());
                const Vec3f d = a - e, corner = (a + e) * 0.5f + d * 0.6f + Vec3f(-d.y, d.x, 0) * 0.5f;
                const bool inside = matched.count(int(b->getBeginAtomIdx())) && matched.count(int(b->getEndAtomIdx()));
                EXPECT_EQ(Touches(glow, corner), inside) << obj << " bond " << b->getIdx();
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);

    // MCS afterwards replaces them all: still one per aligned object, none left over.
    Pg_McsAlignGroups();
    EXPECT_LE(LiveLists(), afterFirst);
}

TEST_F(ScaffoldsGl, TheBlackAndWhiteLookGlowsInTheScaffoldColourRed)
{
    // The colour look's glow is white; the black-and-white look's is the
    // highlight colour of the options, red unless the user chose another.
    g_colorMode = false;
    g_pgOptions.scaffoldColor = QColor(255, 0, 0, 255);
    ASSERT_EQ(Open("bzr.sdf", chemtest::Bzr().mid(0, 12)), 12);
    Pg_MurckoGroups();
    int glowing = 0;
    for (int obj = 0; obj < 12; ++obj) {
        ASSERT_GT(g_molScaffoldLists[size_t(obj)], 0) << obj;
        for (const FbPrimitive& prim : Replay(g_molScaffoldLists[size_t(obj)]))
            for (const FbVertex& v : prim.v) {
                EXPECT_EQ(std::vector<float>(v.rgba, v.rgba + 4), (std::vector<float>{1, 0, 0, 1})) << obj;
                ++glowing;
            }
    }
    EXPECT_GT(glowing, 12 * 4);
}
