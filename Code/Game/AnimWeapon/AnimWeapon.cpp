// Melee weapon spheres: the melee set's loading, one sphere per weapon node,
// its swing from idle to striking and back, and what it strikes.
#include "Game/AnimWeapon/AnimWeapon.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Effects.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Weapons/Weapons.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The body exists all the time; a swing only moves it from the idle group to the striking one and
// back.
constexpr uint32_t kGroupStriking = 16;
constexpr uint32_t kGroupIdle = 64;
constexpr uint32_t kKindContact = 1;
constexpr uint32_t kKindPhantom = 3;
// Two leading fields that are not read as numbers, then radius, damage and push. The values array
// in AnimWeapon_ParseNodeName holds three, so raising this count means enlarging it too.
constexpr uint32_t kNameFields = 5;
constexpr uint32_t kTallyKills = 1;
constexpr uint32_t kTallyAttacks = 2;
constexpr uint32_t kTallyWeaponHits = 3;
const Vector3d kForward = {0.0f, 0.0f, 1.0f};

struct AnimWeaponData
{
    GameObject* owner;
    uint32_t active;
    Node* node;
    AnimSet* animSet;
    uint32_t clip;
    float damage;
    // Where the sphere was before its latest move; Strike takes the difference as the swing's
    // motion.
    Vector3d previousPosition;
    float pushFactor;
    // This flag and the next limit the score to one hit and one kill a swing, however many
    // contacts it makes.
    uint32_t hitScored;
    uint32_t killScored;
    uint32_t ownerSerial;
};

// The resolver passed to AnimSet_Load has no parameter for caller data, so the trigger reaches it
// through this global. Loads must therefore not overlap.
AnimTriggerFn g_trigger = nullptr; // while a melee set loads

AnimTriggerFn ResolveTrigger(AnimSet*, const char*, uint32_t*)
{
    return g_trigger;
}

// Gives null for null and for objects of another type, whose type data must not be read as this
// struct.
AnimWeaponData* DataOf(const GameObject* object)
{
    return AnimWeapon_IsAnimWeapon(object) ? static_cast<AnimWeaponData*>(Object_GetTypeData(object)) : nullptr;
}

// The serial saved at creation is checked with the pointer, so the answer concerns the vehicle the
// sphere was made for.
bool OwnerAlive(const AnimWeaponData* d)
{
    return d->owner && Object_IsAlive(d->owner, d->ownerSerial);
}

struct SphereContext
{
    GameObject* vehicle;
    AnimSet* set;
    uint32_t clip;
};

// Each node visited is offered; AnimWeapon_CreateSphere turns away those whose names do not parse,
// so its null result needs no handling.
void OfferNode(Node* node, void* data)
{
    const auto* context = static_cast<const SphereContext*>(data);
    AnimWeapon_CreateSphere(node, context->vehicle, context->set, context->clip);
}

void SetGroup(GameObject* object, uint32_t group)
{
    if (object->body)
        KhRigidBody_SetCollisionGroup(object->body, group);
}

void AddScore(GameObject* vehicle, int32_t points)
{
    Vehicle_SetScore(vehicle, static_cast<float>(Vehicle_GetScore(vehicle) + points));
}

void Raise(GameObject* vehicle, uint32_t tally)
{
    Vehicle_SetTally(vehicle, tally, Vehicle_GetTally(vehicle, tally) + 1, 0);
}

// Pushes whatever movable body was hit, then damages and scores vehicles only. Damage applies on
// each contact, while the flags limit just the scoring.
void Strike(AnimWeaponData* d, GameObject* other, const Vector3d& at)
{
    if (other->body && KhRigidBody_IsMovable(other->body))
    {
        // normalise(moved) × push × |moved| is the move times the push.
        Vector3d moved;
        // The push grows with the speed of the swing: a move of 0.3 with a push of 10 gives an
        // impulse of 3, and a sphere that has not moved gives none.
        Vec3_Sub(&moved, &at, &d->previousPosition);
        Vec3_Scale(&moved, &moved, d->pushFactor);
        KhRigidBody_ApplyImpulseAtPoint(other->body, &moved, &at);
    }
    if (!Vehicle_IsVehicle(other))
        return;
    const float before = Vehicle_GetDamage(other);
    const Player* player = Vehicle_GetPlayer(other);
    // No hit is scored on a vehicle whose meter is already used up, that is exploding, or whose
    // player has no lives left.
    if (before > 0.0f && Vehicle_GetAnimState(other) != kVehicleAnimExplode &&
        (!player || RaceLinks_PlayerLives(player) > 0) && !d->hitScored)
    {
        d->hitScored = 1;
        Raise(d->owner, kTallyWeaponHits);
        AddScore(d->owner, GameData_GetWeaponHitScore());
    }
    Vehicle_ApplyDamage(other, &at, d->damage);
    const float after = Vehicle_GetDamage(other);
    // Only the blow that takes the meter across zero can be a kill, which is why it is read before
    // and after. From 20 to -5 counts if -5 is above kVehicleWrecked; from -5 to -15 does not.
    if (before > 0.0f && after <= 0.0f && after > kVehicleWrecked && !d->killScored)
    {
        d->killScored = 1;
        Raise(d->owner, kTallyKills);
        AddScore(d->owner, GameData_GetWeaponFatalHitScore());
    }
}
} // namespace

