/*
 * Owns the storage behind the object table. Per-set rows live in s_set and per-view rows live in
 * an ObjectViewArrays record. After every allocation, growth or release, the raw g_obj* pointers
 * are re-pointed at the vectors' data, or set to null when a vector is empty. Opening and
 * appending share a begin/end pair that closes views, stops the workers and defers display-list
 * building. While building is deferred, lists only get pending marks, which the drawing hooks or
 * idle time later build a few at a time. The pending state is a mark vector, a mark count and a
 * scan cursor, and the three must stay consistent.
 */
#include "Object/ObjectTable.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDir>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "GroupTree/GroupTree.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectFilter.h"
#include "Object/ObjectRegroup.h"
#include "Preferences/Options.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/PgHooks.h"
#include "opengl/GLContext.h"
#include "opengl/Particles.h"
#include "opengl/Picking.h"
#include "platform/Platform.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "tomove/JournalCompaction.h"
#include "tomove/TempWindow.h"

// Set by the openers. ObjectTableFree resets it to 0, and it releases the arrays only while the
// count is above 0.
int g_objCount = 0;

int* g_objDeleted = nullptr;
int* g_objFiltered = nullptr;
int* g_objSelected = nullptr;
int* g_objSelSet[4] = {};
int* g_objProtected = nullptr;
int* g_objIs3D = nullptr;
int* g_objAnimated = nullptr;
Quatf* g_objRotation = nullptr;
Vec3f* g_objCentroid = nullptr;
int* g_objList = nullptr;
int* g_objHomeGroup = nullptr;
std::vector<float> g_objViewTime;
std::vector<QMap<QString, QString>> g_objAttribs;
std::vector<QMap<QString, bool>> g_objAttribsChanged;
std::vector<QMap<QString, bool>> g_objAttribsErased;

int* g_objGroup = nullptr;
Vec3f* g_objPos = nullptr;
Vec3f* g_objScale = nullptr;
int* g_objVisible = nullptr;
int* g_objHidden = nullptr;
int* g_objAnimating = nullptr;
int* g_objAnimFrame = nullptr;
int* g_objAnimEnd = nullptr;
unsigned* g_objAnimStart = nullptr;
std::vector<Vec3f>* g_objAnimPath = nullptr;
float* g_objPropLevel = nullptr;
ObjColor* g_objColor[4] = {};
QString* g_objLabel[4] = {};

int g_nbDeleted = 0;
int g_currentObject = -1;
int g_curObjGroup = -1;
int focusbox = -1;
int g_dragObject = -1;
std::vector<int> g_selOrder;
QList<int> g_pressedKeys;
std::vector<ParticleEmitter*> g_particleEmitters;

QString g_groupByProperty;
QString g_baseGroupProp;
QString g_defaultGroupProperty = QStringLiteral("Cluster");

QString g_tagProperty;
QString g_tagNames[10];
QStringList g_tagProperties;
QMap<QString, QStringList> g_tagKnownValues;
QMap<QString, QStringList> g_tagAddedValues;
QMap<QString, QStringList> g_tagSlots;

