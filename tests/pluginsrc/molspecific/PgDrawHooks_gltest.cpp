// The drawing hooks under Xvfb.  A spy list of four points (the origin and
// the three unit axes) read back in feedback mode shows the matrix a hook
// draws an object's list with; labels, atom markers and scaffold pictures are
// read back the same way; pictures of single objects by their pixels.
#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"

#include <DataStructs/ExplicitBitVect.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "molspecific/PgDrawHooks.h"
#include "molspecific/PgOptions.h"
#include "opengl/GLStateCache.h"
#include "opengl/OffscreenImage.h"
#include "opengl/TextRenderer.h"
#include "support/FontTestSupport.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"
#include "support/ScopedGroups.h"
#include "support/TestSupport.h"

using namespace moltest;

namespace {

// A list of four points: the origin and the unit axes.
GLuint SpyList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glVertex3f(0, 1, 0);
    glVertex3f(0, 0, 1);
    glEnd();
    glEndList();
    return list;
}

// Origin and the three axes as drawn, from the spy's four points.
struct Frame {
    Vec3f origin, x, y, z;
};

bool SpyFrame(const std::vector<FbPrimitive>& drawn, Frame& f)
{
    const std::vector<FbPrimitive> points = FbOfKind(drawn, FbPrimitive::Point);
    if (points.size() != 4) return false;
    f.origin = points[0].v[0].p;
    f.x = points[1].v[0].p - f.origin;
    f.y = points[2].v[0].p - f.origin;
    f.z = points[3].v[0].p - f.origin;
    return true;
}

// The test font as the large font while it lives.
struct LargeFont {
    OGLFT::FastTexture font{kTestFontFile, false, false, false, 32, 100};
    LargeFont() { g_fontLarge = &font; }
    ~LargeFont() { g_fontLarge = nullptr; }
};

class HooksGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Created());
        ASSERT_TRUE(gl.Current());
        GLStateReset();
        g_dOptions.molDrawStyle = 0;
        g_dOptions.showAtomNames = 0;
        g_dOptions.hideHydrogens = 1;
        g_molZoom = 1;
        MakeTable(2);
        spy = SpyList();
        g_objList[0] = int(spy);
    }
    void TearDown() override
    {
        g_molZoom = 1;
        g_molScaffoldLists.clear();
        ObjectTableFree();
        EXPECT_EQ(gl.Error(), 0u);
    }

    static std::vector<FbPrimitive> Drawn(const std::function<void()>& draw)
    {
        FbWorldView();
        std::vector<FbPrimitive> out = GlFeedback(draw);
        FbWorldViewEnd();
        return out;
    }

    GlTestContext gl{64, 64};
    GLuint spy = 0;
};

}  // namespace

