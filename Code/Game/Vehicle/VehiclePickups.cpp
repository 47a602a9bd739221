// What a collected pickup does to the vehicle, the leader's penalty bump and
// the money a hit throws out as dropped stars.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Effects/Effects.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Objects/Physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kMoneyLimit = 99999;
constexpr uint32_t kFullHealth = 100;
constexpr float kDefaultRepair = 10.0f;
constexpr float kLeastNitro = 0.2f;
constexpr float kDropRadius = 5.0f;
constexpr float kDropSpeed = 1.75f;
constexpr uint32_t kDroppedGroup = 8;

// These numbers are the kinds callers pass to Vehicle_ApplyPickup, and the same number is kept in
// heldItem, so changing one changes what a pickup does.
enum : int32_t
{
    kPickupMoney = 1,
    kPickupGather = 2,
    kPickupTurbo = 3,
    kPickupRepair = 4,
    kPickupFullRepair = 5,
    kPickupRequiredItem = 6,
    kPickupOptionalScore = 7,
    kPickupTimeBonus = 8,
    kPickupTimePenalty = 9,
    kPickupLeaderPenalty = 10,
    kPickupJolt = 11,
    kPickupNothing1 = 12,
    kPickupNothing2 = 13,
    kPickupScore = 14,
};

// Treats an amount of 0 as not given.
uint32_t OrDefault(uint32_t amount, uint32_t fallback)
{
    return amount ? amount : fallback;
}

void Burst(const Vehicle* v, float red, float green, float blue)
{
    Effects_SpawnPickupBurst(&v->position, red, green, blue, 1.0f);
}

void AddScore(GameObject* object, uint32_t amount)
{
    // The sum is made in floats, which hold whole numbers exactly only up to 16777216.
    Vehicle_SetScore(object, static_cast<float>(Vehicle_GetScore(object)) + static_cast<float>(amount));
}

// The first racer in slot order at place 0.
GameObject* Leader()
{
    for (uint32_t slot = 0; slot < RaceLinks_RacerCount(); ++slot)
    {
        GameObject* vehicle = RaceLinks_RacerVehicle(slot);
        if (vehicle && RaceLinks_PlayerPlace(Vehicle_GetPlayer(vehicle)) == 0)
            return vehicle;
    }
    return nullptr;
}

// One star at the vehicle's position + offset, flying out along it.
void ThrowStar(GameObject* object, const Vector3d& offset)
{
    GameObject* prototype = ObjectDef_FindCached(Effects_GetStarEquivalent());
    Pool* pool = RaceLinks_SpawnedObjects();
    // Uses the race's pool for spawned objects, or the vehicle's own pool when there is none.
    // Without a prototype or a clone no star is thrown.
    GameObject* star =
        prototype ? Object_Clone(nullptr, prototype, 0, Objects_GetRootNode(), pool ? pool : object->pool) : nullptr;
    if (!star)
        return;
    Vector3d at;
    Vec3_Add(&at, &VehicleOf(object)->position, &offset);
    Vector3d position, up, forward;
    // Read only for up and forward, so the star keeps its own orientation and just its place
    // changes.
    Object_GetPosition(star, &position, &up, &forward);
    Object_SetPosition(star, &at, &up, &forward);
    Object_Sync(star, kSyncNodeLink | kSyncAddToWorld);
    if (KhRigidBody* body = star->body)
    {
        // Both the body and the object's flags are cleared, so that the two agree that the star is
        // solid and free to move.
        KhRigidBody_SetPhantom(body, 0);
        KhRigidBody_SetPinned(body, 0);
        Object_SetFlags(star, kObjectPhantom | kObjectPinned, 0);
        KhRigidBody_SetCollisionGroup(body, kDroppedGroup);
        Vector3d velocity;
        // The offset doubles as the direction. With a unit forward vector its length is 5, which
        // gives a speed of 8.75.
        Vec3_Scale(&velocity, &offset, kDropSpeed);
        KhRigidBody_SetLinearVelocity(body, &velocity);
        KhRigidBody_SetActive(body, 1);
    }
    PickupObject_Drop(star);
    // Collision events come on last, once the star is placed, moving and marked as dropped.
    if (star->body)
        KhRigidBody_EnableCollisionEvents(Objects_GetWorld(), star->body);
}
} // namespace

