// The molecules' display lists over the NCI set repeated three times (14,979
// records with 2D coordinates, NciSdFile.h), under Xvfb with llvmpipe:
// - building every object's list (ObjGenListAll) per display mode, with the
//   time per 1,000 atoms;
// - drawing all lists with Pg_DrawObjectList against the GL fixture's bare
//   loop (push, translate, scale, glCallList, pop) over the same lists, at
//   the same places and scales and in the same GL state, the two in turn.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "BenchSupport.h"
#include "GlBenchSupport.h"
#include "GLDrawer/GLDrawer.h"
#include "NciSdFile.h"
#include "Object/ObjectTable.h"
#include "Pg_RDKit/MolDisplayList.h"
#include "Pg_RDKit/MolStore.h"
#include "Preferences/Options.h"
#include "molspecific/PgDrawHooks.h"
#include "opengl/GLStateCache.h"
#include "opengl/Sphere.h"

namespace {

// The set read once, laid out on a square grid over the -1..1 view, each
// molecule fitted to its cell; the current display mode's lists built.
struct DrawingSet {
    int atoms = 0;
    int builtStyle = -1;
    std::vector<int> objects;
    std::vector<float> positions, scales;  // of the bare loop

    bool Load()
    {
        if (!objects.empty()) return true;
        GlTestContext* gl = bench::GlContext();
        if (!gl) return false;
        const int records = bench::OpenSdFile(bench::SdFile(3 * int(bench::Sources().size())));
        if (records <= 0) return false;
        BuildBondTubeLists();
        BuildGeodesicSphere();
        const int columns = int(std::ceil(std::sqrt(double(records))));
        const float cell = 2.0f / float(columns);
        for (int obj = 0; obj < records; ++obj) {
            atoms += int(g_molStore[size_t(obj)]->getNumAtoms());
            // The reader sized each molecule to a cell of g_cellWidth.
            g_objScale[obj] = g_objScale[obj] * (cell / g_cellWidth);
            g_objPos[obj] = Vec3f(-1 + cell * (float(obj % columns) + 0.5f), -1 + cell * (float(obj / columns) + 0.5f), 0);
            objects.push_back(obj);
            positions.insert(positions.end(), {g_objPos[obj].x, g_objPos[obj].y, g_objPos[obj].z});
            scales.insert(scales.end(), {g_objScale[obj].x, g_objScale[obj].y, g_objScale[obj].z});
        }
        return true;
    }
    void Build(int style)
    {
        if (builtStyle == style) return;
        g_dOptions.molDrawStyle = style;
        ObjGenListAll();
        builtStyle = style;
    }
    std::vector<unsigned> Lists() const
    {
        std::vector<unsigned> lists;
        for (int obj : objects) lists.push_back(unsigned(g_objList[obj]));
        return lists;
    }
};

DrawingSet* Set()
{
    static DrawingSet set;
    return set.Load() ? &set : nullptr;
}

// The view and the state both loops draw in: identity matrices over -1..1,
// the wire or lit state of the display mode, line width 1.
void Frame(int style)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLStateReset();
    GLStateLineWidth(1);
    GLStateDisable(GL_TEXTURE_2D);
    if (style == 0) {
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        GLStateEnable(GL_BLEND);
        GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GLStateEnable(GL_DEPTH_TEST);
        GLStateDisable(GL_BLEND);
        GLStatePolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLStateEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
}

const char* StyleName(int style) { return style == 0 ? "wire" : style == 1 ? "spheres" : "sticks"; }

void BM_ObjGenListAll(benchmark::State& state)
{
    DrawingSet* set = Set();
    if (!set) return state.SkipWithError("no GL context or no data");
    const int style = int(state.range(0));
    g_dOptions.molDrawStyle = style;
    for (auto _ : state) ObjGenListAll();
    set->builtStyle = style;
    state.SetLabel(StyleName(style));
    state.counters["objects"] = double(set->objects.size());
    state.counters["atoms"] = set->atoms;
    state.counters["us_per_1000_atoms"] = benchmark::Counter(
        double(set->atoms) / 1000 * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjGenListAll)->Arg(0)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Both loops in turn in every iteration, so that the load of the machine
// weighs on both alike; the time is the hook's, the counters give both and
// their ratio.
void BM_DrawObjectListVsBareLoop(benchmark::State& state)
{
    DrawingSet* set = Set();
    if (!set) return state.SkipWithError("no GL context or no data");
    const int style = int(state.range(0));
    set->Build(style);
    const std::vector<unsigned> lists = set->Lists();
    using Clock = std::chrono::steady_clock;
    double hook = 0, bare = 0;
    for (auto _ : state) {
        Frame(style);
        const Clock::time_point t0 = Clock::now();
        GlBareListLoop(lists, set->positions, set->scales);
        const Clock::time_point t1 = Clock::now();
        Frame(style);
        const Clock::time_point t2 = Clock::now();
        Pg_DrawObjectList(set->objects);
        glFinish();
        const Clock::time_point t3 = Clock::now();
        bare += std::chrono::duration<double>(t1 - t0).count();
        hook += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    const double n = double(state.iterations());
    state.counters["hook_ms"] = hook / n * 1e3;
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["ratio"] = hook / bare;
    state.SetLabel(StyleName(style));
}
BENCHMARK(BM_DrawObjectListVsBareLoop)->Arg(0)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
