// Rebuilding the objects' display lists from the object table: lists made in
// the scene's context, carbon in the home group's colour or grey, progress in
// the status bar.
#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"

#include <QEvent>
#include <QLabel>
#include <QTest>

#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "opengl/Sphere.h"
#include "sirelmain/SirelMain.h"
#include "support/GlFeedback.h"
#include "support/GlTestSupport.h"

using namespace moltest;

namespace {

// The label's text each time it is painted.
struct PaintedTexts : QObject {
    explicit PaintedTexts(QLabel* l) : label(l) { label->installEventFilter(this); }
    ~PaintedTexts() override { label->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) texts << label->text();
        return false;
    }
    QLabel* label;
    QStringList texts;
};

// The colour of the carbon sphere of the object's list (spheres mode).
std::array<float, 4> CarbonColour(int obj)
{
    FbWorldView();
    const std::vector<FbPrimitive> drawn = GlFeedback([obj] { glCallList(GLuint(g_objList[obj])); });
    FbWorldViewEnd();
    std::array<float, 4> c{-1, -1, -1, -1};
    if (!drawn.empty()) std::copy(drawn.front().v[0].rgba, drawn.front().v[0].rgba + 4, c.begin());
    return c;
}

}  // namespace

TEST(ObjectTableGl, DisplayListsTakeTheHomeGroupColourOrGrey)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.Current());
    BuildGeodesicSphere();
    g_dOptions.molDrawStyle = 1;  // spheres: carbon in the colour given
    glDisable(GL_LIGHTING);
    SirelMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MakeTable(250);
    auto* home = new ClusterClass(0, false);
    const std::array<float, 4> homeColour{0.25f, 0.5f, 0.75f, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    std::copy(homeColour.begin(), homeColour.end(), home->colour);
    g_homeClusters = {home};
    g_homeClusterCount = 1;
    for (int obj = 0; obj < 4; ++obj) SetSmiles(obj, "C");
    g_objHomeGroup[1] = 0;
    g_objHomeGroup[2] = 1;  // not a home group
    g_objDeleted[3] = 1;
    g_objHomeGroup[3] = 0;

    ObjGenListHomeColor(0);  // no home group: left alone
    EXPECT_EQ(g_objList[0], -1);
    ObjGenListHomeColor(1);
    ASSERT_TRUE(glIsList(GLuint(g_objList[1])));
    EXPECT_EQ(CarbonColour(1), homeColour);
    ObjGenListHomeColor(250);

    PaintedTexts status(window.StatusLabel(0));
    ObjGenListAll();
    for (int obj = 0; obj < 250; ++obj) ASSERT_TRUE(glIsList(GLuint(g_objList[obj]))) << obj;
    EXPECT_EQ(CarbonColour(0), grey);
    EXPECT_EQ(CarbonColour(1), homeColour);
    EXPECT_EQ(CarbonColour(2), grey);
    EXPECT_EQ(CarbonColour(3), homeColour);  // deleted objects too
    EXPECT_EQ(status.texts, (QStringList{"Drawing Object 0", "Drawing Object 100", "Drawing Object 200"}));
    EXPECT_TRUE(window.StatusLabel(0)->text().isEmpty());
    ObjectTableFree();
    ClusterDropHome();
    EXPECT_EQ(gl.Error(), 0u);
}
