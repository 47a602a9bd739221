// The missile, flying straight along the ground 1.5 above it for 3 s and
// exploding on what it meets, never its firer; and the homing missile's data.
#include "Game/Weapons/WeaponsInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/Sound.h"
#include "Game/Effects/Effects.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Graph/Node.h"

namespace
{
constexpr float kSmokeInterval = 0.02f;
constexpr float kGroundAbove = 5.0f;
constexpr float kGroundBelow = 10.0f;
constexpr float kHoverHeight = 1.5f;
// The move of one update is tested at five points, so that a fast missile does not jump over thin
// obstacles: a move of 5 units is checked after each unit.
constexpr int kSweepSteps = 5;
constexpr float kPastOverlap = 0.1f;
constexpr float kImpulseStrength = 100.0f;

struct MissileData
{
    WeaponObjectHead head;
    float smokeTimer;
    Vector3d velocity;
    GameObject* firer;
    // Checked together with the pointer, this tells whether the firer still exists, since the
    // missile can outlast it.
    uint32_t firerSerial;
    float damage;
};

struct HomingMissileData
{
    WeaponObjectHead head;
    // Handed in through the constructor's parameter.
    GameObject* target;
};

MissileData* DataOf(const GameObject* object)
{
    return Missile_IsMissile(object) ? static_cast<MissileData*>(Object_GetTypeData(object)) : nullptr;
}

HomingMissileData* HomingOf(const GameObject* object)
{
    return HomingMissile_IsHomingMissile(object) ? static_cast<HomingMissileData*>(Object_GetTypeData(object))
                                                 : nullptr;
}

// Null once the firer is gone; the pointer is followed only after the serial has been checked.
KhRigidBody* FirerBody(const MissileData* d)
{
    return d->firer && Object_IsAlive(d->firer, d->firerSerial) ? d->firer->body : nullptr;
}

void Constructor(GameObject* object, void*, uintptr_t)
{
    // Without data there is nothing to fly; Missile_Fire then finds none and leaves the object as
    // it is.
    if (!Weapon_MakeData(object, sizeof(MissileData), alignof(MissileData), kMissileLife, "MissileFlying"))
        return;
    if (object->animSet)
    {
        AnimSet_PlayClip(object->animSet, 0);
        AnimSet_SetTime(object->animSet, 0.0f);
    }
}

void Destructor(GameObject* object, void*, uintptr_t)
{
    Weapon_FreeData(object);
}

void Smoke(const Vector3d& at)
{
    // With no velocity of its own, each puff stays where the missile left it and forms the trail.
    const Vector3d still = {};
    const float size[2] = {1.0f, 1.0f};
    Particle* p =
        Particle_Create(nullptr, Effects_GetMissileSmoke(), &at, &still, size, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f);
    if (!p)
        return;
    Particle_SetFadeFlags(p, 1, 0);
    Particle_SetBatched(p, 1);
}

// From the position towards the target in fifths, stopping at what the body meets.
void Sweep(GameObject* object, const Vector3d& from, const Vector3d& to, const Vector3d& up)
{
    Vector3d step;
    Vec3_Sub(&step, &to, &from);
    Vec3_Scale(&step, &step, 1.0f / kSweepSteps);
    Vector3d direction = step;
    // A move of length 0 has no direction to hand on, so the body is left where it is.
    if (Vec3_Normalize(&direction) == 0.0f)
        return;
    Vector3d previous = from;
    for (int i = 1; i <= kSweepSteps; ++i)
    {
        Vector3d point;
        Vec3_Add(&point, &previous, &step);
        // A result of 0 reports the contact and ends the sweep just past the last point reached, 1
        // ends it at once, and any other value lets the next fifth follow.
        const int result =
            KhRigidBody_Teleport(Objects_GetWorld(), object->body, &point, &up, &direction, kImpulseStrength);
        if (result == 0)
        {
            // The contact is reported before the body is placed. Handlers may have removed the
            // object or its body by then, hence the test before the position is set.
            ObjectCollision_DispatchPhantom(object);
            Vector3d past;
            Vec3_Scale(&past, &direction, kPastOverlap);
            Vec3_Add(&past, &past, &previous);
            if (Object_IsAlive(object, object->serial) && object->body)
                KhRigidBody_SetPosition(object->body, &past);
            return;
        }
        if (result == 1)
            return;
        previous = point;
    }
}

// Moves the missile by one time step: smoke at the old position, then the new target, its height
// over the ground and the sweep towards it. Life runs down last, even for a missile without a
// body, which does not move.
void Fly(GameObject* object, MissileData* d, float dt)
{
    if (object->animSet)
        AnimSet_Advance(object->animSet, dt, kAnimEndOwn);
    Vector3d position, up, forward;
    Object_GetPosition(object, &position, &up, &forward);
    d->smokeTimer -= dt;
    if (d->smokeTimer <= 0.0f)
    {
        d->smokeTimer = kSmokeInterval;
        Smoke(position);
    }
    Vector3d target;
    Vec3_Scale(&target, &d->velocity, dt);
    Vec3_Add(&target, &target, &position);
    // The search begins 5 above the target so that rising ground is still found, and reaches 10
    // below it for falling ground.
    const Vector3d above = {target.x, target.y + kGroundAbove, target.z};
    const Vector3d below = {target.x, target.y - kGroundBelow, target.z};
    Vector3d ground, normal;
    // Ground at height 20 puts the missile at 21.5. Where none is found, it keeps its present
    // height and flies on level.
    if (Weapon_FindGround(&above, &below, &ground, &normal))
        target.y = ground.y + kHoverHeight;
    if (object->body)
        Sweep(object, position, target, up);
    d->head.life -= dt;
    if (d->head.life < 0.0f)
        d->head.state = kWeaponExploding;
}

void Update(GameObject* object, void* data, uintptr_t)
{
    MissileData* d = DataOf(object);
    if (!d || !Weapon_GetDef(kWeaponDefMissile))
        return;
    // The state is tested before flying, so a missile marked as exploding does not move again.
    if (d->head.state == kWeaponExploding)
    {
        KhRigidBody* firer = FirerBody(d);
        KhWorld* world = Objects_GetWorld();
        // Missile_Fire switched this pair of bodies off. It is restored before the detonation,
        // while the missile's body is still at hand, and skipped when the firer no longer exists.
        if (firer && object->body)
            KhWorld_EnableCollisionPair(world, object->body, firer);
        Weapon_Detonate(object);
        return;
    }
    Fly(object, d, *static_cast<const float*>(data));
}

void Collision(GameObject* object, void* other, uintptr_t)
{
    MissileData* d = DataOf(object);
    const uint32_t kind = ObjectCollision_GetKind();
    // Contacts of kinds other than 1 and 3 are ignored.
    if (!d || !Weapon_GetDef(kWeaponDefMissile) || (kind != 1 && kind != 3))
        return;
    // Its firer's body is out of its collisions; an overlap test still sees it.
    if (other && other == d->firer)
        return;
    Missile_Explode(object);
}

} // namespace

