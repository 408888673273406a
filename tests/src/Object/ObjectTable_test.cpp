// The object table: allocation, growth, release, flag queries, scale and
// rotation, and the open and append entry points (display lists:
// ObjectTable_gltest.cpp).
#include <atomic>
#include <cmath>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "ClusterPropSelector/ClusterPropSelector.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/SDReader.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "molspecific/WorkerThreads.h"
#include "opengl/Picking.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/ModalScript.h"
#include "sirelmain/SirelMain.h"
#include "support/ComboTestSupport.h"
#include "support/JournalTestSupport.h"
#include "support/TestSupport.h"
#include "tomove/Journal.h"
#include "tomove/PortClass.h"
#include "tomove/TempWindow.h"

using ::testing::HasSubstr;

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Sizes the attribute maps and the table's arrays to n rows, then sets the count by hand, as the
// growth test does after ObjectTableGrow; each test here starts from this instead of freeing
// first, so any rows left by an earlier test are replaced.
void MakeTable(int n)
{
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_objCount = n;
}

// Gives every array of row i a value of its own.
void SeedRow(int i)
{
    // Every value differs from the start values that alloc and grow give (deleted 1 against 0,
    // visible 0 against grow's 1) and most depend on i, so a row that is reset, or copied into the
    // wrong slot, fails ExpectSeededRow: row 2, for example, gets list 102, home group 22, group
    // 32, frame 42, end 52 and start 62.
    g_objDeleted[i] = 1;
    g_objFiltered[i] = 1;
    g_objSelected[i] = 1;
    for (int k = 0; k < 4; ++k) {
        g_objSelSet[k][i] = 1;
        // The alpha holds the set index, so each of the four colour arrays has a value of its own:
        // row 2 in set 3 gets {0.2, 0.2, 0.3, 3}.
        g_objColor[k][i] = {0.1f * float(i), 0.2f, 0.3f, float(k)};
        g_objLabel[k][i] = QString("L%1_%2").arg(i).arg(k);
    }
    g_objProtected[i] = 1;
    g_objIs3D[i] = 1;
    g_objAnimated[i] = 1;
    // Only needs to differ from the start value Quatf(1, 0, 0, 0) and from the other rows; it is
    // compared, never used as a rotation.
    g_objRotation[i] = Quatf(0, 1, 0, float(i));
    g_objCentroid[i] = Vec3f(float(i), 2, 3);
    g_objList[i] = 100 + i;
    g_objHomeGroup[i] = 20 + i;
    g_objViewTime[size_t(i)] = 5.0f + float(i);
    g_objAttribs[size_t(i)]["P"] = QString::number(i);
    g_objAttribsChanged[size_t(i)]["P"] = true;
    g_objAttribsErased[size_t(i)]["Q"] = true;
    g_objGroup[i] = 30 + i;
    g_objPos[i] = Vec3f(1, float(i), 0);
    g_objScale[i] = Vec3f(2, float(i), 2);
    // The opposite of what grow gives a new row, so a seeded row that grow overwrote would show
    // it.
    g_objVisible[i] = 0;
    g_objHidden[i] = 1;
    g_objAnimating[i] = 1;
    g_objAnimFrame[i] = 40 + i;
    g_objAnimEnd[i] = 50 + i;
    g_objAnimStart[i] = 60u + unsigned(i);
    g_objAnimPath[i] = {Vec3f(float(i), 0, 0)};
    g_objPropLevel[i] = 0.5f;
}

