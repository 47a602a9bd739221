// The weapons' shared definitions and registration, the objects' common
// making, moving and detonation, and the machine gun.
#include "Game/Weapons/WeaponsInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Effects/Effects.h"
#include "Game/Explosion/Explosion.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Graph/Node.h"

#include <cmath>

namespace
{
// Shared groundwork for the weapon objects, plus the machine gun, which makes no object. A fired
// object is built by Weapon_CreateObject from a copy of its kind's definition, and Weapon_MakeData
// gives it type data that begins with a WeaponObjectHead. State, life and voice are reached
// through that head. Weapon_Explode only hides the object and marks its state, while
// Weapon_Detonate spawns the explosion and destroys it. MachineGun_Fire settles its hit, damage
// and effects within the one call.
constexpr float kImpulseStrength = 100.0f;
constexpr uint32_t kImpactSparks = 5;
constexpr uint32_t kLoopFrequency = 24000;

// Takes the result of Particle_Create directly, so a particle that could not be made is skipped
// here and callers need no check of their own.
void Batched(Particle* particle, bool fading)
{
    if (!particle)
        return;
    Particle_SetBatched(particle, 1);
    if (fading)
        Particle_SetFadeFlags(particle, 1, 0);
}

// Each velocity component is drawn separately, so the sparks scatter around the point in no
// preferred direction.
void ImpactSparks(const Vector3d& at)
{
    const float size[2] = {1.0f, 1.0f};
    for (uint32_t i = 0; i < kImpactSparks; ++i)
    {
        const Vector3d velocity = {5.0f * Math_RandomSigned(), 5.0f * Math_RandomSigned(),
                                   5.0f * Math_RandomSigned()};
        Particle* spark =
            Particle_Create(nullptr, Effects_GetSparkEffect(), &at, &velocity, size, 1.0f, 1.0f, 0.0f, 0.75f, 1.0f);
        if (spark)
            Particle_SetRotation(spark, 10.0f * Math_RandomSigned());
        Batched(spark, true);
    }
}
// A visual that no object took.
void ReleaseVisual(const WeaponObjectDesc* desc)
{
    AnimSet* set = desc->animSet;
    Node* node = desc->node;
    AnimSet_Destroy(&set);
    Node_Destroy(&node);
}
} // namespace

const ObjectDef* Weapon_GetDef(uint32_t kind)
{
    return WeaponsData_GetWeaponDef(kind);
}

void MachineGun_RegisterCallbacks()
{
    // The string is the key under which weapon slots find the callback, so renaming the function
    // must leave the string unchanged.
    NamedCallbacks_Register("MachineGun_Fire", &MachineGun_Fire);
}

void Mine_RegisterCallbacks()
{
    NamedCallbacks_Register("Mine_Fire", &Mine_Fire);
}

void Missile_RegisterCallbacks()
{
    NamedCallbacks_Register("Missile_Fire", &Missile_Fire);
}

// Sets the slot to null unless the object is a vehicle. On a return of 0 the muzzle is left
// unwritten, and the slot may still be set when only the node is missing, so callers must test the
// result and not the slot.
int Weapon_GetMuzzle(GameObject* vehicle, const WeaponSlot** slot, Vector3d* muzzle)
{
    *slot = vehicle && Vehicle_IsVehicle(vehicle) ? Vehicle_GetCurrentWeaponSlot(vehicle) : nullptr;
    if (!*slot || !vehicle->node)
        return 0;
    Node_LocalToWorld(vehicle->node, muzzle, &(*slot)->outlet);
    return 1;
}

// Tests only the segment between the two points, so the caller chooses direction and reach. On a
// miss the normal is still a usable unit up, but the origin is no real ground point, which makes
// the return value the only sign of a hit.
int Weapon_FindGround(const Vector3d* from, const Vector3d* to, Vector3d* point, Vector3d* normal)
{
    if (KhPick_LineTest(Objects_GetWorld(), from, to, point, normal))
        return 1;
    *point = {0.0f, 0.0f, 0.0f};
    *normal = g_upAxis;
    return 0;
}