namespace {

// Storage of the arrays that exist once per set.
struct ObjectSetArrays {
    // Each vector holds one row per object, and the matching g_obj* pointer aliases its data. Any
    // resize must therefore be followed by PointSetArrays.
    std::vector<int> deleted, filtered, selected, selSet[4], isProtected, is3D, animated, list, homeGroup;
    std::vector<Quatf> rotation;
    std::vector<Vec3f> centroid;
};

ObjectSetArrays s_set;
// The per-view record used while no view has supplied its own; g_objViewArrays falls back to it.
ObjectViewArrays s_firstView;

template <class T>
T* DataOrNull(std::vector<T>& v)
{
    // An empty vector gives null rather than whatever data() returns, which keeps the header's
    // rule that the pointers are null while no table exists.
    return v.empty() ? nullptr : v.data();
}

// Keeps the first keep rows and gives rows keep .. n - 1 the value.
template <class T>
void GrowTo(std::vector<T>& v, int keep, int n, const T& value)
{
    // Truncating first matters when the vector is already longer than keep. With size 5, keep 3
    // and n 6, rows 3 and 4 are dropped and then refilled, so rows 3..5 all get value instead of
    // stale rows surviving.
    v.resize(std::min<size_t>(v.size(), size_t(keep)));
    v.resize(size_t(n), value);
}

template <class T>
void Release(std::vector<T>& v)
{
    // Swapping with a temporary frees the capacity too, whereas clear would keep the memory.
    std::vector<T>().swap(v);
}

// Must run after any resize of s_set, because reallocation moves the data and would leave the
// globals pointing at freed memory.
void PointSetArrays()
{
    g_objDeleted = DataOrNull(s_set.deleted);
    g_objFiltered = DataOrNull(s_set.filtered);
    g_objSelected = DataOrNull(s_set.selected);
    for (int k = 0; k < 4; ++k) g_objSelSet[k] = DataOrNull(s_set.selSet[k]);
    g_objProtected = DataOrNull(s_set.isProtected);
    g_objIs3D = DataOrNull(s_set.is3D);
    g_objAnimated = DataOrNull(s_set.animated);
    g_objRotation = DataOrNull(s_set.rotation);
    g_objCentroid = DataOrNull(s_set.centroid);
    g_objList = DataOrNull(s_set.list);
    g_objHomeGroup = DataOrNull(s_set.homeGroup);
}

const Vec3f kZero(0, 0, 0);
const Quatf kIdentity(1, 0, 0, 0);
const ObjColor kNoColour = {0, 0, 0, 0};
const float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};

// Objects whose list waits to be built (1), by index; the next to look at.
std::vector<char> s_listPending;
// The number of 1 marks in s_listPending. ObjListPendingClear drops the whole vector when this
// reaches 0.
size_t s_pendingCount = 0;
// The lowest index that may hold a mark. MarkPending only ever lowers it, so a scan can begin
// here.
size_t s_pendingNext = 0;

void PendingListsClear()
{
    s_listPending.clear();
    s_pendingCount = 0;
    s_pendingNext = 0;
}

// The home group's colour, grey outside the home groups.
const float* HomeColour(int obj)
{
    // h is checked against both the count and the vector size, and for a null entry. A -1 or stale
    // home group therefore gets grey instead of an out-of-range read.
    const int h = g_objHomeGroup[obj];
    if (h >= 0 && h < g_homeClusterCount && h < int(g_homeClusters.size()) && g_homeClusters[size_t(h)])
        return g_homeClusters[size_t(h)]->colour;
    return kGrey;
}

// Stops the workers and waits for them: they read the molecule store.
void StopWorkers()
{
    // Abort first, then wait, so no worker is still reading when the loading steps that follow
    // replace the set.
    WorkerThreadsAbort();
    WorkerThreadsWait();
}

}  // namespace

ObjectViewArrays* g_objViewArrays = &s_firstView;

void ObjectViewArraysAlloc(ObjectViewArrays& v, int n)
{
    // A negative n gives empty vectors rather than a huge size_t.
    const size_t rows = size_t(std::max(n, 0));
    v.scale.assign(rows, kZero);
    v.pos.assign(rows, kZero);
    v.propLevel.assign(rows, 0.0f);
    v.group.assign(rows, -1);
    // These are the same start values that ObjectTableGrow gives new rows; 10000 is the header's
    // "no move".
    v.animFrame.assign(rows, 10000);
    v.animEnd.assign(rows, 201);
    v.animStart.assign(rows, 0u);
    v.visible.assign(rows, 0);
    v.animating.assign(rows, 0);
    v.hidden.assign(rows, 0);
    // Clearing before resizing gives every row a fresh empty path; a plain resize would keep the
    // paths of existing rows.
    v.animPath.clear();
    v.animPath.resize(rows);
    for (int k = 0; k < 4; ++k) {
        v.label[k].assign(rows, QString());
        v.color[k].assign(rows, kNoColour);
    }
}

