/*
 * Writes a generated image to disk, loads it back as a sprite and times frames that draw it many
 * times over a cleared screen. The file must be written before the load, and one frame is drawn
 * ahead of the timed loop.
 */
#include "BenchEngine.h"

#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Sprite/Sprite.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

namespace
{
// A frame of n sprites of a 32 by 32 image with alpha over the 640 by 480
// screen; each frame is waited for.
void BM_SpriteDraw(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    std::filesystem::create_directories("DATA/Sprites");
    RwImage* image = RwImageCreate(32, 32, 32);
    RwImageAllocatePixels(image);
    for (int i = 0; i < 32 * 32; ++i)
    {
        // The casts wrap at 256, so alpha mixes clear, partial and solid pixels: i = 0 gives 0, i
        // = 37 gives 3 and i = 73 gives 255.
        const RwRGBA c{static_cast<RwUInt8>(i), 128, static_cast<RwUInt8>(255 - i), static_cast<RwUInt8>(i * 7)};
        std::memcpy(RwImageGetPixels(image) + i * 4, &c, 4);
    }
    RwImageWrite(image, "DATA/Sprites/bench.png");
    RwImageDestroy(image);
    Sprite* sprite = Sprite_Load("Sprites\\bench.png");
    if (!sprite)
    {
        state.SkipWithError("no sprite");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const RwRGBA black{0, 0, 0, 255};
    const auto frame = [&] {
        Camera_MainUpdate(1);
        RwCameraClear(Camera_GetMainCamera(), &black, rwCAMERACLEARIMAGE);
        // The remainders stay below 640 - 32 and 480 - 32, which keeps each sprite wholly on
        // screen; sprite 20 lands at (132, 164).
        for (int i = 0; i < count; ++i)
            Sprite_RenderAt(sprite, static_cast<float>((i * 37) % 608), static_cast<float>((i * 53) % 448), 0);
        Camera_MainUpdate(0);
        RwEngineFinish();
    };
    frame(); // the device objects are made on first use
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    Sprite_Destroy(&sprite);
}
BENCHMARK(BM_SpriteDraw)->Arg(500)->UseRealTime();
} // namespace
