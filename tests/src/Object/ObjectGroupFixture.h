// Set-up of the tests of regrouping, selection and moves: the group fixture
// plus the global state these operations touch, put back after each test.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Camera/Camera.h"
#include "Object/ObjectDelete.h"
#include "Object/ObjectMoves.h"
#include "Object/ObjectRegroup.h"
#include "Object/ObjectSelection.h"
#include "PropListClass/PropList.h"
#include "SheetFrame/SpreadSheet.h"
#include "sirelmain/MainState.h"
#include "sirelmain/ModalScript.h"
#include "opengl/Picking.h"
#include "src/Cluster/ClusterFixture.h"

namespace objtest {

// Groups from a list of (name, members) as a regrouping leaves them: each
// object's group and grouping property follow.
inline ClusterClass* Group(const QString& name, const std::vector<int>& members, bool super = false)
{
    ClusterClass* g = clustertest::NewGroup(super, name);
    if (members.empty()) return g;
    g->AddObjects(members);
    for (int obj : members) {
        g_objGroup[obj] = g->id;
        g_objAttribs[size_t(obj)][g_groupByProperty] = g->shortName;
    }
    return g;
}

inline QString Ints(const std::vector<int>& v)
{
    QStringList parts;
    for (int x : v) parts << QString::number(x);
    return parts.join(',');
}

// The objects of the group's cells, slot by slot (-1 for a free slot).
inline QString Slots(const ClusterClass* g)
{
    while (g && g->isSuper) g = g->innerGroup;
    return g ? Ints(g->slotObject) : QString("none");
}

// The info popups shown, "text/seconds".
inline QStringList Popups()
{
    QStringList out;
    for (const ModalScript::Shown& s : ModalScript::ShownLog())
        if (s.kind == ModalScript::Kind::InfoPopup) out << QString("%1/%2").arg(s.text).arg(s.seconds);
    return out;
}

// Stderr of the call.
inline std::string Traced(const std::function<void()>& act)
{
    testing::internal::CaptureStderr();
    act();
    return testing::internal::GetCapturedStderr();
}

class Test : public clustertest::Test {
protected:
    void SetUp() override
    {
        m_options = g_dOptions;
        m_camera = g_camera;
        g_dOptions.noGroupAnim = true;
        g_dOptions.overview = 0;
        ObjectCursorsReset();
        ModalScript::ClearShown();
    }
    void TearDown() override
    {
        for (FloatLabel* label : g_floatLabels) delete label;
        g_floatLabels.clear();
        g_nbFloatLabels = 0;
        g_currentObject = g_curObjGroup = focusbox = -1;
        g_dragObject = -1;
        g_pressedKeys.clear();
        g_curSelSet = 0;
        ObjectBinWidthsReset();
        g_sortProperty.clear();
        g_sortDescending = 0;
        g_destGroupProperty.clear();
        g_destGroupName.clear();
        g_destGroupLabel.clear();
        g_tagProperties.clear();
        g_tagAddedValues.clear();
        g_spreadSheetOn = 0;
        ObjSelect = ClusterSelect = SclusterSelect = ClusterNameSelect = ClusterHandleSelect = -1;
        ClusterDrop = BoxSelected = -1;
        g_rootInnerCluster = nullptr;
        g_dropPoint = Vec3f();
        g_dOptions = m_options;
        g_camera = m_camera;
        ObjectCursorsReset();
        ModalScript::ClearShown();
        clustertest::Test::TearDown();
        UndoRemoveStacks();
        PropListReset();
        journaltest::JournalMark();  // later readers see no record of this test
    }

private:
    DOptions m_options;
    CameraState m_camera;
};

}  // namespace objtest
