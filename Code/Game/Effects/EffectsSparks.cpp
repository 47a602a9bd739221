/*
 * Turns a hit into short-lived particles and line streaks, and a collected pickup into a ring of
 * particles. Streaks sit in a fixed table in the effects record, where a timer of exactly 0 marks
 * a free entry. The spark burst and the update callback of every flying spark add entries, the
 * streak update fades them and lays them into the line batch, and the render call flushes that
 * batch. Within a frame the streak update therefore has to come before the render.
 */
#include "Game/Effects/EffectsInternal.h"

#include "Game/Random/GameRandom.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr uint32_t kSparkTries = 12;
constexpr int32_t kSparkChance = 4; // one in this many tries
constexpr float kSparkGravity = -49.05f;
constexpr float kStreakFade = 0.1f; // a streak's full-brightness time

// Joins the spark's present position to its previous one, so the trail is a chain of short
// segments that each fade on their own.
uintptr_t SparkUpdate(Particle* particle, uintptr_t)
{
    Vector3d now, before;
    Particle_GetPosition(particle, &now);
    Particle_GetPreviousPosition(particle, &before);
    Effects_AddStreak(kStreakFade, 0.35f, &now, &before);
    return 0;
}

// Turns a falling spark upwards with a quarter of its speed: -8 becomes 2. A spark already rising
// is left alone, so a repeated call cannot send it down again.
uintptr_t SparkBounce(Particle* particle, Vector3d, uintptr_t)
{
    Vector3d velocity;
    Particle_GetVelocity(particle, &velocity);
    if (velocity.y < 0.0f)
    {
        velocity.y *= -0.25f;
        Particle_SetVelocity(particle, &velocity);
        Particle_SetColourFade(particle, 1);
    }
    return 0;
}

void SpawnSpark(BatchTexture* texture, float groundHeight, const Vector3d* hit)
{
    Vector3d d;
    Math_RandomVector(&d);
    Vector3d velocity;
    Vec3_Scale(&velocity, &d, 5.0f + 5.0f * Math_RandomSigned());
    // The absolute value keeps a spark from starting downwards: a y of -4 becomes 6.
    velocity.y = std::fabs(1.5f * velocity.y);
    const float s = Math_RandomRange(0.05f, 0.1f);
    const Vector3d start = {hit->x, hit->y + s, hit->z};
    const float b = Math_RandomRange(0.9f, 1.0f);
    const float size[2] = {s, s};
    if (Particle* spark = Particle_Create(nullptr, texture, &start, &velocity, size, b, 0.9f * b, 0.6f * b, b,
                                          0.6f + 0.1f * Math_RandomSigned()))
    {
        const Vector3d gravity = {0.0f, kSparkGravity, 0.0f};
        Particle_SetAcceleration(spark, &gravity);
        Particle_SetGrowth(spark, 0.6f + 0.1f * Math_RandomSigned());
        Particle_SetBatched(spark, 1);
        Particle_SetRotation(spark, 360.0f * Math_RandomSigned());
        Particle_SetSpin(spark, 360.0f * Math_RandomSigned());
        Particle_SetUpdateCallback(spark, SparkUpdate, 0);
        Particle_SetGroundCallback(spark, groundHeight + s / 2.0f, SparkBounce, 0);
    }

    Vector3d jitter;
    Math_RandomVector(&jitter);
    Vector3d flashAt;
    Vec3_Scale(&jitter, &jitter, 0.5f * 0.2f);
    Vec3_Add(&flashAt, hit, &jitter);
    const float f = Math_RandomRange(0.9f, 0.95f);
    const float flashSize[2] = {0.2f, 0.2f};
    const Vector3d still = {};
    if (Particle* flash = Particle_Create(nullptr, texture, &flashAt, &still, flashSize, f, 0.9f * f, 0.6f * f, f, 0.15f))
    {
        Particle_SetBatched(flash, 1);
        Particle_SetGrowth(flash, 1.5f);
        Particle_SetColourFade(flash, 1);
    }

    // Both ends lie along d, the direction before y was made positive. The ranges do not overlap,
    // so the end is always farther out than the start.
    Vector3d start2, end2, step;
    Vec3_Add(&start2, hit, Vec3_Scale(&step, &d, Math_RandomRange(0.0f, 0.15f)));
    Vec3_Add(&end2, hit, Vec3_Scale(&step, &d, Math_RandomRange(0.25f, 0.5f)));
    Effects_AddStreak(0.15f, Math_RandomRange(0.2f, 0.5f), &start2, &end2);
}
} // namespace

