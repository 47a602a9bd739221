// What hits do to a vehicle: weapons touched, impacts turned into damage and
// sounds, and the explosion of a vehicle whose damage falls below 0.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Camera/RaceCamera.h"
#include "Game/Effects/Effects.h"
#include "Game/Mode/GameMode.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Engine/Sound/SoundList.h"

#include <algorithm>

namespace
{
constexpr float kRecoveryTime = 0.5f;
constexpr float kImpactCooldown = 0.5f;
constexpr float kExplosionKick = 10000.0f;
constexpr float kWeaponKick = 10.0f; // the upward speed a weapon leaves
// The normal is tested by its upward part: for a unit vector 0.85 means a surface tilted less than
// about 32 degrees from level.
constexpr float kLandingNormal = 0.85f;
// An up vector with a y of 0.6 leans about 53 degrees from vertical, so a vehicle leaning further
// than that does not count as landing.
constexpr float kUpright = 0.6f;
constexpr float kUpsideDown = -0.5f;
constexpr float kLandingSoundSpeed = 2.0f;
constexpr float kScrapeSpeed = 5.0f;
constexpr float kPathImpactSoundSpeed = 5.0f;
constexpr uint32_t kTallyExplosions = 0;

// The effects data's number of stars, out of the vehicle's money.
void DropMoney(GameObject* object)
{
    // The clamp comes before the cast because a negative count would turn into a huge unsigned
    // one.
    Vehicle_DropPickups(object, static_cast<uint32_t>(std::max(Effects_GetNumberToDrop(), 0)));
}

// Runs once per wreck: the damage is set to kVehicleWrecked first, so the next Vehicle_OnHit takes
// its clamping branch instead of coming back here.
void Explode(GameObject* object, Vehicle* v)
{
    v->damage = kVehicleWrecked;
    Vehicle_PlayAnimState(object, kVehicleAnimExplode);
    if (!IsWrecked(v))
    {
        // Without its clip the wreck still runs its sequence, the clip over at once.
        v->animState = kVehicleAnimExplode;
        v->animPriority = Vehicle_GetAnimStatePriority(kVehicleAnimExplode);
    }
    const uint32_t mode = GameMode_Get();
    // A life is taken only in the two modes tested here, and only while the player has one left,
    // so this call is never made at 0 lives.
    if ((mode == GAME_MODE_DEATH_RACE || mode == GAME_MODE_BATTLE) && v->player &&
        RaceLinks_PlayerLives(v->player) > 0 && VehicleHooks().loseLife)
        VehicleHooks().loseLife(v->player);
    Vehicle_SetTally(object, kTallyExplosions, Vehicle_GetTally(object, kTallyExplosions) + 1, 0);
    Vehicle_SetMeleeShown(object, 0);
    const Vector3d kick = {0.0f, kExplosionKick, 0.0f};
    KhRigidBody_ApplyLinearImpulse(object->body, &kick);
    ++v->hitCount;
    DropMoney(object);
    Vehicle_SetWheelsShown(object, 0);
    Object_SetFlags(object, kObjectShadow, 0);
}
} // namespace

// Reads the contact the collision code currently holds, so call it while that contact is being
// handled. The normal is flipped when it points away from the object's centre: with the centre 1
// above the point and a normal of (0, -1, 0) the dot product is -1, and the normal becomes (0, 1,
// 0). Both pointers must be valid.
void Vehicle_GetContact(GameObject* object, Vector3d* point, Vector3d* normal)
{
    ObjectCollision_GetContactPoint(point);
    ObjectCollision_GetContactNormal(normal);
    Vector3d centre, towards;
    Object_GetPosition(object, &centre, nullptr, nullptr);
    Vec3_Sub(&towards, &centre, point);
    if (Vec3_Dot(&towards, normal) < 0.0f)
        Vec3_Scale(normal, normal, -1.0f);
}

// Vehicle_HandleObjectHit asks this before doing anything. Vehicle_HandleImpact does not, and
// spaces its damage with impactCooldown instead.
uint32_t Vehicle_IsVulnerable(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    return v->hitRecoveryTime <= 0.0f && v->shieldTime <= 0.0f && !v->invulnerable &&
                   v->driveState != kVehicleFinished
               ? 1
               : 0;
}

// Turns the damage already applied into its consequences, so callers must apply damage first.
void Vehicle_OnHit(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    // Stands before the penalty test, so the camera changes to watching even when the explosion is
    // held back.
    if (GameData_GetUseDamage() && GameData_GetUseExplosion() && v->damage < 0.0f)
        if (RaceCamera* camera = v->player ? RaceLinks_PlayerCamera(v->player) : nullptr)
            RaceCamera_SetMode(camera, kRaceCameraWatch);
    // The damage stays below 0 here, so a later hit outside this state can still set off the
    // explosion.
    if (v->animState == kVehicleAnimPenalty)
        return;
    if (!GameData_GetUseDamage())
        Vehicle_Repair(object, 100.0f);
    if (GameData_GetUseExplosion() != 1)
        return;
    // A wreck that is hit again is held at kVehicleWrecked and does not explode a second time.
    if (v->damage <= kVehicleWrecked)
        v->damage = kVehicleWrecked;
    else if (v->damage < 0.0f)
        Explode(object, v);
}

