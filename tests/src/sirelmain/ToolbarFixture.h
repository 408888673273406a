// A main window over a small grouped set, for the tests of the toolbars: the
// group fixture plus the window state and globals the toolbars change, put
// back after each test.
#pragma once

#include <QScopedPointer>

#include "GLDrawer/MouseKeyboard.h"
#include "Object/ObjectTable.h"
#include "PropListClass/PropList.h"
#include "sirelmain/MainState.h"
#include "sirelmain/MainWidgets.h"
#include "sirelmain/SirelMain.h"
#include "src/Object/ObjectGroupFixture.h"
#include "src/sirelmain/WindowFixture.h"
#include "support/ComboTestSupport.h"

namespace toolbartest {

class Test : public objtest::Test {
protected:
    void SetUp() override
    {
        objtest::Test::SetUp();
        m_kept.Keep(g_destGroupIndex);
        m_kept.Keep(g_popupOpen);
        m_kept.Keep(g_mouse);
        m_kept.Keep(g_port);
        m_kept.Keep(g_needRedraw);
        for (QString& name : g_tagNames) m_kept.Keep(name);
        window.reset(new SirelMain);
    }
    void TearDown() override
    {
        window.reset();
        m_kept.RestoreAll();
        objtest::Test::TearDown();
    }

    // Six objects with "P" = p0..p5 and "N" = 0..5, grouped by "Cluster"
    // into A (0, 1, 2) and B (3, 4, 5), which are also the base grouping's
    // home groups; the window's lists filled as after opening.
    void GroupedSet()
    {
        clustertest::Start(6);
        for (int obj = 0; obj < 6; ++obj) {
            g_objAttribs[size_t(obj)]["P"] = QString("p%1").arg(obj);
            g_objAttribs[size_t(obj)]["N"] = QString::number(obj);
        }
        a = objtest::Group("A", {0, 1, 2});
        b = objtest::Group("B", {3, 4, 5});
        ClusterSaveHome();
        PropListRebuild();
        PropListRefresh();  // the window's property lists
        GroupCombosRefresh();
        ModalScript::ClearShown();
    }

    QScopedPointer<SirelMain> window;
    ClusterClass* a = nullptr;
    ClusterClass* b = nullptr;

private:
    windowtest::KeptValues m_kept;
};

}  // namespace toolbartest
