// Debris: the parts a damaged vehicle throws off. A debris definition makes a
// template, kept out of the scene and the physics world, that each throw
// clones; a thrown part flies, knocks with its "debris" sound (StringVal0)
// and removes itself once its body comes to rest or after 25 seconds.
// Vector3dVal0 gives the spread across, the upward speed and the spread along.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct GameObject;

enum : uint32_t
{
    kDebrisTemplate = 0,
    kDebrisFlying = 1,
    kDebrisRemove = 2,
};

// "Debris_Constructor", "_Destructor", "_Update", "_Collision".
void Debris_RegisterCallbacks();
void Debris_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void Debris_Destructor(GameObject* object, void* data, uintptr_t word);
void Debris_Update(GameObject* object, void* data, uintptr_t word);
void Debris_Collision(GameObject* object, void* data, uintptr_t side);
// One part of the template thrown from the position, turned to the forward
// and up, spinning at the angular velocity, in the template's pool; none when
// the object is no debris template or the clone cannot be made.
GameObject* Debris_SpawnFromVehicle(GameObject* debris, const Vector3d* position, const Vector3d* forward,
                                    const Vector3d* up, const Vector3d* angularVelocity);
uint32_t Debris_IsDebris(const GameObject* object);
// 0 for an object that is no debris.
uint32_t Debris_GetState(const GameObject* object);
