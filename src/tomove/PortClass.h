// One view of the scene: a rectangle of the scene with its own grouping,
// camera, per-object layout arrays, display options, colouring settings,
// move trails and background colour.  The live globals describe the current
// view; the scene points them at a view's copies when it makes it current.
#pragma once

#include <list>
#include <vector>

#include <QString>

#include "Camera/Camera.h"
#include "Coloring/ColoredDispOptions.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/ObjectMoves.h"

class ClusterClass;
class GLDrawer;
struct PgViewState;

class PortClass {
public:
    // A view of objectCount objects at (x, y, w, h) in GL pixels.  The
    // scene's first view takes over the live groups and per-object arrays
    // that stood in until a view existed; every other view starts with fresh
    // arrays and no groups.  Both copy the live display options, colouring
    // settings and camera (with a fit requested) and get a random background hue.
    PortClass(int objectCount, int x, int y, int w, int h, GLDrawer* scene);
    // Destroys the view's groups and arrays; it must not be the live view.
    ~PortClass();
    PortClass(const PortClass&) = delete;
    PortClass& operator=(const PortClass&) = delete;

    // Sets the rectangle and its position relative to the scene.
    void SetRect(int rx, int ry, int rw, int rh);
    // A new size after a resize drag, at least 10 pixels each way.
    void ApplyLayout(int rw, int rh);
    // Scales the rectangle with the scene, keeping its relative position.
    void ScaleToScene(int sceneW, int sceneH);

    QString name;  // the grouping property
    int x = 0, y = 0, w = 0, h = 0;
    int savedRect[4] = {0, 0, 0, 0};  // for un-maximising
    int padRect[4] = {0, 0, 0, 0};
    int miniMapRect[4] = {0, 0, 0, 0};
    float padPos[2] = {0, 0};      // relative to the view
    float miniMapPos[2] = {0, 0};
    CameraState camera;
    std::vector<ClusterClass*> groups;  // owned
    ObjectViewArrays arrays;
    std::list<int> animQueue;
    std::list<int> trailObjects;
    std::vector<AnimTrail> trails;
    int trailCount = 0;
    DOptions dOptions;
    ColoredDispOptions colorOpts;
    int currentObject = -1;
    PgViewState* pgState = nullptr;
    float backgroundColor[4] = {0, 0, 0, 1};
    bool groupPlotOn = false;
    bool plotHidden = false;

    // The grouping names.
    QString sortProperty;
    int sortDescending = 0;
    int baseGroupingShown = 0;
    double groupBinSize = 0;
    int destGroup = -1;
    QString destGroupLabel;
    QString destGroupName;
    QString destGroupProperty;
    QString pendingGroupName;

    GLDrawer* scene = nullptr;

private:
    void PlaceCorners();

    float m_rel[4] = {0, 0, 1, 1};  // x, y, w, h as fractions of the scene
};
