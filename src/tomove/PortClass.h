// One view of the scene: a rectangle of the scene with its own grouping,
// camera, per-object layout arrays, display options, colouring settings,
// group plot, temporary window, move trails, axes and background colour.
// The live globals describe the current view; the scene points them at a
// view's copies when it makes it current (GLDrawer::ActivateView).
#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "Camera/Camera.h"
#include "Cluster/ClusterPlotLayout.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/ObjectMoves.h"

class ClusterClass;
class GLDrawer;
class GroupPlot;
class TemporaryWindow;
struct PgViewState;

class PortClass {
public:
    // A view of objectCount objects (below 1: 100 rows) at (x, y, w, h) in GL
    // pixels of drawer's scene (null: a scene of 1 x 1).
    PortClass(int objectCount, int x, int y, int w, int h, GLDrawer* drawer);
    // A new view from source: its grouping names, colouring settings, groups
    // (relinked into the copy), move paths, trails and per-object values; the
    // camera is the live one with a fit pending, the display options the live
    // ones, the group plot and the temporary window new and empty.
    static PortClass* Clone(const PortClass& source, int objectCount, int x, int y, int w, int h, GLDrawer* drawer);
    // Destroys the view's groups, arrays, group plot and temporary window; the
    // caller frees pgViewState first and never destroys the live view.
    ~PortClass();
    PortClass(const PortClass&) = delete;
    PortClass& operator=(const PortClass&) = delete;

    // Fresh zeroed per-object arrays of n rows (below 1: 100) and every other
    // start value a new view owns.
    void AllocObjects(int n);
    void SetRect(int x, int y, int w, int h);
    void Move(int x, int y);
    // A new size after a resize drag, at least 10 pixels each way; the live
    // camera's projection and modelview follow.
    void ApplyLayout(int w, int h);
    // The scene was resized: the view keeps its share of it.
    void ScaleToScene(int sceneW, int sceneH);
    // The view's camera becomes the live camera with a fit of all groups pending.
    void ResetProjection();
    // The grouping names (grouping property .. pending group name) from the live state.
    void TakeGroupingNames();

    // Screen geometry; the fractions are of the scene's size.
    float relX = 0, relY = 0, relW = 1, relH = 1;
    float aspect = 1;
    CameraState camera;
    int x = 0, y = 0, w = 500, h = 500;
    int savedX = 0, savedY = 0, savedW = 0, savedH = 0;  // for un-maximising
    int padRect[4] = {250, 500, 60, 120};
    int miniMapRect[4] = {0, 417, 83, 83};
    float padAnchor[2] = {0.5f, 1.0f};
    float miniMapAnchor[2] = {0.0f, 0.8333333f};

    GLDrawer* drawer = nullptr;
    std::vector<ClusterClass*> groups;  // owned; g_clusters points here while current
    QStringList groupNames;
    std::vector<int> groupIds;
    std::unique_ptr<GroupPlot> groupPlot;
    std::unique_ptr<TemporaryWindow> tmpWindow;
    bool groupPlotShown = false;
    bool groupPlotsHidden = false;
    QList<int> animQueue;     // moves started, no trail yet
    QList<int> trailObjects;  // objects with a trail, at most 200

    DOptions dOptions;
    ColoredDispOptions colorOpts;
    int savedFillGroups = 1;
    int currentObject = -1;
    int pinnedObject = -1;
    PgViewState* pgViewState = nullptr;

    ObjectViewArrays arrays;  // the per-object arrays and the move paths
    std::vector<AnimTrail> trails;
    int trailCount = 0;

    // The grouping names.
    QString groupByProperty;  // also the view's name
    QString sortProperty;
    int sortDescending = 0;
    int baseGroupingShown = 0;
    double binSize = 0;
    int destGroupIndex = -1;
    QString destGroupLabel;
    QString destGroupName;
    QString destGroupProperty;
    QString pendingGroupName;

    AxisRecord axes[3];
    float backgroundColor[4] = {0, 0, 0, 1};

    // Rows of the per-object arrays.
    int ObjectRows() const { return int(arrays.group.size()); }

private:
    PortClass(GLDrawer* drawer);
    void UpdateRects(int x, int y, int w, int h);
    // The scene's size; false while a side is below one pixel (minimised).
    bool SceneSize(float& sceneW, float& sceneH) const;
};

// The live pointers into the current view: its pad and minimap rectangles.
extern int* g_minimapRectPtr;
extern int* g_padRectPtr;
// Points the live view pointers (g_axes, move queues and trails, the two
// rectangles) at the view's own, or at stand-ins with a null view.
void PortLivePointersSet(PortClass* view);
