// Pickup objects: their states, the spin and bob, collection by the first
// vehicle, the respawn and the landing of a dropped one.
#include "Game/LevelObjects/PickupObject.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Data/GameData.h"
#include "Game/LevelObjects/Ground.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Random/GameRandom.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kSpinRate = 2.0f; // radians a second
// With the launch speed of 10, each hop rises to about 10 * 10 / (2 * 29.754) = 1.68 and lasts
// about 2 * 10 / 29.754 = 0.67 seconds.
constexpr float kBobGravity = 29.754f;
constexpr float kBobLaunch = 10.0f;
// Squared, like the distances it is compared with: about 3162 units.
constexpr float kNoHumanSq = 10000000.0f;
constexpr float kLandingProbe = 10.0f;
constexpr float kLandingLift = 1.0f;
constexpr float kLandingFallback = 3.0f;
constexpr uint32_t kLandedGroup = 32;
constexpr uint32_t kGatherRequiredKind = 6;
constexpr uint32_t kGatherOptionalFirst = 7;
constexpr uint32_t kGatherOptionalLast = 9;
constexpr int32_t kRandomKindBase = 3;

// An available pickup goes to hidden on collection, by way of collecting when it has a clip to
// play instead of a spin, and back to available when its timer runs out. A dropped one becomes
// available by touching ground.
struct PickupObjectData
{
    float respawnTime; // FPVal0; 0 or less: never
    float respawnTimer;
    int32_t kind; // S32Val0; negative: a random weapon pickup
    uint32_t amount; // U32Val0
    uint32_t state;
    float spinAngle;
    float bobHeight;
    float bobSpeed;
    // The pose that spin and bob are worked out from each frame, and the one a respawn restores.
    Vector3d basePosition;
    Vector3d baseUp;
    Vector3d baseForward;
    uint32_t soundGroup; // of the "collected" sound
    uint32_t spinAndBob; // not BoolVal0
};

PickupAmmunitionFn g_ammunition;

PickupObjectData* DataOf(const GameObject* object)
{
    return PickupObject_IsPickup(object) ? static_cast<PickupObjectData*>(Object_GetTypeData(object)) : nullptr;
}

void PlayClip(GameObject* object, uint32_t clip, float time)
{
    if (!object->animSet)
        return;
    AnimSet_PlayClip(object->animSet, clip);
    AnimSet_SetTime(object->animSet, time);
}

void SetShown(GameObject* object, bool shown)
{
    // Both flags change together here, while the distance clipping in UpdateVisual toggles only
    // kNodeHidden. A collected pickup is not shown again by the clipping, because Update skips the
    // visual step in the hidden state.
    if (object->node)
        Node_SetFlags(object->node, kNodeHidden | kNodeNoDraw, shown ? 0 : 1);
}

void KeepBase(GameObject* object, PickupObjectData* data)
{
    Object_GetPosition(object, &data->basePosition, &data->baseUp, &data->baseForward);
}

// The gather mode's counts of the items the level holds.
void CountGatherItem(int32_t kind)
{
    if (kind == static_cast<int32_t>(kGatherRequiredKind))
        Game_SetGatherRequired(Game_GetGatherRequired() + 1);
    else if (kind >= static_cast<int32_t>(kGatherOptionalFirst) && kind <= static_cast<int32_t>(kGatherOptionalLast))
    {
        // Kinds 7 to 9 become indices 0 to 2, so kind 8 adds to count 1.
        const uint32_t i = static_cast<uint32_t>(kind) - kGatherOptionalFirst;
        Game_SetGatherOptional(i, Game_GetGatherOptional(i) + 1);
    }
}

// The squared distance to the nearest human racer's vehicle; without a
// human racer, a distance that the default clipping keeps in view.
float NearestHumanSq(const Vector3d& at)
{
    float nearest = std::numeric_limits<float>::max();
    bool human = false;
    const uint32_t count = RaceLinks_RacerCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        GameObject* vehicle = RaceLinks_RacerVehicle(slot);
        // Computer racers are skipped, so a pickup with only them nearby can still be clipped.
        if (!vehicle || !vehicle->node || RaceSetup_IsSlotComputer(slot))
            continue;
        Vector3d position;
        Node_GetWorldPosition(vehicle->node, &position);
        nearest = std::min(nearest, Vec3_DistanceSq(&at, &position));
        human = true;
    }
    return human ? nearest : kNoHumanSq;
}

