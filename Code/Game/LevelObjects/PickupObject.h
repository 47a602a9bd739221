// Pickup objects: the collectables of a level. One stands where its scene
// node puts it, spins and bobs (or plays its own clips), goes to the first
// vehicle that touches it, hides and comes back after its respawn time. A
// dropped one (the money a hit vehicle throws out) flies until it lands on
// a ground object and then stands there. Pickups that ride animation paths
// hand their kind and amount to the vehicle the same way.
#pragma once

#include <cstdint>

struct GameObject;

// The pickup's states.
enum : uint32_t
{
    kPickupAvailable = 1,
    kPickupCollecting = 2, // its "collected" clip plays
    kPickupHidden = 3,     // waiting for its respawn time
    kPickupDropped = 4,    // flying until it lands
    kPickupRemove = 5,
};

// "PickupObject_Constructor", "_Destructor", "_Update", "_Collision".
void PickupObject_RegisterCallbacks();
void PickupObject_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void PickupObject_Destructor(GameObject* object, void* data, uintptr_t word);
// data: the frame time (float*).
void PickupObject_Update(GameObject* object, void* data, uintptr_t word);
// data: the other object, or none.
void PickupObject_Collision(GameObject* object, void* data, uintptr_t side);

// Available again where it now stands, shown, its spin and bob from the start.
void PickupObject_Respawn(GameObject* object);
// Hidden until its respawn time has passed (for ever with none).
void PickupObject_Hide(GameObject* object);
// Hidden at once, or an animated pickup's "collected" clip started.
void PickupObject_Collect(GameObject* object);
// Hidden beyond the clipping distance from every human racer; else the spin
// and bob, or the pickup's own clip.
void PickupObject_UpdateVisual(GameObject* object);
// Flying: made solid by the caller, it lands on the next ground it touches.
void PickupObject_Drop(GameObject* object);

uint32_t PickupObject_IsPickup(const GameObject* object);
// 0 for an object that is no pickup.
int32_t PickupObject_GetKind(const GameObject* object);
uint32_t PickupObject_GetAmount(const GameObject* object);
uint32_t PickupObject_GetState(const GameObject* object);

// The pickup riding an animation path: its sub-callbacks, by the names the
// path's definition gives them ("AnimPathCallbacks_Pickup_Init", ...).
void AnimPathCallbacks_Pickup_RegisterCallbacks();
// The path's kind (FPVal2, truncated) when its Init is the pickup's; else 0.
int32_t AnimPathCallbacks_Pickup_GetKind(const GameObject* object);

// Which vehicle weapon slot takes a pickup as its ammunition: the weapon
// slots install the answer; without one no pickup is ammunition. It adds the
// amount (capped at the slot's maximum) and answers 1 when a slot took it.
typedef uint32_t (*PickupAmmunitionFn)(GameObject* vehicle, const GameObject* pickup, uint32_t amount);
void PickupObject_SetAmmunitionFn(PickupAmmunitionFn fn);
