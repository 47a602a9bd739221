/*
 * Runs the weather as a cross-fade between two types, previous and current; the two being
 * different is what marks a fade in progress. Weather_Update moves the drops, advances the fade,
 * then spawns drops and sets ambience by each type's share, while the current type alone drives
 * wind and lightning. Weather_Render draws the lines gathered in the batch and lays the types'
 * overlays on top. The first Weather created is the master, which picks changes at random, and the
 * others follow its type.
 */
#include "Game/Weather/WeatherInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Game/Random/GameRandom.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{
// The position in this list is the type's index throughout, and index 0 is treated specially as
// the calm default.
constexpr const char* kTypeNames[kWeatherTypes] = {
    "WeatherType_None",       "WeatherType_Rain_Drizzle", "WeatherType_Rain_Shower",  "WeatherType_Rain_Heavy",
    "WeatherType_Snow_Light", "WeatherType_Snow_Shower",  "WeatherType_Snow_Blizzard"};
// The length of "WeatherType_", skipped so that lookups use the short name.
constexpr size_t kPrefixLength = 12;
constexpr float kChangeInterval = 30.0f;

// Set by the first Weather_Create and cleared when that weather is destroyed. Remaining weathers
// are not promoted: they keep their type until a newly created one takes the role.
Weather* g_master;

// Out-of-range indices, including the -1 of a weather that has not started, give null, so callers
// need only one check.
WeatherType* TypeOf(const Weather* w, int32_t type)
{
    return type >= 0 && type < static_cast<int32_t>(kWeatherTypes) ? w->types[type] : nullptr;
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends when either string does; they are equal only if both ended together, so "Rain"
    // does not match "Rain_Heavy".
    return *a == *b;
}

float FadeLength()
{
    return Math_RandomRange(20.0f, 60.0f);
}

// Drops of the type born until the live count reaches the target.
void Spawn(Weather* w, Node* camera, WeatherType* type, int32_t target)
{
    // About half of the tries are skipped, which spreads the births over several updates instead
    // of filling up in one. The live count covers drops of all types, so during a fade both types
    // share one pool.
    for (uint32_t i = 0; i < kWeatherDrops; ++i)
    {
        if (w->liveDrops >= kWeatherDrops || static_cast<int32_t>(w->liveDrops) >= target)
            return;
        if (GameRandom_Next() % 2 == 0)
            Weather_SpawnDrop(w, camera, type);
    }
}

// With a pool of 1000 drops, a birthFactor of 0.5 and a weight of 0.25, the target is 500 × 0.25 =
// 125.
int32_t Target(const WeatherType* type, float weight)
{
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(type->birthFactor * kWeatherDrops)) * weight);
}

void SetAmbience(WeatherType* type, float volume)
{
    if (type->ambienceInstance)
        Sound_SetVolume(type->ambienceInstance, volume);
}

void UpdateWind(Weather* w, WeatherType* t, float dt)
{
    // The wind moves a fraction of the way to its target on each update. A windSpeedChange of 4
    // and a dt of 0.05 give a step of 0.02, and a new target every 2 to 4 seconds. The wind itself
    // belongs to the weather, so it carries over smoothly when the type changes.
    const float step = t->windSpeedChange * dt * 0.1f;
    w->wind = {Math_Lerp(w->wind.x, t->windTarget.x, step), Math_Lerp(w->wind.y, t->windTarget.y, step),
               Math_Lerp(w->wind.z, t->windTarget.z, step)};
    t->windTimer -= dt;
    if (t->windTimer >= 0.0f)
        return;
    t->windTimer = Math_RandomRange(0.5f * t->windSpeedChange, t->windSpeedChange);
    Vector3d d;
    Math_RandomVector(&d);
    Vec3_Normalize(&d);
    // The direction has unit length, so no component exceeds its own extent.
    t->windTarget = {d.x * t->windForceExtents.x, d.y * t->windForceExtents.y, d.z * t->windForceExtents.z};
}

void UpdateLightning(WeatherType* t, float dt)
{
    t->lightningTimer -= dt;
    if (t->lightningTimer <= 0.0f)
    {
        t->lightningTimer = Math_RandomRange(0.1f, 5.1f);
        // Only about half of the timer's runs bring a flash, which makes the gaps less regular.
        if (GameRandom_Next() % 2 == 0)
            t->flash = 1.0f;
    }
    if (t->flash <= 0.0f)
        return;
    // Exactly 1 occurs only in the update that started the flash, because the line below lowers it
    // at once. The thunder therefore plays once per flash, which then dies away in 0.2 seconds.
    if (t->flash == 1.0f && t->lightningSoundCount)
    {
        Sound* thunder = t->lightningSounds[GameRandom_Next() % static_cast<int32_t>(t->lightningSoundCount)];
        Sound_SetVolume(thunder, 0.7f);
        Sound_Play(thunder, nullptr);
    }
    t->flash = std::max(t->flash - 5.0f * dt, 0.0f);
}

