// Exhaust flames and smoke, damage smoke, wheel puffs and the lights.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Pool.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Effects/Effects.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <climits>

namespace
{
// Decides from the vehicle's state which particles and light sprites to show and where. Vehicle
// particles pass through Vehicle_SpawnCountedParticle, which counts the living ones in the vehicle
// and attaches a callback that counts them down again. That callback holds the address of a
// counter, so Vehicle_ForgetEffectParticles must run before the vehicle's memory goes away. Wheel
// effects take two steps: Vehicle_UpdateWheelEffectTimes sets short timers for each side, then
// WheelPuffs spends them. The control pass supplies the throttle, handbrake, braking and reverse
// values read here.
constexpr float kWheelEffectSpeed = 2.0f;
constexpr float kFastSpeed = 5.0f;
constexpr uint32_t kDefaultDustChance = 15;
constexpr uint32_t kDefaultSkidChance = 7;

float R()
{
    return Math_RandomSigned();
}

// 1 in n; a chance of 0 never comes up.
bool OneIn(uint32_t n)
{
    // The count is limited before the cast, because a value above INT32_MAX would turn negative.
    return n > 0 && GameRandom_Below(static_cast<int32_t>(std::min<uint32_t>(n, INT32_MAX))) == 0;
}

// The human's own driving view: the race camera on view slot 1, not looking back.
bool InDriverView(const Vehicle* v)
{
    RaceCamera* camera = v->player ? RaceLinks_PlayerCamera(v->player) : nullptr;
    return camera && RaceCamera_GetSlot(camera) == 1 && RaceCamera_GetMode(camera) != kRaceCameraRearView;
}

Vector3d BaseVelocity(KhRigidBody* body)
{
    Vector3d velocity = {};
    if (body)
        KhRigidBody_GetLinearVelocity(body, &velocity);
    // Particles inherit half of the body's velocity, so they trail behind a moving vehicle.
    // Without a body the result is zero.
    Vec3_Scale(&velocity, &velocity, 0.5f);
    return velocity;
}

Vector3d WorldPoint(Node* node, const Vector3d* local)
{
    Matrix world;
    Node_GetWorldMatrix(node, &world);
    Vector3d out;
    Matrix_TransformPoint(&out, local, &world);
    return out;
}

Particle* Counted(Vehicle* v, uint32_t counter, BatchTexture* texture, const Vector3d& at, const Vector3d& velocity,
                  float size, float red, float green, float blue, float alpha, float life)
{
    const float sizes[2] = {size, size};
    // Returns null once the counter has reached its limit; Finish accepts that, so callers pass
    // the result straight on.
    return Vehicle_SpawnCountedParticle(nullptr, texture, &at, &velocity, sizes, red, green, blue, alpha, life,
                                        kVehicleEffectLimit, &v->effectParticleCounts[counter]);
}

void Finish(Particle* p, float growth, float rotation, int fade, int secondFade)
{
    if (!p)
        return;
    // A negative fade selects the colour fade, and secondFade is then ignored.
    if (fade < 0)
        Particle_SetColourFade(p, 1);
    else
        Particle_SetFadeFlags(p, fade, secondFade);
    Particle_SetGrowth(p, growth);
    Particle_SetBatched(p, 1);
    Particle_SetRotation(p, rotation);
}

void DamageSmoke(GameObject* object, Vehicle* v)
{
    const bool crashed = IsWrecked(v);
    // The value falls as the vehicle suffers: smoke starts below 50 and the heavy kind below 10. A
    // wreck counts as both whatever its value.
    const bool light = v->damage < 50.0f || crashed;
    const bool heavy = v->damage < 10.0f || crashed;
    if (!light)
        return;
    BatchTexture* smoke = Effects_GetDamageSmoke();
    BatchTexture* flare = Effects_GetVehicleFlare();
    KhVehicle* physics = v->khVehicle;
    const uint32_t count = KhVehicle_GetEngineCount(physics);
    const Vector3d base = BaseVelocity(object->body);
    // Scaling by 0 moves each engine position to the object's own origin, so a wreck smokes from
    // its centre.
    const float origin = crashed ? 0.0f : 1.0f;
    auto nullAt = [&](uint32_t i) {
        Vector3d local;
        Vec3_Scale(&local, KhVehicle_GetEnginePosition(physics, i), origin);
        return WorldPoint(object->node, &local);
    };
    if (smoke && OneIn(8))
    {
        // The tint brightens as the value falls: 40 gives 0.6 and 10 gives 0.9, with blue held a
        // little lower for a warm tone.
        const float s = 1.0f - v->damage / 100.0f;
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3d velocity = {base.x + R(), base.y + 3.0f * (R() + 1.0f) + 2.0f, base.z + R()};
            Finish(Counted(v, kVehicleEffectLightSmoke, smoke, nullAt(i), velocity, 0.75f, s, s, 0.8f * s, 1.0f,
                           Math_RandomRange(0.35f, 0.85f)),
                   Math_RandomRange(2.0f, 4.0f), R() * 80.0f, -1, 0);
        }
    }
    if (!heavy)
        return;
    // Unlike the light smoke this has no random gate, so one puff is tried for each engine on each
    // pass and the particle limit is what holds the number down.
    for (uint32_t i = 0; smoke && i < count; ++i)
    {
        Vector3d at = nullAt(i);
        at.x += R();
        at.z += R();
        const Vector3d velocity = {base.x + R(), base.y + 3.0f * (R() + 1.0f) + 1.0f, base.z + R()};
        Finish(Counted(v, kVehicleEffectHeavySmoke, smoke, at, velocity, 0.75f, 1.0f, 1.0f, 0.8f, 1.0f,
                       Math_RandomRange(0.45f, 0.95f)),
               Math_RandomRange(4.0f, 8.0f), R() * 80.0f, -1, 0);
    }
    // A wreck tries these puffs on each pass, other vehicles on about half of them.
    if (!flare || !(OneIn(2) || crashed))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Vector3d at = nullAt(i);
        at.x += 0.5f * R();
        at.z += 0.5f * R();
        Vector3d velocity = {base.x + 0.5f * R(), base.y + R() + 3.0f, base.z + 0.5f * R()};
        float life = Math_RandomRange(0.25f, 0.5f);
        // A wreck's puffs rise faster, last longer and spread wider.
        if (crashed)
        {
            velocity.y += Math_RandomRange(0.1f, 0.5f);
            life += Math_RandomRange(0.1f, 0.25f);
            at.x += Math_RandomRange(-0.75f, 0.75f);
            at.z += Math_RandomRange(-0.75f, 0.75f);
        }
        Finish(Counted(v, kVehicleEffectDarkPuffs, flare, at, velocity, 0.75f, 0.35f, 0.35f, 0.35f, 1.0f, life),
               1.0f + 0.1f * R(), R() * 140.0f, -1, 0);
    }
}

