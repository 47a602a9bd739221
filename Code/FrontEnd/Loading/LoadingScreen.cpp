/*
 * Draws the picture shown during long loads, and fades the same picture in and out for the menus.
 * LoadingScreen_Begin and LoadingScreen_End bracket a load; in between, the engine calls
 * LoadingScreen_Progress, which paints and presents a whole frame by itself. Sprites, layout and
 * paths belong to the shared FrontEndData, while g_loading holds the indicator's clock and two
 * rectangles copied at Begin. LoadingScreen_Select replaces the picture that both Progress and
 * LoadingScreen_Draw show.
 */
#include "FrontEnd/Loading/LoadingScreen.h"

#include "Engine/Data/FileSys.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Caps how far one redraw moves the blocks, so that a slow read does not make them jump. A
// crossing therefore takes at least 46 redraws.
constexpr float kMaxStepMs = 33.333336f; // a thirtieth of a second
constexpr float kCrossingMs = 1500.0f;
constexpr float kBlockWidth = 16.0f;
constexpr float kBlockGap = 20.0f; // from one block's left edge to the next
constexpr int kBlocks = 2;

struct LoadingState
{
    // Grows from Begin on and is not folded back at a crossing; DrawIndicator does the wrapping.
    uint32_t indicatorMs;
    SpriteRect frame;
    SpriteRect indicator; // its x is worked out at each redraw
};

LoadingState g_loading;

void SetWhite(Sprite* sprite)
{
    if (sprite)
        Sprite_SetColour(sprite, 255.0f, 255.0f, 255.0f, 255.0f);
}

// The current picture, or black while there is none.
void DrawPicture(const FrontEndData* data, float alpha)
{
    if (data->loadingImage)
    {
        Sprite_SetAlpha(data->loadingImage, alpha);
        Sprite_Render(data->loadingImage, 0, nullptr, 0);
        return;
    }
    if (!data->fadeSprite)
        return;
    // LoadingScreen_Draw uses the same sprite for its white backing, so blend mode and colour are
    // set anew at each use.
    Sprite_SetBlendMode(data->fadeSprite, kSpriteBlendAlpha);
    Sprite_SetColour(data->fadeSprite, 0.0f, 0.0f, 0.0f, alpha);
    Sprite_Render(data->fadeSprite, 0, nullptr, 0);
}

void DrawIndicator(const FrontEndData* data)
{
    const float width = data->loadingBarSize[0];
    const float travel = width - kBlockWidth;
    // A bar no wider than a block has nowhere for the blocks to go.
    if (!data->loadingIndicator || travel <= 0.0f)
        return;
    for (int k = 0; k < kBlocks; ++k)
    {
        // With a bar 216 wide, travel is 200: at 750 ms the blocks stand at 100 and 120. Positions
        // past width - 20, here 196, step back by travel, so at 1,500 ms the blocks go from 200
        // and 220 to 0 and 20.
        float x = kBlockGap * static_cast<float>(k) + static_cast<float>(g_loading.indicatorMs) / kCrossingMs * travel;
        while (x > width - kBlockGap)
            x -= travel;
        SpriteRect block = g_loading.indicator;
        block.x = x + data->loadingBarPos[0];
        Sprite_Render(data->loadingIndicator, 0, &block, 0);
    }
}

const char* PathOf(const FrontEndData* data, int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(kLoadingImages) ? data->loadingImageNames[index] : "";
}
} // namespace

void LoadingScreen_Begin(uint32_t)
{
    // The callback goes in even when there is no front-end data; Progress tests for that itself.
    Loading_Begin(0, LoadingScreen_Progress, nullptr);
    g_loading.indicatorMs = 0;
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    for (Sprite* sprite : {data->loadingImage, data->loadingFrame, data->loadingBar, data->loadingIndicator})
        SetWhite(sprite);
    // Both rectangles are fixed here for the load, but the bar's left edge and width are read
    // again at each redraw.
    g_loading.frame = SpriteRect{data->loadingFramePos[0], data->loadingFramePos[1], data->loadingFrameSize[0],
                                 data->loadingFrameSize[1]};
    g_loading.indicator = SpriteRect{0.0f, data->loadingBarPos[1] - 1.0f, kBlockWidth, data->loadingBarSize[1]};
}

void LoadingScreen_End()
{
    Loading_End();
}

void LoadingScreen_Progress(uint32_t elapsedMs, float, void*)
{
    const FrontEndData* data = FrontEnd_GetData();
    // A read inside a frame's drawing waits for the frame: a redraw now would show half of it.
    if (!data || Camera_IsUpdating())
        return;
    // The drawing has to sit between the two Camera_MainUpdate calls, with the present after the
    // second.
    Camera_MainUpdate(1);
    DrawPicture(data, 255.0f);
    if (data->loadingFrame)
        Sprite_Render(data->loadingFrame, 0, &g_loading.frame, 0);
    const float step = std::min(static_cast<float>(elapsedMs), kMaxStepMs);
    // The fraction is dropped, so a full step adds 33 ms.
    g_loading.indicatorMs = static_cast<uint32_t>(static_cast<float>(g_loading.indicatorMs) + step);
    DrawIndicator(data);
    Camera_MainUpdate(0);
    Camera_Present();
}

void LoadingScreen_Select(int32_t index, int32_t force)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    // An index without a picture has an empty path.
    const char* path = PathOf(data, index);
    // Without force, -1 is turned away here because its path is empty; clearing the picture takes
    // force. A path that matches apart from case leaves the old index in place.
    if (!force && (index == data->loadingImageIndex || !path[0] ||
                   (data->loadingImageIndex >= 0 && strcasecmp(path, PathOf(data, data->loadingImageIndex)) == 0)))
        return;
    Sprite_Destroy(&data->loadingImage);
    if (index == -1)
    {
        data->loadingImageIndex = -1;
        return;
    }
    data->loadingImage = path[0] ? Sprite_Load(path) : nullptr;
    data->loadingImageIndex = index;
    if (data->loadingImage)
        return;
    data->loadingImageIndex = 0;
    data->loadingImage = Sprite_Load(PathOf(data, 0));
    if (!data->loadingImage && (data->loadingImage = Sprite_Create()))
        Sprite_SetColour(data->loadingImage, 0.0f, 0.0f, 0.0f, 255.0f);
}

int LoadingScreen_Draw(int32_t drawBacking, float t, int32_t direction)
{
    const FrontEndData* data = FrontEnd_GetData();
    // The fade is complete at t = 0.25; t = 0.1 gives 0.4, an alpha of 102.
    const float a = std::min(std::max(t, 0.0f) * 4.0f, 1.0f);
    if (data && drawBacking && data->fadeSprite)
    {
        Sprite_SetBlendMode(data->fadeSprite, kSpriteBlendAlpha);
        Sprite_SetColour(data->fadeSprite, 255.0f, 255.0f, 255.0f, 255.0f);
        Sprite_Render(data->fadeSprite, 0, nullptr, 0);
    }
    if (data)
        DrawPicture(data, a * 255.0f);
    // Worked out from t alone, so a fade can finish even without front-end data.
    return direction == 0 ? t * 4.0f <= 0.0f : t * 4.0f >= 1.0f;
}