TEST_F(HooksGl, ObjectsAreDrawnWithTheirTransformOnly)
{
    auto* doubleCells = new ClusterClass(0, false);
    doubleCells->cellWidth = 2 * g_cellWidth;
    doubleCells->cellHeight = 2 * g_cellHeight;
    ScopedGroups groups({doubleCells});
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Quatf rotation;
        Vec3f objScale;
        float zoom, scale;
        int mode, group;
        Vec3f x, y, z;  // the drawn axes
    };
    const Case cases[] = {
        {"a single translation", Quatf(), {1, 1, 1}, 1, 1, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"mode 1, double cells: half", Quatf(), {1, 1, 1}, 1, 1, 1, 0, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}},
        {"mode 1 without a group", Quatf(), {1, 1, 1}, 1, 1, 1, -1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"mode 1, group outside the registry", Quatf(), {1, 1, 1}, 1, 1, 1, 7, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"turned, scaled, zoomed", Quatf(h, 0, 0, h), {2, 2, 2}, 1.5f, 0.5f, 0, 0, {0, 1.5f, 0}, {-1.5f, 0, 0},
         {0, 0, 1.5f}},
    };
    for (const Case& c : cases) {
        g_objRotation[0] = c.rotation;
        g_objScale[0] = c.objScale;
        g_molZoom = c.zoom;
        g_objGroup[0] = c.group;
        Frame f;
        ASSERT_TRUE(SpyFrame(Drawn([&] { Pg_DrawObjectAt(0, 10, 20, 30, c.mode, c.scale); }), f)) << c.what;
        EXPECT_TRUE(Near(f.origin, Vec3f(10, 20, 30))) << c.what;
        EXPECT_TRUE(Near(f.x, c.x) && Near(f.y, c.y) && Near(f.z, c.z)) << c.what;
    }

    // Pg_DrawObject and Pg_DrawObjectScaled place it at its position.
    g_objRotation[0] = Quatf();
    g_objScale[0] = Vec3f(1, 1, 1);
    g_molZoom = 1;
    g_objPos[0] = Vec3f(-3, 4, 5);
    Frame f;
    ASSERT_TRUE(SpyFrame(Drawn([] { Pg_DrawObjectScaled(0, 0, 3); }), f));
    EXPECT_TRUE(Near(f.origin, Vec3f(-3, 4, 5)) && Near(f.x, Vec3f(3, 0, 0)));
    ASSERT_TRUE(SpyFrame(Drawn([] { Pg_DrawObject(0, 0); }), f));
    EXPECT_TRUE(Near(f.origin, Vec3f(-3, 4, 5)) && Near(f.x, Vec3f(1, 0, 0)));

    // Sticks and spheres call the list too; any other style never does; no list, nothing.
    for (const int style : {5, 1}) {
        g_dOptions.molDrawStyle = style;
        EXPECT_EQ(Drawn([] { Pg_DrawObject(0, 0); }).size(), 4u) << style;
    }
    g_dOptions.molDrawStyle = 6;
    EXPECT_TRUE(Drawn([] { Pg_DrawObject(0, 0); }).empty());
    g_dOptions.molDrawStyle = 0;
    EXPECT_TRUE(Drawn([] { Pg_DrawObject(1, 0); }).empty());
    EXPECT_TRUE(Drawn([] { Pg_DrawObject(2, 0); }).empty());
}

TEST_F(HooksGl, TheListDrawingAddsMarkersHighlightsAndCloseLabels)
{
    LargeFont font;
    const RDKit::ROMol& mol = SetSmiles(1, "CC[O-]");
    g_objList[1] = int(spy);
    g_objPos[0] = Vec3f(-20, 0, 0);
    g_objPos[1] = Vec3f(20, 0, 0);
    const std::vector<int> both = {0, 1};

    // The spies of both objects at their positions.
    std::vector<FbPrimitive> drawn = Drawn([&] { Pg_DrawObjectList(both); });
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_TRUE(Near(drawn[0].v[0].p, Vec3f(-20, 0, 0)) && Near(drawn[4].v[0].p, Vec3f(20, 0, 0)));

    // Selected atoms get a marker each; a selection longer than the molecule
    // is read only as far as the atoms go.
    delete g_atomSelection[1];
    g_atomSelection[1] = new ExplicitBitVect(10);
    g_atomSelection[1]->setBit(2);
    g_atomSelection[1]->setBit(8);
    drawn = Drawn([&] { Pg_DrawObjectList(both); });
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_TRUE(Near(drawn[4].v[0].p, AtomPos(mol, 2) + Vec3f(20, 0, 0)));

    // The scaffold highlight while scaffolds are built and shown.
    const GLuint highlight = SpyList();
    g_molScaffoldLists = {-1, int(highlight)};
    for (const bool hidden : {false, true}) {
        g_pgOptions.scaffoldsBuilt = true;
        g_pgOptions.scaffoldsHidden = hidden;
        EXPECT_EQ(Drawn([&] { Pg_DrawObjectList(both); }).size(), hidden ? 9u : 13u) << hidden;
    }
    g_pgOptions.scaffoldsBuilt = false;

    // Labels only closer than distance 110: the oxygen's symbol, then its
    // charge right of it and raised.
    g_dOptions.showAtomNames = 1;
    for (const float distance : {100.0f, 109.0f, 110.0f, 150.0f}) {
        g_camera.distance = distance;
        const std::vector<FbPrimitive> quads = FbOfKind(Drawn([&] { Pg_DrawObjectList(both); }), FbPrimitive::Polygon);
        EXPECT_EQ(quads.empty(), distance >= 110) << distance;
        if (quads.empty()) continue;
        ASSERT_EQ(quads.size() % 2, 0u);
        const auto centre = [](const std::vector<FbPrimitive>& q, size_t from, size_t to) {
            Vec3f c;
            int n = 0;
            for (size_t k = from; k < to; ++k)
                for (const FbVertex& v : q[k].v) c += v.p, ++n;
            return c / float(n);
        };
        const size_t half = quads.size() / 2;  // a quad may arrive as two triangles
        const Vec3f symbol = centre(quads, 0, half), charge = centre(quads, half, quads.size());
        EXPECT_GT(charge.x, symbol.x);
        EXPECT_GT(charge.y, symbol.y);
    }
    glDeleteLists(highlight, 1);
}