// Takes over the description's node and animation set whatever happens: they go to the new object,
// or each failing path destroys them. The caller must not free them after a null return.
GameObject* Weapon_CreateObject(const WeaponObjectDesc* desc)
{
    const ObjectDef* shared = Weapon_GetDef(desc->kind);
    KhWorld* world = Objects_GetWorld();
    Pool* pool = RaceLinks_SpawnedObjects();
    if (!shared || !world || !pool)
    {
        ReleaseVisual(desc);
        return nullptr;
    }
    // A copy, because the definition is shared by every object of the kind and the changes below
    // belong to this one.
    ObjectDef def = *shared;
    def.parent = Objects_GetRootNode();
    // A ready node replaces the definition's model, so the model name is cleared along with it.
    if (desc->node)
    {
        def.node = desc->node;
        def.animSet = desc->animSet;
        def.visualModel = nullptr;
    }
    def.active = 1;
    def.collisionGroup = kWeaponGroup;
    def.definitionWord = desc->definitionWord;
    def.constructorArg = desc->constructorArg;
    def.callbacks.constructor = desc->constructor;
    def.callbacks.destructor = desc->destructor;
    def.callbacks.update = desc->update;
    def.callbacks.collision = desc->collision;
    GameObject* object = Object_Create(pool, &def);
    if (!object)
    {
        // Only a full pool refuses, before the visual is taken.
        ReleaseVisual(desc);
        return nullptr;
    }
    // The object is placed and synchronised before its body is pinned, stilled and made to report
    // collisions, so events are enabled only once it stands at its start position.
    Object_SetPosition(object, desc->position, desc->up, desc->forward);
    Object_Sync(object, kSyncAll);
    if (object->body)
    {
        KhRigidBody_SetCollisionGroup(object->body, kWeaponGroup);
        KhRigidBody_SetPinned(object->body, 1);
        KhRigidBody_ZeroVelocities(object->body);
        KhRigidBody_EnableCollisionEvents(world, object->body);
    }
    return object;
}

// The position is read first, since the node cannot be relied on after Object_Destroy. The caller
// must not touch the object afterwards.
void Weapon_Detonate(GameObject* object)
{
    Vector3d at = {};
    if (object->node)
        Node_GetWorldPosition(object->node, &at);
    const Vector3d forward = {0.0f, 0.0f, 1.0f};
    Explosion_Spawn(&at, &forward, &g_upAxis);
    if (object->body)
        KhRigidBody_DisableCollisionEvents(Objects_GetWorld(), object->body);
    Object_Destroy(object);
}

Sound* Weapon_PlayLoop(const char* name, GameObject* object)
{
    return SoundList_PlayByName(name, 0, 0, 1.0f, kLoopFrequency, 0.0f, object->node);
}

int WeaponObject_Move(GameObject* object, const Vector3d* to, const Vector3d* up, const Vector3d* forward)
{
    // Without a body nothing can be overlapped, so the answer is the same 2 as for a free move.
    if (!object || !object->body)
        return 2;
    const int result = KhRigidBody_Teleport(Objects_GetWorld(), object->body, to, up, forward, kImpulseStrength);
    // The dispatch runs before this function returns, so the object's collision handler may
    // already have changed its state when the caller sees the 0.
    if (result == 0)
        ObjectCollision_DispatchPhantom(object);
    return result;
}

uint32_t WeaponObject_GetVehicleKind(const GameObject* object)
{
    if (Missile_IsMissile(object))
        return kVehicleWeaponMissile;
    if (HomingMissile_IsHomingMissile(object))
        return kVehicleWeaponHomingMissile;
    if (Mine_IsMine(object))
        return kVehicleWeaponMine;
    return kVehicleWeaponNone;
}

// A homing missile is recognised by WeaponObject_GetVehicleKind but gets 0 here, like objects that
// are no weapon.
float WeaponObject_GetDamage(const GameObject* object)
{
    if (Missile_IsMissile(object))
        return Missile_GetDamage(object);
    return Mine_IsMine(object) ? Mine_GetDamage(object) : 0.0f;
}