void FollowOrChange(Weather* w, float dt)
{
    if (w == g_master)
    {
        // The timer stands still during a fade, so the interval counts from the end of one change.
        if (w->previous != w->current)
            return;
        w->changeTimer -= dt;
        if (w->changeTimer > 0.0f)
            return;
        w->changeTimer = kChangeInterval;
        // Roughly one interval in five brings a new pick.
        if (GameRandom_Next() % 5 == 0)
            Weather_SetType(w, Weather_PickRandomType(w), FadeLength());
        return;
    }
    // The master's remaining time is passed on so that both fades end at about the same moment. If
    // this weather is still fading, the request is not taken up and is made again on later
    // updates, as the types still differ.
    if (g_master && g_master->current != w->current)
        Weather_SetType(w, g_master->current, g_master->fadeRemaining);
}

void DrawOverlay(const WeatherType* t, float weight)
{
    if (!t || !t->overlay)
        return;
    const float* c = t->overlayColour;
    Sprite_SetBlendMode(t->overlay, t->overlayBlend);
    // Alpha blending fades through alpha alone. In the other modes the weight scales the colour
    // instead: at weight 0.5 a full white becomes 127.5 per channel with its alpha unchanged.
    if (t->overlayBlend == kSpriteBlendAlpha)
        Sprite_SetColour(t->overlay, c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f, c[3] * 255.0f * weight);
    else
        Sprite_SetColour(t->overlay, c[0] * weight * 255.0f, c[1] * weight * 255.0f, c[2] * weight * 255.0f,
                         c[3] * 255.0f);
    Sprite_Render(t->overlay, 0, nullptr, 0);
}
} // namespace

Weather* Weather_Create()
{
    auto* w = static_cast<Weather*>(Mem_Calloc(sizeof(Weather), 16));
    if (!w)
        return nullptr;
    for (uint32_t i = 0; i < kWeatherTypes; ++i)
        std::snprintf(w->names[i], kWeatherNameSize, "%s", kTypeNames[i]);
    w->lines = LineBatch_Create(kWeatherDrops * 3, 1);
    // A missing file is no failure: the types stay null from the zeroed memory and the weather
    // simply shows nothing.
    if (ConfigEntry* config = Config_Load("Configs\\Weather.cfg"))
    {
        Weather_ReadTypes(w, config);
        Config_Release(config);
    }
    // -1 makes the first Weather_Update choose a type, and previous 0 lets that type fade in from
    // the calm one.
    w->current = -1;
    w->previous = 0;
    if (!g_master)
        g_master = w;
    return w;
}

void Weather_Destroy(Weather** weather)
{
    Weather* w = weather ? *weather : nullptr;
    if (!w)
        return;
    // Drops point to their types, so they are freed before the types are.
    for (WeatherDrop& drop : w->drops)
        if (drop.type)
            Weather_FreeDrop(w, &drop);
    Weather_ForgetMist(w);
    for (WeatherType*& type : w->types)
        Weather_FreeType(&type);
    QuadBatch_ReleaseTexture(&w->mistTexture);
    LineBatch_Destroy(w->lines);
    if (g_master == w)
        g_master = nullptr;
    Mem_Free(w);
    *weather = nullptr;
}

Weather* Weather_GetMaster()
{
    return g_master;
}

// Takes the name without its prefix and in any case: "rain_heavy" gives 3.
int32_t Weather_FindType(const Weather* w, const char* name)
{
    if (!w || !name)
        return -1;
    for (uint32_t i = 0; i < kWeatherTypes; ++i)
        if (EqualNoCase(w->names[i] + kPrefixLength, name))
            return static_cast<int32_t>(i);
    return -1;
}

// The flag matters only when a type is picked. Disabling the current type does not end it, and
// Weather_SetType still accepts a disabled one.
void Weather_SetTypeEnabled(Weather* w, int32_t type, uint32_t enabled)
{
    if (WeatherType* t = w ? TypeOf(w, type) : nullptr)
        t->enabled = enabled;
}

int32_t Weather_GetType(const Weather* w)
{
    return w ? w->current : -1;
}

// The previous type's share, falling from 1 to 0; the current type gets the rest. With a length of
// 40 and 10 remaining, the old type has 0.25 and the new one 0.75.
float Weather_FadeWeight(const Weather* w)
{
    if (w->previous == w->current || w->fadeLength <= 0.0f)
        return 0.0f;
    return std::min(std::max(w->fadeRemaining / w->fadeLength, 0.0f), 1.0f);
}

