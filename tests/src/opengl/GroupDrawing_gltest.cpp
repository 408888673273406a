// Group drawing under Xvfb on real groups, in both looks: fills tinted by the
// box picture, what empty, hidden and dragged groups show, the frames of
// dragged super groups on top, the destination, done and fixed markers, and
// a bad group index.
#include "src/opengl/DrawingGlFixture.h"

#include "Cluster/ClusterPlacement.h"
#include "opengl/GroupDrawing.h"
#include "sirelmain/MainState.h"
#include "support/TestSupport.h"

using namespace clustertest;
using namespace drawtest;

namespace {

class GroupDrawingGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(12);
        g_dOptions.fillGroups = false;
        g_dOptions.fillSuperGroups = false;
        g_dOptions.sceneFlagI = false;
        g_dOptions.gridLines = 0;
        // Titles are added to the picture: black ones leave it as it is.
        SetColour(g_dOptions.foreColor, 0, 0, 0);
        g_tickNow = 0;
        g_destGroupLabel.clear();
    }
    void TearDown() override
    {
        g_destGroupLabel.clear();
        g_destGroupName.clear();
        g_destGroupProperty.clear();
        drawtest::Test::TearDown();
    }

    // A regular group of objects first .. first + 5 whose slot area spans
    // x - 30 .. x and y - 20 .. y.
    static ClusterClass* Six(const QString& name, int first, float x, float y, float r, float g, float b)
    {
        ClusterClass* group = NewGroup(false, name);
        group->AddObjects(Range(first, first + 6));
        group->Place(Vec3f(x, y, 0), false, false);
        float colour[4];
        SetColour(colour, r, g, b);
        group->SetColour(colour);
        return group;
    }
    static Vec3f Centre(const ClusterClass* g)
    {
        const Box3f b = g->contentBox.Translated(g->position);
        return Vec3f((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, 0);
    }
    // The brightest pixel within two pixels of the point (smoothed lines).
    GlRgba Brightest(const Vec3f& p) const
    {
        const QPoint w = Window(p);
        GlRgba best;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const GlRgba c = m_gl.Pixel(w.x() + dx, w.y() + dy);
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        return best;
    }
};

}  // namespace

TEST_F(GroupDrawingGl, AFillIsTheGroupColourTintedByTheBoxPicture)
{
    ClusterClass* a = Six("A", 0, 10, 20, 1, 0.5f, 0.25f);
    g_dOptions.fillGroups = true;
    const Texel t = TexelAt(GlScenePicture(":/SirelMain/0Data/bigsBW/boxcluster.png"), 0.5f, 0.5f);
    // Over black: colour x texel x alpha.
    const GlRgba expected = Rgb(t.r * t.a, 0.5f * t.g * t.a, 0.25f * t.b * t.a);
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour look" : "black-and-white look");
        g_colorMode = colour;
        Look(-5, 10, 60);
        DrawClusterLabels();
        const GlRgba c = At(Centre(a));
        EXPECT_TRUE(Near(c, expected, 4)) << c << " " << expected;
    }
    // The black-and-white look fills without being asked.
    g_dOptions.fillGroups = false;
    Clear();
    DrawClusterLabels();
    EXPECT_TRUE(Near(At(Centre(a)), expected, 4));
    g_colorMode = true;
    Clear();
    DrawClusterLabels();
    EXPECT_EQ(m_gl.LitCount(), 0);
}

TEST_F(GroupDrawingGl, EmptyAndHiddenGroupsDrawNothingButTheTitlesAsked)
{
    UseFont();
    ClusterClass* a = Six("Alpha", 0, 10, 20, 1, 0.5f, 0.25f);
    SetColour(g_dOptions.foreColor, 1, 1, 1);
    g_dOptions.fillGroups = g_dOptions.sceneFlagI = g_dOptions.sceneFlagJ = true;
    g_dOptions.gridLines = 1;
    a->done = true;
    a->fixed = true;
    Look(-5, 10, 40);
    DrawClusterLabels();
    ASSERT_GT(m_gl.LitCount(), 1000);  // all of it drawn

    a->memberCount = -1;
    Clear();
    DrawClusterLabels();
    EXPECT_EQ(m_gl.LitCount(), 0);
    a->memberCount = 6;

    a->hidden = true;
    Clear();
    DrawClusterLabels();
    EXPECT_EQ(m_gl.LitCount(), 0);

    // Hidden groups shown keep their title only.
    g_dOptions.displayHidden = true;
    Clear();
    DrawClusterLabels();
    const Vec3f at = TitleOrigin(*a, false);
    const Box3f text = MeasureText(a->title, a->labelSize).Translated(at);
    const auto [in, out] = LitInOut(WindowBox(text).adjusted(-1, -1, 1, 1));
    EXPECT_GT(in, 20);
    EXPECT_EQ(out, 0);

    // A fixed super group keeps its handle too, in the pulsing grey.
    ClusterClass* s = NewGroup(true, "S");
    s->position = Vec3f(-20, -5, 0);
    s->handleBox = Box3f(-4, 0, 0, 0, 3, 0);
    s->hidden = s->fixed = true;
    a->hidden = false;
    a->memberCount = -1;
    Clear();
    DrawClusterLabels();
    EXPECT_TRUE(Near(At(Vec3f(-22, -3.5f, 0)), Rgb(1, 1, 1)));
    g_dOptions.displayHidden = false;
    Clear();
    DrawClusterLabels();
    EXPECT_EQ(m_gl.LitCount(), 0);
}