// Mirrors SeedRow field by field; the trace names the row in any failure.
void ExpectSeededRow(int i)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(g_objDeleted[i], 1);
    EXPECT_EQ(g_objFiltered[i], 1);
    EXPECT_EQ(g_objSelected[i], 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_objSelSet[k][i], 1);
        EXPECT_EQ(g_objColor[k][i], (ObjColor{0.1f * float(i), 0.2f, 0.3f, float(k)}));
        EXPECT_EQ(g_objLabel[k][i], QString("L%1_%2").arg(i).arg(k));
    }
    EXPECT_EQ(g_objProtected[i], 1);
    EXPECT_EQ(g_objIs3D[i], 1);
    EXPECT_EQ(g_objAnimated[i], 1);
    EXPECT_EQ(g_objRotation[i], Quatf(0, 1, 0, float(i)));
    EXPECT_EQ(g_objCentroid[i], Vec3f(float(i), 2, 3));
    EXPECT_EQ(g_objList[i], 100 + i);
    EXPECT_EQ(g_objHomeGroup[i], 20 + i);
    EXPECT_EQ(g_objViewTime[size_t(i)], 5.0f + float(i));
    EXPECT_EQ(g_objAttribs[size_t(i)].value("P"), QString::number(i));
    EXPECT_TRUE(g_objAttribsChanged[size_t(i)].value("P"));
    EXPECT_TRUE(g_objAttribsErased[size_t(i)].value("Q"));
    EXPECT_EQ(g_objGroup[i], 30 + i);
    EXPECT_EQ(g_objPos[i], Vec3f(1, float(i), 0));
    EXPECT_EQ(g_objScale[i], Vec3f(2, float(i), 2));
    EXPECT_EQ(g_objVisible[i], 0);
    EXPECT_EQ(g_objHidden[i], 1);
    EXPECT_EQ(g_objAnimating[i], 1);
    EXPECT_EQ(g_objAnimFrame[i], 40 + i);
    EXPECT_EQ(g_objAnimEnd[i], 50 + i);
    EXPECT_EQ(g_objAnimStart[i], 60u + unsigned(i));
    // Only the path's length is checked; being an ASSERT, a failure leaves this helper but not the
    // calling test.
    ASSERT_EQ(g_objAnimPath[i].size(), 1u);
    EXPECT_EQ(g_objPropLevel[i], 0.5f);
}

}  // namespace

// The start values of a fresh table, row by row: -1 for the group, home group and list, zero
// flags, frame 10000, end 201, identity rotation.
TEST(ObjectTable, AllocGivesEveryRowItsStartValues)
{
    // Freeing first leaves g_objGroup null and the count 0, so the checks below see alloc's values
    // and not a previous test's.
    ObjectTableFree();  // as a fresh process has it
    EXPECT_EQ(g_objCount, 0);
    EXPECT_EQ(g_objGroup, nullptr);
    MakeTable(3);
    // The store holds one entry more than the table has rows: 4 for 3, and 6 for 5 after the
    // growth below.
    ASSERT_NE(g_bondUnit, nullptr);  // the plug-in's arrays follow the table
    EXPECT_EQ(g_molStore.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_objGroup[i], -1);
        EXPECT_EQ(g_objHomeGroup[i], -1);
        EXPECT_EQ(g_objList[i], -1);
        EXPECT_EQ(g_objVisible[i], 0);
        EXPECT_EQ(g_objHidden[i], 0);
        EXPECT_EQ(g_objSelected[i], 0);
        EXPECT_EQ(g_objDeleted[i], 0);
        EXPECT_EQ(g_objProtected[i], 0);
        EXPECT_EQ(g_objAnimFrame[i], 10000);
        EXPECT_EQ(g_objAnimEnd[i], 201);
        EXPECT_EQ(g_objRotation[i], Quatf(1, 0, 0, 0));
        EXPECT_EQ(g_objPos[i], Vec3f(0, 0, 0));
        // The scale starts at zero; ObjectSetScaleForCell is what gives it a size.
        EXPECT_EQ(g_objScale[i], Vec3f(0, 0, 0));
        EXPECT_TRUE(g_objAnimPath[i].empty());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(g_objSelSet[k][i], 0);
            EXPECT_TRUE(g_objLabel[k][i].isEmpty());
        }
    }
    EXPECT_EQ(g_objViewTime, std::vector<float>(3, 0.0f));
    EXPECT_EQ(g_objAttribsChanged.size(), 3u);
    EXPECT_EQ(g_objAttribsErased.size(), 3u);
}

