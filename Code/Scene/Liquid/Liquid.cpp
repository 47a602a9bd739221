/*
 * Models a liquid surface as a rest depth raised by circular waves that move with one shared
 * clock. Liquid_Init makes the pool, the default liquid and the sampling directions, and comes
 * before the rest. Liquids are then loaded or created, one may be made current, and
 * Liquid_AdvanceTime moves the waves each frame. Liquid_Sample reads the current liquid, or the
 * default when none is chosen, and gets the normal by sampling the surface again close by.
 */
#include "Scene/Liquid/Liquid.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// A longer frame moves the clock by this much only: 0.1 counts as 0.04, so the waves do not jump
// after a stall.
constexpr float kMaxTimeStep = 0.04f;

Pool* g_liquids;
Liquid* g_default;
Liquid* g_current;
float g_time;
// (sine, cosine) of 0, 90 and 180 degrees.
float g_directions[3][2];

Liquid* NewLiquid(float depth, float normalResolution)
{
    Liquid* liquid = static_cast<Liquid*>(Pool_Alloc(g_liquids));
    if (!liquid)
        return nullptr;
    liquid->wavePool = Pool_Create(sizeof(LiquidWave), 4);
    liquid->depth = depth;
    liquid->normalResolution = normalResolution;
    return liquid;
}

int DestroyEntry(void* entry, void*)
{
    Liquid* liquid = static_cast<Liquid*>(entry);
    Liquid_Destroy(&liquid);
    return 0;
}

// The point on the surface of the liquid above x, z.
Vector3d SurfacePoint(const Liquid* liquid, float x, float z)
{
    // Starts at the rest depth; each wave then adds its share to y in place.
    Vector3d point{x, liquid->depth, z};
    for (uint32_t i = 0; i < liquid->waveCount; ++i)
        Liquid_WaveHeight(liquid->waves[i], &point);
    return point;
}

void LoadWaves(Liquid* liquid, const ConfigEntry* config, const char* name)
{
    for (uint32_t i = 0; i < kLiquidMaxWaves; ++i)
    {
        char section[16];
        std::snprintf(section, sizeof section, "Wave%u", i);
        // Numbers may have gaps: a file with Wave0 and Wave2 gives two waves.
        if (!Config_FindEntry(config, Config_Path({"Liquid", name, section})))
            continue;
        float centre[2] = {0.0f, 0.0f};
        // A value the config does not supply stays 0; with range 0 the wave has no limit.
        float speed = 0.0f, amplitude = 0.0f, frequency = 0.0f;
        uint32_t range = 0;
        Config_GetVector2(config, Config_Path({"Liquid", name, section, "Centre"}), centre);
        Config_GetFloat(config, Config_Path({"Liquid", name, section, "Speed"}), &speed);
        Config_GetFloat(config, Config_Path({"Liquid", name, section, "Amplitude"}), &amplitude);
        Config_GetFloat(config, Config_Path({"Liquid", name, section, "Frequency"}), &frequency);
        Config_GetUInt(config, Config_Path({"Liquid", name, section, "Range"}), &range);
        Liquid_AddWave(liquid, centre, speed, amplitude, frequency, range);
    }
}
} // namespace

void Liquid_Init()
{
    g_liquids = Pool_Create(sizeof(Liquid), 4);
    g_default = NewLiquid(0.0f, 0.25f);
    if (g_default)
        g_default->nameHash = Hash_String("default", 0, 1);
    g_current = nullptr;
    g_time = 0.0f;
    // Gives the x and z steps (0, 1), (1, 0) and (0, -1), apart from rounding.
    for (int k = 0; k < 3; ++k)
    {
        const float angle = static_cast<float>(k) * kHalfPi;
        g_directions[k][0] = std::sin(angle);
        g_directions[k][1] = std::cos(angle);
    }
}

void Liquid_Shutdown()
{
    Pool_ForEach(g_liquids, DestroyEntry, nullptr);
    Pool_Release(&g_liquids);
    g_default = nullptr;
    g_current = nullptr;
}

uint32_t Liquid_Load(const char* configPath)
{
    ConfigEntry* config = Config_Load(configPath);
    if (!config)
        return 0;
    uint32_t added = 0;
    // Each child becomes a liquid of its own. Names already in the pool are not looked for, so
    // loading the same config twice adds second records.
    for (ConfigEntry* child = Config_FirstChild(config, "Liquid"); child; child = Config_NextSibling(child))
    {
        Liquid* liquid = Liquid_Create();
        if (!liquid)
            break;
        liquid->nameHash = child->keyHash;
        // The record already holds the default's depth and resolution, which remain where the
        // config gives none.
        Config_GetFloat(config, Config_Path({"Liquid", child->key, "Depth"}), &liquid->depth);
        Config_GetFloat(config, Config_Path({"Liquid", child->key, "NormalResolution"}), &liquid->normalResolution);
        LoadWaves(liquid, config, child->key);
        ++added;
    }
    Config_Release(config);
    return added;
}