TEST_F(GroupDrawingGl, TheDraggedGroupIsNotFilledAndADraggedFrameLiesOnTop)
{
    ClusterClass* a = Six("A", 0, -10, 20, 1, 0, 0);
    ClusterClass* b = Six("B", 6, 25, 20, 0, 1, 0);
    g_dOptions.fillGroups = true;
    Look(-5, 10, 80);
    ClustDrag = a->id;
    DrawClusterLabels();
    EXPECT_EQ(At(Centre(a)), GlRgba());
    EXPECT_GT(At(Centre(b)).g, 100);
    ClustDrag = -1;
    g_dOptions.fillGroups = false;

    // Two super groups' frames on the same place: the later one covers the
    // other, unless the other is being dragged.
    ClusterClass* red = NewGroup(true, "Red");
    ClusterClass* blue = NewGroup(true, "Blue");
    for (ClusterClass* s : {red, blue}) {
        s->position = Vec3f(10, 20, 0);
        s->slotArea = Box3f(-40, -30, 0, 0, 0, 0);
        s->memberCount = 0;
    }
    SetColour(red->colour, 1, 0, 0);
    SetColour(blue->colour, 0, 0, 1);
    a->memberCount = b->memberCount = -1;
    // On the left strip, where the frame picture's ring is opaque.
    const Vec3f strip(-30 + 0.35f * 5, 5, 0);
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "red dragged" : "none dragged");
        red->dragging = dragged;
        ClustDrag = dragged ? red->id : -1;
        Clear();
        DrawClusterLabels();
        const GlRgba c = At(strip);
        EXPECT_GT(dragged ? c.r : c.b, 100) << c;
        EXPECT_LT(dragged ? c.b : c.r, 10) << c;
        // Drawing copied the slot area into the content box.
        EXPECT_EQ(red->contentBox, red->slotArea);
    }
    red->dragging = false;
    ClustDrag = -1;
}

TEST_F(GroupDrawingGl, DestinationDoneAndFixedMarkers)
{
    UseFont();
    ClusterClass* a = Six("Alpha", 0, 10, 20, 0.2f, 0.2f, 0.2f);
    const float clear[3] = {0, 0, 0.5f};
    const auto draw = [&] {
        m_gl.Clear(clear[0], clear[1], clear[2], 0);
        GLStateReset();
        DrawClusterLabels();
    };
    Look(-5, 10, 60);
    const Box3f content = a->contentBox.Translated(a->position);
    const float midY = (content.minY + content.maxY) / 2;
    const Vec3f loop(content.minX - g_cellWidth / 10, midY, 0);
    const GlRgba background = Rgb(clear[0], clear[1], clear[2]);

    // The destination: a white loop a tenth of a cell outside the content box.
    g_destGroupLabel = "Alpha";
    g_destGroupName = a->FullName();
    g_destGroupProperty = g_groupByProperty;
    draw();
    EXPECT_TRUE(Near(At(loop), Rgb(1, 1, 1)));
    EXPECT_TRUE(Near(At(Vec3f(content.minX + 2, midY, 0)), background));
    EXPECT_TRUE(Near(At(Vec3f(content.minX - 3, midY, 0)), background));
    // Not while another grouping property is the destination's.
    g_destGroupProperty = "Other";
    draw();
    EXPECT_TRUE(Near(At(loop), background));

    // Fixed groups in view pulse between white and black.
    a->fixed = true;
    for (const auto& [tick, grey] : {std::pair<uint32_t, float>{0, 1}, {785, 0.5f}, {1571, 0}, {3142, 1}}) {
        g_tickNow = tick;
        draw();
        EXPECT_TRUE(Near(At(loop), Rgb(grey, grey, grey))) << tick << " " << At(loop);
    }
    a->inView = false;
    draw();
    EXPECT_TRUE(Near(At(loop), background));

    // A done group: a green loop round its title box.
    a->done = true;
    draw();
    const Box3f label = DoneLoopBox(*a, false);
    const GlRgba green = Brightest(Vec3f(label.minX, (label.minY + label.maxY) / 2, 0));
    EXPECT_GT(green.g, 150) << green;
    EXPECT_LT(green.r, 10) << green;
}

TEST_F(GroupDrawingGl, ABadGroupIndexIsTracedAndDrawsNothing)
{
    Six("A", 0, 10, 20, 1, 1, 1);
    Look(-5, 10, 60);
    for (int bad : {-1, 1, 99}) {
        const QString err = CapturedStderr([bad] { DrawRootCluster(bad); });
        EXPECT_TRUE(err.contains(QString("DrawSingleCluster %1!\n").arg(bad))) << err.toStdString();
    }
    // A regular group is no root: nothing, and no trace.
    EXPECT_TRUE(CapturedStderr([] { DrawRootCluster(0); }).isEmpty());
    EXPECT_EQ(m_gl.LitCount(), 0);
}
