#include "molspecific/VendorImport.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "Camera/Camera.h"
#include "Cluster/ClusterLayout.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectProps.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/Fingerprints.h"
#include "Pg_RDKit/MolStore.h"
#include "Pg_RDKit/Perception.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "Undo/UndoHelpers.h"
#include "molspecific/DataDirLock.h"
#include "molspecific/DataSetOpen.h"
#include "molspecific/PgHooks.h"
#include "molspecific/PgXlsx.h"
#include "molspecific/WorkerThreads.h"
#include "sirelmain/Diagnostics.h"
#include "sirelmain/MainHelpers.h"
#include "sirelmain/MainState.h"
#include "tomove/Journal.h"
#include "tomove/JournalNewObjects.h"

namespace {

const QString kBatchProperty = QStringLiteral("MolPort");
const QString kFingerprintName = QStringLiteral("FingerPrints");

int s_batch = 0;

// Object o made from the SMILES and labelled with the identifier; false when
// RDKit refuses the SMILES.  An appended object is drawn white at once.
bool MakeImportedObject(int o, const QString& id, const QString& smiles, bool append)
{
    if (!ObjFromSmiles(o, smiles)) return false;
    SpreadSheetAddRow(o);
    ObjAtomSelectionNew(o);
    ObjCenterReplaced(o, 0.45f);
    g_bondUnit[o] = ObjBondUnit(o);
    g_objIs3D[o] = ObjIs3D(o) ? 1 : 0;
    g_objLabel[2][o] = id;
    g_objList[o] = -1;
    if (!g_molScaffoldLists.empty()) {
        if (g_molScaffoldLists.size() <= size_t(o)) g_molScaffoldLists.resize(size_t(o) + 1, -1);
        g_molScaffoldLists[size_t(o)] = -1;
    }
    if (append) {
        const float white[4] = {1, 1, 1, 1};
        ObjGenList(o, white);
    }
    return true;
}

// One entry into object o; false (o left for the next entry) when RDKit
// refuses its SMILES.  An object appended to a set, which its data file
// lacks, is journalled with its SMILES before its values.
bool ImportEntry(int o, const QString& id, const QString& smiles, bool append)
{
    if (!MakeImportedObject(o, id, smiles, append)) return false;
    if (append) {
        LogNewObject made;
        made.label = id;
        made.smiles = true;
        made.text = smiles.toUtf8();
        LogObjectNew(o, made);
    }
    ObjectSetAttrib(o, QStringLiteral("ID"), id, true, true);
    ObjectSetAttrib(o, kBatchProperty, QString::number(s_batch), true, true);
    return true;
}

// A fingerprint pass over every object, the old file gone.
void RebuildFingerprints(const QString& name)
{
    g_fingerprintPath = name + g_fingerprintExt;
    QFile::remove(g_fingerprintPath);
    g_fingerprintsReady = false;
    WorkerThreadStart(g_bgThread, name, g_objCount);
}

int Append(const QMap<QString, QString>& results, bool passStopped)
{
    // Views other than the first keep arrays of the old length.
    MainViewsReset();
    const int first = g_objCount;
    const int rows = first + results.size();
    ObjectTableGrow(rows);
    MolStoreResize(rows);
    g_objCount = rows;
    int o = first;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        if (ImportEntry(o, it.key(), it.value(), true)) ++o;

    // The fingerprints go on over the set as it was (a pass that was
    // stopped runs again).
    const QString name = g_fingerprintPath.isEmpty()
                                 ? g_dataDir + kFingerprintName
                                 : g_fingerprintPath.left(g_fingerprintPath.size() - g_fingerprintExt.size());
    if (o == first) {
        g_objCount = first;
        if (passStopped) RebuildFingerprints(name);
        g_setReady = 1;
        g_popupOpen = 0;
        return 0;
    }
    // Rows grown for refused entries lie past the count.
    g_objCount = o;
    RebuildFingerprints(name);

    g_baseGroupingShown = 1;
    g_groupByProperty = g_baseGroupProp;
    ClusterDropHome();
    UndoRecordingOff();
    ObjectRecluster(g_groupByProperty, 1);
    UndoRecordingRestore();
    // After the regrouping, which stores the layout of the groups it leaves
    // under the base grouping's name: no layout of the set before stays to
    // be applied to the regrouped set when it is opened again.
    ClusterEraseLayouts();
    g_setModified = true;
    MainSetWindowModified(true);
    MainViewSave();
    g_camera.viewChanged = true;
    g_needRedraw = true;
    g_setReady = 1;
    g_popupOpen = 0;
    return g_objCount;
}

int NewSet(const QMap<QString, QString>& results)
{
    const bool sheetShown = ObjectBeginOpening();
    UndoRecordingOff();
    const int n = results.size();
    Pg_UnlockDataDir();
    Pg_ForgetSourceFiles();
    g_objAttribs.assign(size_t(n), {});
    MolStoreClear(1);
    FingerprintStoreClear(0);
    ObjectTableAlloc(n);
    MolStoreResize(n);
    g_objCount = n;
    int o = 0;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        if (ImportEntry(o, it.key(), it.value(), false)) ++o;
    if (o == 0) {
        ObjectTableFree();
        g_objAttribs.clear();
        MolStoreClear(0);
        PropListReset();
        MainHideViews();
        UndoRecordingRestore();
        g_setReady = 1;
        g_popupOpen = 0;
        return 0;
    }
    g_objCount = o;
    PropListRebuild();

    // A temporary folder that does not exist reads as empty: never the root.
    const QString folder = QDir::tempPath();
    const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + QStringLiteral("MolPortSearch") +
                                                  QUuid::createUuid().toString() + QStringLiteral(".sdf"));
    QFile file(path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !file.open(QIODevice::WriteOnly)) {
        // A documented exit: the reason goes on record first.
        DEBUG_TRACE("Cannot create output file. Closing (%s: %s)\n", path.toUtf8().constData(),
                    file.errorString().toUtf8().constData());
        MainInfoPopup(QCoreApplication::translate("", "Cannot create output file. Closing"), 2);
        std::fflush(nullptr);
        _exit(-1);
    }
    file.close();

