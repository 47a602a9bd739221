// The computer driver's chances each frame in every mode: the turbo, the
// choice of a weapon slot when a rival is near ahead or behind, and a melee
// swing at a rival inside one of its attack boxes.
#include "Game/Ai/AiInternal.h"

#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Random/GameRandom.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Racers/Players.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Projectile/Projectile.h"

#include <algorithm>

namespace
{
// The chances are rolled per frame: one in 100 here, so the turbo comes more often in real time at
// a higher frame rate.
constexpr int32_t kTurboChance = 100;
constexpr float kWeaponRange = 200.0f;
// A cosine of 0.75 is about 41 degrees to either side of straight ahead; its negative gives the
// same cone behind.
constexpr float kAheadCosine = 0.75f;
// One in 500 for the weapons of slots 1 and 2, against one in 8 for slot 0, rolled for each rival
// in the cone.
constexpr int32_t kSpecialChance = 500;
constexpr int32_t kGunChance = 8;

bool Wrecked(GameObject* vehicle)
{
    return Vehicle_GetAnimState(vehicle) == kVehicleAnimExplode;
}

void Choose(GameObject* self, uint32_t slot)
{
    Vehicle_SetCurrentWeapon(self, slot);
    if (WeaponSlot* s = Vehicle_GetWeaponSlot(self, slot))
        s->fireTime = 0.0f;
}

// Exact zeros are meant: Ai_TryMeleeAttack takes such an offset or size as the end of the boxes in
// use.
bool IsZero(const Vector3d& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The reaction and follow-through of a swing at the target, as the target's own ranges say.
void Aim(AiState* s, GameObject* target, const MeleeAttackBox& box, AnimSet* set)
{
    const float reaction = Vehicle_IsComputer(target) ? Vehicle_GetAttackReactionTimeRange(target)
                                                      : Vehicle_GetAttackHumanReactionTimeRange(target);
    // Drawn anew for each swing, up to the limit the target sets for computer or human victims.
    s->attackDelay = Math_RandomRange(0.0f, reaction);
    // The cooldown contains the delay: a delay of 0.2 s, a clip of 0.8 s and an after-time of 0.5
    // s block the next swing for 1.5 s.
    s->attackCooldown =
        s->attackDelay + AnimSet_GetClipLength(set) + Math_RandomRange(0.0f, Vehicle_GetAfterAttackTimeRange(target));
    s->pendingAttack = box.attackId;
    ProjectileSet_SetTarget(Vehicle_GetProjectileSet(s->vehicle), target->node, nullptr,
                            Vehicle_GetTargetOffset(target));
}
} // namespace

void Ai_TryTurbo(AiState* s)
{
    if (GameRandom_Below(kTurboChance) == 0)
        Ai_GetTurboHook()(s->vehicle, 1);
}

// Goes through the rivals in slot order and stops at the first successful roll, so at most one
// slot is chosen a frame.
void Ai_TryFireWeapon(AiState* s)
{
    GameObject* self = s->vehicle;
    if (Vehicle_GetWeaponCount(self) == 0)
        return;
    const Vector3d position = *Vehicle_GetPosition(self);
    const Vector3d forward = *Vehicle_GetForward(self);
    for (uint32_t i = 0; i < RaceLinks_RacerCount(); ++i)
    {
        GameObject* other = RaceLinks_RacerVehicle(i);
        if (!other || other == self)
            continue;
        Vector3d d;
        Vec3_Sub(&d, Vehicle_GetPosition(other), &position);
        // Returns the length and leaves d a unit vector, which makes the dot product below a
        // cosine.
        const float distance = Vec3_Normalize(&d);
        // Written as a negated test so that a NaN distance is skipped as well.
        if (!(distance < kWeaponRange))
            continue;
        const float c = Vec3_Dot(&forward, &d);
        if (c > kAheadCosine)
        {
            // Slot 1 is tried before slot 0 and rolls only when it is ready. Slot 0 is chosen
            // without a readiness test.
            if (Vehicle_IsWeaponReady(self, 1) && GameRandom_Below(kSpecialChance) == 0)
                return Choose(self, 1);
            if (GameRandom_Below(kGunChance) == 0)
                return Choose(self, 0);
        }
        else if (c < -kAheadCosine && Vehicle_IsWeaponReady(self, 2) && GameRandom_Below(kSpecialChance) == 0)
            return Choose(self, 2);
    }
}

void Ai_TryMeleeAttack(AiState* s)
{
    GameObject* self = s->vehicle;
    AnimSet* set = Vehicle_GetMeleeAnim(self);
    // The limit is drawn again every frame: no swing before 5 s of race time, a growing chance up
    // to 10 s, and no hindrance after that. The timers below do not run until this test is passed.
    if (!set || !(Vehicle_GetRaceTime(self) > Math_RandomRange(5.0f, 10.0f)))
        return;
    const float dt = Game_GetFrameTime();
    s->attackCooldown = std::max(0.0f, s->attackCooldown - dt);
    s->attackDelay = std::max(0.0f, s->attackDelay - dt);
    const Player* player = Vehicle_GetPlayer(self);
    // A swing starts only on the player's turn, with the melee clip at rest, the cooldown run out
    // and the last request cleared.
    if (!player || !Players_IsTurn(player) || set->currentClip != 0 || s->attackCooldown > 0.0f ||
        s->pendingAttack != 0)
        return;
    const bool humansOnly = GameMode_Get() == GAME_MODE_DEATH_RACE;
    const Vector3d* forward = Vehicle_GetForward(self);
    const Vector3d* up = Vehicle_GetUp(self);
    Vector3d side;
    // Completes the vehicle's axes, so that the box test turns with the vehicle.
    Vec3_Cross(&side, up, forward);
    for (uint32_t b = 0; b < Vehicle_GetMeleeBoxCount(self); ++b)
    {
        const MeleeAttackBox& box = *Vehicle_GetMeleeBox(self, b);
        if (IsZero(box.offset) || IsZero(box.size))
            break;
        Vector3d centre;
        Vehicle_GetMeleeBoxCentre(self, &box, &centre);
        for (uint32_t i = 0; i < RaceLinks_RacerCount(); ++i)
        {
            GameObject* other = RaceLinks_RacerVehicle(i);
            if (!other || other == self || Wrecked(other) || (humansOnly && Vehicle_IsComputer(other)))
                continue;
            if (Math_PointInBox(Vehicle_GetPosition(other), &centre, &box.size, forward, up, &side))
            {
                Aim(s, other, box, set);
                // One swing at a time: the first box with a rival inside wins, and within it the
                // lowest racer slot.
                return;
            }
        }
    }
}

float Ai_GetAttackCooldown(const AiState* state)
{
    return state->attackCooldown;
}

float Ai_GetAttackDelay(const AiState* state)
{
    return state->attackDelay;
}

uint32_t Ai_GetPendingAttack(const AiState* state)
{
    return state->pendingAttack;
}