void ObjectViewArraysActivate(ObjectViewArrays* arrays)
{
    // Null falls back to s_firstView, so the live pointers always refer to some record.
    g_objViewArrays = arrays ? arrays : &s_firstView;
    ObjectViewArrays& v = *g_objViewArrays;
    g_objGroup = DataOrNull(v.group);
    g_objPos = DataOrNull(v.pos);
    g_objScale = DataOrNull(v.scale);
    g_objVisible = DataOrNull(v.visible);
    g_objHidden = DataOrNull(v.hidden);
    g_objAnimating = DataOrNull(v.animating);
    g_objAnimFrame = DataOrNull(v.animFrame);
    g_objAnimEnd = DataOrNull(v.animEnd);
    g_objAnimStart = DataOrNull(v.animStart);
    g_objAnimPath = DataOrNull(v.animPath);
    g_objPropLevel = DataOrNull(v.propLevel);
    for (int k = 0; k < 4; ++k) {
        g_objColor[k] = DataOrNull(v.color[k]);
        g_objLabel[k] = DataOrNull(v.label[k]);
    }
}

void ObjectTableAlloc(int n)
{
    // A negative count is only traced and leaves the table untouched. This function never sets
    // g_objCount and never sizes g_objAttribs; only the Changed and Erased maps are reset here.
    if (n < 0) {
        DEBUG_TRACE("ObjectTableAlloc: %d rows\n", n);
        return;
    }
    const size_t rows = size_t(n);
    ObjectViewArraysAlloc(*g_objViewArrays, n);
    s_set.centroid.assign(rows, kZero);
    s_set.rotation.assign(rows, kIdentity);
    s_set.filtered.assign(rows, 0);
    s_set.deleted.assign(rows, 0);
    s_set.homeGroup.assign(rows, -1);
    s_set.list.assign(rows, -1);
    s_set.isProtected.assign(rows, 0);
    s_set.animated.assign(rows, 0);
    s_set.is3D.assign(rows, 0);
    s_set.selected.assign(rows, 0);
    g_objViewTime.assign(rows, 0.0f);
    // Clearing before resizing empties every row's map, not just the new ones.
    g_objAttribsChanged.clear();
    g_objAttribsChanged.resize(rows);
    g_objAttribsErased.clear();
    g_objAttribsErased.resize(rows);

    Pg_ObjectsAlloc(n);

    for (int k = 0; k < 4; ++k) s_set.selSet[k].assign(rows, 0);
    // The re-pointing comes last, after every vector has its final size.
    PointSetArrays();
    ObjectViewArraysActivate(g_objViewArrays);
}

void ObjectTableGrow(int n)
{
    // Only growth is handled; an equal or smaller n is traced and ignored.
    if (n <= g_objCount) {
        DEBUG_TRACE("ObjectTableGrow: %d rows, the table has %d\n", n, g_objCount);
        return;
    }
    Pg_GrowObjects(n);

    // keep is the old row count. Rows below it keep their values, and rows from keep to n - 1 take
    // the fill values below.
    const int keep = g_objCount;
    ObjectViewArrays& v = *g_objViewArrays;
    GrowTo(v.scale, keep, n, kZero);
    GrowTo(v.pos, keep, n, kZero);
    GrowTo(s_set.centroid, keep, n, kZero);
    GrowTo(s_set.rotation, keep, n, kIdentity);
    GrowTo(v.propLevel, keep, n, 0.0f);
    GrowTo(s_set.filtered, keep, n, 0);
    GrowTo(s_set.deleted, keep, n, 0);
    // New rows join group 0 and home group 0; the group code guards them.
    GrowTo(v.group, keep, n, 0);
    GrowTo(s_set.homeGroup, keep, n, 0);
    GrowTo(v.animFrame, keep, n, 10000);
    GrowTo(v.animEnd, keep, n, 201);
    GrowTo(v.animStart, keep, n, 0u);
    GrowTo(s_set.list, keep, n, 0);
    GrowTo(s_set.isProtected, keep, n, 0);
    // New rows start visible (1) here, while ObjectTableAlloc starts every row at 0.
    GrowTo(v.visible, keep, n, 1);
    GrowTo(v.animating, keep, n, 0);
    GrowTo(s_set.animated, keep, n, 0);
    GrowTo(s_set.is3D, keep, n, 0);
    GrowTo(s_set.selected, keep, n, 0);
    GrowTo(v.hidden, keep, n, 0);
    for (int k = 0; k < 4; ++k) {
        GrowTo(v.label[k], keep, n, QString());
        GrowTo(v.color[k], keep, n, kNoColour);
        GrowTo(s_set.selSet[k], keep, n, 0);
    }
    GrowTo(v.animPath, keep, n, std::vector<Vec3f>());
    g_objViewTime.resize(size_t(n), 0.0f);

    // A resize alone would leave old entries in rows between keep and an older, larger size, so
    // clearing from keep makes every new row's map empty. For example, with keep 3, n 5 and maps
    // of size 4, row 3 keeps its map through the resize and is cleared here.
    auto growMaps = [keep, n](auto& maps) {
        maps.resize(size_t(n));
        for (size_t i = size_t(std::max(keep, 0)); i < maps.size(); ++i) maps[i].clear();
    };
    growMaps(g_objAttribs);
    growMaps(g_objAttribsChanged);
    growMaps(g_objAttribsErased);

    PointSetArrays();
    ObjectViewArraysActivate(g_objViewArrays);
}