TEST_F(HooksGl, GroupScaffoldsStandForTheirGroupsOrGiveWayToTheObject)
{
    auto* single = new ClusterClass(0, false);
    auto* pair = new ClusterClass(1, false);
    single->memberCount = 1;
    pair->memberCount = 2;
    pair->cellWidth = 2 * g_cellWidth;
    pair->cellHeight = 2 * g_cellHeight;
    ScopedGroups groups({single, pair});
    auto* entry = new ScaffEntry;
    entry->list = int(SpyList());
    g_scaffoldLists = {nullptr, entry};
    g_molScaffoldLists = {-1, -1};
    g_pgOptions.scaffoldsBuilt = true;

    // The pair's picture at (1, 2, 3), fitted from its double cells.
    g_mouse.shift = 1;
    Frame f;
    ASSERT_TRUE(SpyFrame(Drawn([] { Pg_DrawGroupScaffold(1, 0, 1, 2, 3, 0, 1); }), f));
    EXPECT_TRUE(Near(f.origin, Vec3f(1, 2, 3)) && Near(f.x, Vec3f(0.5f, 0, 0)) && Near(f.y, Vec3f(0, 0.5f, 0)));
    // Shift with scaffolds built: single-member groups draw nothing.
    EXPECT_TRUE(Drawn([] { Pg_DrawGroupScaffold(0, 0, 1, 2, 3, 0, 1); }).empty());
    g_mouse.shift = 0;
    EXPECT_TRUE(Drawn([] { Pg_DrawGroupScaffold(0, 0, 1, 2, 3, 0, 1); }).empty()) << "group 0 has no entry";
    // A group outside the registry, or no scaffold lists at all: the object.
    for (const int group : {-1, 2, 99}) {
        ASSERT_TRUE(SpyFrame(Drawn([group] { Pg_DrawGroupScaffold(group, 0, 1, 2, 3, 0, 1); }), f)) << group;
        EXPECT_TRUE(Near(f.x, Vec3f(1, 0, 0)));
    }
    g_molScaffoldLists.clear();
    EXPECT_FALSE(Pg_HasScaffoldLists());
    ASSERT_TRUE(SpyFrame(Drawn([] { Pg_DrawGroupScaffold(1, 0, 1, 2, 3, 0, 1); }), f));
    EXPECT_TRUE(Near(f.x, Vec3f(1, 0, 0)));
}

TEST_F(HooksGl, PicturesHaveTheirTopRowFirst)
{
    // A bar of carbons from (-3, 2) to (3, 2): the upper half of the -5..5 picture.
    RDKit::ROMol& mol = SetSmiles(1, "CCCCCCC");
    RDKit::Conformer& conf = mol.getConformer();
    for (unsigned i = 0; i < mol.getNumAtoms(); ++i) conf.setAtomPos(i, RDGeom::Point3D(-3.0 + i, 2, 0));
    const QColor black(0, 0, 0), white(255, 255, 255);
    const QImage image = Pg_RenderObjectImage(1, 64, 48, black, white);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(64, 48));
    int darkTop = 0, darkBottom = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(qAlpha(p), 255);
            if (qRed(p) < 128) (y < 24 ? darkTop : darkBottom) += 1;
        }
    EXPECT_GT(darkTop, 20);
    EXPECT_EQ(darkBottom, 0);
    // y = 2 of -5..5 lies 0.3 of the height from the top.
    EXPECT_LT(qRed(image.pixel(32, int(48 * 0.3))), 128);

    // A side of 0: a null picture.
    EXPECT_TRUE(Pg_RenderObjectImage(1, 0, 48, black, white).isNull());
    EXPECT_TRUE(Pg_RenderObjectImage(1, 64, 0, black, white).isNull());
}
