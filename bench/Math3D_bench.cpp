// Frustum culling as the scene does it: one box test per object cell per
// drawn view and frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Math3D/Math3D.h"

namespace {

struct Box {
    float cx, cy, cz, hx, hy, hz;
};

// Cells of 10 x 10 on the plane z = 0, laid out on a square grid around the
// origin, the way packed groups fill the world.
std::vector<Box> MakeCells(int count)
{
    std::vector<Box> boxes;
    boxes.reserve(count);
    int side = 1;
    while (side * side < count) ++side;
    for (int i = 0; i < count; ++i)
        boxes.push_back({(i % side - side / 2) * 10.0f, (i / side - side / 2) * 10.0f, 0, 4, 4, 0.1f});
    return boxes;
}

// Camera above the plane looking slightly sideways, so a part of the cells
// is visible and the rest is rejected by various planes.
void SetCamera(float height)
{
    Mat4f modelview, projection;
    modelview.LookAt({100, -200, height}, {0, 0, 0}, {0, 1, 0});
    projection.Perspective(45, 1.6f, 10, 10000);
    ExtractFrustum(projection, modelview);
}

void BM_BoxInFrustum(benchmark::State& state)
{
    const std::vector<Box> boxes = MakeCells(int(state.range(0)));
    SetCamera(float(state.range(1)));
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const Box& b : boxes) visible += BoxInFrustum(b.cx, b.cy, b.cz, b.hx, b.hy, b.hz);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
    state.counters["visible"] = visible;
}
// 100 000 and 500 000 objects; a close camera (few visible) and a far one (most visible).
BENCHMARK(BM_BoxInFrustum)->Args({100000, 300})->Args({100000, 5000})->Args({500000, 300})->Args({500000, 5000});

void BM_PointInFrustum(benchmark::State& state)
{
    const std::vector<Box> boxes = MakeCells(100000);
    SetCamera(1000);
    for (auto _ : state) {
        int visible = 0;
        for (const Box& b : boxes) visible += PointInFrustum(b.cx, b.cy, b.cz);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_PointInFrustum);

}  // namespace
