#include "BenchEngine.h"

#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Lwo/Lwo.h"
#include "Scene/Mesh/Mesh.h"
#include "Tools/LwoShapes.h"
#include "Tools/LwoText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool WriteObject(const char* text, const char* path, benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder);
    LwoSource source;
    std::string error;
    if (LwoText_Parse(text, &source, &error) && LwoWrite_File(source.object, path, &error))
    {
        for (const BitmapDesc& bitmap : source.bitmaps)
        {
            const std::string bytes = Bitmap_Bytes(bitmap);
            std::ofstream(folder / bitmap.name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        }
        return true;
    }
    state.SkipWithError(error.c_str());
    return false;
}

// The 20,000-triangle sample track, read and smoothed; none without a device.
LwoObject* LoadTrack(const bench::ScopedEngine& engine, benchmark::State& state)
{
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return nullptr;
    }
    if (!WriteObject("surface Road\n smoothing 30\ntrack 20000 12 Road\n", "DATA/Tracks/Track.lwo", state))
        return nullptr;
    LwoObject* object = Lwo_Load("Tracks\\Track", -1);
    if (!object)
    {
        state.SkipWithError("the track did not load");
        return nullptr;
    }
    Lwo_ComputeNormals(object);
    return object;
}

// Building the track into a mesh.
void BM_MeshBuild(benchmark::State& state)
{
    bench::ScopedEngine engine;
    LwoObject* object = LoadTrack(engine, state);
    if (!object)
        return;
    for (auto _ : state)
    {
        Mesh* mesh = Mesh_BuildFromLwo(object, 1, "Tracks\\Track");
        benchmark::DoNotOptimize(mesh);
        Mesh_Destroy(&mesh);
    }
    state.SetItemsProcessed(state.iterations() * 20000);
    Lwo_Destroy(&object);
}
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMillisecond);

// A change of the blended track's alpha, as a fade makes at every frame.
void BM_MeshFade(benchmark::State& state)
{
    bench::ScopedEngine engine;
    LwoObject* object = LoadTrack(engine, state);
    if (!object)
        return;
    Mesh* mesh = Mesh_BuildFromLwo(object, 1, "Tracks\\Track");
    Lwo_Destroy(&object);
    Mesh_SetRenderFlags(mesh, kMeshAlphaBlend, 1);
    const unsigned long uploads = RpAtomicGetDrawCounts()->vertexUploads;
    int step = 0;
    for (auto _ : state)
    {
        Mesh_SetAlpha(mesh, ++step % 2 ? 0.5f : 0.75f);
        RwEngineFinish();
    }
    state.counters["uploads/change"] =
        double(RpAtomicGetDrawCounts()->vertexUploads - uploads) / double(state.iterations());
    Mesh_Destroy(&mesh);
}
BENCHMARK(BM_MeshFade)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Loading a textured box afresh: the object read and built, its texture copied
// into the cache (with the variants and platform folders looked for) and read
// back from there.
void BM_MeshLoadTextured(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    if (!WriteObject("bitmap crate.bmp 64 64 checker 190 120 60 240 200 140\nclip crate.bmp\n"
                     "surface Crate\n colour 1 1 1\n texture COLR crate.bmp uv main\nbox 1 1 1 Crate uv main\n",
                     "DATA/Objects/Crate.lwo", state))
        return;
    for (auto _ : state)
    {
        Mesh* mesh = Mesh_Load("Objects\\Crate", kMeshLoadNoShare);
        if (!mesh)
        {
            state.SkipWithError("the crate did not load");
            break;
        }
        Mesh_Destroy(&mesh);
    }
}
BENCHMARK(BM_MeshLoadTextured)->Unit(benchmark::kMicrosecond);

// Atomic draws the kit was asked for, counted on the way to its own callback.
unsigned long g_atomicsDrawn = 0;

RpAtomic* CountAndDraw(RpAtomic* atomic)
{
    ++g_atomicsDrawn;
    return AtomicDefaultRenderCallBack(atomic);
}