// With a target, the hit point is the vehicle's aim point or, for another vehicle, a point on its
// near side. Only vehicles that are vulnerable take the slot's damage, though sparks appear for
// any target. Without a target there is just the flash, the sound and a streak from the muzzle.
void MachineGun_Fire(GameObject* vehicle)
{
    const WeaponSlot* slot = nullptr;
    Vector3d muzzle;
    if (!Weapon_GetMuzzle(vehicle, &slot, &muzzle))
        return;
    if (slot->sound)
        Sound_Play(slot->sound, vehicle->node);
    const float flashSize[2] = {3.0f, 3.0f};
    const Vector3d still = {};
    Batched(Particle_Create(nullptr, Effects_GetSparkEffect(), &muzzle, &still, flashSize, 1.0f, 1.0f, 0.0f, 0.75f,
                            0.1f),
            false);
    const Vector3d shooter = *Vehicle_GetPosition(vehicle);
    Vector3d direction = *Vehicle_GetForward(vehicle);
    Vector3d start = muzzle;
    if (GameObject* target = Vehicle_GetTargetObject(vehicle))
    {
        Vector3d hit = *Vehicle_GetAimPoint(vehicle);
        const bool isVehicle = Vehicle_IsVehicle(target) != 0;
        if (isVehicle)
        {
            // The hit is moved 2 units from the target's centre towards the shooter and raised by
            // 1. With the shooter at (10, 0, 0) and the target at (0, 0, 0), back is (1, 0, 0) and
            // the hit is (2, 1, 0).
            Vector3d back;
            Vec3_Sub(&back, &shooter, Vehicle_GetPosition(target));
            Vec3_Normalize(&back);
            hit = {Vehicle_GetPosition(target)->x + 2.0f * back.x, Vehicle_GetPosition(target)->y + 2.0f * back.y + 1.0f,
                   Vehicle_GetPosition(target)->z + 2.0f * back.z};
        }
        ImpactSparks(hit);
        if (isVehicle && Vehicle_IsVulnerable(target))
            Vehicle_ApplyDamage(target, &hit, slot->damage);
        // The streak now follows the line from the shooter to the hit and starts at the hit
        // instead of the muzzle.
        Vec3_Sub(&direction, &hit, &shooter);
        Vec3_Normalize(&direction);
        start = hit;
    }
    Vector3d end;
    // The end is measured from the shooter, not from the start of the streak. A random value of 0
    // puts it 25 units out, 0.5 puts it at 37.5, so successive shots draw streaks of varying
    // length.
    Vec3_Scale(&end, &direction, (Math_RandomSigned() + 1.0f) * 25.0f);
    Vec3_Add(&end, &end, &shooter);
    const float from[4] = {255.0f, 255.0f, 0.0f, 255.0f};
    const float to[4] = {64.0f, 64.0f, 0.0f, 128.0f};
    if (LineBatch* lines = Effects_GetStreakBatch())
        LineBatch_Add(lines, &start, &end, from, to, kLineDepthTested);
}

// The kind is checked before the cast, because the type data of other objects need not begin with
// this head.
WeaponObjectHead* Weapon_GetHead(const GameObject* object)
{
    if (!Mine_IsMine(object) && !Missile_IsMissile(object) && !HomingMissile_IsHomingMissile(object))
        return nullptr;
    return static_cast<WeaponObjectHead*>(Object_GetTypeData(object));
}

// The size must cover a type whose first member is the head, since the block is used through a
// head pointer. When memory runs out the object keeps its previous type data and no voice is
// started.
void* Weapon_MakeData(GameObject* object, size_t size, size_t alignment, float life, const char* voice)
{
    auto* head = static_cast<WeaponObjectHead*>(Mem_Calloc(size, alignment));
    if (!head)
        return nullptr;
    head->state = kWeaponArmed;
    head->life = life;
    head->voice = Weapon_PlayLoop(voice, object);
    Object_SetTypeData(object, head);
    return head;
}

// Reads the type data without checking the kind, so it is only for objects whose data came from
// Weapon_MakeData. The voice goes first because its handle lies in the block being freed, and the
// pointer is cleared so that later lookups find null.
void Weapon_FreeData(GameObject* object)
{
    if (auto* head = static_cast<WeaponObjectHead*>(Object_GetTypeData(object)))
        Sound_Release(&head->voice);
    Mem_Free(Object_GetTypeData(object));
    Object_SetTypeData(object, nullptr);
}

// 0 is distinct from the real states, which start at 1.
uint32_t WeaponObject_GetState(const GameObject* object)
{
    const WeaponObjectHead* head = Weapon_GetHead(object);
    return head ? head->state : 0;
}

float WeaponObject_GetLife(const GameObject* object)
{
    const WeaponObjectHead* head = Weapon_GetHead(object);
    return head ? head->life : 0.0f;
}

// The object stays alive, so a caller may go on using it after this call.
void Weapon_Explode(GameObject* object)
{
    WeaponObjectHead* head = Weapon_GetHead(object);
    if (!head)
        return;
    if (object->node)
        Node_SetNoDraw(object->node, 1);
    head->state = kWeaponExploding;
}
