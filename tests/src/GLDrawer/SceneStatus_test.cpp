// The scene's status-bar fields and cursor rule, without a GL context.
#include <gtest/gtest.h>

#include "Cluster/ClusterRegistry.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"
#include "sirelmain/SirelMain.h"

using namespace cameratest;

namespace {

// Fixture for the status tests: it starts ten objects, so the counts text ends in "/  10", and
// clears the status globals around each test so that earlier writes cannot hold a field back.
class SceneStatus : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        clustertest::Start(10);
        // The status state is saved here and restored in TearDown, so each test starts from a
        // fresh StatusTextState.
        m_savedStatus = g_statusTextState;
        g_statusTextState = StatusTextState();
        g_selectedShown = g_filteredShown = 0;
        g_nbDeleted = 0;
        g_statusHoverObject = -1;
        g_frameCount = 0;
    }
    void TearDown() override
    {
        g_statusTextState = m_savedStatus;
        g_selectedShown = g_filteredShown = 0;
        g_nbDeleted = 0;
        g_statusHoverObject = -1;
        g_frameCount = 0;
        clustertest::Test::TearDown();
    }

    QString Field(int i) const { return m_window.StatusLabel(i)->text(); }
    void SetField(int i, const QString& text) { m_window.StatusLabel(i)->setText(text); }

    SirelMain m_window;
    SavedSceneState m_saved;
    StatusTextState m_savedStatus;
};

}  // namespace

TEST(SceneStatusText, CountsTable)
{
    // Each count appears only when nonzero, right-aligned in three columns after its label, with
    // the total right-aligned in four after "/". With nothing to show the text is empty, and that
    // includes a selected count of -1 with the rest zero.
    struct Case {
        int selected, filtered, deleted, objects;
        const char* text;
    } const cases[] = {
        {3, 0, 2, 10, "Selected:   3 Deleted:   2 /  10"},
        {0, 0, 0, 10, ""},
        {0, 12, 0, 5000, "Filtered:  12 /5000"},
        {1, 2, 3, 4, "Selected:   1 Filtered:   2 Deleted:   3 /   4"},
        {-1, 0, 0, 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusCountsText(c.selected, c.filtered, c.deleted, c.objects), QString::fromLatin1(c.text))
            << c.selected << " " << c.filtered << " " << c.deleted;
}

TEST_F(SceneStatus, CountersAtMostOncePerSecondAndOnlyWhenChanged)
{
    g_selectedShown = 3;
    g_nbDeleted = 2;
    // The first call only takes the time. The counts field is written once at least 1000 ms have
    // passed, so 5999 is too early and 6000 writes.
    StatusTextUpdate(5000);  // the reference
    EXPECT_EQ(Field(3), "");
    StatusTextUpdate(5999);
    EXPECT_EQ(Field(3), "");
    StatusTextUpdate(6000);
    EXPECT_EQ(Field(3), "Selected:   3 Deleted:   2 /  10");

    // Unchanged text is not written again.
    SetField(3, "mark");
    // The hand-written field survives because the computed text has not changed since it was last
    // written.
    StatusTextUpdate(7000);
    EXPECT_EQ(Field(3), "mark");

    // All counts 0: the empty text.
    g_selectedShown = g_nbDeleted = 0;
    StatusTextUpdate(8000);
    EXPECT_EQ(Field(3), "");

    // Frames per second only with the option: 25 repaints in 1250 ms.
    g_opt.showFps = false;
    for (int i = 0; i < 24; ++i) StatusTextUpdate(8100);
    StatusTextUpdate(9250);
    EXPECT_EQ(Field(4), "");
    g_opt.showFps = true;
    g_camera.distance = 123.456f;
    // 24 calls at 9300 and one at 10500 make 25 repaints in the 1250 ms after the 9250 call: 25 /
    // 1.25 = 20.0 fps. The camera distance shows with two decimals.
    for (int i = 0; i < 24; ++i) StatusTextUpdate(9300);
    StatusTextUpdate(10500);
    EXPECT_EQ(Field(4), "Fps: 20.0 Zoom:123.46");
}

TEST_F(SceneStatus, HoverFieldsFollowTheObjectUnderTheMouse)
{
    ClusterClass* g = clustertest::NewGroup(false, "Alpha");
    g->AddObjects({4});
    g_objGroup[4] = g->id;
    g_objLabel[2][4] = "caption 4";

    // ObjSelect is the object under the mouse. Field 0 takes its label from g_objLabel[2] and
    // field 1 takes its group's name.
    ObjSelect = 4;
    StatusHoverUpdate();
    EXPECT_EQ(Field(0), "caption 4");
    EXPECT_EQ(Field(1), "Alpha");

    // Written only when the hovered object changes.
    SetField(0, "mark");
    StatusHoverUpdate();
    EXPECT_EQ(Field(0), "mark");

    // With no object, both fields become a single space rather than the empty string.
    ObjSelect = -1;
    StatusHoverUpdate();
    EXPECT_EQ(Field(0), " ");
    EXPECT_EQ(Field(1), " ");

    ObjSelect = 5;  // no group
    StatusHoverUpdate();
    EXPECT_EQ(Field(1), " ");
    EXPECT_EQ(g_statusHoverObject, 5);
}

TEST(SceneCursor, LaterRulesWin)
{
    // Each rule overrides the ones before it: no graph gives 0, a graph gives 1, a lasso 2, a
    // lasso with move 9, and resize gives 7 whatever else is set.
    struct Case {
        int graph;
        bool lasso, move, resize;
        int state;
    } const cases[] = {
        {-1, false, false, false, 0}, {0, false, false, false, 1}, {2, true, false, false, 2},
        {-1, true, true, false, 9},   {3, true, true, true, 7},    {-1, false, false, true, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneCursorState(c.graph, c.lasso, c.move, c.resize), c.state)
            << c.graph << c.lasso << c.move << c.resize;
}
