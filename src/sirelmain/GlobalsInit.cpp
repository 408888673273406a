/*
 * Resets the process-wide state of every subsystem to its start-up values. GlobalsInit sets the
 * counters and grouping names directly and hands the pick state and the four colouring slots to
 * the two local helpers. The plug-in's defaults come last, after the tag properties are cleared.
 */
#include "sirelmain/GlobalsInit.h"

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "Coloring/ColoredDispOptions.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectSelection.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"
#include "tomove/JournalReplay.h"

namespace {

// The colour pair of each colouring slot.
const QColor kSlotColors[4][2] = {
    {QColor(0, 255, 255), QColor(85, 0, 0)},
    {QColor(0, 255, 0), QColor(255, 0, 0)},
    {QColor(0, 0, 255), QColor(255, 255, 0)},
    {QColor(0, 0, 0), QColor(255, 255, 255)},
};

void PickStateInit()
{
    // -1 means no group, object or drag target is picked.
    ClusterSelect = SclusterSelect = ClusterNameSelect = ClusterHandleSelect = -1;
    ObjSelect = GraphSelect = g_dragObject = -1;
    g_currentObject = -1;
    g_molZoom = 1;
    // The labels are owned here: they are deleted before the list is cleared, so a second run
    // frees the earlier labels instead of leaking them.
    for (FloatLabel* label : g_floatLabels) delete label;
    g_floatLabels.clear();
    g_nbFloatLabels = 0;
    g_curSelSet = 0;
    g_mouse = MouseState();
    g_mouseWorld = Vec3f(0, 0, 0);
    g_tmpWindowDrag = 0;
    g_plotPointDrag = 0;
    g_superDrag = -1;
}

void ColoringInit()
{
    // Each slot starts off, with no property and one bin, and takes its pair from row k of
    // kSlotColors; slot 1, for example, gets green and red.
    for (int k = 0; k < 4; ++k) {
        g_colorOpts.active[k] = false;
        g_colorOpts.property[k].clear();
        g_colorOpts.colorRamp[k] = false;
        g_colorOpts.includeFiltered[k] = false;
        g_colorOpts.bins[k] = 1;
        g_colorOpts.color1[k] = kSlotColors[k][0];
        g_colorOpts.color2[k] = kSlotColors[k][1];
    }
}

}  // namespace

void GlobalsInit()
{
    CameraStartValues();

    // One translated name serves all three grouping properties, so comparisons between them match
    // at start.
    const QString group = QCoreApplication::translate("VUR", "Group");
    g_noInfo = QCoreApplication::translate("VUR", "No_Info");

    // -1 counts mean nothing is loaded yet; a loop such as `id < g_clusterCount` then runs zero
    // times.
    g_objCount = -1;
    g_clusterCount = -1;
    g_homeClusterCount = -1;
    g_baseGroupingShown = 1;
    g_sceneBoundsValid = false;
    g_logReplaying = false;
    g_sortProperty.clear();
    g_sortDescending = 0;
    g_destGroupIndex = -1;
    g_destGroupLabel.clear();
    g_destGroupName.clear();
    g_destGroupProperty.clear();
    g_groupByProperty = group;
    g_baseGroupProp = group;
    g_defaultGroupProperty = group;

    PickStateInit();
    g_undoRecording = true;

    OptionsStartupValues(&g_dOptions, nullptr);
    // The C library's seed in the original: the project generator here.
    ProjectSrand(PlatformTickCount());
    OptionsStartupValues(nullptr, &g_opt);
    ColoringInit();
    g_filters.clear();

    FlightEaseFill();
    EaseTableFill();
    // A record's type is its keyword's position: the list is filled, never
    // appended to, so a second run cannot shift the journal's numbering.
    LogKeywordsInit();

    // The plug-in appends its tag properties to the list.
    g_tagProperties.clear();
    // Last, so the clear above cannot wipe the plug-in's appended tag properties.
    Pg_InitDefaults();
}