void ObjectTableFree()
{
    // The pending marks index the old rows, so they go first.
    PendingListsClear();
    g_tagKnownValues.clear();
    g_tagProperty.clear();
    for (QString& name : g_tagNames) name.clear();

    ParticlesClearAll();
    g_filters.clear();
    g_objAttribs.clear();
    g_droppedObjects.clear();
    g_selOrder.clear();
    ClusterDropHome();

    // The arrays are released only when the table has rows, but the shared maps and lists above
    // are cleared either way.
    if (g_objCount > 0) {
        Pg_FreeObjects();
        ObjectViewArrays& v = *g_objViewArrays;
        Release(v.group);
        Release(v.pos);
        Release(v.scale);
        Release(v.visible);
        Release(v.hidden);
        Release(v.animating);
        Release(v.animFrame);
        Release(v.animEnd);
        Release(v.animStart);
        Release(v.animPath);
        Release(v.propLevel);
        for (int k = 0; k < 4; ++k) {
            Release(v.color[k]);
            Release(v.label[k]);
            Release(s_set.selSet[k]);
        }
        Release(s_set.deleted);
        Release(s_set.filtered);
        Release(s_set.selected);
        Release(s_set.isProtected);
        Release(s_set.is3D);
        Release(s_set.animated);
        Release(s_set.list);
        Release(s_set.homeGroup);
        Release(s_set.rotation);
        Release(s_set.centroid);
        Release(g_objViewTime);
        // Re-pointing after the release leaves every live pointer null.
        PointSetArrays();
        ObjectViewArraysActivate(g_objViewArrays);
    }
    g_objCount = 0;
}

// Set while a set is opened or appended: its lists are built after.
static bool s_deferLists = false;

// Shared first steps of opening and appending: the window lets go of the set,
// the workers stop, the journal is compacted.  Returns whether the
// spreadsheet was shown.
static bool BeginLoading()
{
    MainDisableSaveActions();
    MainHideViews();
    GroupTreeClose();
    // Read before MainSpreadSheetOff, so the caller can turn the sheet back on once the set is
    // loaded.
    const bool sheetShown = g_spreadSheetOn != 0;
    MainSpreadSheetOff();

    g_logSuspended = true;
    StopWorkers();
    // Stays 0 until an end step sets it back to 1; a failed open or add leaves it at 0.
    g_setReady = 0;
    // From here on, ObjGenListAll and ObjGenListHomeColor only mark lists pending. EndLoading or a
    // failure path clears this flag.
    s_deferLists = true;
    // Views other than the first keep arrays sized for the old set: close them.
    MainViewsReset();

    LogCleanup();
    return sheetShown;
}

// Shared last steps: the first view takes the new set, saving is enabled.
static void EndLoading()
{
    // Cleared before the view is loaded, so any list requested from here on is built at once
    // instead of being marked.
    s_deferLists = false;
    MainViewSave();
    MainPropertyComboSync();
    MainViewLoad();
    MainEnableSaveActions();
}

