// Shared set-up of the picking and input tests: the pick state and the input
// state put back after every test, synthetic selection buffers, and groups
// with hand-set boxes.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Cluster/ClusterClass.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GroupPlot/GroupPlot.h"
#include "Object/ObjectTable.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "tomove/Lasso.h"
#include "tomove/PortClass.h"
#include "src/Camera/CameraFixture.h"
#include "src/Cluster/ClusterFixture.h"

namespace picktest {

// The pick and input state, restored on destruction.
class SavedPickState {
public:
    SavedPickState()
    {
        Reset();
        std::copy(g_minimapRectPtr, g_minimapRectPtr + 4, m_minimap);
        std::copy(g_padRectPtr, g_padRectPtr + 4, m_pad);
        std::copy(g_previewRect, g_previewRect + 4, m_preview);
    }
    ~SavedPickState()
    {
        Reset();
        g_mouse = MouseState();
        g_inputClock = PlatformTickCount;
        std::copy(m_minimap, m_minimap + 4, g_minimapRectPtr);
        std::copy(m_pad, m_pad + 4, g_padRectPtr);
        std::copy(m_preview, m_preview + 4, g_previewRect);
    }
    SavedPickState(const SavedPickState&) = delete;
    SavedPickState& operator=(const SavedPickState&) = delete;
    static void Reset()
    {
        ObjSelect = ClusterSelect = SclusterSelect = ClusterHandleSelect = ClusterNameSelect = -1;
        BoxSelected = ClusterDrop = GraphSelect = g_prevObjSelect = -1;
        g_rootInnerCluster = nullptr;
        g_minimapHover = g_padHover = g_tmpWindowHover = 0;
        g_pressObject = g_middleObject = g_superDrag = -1;
        g_pressArmed = g_minimapDrag = g_padDrag = g_viewPanning = g_tmpWindowDrag = 0;
        g_plotPointDrag = 0;
        g_plotZoomActive = false;
        g_pendingResizePort = nullptr;
        g_dragObject = -1;
        g_groupPlotOn = false;
        g_clusterPlotOn = false;
        g_lassoActive = false;
        PortLivePointersSet(nullptr);
    }

private:
    // The stand-in rectangles of the live view pointers and the preview box.
    int m_minimap[4] = {}, m_pad[4] = {}, m_preview[4] = {};
};

// A selection buffer of exactly kPickBufferSize entries holding the
// records, each {names...} with its minimum depth.
struct Hit {
    std::vector<unsigned> names;
    unsigned depth = 0;
};
inline std::vector<unsigned> Buffer(std::initializer_list<Hit> hits)
{
    std::vector<unsigned> b;
    for (const Hit& h : hits) {
        b.push_back(unsigned(h.names.size()));
        b.push_back(h.depth);
        b.push_back(h.depth);
        b.insert(b.end(), h.names.begin(), h.names.end());
    }
    b.resize(size_t(kPickBufferSize), 0);
    return b;
}

// A regular or super group of the registry whose slot area is the w x h
// box left of and below pos, one cell of 10 x 10 per slot, its handle box
// just above the area's right end and its name box above its left end.
inline ClusterClass* Boxed(bool super, const Vec3f& pos, float w, float h, int level = 0)
{
    ClusterClass* g = clustertest::NewGroup(super, QString("G%1").arg(g_clusterCount));
    g->position = pos;
    g->contentBox = g->slotArea = Box3f(-w, -h, 0, 0, 0, 0);
    g->handleBox = Box3f(-4, 1, 0, 0, 3, 0);
    g->labelBox = Box3f(-w, 1, 0, -w + 6, 3, 0);
    g->cellWidth = g->cellHeight = 10;
    g->columns = std::max(1, int(w / 10));
    g->lastSlot = g->columns * std::max(1, int(h / 10)) - 1;
    g->level = level;
    g->memberCount = 1;
    g->inView = true;
    return g;
}

}  // namespace picktest
