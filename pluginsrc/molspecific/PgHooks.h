// What the core calls of the molecule plug-in.  Free of RDKit types.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// The plug-in's per-object arrays, kept in step with the object table.
void Pg_ObjectsAlloc(int n);
void Pg_GrowObjects(int n);
void Pg_FreeObjects();

// Read files as a new set / append them; the object count, or -1 on failure.
int Pg_OpenFiles(const QStringList& files);
int Pg_AddFiles(const QStringList& files);

// Rebuilds the object's display list with carbon in the colour.
void ObjGenList(int obj, const float colour[4]);
// Centres the object's molecule on the origin; returns its radius.
float ObjCenter(int obj);

// Asks the fingerprint worker and the other worker to stop; returns at once.
void WorkerThreadsAbort();
// Waits until both workers have stopped; nothing that they read may be freed before.
void WorkerThreadsWait();

// Built-in property names in a fixed order; entry 2 is " FocusTime".
extern QStringList g_builtinColumns;
extern std::vector<int> g_droppedObjects;  // deleted objects the last save left out
extern bool g_fingerprintsReady;
extern int g_setReady;        // 0 while a set is loaded, saved or perceived
extern bool g_setModified;    // changes not saved yet

// A group's scaffold entry: its scaffold molecule and display list.
struct ScaffEntry;

// Colour of a new group: random hue in the colour look, white otherwise;
// the strong one with saturation 0.8.
void Pg_NewGroupColor(float out[4]);
void Pg_NewGroupColorStrong(float out[4]);
// Deletes the entry's display list, its scaffold molecule and the entry; nothing for null.
void ScaffListDelete(ScaffEntry* entry);
