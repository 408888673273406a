// What the core calls of the molecule plug-in.  Free of RDKit types.
#pragma once

#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QEvent;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;
class XlsxDocument;

// The plug-in's per-object arrays, kept in step with the object table:
// allocation for n rows (arrays it replaces are freed), growth to n rows while
// g_objCount still holds the old count, and release (display lists included).
void Pg_ObjectsAlloc(int n);
void Pg_GrowObjects(int n);
void Pg_FreeObjects();

// Read files as a new set / append them; the object count, or -1 on failure.
int Pg_OpenFiles(const QStringList& files);
int Pg_AddFiles(const QStringList& files);
// The files that cannot be read as data files, each with what stands in
// the way (for the user); empty when every file is an SD or MOL file one of
// whose records reads as a molecule, or a workbook with a row below its
// header row.  Reads no more than that takes (a workbook is kept for the
// opening that follows).
QList<QPair<QString, QString>> Pg_UnreadableDataFiles(const QStringList& files);

// Rebuilds the object's display list with carbon in the colour.
void ObjGenList(int obj, const float colour[4]);
// Deletes the fingerprint file of the data directory when it exists.
void Pg_RemoveFingerprintFile();
// Centres the object's molecule on its heavy-atom centroid (kept in
// g_objCentroid) and returns its radius; 1 for an index outside the table
// and for a radius too small to divide by (one atom).
float ObjCenter(int obj);
// Clears every bit of the object's atom selection (none: nothing).
void ObjAtomSelectionClear(int obj);

// Asks the fingerprint worker and the other worker to stop; returns at once.
void WorkerThreadsAbort();
// Waits until both workers have stopped; nothing that they read may be freed before.
void WorkerThreadsWait();
// A fingerprint pass is running: it reads the molecule store, which nothing
// may change meanwhile.
bool FingerprintPassRunning();
// Stops a running fingerprint pass as the user's own abort does (its end
// still marks the fingerprints ready) and waits until it has stopped.
void FingerprintPassStop();

// The plug-in's GL initialisation: the bond tube lists, the offscreen
// framebuffer at the picture size, the glow texture.
void Pg_GLInit();
// A view's plug-in state, made with the view (value -1) and freed before it;
// nothing reads the value.  Installing one makes it current.
struct PgViewState {
    int value = -1;
};
PgViewState* Pg_NewViewState();
void Pg_FreeViewState(PgViewState* state);
void Pg_SetViewState(PgViewState* state);
PgViewState* Pg_GetViewState();
// One force-field step of the current object's molecule.
void ObjMinimizeStep();

// The plug-in's start-up defaults; run once, before the stored preferences
// are loaded.
void Pg_InitDefaults();

// Called first by every regrouping: drops the objects' scaffold highlights
// when they were built for another grouping property.
void Pg_GroupingChanged(const QString& property);

// The plug-in's commands: their names appended after the built-in ones, its
// actions and menu (before the Help menu), its toolbar buttons (true when the
// "Plugin Toolbar" was among the bars) and running command index (1 when the
// index is one of its commands, else 0).
void Pg_AddActionNames(QStringList& names);
bool Pg_CreateMenu(QObject* window, QMenuBar* bar);
bool Pg_AddToolbarActions(const QList<QToolBar*>& toolbars);
int Pg_OnMenu(QWidget* window, int index);
// Check marks of the plug-in's commands from its options.
void Pg_SyncActions();
// The icons of the plug-in's commands from the black-and-white set or the
// colour set.
void Pg_SetIcons(bool blackAndWhite);

// Small hooks of the core.
int Pg_EventHook(QEvent* event);      // scene input; 0: the scene handles it
int Pg_LogObjectIndex(int obj);       // journal object index -> current index
QString Pg_HelpFileName();            // the plug-in's context-help table
QString Pg_DataParentDir();           // the folder holding the data file
// The workbook export's structure pictures in column A and SMILES in column
// n + 2, for the objects the table export wrote, in its rows.
void Pg_XlsxWriteStructures(XlsxDocument& book, bool selectedOnly, int n);
int Pg_FlipflopItem(int item);        // per-item step of the flip-flop worker

// Atom colours by atomic number 0..116; 0 serves dummy atoms.
struct ElementColor {
    double r, g, b;
};
extern const ElementColor g_elementColors[117];
// One colour: entry z, or the dummy colour for a number outside the table.
std::vector<ElementColor> Pg_ElementColor(int z);

// Built-in property names in a fixed order, filled by Pg_InitDefaults:
// 0 " Similarity", 1 " SimScore", 2 " FocusTime", 3 " Index", 4 "Cluster",
// 5..9 " Tags1".." Tags5", 10 " Title".
extern QStringList g_builtinColumns;
extern std::vector<int> g_droppedObjects;  // objects the last save left out (deleted, or not written)
extern bool g_fingerprintsReady;
extern int g_setReady;        // 0 while a set is loaded, saved or perceived
extern bool g_setModified;    // a save would write what the files lack (MainSetWindowModified)

// Data-set paths.
extern QString g_dataFile;          // the set's data file
extern QString g_dataDir;           // its data directory, ending with "/"
extern QString g_fingerprintPath;   // the fingerprint file
extern QString g_outputPath;        // the path given with "-out"
extern QString g_scaffoldGrouping;  // grouping the scaffold lists were built for
extern const QString g_fingerprintExt;    // ".Rfp"
extern const QString g_fingerprintTitle;  // "FingerPrints:"

// A group's scaffold entry: its scaffold molecule and display list.
struct ScaffEntry;

// Colour of a new group: random hue in the colour look, white otherwise;
// the strong one with saturation 0.8.
void Pg_NewGroupColor(float out[4]);
void Pg_NewGroupColorStrong(float out[4]);
// Deletes the entry's display list, its scaffold molecule and the entry; nothing for null.
void ScaffListDelete(ScaffEntry* entry);

// ---- molecule commands of the main window
// Copies the picture of the current object to the clipboard.
void Pg_CopyPicture();
// The clipboard's molecule becomes a new object of the group.
void Pg_PasteObject(int group);
// A journalled object the data file lacks, made again on resuming as obj,
// the next row: the molecule of text (a SMILES when smiles, else a MOL or SD
// text RDKit may refuse, which leaves the row deleted as a paste does), put
// into the group of that full name as a paste puts it (none when empty),
// with label as its label slot 2.  False, with no row made, for a SMILES
// RDKit refuses.
bool Pg_RemakeObject(int obj, const QString& group, const QString& label, bool smiles, const QByteArray& text);
// Opens the object's molecule in the structure editor.
void ObjEdit(int obj);
// Asks the similarity threshold and groups every object (subGroup false) or
// sub-groups the group under the mouse.
void Pg_GroupBySimilarity(QWidget* window, bool subGroup);
// Selects (or adds to the selection) the object and its 10 most similar
// objects, as one undo step.
void Pg_SelectNeighbors(int obj, bool append);
// The similarity labels " Similarity" (the leader's index) and " SimScore"
// (percent) above the threshold in percent: over every object, each taking
// its least similar passing earlier object's label / inside one group (a
// super group's inner group), each free member leading the later members
// that pass.
void Pg_SimilarityGroups(float threshold);
void Pg_SubSimSearch(int group, float threshold);