// 500 box meshes on the nodes of a tree, a grid that every view holds whole,
// drawn by the node walk into one viewport or each of four; each frame is
// waited for.
void BM_DrawMeshes(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    if (!WriteObject("surface Box\n colour 0.8 0.5 0.2\nbox 2 2 2 Box\n", "DATA/Objects/Box.lwo", state))
        return;
    const int count = static_cast<int>(state.range(0));
    const int viewCount = static_cast<int>(state.range(1));
    const std::vector<Viewport*> views = bench::MakeViews(viewCount, 200);
    // Far enough that the grid and the boxes' spheres (radius 1.75) fit the view window, both views alike.
    constexpr int kColumns = 25;
    constexpr float kSpacing = 3.0f;
    const float halfWidth = (kColumns - 1) * kSpacing / 2 + 1.75f;
    const float halfHeight = float((count - 1) / kColumns) * kSpacing / 2 + 1.75f;
    const RwV2d* window = RwCameraGetViewWindow(views[0]->camera);
    const float depth = 1.1f * std::max(halfWidth / std::abs(window->x), halfHeight / std::abs(window->y));
    Node* root = Node_Create(nullptr);
    Node* eye = Node_Create(nullptr);
    std::vector<Mesh*> meshes;
    for (int i = 0; i < count; ++i)
    {
        Node* row = Node_Create(root);
        const Vector3d at{float(i % kColumns) * kSpacing - halfWidth + 1.75f,
                          float(i / kColumns) * kSpacing - halfHeight + 1.75f, depth};
        Node_SetPosition(row, &at);
        Mesh* mesh = Mesh_Load("Objects\\Box", 0);
        if (!mesh)
        {
            state.SkipWithError("the box did not load");
            break;
        }
        meshes.push_back(mesh);
        Node_SetMesh(Node_Create(row), mesh);
    }
    if (!meshes.empty())
        RpAtomicSetRenderCallBack(meshes[0]->data->atomic, CountAndDraw); // the boxes share it
    bench::DrawFrame(views, root, eye); // programs and buffers are made on first use
    const RpAtomicDrawCounts before = *RpAtomicGetDrawCounts();
    g_atomicsDrawn = 0;
    for (auto _ : state)
        bench::DrawFrame(views, root, eye);
    const RpAtomicDrawCounts& after = *RpAtomicGetDrawCounts();
    const double placed = double(state.iterations()) * count * viewCount;
    const double drawn = double(g_atomicsDrawn);
    state.counters["in view"] = drawn / placed;
    state.counters["draws/drawn mesh"] = double(after.drawCalls - before.drawCalls) / drawn;
    state.counters["matrices/drawn mesh"] = double(after.modelUploads - before.modelUploads) / drawn;
    state.SetItemsProcessed(int64_t(drawn));
    Node_Destroy(&root);
    Node_Destroy(&eye);
    for (Mesh*& mesh : meshes)
        Mesh_Destroy(&mesh);
}
BENCHMARK(BM_DrawMeshes)->ArgNames({"meshes", "views"})->Args({500, 1})->Args({500, 4})->UseRealTime()->Unit(benchmark::kMillisecond);

// The sample pond and its liquid configuration where the engine loads them.
void CopySamplePond()
{
    namespace fs = std::filesystem;
    const fs::path game = KILN_GAME_DIR;
    fs::create_directories("DATA/Objects/Samples");
    for (const char* file : {"&L_Pond.lwo", "water.bmp"})
        fs::copy_file(game / "DATA/Objects/Samples" / file, fs::path("DATA/Objects/Samples") / file,
                      fs::copy_options::overwrite_existing);
    bench::CopyGameCacheFile("Configs\\Liquid.cfg", "cfb");
}

// The sample pond (a 16 by 16 grid of 512 triangles) moved by the two waves of
// its liquid once a frame, as its draw does when the camera is near; no drawing.
void BM_LiquidUpdate(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    CopySamplePond();
    Liquid_Load("Configs\\Liquid.cfg");
    Mesh* pond = Mesh_Load("Objects\\Samples\\&L_Pond", 0);
    if (!pond || !pond->data->liquidSurface || !pond->data->liquid)
    {
        state.SkipWithError("the sample pond did not load with its liquid");
        Mesh_Destroy(&pond);
        return;
    }
    Node* node = Node_Create(nullptr);
    for (auto _ : state)
    {
        Liquid_AdvanceTime(1.0f / 60.0f);
        Liquid_UpdateSurface(pond, node, 25.0f);
    }
    state.SetItemsProcessed(state.iterations() * 3 * int64_t(pond->data->liquidSurface->triangleCount));
    Node_Destroy(&node);
    Mesh_Destroy(&pond);
    Liquid_SetCurrent(nullptr);
}
BENCHMARK(BM_LiquidUpdate)->Unit(benchmark::kMicrosecond);
} // namespace
