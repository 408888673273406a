// A redundant state change through the cache against the GL calls it saves,
// and the display-list baseline of the GL test fixture.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include "GlBenchSupport.h"
#include "opengl/GLStateCache.h"

namespace {

constexpr int kCalls = 1000000;

void BM_CachedRedundantSetters(benchmark::State& state)
{
    if (!bench::GlContext()) return state.SkipWithError("no GL context");
    GLStateReset();
    GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            GLStateEnable(GL_BLEND);
            GLStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glFinish();
    }
}
BENCHMARK(BM_CachedRedundantSetters)->Unit(benchmark::kMillisecond);

// The same unchanged values sent to GL every time.
void BM_DirectRedundantCalls(benchmark::State& state)
{
    if (!bench::GlContext()) return state.SkipWithError("no GL context");
    GLStateReset();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glFinish();
    }
}
BENCHMARK(BM_DirectRedundantCalls)->Unit(benchmark::kMillisecond);

// N small wire drawings in display lists, drawn by the bare loop.
void BM_BaselineDisplayLists(benchmark::State& state)
{
    GlTestContext* gl = bench::GlContext();
    if (!gl) return state.SkipWithError("no GL context");
    GLStateReset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GlBaselineScene scene(int(state.range(0)));
    for (auto _ : state) {
        gl->Clear();
        scene.Draw();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineDisplayLists)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