// A second alloc over a live table starts the changed and erased maps again empty instead of
// keeping their entries.
TEST(ObjectTable, AllocReplacesTheChangedAndErasedMaps)
{
    MakeTable(2);
    g_objAttribsChanged[0]["A"] = true;
    g_objAttribsErased[1]["B"] = true;
    ObjectTableAlloc(2);
    EXPECT_TRUE(g_objAttribsChanged[0].isEmpty());
    EXPECT_TRUE(g_objAttribsErased[1].isEmpty());
}

TEST(ObjectTable, GrowKeepsOldRowsAndGivesNewRowsGroupZeroAndVisible)
{
    MakeTable(3);
    for (int i = 0; i < 3; ++i) SeedRow(i);

    // Grow does not set the count, so it is set here as MakeTable does.
    ObjectTableGrow(5);
    g_objCount = 5;

    EXPECT_EQ(g_molStore.size(), 6u);
    // The bond unit array grows with the table, and its new entry starts at 1.
    EXPECT_EQ(g_bondUnit[4], 1.0f);
    for (int i = 0; i < 3; ++i) ExpectSeededRow(i);
    for (int i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Unlike alloc's -1, grown rows claim group 0, home group 0 and list 0 and are visible;
        // the selection test relies on this, as a grown row says group 0 without being counted in
        // it.
        EXPECT_EQ(g_objGroup[i], 0);
        EXPECT_EQ(g_objHomeGroup[i], 0);
        EXPECT_EQ(g_objList[i], 0);
        EXPECT_EQ(g_objVisible[i], 1);
        EXPECT_EQ(g_objHidden[i], 0);
        EXPECT_EQ(g_objDeleted[i], 0);
        EXPECT_EQ(g_objSelected[i], 0);
        EXPECT_EQ(g_objProtected[i], 0);
        EXPECT_EQ(g_objAnimFrame[i], 10000);
        EXPECT_EQ(g_objAnimEnd[i], 201);
        EXPECT_EQ(g_objRotation[i], Quatf(1, 0, 0, 0));
        EXPECT_EQ(g_objViewTime[size_t(i)], 0.0f);
        EXPECT_TRUE(g_objAnimPath[i].empty());
        EXPECT_TRUE(g_objAttribs[size_t(i)].isEmpty());
        EXPECT_TRUE(g_objAttribsChanged[size_t(i)].isEmpty());
        EXPECT_TRUE(g_objAttribsErased[size_t(i)].isEmpty());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(g_objColor[k][i], (ObjColor{0, 0, 0, 0}));
            EXPECT_TRUE(g_objLabel[k][i].isEmpty());
            EXPECT_EQ(g_objSelSet[k][i], 0);
        }
    }
}

// Growing to the current size or below writes a trace and changes nothing.
TEST(ObjectTable, GrowToNoMoreRowsOnlyTraces)
{
    MakeTable(3);
    SeedRow(1);
    // Kept to prove the array was not reallocated.
    int* const groups = g_objGroup;
    // Both the equal and the smaller size are tried; each must trace.
    for (int n : {3, 1}) {
        testing::internal::CaptureStderr();
        ObjectTableGrow(n);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("ObjectTableGrow:0:"));
    }
    EXPECT_EQ(g_objGroup, groups);
    EXPECT_EQ(g_objAttribs.size(), 3u);
    ExpectSeededRow(1);
}

// On a table that holds no rows, free still clears the set's tag, filter, selection, drop and
// emitter state and drops the home groups.
TEST(ObjectTable, FreeOnAnEmptyTableClearsTheSetStateOnly)
{
    // Frees any table left by earlier tests, so the second free below meets an empty one.
    ObjectTableFree();  // as a fresh process has it
    g_molScaffoldLists.assign(1, 0);
    g_tagProperty = "Tag";
    g_tagNames[3] = "three";
    g_tagKnownValues["Tag"] = QStringList{"a"};
    g_filters.push_back(FilterRule(1, "P", 0, 0, "x"));
    g_selOrder = {1, 2};
    g_droppedObjects = {4};

    ObjectTableFree();

    EXPECT_TRUE(g_tagProperty.isEmpty());
    for (const QString& name : g_tagNames) EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(g_tagKnownValues.isEmpty());
    EXPECT_TRUE(g_filters.empty());
    EXPECT_TRUE(g_selOrder.empty());
    EXPECT_TRUE(g_droppedObjects.empty());
    EXPECT_TRUE(g_particleEmitters.empty());
    EXPECT_EQ(g_objCount, 0);
    EXPECT_EQ(g_homeClusterCount, 0);  // the home groups are dropped
    // The scaffold lists survive, which shows the plug-in's release is skipped when there is no
    // table.
    EXPECT_EQ(g_molScaffoldLists.size(), 1u);  // the plug-in's release did not run
}

