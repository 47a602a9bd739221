// Weapon objects: the machine gun, which hits at once along the vehicle's
// aim; the mine, dropped onto the ground, fizzing until something touches it
// or its 20 s run out; the missile, flying along the ground for 3 s until it
// meets something; and the homing missile, which has data only. Their fire
// callbacks are registered by name for the vehicles' weapon slots.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct GameObject;

enum : uint32_t
{
    kWeaponArmed = 1, // a mine armed, a missile flying
    kWeaponExploding = 2,
};

constexpr float kMineLife = 20.0f;
constexpr float kMissileLife = 3.0f;
constexpr float kHomingMissileLife = 20.0f;
constexpr uint32_t kWeaponGroup = 16;

// Each kind is made from its definition in the weapons data; without one,
// the kind's weapon does nothing.
void MachineGun_RegisterCallbacks();
void Mine_RegisterCallbacks();
void Missile_RegisterCallbacks();

// The fire callbacks, each with the vehicle's current weapon slot.
void MachineGun_Fire(GameObject* vehicle);
void Mine_Fire(GameObject* vehicle);
void Missile_Fire(GameObject* vehicle);

uint32_t Mine_IsMine(const GameObject* object);
uint32_t Missile_IsMissile(const GameObject* object);
uint32_t HomingMissile_IsHomingMissile(const GameObject* object);
float Mine_GetDamage(const GameObject* mine);
float Missile_GetDamage(const GameObject* missile);
// 0 for another object.
uint32_t WeaponObject_GetState(const GameObject* object);
float WeaponObject_GetLife(const GameObject* object);
// Hidden, exploding on its next update.
void Missile_Explode(GameObject* missile);
void HomingMissile_Explode(GameObject* missile);
// The homing missile's constructor: its argument is the target.
void HomingMissile_Constructor(GameObject* object, void* sharedValues, uintptr_t target);
GameObject* HomingMissile_GetTarget(const GameObject* object);

// The vehicles' questions: what kind of weapon an object is, and its damage.
uint32_t WeaponObject_GetVehicleKind(const GameObject* object);
float WeaponObject_GetDamage(const GameObject* object);

// The body moved to the point in one step (strength 100). Overlaps are told
// to the object as collisions of kind 3; the move's result: 0 overlapping,
// 1 touching, 2 free.
int WeaponObject_Move(GameObject* object, const Vector3d* to, const Vector3d* up, const Vector3d* forward);
