#include "BenchEngine.h"

#include "Engine/App.h"
#include "Engine/Maths.h"
#include "Kits/Graphics/RwCore.h"
#include "Main/Main.h"
#include "Platform/Window.h"
#include "Scene/Camera.h"
#include "Scene/Node.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
void BM_MatrixMultiply(benchmark::State& state)
{
    Matrix a, b, out;
    const Vector3d axis{1, 2, 3}, pos{4, 5, 6};
    Matrix_FromAxisAngle(&a, &axis, 0.7f, &pos);
    Matrix_FromAxisAngle(&b, &axis, -0.3f, nullptr);
    for (auto _ : state)
    {
        Matrix_Multiply(&out, &a, &b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixMultiply);

// 10,000 nodes, four children each below the root, every node offset and
// turned; each iteration moves the root and brings every world matrix up to date.
void BM_NodeTreeUpdate(benchmark::State& state)
{
    Node_InitPool();
    std::vector<Node*> nodes{Node_Create(nullptr)};
    const Vector3d offset{0.5f, 0.1f, 1.0f};
    for (size_t i = 1; i < 10000; ++i)
    {
        Node* n = Node_Create(nodes[(i - 1) / 4]);
        Node_SetRotation(n, &g_upAxis, 0.1f * static_cast<float>(i % 7));
        Node_SetPosition(n, &offset);
        nodes.push_back(n);
    }
    Matrix identity;
    Matrix_Identity(&identity);
    float x = 0.0f;
    for (auto _ : state)
    {
        const Vector3d p{x += 0.01f, 0, 0};
        Node_SetPosition(nodes[0], &p);
        Node_UpdateAndRender(nullptr, nullptr, nodes[0], &identity);
        benchmark::DoNotOptimize(nodes.back()->world);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
    Node_DestroyAll();
}
BENCHMARK(BM_NodeTreeUpdate);

// A frame of one or four viewports, each cleared, then presented; offscreen.
// Each frame is waited for, so the clock measures the drawing, not the queueing.
void BM_RenderEmptyViewports(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<Viewport*> views;
    for (int i = 0; i < count; ++i)
        views.push_back(count == 1 ? Camera_CreateViewportScaled(0, 0, 1, 1, 1, 100)
                                   : Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f, 1, 100));
    const auto frame = [&views] {
        Camera_MainUpdate(1);
        for (Viewport* vp : views)
            Camera_Clear(vp, 1, 1);
        Camera_MainUpdate(0);
        Camera_Present();
        RwEngineFinish();
    };
    frame(); // the device objects are made on first use
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_RenderEmptyViewports)->Arg(1)->Arg(4)->UseRealTime();
} // namespace
