/*
 * Builds two configuration keys from a sprite's name, reads the file and blend selector from the
 * section the caller has selected, and has the quad batch load the texture.
 */
#include "Game/Effects/Effects.h"

#include "Engine/Data/Config.h"
#include "Scene/Batch/QuadBatch.h"

#include <cstdio>
#include <cstring>

namespace
{
// The quad batch's blend mode of each "Alpha" selector 1 to 7.
constexpr uint8_t kBlendOfSelector[8] = {0, 2, 0, 1, 3, 4, 5, 6};

uint8_t BlendMode(int32_t selector)
{
    // The bounds keep the table lookup in range.
    if (selector >= 1 && selector <= 7)
        return kBlendOfSelector[selector];
    return static_cast<uint8_t>(selector);
}
} // namespace

BatchTexture* Effects_LoadSprite(ConfigEntry* config, const char* name, BatchTexture** out)
{
    if (!config || !name)
        return nullptr;
    char key[256];
    std::snprintf(key, sizeof key, "%sFile", name);
    char file[256];
    if (!Config_GetString(config, key, file, sizeof file))
        return nullptr;
    std::snprintf(key, sizeof key, "%sAlpha", name);
    int32_t selector = 0;
    Config_GetInt(config, key, &selector);
    // The match is case-sensitive; any other file gets an empty mask name.
    const char* mask = std::strstr(file, ".bmp") ? file : "";
    BatchTexture* texture = QuadBatch_LoadTexture(file, mask, BlendMode(selector));
    // The caller's slot changes only on success.
    if (texture && out)
        *out = texture;
    return texture;
}
