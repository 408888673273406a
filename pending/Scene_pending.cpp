// Stubs of the scene.
#include <GL/glew.h>

#include "PendingLog.h"

#include "GLDrawer/GLDrawer.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectTable.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStartup.h"
#include "opengl/GroupDrawing.h"
#include "opengl/ObjectDrawing.h"
#include "opengl/Overview.h"
#include "opengl/Picking.h"
#include "opengl/ObjectMoves.h"
#include "opengl/OffscreenImage.h"
#include "opengl/Particles.h"

void ParticlesClearAll()
{
    PENDING_STUB();
    for (ParticleEmitter* emitter : g_particleEmitters) delete emitter;
    g_particleEmitters.clear();
}

// Emitters without particles until the particles are built.
ParticleEmitter::ParticleEmitter(int kind_, int object_) : kind(kind_), object(object_)
{
    PendingCall("ParticleEmitter::ParticleEmitter", QString("%1 %2").arg(kind).arg(object));
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::Clear() { PendingCall("ParticleEmitter::Clear", QString::number(object)); }

void GroupPlotRelayout() { PENDING_STUB(); }


void ObjectAnimStart(int object, const Vec3f& from, const Vec3f& to, bool arc, bool randomDelay, bool extend)
{
    PENDING_STUB(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(object)
                     .arg(from.x)
                     .arg(from.y)
                     .arg(from.z)
                     .arg(to.x)
                     .arg(to.y)
                     .arg(to.z)
                     .arg(arc ? "true" : "false")
                     .arg(randomDelay ? "true" : "false") +
                 (extend ? " true" : " false"));
}

void ObjectAnimStop(int object) { PENDING_STUB(QString::number(object)); }

// No plot panels before the group plots are built.
Box3f GroupPlotBounds()
{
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
    return Vec3f(0, 0, 0);
}

void GroupPlotRestorePanels() { PENDING_STUB(); }


unsigned g_particleTextures[10] = {};
void ParticlesInit() { PENDING_STUB(); }

void ObjectAnimQueueStep() { PENDING_STUB(); }
void AnimTrailsReset() { PENDING_STUB(); }


float g_fixedGroupColor[4] = {0.5f, 0.5f, 0, 1};
float g_labelOffsetY[4] = {0.2f, -0.8f, 0.2f, -0.8f};
Mat4f g_overlayMatrix;
unsigned g_invertedTextBlend[2] = {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR};

void ObjectAnimTrailRelease(int object) { PENDING_STUB(QString::number(object)); }

// ---- the world pass's passes owned elsewhere

void DrawClusterLabels() { PENDING_STUB(); }

int g_nbVisible = 0;
int g_selectedVisible = 0;
void DrawObjects() { PENDING_STUB(); }
void DrawObjectLabels() { PENDING_STUB(); }
void DrawColoredMarks() { PENDING_STUB(); }
void DrawColoredProperties() { PENDING_STUB(); }
void DrawProp3D() { PENDING_STUB(); }
void DrawSelectionPass() { PENDING_STUB(); }
void DrawCurrentObjectGlow(int object) { PENDING_STUB(QString::number(object)); }
void DrawObjectDisks() { PENDING_STUB(); }
void DrawPlotCoordinates() { PENDING_STUB(); }
void DrawAnimationTrails() { PENDING_STUB(); }
void DrawFloatLabels(int mode) { PENDING_STUB(QString::number(mode)); }

void DrawOverview() { PENDING_STUB(); }
void DrawMiniMap() { PENDING_STUB(); }
void DrawInfoPanel() { PENDING_STUB(); }
void DrawPreviewBox() { PENDING_STUB(); }
void DrawHoverZoom() { PENDING_STUB(); }

void PickObjects() { PENDING_STUB(); }

// No particles before they are built.
bool ParticlesDraw()
{
    PENDING_STUB();
    return PendingResult(__func__, 0) != 0;
}

// Group plots without panels until they are built.
GroupPlot::GroupPlot(PortClass* owner) : view(owner) { PendingCall("GroupPlot::GroupPlot"); }
GroupPlot::~GroupPlot() { PendingCall("GroupPlot::~GroupPlot"); }

std::vector<GroupPlotPoint> GroupPlotPanelPoints(int panel)
{
    PENDING_STUB(QString::number(panel));
    return {};
}

void GroupPlotDraw(PortClass* view) { PENDING_STUB(view ? "view" : "null"); }
void GroupPlotHighlightObject(int object) { PENDING_STUB(QString::number(object)); }

// Until the group plots are built: the numeric values only, of every object;
// a test makes it fail by setting the result 0.
bool GroupPlotBuild(const QString& x, const QString& y, std::map<int, float>& xs, std::map<int, float>& ys)
{
    xs.clear();
    ys.clear();
    PendingCall("GroupPlotBuild", x + " " + y);
    if (PendingResult("GroupPlotBuild", 1) == 0) return false;
    for (int obj = 0; obj < g_objCount && size_t(obj) < g_objAttribs.size(); ++obj) {
        bool ok = false;
        const float vx = g_objAttribs[size_t(obj)].value(x).toFloat(&ok);
        if (ok) xs[obj] = vx;
        const float vy = g_objAttribs[size_t(obj)].value(y).toFloat(&ok);
        if (ok) ys[obj] = vy;
    }
    return true;
}
