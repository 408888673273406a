// The lasso without GL: its polygon test, the points it accepts, the
// selection it makes in plain and append mode, the objects it ignores and
// the atom lasso inside one object's cell.
#include <gtest/gtest.h>

#include <DataStructs/ExplicitBitVect.h>

#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectSelection.h"
#include "Pg_RDKit/MolStore.h"
#include "pluginsrc/Pg_RDKit/MolDrawFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "support/TestSupport.h"
#include "tomove/Lasso.h"

using namespace clustertest;

TEST(LassoEvenOdd, CountsCrossingsLeftOfThePoint)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> points;  // closed: the last repeats the first
        float x, y;
        bool inside;
    };
    // A U shape: its notch (x 1..2, y 1..3) is outside.
    const std::vector<std::pair<float, float>> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1},
                                                    {1, 1}, {1, 3}, {0, 3}, {0, 0}};
    const std::vector<std::pair<float, float>> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const Case cases[] = {
        {"inside the square", square, 2, 2, true},
        {"left of it", square, -1, 2, false},
        {"right of it", square, 5, 2, false},
        {"above it", square, 2, 5, false},
        {"in a leg of the U", u, 0.5f, 2, true},
        {"in the U's notch", u, 1.5f, 2, false},
        {"in the U's base", u, 1.5f, 0.5f, true},
        {"one point", {{1, 1}}, 1, 1, false},
        {"no points", {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Each case sets the polygon and its point count directly, so nothing but these two
        // globals decides the answer; the U's notch checks a concave shape, and one point or none
        // never encloses anything.
        g_lassoPoints = c.points;
        g_lassoCount = int(c.points.size());
        EXPECT_EQ(LassoContainsEvenOdd(c.x, c.y), c.inside) << c.what;
    }
    // Only the points in use count.
    g_lassoPoints = square;
    // The square's five points stay stored, but with a count of one only the first is used, so (2,
    // 2), inside the square above, now reads as outside.
    g_lassoCount = 1;
    EXPECT_FALSE(LassoContainsEvenOdd(2, 2));
    g_lassoPoints.clear();
    g_lassoCount = 0;
}

namespace {

// Six objects in a row at x = 0, 10, .., 50 (y 0), all drawn, in one group.
class Lasso : public clustertest::Test {
protected:
    // Options are saved first so TearDown can undo what a test changes; fastMode off leaves
    // undrawn objects out of the lasso.
    void SetUp() override
    {
        clustertest::Test::SetUp();
        Start(6);
        m_opt = g_opt;
        g_dOptions = DOptions();
        g_opt.fastMode = false;
        ClusterClass* g = NewGroup(false, "A");
        for (int i = 0; i < g_objCount; ++i) {
            g_objGroup[i] = g->id;
            g_objPos[i] = Vec3f(float(i) * 10, 0, 0.1f);
            g_objVisible[i] = 1;
        }
        // Each test begins with no lasso and no points.
        LassoClear();
    }
    void TearDown() override
    {
        LassoClear();
        g_lassoBaseSelection.clear();
        g_atomSelObject = -1;
        g_mouseWorld = Vec3f();
        g_opt = m_opt;
        clustertest::Test::TearDown();
    }

    // LassoAddPoint takes its point from g_mouseWorld, so the helper moves the mouse there first.
    static void At(float x, float y)
    {
        g_mouseWorld = Vec3f(x, y, 0);
        LassoAddPoint();
    }
    // A rectangle lasso from (x0, y0) to (x1, y1).
    static void Rectangle(float x0, float y0, float x1, float y1)
    {
        // In rectangle mode the second point moves the far corner, giving (x0, y0), (x0, y1), (x1,
        // y1), (x1, y0) and the first again, as the next test traces point by point.
        At(x0, y0);
        At(x1, y1);
    }
    static std::vector<int> Selected()
    {
        // Indices come out in rising order, so expectations are sorted lists.
        std::vector<int> out;
        for (int i = 0; i < g_objCount; ++i)
            if (g_objSelected[i]) out.push_back(i);
        return out;
    }

    opt m_opt;
};

}  // namespace

TEST_F(Lasso, PointsOnTheBoxAreOutsideAndTooFewPointsSelectNothing)
{
    LassoStart(false);
    // Start and end coincide: five equal points enclose nothing.
    At(5, 5);  // one real point: a lasso of two equal points
    EXPECT_EQ(g_lassoCount, 5);
    LassoSelect();
    EXPECT_TRUE(Selected().empty());

    // Freehand from here: each point is added as given, not made into a rectangle.
    g_dOptions.rectangleLasso = false;
    LassoClear();
    LassoStart(false);
    At(-1, -1);
    // One point plus the closing copy of it.
    EXPECT_EQ(g_lassoCount, 2);
    EXPECT_FALSE(LassoContains(-1, -1));
    // Three more make four real points; the closing copy stays last.
    for (auto p : {std::make_pair(19.0f, -1.0f), {19, 1}, {-1, 1}}) At(p.first, p.second);
    EXPECT_EQ(g_lassoCount, 5);
    EXPECT_EQ(g_lassoPoints.back(), g_lassoPoints.front());
    // The selection follows each added point without LassoSelect: objects at x 0 and 10 lie in the
    // box from -1 to 19, the one at 20 does not.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{5, 0}, {-1, 0}, {19, 0}, {5, -1}, {5, 1}, {0.5f, 0.5f}};
    cases[0].inside = true;
    cases[5].inside = true;
    for (const Case& c : cases) EXPECT_EQ(LassoContains(c.x, c.y), c.inside) << c.x << " " << c.y;
    // Minimum x, minimum y, maximum x, maximum y of the points.
    const std::vector<float> bounds(g_lassoBounds, g_lassoBounds + 4);
    EXPECT_EQ(bounds, (std::vector<float>{-1, -1, 19, 1}));
}

TEST_F(Lasso, ShortMovesAddNothingAndDoNotReselect)
{
    LassoStart(false);
    Rectangle(-1, -1, 15, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    ObjectDeselect(1);
    // 0.2 squared plus 0.2 squared is 0.08, too short: the corner stays and object 1, deselected
    // by hand, is not reselected.
    At(15.2f, 1.2f);  // 0.08 squared away from point 2
    EXPECT_EQ(g_lassoPoints[2], std::make_pair(15.0f, 1.0f));
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    // 0.09 plus 0.09 is 0.18: the corner moves, its two neighbours take the new x and y, and the
    // selection is worked out again.
    At(15.3f, 1.3f);  // 0.18: accepted, the selection follows
    EXPECT_EQ(g_lassoPoints[2], std::make_pair(15.3f, 1.3f));
    EXPECT_EQ(g_lassoPoints[1], std::make_pair(-1.0f, 1.3f));
    EXPECT_EQ(g_lassoPoints[3], std::make_pair(15.3f, -1.0f));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // Growing and shrinking: objects that leave return to the base.
    At(35, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    At(5, 1);
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
}

TEST_F(Lasso, AppendModeTogglesAgainstTheSelectionItStartedWith)
{
    ObjectSelect(1);
    ObjectSelect(4);
    LassoStart(true);
    // One flag per object, taken when the lasso starts.
    EXPECT_EQ(g_lassoBaseSelection, (std::vector<int>{0, 1, 0, 0, 1, 0}));
    // Objects inside flip against the base: 1 was selected and is dropped, 2 is added, 4 is
    // untouched.
    Rectangle(5, -1, 25, 1);  // around 1 and 2
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    At(38, 1);  // around 1, 2 and 3
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    // Clearing keeps the selection, so the next append lasso starts from {2, 3, 4}.
    LassoClear();
    LassoStart(true);
    Rectangle(100, 100, 120, 120);  // away from everything: the base again
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    LassoClear();

    // Without append the selection starts empty.
    LassoStart(false);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(g_lassoBaseSelection, std::vector<int>(6, 0));
}

TEST_F(Lasso, FilteredUndrawnAndGrouplessObjectsAreLeftOut)
{
    // Object 0 filtered, 1 undrawn, 2 and 3 with no valid group, 4 in a group whose member count
    // is -1.
    g_objFiltered[0] = 1;
    g_objVisible[1] = 0;
    g_objGroup[2] = -1;
    g_objGroup[3] = 57;  // past the registry
    const int deleted = NewGroup(false, "B")->id;
    G(deleted)->memberCount = -1;
    g_objGroup[4] = deleted;
    const auto lassoAll = [] {
        // Each call clears and lassos all six afresh under the options then set.
        LassoClear();
        LassoStart(false);
        Rectangle(-5, -5, 55, 5);
        return Selected();
    };
    EXPECT_EQ(lassoAll(), (std::vector<int>{5}));
    g_dOptions.showFiltered = true;
    EXPECT_EQ(lassoAll(), (std::vector<int>{0, 5}));
    g_opt.fastMode = true;
    EXPECT_EQ(lassoAll(), (std::vector<int>{0, 1, 5}));
}

TEST_F(Lasso, ClearingEndsTheModeAndForgetsThePendingGroupName)
{
    g_pendingGroupName = "next";
    LassoStart(false);
    Rectangle(-1, -1, 15, 1);
    EXPECT_TRUE(g_lassoActive);
    LassoClear();
    EXPECT_FALSE(g_lassoActive);
    EXPECT_EQ(g_lassoCount, 0);
    EXPECT_TRUE(g_lassoPoints.empty());
    EXPECT_TRUE(g_pendingGroupName.isEmpty());
    // The bounds return to their empty values, so the first new point sets them.
    EXPECT_EQ(std::vector<float>(g_lassoBounds, g_lassoBounds + 4), (std::vector<float>{1e10f, 1e10f, -1e10f, -1e10f}));
    At(3, 3);  // lasso mode is off
    EXPECT_EQ(g_lassoCount, 0);
}

TEST_F(Lasso, InsideTheAtomObjectsCellItSelectsAtoms)
{
    const int records = moltest::OpenSd(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"));
    ASSERT_GT(records, 3);
    ClusterClass* g = NewGroup(false, "Mols");
    for (int i = 0; i < 3; ++i) g->AddObject(i, false, false, -1);
    for (int i = 0; i < g_objCount; ++i) {
        g_objGroup[i] = g->id;
        g_objVisible[i] = 1;
        // Each object sits at the centre of its cell, when the cell has a box.
        const Box3f box = g->ObjectBox(i);
        if (!box.IsEmpty()) g_objPos[i] = Vec3f((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, 0.1f);
    }
    const Box3f cell = g->ObjectBox(0);
    ASSERT_FALSE(cell.IsEmpty());
    const ExplicitBitVect& atoms = *g_atomSelection[0];
    // Object 0 is in atom mode: a lasso inside its cell, inset by 0.1, sets atom bits and selects
    // no objects.
    g_atomSelObject = 0;
    LassoStart(false);
    Rectangle(cell.minX + 0.1f, cell.minY + 0.1f, cell.maxX - 0.1f, cell.maxY - 0.1f);
    EXPECT_EQ(g_atomSelObject, 0);
    EXPECT_GT(atoms.getNumOnBits(), 0u);
    EXPECT_TRUE(Selected().empty());

    // Stretching the corner one and a half cell widths past the cell ends atom mode, clears object
    // 0's atoms and selects objects instead.
    At(cell.maxX + g_cellWidth * 1.5f, cell.maxY - 0.1f);  // over the neighbour's cell
    EXPECT_EQ(g_atomSelObject, -1);
    EXPECT_EQ(g_atomSelection[0]->getNumOnBits(), 0u);
    EXPECT_FALSE(Selected().empty());
    LassoClear();
    MolStoreClear(0);
}