// A name such as "Weapon_Left_0.5_30_2" gives radius 0.5, damage 30 and push 2. Missing fields
// read as 0, so a name without a radius is refused, while damage and push may be zero or negative.
uint32_t AnimWeapon_ParseNodeName(const char* name, AnimWeaponNode* out)
{
    *out = AnimWeaponNode{};
    if (!name || !std::strstr(name, "Weapon"))
        return 0;
    // The fields as written, empty ones included; past the fifth nothing counts.
    const char* fields[kNameFields] = {};
    size_t lengths[kNameFields] = {};
    uint32_t count = 0;
    for (const char* cursor = name; count < kNameFields;)
    {
        const char* end = std::strchr(cursor, '_');
        fields[count] = cursor;
        lengths[count] = end ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        ++count;
        if (!end)
            break;
        cursor = end + 1;
    }
    float values[3] = {};
    for (uint32_t i = 2; i < count; ++i)
    {
        // The field is not terminated in the name, so it is copied into a zeroed buffer, cut to 63
        // characters. Text that is no number reads as 0.
        char field[64] = {};
        std::memcpy(field, fields[i], lengths[i] < sizeof field - 1 ? lengths[i] : sizeof field - 1);
        values[i - 2] = std::strtof(field, nullptr);
    }
    out->radius = values[0];
    out->damage = values[1];
    out->push = values[2];
    // strtof also accepts "inf" and "nan", hence the finite tests.
    return std::isfinite(out->radius) && out->radius > 0.0f && std::isfinite(out->damage) &&
           std::isfinite(out->push);
}

// Loads the set named in the vehicle's configuration and gives each clip's weapon nodes their
// spheres. The spheres go into the level's object pool and are not returned; the caller gets only
// the set, or null if there is no name or the load fails.
AnimSet* AnimWeapon_Load(GameObject* vehicle, ConfigEntry* config, Node* parent, AnimTriggerFn trigger)
{
    if (!vehicle || !config)
        return nullptr;
    char name[256] = {};
    {
        ConfigScope scope(config, "KhRaycastVehicle", "AnimWeapon");
        if (!Config_GetString(config, "Name", name, sizeof name) || !name[0])
            return nullptr;
    }
    g_trigger = trigger;
    AnimSet* set = AnimSet_Load(name, "Anim", parent, ResolveTrigger);
    g_trigger = nullptr;
    if (!set)
        return nullptr;
    // The clip index is kept in each sphere, since it later decides which clip makes that sphere
    // strike.
    for (uint32_t clip = 0; clip < AnimSet_GetClipCount(set); ++clip)
    {
        SphereContext context = {vehicle, set, clip};
        if (Node* root = AnimSet_GetClipNode(set, clip))
            Node_ForAll(root, OfferNode, &context);
    }
    return set;
}

GameObject* AnimWeapon_CreateSphere(Node* node, GameObject* vehicle, AnimSet* set, uint32_t clip)
{
    char name[256] = {};
    AnimWeaponNode fields;
    Pool* pool = RaceLinks_LevelObjects();
    if (!node || !vehicle || !pool || !Node_GetName(node, name, sizeof name) ||
        !AnimWeapon_ParseNodeName(name, &fields))
        return nullptr;
    char model[64];
    // The radius is written with six decimals, so 0.5 gives "SPHERE0.500000". Even the largest
    // finite float fits the buffer.
    std::snprintf(model, sizeof model, "SPHERE%f", fields.radius);
    ObjectDef def{};
    std::snprintf(def.name, sizeof def.name, "%s", name);
    def.parent = Objects_GetRootNode();
    def.physicalModel = model;
    def.mass = 1.0f;
    def.friction = 1.0f;
    def.restitution = 0.5f;
    def.active = 1;
    def.collisionGroup = kGroupIdle;
    def.removeFromPickList = 1;
    def.callbacks.constructor = AnimWeapon_Constructor;
    def.callbacks.destructor = AnimWeapon_Destructor;
    def.callbacks.update = AnimWeapon_Update;
    def.callbacks.collision = AnimWeapon_Collision;
    GameObject* sphere = Object_Create(pool, &def);
    AnimWeaponData* d = DataOf(sphere);
    if (!d)
        return sphere;
    Object_Sync(sphere, kSyncAll);
    // Until the owner is set the zeroed data fails OwnerAlive, so update and collision callbacks
    // do nothing.
    d->owner = vehicle;
    d->ownerSerial = vehicle->serial;
    d->node = node;
    d->animSet = set;
    d->clip = clip;
    d->damage = fields.damage;
    d->pushFactor = fields.push;
    KhWorld* world = Objects_GetWorld();
    if (sphere->body)
    {
        KhRigidBody_EnableCollisionEvents(world, sphere->body);
        // The sphere moves close to its own vehicle, which it must not strike.
        if (vehicle->body)
            KhWorld_DisableCollisionPair(world, sphere->body, vehicle->body);
        KhRigidBody_SetPinned(sphere->body, 1);
        SetGroup(sphere, kGroupIdle);
    }
    return sphere;
}