bool ObjectBeginOpening()
{
    const bool sheetShown = BeginLoading();
    MainGraphsCloseAll();
    PropListReset();
    UndoRemoveStacks();

    // The table is freed before the clusters are deleted. ObjectTableFree also drops the home
    // clusters through ClusterDropHome.
    ObjectTableFree();
    ClusterDeleteAll();

    // Both grouping properties return to the default, which the header gives as "Cluster".
    g_baseGroupProp = g_defaultGroupProperty;
    g_groupByProperty = g_defaultGroupProperty;
    ObjectBinWidthsReset();  // a width typed for the old set is not the new one's
    g_fingerprintsReady = false;
    g_setModified = false;
    g_curObjGroup = -1;
    focusbox = -1;
    g_dragObject = -1;
    ObjSelect = -1;
    g_currentObject = -1;
    g_nbDeleted = 0;
    ClusterSelect = -1;

    TmpWindowClear();
    MainShowSceneView();
    return sheetShown;
}

void ObjectEndOpening(bool sheetShown)
{
    PropListRefresh();
    g_camera.fitRequest = 1;
    ParticlesClearAll();
    // What the opener left: the changes a resumed session had made.
    MainSetWindowModified(g_setModified);
    EndLoading();
    // The spreadsheet comes back only if BeginLoading found it shown.
    if (sheetShown) MainSpreadSheetOn();
    g_setReady = 1;
    g_popupOpen = 0;
}

bool ObjectFilesOpenable(const QStringList& files)
{
    // Each pair is a file and the reason it cannot be read; an empty list means every file passed.
    const QList<QPair<QString, QString>> unreadable = Pg_UnreadableDataFiles(files);
    if (unreadable.isEmpty()) return true;
    QString text;
    if (unreadable.size() == 1) {
        text = QCoreApplication::translate("", "Cannot open %1:\n%2.")
                       .arg(QDir::toNativeSeparators(unreadable[0].first), unreadable[0].second);
    } else {
        QStringList lines;
        for (const auto& file : unreadable)
            lines << QCoreApplication::translate("", "%1: %2.").arg(QDir::toNativeSeparators(file.first), file.second);
        text = QCoreApplication::translate("", "Cannot open these files:\n%1").arg(lines.join(QLatin1Char('\n')));
    }
    // Said only when a set is open, since nothing has been closed before this check.
    if (g_objCount > 0) text += QCoreApplication::translate("", "\nThe set open now stays as it is.");
    ModalScript::Message(nullptr, text, QCoreApplication::translate("", "Cannot open"));
    return false;
}

int ObjectOpenFiles(const QStringList& files)
{
    // Checked before the set open now is closed: a file that cannot be read
    // leaves it as it is.
    if (!ObjectFilesOpenable(files)) return g_objCount;
    const bool sheetShown = ObjectBeginOpening();
    // Undo recording is off while the files are read, and it is restored whatever the result.
    UndoRecordingOff();
    const int result = Pg_OpenFiles(files);
    UndoRecordingRestore();

    if (result < 0) {
        // The files changed since the check: the set before is gone.
        s_deferLists = false;
        MainHideViews();
        MainSetCurrentFile(QString());
        // The message needs a file name, so it is skipped for an empty list.
        if (!files.isEmpty())
            ModalScript::Message(nullptr,
                                 QCoreApplication::translate("", "Cannot open %1:\nit could not be read.")
                                         .arg(QDir::toNativeSeparators(files.join(QStringLiteral(", ")))),
                                 QCoreApplication::translate("", "Cannot open"));
        // Returns whatever count the failed opener left. EndLoading is not run, so saving stays
        // disabled and g_setReady stays 0.
        return g_objCount;
    }
    ObjectEndOpening(sheetShown);
    return g_objCount;
}

