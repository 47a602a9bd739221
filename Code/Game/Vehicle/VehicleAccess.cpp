// The one-line accessors of the vehicle record.
#include "Game/Vehicle/VehicleInternal.h"

#include "Objects/Physics/Vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with animState; row 13 of the state table in VehicleAnim.cpp is the "EXPLODE" clip, so
// the two must be renumbered together.
constexpr uint32_t kCrashedState = 13;
constexpr float kWrongWayAfter = 2.0f;

// A charge of no time is full as soon as it starts.
float Charge(float state, float time)
{
    // Catches a zero divisor as well: 0 / 0 would give NaN, which std::clamp passes through. A
    // state of 0 still reads as empty here.
    if (time <= 0.0f)
        return state > 0.0f ? 1.0f : 0.0f;
    // A state of 0.5 against a time of 2 gives 0.25, and 3 against 2 is held at 1. A negative
    // state reads as 0.
    return std::clamp(state / time, 0.0f, 1.0f);
}
} // namespace

float Vehicle_GetSpeed(GameObject* object)
{
    // The record is dereferenced without a check, here and in the accessors below, so the object
    // passed in must have a vehicle record.
    return VehicleOf(object)->speed;
}

Player* Vehicle_GetPlayer(GameObject* object)
{
    return VehicleOf(object)->player;
}

void Vehicle_SetPlayer(GameObject* object, Player* value)
{
    // Null is a legal value: the animation code tests this pointer before it asks for the player's
    // camera or lives.
    VehicleOf(object)->player = value;
}

uint32_t Vehicle_GetHeldItem(GameObject* object)
{
    return VehicleOf(object)->heldItem;
}

void Vehicle_SetHeldItem(GameObject* object, uint32_t value)
{
    VehicleOf(object)->heldItem = value;
}

uint32_t Vehicle_GetMoney(GameObject* object)
{
    return VehicleOf(object)->money;
}

void Vehicle_SetMoney(GameObject* object, uint32_t value)
{
    VehicleOf(object)->money = value;
}

uint32_t Vehicle_GetGatherCount(GameObject* object)
{
    return VehicleOf(object)->gatherCount;
}

void Vehicle_SetGatherCount(GameObject* object, uint32_t value)
{
    VehicleOf(object)->gatherCount = value;
}

uint32_t Vehicle_GetTurboLevel(GameObject* object)
{
    return VehicleOf(object)->turboLevel;
}

void Vehicle_SetTurboLevel(GameObject* object, uint32_t value)
{
    VehicleOf(object)->turboLevel = value;
}

float Vehicle_GetTurboTime(GameObject* object)
{
    return VehicleOf(object)->turboTime;
}

void Vehicle_SetTurboTime(GameObject* object, float value)
{
    VehicleOf(object)->turboTime = value;
}

float Vehicle_GetTurboSpeed(GameObject* object)
{
    return VehicleOf(object)->turboSpeed;
}

void Vehicle_SetTurboSpeed(GameObject* object, float value)
{
    VehicleOf(object)->turboSpeed = value;
}

float Vehicle_GetShieldTime(GameObject* object)
{
    return VehicleOf(object)->shieldTime;
}

void Vehicle_SetShieldTime(GameObject* object, float value)
{
    VehicleOf(object)->shieldTime = value;
}

uint32_t Vehicle_GetInvulnerable(GameObject* object)
{
    return VehicleOf(object)->invulnerable;
}

void Vehicle_SetInvulnerable(GameObject* object, uint32_t value)
{
    VehicleOf(object)->invulnerable = value;
}

Waypoint* Vehicle_GetNearestWaypoint(GameObject* object)
{
    return VehicleOf(object)->nearestWaypoint;
}

float Vehicle_GetCurrentLapTime(GameObject* object)
{
    return VehicleOf(object)->currentLapTime;
}

float Vehicle_GetLastLapTime(GameObject* object)
{
    return VehicleOf(object)->lastLapTime;
}

float Vehicle_GetBestLapTime(GameObject* object)
{
    return VehicleOf(object)->bestLapTime;
}

uint32_t Vehicle_GetLap(GameObject* object)
{
    return VehicleOf(object)->lap;
}

KhVehicle* Vehicle_GetPhysicsVehicle(GameObject* object)
{
    return VehicleOf(object)->khVehicle;
}

AiState* Vehicle_GetAiState(GameObject* object)
{
    return VehicleOf(object)->aiState;
}

uint32_t Vehicle_GetFirstPersonView(GameObject* object)
{
    return VehicleOf(object)->firstPersonView;
}

void Vehicle_SetFirstPersonView(GameObject* object, uint32_t value)
{
    VehicleOf(object)->firstPersonView = value;
}

uint32_t Vehicle_GetCameraView(GameObject* object)
{
    return VehicleOf(object)->cameraView;
}

void Vehicle_SetCameraView(GameObject* object, uint32_t value)
{
    // UpdateHideFrame compares this with the value it saw last and shows the "hideFrame" node for
    // values below 2, so a change shows at a later driver animation update, not at this call.
    VehicleOf(object)->cameraView = value;
}