void AnimWeapon_Constructor(GameObject* object, void*, uintptr_t)
{
    Object_SetTypeData(object, Mem_Calloc(sizeof(AnimWeaponData), alignof(AnimWeaponData)));
}

// Frees only the sphere's own record; the node and the animation set it points to are left alone.
// Clearing the pointer makes DataOf return null afterwards.
void AnimWeapon_Destructor(GameObject* object, void*, uintptr_t)
{
    if (object->body)
        KhRigidBody_DisableCollisionEvents(Objects_GetWorld(), object->body);
    Mem_Free(Object_GetTypeData(object));
    Object_SetTypeData(object, nullptr);
}

// An idle sphere waits for its clip to become current, then follows its node until the clip's time
// reads zero or another clip takes over. Without a living owner it stays as it is.
void AnimWeapon_Update(GameObject* object, void*, uintptr_t)
{
    AnimWeaponData* d = DataOf(object);
    if (!d || !OwnerAlive(d) || !d->animSet || !d->node)
        return;
    const int32_t clip = d->animSet->currentClip;
    Vector3d at;
    Node_GetWorldPosition(d->node, &at);
    if (!d->active)
    {
        if (clip != static_cast<int32_t>(d->clip))
            return;
        d->active = 1;
        SetGroup(object, kGroupStriking);
        Object_SetPosition(object, &at, &g_upAxis, &kForward);
        // The jump from the resting place to the node is no part of the swing, so the first frame
        // starts with no motion to push with.
        d->previousPosition = at;
        // Spheres of clip 0 become active without counting an attack or clearing the scored flags.
        if (clip != 0)
        {
            d->hitScored = d->killScored = 0;
            Raise(d->owner, kTallyAttacks);
        }
        // Leaves the end test to the next update, as a clip that has just started may still be at
        // time zero.
        return;
    }
    Vector3d up, forward;
    // Must come before the move, or the motion seen by Strike would be lost.
    Object_GetPosition(object, &d->previousPosition, &up, &forward);
    WeaponObject_Move(object, &at, &g_upAxis, &kForward);
    if (AnimSet_GetClipTime(d->animSet) == 0.0f || clip != static_cast<int32_t>(d->clip))
    {
        d->active = 0;
        SetGroup(object, kGroupIdle);
    }
}

// The active flag is not read here, so keeping idle spheres from striking rests on their collision
// group. The sphere's centre serves as the point of impact, and sparks appear even when there is
// no other object.
void AnimWeapon_Collision(GameObject* object, void* data, uintptr_t)
{
    AnimWeaponData* d = DataOf(object);
    const uint32_t kind = ObjectCollision_GetKind();
    if (!d || !OwnerAlive(d) || (kind != kKindContact && kind != kKindPhantom))
        return;
    auto* other = static_cast<GameObject*>(data);
    Vector3d at, up, forward;
    Object_GetPosition(object, &at, &up, &forward);
    if (other && other != d->owner)
        Strike(d, other, at);
    Effects_SpawnSparks(d->owner, &at);
}

uint32_t AnimWeapon_IsAnimWeapon(const GameObject* object)
{
    // The constructor callback doubles as the type mark, so spheres must be created with it.
    return object && object->callbacks.constructor == AnimWeapon_Constructor;
}

// Breaks off a swing at once. The scored flags stay until the next swing clears them.
void AnimWeapon_Reset(GameObject* object)
{
    if (AnimWeaponData* d = DataOf(object))
    {
        d->active = 0;
        SetGroup(object, kGroupIdle);
    }
}

uint32_t AnimWeapon_IsActive(const GameObject* object)
{
    const AnimWeaponData* d = DataOf(object);
    return d ? d->active : 0;
}

// Returns the pointer as stored at creation, without the OwnerAlive test.
GameObject* AnimWeapon_GetOwner(const GameObject* object)
{
    const AnimWeaponData* d = DataOf(object);
    return d ? d->owner : nullptr;
}