// The amount means something different for each kind: money, items, repair, score or time. Money
// and gathered items count 0 as 1, repair counts it as 10, while score and time add exactly what
// is given.
void Vehicle_ApplyPickup(GameObject* object, int32_t kind, uint32_t amount)
{
    Vehicle* v = VehicleOf(object);
    switch (kind)
    {
    case kPickupMoney:
    {
        // Added in 64 bits so a huge amount cannot wrap round before the limit is applied. 99990
        // plus 50 becomes 99999.
        const uint64_t money = uint64_t{v->money} + OrDefault(amount, 1);
        v->money = static_cast<uint32_t>(std::min<uint64_t>(money, kMoneyLimit));
        Burst(v, 1.0f, 1.0f, 0.0f);
        break;
    }
    case kPickupGather:
        v->gatherCount += OrDefault(amount, 1);
        Burst(v, 0.5f, 0.5f, 0.5f);
        break;
    case kPickupTurbo:
        // At the top level the pickup still gives its burst and its token.
        if (v->turboLevel < kTurboLevels)
            ++v->turboLevel;
        Burst(v, 0.0f, 1.0f, 1.0f);
        Vehicle_AddToken(object);
        break;
    case kPickupRepair:
        // The damage field counts up towards full health, and Vehicle_Repair is given the new
        // total, not the gain. A value of 35 with amount 0 becomes 45, and 95 becomes 100.
        Vehicle_Repair(object, std::min(v->damage + (amount ? static_cast<float>(amount) : kDefaultRepair),
                                        static_cast<float>(kFullHealth)));
        break;
    case kPickupFullRepair:
        Vehicle_Repair(object, static_cast<float>(kFullHealth));
        // Only raises the fuel: 0.1 becomes 0.2, while 0.6 stays.
        v->nitroFuel = std::max(v->nitroFuel, kLeastNitro);
        break;
    case kPickupRequiredItem:
        ++v->pickupCounts[0];
        AddScore(object, amount);
        Vehicle_AddToken(object);
        break;
    case kPickupOptionalScore:
        ++v->pickupCounts[1];
        AddScore(object, amount);
        break;
    case kPickupTimeBonus:
        ++v->pickupCounts[2];
        v->bonusTime += static_cast<float>(amount);
        break;
    case kPickupTimePenalty:
        ++v->pickupCounts[3];
        // Bonus and penalty share one field, which goes below zero when penalties outweigh
        // bonuses.
        v->bonusTime -= static_cast<float>(amount);
        break;
    case kPickupLeaderPenalty:
        // The leader can be the very vehicle that took the pickup. If nobody is in place 0, only
        // the token is given.
        if (GameObject* leader = Leader())
            Vehicle_PenaltyBump(leader);
        Vehicle_AddToken(object);
        break;
    case kPickupJolt:
        Vehicle_Jolt(object);
        break;
    case kPickupNothing1:
    case kPickupNothing2:
        break;
    case kPickupScore:
        AddScore(object, amount);
        break;
    default:
        Burst(v, 1.0f, 1.0f, 0.0f);
        break;
    }
    // Runs for every kind, even those without an effect. A rescue sets it back to 0.
    v->heldItem = static_cast<uint32_t>(kind);
}

void Vehicle_PenaltyBump(GameObject* object)
{
    Vehicle_Jolt(object);
    // While this animation state lasts, Vehicle_CheckGround does not start a rescue.
    Vehicle_PlayAnimState(object, kVehicleAnimPenalty);
}

// Takes the money first and then throws one star per unit in an even ring. Returns 0 when there is
// no money or nothing was asked for, otherwise 1.
uint32_t Vehicle_DropPickups(GameObject* object, uint32_t count)
{
    Vehicle* v = VehicleOf(object);
    if (v->money == 0 || count == 0)
        return 0;
    // With 3 money and a count of 10, three stars fly. It is at least 1 here, so the division
    // below is valid.
    const uint32_t k = std::min(v->money, count);
    v->money -= k;
    Vector3d offset;
    Vec3_Scale(&offset, &v->forward, kDropRadius);
    // Four stars are a quarter turn apart: the first flies straight ahead, the others to one side,
    // behind and to the other side.
    const float step = 2.0f * kPi / static_cast<float>(k);
    for (uint32_t i = 0; i < k; ++i)
    {
        ThrowStar(object, offset);
        Vector3d turned;
        // Turns into a separate vector, so the offset is not overwritten while it is being read.
        Vec3_RotateAroundAxis(&turned, &offset, &g_upAxis, step);
        offset = turned;
    }
    return 1;
}
