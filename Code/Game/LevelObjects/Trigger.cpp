// Triggers: firing on entry, the one-update fired state and the release.
#include "Game/LevelObjects/Trigger.h"

#include "Engine/Base/Memory.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/Random/GameRandom.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"

namespace
{
// Turns a vehicle's entry into and exit from a phantom volume into a state that other objects can
// poll. Collision sets the fired and released states, and Update lets each last briefly before
// moving on to held or idle. A trigger fires only from idle, so after firing it must be released
// and settle before it can fire again.
struct TriggerData
{
    uint32_t state;
    uint32_t frames; // updates since the last change of state
    int32_t uses;    // S32Val0
    uint32_t timesUsed;
    float speedThreshold; // FPVal0
};

TriggerData* DataOf(const GameObject* object)
{
    // Known by its update callback, not its constructor, so an object that uses Trigger_Update
    // must have a TriggerData as its type data.
    return object && object->callbacks.update == Trigger_Update ? static_cast<TriggerData*>(Object_GetTypeData(object))
                                                                 : nullptr;
}

void Enter(TriggerData* data, uint32_t state)
{
    data->state = state;
    // Without the restart, a new state would inherit the old count and could end after a single
    // update.
    data->frames = 0;
}
} // namespace

void Trigger_RegisterCallbacks()
{
    NamedCallbacks_Register("Trigger_Constructor", &Trigger_Constructor);
    NamedCallbacks_Register("Trigger_Destructor", &Trigger_Destructor);
    NamedCallbacks_Register("Trigger_Update", &Trigger_Update);
    NamedCallbacks_Register("Trigger_Collision", &Trigger_Collision);
}

void Trigger_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    auto* data = static_cast<TriggerData*>(Mem_Calloc(sizeof(TriggerData), alignof(TriggerData)));
    Object_SetTypeData(object, data);
    if (data)
    {
        const ObjectSharedValues* values = LevelObjects_Values(sharedValues);
        data->speedThreshold = values->floats[0];
        data->uses = values->signeds[0];
    }
    ObjectDefs_PlaceAtCurrentNode(object);
    LevelObjects_MakeStillPhantom(object);
}

void Trigger_Destructor(GameObject* object, void*, uintptr_t)
{
    Mem_Free(LevelObjects_TakeTypeData(object));
}

void Trigger_Update(GameObject* object, void*, uintptr_t)
{
    TriggerData* data = DataOf(object);
    if (!data || (data->state != kTriggerFired && data->state != kTriggerReleased))
        return;
    // Two updates are counted because the collision may come before or after the pollers in a
    // frame. The first leaves the state standing, the second ends it, so a poller updated once per
    // frame sees it either way.
    if (++data->frames >= 2)
        Enter(data, data->state == kTriggerFired ? kTriggerHeld : kTriggerIdle);
}

void Trigger_Collision(GameObject* object, void* otherObject, uintptr_t)
{
    TriggerData* data = DataOf(object);
    auto* vehicle = static_cast<GameObject*>(otherObject);
    if (!data || ObjectCollision_GetKind() != 2 || !Vehicle_IsVehicle(vehicle))
        return;
    const uint32_t code = ObjectCollision_GetEventCode();
    // TestFire uses up one of the counted uses when it succeeds, so it is called once per entry
    // and only for entries.
    if (code == 0 && Trigger_TestFire(object, vehicle))
        Enter(data, kTriggerFired);
    else if (code == 1)
        Enter(data, kTriggerReleased);
}

uint32_t Trigger_GetState(const GameObject* object)
{
    const TriggerData* data = DataOf(object);
    return data ? data->state : kTriggerIdle;
}

uint32_t Trigger_TestFire(GameObject* trigger, GameObject* vehicle)
{
    TriggerData* data = DataOf(trigger);
    // Written as a negated "greater", so a speed or threshold that is not a number refuses to
    // fire.
    if (!data || data->state != kTriggerIdle || !vehicle || !(Vehicle_GetSpeed(vehicle) > data->speedThreshold))
        return 0;
    if (data->uses == 0)
        return 1;
    if (data->uses > 0)
    {
        // With 3 uses, the entries that find 0, 1 and 2 used fire, and the fourth is refused.
        if (data->timesUsed >= static_cast<uint32_t>(data->uses))
            return 0;
        ++data->timesUsed;
        return 1;
    }
    // A chance of one in -uses; the most negative count is one in 2^31 - 1.
    const int32_t odds = data->uses == INT32_MIN ? INT32_MAX : -data->uses;
    // A count of -4 draws below 4 and fires on 0. The draw is made only after the idle and speed
    // tests pass, so refused entries take no random number.
    return GameRandom_Below(odds) == 0 ? 1 : 0;
}