Liquid* Liquid_Create()
{
    if (!g_default)
        return nullptr;
    // Copies the default's values as they are now; its waves are not copied, and the new liquid
    // does not become current.
    return NewLiquid(g_default->depth, g_default->normalResolution);
}

LiquidWave* Liquid_AddWave(Liquid* liquid, const float* centre, float speed, float amplitude, float frequency,
                           uint32_t range)
{
    if (!liquid || liquid->waveCount >= kLiquidMaxWaves)
        return nullptr;
    LiquidWave* wave = static_cast<LiquidWave*>(Pool_Alloc(liquid->wavePool));
    if (!wave)
        return nullptr;
    wave->liquid = liquid;
    if (centre)
    {
        wave->centreX = centre[0];
        wave->centreZ = centre[1];
    }
    wave->speed = speed;
    wave->amplitude = amplitude;
    wave->frequency = frequency;
    wave->range = range;
    // The wave belongs to the liquid's own pool and goes when the liquid is destroyed.
    liquid->waves[liquid->waveCount++] = wave;
    return wave;
}

void Liquid_Destroy(Liquid** liquid)
{
    if (!liquid || !*liquid)
        return;
    Liquid* record = *liquid;
    // The shared pointers must not outlive the record. Losing the current liquid falls back to the
    // default; without a default, Liquid_Create gives nothing.
    if (g_current == record)
        g_current = nullptr;
    if (g_default == record)
        g_default = nullptr;
    Pool_FreeAll(record->wavePool, 0);
    Pool_Release(&record->wavePool);
    Pool_Free(g_liquids, record);
    *liquid = nullptr;
}

Liquid* Liquid_Find(const char* name, uint32_t nameHash)
{
    // A name, when given, wins over the hash.
    uint32_t hash = name ? Hash_String(name, 0, 1) : nameHash;
    return static_cast<Liquid*>(Pool_ForEach(g_liquids, Pool_MatchHash, &hash));
}

void Liquid_SetCurrent(Liquid* liquid)
{
    g_current = liquid;
}

Liquid* Liquid_GetCurrent()
{
    return g_current ? g_current : g_default;
}

void Liquid_AdvanceTime(float frameTime)
{
    g_time += std::min(frameTime, kMaxTimeStep);
}

float Liquid_GetTime()
{
    return g_time;
}

void Liquid_WaveHeight(const LiquidWave* wave, Vector3d* point)
{
    const Vector3d centre{wave->centreX, 0.0f, wave->centreZ};
    // The point counts with the height it has gathered so far, so the depth and earlier waves
    // affect the distance.
    const float distance = Vec3_Distance(&centre, point);
    const float range = static_cast<float>(wave->range);
    if (wave->range > 0 && distance >= range)
        return;
    // The sine is moved from -1..1 to 0..1, so a positive amplitude only raises the surface, by at
    // most that amplitude. With positive speed the crests travel away from the centre.
    const float h = (std::sin((distance - wave->speed * g_time) * wave->frequency) + 1.0f) * 0.5f * wave->amplitude;
    // The wave fades evenly to nothing at its range: at distance 5 of 20 three quarters remain, so
    // an h of 1 adds 0.75. Range 0 skips the fade and with it a division by zero.
    point->y += wave->range > 0 ? (1.0f - std::min(distance / range, 1.0f)) * h : h;
}

void Liquid_Sample(float x, float z, float* height, Vector3d* normal)
{
    const Liquid* liquid = Liquid_GetCurrent();
    if (!liquid)
    {
        // After shut-down: flat at 0.
        if (height)
            *height = 0.0f;
        if (normal)
            *normal = g_upAxis;
        return;
    }
    const Vector3d p0 = SurfacePoint(liquid, x, z);
    if (height)
        *height = p0.y;
    // Leaves early when only the height is wanted, which saves three more surface samples.
    if (!normal)
        return;
    const float r = liquid->normalResolution;
    Vector3d edges[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3d q = SurfacePoint(liquid, x + g_directions[k][0] * r, z + g_directions[k][1] * r);
        Vec3_Sub(&edges[k], &p0, &q);
    }
    Vector3d sum{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k)
    {
        Vector3d cross;
        // Neighbouring edges span small faces whose cross products add up to the normal. On flat
        // liquid at resolution 0.25 the first two pairs give y 0.0625 each and the last, being
        // parallel, 0; the sum points straight up.
        Vec3_Cross(&cross, &edges[k], &edges[(k + 1) % 3]);
        Vec3_Add(&sum, &sum, &cross);
    }
    sum.z = -sum.z;
    // A resolution of 0 gives no edges to take a normal from.
    *normal = Vec3_Normalize(&sum) > 0.0f ? sum : g_upAxis;
}
