// Shoot objects: level targets with health (FPVal0). Missiles and vehicles
// wear it down; at the hit threshold (FPVal1) the first part of the scene
// animation plays up to the hit end time (FPVal2), and at no health the rest
// of it, the break, at whose start the solid body gives way to the broken
// model of StringVal0 (without one the target keeps no body). A restart
// builds it again.
#pragma once

#include <cstdint>

struct GameObject;

enum : uint32_t
{
    kShootIntact = 0,
    kShootHit = 1,
    kShootBreaking = 2,
    kShootBroken = 3,
};

// "ShootObject_Constructor", "_Destructor", "_Update", "_Collision".
void ShootObject_RegisterCallbacks();
void ShootObject_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void ShootObject_Destructor(GameObject* object, void* data, uintptr_t word);
void ShootObject_Update(GameObject* object, void* data, uintptr_t word);
void ShootObject_Collision(GameObject* object, void* data, uintptr_t side);
// Whole again where it was made, its solid body back.
void ShootObject_Reset(GameObject* object);
uint32_t ShootObject_IsShootObject(const GameObject* object);
// 0 for an object that is no shoot object.
uint32_t ShootObject_GetState(const GameObject* object);
float ShootObject_GetHealth(const GameObject* object);

// What the weapon objects tell of a missile: which objects are missiles (or
// homing missiles), the damage one deals, and its end (hidden and stopped).
// Without them no object is a missile.
struct ShootObjectMissileHooks
{
    uint32_t (*isMissile)(const GameObject* object);
    float (*damage)(const GameObject* missile);
    void (*finish)(GameObject* missile);
};
// Copies the table; none empties it.
void ShootObject_SetMissileHooks(const ShootObjectMissileHooks* hooks);