// A weapon box's kind for the vehicle: the item it holds, else a random
// turbo, repair or full repair, which far enough back in the field is more
// often a turbo or a repair.
int32_t RandomKind(GameObject* vehicle)
{
    if (const uint32_t held = Vehicle_GetHeldItem(vehicle))
        return static_cast<int32_t>(held);
    // The first draw picks one of the kinds 3, 4 and 5 evenly.
    int32_t kind = kRandomKindBase + GameRandom_Below(3);
    const int32_t racers = static_cast<int32_t>(Game_GetRacerCount());
    // The fewer places behind, the likelier the second draw, which replaces the first and leaves
    // out kind 5. With 6 racers, place 1 gives 5 and a one in five chance, while place 5 gives 1
    // and a certain redraw.
    const int32_t behind = racers - RaceLinks_PlayerPlace(Vehicle_GetPlayer(vehicle));
    // A place at or past the racer count gets no second draw.
    if (behind > 0 && GameRandom_Below(behind) == 0)
        kind = kRandomKindBase + GameRandom_Below(2);
    return kind;
}

void PlayCollected(const PickupObjectData* data, GameObject* vehicle)
{
    // For a computer's vehicle the sound is tied to its node; for a human's no node is passed.
    Node* at = Vehicle_IsComputer(vehicle) ? vehicle->node : nullptr;
    SoundList_PlayByName("collected", data->soundGroup, 0, 1.0f, 24000, 0.0f, at);
}

// A dropped pickup on the ground: still, a phantom again, just above it.
void Land(GameObject* object)
{
    KhRigidBody* body = object->body;
    if (body)
    {
        KhRigidBody_SetPinned(body, 1);
        KhRigidBody_SetPhantom(body, 1);
        Object_SetFlags(object, kObjectPinned | kObjectPhantom, 1);
        KhRigidBody_DisableCollisionEvents(Objects_GetWorld(), body);
        KhRigidBody_SetCollisionGroup(body, kLandedGroup);
    }
    Vector3d position, up, forward;
    Object_GetPosition(object, &position, &up, &forward);
    // The probe goes 10 units straight down. A hit at height 2 puts the pickup at 3; with no hit
    // it is lowered by 3, from 12 to 9, for example.
    const Vector3d below = {position.x, position.y - kLandingProbe, position.z};
    Vector3d hit;
    if (KhPick_LineTest(Objects_GetWorld(), &position, &below, &hit, nullptr))
        position = {hit.x, hit.y + kLandingLift, hit.z};
    else
        position.y -= kLandingFallback;
    // The new position must be set before the respawn, which in the dropped state keeps the
    // current pose and adopts it as the base.
    Object_SetPosition(object, &position, &up, &forward);
    PickupObject_Respawn(object);
}
} // namespace

void PickupObject_RegisterCallbacks()
{
    NamedCallbacks_Register("PickupObject_Constructor", &PickupObject_Constructor);
    NamedCallbacks_Register("PickupObject_Destructor", &PickupObject_Destructor);
    NamedCallbacks_Register("PickupObject_Update", &PickupObject_Update);
    NamedCallbacks_Register("PickupObject_Collision", &PickupObject_Collision);
}

void PickupObject_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    auto* data = static_cast<PickupObjectData*>(Mem_Calloc(sizeof(PickupObjectData), alignof(PickupObjectData)));
    // Stored even when the allocation failed; the other functions treat null data as nothing to
    // do.
    Object_SetTypeData(object, data);
    if (!data)
        return;
    data->state = kPickupAvailable;
    PlayClip(object, 0, 0.0f);
    const ObjectSharedValues* values = LevelObjects_Values(sharedValues);
    data->respawnTime = values->floats[0];
    data->kind = values->signeds[0];
    data->amount = values->unsigneds[0];
    // Counted at construction and not in Respawn, so an item that comes back is not counted twice.
    CountGatherItem(data->kind);
    ObjectDefs_PlaceAtCurrentNode(object);
    // Has to follow the placement, or the base would be the pose from before the scene node was
    // applied.
    KeepBase(object, data);
    LevelObjects_MakeStillPhantom(object);
    // Without a usable text the group stays 0, which the destructor does not free.
    if (const char* sound = LevelObjects_SharedText(values, 0))
        SoundList_Add(sound, "collected", 0, &data->soundGroup);
    data->spinAndBob = SharedValues_GetBool(values, 0) ? 0 : 1;
}

