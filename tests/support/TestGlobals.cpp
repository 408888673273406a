/*
 * Records the start-up camera, option records, grouping names, data folder and journal file name
 * once, and gives them back when TestGlobalsReset runs after a test. The reset first closes the
 * journal, removes the undo stacks, the groups, the object table and the property list. It then
 * restores the recorded values and empties the filters, tags and colouring options.
 * TestGlobalsKeepStart must run before the first reset; otherwise the reset restores
 * default-constructed values.
 */
#include "support/TestGlobals.h"

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectTable.h"
#include "PendingLog.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "sirelmain/ModalScript.h"
#include "support/JournalTestSupport.h"
#include "tomove/Journal.h"

namespace {

struct Start {
    CameraState camera;
    DOptions dOptions;
    opt options;
    QString groupBy;
    QString baseGroup;
    QString dataDir;
    QString logFileName;
};

// A function-local static, built on first use, so the recorded values outlive every test.
Start& Kept()
{
    static Start start;
    return start;
}

}  // namespace

void TestGlobalsKeepStart()
{
    Start& s = Kept();
    s.camera = g_camera;
    s.dOptions = g_dOptions;
    s.options = g_opt;
    s.groupBy = g_groupByProperty;
    s.baseGroup = g_baseGroupProp;
    s.dataDir = g_dataDir;
    s.logFileName = g_logFileName;
}

void TestGlobalsReset()
{
    const Start& s = Kept();
    LogFileClose();
    journaltest::JournalMark();
    UndoRemoveStacks();
    g_undoRecording = true;
    g_undoRecordingStack.clear();

    ClusterDeleteAll();
    ObjectTableFree();  // drops the home groups
    g_clusterCount = -1;
    g_homeClusterCount = -1;
    g_clusterFirstObject.clear();
    g_baseGroupingShown = 0;
    g_sceneBoundsValid = false;
    g_objAttribs.clear();
    g_objViewTime.clear();
    PropListReset();

    // These values are restored only after the tables are freed, so freeing code still sees the
    // options the test left.
    g_camera = s.camera;
    g_dOptions = s.dOptions;
    g_opt = s.options;
    g_groupByProperty = s.groupBy;
    g_baseGroupProp = s.baseGroup;
    g_dataDir = s.dataDir;
    g_logFileName = s.logFileName;
    g_colorOpts = ColoredDispOptions();
    g_filters.clear();
    g_filterExpression.clear();
    g_tagProperties.clear();
    g_tagAddedValues.clear();
    g_tagSlots.clear();

    ModalScript::Enable();
    PendingReset();
}
