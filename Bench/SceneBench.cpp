/*
 * Times the scene code at four levels, from a single matrix product and a tree of nodes up to
 * cleared viewports and 500 lit boxes. The first two cases start no engine. The two drawing cases
 * each start their own, skip with an error if it does not come up, and draw one frame before the
 * timed loop so that first-use creation stays out of the figures. They count real time, because
 * waiting for the device takes little processor time.
 */
#include "BenchEngine.h"

#include "Engine/Base/Maths.h"
#include "Engine/Core/App.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Main/Main.h"
#include "Platform/Window/Window.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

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
        // Without these two barriers the product is never read, and the compiler could drop the
        // multiplication or move it out of the loop.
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
        // Nodes 1 to 4 hang under node 0, 5 to 8 under node 1, and node 9999 under node 2499. The
        // parent's index is always below i, so the parent exists already.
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
        // The last node lies seven levels below the root, so its world matrix depends on a whole
        // chain of parents.
        benchmark::DoNotOptimize(nodes.back()->world);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
    Node_DestroyAll();
}
BENCHMARK(BM_NodeTreeUpdate);

// A frame of one or four viewports cleared together, then presented; offscreen.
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
    // A single view fills the screen. Of four, i % 2 picks the column and the whole-number i / 2
    // the row, so view 2 starts at (0, 0.5).
    for (int i = 0; i < count; ++i)
        views.push_back(count == 1 ? Camera_CreateViewportScaled(0, 0, 1, 1, 1, 100)
                                   : Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f, 1, 100));
    const auto frame = [&views] {
        Camera_MainUpdate(1);
        Camera_ClearViewports(views.data(), static_cast<uint32_t>(views.size()), 1, 1);
        Camera_MainUpdate(0);
        Camera_Present();
        RwEngineFinish();
    };
    frame(); // the device objects are made on first use
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_RenderEmptyViewports)->Arg(1)->Arg(4)->UseRealTime();

// A lit box of twelve triangles and one material, as an atomic in the world.
RpAtomic* MakeBox(RpMaterial* material, RwFrame* frame)
{
    static const RwV3d corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Two triangles a side, wound so that the right-hand rule points outward: for {4, 5, 6} the
    // edges (2, 0, 0) and (2, 2, 0) give (0, 0, 4). A new order must keep this.
    static const RwUInt32 faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                          {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    RpGeometry* g = RpGeometryCreate(8, 12, rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYPRELIT);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    RwV3d* n = RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(g, 0));
    for (int i = 0; i < 8; ++i)
    {
        v[i] = corners[i];
        // Three sides share each corner, so its normal runs along the diagonal: (1, 1, 1) becomes
        // about 0.577 on each axis.
        RwV3dNormalize(&n[i], &corners[i]);
    }
    RpTriangle* t = RpGeometryGetTriangles(g);
    for (int i = 0; i < 12; ++i)
    {
        RpGeometryTriangleSetVertexIndices(g, &t[i], faces[i][0], faces[i][1], faces[i][2]);
        RpGeometryTriangleSetMaterial(g, &t[i], material);
    }
    RpGeometryUnlock(g);
    RpAtomic* atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    // The atomic keeps its own reference, so this gives up only the one from the creation.
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, frame);
    RpWorldAddAtomic(Camera_GetWorld(), atomic);
    return atomic;
}

// 500 box atomics drawn by the kit into one viewport or each of four, lit by
// two lights; each frame is waited for. Reports the GL draws and matrix
// uploads per atomic drawn.
void BM_DrawAtomics(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    const int viewCount = static_cast<int>(state.range(0));
    const std::vector<Viewport*> views = bench::MakeViews(viewCount, 200);
    Node* root = Node_Create(nullptr);
    Node* eye = Node_Create(root);
    RpMaterial* material = RpMaterialCreate();
    std::vector<RwFrame*> frames;
    std::vector<RpAtomic*> atomics;
    for (int i = 0; i < 500; ++i)
    {
        RwFrame* f = RwFrameCreate();
        // A grid of 25 columns and 20 rows, x from -36 to 36 and y from -30 to 27. Boxes 2 wide at
        // steps of 3 leave gaps of 1.
        RwFrameGetMatrix(f)->pos = RwV3d{float(i % 25) * 3 - 36, float(i / 25) * 3 - 30, 60};
        frames.push_back(f);
        atomics.push_back(MakeBox(material, f));
    }
    RpMaterialDestroy(material);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RpLight* sky = RpLightCreate(rpLIGHTAMBIENT);
    RpWorldAddLight(Camera_GetWorld(), sun);
    RpWorldAddLight(Camera_GetWorld(), sky);
    // The lambda captures nothing, so it can serve as a plain function pointer; the atomics reach
    // it through data and must outlive the last frame.
    const auto draw = [](Viewport*, Node*, void* data) {
        for (RpAtomic* a : *static_cast<std::vector<RpAtomic*>*>(data))
            RpAtomicRender(a);
    };
    for (Viewport* vp : views)
        Camera_SetPreRenderCallback(vp, draw, &atomics);
    bench::DrawFrame(views, root, eye); // programs and buffers are made on first use
    // A copy, taken after the warm-up frame: a reference could follow the running counts and bring
    // the differences below to zero.
    const RpAtomicDrawCounts before = *RpAtomicGetDrawCounts();
    for (auto _ : state)
        bench::DrawFrame(views, root, eye);
    const RpAtomicDrawCounts& after = *RpAtomicGetDrawCounts();
    // Four views draw 2000 atomics a frame, so 2000 draw calls a frame would report as 1 per
    // atomic.
    const double drawn = double(state.iterations()) * 500 * viewCount;
    state.counters["draws/atomic"] = double(after.drawCalls - before.drawCalls) / drawn;
    state.counters["matrices/atomic"] = double(after.modelUploads - before.modelUploads) / drawn;
    state.SetItemsProcessed(int64_t(drawn));
    // The atomics go before the frames they are attached to, and eye before root, its parent.
    for (RpAtomic* a : atomics)
        RpAtomicDestroy(a);
    for (RwFrame* f : frames)
        RwFrameDestroy(f);
    RpLightDestroy(sun);
    RpLightDestroy(sky);
    Node_Destroy(&eye);
    Node_Destroy(&root);
}
BENCHMARK(BM_DrawAtomics)->ArgName("views")->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
