// Stubs of the scene.
#include <GL/glew.h>

#include "PendingLog.h"

#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include <QString>
#include "Object/ObjectTable.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/Picking.h"
#include "opengl/OffscreenImage.h"

void GroupPlotRelayout() { PENDING_STUB(); }

// No plot panels before the group plots are built.
Box3f GroupPlotBounds()
{
    // The empty box stands for "no panels"; the call is still recorded.
    PENDING_STUB();
    return Box3f::Empty();
}

Box3f GroupPlotPanelBox(int group)
{
    PENDING_STUB(QString::number(group));
    return Box3f::Empty();
}

void GroupPlotFollowCluster(int group) { PENDING_STUB(QString::number(group)); }

Vec3f GroupPlotPanelAnchor(int group)
{
    PENDING_STUB(QString::number(group));
    // Every group gets the origin; only the group number is recorded.
    return Vec3f(0, 0, 0);
}

void GroupPlotRestorePanels() { PENDING_STUB(); }


Mat4f g_overlayMatrix;
unsigned g_invertedTextBlend[2] = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR};

// Group plots without panels until they are built.
GroupPlot::GroupPlot(PortClass* owner) : view(owner) { PendingCall("GroupPlot::GroupPlot"); }
// Destruction is recorded too, so a test can match each construction with its end.
GroupPlot::~GroupPlot() { PendingCall("GroupPlot::~GroupPlot"); }

std::vector<GroupPlotPoint> GroupPlotPanelPoints(int panel)
{
    PENDING_STUB(QString::number(panel));
    return {};
}

void GroupPlotDraw(PortClass* view) { PENDING_STUB(view ? "view" : "null"); }
void GroupPlotHighlightObject(int object) { PENDING_STUB(QString::number(object)); }

// ---- group-plot picking and interaction, until the group plots are built
bool g_plotZoomActive = false;
void GroupPlotPick(int base) { PENDING_STUB(QString::number(base)); }
// Records every picked name and returns the first as the hit, or -1 when the pick found nothing:
// names {7, 2} record "7 2" and return 7.
int GroupPlotDecodePick(int nameCount, const unsigned* names)
{
    QStringList texts;
    for (int i = 0; i < nameCount; ++i) texts << QString::number(names[i]);
    PENDING_STUB(texts.join(" "));
    return nameCount > 0 ? int(names[0]) : -1;
}
void GroupPlotDragStart(int panel) { PENDING_STUB(QString::number(panel)); }
void GroupPlotDragEnd() { PENDING_STUB(); }
void GroupPlotZoomStart(int panel, const Vec3f& point)
{
    PENDING_STUB(QString("%1 %2 %3").arg(panel).arg(double(point.x)).arg(double(point.y)));
}
void GroupPlotZoomEnd(const Vec3f& point) { PENDING_STUB(QString("%1 %2").arg(double(point.x)).arg(double(point.y))); }
void GroupPlotResetPanelRange(int panel) { PENDING_STUB(QString::number(panel)); }

// ---- called by the main window's commands

void GroupPlotShow(const QString& x, const QString& y, int xMode, int yMode)
{
    PENDING_STUB(QString("%1 %2 %3 %4").arg(x, y).arg(xMode).arg(yMode));
}
void GroupPlotClose() { PENDING_STUB(); }
void GroupPlotHide() { PENDING_STUB(); }
void GroupPlotUnhide() { PENDING_STUB(); }

// Until the group plots are built: the numeric values only, of every object;
// a test makes it fail by setting the result 0.
bool GroupPlotBuild(const QString& x, const QString& y, std::map<int, float>& xs, std::map<int, float>& ys)
{
    // Both maps are cleared first, so a failed build leaves them empty rather than holding an
    // earlier plot's values.
    xs.clear();
    ys.clear();
    PendingCall("GroupPlotBuild", x + " " + y);
    // A result of 0 ends the build here, after the call has already been recorded.
    if (PendingResult("GroupPlotBuild", 1) == 0) return false;
    // The loop stops at the shorter of g_objCount and the attribute table.
    for (int obj = 0; obj < g_objCount && size_t(obj) < g_objAttribs.size(); ++obj) {
        bool ok = false;
        // Each axis is parsed on its own: x "1.5" with y "abc" puts 1.5 in xs and nothing in ys. A
        // property the object lacks reads as empty and is left out.
        const float vx = g_objAttribs[size_t(obj)].value(x).toFloat(&ok);
        if (ok) xs[obj] = vx;
        const float vy = g_objAttribs[size_t(obj)].value(y).toFloat(&ok);
        if (ok) ys[obj] = vy;
    }
    return true;
}
