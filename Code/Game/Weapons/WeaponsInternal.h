// The weapon objects' shared parts, for the weapons module's sources only.
#pragma once

#include "Game/Weapons/Weapons.h"
#include "Game/WeaponsData/WeaponsData.h"

#include <cstddef>

struct AnimSet;
struct Node;
struct ObjectDef;
struct Sound;
struct WeaponSlot;

// The kind's definition in the weapons data; none while it is missing.
const ObjectDef* Weapon_GetDef(uint32_t kind);
// The current slot's outlet in the world; 0 without a slot.
int Weapon_GetMuzzle(GameObject* vehicle, const WeaponSlot** slot, Vector3d* muzzle);
// The ground straight below the point within the distance: 1 and its point
// and normal; else 0, the origin and the world up.
int Weapon_FindGround(const Vector3d* from, const Vector3d* to, Vector3d* point, Vector3d* normal);
// A weapon object of the kind in the race's spawned objects, its callbacks
// and type data given, collision group 16, the body pinned and telling of
// its collisions: none when it cannot be made.
struct WeaponObjectDesc
{
    uint32_t kind;
    Node* node;       // none: the definition's visual; else this node with its
    AnimSet* animSet; // animation set, owned by the object once made (or destroyed)
    const Vector3d* position;
    const Vector3d* up;
    const Vector3d* forward;
    uint32_t definitionWord;
    void (*constructor)(GameObject*, void*, uintptr_t);
    void (*destructor)(GameObject*, void*, uintptr_t);
    void (*update)(GameObject*, void*, uintptr_t);
    void (*collision)(GameObject*, void*, uintptr_t);
    uintptr_t constructorArg;
};
GameObject* Weapon_CreateObject(const WeaponObjectDesc* desc);
// The explosion of state 2: at the node, then the body out of the events and the object destroyed.
void Weapon_Detonate(GameObject* object);
// A looping voice of the race's group 0 at the node.
Sound* Weapon_PlayLoop(const char* name, GameObject* object);
// What every weapon object's type data begins with.
struct WeaponObjectHead
{
    uint32_t state;
    float life;
    Sound* voice; // looping while it lives
};
// The head of a mine, missile or homing missile; none for other objects.
WeaponObjectHead* Weapon_GetHead(const GameObject* object);
// Zeroed type data of the size with its head armed: the life and a looping voice.
void* Weapon_MakeData(GameObject* object, size_t size, size_t alignment, float life, const char* voice);
// The voice released and the type data freed.
void Weapon_FreeData(GameObject* object);
// Hidden, exploding on its next update.
void Weapon_Explode(GameObject* object);
