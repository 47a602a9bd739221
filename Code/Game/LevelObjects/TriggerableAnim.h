// Triggerable animations: placed under their trigger in the level scene,
// each plays its animation once every time the trigger fires, and waits
// for the trigger to go idle before it may play again.
#pragma once

#include <cstdint>

struct GameObject;

enum : uint32_t
{
    kTriggerableWaiting = 0,
    kTriggerablePlaying = 1,
    kTriggerableDone = 2,
};

// "TriggerableAnim_Constructor", "_Destructor", "_Update", "_Collision".
void TriggerableAnim_RegisterCallbacks();
void TriggerableAnim_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void TriggerableAnim_Destructor(GameObject* object, void* data, uintptr_t word);
void TriggerableAnim_Update(GameObject* object, void* data, uintptr_t word);
void TriggerableAnim_Collision(GameObject* object, void* data, uintptr_t side);
// 0 for an object that is no triggerable animation.
uint32_t TriggerableAnim_GetState(const GameObject* object);
// The object of the parent scene node it was made under; none without one
// (or once that object is gone).
GameObject* TriggerableAnim_GetTrigger(const GameObject* object);
