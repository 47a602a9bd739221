// Melee weapon spheres: a vehicle's melee weapon is an animation set whose
// clips are its attacks (clip 0 is rest). Every node of a clip named with
// "Weapon" becomes an invisible sphere that follows the node while its clip
// plays, pushes what it strikes, damages struck vehicles and scores one hit
// and one kill a swing for the attacker.
#pragma once

#include "Scene/Anim/AnimSet.h"

#include <cstdint>

struct ConfigEntry;
struct GameObject;
struct Node;

// A weapon node's name split at "_": "Weapon_N_radius_damage_push", empty
// fields included; the second field has no use.
struct AnimWeaponNode
{
    float radius;
    float damage;
    float push; // 0 without a fifth field
};
// 1 for a name with "Weapon" whose radius is finite and above 0 and whose
// damage and push are finite; the fields read into out.
uint32_t AnimWeapon_ParseNodeName(const char* name, AnimWeaponNode* out);

// The melee set named by "Name" of the configuration's "AnimWeapon" block,
// loaded with the suffix "Anim" under the parent, its triggers calling the
// callback, and a sphere made in the race's level objects for every weapon
// node of its clips; none without a name or a set.
AnimSet* AnimWeapon_Load(GameObject* vehicle, ConfigEntry* config, Node* parent, AnimTriggerFn trigger);
// The sphere of one node of the clip (none when the node is no weapon node).
GameObject* AnimWeapon_CreateSphere(Node* node, GameObject* vehicle, AnimSet* set, uint32_t clip);

void AnimWeapon_Constructor(GameObject* object, void* data, uintptr_t word);
void AnimWeapon_Destructor(GameObject* object, void* data, uintptr_t word);
void AnimWeapon_Update(GameObject* object, void* data, uintptr_t word);
void AnimWeapon_Collision(GameObject* object, void* other, uintptr_t side);
uint32_t AnimWeapon_IsAnimWeapon(const GameObject* object);
// Back to idle (a race restart).
void AnimWeapon_Reset(GameObject* object);
// 1 while the sphere's clip plays.
uint32_t AnimWeapon_IsActive(const GameObject* object);
GameObject* AnimWeapon_GetOwner(const GameObject* object);