// What the ground under the vehicle throws up. Both chances are read as one in that many, with 0
// for never, and a nonzero extraPuffs adds a puff on each pass.
struct GroundEffect
{
    BatchTexture* texture;
    uint32_t dustChance;
    uint32_t skidChance;
    uint32_t extraPuffs;
};

GroundEffect GroundEffectOf(const Vehicle* v)
{
    const VehicleRaceHooks& hooks = VehicleHooks();
    BatchTexture* texture =
        v->groundObject && hooks.groundEffectTexture ? hooks.groundEffectTexture(v->groundObject) : nullptr;
    // Ground without a texture of its own gets the common smoke and the default chances.
    if (!texture)
        return {Effects_GetVehicleSmoke(), kDefaultDustChance, kDefaultSkidChance, 0};
    // The zeros stand if there is no hook for the values; the texture is then set, but no puffs
    // appear.
    GroundEffect ground = {texture, 0, 0, 0};
    if (hooks.groundEffectValues)
        hooks.groundEffectValues(v->groundObject, &ground.dustChance, &ground.skidChance, &ground.extraPuffs);
    return ground;
}

void WheelPuffs(Vehicle* v, float dt)
{
    const GroundEffect ground = GroundEffectOf(v);
    const float speed = v->speed;
    for (uint32_t wheel = 0; wheel < kVehicleWheelSlots; ++wheel)
    {
        // A wheel off the ground makes no puffs and does not run down its side's timers.
        if (v->wheelContact[wheel] != 1)
            continue;
        // Even slots share the timers of side 0 and odd slots those of side 1. Each touching wheel
        // takes off dt, so two wheels on one side use up a timer twice as fast.
        const uint32_t side = wheel % 2;
        Vector3d contact;
        KhVehicle_GetWheelContactPoint(v->khVehicle, wheel, &contact);
        if (v->wheelDustTime[side] > 0.0f)
        {
            v->wheelDustTime[side] -= dt;
            if (OneIn(ground.dustChance))
            {
                // Above a speed of 5 the dust rises at up to 0.5 instead of a steady 0.25.
                const float u = speed > kFastSpeed ? Math_RandomRange(0.0f, 0.25f) : 0.0f;
                Finish(Counted(v, kVehicleEffectWheelDust, ground.texture, contact, {0.0f, 0.25f + u, 0.0f}, 1.0f,
                               1.0f, 1.0f, 1.0f, Math_RandomRange(0.35f, 0.65f), 0.25f + 0.1f * R()),
                       Math_RandomRange(2.5f, 5.0f), R() * 40.0f, 1, 0);
            }
        }
        if (v->wheelSkidTime[side] > 0.0f)
        {
            v->wheelSkidTime[side] -= dt;
            if (OneIn(ground.skidChance))
            {
                const float u = speed > kFastSpeed ? Math_RandomRange(0.0f, 0.5f) : 0.0f;
                // Skid puffs start 0.25 above the contact point, whereas dust starts right on it.
                const Vector3d raised = {contact.x, contact.y + 0.25f, contact.z};
                Finish(Counted(v, kVehicleEffectSkidPuffs, ground.texture, raised, {0.0f, 0.25f + u, 0.0f}, 1.0f, 1.0f,
                               1.0f, 1.0f, Math_RandomRange(0.35f, 0.75f), 0.5f + 0.25f * R()),
                       Math_RandomRange(3.0f, 10.0f), R() * 140.0f, 1, 1);
            }
        }
        // No timer or chance applies here; contact with such ground is enough.
        if (ground.extraPuffs)
            Finish(Counted(v, kVehicleEffectExtraPuffs, ground.texture, contact, {0.0f, 1.5f, 0.0f}, 1.5f, 1.0f, 1.0f,
                           1.0f, Math_RandomRange(0.35f, 0.65f), 0.35f + 0.1f * R()),
                   Math_RandomRange(1.0f, 10.0f), R() * 40.0f, 1, 0);
    }
}