void Effects_SpawnPickupBurst(const Vector3d* position, float red, float green, float blue, float alpha)
{
    EffectsData* e = Effects_Record();
    if (!e || !position)
        return;
    const float size[2] = {2.0f, 2.0f};
    const Vector3d fall = {0.0f, -40.0f, 0.0f};
    for (const Vector3d& d : e->ring)
    {
        Vector3d at, velocity;
        Vec3_Add(&at, position, &d);
        Vec3_Scale(&velocity, &d, 5.0f);
        // Overwrites y instead of adding to it, so each particle rises at 20. Against the pull of
        // -40 it peaks after 20 / 40 = 0.5 seconds and is back at its start height after 1.
        velocity.y = 20.0f;
        Particle* p = Particle_Create(nullptr, e->sprites[kEffectTokenEffect], &at, &velocity, size, red, green, blue,
                                      alpha, 1.0f);
        if (!p)
            continue;
        Particle_SetAcceleration(p, &fall);
        Particle_SetRotation(p, Math_RandomSigned() * 360.0f + 360.0f);
        Particle_SetFadeFlags(p, 1, 0);
        Particle_SetBatched(p, 1);
    }
}

void Effects_SpawnSparks(GameObject* vehicle, const Vector3d* position)
{
    BatchTexture* texture = Effects_GetSparkEffect();
    if (!texture || !position)
        return;
    // Only y is used later. Without a vehicle the sparks bounce at the height of the hit itself.
    Vector3d ground = *position;
    if (vehicle && Vehicle_IsVehicle(vehicle))
        Vehicle_GetLiquidPoint(vehicle, &ground);
    for (uint32_t i = 0; i < kSparkTries; ++i)
        if (GameRandom_Below(kSparkChance) == 0)
            SpawnSpark(texture, ground.y, position);
}

// The timer must be above 0: with 0 the entry stays free, and a negative one would never be
// counted down.
uint32_t Effects_AddStreak(float timer, float brightness, const Vector3d* start, const Vector3d* end)
{
    EffectsData* e = Effects_Record();
    if (!e)
        return 0;
    for (EffectStreak& streak : e->streaks)
    {
        if (streak.timer != 0.0f)
            continue;
        streak = {timer, brightness, *start, *end};
        return 1;
    }
    return 0;
}

uint32_t Effects_GetStreakCount()
{
    EffectsData* e = Effects_Record();
    if (!e)
        return 0;
    return static_cast<uint32_t>(
        std::count_if(std::begin(e->streaks), std::end(e->streaks), [](const EffectStreak& s) { return s.timer > 0.0f; }));
}

void Effects_UpdateStreaks(float dt)
{
    EffectsData* e = Effects_Record();
    if (!e)
        return;
    for (EffectStreak& streak : e->streaks)
    {
        if (streak.timer <= 0.0f)
            continue;
        // Brightness 0.5 with 0.15 left gives 0.5 * 0.15 / 0.1 = 0.75; with 0.05 left it gives
        // 0.25. The cap keeps the colours within 255.
        const float c = std::min(streak.brightness * streak.timer / kStreakFade, 1.0f);
        const float lit[4] = {255.0f * c, 230.0f * c, 180.0f * c, 200.0f};
        const float dark[4] = {lit[0], lit[1], lit[2], 0.0f};
        LineBatch_Add(e->streakBatch, &streak.start, &streak.end, lit, dark, kLineDepthTested);
        // Counted down after the line is laid, so even a long frame shows a new streak once. The
        // clamp to exactly 0 frees the entry, since adding tests for equality.
        streak.timer = std::max(streak.timer - dt, 0.0f);
    }
}

void Effects_RenderStreaks()
{
    LineBatch* batch = Effects_GetStreakBatch();
    if (!batch)
        return;
    LineBatch_SetEnabled(batch, 1);
    LineBatch_Flush(batch);
    LineBatch_SetEnabled(batch, 0);
}

void Effects_UpdateVehicleLights()
{
    const uint32_t count = RaceLinks_RacerCount();
    for (uint32_t slot = 0; slot < count; ++slot)
        if (GameObject* vehicle = RaceLinks_RacerVehicle(slot))
            Vehicle_UpdateLights(vehicle);
}