// On a filled table every per-row pointer ends null, the plug-in's arrays included, and the
// vectors end empty.
TEST(ObjectTable, FreeReleasesEveryArrayOfAFilledTable)
{
    MakeTable(3);
    ASSERT_NE(g_bondUnit, nullptr);
    ObjectTableFree();
    EXPECT_EQ(g_bondUnit, nullptr);
    EXPECT_EQ(g_atomSelection, nullptr);
    EXPECT_EQ(g_objCount, 0);
    EXPECT_EQ(g_objDeleted, nullptr);
    EXPECT_EQ(g_objHomeGroup, nullptr);
    EXPECT_EQ(g_objGroup, nullptr);
    EXPECT_EQ(g_objAnimPath, nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_objLabel[k], nullptr);
        EXPECT_EQ(g_objColor[k], nullptr);
        EXPECT_EQ(g_objSelSet[k], nullptr);
    }
    EXPECT_TRUE(g_objAttribs.empty());
    EXPECT_TRUE(g_objViewTime.empty());
}

// g_objGroup reads through the activated record: other's group {7, 8} gives 8 at row 1, and
// switching back gives alloc's -1.
TEST(ObjectTable, ViewArraysFollowTheActivatedRecord)
{
    MakeTable(2);
    ObjectViewArrays* first = g_objViewArrays;
    // other lives on the stack; first is activated again before it goes out of scope, so
    // g_objGroup does not point into a destroyed record after the test.
    ObjectViewArrays other;
    other.group = {7, 8};
    ObjectViewArraysActivate(&other);
    EXPECT_EQ(g_objGroup[1], 8);
    ObjectViewArraysActivate(first);
    EXPECT_EQ(g_objGroup[1], -1);
}

// Each query gives -1 for an index below 0 or not below g_objCount, and the flag itself otherwise.
TEST(ObjectTable, FlagQueriesReturnMinusOneOutsideTheTable)
{
    MakeTable(3);
    g_objDeleted[1] = 1;
    g_objFiltered[1] = 1;
    g_objHidden[1] = 1;
    g_objSelected[1] = 1;
    int (*const queries[])(int) = {ObjectIsDeleted, ObjectIsFiltered, ObjectIsHidden, ObjectIsSelected};
    for (auto query : queries) {
        EXPECT_EQ(query(-1), -1);
        // g_objCount itself is outside: the valid rows run from 0 to g_objCount - 1.
        EXPECT_EQ(query(g_objCount), -1);
        EXPECT_EQ(query(0), 0);
        EXPECT_EQ(query(1), 1);
    }
    ObjectSetHidden(2, true);
    EXPECT_EQ(ObjectIsHidden(2), 1);
    ObjectSetHidden(2, false);
    EXPECT_EQ(ObjectIsHidden(2), 0);
}

// A molecule of two carbons at (cx - d, 0, 0) and (cx + d, 0, 0): radius d.
static std::string TwoCarbons(double cx, double d)
{
    // One SD record with two atoms and no bonds; only the x coordinates vary, each written 10 wide
    // with 7 decimals, so cx 3 and d 2 give atoms at 1 and 5.
    return QString("two\n  test\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n"
                   "%1    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                   "%2    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                   "M  END\n$$$$\n")
        .arg(cx - d, 10, 'f', 7)
        .arg(cx + d, 10, 'f', 7)
        .toStdString();
}

