// Pickups riding animation paths: the path's sub-callbacks, its kind and
// amount from the path's values, clip 0 waiting and clip 1 collected.
#include "Game/LevelObjects/PickupObject.h"

#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Graph/Node.h"

#include <cmath>

namespace
{
// Lets an animation path act as a pickup through callbacks registered by name. Kind and amount are
// not stored here: the callbacks read them afresh from the path's extension values. Where the
// object has an animation set, its current clip is the whole state: at clip 0 it can be collected,
// a vehicle's touch applies it and starts clip 1, and Update or Reset goes back to clip 0.
constexpr int32_t kAlwaysActiveKind = 10;

void Shutdown(GameObject*, void*, uintptr_t)
{
}

AnimPathData* PathOf(const GameObject* object)
{
    return AnimPath_IsAnimPath(object) ? static_cast<AnimPathData*>(Object_GetTypeData(object)) : nullptr;
}

// A path value read as a whole number (truncated; 0 beyond the range).
int64_t Whole(float value)
{
    // Not-a-number, infinities and sizes from 2^31 up give 0, so the casts here and in KindOf stay
    // defined and lose only the fraction: 6.9 gives 6.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return 0;
    return static_cast<int64_t>(value);
}

int32_t KindOf(const AnimPathData* data)
{
    return static_cast<int32_t>(Whole(data->extensionValues[0]));
}

uint32_t AmountOf(const AnimPathData* data)
{
    return static_cast<uint32_t>(Whole(data->extensionValues[1]));
}

void PlayFromStart(GameObject* object, uint32_t clip)
{
    AnimSet_PlayClip(object->animSet, clip);
    AnimSet_SetTime(object->animSet, 0.0f);
}

int32_t CurrentClip(const GameObject* object)
{
    // -1 equals no clip, so an object without a set matches neither waiting nor collected.
    return object->animSet ? object->animSet->currentClip : -1;
}

bool IsGatherItem(int32_t kind)
{
    return kind >= 6 && kind <= 9;
}

void Init(GameObject* object, void*, uintptr_t)
{
    AnimPathData* data = PathOf(object);
    if (!data)
        return;
    if (object->animSet)
        PlayFromStart(object, 0);
    // The path counts itself into the level's totals: kind 6 as required, kinds 7 to 9 into the
    // optional counters 0 to 2 (kind 8 goes to counter 1). A second Init of the same path would
    // count it twice.
    const int32_t kind = KindOf(data);
    if (kind == 6)
        Game_SetGatherRequired(Game_GetGatherRequired() + 1);
    else if (IsGatherItem(kind))
        Game_SetGatherOptional(static_cast<uint32_t>(kind - 7), Game_GetGatherOptional(static_cast<uint32_t>(kind - 7)) + 1);
    const uint32_t mode = GameMode_Get();
    if (kind == kAlwaysActiveKind && (mode == GAME_MODE_TIME_TRIAL || mode == GAME_MODE_DEATH_RACE))
        AnimPath_SetAlwaysActive(data, 1);
}

void Collision(GameObject* object, void* otherObject, uintptr_t)
{
    AnimPathData* data = PathOf(object);
    auto* vehicle = static_cast<GameObject*>(otherObject);
    if (!data || !Vehicle_IsVehicle(vehicle))
        return;
    // Without clips nothing records that it was taken, so each collision call with a vehicle
    // applies it again.
    if (!object->animSet)
    {
        Vehicle_ApplyPickup(vehicle, KindOf(data), AmountOf(data));
        return;
    }
    // Once clip 1 has started, a second vehicle or a repeated contact gets nothing until clip 0 is
    // back.
    if (CurrentClip(object) != 0)
        return;
    Vehicle_ApplyPickup(vehicle, KindOf(data), AmountOf(data));
    PlayFromStart(object, 1);
}

void Update(GameObject* object, void*, uintptr_t)
{
    AnimPathData* data = PathOf(object);
    AnimSet* set = object->animSet;
    if (!data || !set)
        return;
    const bool hidden = object->node && (object->node->flags & kNodeHidden);
    // A collected pickup returns only when its clip has run out and its node is hidden. Gather
    // items (6 to 9) are left out and stay collected until Reset.
    if (CurrentClip(object) == 1 && AnimSet_GetClipTime(set) >= AnimSet_GetClipLength(set) && hidden &&
        !IsGatherItem(KindOf(data)))
        PlayFromStart(object, 0);
    // Frozen by distance, a collected clip jumps to its end.
    if ((data->flags & kAnimPathAnimFrozen) && CurrentClip(object) != 0)
    {
        AnimSet_FireEvents(set, kAnimEnter);
        AnimSet_SetTime(set, AnimSet_GetClipLength(set));
    }
}

void Reset(GameObject* object, void*, uintptr_t)
{
    if (object->animSet && object->body)
        PlayFromStart(object, 0);
}
} // namespace

void AnimPathCallbacks_Pickup_RegisterCallbacks()
{
    NamedCallbacks_Register("AnimPathCallbacks_Pickup_Init", &Init);
    NamedCallbacks_Register("AnimPathCallbacks_Pickup_Shutdown", &Shutdown);
    NamedCallbacks_Register("AnimPathCallbacks_Pickup_Collision", &Collision);
    NamedCallbacks_Register("AnimPathCallbacks_Pickup_Update", &Update);
    NamedCallbacks_Register("AnimPathCallbacks_Pickup_Reset", &Reset);
}

int32_t AnimPathCallbacks_Pickup_GetKind(const GameObject* object)
{
    const AnimPathData* data = PathOf(object);
    // Other paths may use their first extension value for something else, so the Init extension is
    // compared first.
    return data && data->constructorExtension == Init ? KindOf(data) : 0;
}