void DrawLights(GameObject* object, uint32_t (*count)(const KhVehicle*),
                const Vector3d* (*position)(const KhVehicle*, uint32_t), BatchTexture* texture, const uint8_t colour[4])
{
    const KhVehicle* physics = VehicleOf(object)->khVehicle;
    // With no texture the count is 0, so nothing is drawn and the physics vehicle is not asked.
    const uint32_t n = texture ? count(physics) : 0;
    const float size[2] = {3.0f, 3.0f};
    for (uint32_t i = 0; i < n; ++i)
    {
        Vector3d at;
        Node_TransformBetween(object->node, Objects_GetRootNode(), &at, position(physics, i));
        QuadBatch_SetWrap(1);
        QuadBatch_AddBillboard(nullptr, texture, &at, colour, 0.0f, size);
    }
}

int ForgetCounters(void* entry, void* data)
{
    auto* p = static_cast<Particle*>(entry);
    const auto* v = static_cast<const Vehicle*>(data);
    const auto first = reinterpret_cast<uintptr_t>(&v->effectParticleCounts[0]);
    const auto last = reinterpret_cast<uintptr_t>(&v->effectParticleCounts[kVehicleEffectCounters - 1]);
    // A particle belongs to this vehicle if its callback data is an address inside the vehicle's
    // counter array. The callback is compared first because other callbacks may keep a different
    // kind of value there.
    if (p->deathCallback == Vehicle_OnCountedParticleFreed && p->deathData >= first && p->deathData <= last)
        p->deathCallback = nullptr;
    // The particle itself lives on and fades as usual; it just no longer reports its end.
    return 0;
}
} // namespace