TEST(ObjectTable, ScaleForCellFitsTheMoleculeRadius)
{
    MakeTable(2);
    struct Case {
        double radius;
        float cellW, cellH, x, y;
    };
    // The expected values fit scale = 0.45 × cell side / radius: radius 2 in a 10 by 10 cell gives
    // 4.5 / 2 = 2.25 on both axes, a 20 high cell gives 9 / 2 = 4.5 for y only, and radius 0.9
    // gives 4.5 / 0.9 = 5.
    const Case cases[] = {{2, 10, 10, 2.25f, 2.25f}, {2, 10, 20, 2.25f, 4.5f}, {0.9, 10, 10, 5.0f, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellH);
        // Each case reads a fresh molecule into row 1; the store is cleared at the end of the loop
        // so the next read does not meet the last one's data.
        ASSERT_TRUE(ObjFromSDString(TwoCarbons(3, c.radius), 1));
        // The return value is the y scale; x and z both follow the width.
        EXPECT_NEAR(ObjectSetScaleForCell(1, c.cellW, c.cellH), c.y, 1e-5);
        EXPECT_NEAR(g_objScale[1].x, c.x, 1e-5);
        EXPECT_NEAR(g_objScale[1].z, c.x, 1e-5);
        EXPECT_NEAR(g_objScale[1].y, c.y, 1e-5);
        // Centroid x of 3 is the mid point of the two atoms, cx.
        EXPECT_FLOAT_EQ(g_objCentroid[1].x, 3.0f);  // the molecule was centred
        MolStoreClear(3);
    }
    // A one-atom molecule has no radius: the scale stays finite.
    for (double radius : {0.0, 1e-6}) {
        ASSERT_TRUE(ObjFromSDString(TwoCarbons(0, radius), 0));
        // A radius of 0 or 1e-6 gives 4.5, the value the rule above gives for a radius of 1.
        EXPECT_FLOAT_EQ(ObjectSetScaleForCell(0, 10, 10), 4.5f);
        EXPECT_TRUE(std::isfinite(g_objScale[0].x));
        MolStoreClear(3);
    }
}

// With up along z, right along y and axisZ along x, the expected rotations show which camera axis
// each kind of row turns about.
TEST(ObjectTable, RotateTurnsAboutTheCameraAxes)
{
    MakeTable(3);
    g_objIs3D[1] = 1;
    g_objDeleted[2] = 1;
    g_camera.up = Vec3f(0, 0, 1);
    g_camera.right = Vec3f(0, 1, 0);
    g_camera.axisZ = Vec3f(1, 0, 0);

    // Flat rows turn only by the first angle about axisZ; 3D rows turn by it about up and then by
    // minus the second angle about right.
    ObjectRotateAll(30, 50);

    Quatf flat;
    flat.Rotate(30, Vec3f(1, 0, 0));
    Quatf solid;
    solid.Rotate(30, Vec3f(0, 0, 1));
    solid.Rotate(-50, Vec3f(0, 1, 0));
    EXPECT_EQ(g_objRotation[0], flat);
    EXPECT_EQ(g_objRotation[1], solid);
    // Row 2 is deleted but is compared with the same flat rotation, so deleted rows are not
    // skipped.
    EXPECT_EQ(g_objRotation[2], flat);  // deleted rows turn as well
}

namespace {

// Data files of n bzr.sdf records each, made in the folder.
QStringList BzrFiles(const QTemporaryDir& dir, const QStringList& names, int n)
{
    // File k gets records k·n to k·n + n - 1: with n 2, a.sdf holds records 0 and 1, b.sdf 2 and
    // 3.
    const QList<QByteArray> records = SdRecords(RdkitDataPath("Projects/DbCLI/testData/bzr.sdf"));
    QStringList paths;
    for (int k = 0; k < names.size(); ++k) {
        paths << dir.filePath(names[k]);
        // An EXPECT, so one failed write is reported and the remaining files are still made.
        EXPECT_TRUE(WriteSdFile(paths.last(), records.mid(k * n, n)));
    }
    return paths;
}

}  // namespace

