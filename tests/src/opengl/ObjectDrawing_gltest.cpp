// Object drawing under Xvfb on six molecules of bzr.sdf (rdkit-data) in one
// group: pictures, lock markers and view time, labels, colour bars and
// marks, selection highlights, the glow, view-time disks, the plot
// coordinates and the label edit in place.
#include "src/opengl/DrawingGlFixture.h"

#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"

#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/PropList.h"
#include "opengl/DrawWorld.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/Picking.h"
#include "sirelmain/ModalScript.h"
#include "support/GlFeedback.h"
#include "support/TestSupport.h"
#include "tomove/PortClass.h"

using namespace clustertest;
using namespace drawtest;

namespace {

const float kGrey[4] = {0.7f, 0.7f, 0.7f, 1};

class ObjectDrawingGl : public drawtest::Test {
protected:
    void SetUp() override
    {
        drawtest::Test::SetUp();
        Start(1);
        ASSERT_GT(moltest::OpenSd(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf")), 6);
        g_dOptions.molDrawStyle = 0;
        g_dOptions.showAtomNames = 0;
        g_dOptions.sceneFlagC = false;
        for (int i = 0; i < g_objCount; ++i) g_objGroup[i] = -1;
        // Six cells of 10 x 10 over x -20 .. 10 and y 0 .. 20: objects 0 to
        // 2 in the top row, 3 to 5 below.
        m_group = NewGroup(false, "A");
        m_group->AddObjects(Range(0, 6));
        m_group->Place(Vec3f(10, 20, 0), false, false);
        for (int k = 0; k < 6; ++k) {
            g_objGroup[k] = g_objHomeGroup[k] = m_group->id;
            ObjGenList(k, kGrey);
        }
        g_colorOpts = ColoredDispOptions();
        m_selSet = g_curSelSet;
        g_curSelSet = -1;  // all four sets
        g_frameMs = 30;
        Frame(60);
    }
    void TearDown() override
    {
        g_worldPasses = WorldPassesDefault();
        g_port = nullptr;
        m_view.reset();
        g_curSelSet = m_selSet;
        ClusterSelect = -1;
        MolStoreClear(0);
        drawtest::Test::TearDown();
    }

    // The frame's positions and visibility, seen from height z over (-5, y):
    // the group's middle, or object 4's cell with y 5.
    void Frame(float z, float y = 10)
    {
        Look(-5, y, z);
        g_camera.viewChanged = 1;
        WorldUpdate(1);
    }
    // The window rectangle of the object's cell.
    QRect Cell(int obj) const { return WindowBox(m_group->ObjectBox(obj)); }
    // Sums of the pixels inside a window rectangle.
    struct Sums {
        long r = 0, g = 0, b = 0;
        long Total() const { return r + g + b; }
    };
    Sums SumIn(const QRect& rect) const
    {
        Sums s;
        const std::vector<GlRgba> all = m_gl.ReadAll();
        for (int y = std::max(rect.top(), 0); y <= std::min(rect.bottom(), kH - 1); ++y)
            for (int x = std::max(rect.left(), 0); x <= std::min(rect.right(), kW - 1); ++x) {
                const GlRgba& p = all[size_t(y * kW + x)];
                s.r += p.r;
                s.g += p.g;
                s.b += p.b;
            }
        return s;
    }
    void Select(int obj, int set)
    {
        g_objSelected[obj] = 1;
        g_objSelSet[set][obj] = 1;
        g_selOrder.push_back(obj);
    }
    void ShowSlot(int slot, const QString& property)
    {
        g_colorOpts.active[slot] = true;
        g_colorOpts.property[slot] = property;
    }
    void SetLabel(int obj, int slot, const QString& value)
    {
        g_objAttribs[size_t(obj)][g_colorOpts.property[slot]] = value;
        g_objLabel[slot][obj] = value;
    }
    // The middle of label slot j's measured box on the object's cell.
    Vec3f LabelMiddle(int obj, int slot) const
    {
        const LabelPlace p = LabelAnchor(slot, m_group->ObjectBox(obj), 10, 10, g_objPos[obj].z);
        const Box3f text = MeasureText(LabelCut(g_objLabel[slot][obj], g_dOptions.titleLength), g_dOptions.propTextSize);
        const float x0 = p.anchor.x - (p.rightAligned ? text.Width() : 0);
        return Vec3f(x0 + text.Width() / 2, p.anchor.y + (text.minY + text.maxY) / 2, 0);
    }

    ClusterClass* m_group = nullptr;
    std::unique_ptr<PortClass> m_view;
    int m_selSet = -1;
};

}  // namespace

TEST_F(ObjectDrawingGl, PicturesLockMarkersAndViewTime)
{
    Select(1, 0);
    g_objProtected[4] = 1;
    DrawObjects();
    EXPECT_EQ(g_nbVisible, 6);
    // The selected object is left to the selection pass.
    for (int obj = 0; obj < 6; ++obj) EXPECT_EQ(SumIn(Cell(obj).adjusted(2, 2, -2, -2)).Total() > 0, obj != 1) << obj;
    // Close up each picture drawn gains the frame's share of the time.
    for (int obj = 0; obj < 6; ++obj) EXPECT_FLOAT_EQ(g_objViewTime[size_t(obj)], obj == 1 ? 0 : 5) << obj;
    // The lock: a small square of the foreground colour near the top right.
    const Vec3f& p = g_objPos[4];
    EXPECT_TRUE(Near(At(p + Vec3f(4.35f, 4.35f, 0)), Rgb(1, 1, 1)));
    EXPECT_TRUE(Near(At(p + Vec3f(4.35f, 3.6f, 0)), Rgb(0, 0, 0), 60));

    // Farther than 75 nothing is counted as looked at.
    Frame(80);
    Clear();
    DrawObjects();
    EXPECT_FLOAT_EQ(g_objViewTime[0], 5);

    // Group pictures instead of objects: a selection close up gains nothing.
    Frame(60);
    m_view = std::make_unique<PortClass>(g_objCount, 0, 0, kW, kH, nullptr);
    g_port = m_view.get();
    g_dOptions.groupPictureMode = true;
    const std::vector<float> before = g_objViewTime;
    DrawWorld(1, m_view.get());
    EXPECT_EQ(g_nbVisible, 0);
    EXPECT_EQ(g_selectedShown, 1);
    EXPECT_EQ(g_objViewTime, before);
}

TEST_F(ObjectDrawingGl, LabelsStandAtTheirSlotsWhileCloseEnough)
{
    UseFont();
    ShowSlot(0, "P");
    ShowSlot(1, "Q");
    SetLabel(4, 0, "Label");
    // Close over object 4: its cell about 100 pixels wide, the text about 6 high.
    Frame(15, 5);
    const QRect cell = Cell(4);
    const LabelPlace right = LabelAnchor(0, m_group->ObjectBox(4), 10, 10, 0);
    DrawObjectLabels();
    QRect lit = m_gl.LitRect(20);
    ASSERT_FALSE(lit.isNull());
    // Slot 0 ends at its anchor near the cell's bottom right.
    EXPECT_LE(std::abs(lit.right() - Window(right.anchor).x()), 3);
    EXPECT_TRUE(cell.contains(lit));
    EXPECT_LT(lit.bottom(), cell.center().y());
    EXPECT_GT(lit.left(), cell.center().x());

    // Slot 1 starts at its anchor near the top left.
    SetLabel(4, 0, "");
    SetLabel(4, 1, "Label");
    const LabelPlace left = LabelAnchor(1, m_group->ObjectBox(4), 10, 10, 0);
    Clear();
    DrawObjectLabels();
    lit = m_gl.LitRect(20);
    ASSERT_FALSE(lit.isNull());
    EXPECT_LE(std::abs(lit.left() - Window(left.anchor).x()), 3);
    EXPECT_GT(lit.top(), cell.center().y());
    EXPECT_LT(lit.right(), cell.center().x());

    // A long label is cut and "..." follows.
    const int width = lit.width();
    SetLabel(4, 1, "LabelLabelLabel");
    g_dOptions.titleLength = 5;
    Clear();
    DrawObjectLabels();
    const float pixelsPerUnit = float(cell.width()) / 10;
    EXPECT_LE(std::abs(m_gl.LitRect(20).width() - width - MeasureText("...", 0.6f).Width() * pixelsPerUnit), 3);

    // Nothing too far (beyond 200 x 0.6), in fast mode or with labels off.
    struct Case {
        const char* what;
        float height;
        bool fast, on;
        bool drawn;
    };
    const Case cases[] = {{"at 119", 119, false, true, true},
                          {"at 121", 121, false, true, false},
                          {"fast mode", 60, true, true, false},
                          {"labels off", 60, false, false, false}};
    for (const Case& c : cases) {
        Frame(c.height);
        g_opt.fastMode = c.fast;
        g_dOptions.labelsOn = c.on;
        // What reaches GL, whatever the text's size on screen.
        FbWorldView();
        const auto drawn = GlFeedback([] { DrawObjectLabels(); });
        FbWorldViewEnd();
        EXPECT_EQ(!FbOfKind(drawn, FbPrimitive::Polygon).empty(), c.drawn) << c.what;
    }
    g_opt.fastMode = false;
    g_dOptions.labelsOn = true;

    // On a box of the foreground colour, the text cut out of it: larger
    // text, some 20 pixels high, seen round its anchor.
    Frame(15, 5);
    g_dOptions.propTextSize = 2;
    Look(right.anchor.x - 3, right.anchor.y + 1, 15);
    SetLabel(4, 0, "Label");
    SetLabel(4, 1, "");
    g_dOptions.sceneFlagC = true;
    SetColour(g_dOptions.foreColor, 1, 0, 0);
    SetColour(g_dOptions.backColor, 0, 0, 1);
    DrawObjectLabels();
    const QRect box = m_gl.LitRect(20);
    ASSERT_FALSE(box.isNull());
    int red = 0, dark = 0;
    const std::vector<GlRgba> all = m_gl.ReadAll();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const GlRgba& p = all[size_t(y * kW + x)];
            red += p.r > 200 && p.g < 50 && p.b < 50;
            dark += p.r < 128;
        }
    EXPECT_GT(red, box.width() * box.height() / 3);
    EXPECT_GT(dark, 10);
}

TEST_F(ObjectDrawingGl, ColourBarsFillQuartersOrWholeCells)
{
    const ObjColor red{1, 0, 0, 1}, green{0, 1, 0, 1};
    for (int slot : {0, 1}) {
        ShowSlot(slot, slot == 0 ? "P" : "Q");
        g_colorOpts.colorRamp[slot] = true;
        SetLabel(4, slot, "1");
    }
    g_objColor[0][4] = red;
    g_objColor[1][4] = green;
    const Vec3f c = g_objPos[4];
    const Vec3f quarters[4] = {c + Vec3f(2.5f, -2.5f, 0), c + Vec3f(-2.5f, 2.5f, 0), c + Vec3f(-2.5f, -2.5f, 0),
                               c + Vec3f(2.5f, 2.5f, 0)};
    struct Case {
        const char* what;
        std::function<void()> set;
        GlRgba expected[4];  // bottom right, top left, bottom left, top right
    };
    const GlRgba none = Rgb(0, 0, 0), r = Rgb(1, 0, 0), g = Rgb(0, 1, 0);
    const Case cases[] = {
        {"two ramped slots", [] {}, {r, g, none, none}},
        {"one ramped slot", [] { g_colorOpts.colorRamp[1] = false; }, {r, r, r, r}},
        {"no value in slot 1", [this] { SetLabel(4, 1, ""); }, {r, none, none, none}},
        {"the 3D slot alone", [] {
             g_colorOpts.colorRamp[1] = false;
             g_colored3DSlot = 0;
         },
         {none, none, none, none}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_colorOpts.colorRamp[1] = true;
        g_colored3DSlot = -1;
        SetLabel(4, 1, "1");
        k.set();
        Clear();
        DrawColoredProperties();
        for (int q = 0; q < 4; ++q) EXPECT_TRUE(Near(At(quarters[q]), k.expected[q])) << q << " " << At(quarters[q]);
        // Only object 4 has values.
        EXPECT_EQ(SumIn(Cell(0)).Total(), 0);
    }
    g_colored3DSlot = -1;
}

TEST_F(ObjectDrawingGl, MarksShowDefinedOrUndefinedValues)
{
    ShowSlot(0, "P");
    SetLabel(0, 0, "x");  // object 0 defined, the others not
    for (const auto& [mode, markedObject] : {std::pair<int, int>{1, 1}, {-1, 0}, {0, -1}}) {
        SCOPED_TRACE(mode);
        g_dOptions.highlightProperty = mode;
        Clear();
        DrawColoredMarks();
        for (int obj : {0, 1})
            EXPECT_EQ(SumIn(Cell(obj).adjusted(2, 2, -2, -2)).Total() > 1000, obj == markedObject) << obj;
        if (mode == 0) EXPECT_EQ(m_gl.LitCount(), 0);
    }
    // With two slots active each marks its quarter.
    ShowSlot(1, "Q");
    g_dOptions.highlightProperty = 1;
    Clear();
    DrawColoredMarks();
    const Vec3f c = g_objPos[0];
    EXPECT_TRUE(Near(At(c + Vec3f(2.5f, -2.5f, 0)), Rgb(0, 0, 0)));  // slot 0 defined
    EXPECT_GT(At(c + Vec3f(-2.5f, 2.5f, 0)).r, 20);        // slot 1 not
}

TEST_F(ObjectDrawingGl, SelectionHighlightsAndViewTime)
{
    SetColour(g_opt.selColor1, 0, 0, 1);
    SetColour(g_opt.selColor2, 0, 1, 0);
    Select(1, 0);
    Select(4, 1);
    g_objVisible[4] = 0;  // out of view
    DrawObjects();
    const std::vector<float> before = g_objViewTime;
    Clear();
    DrawSelectionPass();
    EXPECT_EQ(g_selectedShown, 2);
    EXPECT_EQ(g_selectedVisible, 1);
    EXPECT_FLOAT_EQ(g_objViewTime[1], before[1] + 6);  // 30 ms over 5 pictures drawn
    EXPECT_FLOAT_EQ(g_objViewTime[4], before[4]);
    // Every selected object gets its highlight in its set's colour; only the
    // visible ones are drawn again.
    const Sums one = SumIn(Cell(1)), four = SumIn(Cell(4));
    EXPECT_GT(four.g, 1000);
    EXPECT_EQ(four.r, 0);
    EXPECT_GT(one.r, 0);  // the molecule's grey
    EXPECT_EQ(SumIn(Cell(0)).Total(), 0);

    // The molecules go under their highlight, or over it when asked.
    for (bool over : {false, true}) {
        SCOPED_TRACE(over ? "molecules over" : "molecules under");
        g_dOptions.moleculesOverSelection = over;
        FbWorldView();
        const auto drawn = GlFeedback([] { DrawSelectionPass(); });
        FbWorldViewEnd();
        std::vector<FbPrimitive::Kind> kinds;
        for (const FbPrimitive& p : drawn) kinds.push_back(p.kind);
        const auto highlight = std::find(kinds.begin(), kinds.end(), FbPrimitive::Polygon);
        ASSERT_NE(highlight, kinds.end());
        const bool linesBefore = std::count(kinds.begin(), highlight, FbPrimitive::Line) > 0;
        const bool linesAfter = std::count(highlight, kinds.end(), FbPrimitive::Line) > 0;
        EXPECT_EQ(linesBefore, !over);
        EXPECT_EQ(linesAfter, over);
    }
    g_dOptions.moleculesOverSelection = false;

    // One set: the selection order, all in that set's colour.
    g_curSelSet = 1;
    Clear();
    DrawSelectionPass();
    EXPECT_EQ(g_selectedShown, 2);
    EXPECT_GT(SumIn(Cell(1)).g, SumIn(Cell(1)).b);
}

TEST_F(ObjectDrawingGl, TheCurrentObjectGlowsInItsCell)
{
    SetColour(m_group->colour, 1, 0.5f, 0);
    DrawCurrentObjectGlow(2);
    const auto [in, out] = LitInOut(Cell(2).adjusted(-1, -1, 1, 1));
    EXPECT_GT(in, 20);
    EXPECT_EQ(out, 0);
    // Not from afar, nor for a hidden object.
    for (const auto& [height, hidden] : {std::pair<float, int>{151, 0}, {60, 1}}) {
        Frame(height);
        g_objHidden[2] = hidden;
        DrawCurrentObjectGlow(2);
        EXPECT_EQ(m_gl.LitCount(), 0);
    }
}

TEST_F(ObjectDrawingGl, ViewTimeDisksTurnGreenWhenFull)
{
    g_opt.viewTimeFullCircle = 3000;
    g_objViewTime[0] = 1500;  // half: red, a quarter cell wide
    g_objViewTime[1] = 3000;  // full: green
    g_objViewTime[2] = 29;    // below 1 %: none
    DrawObjectDisks();
    EXPECT_TRUE(Near(At(g_objPos[0]), Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(At(g_objPos[0] + Vec3f(2, 0, 0)), Rgb(1, 0, 0)));
    EXPECT_TRUE(Near(At(g_objPos[0] + Vec3f(3, 0, 0)), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(At(g_objPos[1] + Vec3f(4, 0, 0)), Rgb(0, 1, 0)));
    EXPECT_EQ(SumIn(Cell(2)).Total(), 0);

    // At distance 100 a disk has 43 points: a fan of 42 triangles.
    g_objViewTime[1] = 0;
    g_camera.distance = 100;
    FbWorldView();
    const auto drawn = GlFeedback([] { DrawObjectDisks(); });
    FbWorldViewEnd();
    EXPECT_EQ(FbOfKind(drawn, FbPrimitive::Polygon).size(), 42u);
}

TEST_F(ObjectDrawingGl, PlotCoordinatesOnABlackBoxAtTheMouse)
{
    UseFont();
    m_group->plotX = 12.3456f;
    m_group->plotY = -1500.2f;
    ClusterSelect = m_group->id;
    g_mouseWorld = Vec3f(-15, 0, 0);
    g_camera.distance = 60;
    m_gl.Clear(0, 0, 1, 0);
    GLStateReset();
    DrawPlotCoordinates();
    const Box3f box = MeasureText("(12.35,-1500)", 2).Translated(g_mouseWorld);
    const QRect r = WindowBox(box);
    int black = 0, white = 0, outside = 0;
    const std::vector<GlRgba> all = m_gl.ReadAll();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const GlRgba& p = all[size_t(y * kW + x)];
            const bool blue = p.b == 255 && p.r == 0;
            if (!r.adjusted(-1, -1, 1, 1).contains(x, y)) outside += blue ? 0 : 1;
            black += p.r + p.g + p.b < 30;
            // The text is a few pixels high here: faint greys.
            white += p.r > 10 && p.r == p.g && p.g == p.b;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(black, r.width() * r.height() / 3);
    EXPECT_GT(white, 20);
    ClusterSelect = -1;
    Clear();
    DrawPlotCoordinates();
    EXPECT_EQ(m_gl.LitCount(), 0);
}

TEST_F(ObjectDrawingGl, ALabelClickEditsTheValue)
{
    UseFont();
    ShowSlot(0, "P");
    ShowSlot(1, g_groupByProperty);
    for (int obj = 0; obj < 6; ++obj) {
        SetLabel(obj, 0, QString("v%1").arg(obj));
        SetLabel(obj, 1, "A");
    }
    Select(3, 0);
    Select(1, 0);
    const auto click = [this](int obj, int slot, const QString* answer) {
        g_mouseWorld = LabelMiddle(obj, slot);
        Mark();
        ModalScript::ClearShown();
        if (answer)
            ModalScript::QueueText(*answer);
        else
            ModalScript::QueueCancel();
        return EditLabelAtMouse(obj);
    };

    // On a selected object: every object of the selection, journalled as
    // one command, and one undo step.
    const QString first = "first";
    EXPECT_TRUE(click(1, 0, &first));
    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Property"});
    auto values = [] {
        QStringList out;
        for (int obj = 0; obj < 6; ++obj) out << g_objAttribs[size_t(obj)]["P"];
        return out;
    };
    const QStringList edited = {"v0", first, "v2", first, "v4", "v5"};
    EXPECT_EQ(values(), edited);
    EXPECT_EQ(Records(), (QStringList{"COMMAND BEGIN edit label", "OBJ_PROP P 3 first", "OBJ_PROP P 1 first",
                                      "COMMAND END edit label"}));
    EXPECT_TRUE(PropListNames(1).contains("P"));
    UndoGroupUndo();
    EXPECT_EQ(values(), (QStringList{"v0", "v1", "v2", "v3", "v4", "v5"}));
    UndoGroupRedo();
    EXPECT_EQ(values(), edited);

    // On an unselected one: its picture is made again and the value set.
    g_objList[0] = -1;
    const QString second = "second";
    EXPECT_TRUE(click(0, 0, &second));
    EXPECT_GE(g_objList[0], 0);
    EXPECT_EQ(g_objAttribs[0]["P"], second);
    EXPECT_EQ(Records(), QStringList{"OBJ_PROP P 0 second"});

    // A cancel, or the same value, writes nothing.
    EXPECT_TRUE(click(2, 0, nullptr));
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_EQ(g_objAttribs[2]["P"], "v2");

    // The grouping property: into the group of that name, made when missing.
    const QString b = "B";
    EXPECT_TRUE(click(5, 1, &b));
    const int made = ClusterFindByShortName("B", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(g_objGroup[5], made);
    const int groups = g_clusterCount;
    EXPECT_TRUE(click(4, 1, &b));
    EXPECT_EQ(g_objGroup[4], made);
    EXPECT_EQ(g_clusterCount, groups);

    // A name holding the separator is refused and changes nothing.
    const QString nested = "X\\Y";
    EXPECT_TRUE(click(2, 1, &nested));
    EXPECT_EQ(g_objGroup[2], m_group->id);
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_EQ(g_clusterCount, groups);
    EXPECT_TRUE(ModalScript::ShownTexts().join(' ').contains("cannot contain"));

    // Beside every label, or labels off: no edit and no prompt.
    g_mouseWorld = g_objPos[2];
    ModalScript::ClearShown();
    EXPECT_FALSE(EditLabelAtMouse(2));
    g_mouseWorld = LabelMiddle(2, 0);
    g_dOptions.labelsOn = false;
    EXPECT_FALSE(EditLabelAtMouse(2));
    EXPECT_TRUE(ModalScript::ShownLog().isEmpty());
}