int32_t Weather_PickRandomType(const Weather* w)
{
    // Calm weather tends to last: about two picks in three keep it before the enabled types are
    // considered.
    if (w->current == 0 && GameRandom_Next() % 3 != 0)
        return 0;
    int32_t enabled[kWeatherTypes];
    int32_t count = 0;
    for (uint32_t i = 0; i < kWeatherTypes; ++i)
        if (w->types[i] && w->types[i]->enabled)
            enabled[count++] = static_cast<int32_t>(i);
    return count ? enabled[GameRandom_Next() % count] : 0;
}

void Weather_SetType(Weather* weather, int32_t type, float seconds)
{
    Weather* w = weather ? weather : g_master;
    if (!w)
        return;
    // Only two types can blend at a time, so a request during a fade drops the new type and just
    // shortens the running fade to at most one second. Callers who need the type must ask again
    // afterwards.
    if (w->previous != w->current)
    {
        w->fadeLength = w->fadeRemaining = std::min(w->fadeRemaining, 1.0f);
        return;
    }
    w->fadeLength = w->fadeRemaining = seconds;
    w->previous = w->current;
    w->current = type;
    WeatherType* t = TypeOf(w, type);
    if (!t)
        return;
    if (t->overlay)
    {
        const float* c = t->overlayColour;
        Sprite_SetColour(t->overlay, c[0] * 255.0f, c[1] * 255.0f, c[2] * 255.0f, c[3] * 255.0f);
        Sprite_SetBlendMode(t->overlay, t->overlayBlend);
    }
    if (t->ambience)
    {
        // Any instance left from an earlier turn of this type is released first, or its handle
        // would be lost when overwritten.
        Sound_Release(&t->ambienceInstance);
        t->ambienceInstance = Sound_PlayInstance(t->ambience, nullptr);
    }
}

void Weather_Update(Weather* w, Node* camera, const Vector3d* reference, float dt)
{
    if (!w)
        return;
    w->dt = dt;
    if (reference)
        w->reference = *reference;
    for (WeatherDrop& drop : w->drops)
        if (drop.type)
            Weather_UpdateDrop(w, &drop);
    // Reached on the first update, even with a dt of 0, so a paused start still has a type.
    if (w->current == -1)
    {
        const WeatherType* none = w->types[0];
        w->current = none && none->enabled ? 0 : Weather_PickRandomType(w);
        w->fadeLength = w->fadeRemaining = FadeLength();
    }
    // With no time passing, fade, births, wind and lightning all stand still, but the mist is
    // still filled for drawing.
    if (dt <= 0.0f)
    {
        Weather_FillMist(w);
        return;
    }
    if (w->previous != w->current)
    {
        w->fadeRemaining -= dt;
        // Making the two equal ends the fade. The old ambience has to be released before that,
        // while previous still names its type.
        if (w->fadeRemaining < 0.0f)
        {
            if (WeatherType* old = TypeOf(w, w->previous))
                Sound_Release(&old->ambienceInstance);
            w->previous = w->current;
        }
    }
    const float f = Weather_FadeWeight(w);
    if (WeatherType* old = w->previous != w->current ? TypeOf(w, w->previous) : nullptr)
    {
        Spawn(w, camera, old, Target(old, f));
        SetAmbience(old, f * 0.5f);
    }
    if (WeatherType* now = TypeOf(w, w->current))
    {
        Spawn(w, camera, now, Target(now, 1.0f - f));
        SetAmbience(now, (1.0f - f) * 0.5f);
        UpdateWind(w, now, dt);
        UpdateLightning(now, dt);
    }
    // Comes after the shares were applied, so a change begun here first shows in the next update.
    FollowOrChange(w, dt);
    Weather_FillMist(w);
}

void Weather_Render(Weather* w)
{
    if (!w)
        return;
    LineBatch_Flush(w->lines);
    // Emptied after drawing, so each line is drawn once and does not pile up over frames.
    LineBatch_Clear(w->lines);
    const float f = Weather_FadeWeight(w);
    if (w->previous != w->current)
        DrawOverlay(TypeOf(w, w->previous), f);
    const WeatherType* now = TypeOf(w, w->current);
    DrawOverlay(now, 1.0f - f);
    // The flash is a second, additive pass of the same overlay, at up to 0.9 × 255 = 229.5. The
    // blend mode and colour set here do not linger, since DrawOverlay sets both before each draw.
    if (now && now->lightning && now->flash > 0.0f && now->overlay)
    {
        const float c = now->flash * 0.9f * 255.0f;
        Sprite_SetBlendMode(now->overlay, kSpriteBlendAdditive);
        Sprite_SetColour(now->overlay, c, c, c, c);
        Sprite_Render(now->overlay, 0, nullptr, 0);
    }
}