TEST(ObjectOpenFiles, ClosesTheSetInOrderAndOpensTheFiles)
{
    QTemporaryDir dir;
    const QStringList files = BzrFiles(dir, {"a.sdf", "b.sdf"}, 2);
    // Each value set here differs from what a fresh open leaves, so the checks after the open show
    // each one was reset.
    MakeTable(2);
    g_spreadSheetOn = 1;
    g_currentObject = 1;
    g_curObjGroup = 2;
    focusbox = 3;
    g_dragObject = 1;
    ObjSelect = 1;
    ClusterSelect = 2;
    g_nbDeleted = 1;
    g_setModified = true;
    g_fingerprintsReady = true;
    g_groupByProperty = "Other";
    g_popupOpen = 1;
    g_camera.fitRequest = 0;
    PropListAdd("Old", false);
    UndoStackActivate("Other");
    UndoPushObjProp(0, "A", "", "x");
    // One undo entry, which the check inside the prompt expects gone.
    ASSERT_EQ(UndoStackCount(), 1);
    // The current view's temporary window is emptied.
    PortClass view(2, 0, 0, 100, 100, nullptr);
    PortClass* const savedPort = g_port;
    g_port = &view;
    view.tmpWindow->Add(1);
    SirelMain window;
    QAction* save = window.Form().action("actionSave");
    // The set was closed before the files were read, and they are read with
    // recording off: the grouping prompt right after the reading sees it.
    bool prompted = false;
    // Runs while the grouping dialog is open, between the reading and the grouping, so it sees the
    // state the open holds during that step.
    ModalScript::Answer grouping;
    grouping.fill = [&window, save, &prompted](QDialog* d) {
        prompted = true;
        // Saving off, the spreadsheet closed and the scene's place shown
        // instead of the start page.
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(g_spreadSheetOn, 0);
        EXPECT_TRUE(window.dock->isHidden());
        EXPECT_FALSE(window.Form().centralWidget->isHidden());
        EXPECT_TRUE(window.Form().Startlabel->isHidden());
        EXPECT_LT(PropListColumnOf("Old"), 0);
        EXPECT_EQ(g_setReady, 0);
        EXPECT_EQ(UndoStackCount(), 0);
        EXPECT_FALSE(g_undoRecording);
        // The name chosen here comes back as both the base and the current grouping property.
        static_cast<ClusterPropSelector*>(d)->chosenName = "Cluster";
    };
    ModalScript::Queue(grouping);

    // 4 is the row count of the new set: two files of two records, replacing the two rows made
    // above.
    EXPECT_EQ(ObjectOpenFiles(files), 4);

    EXPECT_TRUE(prompted);
    // The property lists offer the new set's properties, and the displayed
    // property (none) is shown again after their refill.
    EXPECT_EQ(ComboItems(window.comboBoxProp), QStringList{" None"} + PropListNames(true));
    EXPECT_EQ(window.comboBoxProp->currentIndex(), -1);
    EXPECT_EQ(g_spreadSheetOn, 1);  // open again
    EXPECT_NE(window.sheetFrame, nullptr);
    EXPECT_EQ(window.windowTitle(), files[0] + "[*]");
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(g_undoRecording);
    EXPECT_EQ(g_setReady, 1);
    EXPECT_EQ(g_popupOpen, 0);
    EXPECT_EQ(g_camera.fitRequest, 1);
    EXPECT_EQ(g_baseGroupProp, "Cluster");
    EXPECT_EQ(g_groupByProperty, "Cluster");
    EXPECT_FALSE(g_setModified);
    EXPECT_FALSE(g_fingerprintsReady);
    // Each current, focus, drag and selection index ends at -1.
    for (int v : {g_currentObject, g_curObjGroup, focusbox, g_dragObject, ObjSelect, ClusterSelect}) EXPECT_EQ(v, -1);
    EXPECT_EQ(g_nbDeleted, 0);
    EXPECT_EQ(view.tmpWindow->count, 0);
    EXPECT_TRUE(view.tmpWindow->entryOf.empty());
    // Restored so later tests do not draw through a view that goes out of scope here.
    g_port = savedPort;
}