Particle* Vehicle_SpawnCountedParticle(Node* node, BatchTexture* texture, const Vector3d* position,
                                       const Vector3d* velocity, const float size[2], float red, float green,
                                       float blue, float alpha, float life, int32_t limit, int32_t* counter)
{
    if (!counter)
        return nullptr;
    // With two or more views the limit drops to a fifth, so 50 becomes 10. The division is whole,
    // so a limit below 5 allows none.
    const int32_t cap = RaceLinks_ViewCount() >= 2 ? limit / 5 : limit;
    if (*counter >= cap)
        return nullptr;
    Particle* p = Particle_Create(node, texture, position, velocity, size, red, green, blue, alpha, life);
    if (!p)
        return nullptr;
    // Counted only once the particle exists; a failed creation would otherwise use up a place that
    // no callback gives back.
    ++*counter;
    Particle_SetDeathCallback(p, Vehicle_OnCountedParticleFreed, reinterpret_cast<uintptr_t>(counter));
    return p;
}

void Vehicle_OnCountedParticleFreed(Particle*, uintptr_t counter)
{
    auto* count = reinterpret_cast<int32_t*>(counter);
    // The test keeps the count from going below zero if it was reset while particles were still
    // alive.
    if (count && *count > 0)
        --*count;
}

void Vehicle_ForgetEffectParticles(GameObject* object)
{
    // The counts themselves are not lowered, so a vehicle that stays in use would keep the places
    // of the forgotten particles taken.
    if (Pool* pool = Particle_GetPool())
        Pool_ForEach(pool, ForgetCounters, VehicleOf(object));
}

int32_t Vehicle_GetEffectParticleCount(GameObject* object, uint32_t counter)
{
    // An index outside the array reads as 0.
    return counter < kVehicleEffectCounters ? VehicleOf(object)->effectParticleCounts[counter] : 0;
}

void Vehicle_EmitExhaustSmoke(Node* node, KhRigidBody* body, KhVehicle* physics, int32_t counters[2])
{
    if (!node || !physics || !counters)
        return;
    const uint32_t count = KhVehicle_GetExhaustCount(physics);
    const Vector3d base = BaseVelocity(body);
    const float sizes[2] = {1.0f, 1.0f};
    if (BatchTexture* flare = Effects_GetVehicleFlare())
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3d at = WorldPoint(node, KhVehicle_GetExhaustPosition(physics, i));
            // The upward speed is about 5 whatever the vehicle's own vertical motion; just the
            // sideways parts follow it.
            const Vector3d velocity = {base.x + R(), 5.0f + R(), base.z + R()};
            const float s = 0.3f + R() / 10.0f;
            const float size[2] = {s, s};
            // Flames use the second counter and smoke the first, so one kind cannot use up the
            // other's places.
            Particle* p = Vehicle_SpawnCountedParticle(nullptr, flare, &at, &velocity, size, 1.0f, 1.0f, 1.0f, 0.7f,
                                                       0.5f, kVehicleEffectLimit, &counters[1]);
            Finish(p, 2.0f, R() * 360.0f, -1, 0);
        }
    }
    BatchTexture* smoke = Effects_GetVehicleSmoke2();
    for (uint32_t i = 0; smoke && i < count; ++i)
    {
        // Each exhaust has a one in three chance of smoke on a pass, while the flames above are
        // tried on each pass.
        if (GameRandom_Below(3) != 0)
            continue;
        const Vector3d at = WorldPoint(node, KhVehicle_GetExhaustPosition(physics, i));
        const Vector3d velocity = {base.x + R(), base.y + R(), base.z + R()};
        Particle* p = Vehicle_SpawnCountedParticle(nullptr, smoke, &at, &velocity, sizes, 1.0f, 1.0f, 1.0f, 0.9f, 1.0f,
                                                   kVehicleEffectLimit, &counters[0]);
        Finish(p, 5.0f + R(), R() * 40.0f, -1, 0);
    }
}

