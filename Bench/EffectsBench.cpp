/*
 * Times three kinds of drawing work: flushing a batch of textured quads into one or four views,
 * stepping particles that fill the same batch, and printing a line of text. The quad and text
 * benchmarks need a started engine and skip with an error without one, while the particle
 * benchmark starts and shuts down only the batch and particle modules. Where a frame is drawn, the
 * iteration ends by waiting for it, so the time covers the drawing and not just its submission.
 */
#include "BenchEngine.h"

#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Sprite/Font.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Textures of four pictures in two blend modes, so a flush draws eight runs.
struct BatchTextures
{
    BatchTextures()
    {
        // Raster i is filled with the byte 60 + 40i, so the four pictures hold 60, 100, 140 and
        // 180. Each is entered twice in textures, side by side, once per blend mode: entries 2i
        // and 2i + 1 share raster i.
        for (int i = 0; i < 4; ++i)
        {
            RwRaster* raster = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
            RwUInt8* pixels = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
            std::fill(pixels, pixels + 8 * 8 * 4, static_cast<RwUInt8>(60 + i * 40));
            RwRasterUnlock(raster);
            rasters.push_back(raster);
            for (uint8_t mode : {0, 2})
                textures.push_back(BatchTexture{mode, nullptr, raster, 8, 8, 3});
        }
    }
    ~BatchTextures()
    {
        // Walks rasters, not textures: two entries point at each raster, and going by them would
        // destroy it twice.
        for (RwRaster* raster : rasters)
            RwRasterDestroy(raster);
    }
    std::vector<RwRaster*> rasters;
    std::vector<BatchTexture> textures;
};

// Quads spread in front of the camera, sorted and drawn into one or four views per iteration.
void QuadBatchFlush(benchmark::State& state, int views)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    // Declared after the engine, so it is destroyed before it and the rasters are released while
    // the engine still runs.
    BatchTextures textures;
    Node* root = Node_Create(nullptr);
    Node* camera = Node_Create(root);
    std::vector<Viewport*> viewports;
    // One view covers the whole screen; four views tile it in halves, where i = 3 gives the
    // offsets 0.5 and 0.5.
    for (int i = 0; i < views; ++i)
        viewports.push_back(views == 1 ? Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 400)
                                       : Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f,
                                                                     0.5f, 400));
    const int count = static_cast<int>(state.range(0));
    const uint8_t colour[4] = {255, 255, 255, 200};
    const float size[2] = {1.5f, 1.5f};
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            // A grid of 40 columns and 25 rows, x from -20 to 19 and y from -12 to 12, at depths
            // of 20 to 26. A count of 1000 fills it exactly once: i = 999 lands at (19, 12, 25).
            const Vector3d p{static_cast<float>(i % 40) - 20.0f, static_cast<float>(i / 40 % 25) - 12.0f,
                             20.0f + static_cast<float>(i % 7)};
            // With eight textures the index 7i mod 8 runs 0, 7, 6, 5 and so on, so neighbours in
            // the order of adding never share a texture and the runs come only from the sorting.
            QuadBatch_AddBillboard(nullptr, &textures.textures[static_cast<size_t>(i * 7) % textures.textures.size()],
                                   &p, colour, static_cast<float>(i), size);
        }
        Camera_MainUpdate(1);
        for (Viewport* vp : viewports)
        {
            Camera_Clear(vp, 1, 1);
            Camera_RenderSceneNested(vp, root, camera);
        }
        Camera_MainUpdate(0);
        // Emptied only after the last view, because every view draws the same quads.
        QuadBatch_Reset();
        RwEngineFinish(); // waits for the frame
    }
    // A quad counts once per view: 1000 quads in four views are 4000 items an iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count * views);
}

void BM_QuadBatchFlush(benchmark::State& state)
{
    QuadBatchFlush(state, 1);
}
BENCHMARK(BM_QuadBatchFlush)->Arg(1000);

void BM_QuadBatchFlushFourViews(benchmark::State& state)
{
    QuadBatchFlush(state, 4);
}
BENCHMARK(BM_QuadBatchFlushFourViews)->Arg(1000);

// Moving, dragged, growing, spinning and fading particles handed to the batch.
void BM_ParticlesUpdate(benchmark::State& state)
{
    QuadBatch_Init();
    Particle_Init();
    // Needs no raster, as nothing is drawn here. The particles are given its address, so it has to
    // outlive them; they are destroyed before the function returns.
    BatchTexture texture{2, nullptr, nullptr, 8, 8, 3};
    const int count = static_cast<int>(state.range(0));
    const float size[2] = {1.0f, 1.0f};
    const Vector3d gravity{0, -9.8f, 0};
    for (int i = 0; i < count; ++i)
    {
        // Rows of 30 along x: 1500 particles make 50 rows, and the sideways speed below cycles
        // through 0 to 1.0 in steps of 0.1.
        const Vector3d p{static_cast<float>(i % 30), 0, static_cast<float>(i / 30)};
        const Vector3d v{0.1f * static_cast<float>(i % 11), 5.0f, 0.0f};
        Particle* particle = Particle_Create(nullptr, &texture, &p, &v, size, 1, 0.5f, 0.2f, 1, 1e6f);
        Particle_SetAcceleration(particle, &gravity);
        Particle_SetDrag(particle, 0.3f);
        Particle_SetGrowth(particle, 0.01f);
        Particle_SetSpin(particle, 30.0f);
    }
    for (auto _ : state)
    {
        // Empties the batch before each step, so that the quads of earlier iterations don't pile
        // up and the count read below belongs to one step.
        QuadBatch_Reset();
        Particle_UpdateAll(0.016f);
        benchmark::DoNotOptimize(QuadBatch_Get()->count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    Particle_DestroyAll();
    Particle_Shutdown();
    QuadBatch_Shutdown();
}
BENCHMARK(BM_ParticlesUpdate)->Arg(1500);

// A line of 60 characters of the game's primary font drawn on the main camera.
void BM_FontPrint(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    const std::filesystem::path from = std::filesystem::path(KILN_GAME_DIR) / "DATA/Language/Fonts/Primary";
    // The font is loaded below by a path without the DATA folder, so its files are first laid out
    // under DATA in the current folder. Overwriting matters when the function runs again, since
    // copy_file fails on a file that already exists.
    std::filesystem::create_directories("DATA/Language/Fonts/Primary");
    for (const char* file : {"PrimaryFont.met", "PrimaryFont.png", "mPrimaryFont.png"})
        std::filesystem::copy_file(from / file, std::filesystem::path("DATA/Language/Fonts/Primary") / file,
                                   std::filesystem::copy_options::overwrite_existing);
    Font* font = Font_Load("Language\\Fonts\\Primary\\PrimaryFont.met");
    if (!font)
    {
        state.SkipWithError("no font");
        return;
    }
    const char* line = "The quick brown fox jumps over the lazy dog 0123456789 KILN!";
    for (auto _ : state)
    {
        Camera_MainUpdate(1);
        Font_PrintAt(font, 10, 200, line, 0);
        Camera_MainUpdate(0);
        RwEngineFinish(); // waits for the frame
    }
    // Released here, while the engine that the scope shuts down on return is still up.
    Font_Destroy(&font);
}
BENCHMARK(BM_FontPrint);
} // namespace
