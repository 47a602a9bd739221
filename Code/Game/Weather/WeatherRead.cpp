// "Configs\Weather.cfg" read into the weather types, and a level's mist.
#include "Game/Weather/WeatherInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr uint8_t kStreakBlend = 2;
constexpr uint8_t kSplashBlend = 0;
constexpr uint8_t kMistBlend = 2;
constexpr size_t kPrefixLength = 12; // "WeatherType_"

// A text shorter than the prefix fails at its terminating zero, so nothing past its end is read.
// The unsigned casts are needed because toupper takes no negative characters.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

float Finite(float value, float fallback = 0.0f)
{
    return std::isfinite(value) ? value : fallback;
}

// A missing key or a value that is not finite leaves the old value, so a caller sets its default
// before calling.
void ReadFloat(ConfigEntry* config, const char* key, float* out)
{
    float value = *out;
    if (Config_GetFloat(config, key, &value))
        *out = Finite(value, *out);
}

// A component that is not finite becomes 0 while the others are kept; a missing key leaves the
// whole vector as it was.
void ReadVector(ConfigEntry* config, const char* key, Vector3d* out)
{
    float v[3] = {};
    if (Config_GetVector3(config, key, v))
        *out = {Finite(v[0]), Finite(v[1]), Finite(v[2])};
}

BatchTexture* ReadTexture(ConfigEntry* config, const char* key, uint8_t blend)
{
    char name[256];
    if (!Config_GetString(config, key, name, sizeof name) || !name[0])
        return nullptr;
    return QuadBatch_LoadTexture(name, "", blend);
}

// Lightning can be on without any sound, since the flag is set before the names are read. Loading
// stops at the first failure, so the first lightningSoundCount entries are the loaded ones,
// without gaps.
void ReadLightning(WeatherType* t, ConfigEntry* config)
{
    int32_t on = 0;
    if (!Config_GetBool(config, "Lightning", &on) || !on)
        return;
    t->lightning = 1;
    char text[256];
    if (!Config_GetString(config, "LightningSound", text, sizeof text))
        return;
    char names[kWeatherLightningSounds][256];
    const uint32_t count = Weather_LightningNames(text, names);
    for (uint32_t i = 0; i < count; ++i)
    {
        t->lightningSounds[i] = Sound_Load(names[i], 0);
        if (!t->lightningSounds[i])
            break;
        ++t->lightningSoundCount;
    }
}

// The overlay colour is the gate: without it the type gets no ambience and no lightning either, as
// both are read here.
void ReadOverlay(WeatherType* t, ConfigEntry* config)
{
    float c[4] = {0.0f, 0.0f, 0.0f, 255.0f};
    if (!Config_GetColour4(config, "OverlayColour", &c[0], &c[1], &c[2], &c[3]))
        return;
    // Colours are written as 0..255 and kept as 0..1, so 51 becomes 0.2.
    for (uint32_t i = 0; i < 4; ++i)
        t->overlayColour[i] = std::min(std::max(Finite(c[i]), 0.0f), 255.0f) / 255.0f;
    // Only the start of the style is compared. An absent or different style keeps the blend at 0,
    // from the zeroed record.
    char style[64] = {};
    Config_GetString(config, "OverlayStyle", style, sizeof style);
    if (StartsWithNoCase(style, "Additive"))
        t->overlayBlend = kSpriteBlendAdditive;
    else if (StartsWithNoCase(style, "Subtractive"))
        t->overlayBlend = kSpriteBlendSubtractive;
    char sound[256];
    if (Config_GetString(config, "Sound", sound, sizeof sound) && sound[0])
        t->ambience = Sound_Load(sound, 0);
    ReadLightning(t, config);
    t->overlay = Sprite_Create();
    if (t->overlay)
        Sprite_SetBlendMode(t->overlay, t->overlayBlend);
}

// The record starts zeroed, so a key without a default set here reads as 0.
WeatherType* ReadType(ConfigEntry* config)
{
    auto* t = static_cast<WeatherType*>(Mem_Calloc(sizeof(WeatherType), 16));
    if (!t)
        return nullptr;
    t->enabled = 1;
    ReadFloat(config, "BirthFactor", &t->birthFactor);
    ReadFloat(config, "GeneratorSize", &t->generatorSize);
    ReadFloat(config, "GeneratorHeight", &t->generatorHeight);
    ReadFloat(config, "ParticleLife", &t->particleLife);
    ReadVector(config, "WindForceExtents", &t->windForceExtents);
    ReadFloat(config, "WindSpeedChange", &t->windSpeedChange);
    ReadVector(config, "ConstantForce", &t->constantForce);
    ReadVector(config, "RandomForceExtents", &t->randomForceExtents);
    ReadFloat(config, "RandomSpeed", &t->randomSpeed);
    t->trailCount = 3;
    Config_GetUInt(config, "TrailCount", &t->trailCount);
    // The drops' trail array has kWeatherTrail + 1 points and is indexed up to the count, so a
    // larger count would run past its end.
    t->trailCount = std::min(t->trailCount, kWeatherTrail);
    t->spriteSize[0] = t->spriteSize[1] = 0.5f;
    float size[2];
    if (Config_GetVector2(config, "SpriteSize", size))
        t->spriteSize[0] = Finite(size[0], 0.5f), t->spriteSize[1] = Finite(size[1], 0.5f);
    t->sprite = ReadTexture(config, "Sprite", kStreakBlend);
    t->hitSprite = ReadTexture(config, "HitSprite", kSplashBlend);
    // Must follow the reading of GeneratorSize: half of it is the default when no HitRadius is
    // given.
    t->hitRadius = t->generatorSize * 0.5f;
    ReadFloat(config, "HitRadius", &t->hitRadius);
    ReadOverlay(t, config);
    return t;
}