void PickupObject_Destructor(GameObject* object, void*, uintptr_t)
{
    auto* data = static_cast<PickupObjectData*>(LevelObjects_TakeTypeData(object));
    if (!data)
        return;
    if (data->soundGroup) // 0 is the shared group
        SoundList_FreeGroup(&data->soundGroup);
    Mem_Free(data);
}

void PickupObject_Update(GameObject* object, void* frameTime, uintptr_t)
{
    PickupObjectData* data = DataOf(object);
    if (!data)
        return;
    const float dt = *static_cast<const float*>(frameTime);
    switch (data->state)
    {
    case kPickupAvailable:
        PickupObject_UpdateVisual(object);
        break;
    case kPickupCollecting:
        // With neither a scene nor an animation set this is true at once, so such a pickup hides
        // on its first update after collection.
        if (LevelObjects_AdvanceToEnd(object, dt))
            PickupObject_Hide(object);
        break;
    case kPickupHidden:
        // With a respawn time of 0 or less it stays hidden until Respawn is called from elsewhere,
        // as the race restart does.
        if (data->respawnTime > 0.0f)
        {
            data->respawnTimer -= dt;
            // The timer has to pass below 0: with a time of 5 and frames of 0.5, ten updates bring
            // it to exactly 0 and the eleventh respawns.
            if (data->respawnTimer < 0.0f)
                PickupObject_Respawn(object);
        }
        break;
    case kPickupRemove:
        Object_Destroy(object);
        break;
    default:
        break; // dropped: physics carries it
    }
}

void PickupObject_UpdateVisual(GameObject* object)
{
    PickupObjectData* data = DataOf(object);
    if (!data || !object->node)
        return;
    // This function takes no frame time, so it asks the game for it; the collecting and respawn
    // steps use the one passed to Update.
    const float dt = Game_GetFrameTime();
    Vector3d at;
    Node_GetWorldPosition(object->node, &at);
    // A pickup exactly at the clipping distance is already hidden. Returning here also stops its
    // spin, bob and animation, which resume where they were once a human comes near.
    if (!(GameData_GetPickupClippingDistanceSq() > NearestHumanSq(at)))
    {
        Node_SetFlags(object->node, kNodeHidden, 1);
        return;
    }
    Node_SetFlags(object->node, kNodeHidden, 0);
    if (!data->spinAndBob)
    {
        Object_AdvanceAnim(object, dt);
        return;
    }
    data->spinAngle += kSpinRate * dt;
    // One subtraction is enough as long as a frame turns it by less than a full circle, which
    // takes about 3.14 seconds.
    if (data->spinAngle > 2.0f * kPi)
        data->spinAngle -= 2.0f * kPi;
    Vector3d forward;
    // Turned from the stored forward, not from last frame's, so rounding errors do not build up in
    // the orientation.
    Vec3_RotateAroundAxis(&forward, &data->baseForward, &data->baseUp, data->spinAngle);
    data->bobSpeed -= kBobGravity * dt;
    // Tested before the move, so a freshly zeroed pickup launches at once. With frames of 0.02 the
    // height goes to 0.2, then the speed drops to about 9.40 and the height reaches about 0.39. A
    // height that ends below 0 is cut to 0 on the next frame.
    if (data->bobHeight <= 0.0f)
    {
        data->bobHeight = 0.0f;
        data->bobSpeed = kBobLaunch;
    }
    data->bobHeight += dt * data->bobSpeed;
    Vector3d position = data->basePosition;
    position.y += data->bobHeight;
    Object_SetPosition(object, &position, &data->baseUp, &forward);
}

