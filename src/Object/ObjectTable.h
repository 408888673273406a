// The object table: every object of the open set is one row of parallel
// per-object arrays, indexed 0 .. g_objCount - 1.  Other code reads and writes
// the arrays directly by index.  Some arrays exist once per set, others once
// per view: the live pointers of the per-view arrays point into the current
// view's ObjectViewArrays and are re-pointed when views switch.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "Math3D/Math3D.h"

class ParticleEmitter;

using ObjColor = std::array<float, 4>;  // RGBA

extern int g_objCount;

// Once per set; null while no table is allocated.
extern int* g_objDeleted;
extern int* g_objFiltered;
extern int* g_objSelected;
extern int* g_objSelSet[4];       // membership in selection sets 1 to 4
extern int* g_objProtected;       // mirrors the property "PROTECT"
extern int* g_objIs3D;
extern int* g_objAnimated;        // a particle emitter is attached
extern Quatf* g_objRotation;
extern Vec3f* g_objCentroid;
extern int* g_objList;            // display list, -1 none
extern int* g_objHomeGroup;       // group in the base grouping, -1 none
extern std::vector<float> g_objViewTime;
extern std::vector<QMap<QString, QString>> g_objAttribs;      // property name -> value
extern std::vector<QMap<QString, bool>> g_objAttribsChanged;  // written since the last save
extern std::vector<QMap<QString, bool>> g_objAttribsErased;   // removed since allocation

// One view's copies of the per-view arrays.
struct ObjectViewArrays {
    std::vector<int> group;
    std::vector<Vec3f> pos;
    std::vector<Vec3f> scale;
    std::vector<int> visible;
    std::vector<int> hidden;
    std::vector<int> animating;
    std::vector<int> animFrame;   // 10000 = no move
    std::vector<int> animEnd;
    std::vector<unsigned> animStart;
    std::vector<std::vector<Vec3f>> animPath;
    std::vector<float> propLevel;
    std::vector<ObjColor> color[4];
    std::vector<QString> label[4];
};

// The record the live pointers below point into.
extern ObjectViewArrays* g_objViewArrays;
// Makes arrays the current view's record and re-points the live pointers
// (null: the stand-in record used while no view exists).
void ObjectViewArraysActivate(ObjectViewArrays* arrays);
// Gives the record n rows of start values.
void ObjectViewArraysAlloc(ObjectViewArrays& v, int n);

// Once per view (live copies of the current view).
extern int* g_objGroup;           // group id in the view's grouping, -1 none
extern Vec3f* g_objPos;
extern Vec3f* g_objScale;
extern int* g_objVisible;         // drawn in the last frame
extern int* g_objHidden;
extern int* g_objAnimating;
extern int* g_objAnimFrame;
extern int* g_objAnimEnd;
extern unsigned* g_objAnimStart;
extern std::vector<Vec3f>* g_objAnimPath;
extern float* g_objPropLevel;
extern ObjColor* g_objColor[4];   // per colouring slot
extern QString* g_objLabel[4];    // per label slot

// Per-set state.
extern int g_nbDeleted;
extern int g_currentObject;       // -1 none
extern int g_curObjGroup;         // group of the current object, -1 none
extern int focusbox;              // slot of the current object, -1 none
extern int g_dragObject;          // -1 none
extern std::vector<int> g_selOrder;  // selected objects in selection order
extern QList<int> g_pressedKeys;     // key codes held down in the scene
extern std::vector<ParticleEmitter*> g_particleEmitters;  // owned

// Grouping properties.
extern QString g_groupByProperty;
extern QString g_baseGroupProp;
extern QString g_defaultGroupProperty;  // "Cluster"

// Tag bar state.
extern QString g_tagProperty;
extern QString g_tagNames[10];
extern QStringList g_tagProperties;
extern QMap<QString, QStringList> g_tagKnownValues;
extern QMap<QString, QStringList> g_tagAddedValues;
extern QMap<QString, QStringList> g_tagSlots;

void ObjectTableAlloc(int n);
void ObjectTableGrow(int n);
void ObjectTableFree();

// Whether the files can be read as a set (Pg_UnreadableDataFiles); when one
// cannot, the user is told which and why, and nothing changes.
bool ObjectFilesOpenable(const QStringList& files);
// Close the current set and open the files as a new one / append the files;
// both return g_objCount.  Files that cannot be read (ObjectFilesOpenable)
// are refused before the set is closed: it stays as it is.
int ObjectOpenFiles(const QStringList& files);
int ObjectAddFiles(const QStringList& files);
// The two ends of an opening, for an opener that makes its objects itself:
// the set before is closed and everything reset (returns whether the
// spreadsheet was shown), and, once the objects are there, the property list
// pushed, the view fitted and saving enabled.
bool ObjectBeginOpening();
void ObjectEndOpening(bool sheetShown);

// The flag, or -1 for an index outside the table.
int ObjectIsDeleted(int obj);
int ObjectIsFiltered(int obj);
int ObjectIsHidden(int obj);
int ObjectIsSelected(int obj);
void ObjectSetHidden(int obj, bool hidden);
// Objects neither deleted nor hidden, in table order.
std::vector<int> ObjectsLiveShown();

// Rebuild display lists with the home group's colour (grey without one).
// Past progressAfterMs the shared progress dialog shows, with "Stop": the
// lists not built then, and every list while a set is being opened or
// appended, wait and are built when their object is next drawn, or in the
// scene's idle time, so the picture is the same and the first frame comes
// sooner.
void ObjGenListAll(uint32_t progressAfterMs = 500);
void ObjGenListHomeColor(int obj);
// Whether the object's list waits to be built; ObjGenList clears the mark.
bool ObjListPending(int obj);
void ObjListPendingClear(int obj);
// Builds the object's list when it waits (the drawing hooks call it).
void ObjGenListIfPending(int obj);
// Whether any list waits.
bool ObjListsWaiting();
// Builds waiting lists for about ms milliseconds; true while some still wait.
bool ObjGenListsPending(int ms);

// Centres the molecule and fits its scale to the cell; returns the y scale.
float ObjectSetScaleForCell(int obj, float cellW, float cellH);
// Turn the orientation by a about the camera's up vector and -b about its
// right vector (3D molecules), or by a about the viewing axis (2D).
void ObjectRotate(int obj, float a, float b);
void ObjectRotateAll(float a, float b);