float Vehicle_GetDamage(GameObject* object)
{
    return VehicleOf(object)->damage;
}

void Vehicle_SetDamage(GameObject* object, float value)
{
    // Stored as given, without the 0 to 1 clamp that nitro fuel gets, so any limit is the caller's
    // to apply.
    VehicleOf(object)->damage = value;
}

uint32_t Vehicle_GetHitCount(GameObject* object)
{
    return VehicleOf(object)->hitCount;
}

ProjectileSet* Vehicle_GetProjectileSet(GameObject* object)
{
    return VehicleOf(object)->projectileSet;
}

float Vehicle_GetNitroFuel(GameObject* object)
{
    return VehicleOf(object)->nitroFuel;
}

float Vehicle_GetDamageFlashTime(GameObject* object)
{
    return VehicleOf(object)->damageFlashTime;
}

float Vehicle_GetOffroadTime(GameObject* object)
{
    return VehicleOf(object)->offroadTime;
}

int32_t Vehicle_GetWheelsInContact(GameObject* object)
{
    // AdvanceStunt takes 0 as still airborne, unless the vehicle is in water, and lets the stunt
    // run on.
    return VehicleOf(object)->wheelsInContact;
}

uint32_t Vehicle_GetRoundedScore(GameObject* object)
{
    return VehicleOf(object)->roundedScore;
}

void Vehicle_SetRoundedScore(GameObject* object, uint32_t value)
{
    VehicleOf(object)->roundedScore = value;
}

float Vehicle_GetBonusTime(GameObject* object)
{
    return VehicleOf(object)->bonusTime;
}

void Vehicle_SetBonusTime(GameObject* object, float value)
{
    VehicleOf(object)->bonusTime = value;
}

uint32_t Vehicle_GetPlacePoints(GameObject* object)
{
    return VehicleOf(object)->placePoints;
}

void Vehicle_SetPlacePoints(GameObject* object, uint32_t value)
{
    VehicleOf(object)->placePoints = value;
}

float Vehicle_GetAttackFocusDuration(GameObject* object)
{
    return VehicleOf(object)->attackFocusDuration;
}

float Vehicle_GetAttackViewCosine(GameObject* object)
{
    return VehicleOf(object)->attackViewCosine;
}

float Vehicle_GetBestAttackRadius(GameObject* object)
{
    return VehicleOf(object)->bestAttackRadius;
}

float Vehicle_GetAttackHumanChance(GameObject* object)
{
    return VehicleOf(object)->attackHumanChance;
}

float Vehicle_GetAttackNearestLimit(GameObject* object)
{
    return VehicleOf(object)->attackNearestLimit;
}

float Vehicle_GetTurnSharpness(GameObject* object)
{
    return VehicleOf(object)->turnSharpness;
}

uint32_t Vehicle_GetTokenCount(GameObject* object)
{
    return VehicleOf(object)->tokenCount;
}

uint32_t Vehicle_GetPreviousTokenCount(GameObject* object)
{
    return VehicleOf(object)->previousTokenCount;
}

void Vehicle_SetPreviousTokenCount(GameObject* object, uint32_t value)
{
    VehicleOf(object)->previousTokenCount = value;
}

uint32_t Vehicle_IsRearViewLatched(GameObject* object)
{
    return VehicleOf(object)->rearViewLatched;
}

void Vehicle_SetRearViewLatched(GameObject* object, uint32_t on)
{
    VehicleOf(object)->rearViewLatched = on;
}

uint32_t Vehicle_IsComputer(GameObject* object)
{
    // A nonzero value also keeps AdvanceExplosion from starting the fade while the explosion clip
    // is still playing.
    return VehicleOf(object)->isComputer;
}

// Copies the point into *out, so the caller's value stays put when the record changes. The vector
// getters further down return pointers into the record instead.
void Vehicle_GetLiquidPoint(GameObject* object, Vector3d* out)
{
    *out = VehicleOf(object)->liquidPoint;
}

uint32_t Vehicle_IsInWater(GameObject* object)
{
    // A stunt treats water like ground: AdvanceStunt judges the landing even with no wheel in
    // contact.
    return VehicleOf(object)->inWater;
}

uint32_t Vehicle_IsFinished(GameObject* object)
{
    // Vehicle_SetTally makes the same comparison to freeze the tallies, so both must agree on what
    // counts as finished.
    return VehicleOf(object)->driveState == kVehicleFinished;
}

const char* Vehicle_GetName(GameObject* object)
{
    // The name is asked of the physics vehicle on each call and is not a field of the record.
    return KhVehicle_GetName(VehicleOf(object)->khVehicle);
}

void Vehicle_AddRaceTime(GameObject* object, float dt)
{
    // There is no test for the finish here; the caller decides when the clock runs.
    VehicleOf(object)->raceTime += dt;
}

uint32_t Vehicle_IsCrashed(GameObject* object)
{
    // Stays true through the fade after the clip as well, until AdvanceExplosion clears the state
    // following the rescue. A wreck that is not rescued goes on reading as crashed.
    return VehicleOf(object)->animState == kCrashedState;
}