    g_dataFile = path;
    g_dataFileIsWorkbook = false;
    g_dataDir = Pg_PrepareDataDir(path);
    Pg_LockDataDir(g_dataDir);
    if (LogFileOpen(g_dataDir + QStringLiteral("log.log")) == 0) {
        g_baseGroupProp = kBatchProperty;
        g_groupByProperty = kBatchProperty;
        // The vendor import's header: the grouping property alone.
        LogWriteLine(LogEscape(kBatchProperty));
        ObjectRecluster(kBatchProperty, 3);
        MainStatusTextC("Create SuperCluster", 0);
    }
    PropListAdd(g_baseGroupProp, false);
    MainSetCurrentFile(g_dataFile);
    RebuildFingerprints(g_dataDir + kFingerprintName);
    UndoRecordingRestore();
    // Its file is empty: a save writes every molecule.
    MainSetWindowModified(true);
    ObjectEndOpening(sheetShown);
    return g_objCount;
}

}  // namespace

int Pg_ImportMolport(const QMap<QString, QString>& results)
{
    ++s_batch;
    if (results.isEmpty()) return 0;
    const bool passStopped = FingerprintPassRunning();
    // The store is about to change: the workers stop first.
    WorkerThreadsAbort();
    WorkerThreadsWait();
    g_setReady = 0;
    g_popupOpen = 1;
    g_fingerprintsReload = true;
    g_fingerprintsLoaded = false;
    return g_objCount > 0 ? Append(results, passStopped) : NewSet(results);
}

bool Pg_ImportedObject(int obj, const QString& id, const QString& smiles)
{
    if (obj != std::max(g_objCount, 0) || obj == 0) return false;
    ObjectTableGrow(obj + 1);
    MolStoreResize(obj + 1);
    g_objCount = obj + 1;
    if (MakeImportedObject(obj, id, smiles, true)) return true;
    g_objCount = obj;
    return false;
}

int Pg_MolportBatch() { return s_batch; }

void Pg_MolportBatchReset() { s_batch = 0; }
