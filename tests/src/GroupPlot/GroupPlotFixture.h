// Set-up of the group-plot tests: objects with two plotted properties, groups
// placed by hand, a view of the test's own as the current one, and the plot
// globals put back afterwards.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "Cluster/ClusterPlacement.h"
#include "GLDrawer/GLDrawer.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Math3D/Math3D.h"
#include "PropListClass/PropList.h"
#include "platform/Platform.h"
#include "src/Cluster/ClusterFixture.h"
#include "tomove/PortClass.h"

namespace plottest {

// The value text of a property an object lacks.
inline const QString& Absent()
{
    static const QString none = QStringLiteral("\x01absent");
    return none;
}

// Gives the objects property name's values in object order (Absent: none)
// and registers what the objects hold.
inline void SetValues(const QString& name, const std::vector<QString>& values)
{
    for (size_t o = 0; o < values.size() && o < g_objAttribs.size(); ++o) {
        if (values[o] == Absent())
            g_objAttribs[o].remove(name);
        else
            g_objAttribs[o][name] = values[o];
    }
    PropListRebuild();
}

// A regular group of the members at position, its objects' group set.
inline ClusterClass* Members(const QString& name, const std::vector<int>& members, const Vec3f& at)
{
    ClusterClass* g = clustertest::NewGroup(false, name);
    if (!members.empty()) g->AddObjects(members);
    for (int o : members) g_objGroup[o] = g->id;
    g->Place(at, false, false);
    return g;
}

// For the tests of the plot's neighbours: a view of its own is the current
// one while the object lives, its plot shown over X = Y = the object index
// of every object (the panels at rest, placed as asked) and g_groupPlotOn
// set.  The destructor puts the view and the flag back.
class ScopedPlot {
public:
    explicit ScopedPlot(int placement)
        : m_savedPort(g_port), m_savedOn(g_groupPlotOn),
          m_view(std::make_unique<PortClass>(std::max(g_objCount, 1), 0, 0, 500, 500, nullptr))
    {
        g_port = m_view.get();
        std::vector<QString> values;
        for (int o = 0; o < g_objCount; ++o) values.push_back(QString::number(o));
        SetValues("X", values);
        SetValues("Y", values);
        const int savedPlacement = g_dOptions.graphPlacement;
        g_dOptions.graphPlacement = placement;
        shown = GroupPlotShow("X", "Y", 0, 0);
        GroupPlotRestorePanels();
        g_dOptions.graphPlacement = savedPlacement;
        g_groupPlotOn = true;
    }
    ~ScopedPlot()
    {
        g_groupPlotOn = m_savedOn;
        g_port = m_savedPort;
    }
    ScopedPlot(const ScopedPlot&) = delete;
    ScopedPlot& operator=(const ScopedPlot&) = delete;
    GroupPlot& Plot() const { return *m_view->groupPlot; }

    bool shown = false;

private:
    PortClass* m_savedPort;
    bool m_savedOn;
    std::unique_ptr<PortClass> m_view;
};

// The plot state a test changes, put back by the destructor.
struct SavedPlotState {
    PortClass* port = g_port;
    float range[4] = {g_plotGlobalRange[0], g_plotGlobalRange[1], g_plotGlobalRange[2], g_plotGlobalRange[3]};
    bool blink = g_plotBlink;
    uint32_t blinkTick = g_plotBlinkTick;
    bool zoomActive = g_plotZoomActive;
    MouseState mouse = g_mouse;
    Vec3f mouseWorld = g_mouseWorld;
    Box3f sceneBounds = g_sceneBounds;
    int graphSelect = GraphSelect, objSelect = ObjSelect;
    uint32_t tick = g_tickNow;
    ~SavedPlotState()
    {
        g_port = port;
        std::copy(range, range + 4, g_plotGlobalRange);
        g_plotBlink = blink;
        g_plotBlinkTick = blinkTick;
        g_plotZoomActive = zoomActive;
        g_mouse = mouse;
        g_mouseWorld = mouseWorld;
        g_sceneBounds = sceneBounds;
        g_sceneBoundsValid = false;
        GraphSelect = graphSelect;
        ObjSelect = objSelect;
        g_tickNow = tick;
    }
};

class Test : public clustertest::Test {
protected:
    void SetUp() override
    {
        clustertest::Test::SetUp();
        EaseTableFill();
        g_dOptions = DOptions();
        g_dOptions.graphGlobalScale = false;
        ProjectSrand(7);
        g_tickNow = 10000;
    }
    void TearDown() override
    {
        g_port = m_saved.port;
        m_view.reset();
        clustertest::Test::TearDown();
    }

    // n objects; a view of its own is the current one.
    void StartPlot(int n)
    {
        clustertest::Start(n);
        m_view = std::make_unique<PortClass>(n, 0, 0, 500, 500, nullptr);
        g_port = m_view.get();
    }
    GroupPlot& Plot() const { return *m_view->groupPlot; }
    GroupPlotPanel* PanelOf(const ClusterClass* g) const { return Plot().PanelOfGroup(g->id); }
    // Every panel's animation run to its end.
    void Settle() const { GroupPlotRestorePanels(); }

    SavedPlotState m_saved;
    std::unique_ptr<PortClass> m_view;
};

}  // namespace plottest
