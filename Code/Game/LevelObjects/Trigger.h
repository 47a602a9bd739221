// Triggers: phantom volumes that a vehicle entering faster than the
// threshold (FPVal0) fires, at most S32Val0 times a race (0 unlimited, a
// negative count -n a chance of one in n per entry). The fired state lasts
// one full update; leaving the volume releases it.
#pragma once

#include <cstdint>

struct GameObject;

enum : uint32_t
{
    kTriggerIdle = 0,
    kTriggerFired = 1,
    kTriggerHeld = 2,
    kTriggerReleased = 3,
};

// "Trigger_Constructor", "_Destructor", "_Update", "_Collision".
void Trigger_RegisterCallbacks();
void Trigger_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void Trigger_Destructor(GameObject* object, void* data, uintptr_t word);
void Trigger_Update(GameObject* object, void* data, uintptr_t word);
void Trigger_Collision(GameObject* object, void* data, uintptr_t side);
// The state of a trigger; 0 (idle) for any other object or none.
uint32_t Trigger_GetState(const GameObject* object);
// 1 when the idle trigger fires for the vehicle: strictly above the speed
// threshold and within its uses (counting this one) or its chance.
uint32_t Trigger_TestFire(GameObject* trigger, GameObject* vehicle);
