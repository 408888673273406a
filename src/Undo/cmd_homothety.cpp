/*
 * Makes a layout scaling undoable. Undo scales by the reciprocal of the factor and redo scales by
 * the factor itself. Both go through Scale, which scales the camera, scales the plot axes while
 * the plot is shown, and drops the cached group bounds.
 */
#include "Undo/cmd_homothety.h"

#include <cmath>

#include <QCoreApplication>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Preferences/Options.h"
#include "Undo/UndoCommands.h"
#include "tomove/Journal.h"

namespace {

void Scale(float factor)
{
    if (!std::isfinite(factor) || factor == 0.0f) {
        UndoDiagnostic("cmd_homothety bad factor\n");
        return;
    }
    CameraScale(factor);
    if (g_clusterPlotOn) ClusterPlotAxesScale(factor);
    ClusterInvalidateBounds();
}

}  // namespace

cmd_homothety::cmd_homothety(float factor) : m_factor(factor) { setText(QCoreApplication::translate("", "homothety")); }

void cmd_homothety::undo()
{
    UndoCommandScope scope;
    // A factor of 2 scales by 0.5 here. A zero factor gives infinity, and Scale rejects that.
    Scale(1.0f / m_factor);
}

void cmd_homothety::Reapply()
{
    UndoCommandScope scope;
    Scale(m_factor);
}

int cmd_homothety::id() const { return LOG_HOMOTHETY; }