void ReadMistColours(Weather* w, ConfigEntry* config)
{
    // Works on a copy and takes over only the colours the list really gave, so a single colour
    // replaces the first and leaves the second at its default.
    uint8_t colours[2][4];
    std::memcpy(colours, w->mistColours, sizeof colours);
    const uint32_t n = Config_GetRGBAList(config, "MistColour", &colours[0][0], 2);
    for (uint32_t i = 0; i < n && i < 2; ++i)
        std::memcpy(w->mistColours[i], colours[i], 4);
}
} // namespace

uint32_t Weather_LightningNames(const char* text, char names[kWeatherLightningSounds][256])
{
    const char* percent = std::strchr(text, '%');
    // Exactly one "%d" is accepted: "Thunder%d" gives Thunder1 to Thunder4, while "Thunder%02d" or
    // a text with a second percent sign is taken as one plain name. The text itself is never used
    // as a format.
    const bool formatted = percent && percent[1] == 'd' && !std::strchr(percent + 2, '%');
    if (!formatted)
    {
        std::snprintf(names[0], 256, "%s", text);
        return 1;
    }
    const std::string head(text, static_cast<size_t>(percent - text));
    for (uint32_t i = 0; i < kWeatherLightningSounds; ++i)
        std::snprintf(names[i], 256, "%s%u%s", head.c_str(), i + 1, percent + 2);
    return kWeatherLightningSounds;
}

// A null type is left alone, so empty slots can be passed in; the pointer is cleared, so a second
// call does nothing.
void Weather_FreeType(WeatherType** type)
{
    WeatherType* t = *type;
    if (!t)
        return;
    QuadBatch_ReleaseTexture(&t->sprite);
    QuadBatch_ReleaseTexture(&t->hitSprite);
    Sprite_Destroy(&t->overlay);
    Sound_Release(&t->ambienceInstance);
    Sound_Release(&t->ambience);
    for (Sound*& sound : t->lightningSounds)
        Sound_Release(&sound);
    Mem_Free(t);
    *type = nullptr;
}

void Weather_ReadTypes(Weather* w, ConfigEntry* config)
{
    Config_SetSection(config, "Weather");
    for (uint32_t i = 0; i < kWeatherTypes; ++i)
    {
        // The configuration names its types without the prefix, so each stored name must be at
        // least 12 characters long.
        const char* fileName = w->names[i] + kPrefixLength;
        // The last turn may have left its own subsection selected; it is cleared so that the
        // lookup is made in the section itself. A type that is not found keeps its slot unchanged.
        Config_SetSubSection(config, nullptr);
        if (!Config_FindEntry(config, fileName))
            continue;
        Config_SetSubSection(config, fileName);
        w->types[i] = ReadType(config);
    }
}

void Weather_ReadMist(Weather* w, ConfigEntry* level)
{
    if (!w)
        return;
    QuadBatch_ReleaseTexture(&w->mistTexture);
    if (level)
    {
        // The level's section and subsection are copied as strings before they are changed, then
        // put back below, so the caller goes on reading where it was.
        const std::string section = Config_GetSection(level) ? Config_GetSection(level) : "";
        const std::string subSection = Config_GetSubSection(level) ? Config_GetSubSection(level) : "";
        Config_SetSection(level, "Weather");
        Config_SetSubSection(level, nullptr);
        w->mistTexture = ReadTexture(level, "MistSprite", kMistBlend);
        if (w->mistTexture)
        {
            // The defaults are set afresh for each level with a mist sprite, so colours and
            // density do not carry over from the level before.
            w->mistDensity = 4.0f;
            for (auto& colour : w->mistColours)
                colour[0] = colour[1] = colour[2] = 255, colour[3] = 127;
            ReadMistColours(w, level);
            ReadFloat(level, "MistDensity", &w->mistDensity);
            // A negative density would make Weather_FillMist convert a negative float to an
            // unsigned count, which is undefined.
            w->mistDensity = std::max(w->mistDensity, 0.0f);
        }
        Config_SetSection(level, section.empty() ? nullptr : section.c_str());
        Config_SetSubSection(level, subSection.empty() ? nullptr : subSection.c_str());
    }
    // Done even without a level, so the old type is dropped whenever the mist is read again.
    w->current = -1;
    w->previous = 0;
}