void Vehicle_SetNitroFuel(GameObject* object, float fuel)
{
    // Callers may add or subtract freely: 1.4 is stored as 1 and -0.2 as 0.
    VehicleOf(object)->nitroFuel = std::clamp(fuel, 0.0f, 1.0f);
}

void Vehicle_SetBraking(GameObject* object, uint32_t on)
{
    VehicleOf(object)->braking = on;
}

const char* Vehicle_GetStuntName(GameObject* object)
{
    // Points at the record's own buffer, which ScoreStunt overwrites at the next stunt; copy the
    // text to keep it.
    return VehicleOf(object)->stuntName;
}

uint32_t Vehicle_GetStuntTotal(GameObject* object)
{
    uint32_t total = 0;
    // Both columns of each kind count: rows of {2, 1} and {0, 3} total 6. ScoreStunt raises column
    // 0 only.
    for (const auto& kind : VehicleOf(object)->stuntCounts)
        total += kind[0] + kind[1];
    return total;
}

uint32_t Vehicle_GetStuntCount(GameObject* object, uint32_t kind, uint32_t column)
{
    // The assert vanishes when NDEBUG is defined, so callers must keep both indices in range
    // themselves.
    assert(kind < kVehicleStuntKinds && column < 2);
    return VehicleOf(object)->stuntCounts[kind][column];
}

uint32_t Vehicle_GetPickupCount(GameObject* object, uint32_t i)
{
    assert(i < kVehiclePickupClasses);
    return VehicleOf(object)->pickupCounts[i];
}

void Vehicle_SetPickupCount(GameObject* object, uint32_t i, uint32_t n)
{
    assert(i < kVehiclePickupClasses);
    // Replaces the count and does not add to it.
    VehicleOf(object)->pickupCounts[i] = n;
}

int32_t Vehicle_GetScore(GameObject* object)
{
    // Halves round upwards: 12.5 gives 13 and -2.5 gives -2. ScoreStunt builds on this whole
    // number, so an award drops the fraction held in the field.
    return static_cast<int32_t>(std::floor(VehicleOf(object)->score + 0.5f));
}

void Vehicle_SetScore(GameObject* object, float score)
{
    VehicleOf(object)->score = score;
}

void Vehicle_AddScore(GameObject* object, float points)
{
    // Fractions are kept and rounded only when read: one addition of 0.4 to an empty score reads
    // as 0, two read as 1.
    VehicleOf(object)->score += points;
}

uint32_t Vehicle_IsGoingWrongWay(GameObject* object)
{
    // The comparison is strict, so a time of exactly 2.0 does not count yet.
    return VehicleOf(object)->wrongWayTime > kWrongWayAfter;
}

void Vehicle_SetTally(GameObject* object, uint32_t i, uint32_t n, uint32_t force)
{
    assert(i < kVehicleTallies);
    Vehicle* v = VehicleOf(object);
    // Once the vehicle has finished, a write is dropped silently unless force is nonzero, which
    // keeps the tallies as they stood at the finish.
    if (force || v->driveState != kVehicleFinished)
        v->scoreTallies[i] = n;
}

uint32_t Vehicle_GetTally(GameObject* object, uint32_t i)
{
    assert(i < kVehicleTallies);
    return VehicleOf(object)->scoreTallies[i];
}

const Vector3d* Vehicle_GetTargetOffset(GameObject* object)
{
    // The pointer leads into the record: it shows later changes and must not outlive the vehicle.
    return &VehicleOf(object)->targetOffset;
}

void Vehicle_AddToken(GameObject* object)
{
    // previousTokenCount is left alone, so a caller can compare the two to see that tokens were
    // gained.
    VehicleOf(object)->tokenCount += 1;
}

float Vehicle_GetProneCharge(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    // Slot 2 serves both prone charges, each measured against its own time. With a state of 1, a
    // prone time of 1 reads as full while a power time of 4 reads as 0.25.
    return Charge(v->stuntState[2], v->stuntProneTime);
}

float Vehicle_GetPronePowerCharge(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    return Charge(v->stuntState[2], v->stuntPronePowerTime);
}

float Vehicle_GetJumpCharge(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    // The jump has its own slot, 3, so it charges independently of the prone state.
    return Charge(v->stuntState[3], v->stuntJumpTime);
}

const Vector3d* Vehicle_GetPosition(GameObject* object)
{
    // Read through this pointer afresh for the current position; copy the vector if a past one is
    // needed. The same holds for the forward and up vectors.
    return &VehicleOf(object)->position;
}

const Vector3d* Vehicle_GetForward(GameObject* object)
{
    return &VehicleOf(object)->forward;
}

const Vector3d* Vehicle_GetUp(GameObject* object)
{
    return &VehicleOf(object)->up;
}

float Vehicle_GetWaypointDistance(GameObject* object)
{
    return VehicleOf(object)->waypointDistance;
}

void Vehicle_SetWaypointDistance(GameObject* object, float distance)
{
    VehicleOf(object)->waypointDistance = distance;
}

float Vehicle_GetRaceTime(GameObject* object)
{
    return VehicleOf(object)->raceTime;
}
