/*
 * Fills the loading-screen part of the shared front-end record from one configuration file and
 * empties it again. Loading clears the picture names, reads sprites, layout and names while the
 * configuration is held, then selects picture 0; freeing drops the sprites and deselects the
 * picture. Both do nothing without the front-end record, so it must be created before and freed
 * after.
 */
#include "Game/Setup/LoadingScreens.h"

#include "Engine/Data/Config.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Scene/Sprite/Sprite.h"

#include <cstdio>

namespace
{
// The position is the picture's index in loadingImageNames: "LoadingScreenBoss1" is 9 and
// "LoadingScreenDemo" is 11.
constexpr const char* kImageKeys[kLoadingImages] = {
    "LoadingScreenMain", "LoadingScreen01",    "LoadingScreen02",    "LoadingScreen03",
    "LoadingScreen04",   "LoadingScreen05",    "LoadingScreen06",    "LoadingScreen07",
    "LoadingScreen08",   "LoadingScreenBoss1", "LoadingScreenBoss2", "LoadingScreenDemo",
};

Sprite* LoadSprite(const ConfigEntry* config, const char* key)
{
    const char* name = Config_GetValue(config, key);
    return name ? Sprite_Load(name) : nullptr;
}

void ReadPair(const ConfigEntry* config, const char* key, float* pair)
{
    Config_GetVector2or3(config, key, &pair[0], &pair[1], nullptr);
}
} // namespace

void GameData_LoadLoadingScreens()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    // Cleared ahead of the file, so a missing file leaves empty names rather than old ones.
    for (char* name : data->loadingImageNames)
        name[0] = '\0';
    ConfigEntry* config = Config_Load("Configs\\FrontEnd\\Load.cfg");
    if (!config)
        return;
    data->loadingFrame = LoadSprite(config, "Images::LoadingFrame");
    data->loadingBar = LoadSprite(config, "Images::LoadingBar");
    // The indicator stands in for the bar: it is loaded only when the bar's key is absent or its
    // sprite fails to load.
    if (!data->loadingBar)
    {
        data->loadingIndicator = LoadSprite(config, "Images::LoadingIndicator");
        if (data->loadingIndicator)
            Sprite_SetColour(data->loadingIndicator, 255.0f, 255.0f, 255.0f, 255.0f);
    }
    ReadPair(config, "Images::LoadingFramePos", data->loadingFramePos);
    ReadPair(config, "Images::LoadingFrameSize", data->loadingFrameSize);
    ReadPair(config, "Images::LoadingBarPos", data->loadingBarPos);
    ReadPair(config, "Images::LoadingBarSize", data->loadingBarSize);
    for (uint32_t i = 0; i < kLoadingImages; ++i)
    {
        char key[64];
        std::snprintf(key, sizeof key, "Images::%s", kImageKeys[i]);
        Config_GetString(config, key, data->loadingImageNames[i], kFileNameSize);
    }
    int32_t animating = 1;
    Config_GetBool(config, "Fonts::AnimatingFont", &animating);
    data->animatingFont = animating ? 1 : 0;
    Config_Release(config);
    LoadingScreen_Select(0, 1);
}

void GameData_FreeLoadingScreens()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    Sprite_Destroy(&data->loadingFrame);
    Sprite_Destroy(&data->loadingBar);
    Sprite_Destroy(&data->loadingIndicator);
    LoadingScreen_Select(-1, 1);
}
