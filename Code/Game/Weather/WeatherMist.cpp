// The ground mist: long-lived particles drifting round the waypoints, as many
// as the waypoints times the density.
#include "Game/Weather/WeatherInternal.h"

#include "Engine/Base/Pool.h"
#include "Game/Random/GameRandom.h"
#include "Game/Waypoint/Waypoint.h"
#include "Scene/Batch/Particle.h"

#include <algorithm>

namespace
{
// The particle's data is the weather's address, so the weather must outlive the particle or be
// dropped through Weather_ForgetMist first.
uintptr_t MistUpdate(Particle* particle, uintptr_t data)
{
    const auto* w = reinterpret_cast<const Weather*>(data);
    const Vector3d drift = {w->wind.x * 0.025f, 0.0f, w->wind.z * 0.025f};
    Particle_SetAcceleration(particle, &drift);
    return 0;
}

void MistDeath(Particle*, uintptr_t data)
{
    auto* w = reinterpret_cast<Weather*>(data);
    if (w->mistCount)
        --w->mistCount;
    // The filled mark goes only with the last particle, so a later fill starts again with
    // particles of mixed ages.
    if (w->mistCount == 0)
        w->mistFilled = 0;
}

// The two bounds may come in either order; bytes become 0..1.
float Between(uint8_t a, uint8_t b)
{
    return Math_RandomRange(std::min(a, b), std::max(a, b)) / 255.0f;
}

// The pool holds other particles too, so both the callback and the weather's address must match
// before anything is cleared. Returning 0 keeps the walk going to the end.
int ForgetWeather(void* entry, void* data)
{
    auto* p = static_cast<Particle*>(entry);
    if (p->deathCallback == MistDeath && p->deathData == reinterpret_cast<uintptr_t>(data))
    {
        p->deathCallback = nullptr;
        p->updateCallback = nullptr;
        p->flags &= ~(kParticleDeathCallback | kParticleUpdateCallback);
    }
    return 0;
}
} // namespace

Particle* Weather_SpawnMist(Weather* w)
{
    const uint32_t count = Waypoint_GetCount();
    if (!w->mistTexture || count == 0)
        return nullptr;
    Waypoint* waypoint = Waypoint_GetFirst();
    // The unsigned cast keeps the remainder within 0 to count - 1, even for a negative random
    // number.
    const uint32_t steps = static_cast<uint32_t>(GameRandom_Next()) % count;
    for (uint32_t i = 0; i < steps && waypoint; ++i)
        waypoint = Waypoint_GetNext(waypoint);
    if (!waypoint)
        return nullptr;
    const Vector3d* at = Waypoint_GetPosition(waypoint);
    const Vector3d position = {at->x + Math_RandomRange(-5.0f, 5.0f), at->y + Math_RandomRange(2.0f, 3.0f),
                               at->z + Math_RandomRange(-5.0f, 5.0f)};
    Vector3d velocity;
    Math_RandomVector(&velocity);
    // Keeps the mist from sinking: after the doubling below, a y of -1 becomes 0 and a y of 1
    // becomes 0.2.
    velocity.y = velocity.y * 0.05f + 0.05f;
    Vec3_Scale(&velocity, &velocity, 2.0f);
    const float s = Math_RandomRange(1.0f, 1.25f);
    const float size[2] = {s, s};
    // The two colours are the ends of a range, and each channel is picked on its own between them.
    const uint8_t(&a)[4] = w->mistColours[0];
    const uint8_t(&b)[4] = w->mistColours[1];
    Particle* p = Particle_Create(nullptr, w->mistTexture, &position, &velocity, size, Between(a[0], b[0]),
                                  Between(a[1], b[1]), Between(a[2], b[2]), Between(a[3], b[3]),
                                  Math_RandomRange(15.0f, 30.0f));
    if (!p)
        return nullptr;
    Particle_SetSpin(p, Math_RandomSigned() * 32.0f);
    Particle_SetGrowth(p, Math_RandomRange(1.25f, 2.0f));
    Particle_SetUpdateCallback(p, MistUpdate, reinterpret_cast<uintptr_t>(w));
    Particle_SetDeathCallback(p, MistDeath, reinterpret_cast<uintptr_t>(w));
    return p;
}

void Weather_FillMist(Weather* w)
{
    if (!w->mistTexture)
        return;
    // Never more than the particle pool could hold.
    const float wanted = static_cast<float>(Waypoint_GetCount()) * w->mistDensity;
    // Limited while still a float, because converting a value too large for the integer is
    // undefined. Twenty waypoints at a density of 4 want 80 particles; a product under 1 wants
    // none.
    const uint32_t target = static_cast<uint32_t>(std::min(wanted, static_cast<float>(kParticleCapacity)));
    if (target < 1)
        return;
    // The attempts are limited as well as the count, so one call makes at most target tries.
    for (uint32_t attempt = 0; attempt < target && w->mistCount < target; ++attempt)
    {
        Particle* p = Weather_SpawnMist(w);
        // During the first fill each particle is moved on by 10 to 90 percent of its life, so the
        // mist is there at once and does not die all together. Later replacements start from the
        // beginning.
        if (p && !w->mistFilled)
            Particle_Advance(p, Math_RandomRange(0.1f, 0.9f) * Particle_GetLifetime(p));
        ++w->mistCount;
        if (w->mistCount >= target)
            w->mistFilled = 1;
    }
}

void Weather_ForgetMist(Weather* w)
{
    if (Pool* pool = Particle_GetPool())
        Pool_ForEach(pool, ForgetWeather, w);
}
