// The world pass's per-object work of one frame (WorldUpdate: positions,
// moves and incremental culling) over n objects in 1,000 groups, against a
// bare loop in the same run that reads every live object's cell box
// (ClusterClass::ObjectBox) and writes its centred position, plus one
// BoxInFrustum per object in the camera-change case.  Targets: at most 1.5x
// the matching bare loop; 100,000 objects within 12x of 10,000.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Camera/Camera.h"
#include "Cluster/ClusterClass.h"
#include "Cluster/ClusterRegistry.h"
#include "GLDrawer/GLDrawer.h"
#include "Object/ObjectTable.h"
#include "Preferences/Options.h"
#include "opengl/DrawWorld.h"
#include "opengl/PortDrawing.h"

namespace {

constexpr int kGroups = 1000;

// n objects in 1,000 groups on a 40 x 25 grid; a top-down camera that sees
// about a quarter of them.
void Prepare(int n)
{
    bench::SilenceTraces();
    ClusterDeleteAll();
    bench::MakeEmptyTable(n);
    g_clusterCount = 0;
    g_dOptions.noAnim = true;
    float width = 0, height = 0;
    bench::GroupGrid(n, kGroups, 40, width, height);
    g_viewport[0] = g_viewport[1] = 0;
    g_viewport[2] = 1000;
    g_viewport[3] = 800;
    g_camera = CameraState();
    g_camera.center = Vec3f(20 * (width + 10), -12 * (height + 10), 0);
    CameraSetEye(g_camera.center + Vec3f(0, 0, 10 * (width + 10)));
    CameraSetProjection();
    g_camera.animStep = 50;
    ExtractFrustum(g_camera.projection, g_camera.modelview);
    g_dragObject = -1;
    WorldUpdate(1);
}

void Release()
{
    ClusterDeleteAll();
    ObjectTableFree();
}

void Report(benchmark::State& state, int n, int visible)
{
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * n);
}

int VisibleCount(int n)
{
    int v = 0;
    for (int j = 0; j < n; ++j) v += g_objVisible[j];
    return v;
}

void WorldFrames(benchmark::State& state, bool cameraChange)
{
    const int n = int(state.range(0));
    Prepare(n);
    for (auto _ : state) {
        g_camera.viewChanged = cameraChange ? 1 : 0;
        WorldUpdate(1);
        benchmark::ClobberMemory();
    }
    Report(state, n, VisibleCount(n));
    Release();
}

// What every frame must do at least: each live object's cell and its centre.
void BareLoop(benchmark::State& state, bool frustum)
{
    const int n = int(state.range(0));
    Prepare(n);
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (int j = 0; j < g_objCount; ++j) {
            if (g_objDeleted[j] || g_objHidden[j]) continue;
            const int id = g_objGroup[j];
            if (id < 0 || id >= g_clusterCount) continue;
            const ClusterClass* g = (*g_clusters)[size_t(id)];
            const Box3f box = g->ObjectBox(j);
            const Vec3f p(box.minX + g->cellWidth * 0.5f, box.minY + g->cellHeight * 0.5f, box.minZ);
            g_objPos[j] = p;
            if (frustum) visible += BoxInFrustum(p.x, p.y, p.z, g->cellWidth * 0.4f, g->cellHeight * 0.4f, 0.1f);
        }
        benchmark::DoNotOptimize(visible);
        benchmark::ClobberMemory();
    }
    Report(state, n, visible);
    Release();
}

void BM_WorldStill(benchmark::State& state) { WorldFrames(state, false); }
void BM_BareCells(benchmark::State& state) { BareLoop(state, false); }
void BM_WorldCameraChange(benchmark::State& state) { WorldFrames(state, true); }
void BM_BareCellsFrustum(benchmark::State& state) { BareLoop(state, true); }

}  // namespace

BENCHMARK(BM_WorldStill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldCameraChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCellsFrustum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