void Vehicle_HandleObjectHit(GameObject* object, GameObject* other, uint32_t useContactPoint)
{
    // A hit refused here leaves the recovery time as it was, so repeated touches cannot prolong
    // it.
    if (!Vehicle_IsVulnerable(object))
        return;
    Vehicle* v = VehicleOf(object);
    const uint32_t weapon = VehicleHooks().weaponKind ? VehicleHooks().weaponKind(other) : kVehicleWeaponNone;
    if (weapon != kVehicleWeaponNone)
    {
        // The last sampled position stands in when the caller has no contact point.
        Vector3d at = v->position;
        if (useContactPoint)
            ObjectCollision_GetContactPoint(&at);
        // A homing missile skips only the damage here; the money, the throw, the clip and the
        // sounds still follow.
        if (weapon != kVehicleWeaponHomingMissile && VehicleHooks().weaponDamage)
            Vehicle_ApplyDamage(object, &at, VehicleHooks().weaponDamage(other));
        DropMoney(object);
        const Vector3d up = {0.0f, kWeaponKick, 0.0f};
        // The velocity is replaced, not added to, so the vehicle loses its forward motion and goes
        // straight up.
        KhRigidBody_SetLinearVelocity(object->body, &up);
        Vehicle_PlayAnimState(object, kVehicleAnimHit);
        SoundList_PlayByName("hit", v->soundGroup, 0, 1.0f, 0, 0.0f, object->node);
        Vehicle_PlayImpactVoice(object);
    }
    // Set for every accepted hit, weapon or not: Vehicle_IsVulnerable then answers 0 until the
    // time has run out.
    v->hitRecoveryTime = kRecoveryTime;
    v->invulnerable = 0;
    Vehicle_OnHit(object);
}

void Vehicle_HandleImpact(GameObject* object, GameObject* other)
{
    Vehicle* v = VehicleOf(object);
    float s = ObjectCollision_GetImpactSpeed();
    Vector3d p{}, n{};
    Vehicle_GetContact(object, &p, &n);
    // A landing on fairly level ground with the vehicle upright makes at most a sound: it returns
    // before any damage and before Vehicle_OnHit.
    if (n.y > kLandingNormal && v->up.y > kUpright)
    {
        if (s > kLandingSoundSpeed)
            Vehicle_PlayHitLandSound(object, s);
        return;
    }
    const KhVehicle* k = v->khVehicle;
    if (other && Vehicle_IsVehicle(other))
    {
        const KhVehicle* theirs = VehicleOf(other)->khVehicle;
        // The cutoff and the damage factor come from the other vehicle, so what it hits with
        // decides the harm. The cooldown must be exactly 0, which keeps one long contact from
        // doing damage on every call.
        if (s > KhVehicle_GetOtherVehicleNRVCutoff(theirs) && v->impactCooldown == 0.0f)
        {
            v->impactCooldown = kImpactCooldown;
            Vehicle_ApplyDamage(object, &p, KhVehicle_GetOtherVehicleCollisionDamage(theirs) * s);
            Vehicle_PlayHitTruckSound(object, s);
        }
        // Outside the cooldown: sparks and scraping depend on the vehicle's own speed and go on
        // between damaging impacts.
        if (v->speed > kScrapeSpeed)
        {
            Effects_SpawnSparks(object, &p);
            Vehicle_PlayScrapeSound(object, s);
        }
    }
    else if (AnimPath_IsAnimPath(other))
    {
        if (v->impactCooldown == 0.0f)
        {
            // Starts even when the impact is too slow to be heard, and it also delays damage from
            // other impacts.
            v->impactCooldown = kImpactCooldown;
            if (s > kPathImpactSoundSpeed)
                Vehicle_PlayHitTruckSound(object, s);
        }
    }
    else
    {
        if (s > KhVehicle_GetDamageNRVCutoff(k) && v->impactCooldown == 0.0f)
        {
            v->impactCooldown = kImpactCooldown;
            // Past about 120 degrees from upright the impact counts a quarter: a speed of 40
            // becomes 10, for the damage and for both sounds below.
            if (v->up.y < kUpsideDown)
                s *= 0.25f;
            Vehicle_ApplyDamage(object, &p, KhVehicle_GetDamageNRVMultiplier(k) * s);
            Vehicle_PlayHitGroundSound(object, s);
        }
        if (v->speed > kScrapeSpeed)
        {
            if (VehicleHooks().scrapeEffect)
                VehicleHooks().scrapeEffect(&p);
            Vehicle_PlayScrapeSound(object, s);
        }
    }
    Vehicle_OnHit(object);
}
