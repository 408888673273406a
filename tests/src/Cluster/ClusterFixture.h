// Shared set-up of the group tests: an object table, a grouping, an open
// journal and an empty undo stack.
#pragma once

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterPlacement.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "Undo/UndoHelpers.h"
#include "opengl/ObjectMoves.h"
#include "opengl/Picking.h"
#include "support/JournalTestSupport.h"
#include "tomove/Journal.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace clustertest {

// n objects, grouped by property, colour look, square view, no groups yet.
inline void Start(int n, const QString& property = QStringLiteral("Cluster"))
{
    // Each test runs in a process of its own; this keeps a shared run clean too.
    ClusterDeleteAll();
    ClusterDropHome();
    g_homeClusterCount = -1;
    g_clusterFirstObject.clear();
    g_baseGroupingShown = 0;
    g_sceneBoundsValid = false;
    g_clusterListDirty = false;
    g_objAttribs.assign(size_t(n), {});
    ObjectTableAlloc(n);
    g_selOrder.clear();
    g_objCount = n;
    g_nbDeleted = 0;
    g_groupByProperty = property;
    g_baseGroupProp = property;
    g_clusterCount = 0;
    g_colorMode = true;
    g_camera.aspect = 1;
    g_logSuspended = false;
    g_undoRecording = true;
    g_undoRecordingStack.clear();
    journaltest::OpenJournal();
    journaltest::UndoFreshStack(property);
}

inline ClusterClass* G(int id) { return (*g_clusters)[size_t(id)]; }

// A registered group with that name, without journal.
inline ClusterClass* NewGroup(bool super, const QString& name)
{
    ClusterClass* g = G(ClusterNew(super, false, false));
    g->SetName(name, false);
    return g;
}

// Journal records since the last Mark, "KEYWORD field field", without the
// marks around undo steps (the journal's tests check those).
inline QStringList Records()
{
    QStringList records = journaltest::JournalRecords();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const QString& r) { return r.startsWith(QLatin1String("STEP ")); }),
                  records.end());
    return records;
}
// Commands of the active undo stack since the last Mark.
inline QStringList UndoEntries() { return journaltest::UndoEntries(); }
// Forgets the records, the undo commands and the queued object moves so far.
inline void Mark()
{
    journaltest::JournalMark();
    journaltest::UndoFreshStack(g_groupByProperty);
    g_animQueue->clear();
}

// The object moves started since the last Mark, "obj from to": the first
// point of each path and the last one in play.
inline QStringList QueuedMoves()
{
    QStringList out;
    for (int obj : *g_animQueue) {
        const std::vector<Vec3f>& path = g_objAnimPath[obj];
        const Vec3f& a = path.front();
        const Vec3f& b = path[size_t(g_objAnimEnd[obj] - 1)];
        out << QString("%1 %2 %3 %4 %5 %6 %7").arg(obj).arg(a.x).arg(a.y).arg(a.z).arg(b.x).arg(b.y).arg(b.z);
    }
    return out;
}

inline std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

// Frees what a test left in the registry, so a sanitizer run reports only
// what the code itself loses, closes the journal, removes the undo stacks
// and puts back the options, camera and mouse state a test changes, so the
// next test of the same process starts alike.
class Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_options = g_dOptions;
        m_camera = g_camera;
        m_colorMode = g_colorMode;
        m_packRandomOrder = g_packRandomOrder;
        m_mouseWorld = g_mouseWorld;
    }
    void TearDown() override
    {
        ClusterDeleteAll();
        ClusterDropHome();
        ObjectTableFree();
        UndoRemoveStacks();
        LogFileClose();
        g_dOptions = m_options;
        g_camera = m_camera;
        g_colorMode = m_colorMode;
        g_packRandomOrder = m_packRandomOrder;
        g_mouseWorld = m_mouseWorld;
        g_rootInnerCluster = nullptr;
        g_innerDragGroup = nullptr;
        ClustDrag = -1;
        g_leftDragBegun = 0;
        g_pendingGroupName.clear();
    }

private:
    DOptions m_options;
    CameraState m_camera;
    bool m_colorMode = true;
    bool m_packRandomOrder = false;
    Vec3f m_mouseWorld;
};

}  // namespace clustertest