// A file that cannot be read is refused before the set is closed: the set,
// its views, its spreadsheet and saving stay as they were.
TEST(ObjectOpenFiles, AFileThatCannotBeReadLeavesTheSetAndTheWindowAsTheyWere)
{
    QTemporaryDir dir;
    MakeTable(2);
    g_setReady = 1;
    g_spreadSheetOn = 1;
    SirelMain window;
    MainShowSceneView();
    QAction* save = window.Form().action("actionSave");
    save->setEnabled(true);
    ModalScript::ClearShown();

    // The refusal returns the unchanged count of 2.
    EXPECT_EQ(ObjectOpenFiles({dir.filePath("missing.sdf")}), 2);

    EXPECT_EQ(ModalScript::ShownTexts(), QStringList{"Cannot open " + dir.filePath("missing.sdf") +
                                                     ":\nthe file does not exist.\nThe set open now stays as it is."});
    EXPECT_EQ(g_setReady, 1);
    EXPECT_EQ(g_objCount, 2);
    EXPECT_FALSE(window.Form().centralWidget->isHidden());
    EXPECT_TRUE(g_undoRecording);
    EXPECT_EQ(g_spreadSheetOn, 1);
    EXPECT_TRUE(save->isEnabled());
}

TEST(ObjectAddFiles, AppendsWithTheSpreadsheetLeftClosed)
{
    QTemporaryDir dir;
    const QStringList files = BzrFiles(dir, {"c.sdf"}, 1);
    MakeTable(2);
    g_spreadSheetOn = 1;
    g_baseGroupingShown = 1;
    g_setModified = true;
    g_fingerprintsReady = true;
    g_currentObject = 1;
    journaltest::OpenJournal();
    LogWriteHeader({"old.sdf"}, "Cluster");
    SirelMain window;
    // The appended set's fingerprint pass waits until the checks are done:
    // its end marks the fingerprints ready.
    std::atomic<bool> release{false};
    // The worker blocks before its first item until release is set, so the fingerprints are still
    // not ready when checked below; release must be set before WorkerThreadsWait, or the wait
    // never ends.
    g_bgThread->beforeItem = [&release](int) {
        while (!release) QThread::msleep(1);
    };

    // 3 is the two rows already there plus the one appended record.
    EXPECT_EQ(ObjectAddFiles(files), 3);

    EXPECT_EQ(g_spreadSheetOn, 0);
    EXPECT_EQ(window.sheetFrame, nullptr);
    EXPECT_EQ(ComboItems(window.comboBoxProp), QStringList{" None"} + PropListNames(true));
    EXPECT_EQ(window.comboBoxProp->currentIndex(), -1);  // the displayed property shown again
    EXPECT_EQ(g_setReady, 1);
    EXPECT_FALSE(g_setModified);
    EXPECT_FALSE(g_fingerprintsReady);
    // Appending keeps the current object, where opening resets it to -1.
    EXPECT_EQ(g_currentObject, 1);  // the set stays open
    EXPECT_EQ(g_objAttribs.size(), 3u);
    release = true;
    WorkerThreadsWait();
}

TEST(ObjectAddFiles, AnUnreadableFileLeavesTheSetAsItWas)
{
    QTemporaryDir dir;
    MakeTable(2);
    g_homeClusterCount = -1;  // as a fresh process has it
    g_setReady = 1;
    g_objAttribs[0]["A"] = "x";
    PropListAdd("A", false);
    g_opt.toolbarProperty = "A";
    SirelMain window;
    // The failed read's console output is captured; the count stays 2.
    CapturedStdout([&] { EXPECT_EQ(ObjectAddFiles({dir.filePath("bad.sdf")}), 2); });
    EXPECT_EQ(g_setReady, 1);
    // Left at -1, which shows no home groups were stored.
    EXPECT_EQ(g_homeClusterCount, -1);  // the base grouping is not shown: no home groups saved
    // The set's controls refreshed: the displayed property shown again.
    EXPECT_EQ(window.comboBoxProp->currentText(), "A");
}