void Missile_Fire(GameObject* vehicle)
{
    const ObjectDef* def = Weapon_GetDef(kWeaponDefMissile);
    const WeaponSlot* slot = nullptr;
    Vector3d muzzle;
    if (!def || !Weapon_GetMuzzle(vehicle, &slot, &muzzle))
        return;
    WeaponObjectDesc desc{};
    desc.kind = kWeaponDefMissile;
    // The missile gets its own copy of the slot's animation on a node under the root, so it plays
    // apart from the vehicle and its weapon. If the node cannot be made, the missile flies without
    // an animation.
    if (slot->anim && (desc.node = Node_Create(Objects_GetRootNode())) != nullptr)
        desc.animSet = AnimSet_Clone(slot->anim, desc.node);
    desc.position = &muzzle;
    desc.up = Vehicle_GetUp(vehicle);
    desc.forward = Vehicle_GetForward(vehicle);
    desc.definitionWord = kObjectDefinitionHits;
    desc.constructor = Constructor;
    desc.destructor = Destructor;
    desc.update = Update;
    desc.collision = Collision;
    GameObject* missile = Weapon_CreateObject(&desc);
    // This also covers a failed creation, because DataOf gives null for a null object.
    MissileData* d = DataOf(missile);
    if (!d)
        return;
    // The velocity is fixed at firing, in units per second. Fly later adjusts only the height, so
    // the missile does not follow the vehicle's turns.
    Vec3_Scale(&d->velocity, Vehicle_GetForward(vehicle), slot->speed);
    d->firer = vehicle;
    d->firerSerial = vehicle->serial;
    d->damage = slot->damage;
    // The missile starts at the firer's muzzle and would otherwise collide with its body at once.
    if (missile->body && vehicle->body)
        KhWorld_DisableCollisionPair(Objects_GetWorld(), missile->body, vehicle->body);
    if (slot->sound)
        Sound_Play(slot->sound, vehicle->node);
}

uint32_t Missile_IsMissile(const GameObject* object)
{
    return object && object->callbacks.constructor == Constructor;
}

float Missile_GetDamage(const GameObject* missile)
{
    const MissileData* d = DataOf(missile);
    return d ? d->damage : 0.0f;
}

// Other objects are ignored, so the call needs no type check beforehand.
void Missile_Explode(GameObject* missile)
{
    if (Missile_IsMissile(missile))
        Weapon_Explode(missile);
}

// The target arrives as an integer and is turned back into the object pointer it was made from.
// Nothing is stored when the data cannot be allocated.
void HomingMissile_Constructor(GameObject* object, void*, uintptr_t target)
{
    if (auto* d = static_cast<HomingMissileData*>(Weapon_MakeData(
            object, sizeof(HomingMissileData), alignof(HomingMissileData), kHomingMissileLife, "HomingMissileFlying")))
        d->target = reinterpret_cast<GameObject*>(target);
}

// The homing missile has its own constructor, so Missile_IsMissile is false for it and the two
// data layouts are never mixed up.
uint32_t HomingMissile_IsHomingMissile(const GameObject* object)
{
    return object && object->callbacks.constructor == HomingMissile_Constructor;
}

// Null for other objects as well as for a homing missile created without a target.
GameObject* HomingMissile_GetTarget(const GameObject* object)
{
    const HomingMissileData* d = HomingOf(object);
    return d ? d->target : nullptr;
}

void HomingMissile_Explode(GameObject* missile)
{
    if (HomingMissile_IsHomingMissile(missile))
        Weapon_Explode(missile);
}