int ObjectAddFiles(const QStringList& files)
{
    // Appending skips ObjectFilesOpenable and the resets of ObjectBeginOpening, so the current
    // rows, groups and undo stacks stay.
    BeginLoading();
    g_fingerprintsReady = false;
    g_setModified = false;

    // When the base grouping is shown, its home clusters are saved before the new rows arrive.
    if (g_baseGroupingShown) ClusterSaveHome();

    // On failure, only the deferral is cleared and the views are hidden; as with opening,
    // EndLoading is not run.
    if (Pg_AddFiles(files) < 0) {
        s_deferLists = false;
        MainHideViews();
        return g_objCount;
    }

    PropListRefresh();
    g_camera.fitRequest = 1;
    // An append leaves the set marked unmodified, both in the window and in g_setModified.
    MainSetWindowModified(false);
    g_setModified = false;
    MainShowSceneView();
    EndLoading();
    g_setReady = 1;
    g_popupOpen = 0;
    return g_objCount;
}

int ObjectIsDeleted(int obj) { return obj < 0 || obj >= g_objCount ? -1 : g_objDeleted[obj]; }
int ObjectIsFiltered(int obj) { return obj < 0 || obj >= g_objCount ? -1 : g_objFiltered[obj]; }
int ObjectIsHidden(int obj) { return obj < 0 || obj >= g_objCount ? -1 : g_objHidden[obj]; }
int ObjectIsSelected(int obj) { return obj < 0 || obj >= g_objCount ? -1 : g_objSelected[obj]; }

std::vector<int> ObjectsLiveShown()
{
    std::vector<int> live;
    // Also bounded by the size of g_objAttribs, which ObjectTableAlloc does not resize, so rows
    // without an attribute map are left out.
    const int n = std::min(g_objCount, int(g_objAttribs.size()));
    for (int obj = 0; obj < n; ++obj)
        if (!g_objDeleted[obj] && !g_objHidden[obj]) live.push_back(obj);
    return live;
}

void ObjectSetHidden(int obj, bool hidden)
{
    // There is no bounds check here, so obj must be a valid row.
    g_objHidden[obj] = hidden ? 1 : 0;
    SpreadSheetRefreshRow(obj);
}

namespace {

void MarkPending(int obj)
{
    // The mark vector grows lazily to the table's size, so the first mark after PendingListsClear
    // reallocates it.
    if (s_listPending.size() < size_t(g_objCount)) s_listPending.resize(size_t(g_objCount), 0);
    char& mark = s_listPending[size_t(obj)];
    // Only a fresh mark is counted, so marking the same row twice keeps s_pendingCount exact.
    if (!mark) ++s_pendingCount;
    mark = 1;
    // Lowers the scan start to obj when needed: with next at 50 and obj 10, the next scan starts
    // at 10.
    s_pendingNext = std::min(s_pendingNext, size_t(obj));
}

}  // namespace

bool ObjListPending(int obj) { return obj >= 0 && size_t(obj) < s_listPending.size() && s_listPending[size_t(obj)]; }

void ObjListPendingClear(int obj)
{
    if (!ObjListPending(obj)) return;
    s_listPending[size_t(obj)] = 0;
    // When the last mark goes, the vector itself is dropped and the cursor is reset to 0.
    if (--s_pendingCount == 0) PendingListsClear();
}

void ObjGenListIfPending(int obj)
{
    // obj < g_objCount skips marks left past the end of the table.
    if (ObjListPending(obj) && obj < g_objCount) ObjGenList(obj, HomeColour(obj));
}

bool ObjListsWaiting() { return s_pendingCount > 0; }

bool ObjGenListsPending(int ms)
{
    if (s_pendingCount == 0) return false;
    // Ticks are compared by unsigned subtraction, so a counter that wraps still gives the elapsed
    // time.
    const uint32_t start = PlatformTickCount();
    size_t k = s_pendingNext;
    // The loop stops at the vector's end, when no mark is left, or when time runs out.
    for (; k < s_listPending.size() && s_pendingCount > 0; ++k) {
        if (!s_listPending[k]) continue;
        // A mark past the end of the table is cleared without building anything.
        if (int(k) >= g_objCount) {
            ObjListPendingClear(int(k));
            continue;
        }
        // Per the header, ObjGenList clears the mark, which drives s_pendingCount down.
        ObjGenList(int(k), HomeColour(int(k)));
        // Time is checked only after a build, so each call builds at least one list, even with ms
        // 0.
        if (uint32_t(PlatformTickCount() - start) >= uint32_t(ms)) break;
    }
    // On a break, k is the row just built, so the next call resumes there. Once nothing waits, the
    // cursor returns to 0.
    s_pendingNext = s_pendingCount > 0 ? k : 0;
    return s_pendingCount > 0;
}

