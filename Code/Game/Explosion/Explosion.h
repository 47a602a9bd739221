// Explosions: ten animated objects made once per race from the explosion
// definition and reused, each playing its animation once where a missile
// detonates. They exist only while the game data's "UseDamage" is on.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct GameObject;
struct Pool;

constexpr uint32_t kExplosionSlots = 10;
constexpr uint32_t kExplosionNameSize = 260;

// Nothing for an empty name or with "UseDamage" off; else the module record
// and its ten objects, made in the pool (the race's objects made during the
// race), whose visual model is the named file.
void Explosion_LoadDef(const char* file, Pool* pool);
// Frees the module record; the objects go with their pool.
void Explosions_Free();
// A free explosion placed and started with the "explosion" sound; none when
// all ten are busy, "UseDamage" is off or nothing was loaded.
GameObject* Explosion_Spawn(const Vector3d* position, const Vector3d* direction, const Vector3d* up);
// The object of a slot, and whether the slot is taken.
GameObject* Explosion_GetObject(uint32_t slot);
uint32_t Explosion_IsInUse(uint32_t slot);
