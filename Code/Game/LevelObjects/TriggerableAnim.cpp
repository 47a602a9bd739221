// Triggerable animations: waiting for the trigger, playing once, and
// waiting for it to go idle.
#include "Game/LevelObjects/TriggerableAnim.h"

#include "Engine/Base/Memory.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/LevelObjects/Trigger.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Graph/Node.h"

namespace
{
// Plays an object's animation once each time the trigger above it in the scene graph fires. The
// constructor finds that trigger through the parent node; after that Update polls its state, since
// the trigger never calls back. A finished animation stays on its last frame until the trigger is
// idle, then rewinds and waits for the next firing.
struct TriggerableAnimData
{
    uint32_t state;
    GameObject* trigger;
    uint32_t triggerSerial;
};

// The constructor identifies the type, so other objects' type data is never read with this layout.
TriggerableAnimData* DataOf(const GameObject* object)
{
    return object && object->callbacks.constructor == TriggerableAnim_Constructor
               ? static_cast<TriggerableAnimData*>(Object_GetTypeData(object))
               : nullptr;
}
} // namespace

void TriggerableAnim_RegisterCallbacks()
{
    NamedCallbacks_Register("TriggerableAnim_Constructor", &TriggerableAnim_Constructor);
    NamedCallbacks_Register("TriggerableAnim_Destructor", &TriggerableAnim_Destructor);
    NamedCallbacks_Register("TriggerableAnim_Update", &TriggerableAnim_Update);
    NamedCallbacks_Register("TriggerableAnim_Collision", &TriggerableAnim_Collision);
}

void TriggerableAnim_Constructor(GameObject* object, void*, uintptr_t)
{
    auto* data =
        static_cast<TriggerableAnimData*>(Mem_Calloc(sizeof(TriggerableAnimData), alignof(TriggerableAnimData)));
    Object_SetTypeData(object, data);
    Node* node = ObjectDefs_GetCurrentNode();
    Node* parent = node ? Node_GetParent(node) : nullptr;
    // The parent's object must already be linked to its node at this point. Otherwise the trigger
    // stays null, reads as idle for ever and the animation never starts.
    if (data && parent)
    {
        data->trigger = static_cast<GameObject*>(parent->userData);
        // The serial is kept with the pointer so that GetTrigger can tell this trigger from a
        // later object in the same place.
        data->triggerSerial = data->trigger ? data->trigger->serial : 0;
    }
    ObjectDefs_PlaceAtCurrentNode(object);
}

void TriggerableAnim_Destructor(GameObject* object, void*, uintptr_t)
{
    Mem_Free(LevelObjects_TakeTypeData(object));
}

void TriggerableAnim_Update(GameObject* object, void* frameTime, uintptr_t)
{
    TriggerableAnimData* data = DataOf(object);
    if (!data)
        return;
    // A trigger that has gone gives null here, which reads as idle: a running animation still
    // finishes and rewinds, but none starts again.
    const uint32_t triggerState = Trigger_GetState(TriggerableAnim_GetTrigger(object));
    switch (data->state)
    {
    case kTriggerableWaiting:
        // Only the short fired state starts it; a trigger first seen as held does not.
        if (triggerState == kTriggerFired)
            data->state = kTriggerablePlaying;
        break;
    case kTriggerablePlaying:
        if (LevelObjects_AdvanceToEnd(object, *static_cast<const float*>(frameTime)))
            data->state = kTriggerableDone;
        break;
    default:
        // Firings during play or before this rewind are not remembered. The rewind and the next
        // start also take separate updates, so the trigger must fire anew once the object is
        // waiting.
        if (triggerState == kTriggerIdle)
        {
            Object_SetAnimTime(object, 0.0f);
            data->state = kTriggerableWaiting;
        }
        break;
    }
}

void TriggerableAnim_Collision(GameObject*, void*, uintptr_t)
{
}

uint32_t TriggerableAnim_GetState(const GameObject* object)
{
    const TriggerableAnimData* data = DataOf(object);
    return data ? data->state : 0;
}

GameObject* TriggerableAnim_GetTrigger(const GameObject* object)
{
    const TriggerableAnimData* data = DataOf(object);
    // Checked at each call rather than once, because the trigger can be destroyed before this
    // object.
    return data && Object_IsAlive(data->trigger, data->triggerSerial) ? data->trigger : nullptr;
}
