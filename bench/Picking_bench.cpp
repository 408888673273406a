// The pick of one frame (PickObjects with its decoding: selection mode over
// the objects near the mouse, the analytic group tests) with the mouse over
// a group, against the fixture's bare display-list loop over the same number
// of objects in the same run (BM_BaselineDisplayLists/10000).  Targets: at most 0.1x the bare loop at 10,000
// objects in 500 groups; 100,000 objects in 5,000 groups within 11x of that.
// Run under Xvfb (llvmpipe).
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/MouseKeyboard.h"
#include "GlBenchSupport.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/GLStateCache.h"
#include "opengl/Picking.h"
#include "opengl/PortDrawing.h"
#include "tomove/PortClass.h"

namespace {

// n objects in `groups` groups on a square grid of groups; a top-down camera
// over the whole layout and the mouse over the middle of a group near the
// centre, as a frame leaves them.
void Prepare(int n, int groups, GlTestContext& gl)
{
    bench::SilenceTraces();
    ClusterDeleteAll();
    bench::MakeEmptyTable(n);
    g_clusterCount = 0;
    g_dOptions.noAnim = true;
    g_dOptions.showMiniMap = false;
    g_dOptions.showPad = false;
    g_currentObject = -1;
    PortLivePointersSet(nullptr);
    const int side = int(std::ceil(std::sqrt(double(groups))));
    float width = 0, height = 0;
    bench::GroupGrid(n, groups, side, width, height);
    glViewport(0, 0, gl.Width(), gl.Height());
    SetViewport(0, 0, gl.Width(), gl.Height());
    g_camera = CameraState();
    const float span = float(side) * (width + 10);
    const ClusterClass* middle = (*g_clusters)[size_t((side / 2) * side + side / 2)];
    g_camera.center = Vec3f(span / 2, -span / 2, 0);
    CameraSetEye(g_camera.center + Vec3f(0, 0, span * 1.3f));
    CameraSetProjection();
    g_camera.animStep = 50;
    ExtractFrustum(g_camera.projection, g_camera.modelview);
    const Vec3f target(middle->position.x + (middle->slotArea.minX + middle->slotArea.maxX) / 2,
                       middle->position.y + (middle->slotArea.minY + middle->slotArea.maxY) / 2, 0);
    Vec3f pixel;
    ProjectPoint(target, g_camera.modelview, g_camera.projection, g_viewport, pixel);
    g_mouse = MouseState();
    g_mouse.x = int(pixel.x);
    g_mouse.y = int(pixel.y);
    g_dragObject = -1;
    g_camera.viewChanged = 1;
    WorldUpdate(1);
    GLStateReset();
}

void Release()
{
    ClusterDeleteAll();
    ObjectTableFree();
}

void BM_PickObjects(benchmark::State& state)
{
    GlTestContext* gl = bench::GlContext();
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    const int n = int(state.range(0)), groups = int(state.range(1));
    Prepare(n, groups, *gl);
    for (auto _ : state) {
        PickObjects();
        benchmark::DoNotOptimize(ObjSelect);
    }
    state.counters["group"] = ClusterSelect;
    state.counters["object"] = ObjSelect;
    state.SetItemsProcessed(state.iterations() * n);
    Release();
}

}  // namespace

BENCHMARK(BM_PickObjects)->Args({10000, 500})->Args({100000, 5000})->Unit(benchmark::kMicrosecond);