void Vehicle_UpdateWheelEffects(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    const bool driverView = InDriverView(v);
    // The exhaust effect needs running turbo and is left out where the human's own camera would
    // sit in it.
    if (v->turboTime > 0.0f && (object->flags & kObjectShadow) && (v->driveState != kVehicleHuman || !driverView))
        Vehicle_EmitExhaustSmoke(object->node, object->body, v->khVehicle,
                                 &v->effectParticleCounts[kVehicleEffectExhaustSmoke]);
    if (driverView)
        return;
    // Comes before the speed test, so a standing vehicle or a wreck still smokes.
    DamageSmoke(object, v);
    if (Vehicle_GetSpeed(object) <= kWheelEffectSpeed || IsWrecked(v))
        return;
    // The timers must be refreshed before WheelPuffs reads them: most last a tenth of a second or
    // less and would otherwise show old contact.
    Vehicle_UpdateWheelEffectTimes(object);
    WheelPuffs(v, dt);
}

void Vehicle_UpdateWheelEffectTimes(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const float speed = Vehicle_GetSpeed(object);
    const bool reversing = KhVehicle_IsReversing(v->khVehicle) != 0;
    // Starts at slot 2, so just the later wheels set the timers, which WheelPuffs then applies to
    // the first pair as well.
    for (uint32_t wheel = 2; wheel < kVehicleWheelSlots; ++wheel)
    {
        const uint32_t side = wheel % 2;
        // References into the vehicle, so the assignments below change its timers directly.
        float& dust = v->wheelDustTime[side];
        float& skid = v->wheelSkidTime[side];
        if (v->wheelContact[wheel] != 1)
        {
            dust = skid = 0.0f;
            continue;
        }
        // Pulling away below 40, or backing up below 20, marks a skid. This comes first and the
        // branches below may replace it: with the handbrake on, 0.3 becomes 0.1.
        if ((v->throttle < 0.0f && speed < 40.0f) || (reversing && v->throttle > 0.0f && speed < 20.0f))
            skid = 0.3f;
        if (v->handbrake)
        {
            dust = 0.03f;
            skid = 0.1f;
        }
        else if (!reversing && v->throttle > 0.0f)
        {
            dust = 0.03f;
            skid = 0.0f;
        }
        else if (speed > 0.5f * Vehicle_GetTopSpeed(object) && (v->steer > 0.9f || v->steer < -0.9f))
            dust = skid = 0.03f;
    }
}

void Vehicle_UpdateLights(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (!v->khVehicle)
        return;
    // The headlight sprites are left out in the driver's own view; the tail lights below are drawn
    // in any view.
    if (!InDriverView(v))
    {
        const uint8_t head[4] = {255, 255, 230, 255};
        DrawLights(object, KhVehicle_GetHeadLightCount, KhVehicle_GetHeadLightPosition, Effects_GetHeadLight(), head);
    }
    if (v->braking || v->reverse)
    {
        const uint8_t red[4] = {255, 32, 32, 255};
        const uint8_t white[4] = {255, 255, 255, 255};
        DrawLights(object, KhVehicle_GetTailLightCount, KhVehicle_GetTailLightPosition, Effects_GetTailLight(),
                   v->reverse ? white : red);
    }
}

void Vehicle_ThrowDebris(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (v->debrisSpawned >= static_cast<int32_t>(kVehicleDebris))
        return;
    GameObject* debris = v->debrisObjects[v->debrisSpawned];
    // Advanced before the slot is checked, so an empty slot uses up one call and cannot block the
    // pieces after it.
    ++v->debrisSpawned;
    if (!debris || !VehicleHooks().spawnDebris)
        return;
    Vector3d at, a, spin;
    Object_GetPosition(object, &at, nullptr, nullptr);
    Math_RandomVector(&a);
    // Starts the piece 5 above the vehicle and shifted sideways at random, which keeps it from
    // appearing inside the body.
    at = {at.x + 5.0f * a.x, at.y + 5.0f, at.z + 5.0f * a.z};
    Math_RandomVector(&spin);
    Vec3_Scale(&spin, &spin, 8.0f);
    // These two directions must stay at right angles to each other to describe a valid
    // orientation; the piece starts out pointing straight up.
    const Vector3d forward = {0.0f, 1.0f, 0.0f};
    const Vector3d up = {0.0f, 0.0f, 1.0f};
    VehicleHooks().spawnDebris(debris, &at, &forward, &up, &spin);
}