void PickupObject_Collision(GameObject* object, void* otherObject, uintptr_t)
{
    PickupObjectData* data = DataOf(object);
    auto* other = static_cast<GameObject*>(otherObject);
    if (!data || !other)
        return;
    const uint32_t kind = ObjectCollision_GetKind();
    // While dropped, only contact with a ground counts; a vehicle cannot collect it until it has
    // landed.
    if (data->state == kPickupDropped)
    {
        if (Ground_IsGround(other))
            Land(object);
        return;
    }
    // Collect leaves the available state at once, so a second vehicle touching the pickup in the
    // same frame stops here.
    if (data->state != kPickupAvailable || !Vehicle_IsVehicle(other))
        return;
    // Kind 1 passes whatever its code, kind 2 only with event code 0; other reports do not
    // collect.
    if (kind != 1 && !(kind == 2 && ObjectCollision_GetEventCode() == 0))
        return;
    // The ammunition function is asked first, and a nonzero answer means it has dealt with the
    // pickup. Otherwise the vehicle gets the fixed kind, 0 included, or a drawn one when the kind
    // is negative. Sound and collection follow in both cases.
    if (!(g_ammunition && g_ammunition(other, object, data->amount)))
        Vehicle_ApplyPickup(other, data->kind >= 0 ? data->kind : RandomKind(other), data->amount);
    PlayCollected(data, other);
    PickupObject_Collect(object);
}

void PickupObject_Collect(GameObject* object)
{
    PickupObjectData* data = DataOf(object);
    if (!data)
        return;
    // A spinning pickup vanishes immediately. The others play clip 1 first, and Update hides them
    // when it ends.
    if (data->spinAndBob)
    {
        PickupObject_Hide(object);
        return;
    }
    data->state = kPickupCollecting;
    PlayClip(object, 1, 0.0f);
}

void PickupObject_Hide(GameObject* object)
{
    PickupObjectData* data = DataOf(object);
    if (!data)
        return;
    data->state = kPickupHidden;
    SetShown(object, false);
    // Rearmed at each hide, so every collection waits the full respawn time.
    data->respawnTimer = data->respawnTime;
}

void PickupObject_Respawn(GameObject* object)
{
    PickupObjectData* data = DataOf(object);
    if (!data)
        return;
    // Back where it stood before its bob lifted it, unless it just landed there.
    if (data->state != kPickupDropped)
        Object_SetPosition(object, &data->basePosition, &data->baseUp, &data->baseForward);
    // Changed only after the position test above, which needs the old state to recognise a
    // landing.
    data->state = kPickupAvailable;
    if (object->animSet)
    {
        AnimSet_PlayClip(object->animSet, 0);
        // The length is that of the clip just chosen, so the clip must be set first. A random
        // fraction of it becomes the start time: 0.25 of a 4 second clip starts at 1 second, so
        // pickups respawned together need not move in step.
        const float length = AnimSet_GetClipLength(object->animSet);
        const float unit = static_cast<float>(GameRandom_Next()) / (static_cast<float>(kGameRandomMax) + 1.0f);
        AnimSet_SetTime(object->animSet, unit * length);
    }
    SetShown(object, true);
    // A height of 0 makes the next visual update launch a new bob from the base.
    data->spinAngle = data->bobHeight = data->bobSpeed = 0.0f;
    // For a landed pickup this makes the landing place its base, to which later respawns return.
    KeepBase(object, data);
}

void PickupObject_Drop(GameObject* object)
{
    if (PickupObjectData* data = DataOf(object))
    {
        // Only the state and the visibility change. The constructor left the body pinned and
        // phantom, so releasing it for the fall is up to the caller.
        data->state = kPickupDropped;
        SetShown(object, true);
    }
}

uint32_t PickupObject_IsPickup(const GameObject* object)
{
    return object && object->callbacks.constructor == PickupObject_Constructor ? 1 : 0;
}

int32_t PickupObject_GetKind(const GameObject* object)
{
    const PickupObjectData* data = DataOf(object);
    // A negative kind is returned as stored, not drawn. Since 0 can also be a stored kind,
    // PickupObject_IsPickup is the way to tell a pickup from another object.
    return data ? data->kind : 0;
}

uint32_t PickupObject_GetAmount(const GameObject* object)
{
    const PickupObjectData* data = DataOf(object);
    return data ? data->amount : 0;
}

uint32_t PickupObject_GetState(const GameObject* object)
{
    const PickupObjectData* data = DataOf(object);
    return data ? data->state : 0;
}

void PickupObject_SetAmmunitionFn(PickupAmmunitionFn fn)
{
    // Passing null makes every collection go through Vehicle_ApplyPickup.
    g_ammunition = fn;
}
