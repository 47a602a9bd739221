// The vehicle's first reaction to a collision: a hit-mode object's message,
// weapon damage and its scores, then by the kind of collision the weapons
// and pickups touched, grounds overlapped, impacts and their animation.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Data/Progress.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
// Vehicle_Collision takes the other object through fixed steps: first the hit-mode message, then,
// if that object has a body, weapon damage, and last the branch for the collision's kind. Kind,
// event code and impact speed are not parameters but are read through ObjectCollision calls, so
// the code must run while that collision is current. Ground overlaps are merely counted on the
// vehicle; Vehicle_CheckStuck later turns the count into a rescue and clears it.
enum : uint32_t
{
    kKindContact = 1,
    kKindEvent = 2,
    kKindPhantom = 3,
};
constexpr uint32_t kOverlapStarts = 0; // the event code of an overlap's start
constexpr uint32_t kTallyFatalHits = 1;
constexpr uint32_t kTallyWeaponHits = 3;

int32_t Rounded(float value)
{
    // Halves round upward, below zero as well: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int32_t>(std::floor(value + 0.5f));
}

void ActOnHitModeObject(const Vehicle* v, GameObject* other)
{
    VehicleHitMessage message{};
    const auto hit = VehicleHooks().hitModeObjectHit;
    // The hook both decides and fills the message; a false return means there is nothing to act
    // on.
    if (!hit || !hit(other, 0.0f, RaceLinks_PlayerSlot(v->player), 0, &message))
        return;
    // The sum is made in 64 bits and floored at zero before it becomes unsigned again, so a
    // negative value cannot wrap: 3 stars and a value of -5 leave 0.
    if (message.groupHash == Vehicles_GetMessageHash(kVehicleMessagePickup) &&
        message.nameHash == Vehicles_GetMessageHash(kVehicleMessageUnlockToken))
        Progress_SetStars(static_cast<uint32_t>(
            std::max<int64_t>(0, static_cast<int64_t>(Progress_GetStars()) + Rounded(message.values[0]))));
    else if (message.groupHash == Vehicles_GetMessageHash(kVehicleMessageWeatherChange))
    {
        // A weather index from the level's data: only the seven types exist.
        const int32_t type = Rounded(message.values[0]);
        if (type >= 0 && type < 7 && VehicleHooks().setWeather)
            VehicleHooks().setWeather(static_cast<uint32_t>(type), message.values[1]);
    }
}

void AddScore(GameObject* firer, int32_t points)
{
    Vehicle_SetScore(firer, static_cast<float>(Vehicle_GetScore(firer) + points));
}

void TakeWeaponDamage(GameObject* object, Vehicle* v, GameObject* projectile)
{
    // Lives are checked just for a vehicle with a player; one without a player takes damage until
    // it is wrecked.
    if (Projectile_GetHitMessage(projectile) != Vehicles_GetMessageHash(kVehicleMessageDamage) || IsWrecked(v) ||
        (v->player && RaceLinks_PlayerLives(v->player) <= 0))
        return;
    GameObject* firer = Projectile_GetFirer(projectile);
    Vector3d at{};
    if (projectile->node)
        Node_GetWorldPosition(projectile->node, &at);
    // Read before the damage is applied, because the fatal-hit test needs both sides of the
    // change. The value counts down: 20 before and -5 after is a fatal hit as long as -5 is still
    // above kVehicleWrecked.
    const float before = v->damage;
    Vehicle_ApplyDamage(object, &at, -Projectile_GetDataValue(projectile, 0));
    // A vehicle struck by its own projectile takes the damage and the Vehicle_OnHit reaction, but
    // gets no push and earns no score.
    if (firer != object)
    {
        const Vector3d push = {0.0f, Projectile_GetDataValue(projectile, 1), 0.0f};
        KhRigidBody_ApplyImpulseAtPoint(object->body, &push, &at);
        if (Vehicle_IsVehicle(firer))
        {
            Vehicle_SetTally(firer, kTallyWeaponHits, Vehicle_GetTally(firer, kTallyWeaponHits) + 1, 0);
            AddScore(firer, GameData_GetWeaponHitScore());
            // Only the hit that brings it down counts, not hits on the wreck.
            if (before > 0.0f && v->damage <= 0.0f && v->damage > kVehicleWrecked)
            {
                Vehicle_SetTally(firer, kTallyFatalHits, Vehicle_GetTally(firer, kTallyFatalHits) + 1, 0);
                AddScore(firer, GameData_GetWeaponFatalHitScore());
            }
        }
    }
    Vehicle_OnHit(object);
}

void PlayImpactAnim(GameObject* object)
{
    const float s = ObjectCollision_GetImpactSpeed();
    Vector3d p{}, n{}, velocity{};
    Vehicle_GetContact(object, &p, &n);
    KhRigidBody_GetLinearVelocity(object->body, &velocity);
    const float speed = Vec3_Length(&velocity);
    // The upward share of the velocity, from -1 to 1. A vehicle at rest gets 0, which avoids
    // dividing by zero.
    const float rising = speed > 0.0f ? velocity.y / speed : 0.0f;
    // The hardest impact is tested first. With a velocity of (10, 2, 0) rising is about 0.2: on
    // level ground an impact speed of 12 plays the hit and 8 plays nothing, while 8 with rising
    // below 0.1 plays the landing.
    if (s > 35.5f)
        Vehicle_PlayAnimState(object, kVehicleAnimFallLarge);
    else if (s > 20.0f)
        Vehicle_PlayAnimState(object, kVehicleAnimFallSmall);
    else if (rising >= 0.1f)
    {
        if (n.y > 0.5f && s > 10.0f)
            Vehicle_PlayAnimState(object, kVehicleAnimHit);
    }
    else if (n.y > 0.5f && s > 5.0f)
        Vehicle_PlayAnimState(object, kVehicleAnimLand);
}

bool IsGround(const GameObject* other)
{
    return VehicleHooks().isGround && VehicleHooks().isGround(other);
}
} // namespace

void Vehicle_Collision(GameObject* object, void* data, uintptr_t)
{
    auto* other = static_cast<GameObject*>(data);
    if (!other)
        return;
    Vehicle* v = VehicleOf(object);
    // This comes before the body test, so a hit-mode object without a body still delivers its
    // message.
    ActOnHitModeObject(v, other);
    if (!other->body)
        return;
    TakeWeaponDamage(object, v, other);
    switch (ObjectCollision_GetKind())
    {
    case kKindPhantom:
        Vehicle_HandleObjectHit(object, other, 0);
        if (IsGround(other))
            v->groundOverlapCount += 1.0f;
        break;
    case kKindContact:
        Vehicle_HandleObjectHit(object, other, 1);
        if (Vehicle_IsVehicle(other))
            Vehicle_PlayImpactVoice(object);
        PlayImpactAnim(object);
        Vehicle_HandleImpact(object, other);
        break;
    case kKindEvent:
        // A phantom's overlap starts as an event; grounds are counted then too.
        if (ObjectCollision_GetEventCode() == kOverlapStarts && IsGround(other))
            v->groundOverlapCount += 1.0f;
        break;
    default: break;
    }
}