void ObjGenListAll(uint32_t progressAfterMs)
{
    // While loading, every row is only marked and nothing is built.
    if (s_deferLists) {
        for (int obj = 0; obj < g_objCount; ++obj) MarkPending(obj);
        return;
    }
    const QString label = QCoreApplication::translate("", "Drawing Object ");
    const uint32_t start = PlatformTickCount();
    // The dialog's event loop may let another widget make its context current.
    const GLContextSaved context;
    bool progress = false;
    int popup = 0;
    for (int obj = 0; obj < g_objCount; ++obj) {
        ObjGenList(obj, HomeColour(obj));
        // Status and progress are handled only at rows 0, 100, 200 and so on. The dialog therefore
        // opens at the first multiple of 100 reached after progressAfterMs has passed.
        if (obj % 100 != 0) continue;
        MainStatusTextNow(label + QString::number(obj), 0);
        // Long enough to be seen: the dialog, which lets the window repaint
        // and answer, and can stop the building.
        if (!progress && uint32_t(PlatformTickCount() - start) >= progressAfterMs) {
            progress = true;
            // The old popup state is kept so it can be restored when the dialog closes.
            popup = g_popupOpen;
            // The scene pauses meanwhile: half its lists are of the old mode.
            g_popupOpen = 1;
            MainProgressCreate(g_objCount, QString());
        }
        if (!progress) continue;
        const bool goOn = MainProgressUpdate(obj, label + QString::number(obj));
        // Restored after every update, since the dialog's event loop may have switched contexts.
        context.Restore();
        // Stopping at row 300 of 1000 leaves rows 301..999 marked; row 300 itself was already
        // built.
        if (!goOn) {
            // The rest are built as they are drawn, or in idle time.
            for (int rest = obj + 1; rest < g_objCount; ++rest) MarkPending(rest);
            break;
        }
    }
    if (progress) {
        MainProgressClose();
        g_popupOpen = popup;
        g_needRedraw = true;
    }
    // Clears the status text whether or not a dialog appeared.
    MainStatusText(QString(), 0);
}

void ObjGenListHomeColor(int obj)
{
    // Rows outside the table, or with no home group (-1), are ignored.
    if (obj < 0 || obj >= g_objCount || g_objHomeGroup[obj] == -1) return;
    if (s_deferLists)
        MarkPending(obj);
    else
        ObjGenList(obj, HomeColour(obj));
}

float ObjectSetScaleForCell(int obj, float cellW, float cellH)
{
    // An index outside the table returns 0 and changes nothing.
    if (obj < 0 || obj >= g_objCount) return 0.0f;
    // The molecule is centred already: the offset to where it was read
    // stays for saving.
    const Vec3f offset = g_objCentroid[obj];
    const float r = ObjCenter(obj);
    // Adds the centroid from before the call onto whatever ObjCenter left, so the stored offset
    // accumulates across calls.
    g_objCentroid[obj] += offset;
    // r is the value ObjCenter returns. For example, cellW 100, cellH 80 and r 10 give sx 4.5 and
    // a y scale of 4.5 / 100 * 80 = 3.6.
    const float sx = cellW * 0.45f / r;
    Vec3f& scale = g_objScale[obj];
    scale.x = sx;
    scale.z = sx;
    scale.y = sx / cellW * cellH;
    return scale.y;
}

void ObjectRotate(int obj, float a, float b)
{
    if (obj < 0 || obj >= g_objCount) return;
    Quatf& q = g_objRotation[obj];
    // A 2D object turns by a only; b is ignored.
    if (g_objIs3D[obj]) {
        q.Rotate(a, g_camera.up);
        q.Rotate(-b, g_camera.right);
    } else {
        q.Rotate(a, g_camera.axisZ);
    }
}

void ObjectRotateAll(float a, float b)
{
    for (int obj = 0; obj < g_objCount; ++obj) ObjectRotate(obj, a, b);
}
