// The mine: dropped onto the ground below the muzzle, fizzing until it is
// touched or its life runs out, then exploding on its next update.
#include "Game/Weapons/WeaponsInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/Sound.h"
#include "Game/Effects/Effects.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Graph/Node.h"

namespace
{
constexpr float kFizzInterval = 0.1f;
constexpr float kDropReach = 100.0f;
constexpr float kRestHeight = 1.5f;

struct MineData
{
    WeaponObjectHead head;
    float fizzTimer;
    float damage;
};

// The constructor check comes before the cast, so other objects and null give null instead of
// having foreign data read as a mine's.
MineData* DataOf(const GameObject* object)
{
    return Mine_IsMine(object) ? static_cast<MineData*>(Object_GetTypeData(object)) : nullptr;
}

// The damage is not known here; Mine_Fire fills it in once the object has been created.
void Constructor(GameObject* object, void*, uintptr_t)
{
    if (auto* d = static_cast<MineData*>(
            Weapon_MakeData(object, sizeof(MineData), alignof(MineData), kMineLife, "MineFizzing")))
        d->fizzTimer = kFizzInterval;
}

void Destructor(GameObject* object, void*, uintptr_t)
{
    Weapon_FreeData(object);
}

void Fizz(GameObject* object)
{
    Vector3d at, up, forward;
    Object_GetPosition(object, &at, &up, &forward);
    const Vector3d velocity = {2.0f * Math_RandomSigned(), 2.0f, 2.0f * Math_RandomSigned()};
    const float size[2] = {1.0f, 1.0f};
    Particle* p = Particle_Create(nullptr, Effects_GetMineFizz(), &at, &velocity, size, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f);
    if (!p)
        return;
    Particle_SetRotation(p, 720.0f + 360.0f * Math_RandomSigned());
    Particle_SetFadeFlags(p, 1, 0);
    Particle_SetBatched(p, 1);
}

void Update(GameObject* object, void* data, uintptr_t)
{
    MineData* d = DataOf(object);
    if (!d || !Weapon_GetDef(kWeaponDefMine))
        return;
    // Tested before the timers, so a mine marked on one update detonates on the next and fizzes no
    // more in between.
    if (d->head.state == kWeaponExploding)
    {
        Weapon_Detonate(object);
        return;
    }
    const float dt = *static_cast<const float*>(data);
    d->fizzTimer -= dt;
    if (d->fizzTimer <= 0.0f)
    {
        // The timer restarts from the full interval, so an update makes at most one particle: a
        // step of 0.25 s still gives one, not two.
        d->fizzTimer = kFizzInterval;
        Fizz(object);
    }
    d->head.life -= dt;
    // Running out of life only marks the mine; the state test above does the rest on the next
    // update.
    if (d->head.life < 0.0f)
        d->head.state = kWeaponExploding;
}

// Only an armed mine reacts, so further contacts after it has begun to explode change nothing.
void Collision(GameObject* object, void*, uintptr_t)
{
    MineData* d = DataOf(object);
    if (d && Weapon_GetDef(kWeaponDefMine) && d->head.state == kWeaponArmed && ObjectCollision_GetKind() == 1)
        Weapon_Explode(object);
}
} // namespace

void Mine_Fire(GameObject* vehicle)
{
    const ObjectDef* def = Weapon_GetDef(kWeaponDefMine);
    const WeaponSlot* slot = nullptr;
    Vector3d muzzle;
    if (!def || !Weapon_GetMuzzle(vehicle, &slot, &muzzle))
        return;
    // The search for ground goes straight down from the muzzle for 100 units.
    const Vector3d below = {muzzle.x, muzzle.y - kDropReach, muzzle.z};
    Vector3d at, normal;
    Weapon_FindGround(&muzzle, &below, &at, &normal);
    at.y += kRestHeight;
    WeaponObjectDesc desc{};
    desc.kind = kWeaponDefMine;
    desc.position = &at;
    // The ground's normal serves as the up vector, so the mine tilts with a slope.
    desc.up = &normal;
    desc.forward = Vehicle_GetForward(vehicle);
    desc.constructor = Constructor;
    desc.destructor = Destructor;
    desc.update = Update;
    desc.collision = Collision;
    GameObject* mine = Weapon_CreateObject(&desc);
    if (!mine)
        return;
    // The damage is copied from the slot at the drop, and later changes to the slot do not reach
    // mines already lying.
    if (MineData* d = DataOf(mine))
        d->damage = slot->damage;
    if (slot->sound)
        Sound_Play(slot->sound, vehicle->node);
}

// The constructor's address identifies the type; it is local to this source, so no other kind of
// object carries it.
uint32_t Mine_IsMine(const GameObject* object)
{
    return object && object->callbacks.constructor == Constructor;
}

float Mine_GetDamage(const GameObject* mine)
{
    const MineData* d = DataOf(mine);
    return d ? d->damage : 0.0f;
}

