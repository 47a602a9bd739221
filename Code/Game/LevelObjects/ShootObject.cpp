// Shoot objects: damage from missiles and vehicles, the two parts of the
// animation, the swap to the broken body and the rebuild of a restart.
#include "Game/LevelObjects/ShootObject.h"

#include "Engine/Base/Memory.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs a destructible target as a state machine driven by its health. Collisions only lower the
// health; Update compares it with the threshold, moves the state on by one step at most per call
// and plays the matching part of the animation. The break's first update exchanges the solid body
// for the broken one, and Reset undoes that exchange. Both bodies belong to the type data for the
// object's whole life, while the object's own body pointer names the one now in use.
constexpr float kVehicleDamage = 10.0f;
constexpr float kVehicleDamageSpeed = 20.0f;

// Allocated zeroed, so a new target starts as kShootIntact and not swapped. The destructor
// destroys both bodies through this block, whichever of them is in the world.
struct ShootObjectData
{
    uint32_t state;
    float health;        // FPVal0 at the start
    float hitThreshold;  // FPVal1
    float hitEndTime;    // FPVal2: where the hit part ends and the break begins
    // Null without a broken model, which also turns the solid body into a phantom.
    KhRigidBody* brokenBody;
    KhRigidBody* solidBody;
    float initialHealth;
    // The placement at construction. Reset goes back to it, and SwapBodies falls back on it when
    // there is no solid body to ask.
    Vector3d position;
    Vector3d up;
    Vector3d forward;
    // 1 from the break's first update until Reset. It limits the swap to one per break and tells
    // Reset whether the bodies must be put back.
    uint32_t swapped;
};

ShootObjectMissileHooks g_missiles;

ShootObjectData* DataOf(const GameObject* object)
{
    return ShootObject_IsShootObject(object) ? static_cast<ShootObjectData*>(Object_GetTypeData(object)) : nullptr;
}

bool IsMissile(const GameObject* object)
{
    return object && g_missiles.isMissile && g_missiles.isMissile(object);
}

// The scene's time and length, or the animation set's; 0 without either.
float AnimTime(const GameObject* object)
{
    if (object->scene)
        return Scene_GetTime(object->scene);
    return object->animSet ? AnimSet_GetClipTime(object->animSet) : 0.0f;
}

// Prefers the scene just as AnimTime does; the two must choose the same source, since Update
// compares their results.
float AnimLength(const GameObject* object)
{
    if (object->scene)
        return Scene_GetLength(object->scene);
    return object->animSet ? AnimSet_GetClipLength(object->animSet) : 0.0f;
}

// Out of the picks and the world, if it is in them.
void TakeOut(KhRigidBody* body)
{
    if (!body)
        return;
    KhPick_RemoveRigidBody(body);
    if (KhWorld* world = Objects_GetWorld())
        KhWorld_RemoveRigidBody(world, body);
}

void PutIn(GameObject* object, KhRigidBody* body, const Vector3d& position, const Vector3d& forward,
           const Vector3d& up)
{
    // Set even when the body is null, so a target without a broken model has no body once it
    // breaks.
    object->body = body;
    if (!body)
        return;
    KhRigidBody_SetUserData(body, object);
    if (KhWorld* world = Objects_GetWorld())
        KhWorld_AddRigidBody(world, body, &position, &forward, &up);
    KhPick_AddRigidBody(body);
}

// The break's first frame: the solid body gives way to the broken one.
void SwapBodies(GameObject* object, ShootObjectData* data)
{
    data->swapped = 1;
    Vector3d position = data->position, forward = data->forward, up = data->up;
    if (KhRigidBody* solid = data->solidBody)
    {
        KhPick_RemoveRigidBody(solid);
        // The broken body takes over the solid one's present placement, overwriting the saved one
        // copied above.
        KhRigidBody_GetPosition(solid, &position);
        KhRigidBody_GetTransform(solid, &forward, &up);
        KhRigidBody_SetPhantom(solid, 1);
        if (KhWorld* world = Objects_GetWorld())
            KhWorld_RemoveRigidBody(world, solid);
        // Only the body in use leads back to the object; PutIn sets the link on the one that takes
        // over.
        KhRigidBody_SetUserData(solid, nullptr);
    }
    PutIn(object, data->brokenBody, position, forward, up);
}

void Damage(ShootObjectData* data, float amount)
{
    data->health -= amount;
}
} // namespace

void ShootObject_RegisterCallbacks()
{
    NamedCallbacks_Register("ShootObject_Constructor", &ShootObject_Constructor);
    NamedCallbacks_Register("ShootObject_Destructor", &ShootObject_Destructor);
    NamedCallbacks_Register("ShootObject_Update", &ShootObject_Update);
    NamedCallbacks_Register("ShootObject_Collision", &ShootObject_Collision);
}

void ShootObject_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    auto* data = static_cast<ShootObjectData*>(Mem_Calloc(sizeof(ShootObjectData), alignof(ShootObjectData)));
    Object_SetTypeData(object, data);
    ObjectDefs_PlaceAtCurrentNode(object);
    if (!data)
        return;
    const ObjectSharedValues* values = LevelObjects_Values(sharedValues);
    data->health = data->initialHealth = values->floats[0];
    data->hitThreshold = values->floats[1];
    // A not-a-number end time would pass through the minimum in Update and fail its comparison
    // every time, holding the target in the hit state for ever. 0 skips the hit part instead.
    data->hitEndTime = std::isfinite(values->floats[2]) ? values->floats[2] : 0.0f;
    data->solidBody = object->body;
    if (const char* broken = LevelObjects_SharedText(values, 0))
        data->brokenBody = KhRigidBody_CreateFromModelUnscaled(broken, Game_GetPhysicsWorld(), 0.0f, kKhModelMesh);
    Object_GetPosition(object, &data->position, &data->up, &data->forward);
    if (object->body)
    {
        KhRigidBody_SetPinned(object->body, 1);
        Object_SetFlags(object, kObjectPinned, 1);
        // With no broken model the body is a phantom from the start, so contacts reach
        // ShootObject_Collision as kind 2 and one touch is enough to break it.
        if (!data->brokenBody)
        {
            KhRigidBody_SetPhantom(object->body, 1);
            Object_SetFlags(object, kObjectPhantom, 1);
        }
    }
}

void ShootObject_Destructor(GameObject* object, void*, uintptr_t)
{
    auto* data = static_cast<ShootObjectData*>(LevelObjects_TakeTypeData(object));
    if (!data)
        return;
    KhWorld* world = Objects_GetWorld();
    // Each body once: the current one is the solid or the broken one.
    for (KhRigidBody* body : {data->solidBody, data->brokenBody})
    {
        if (!body)
            continue;
        // The body leaves the pick list and the world before it is destroyed, so neither keeps a
        // pointer to freed memory.
        TakeOut(body);
        KhRigidBody_SetUserData(body, nullptr);
        if (world)
            KhRigidBody_Destroy(world, body);
    }
    // The object must not keep pointing at a body destroyed above.
    if (object->body == data->solidBody || object->body == data->brokenBody)
        object->body = nullptr;
    Mem_Free(data);
}

void ShootObject_Update(GameObject* object, void* frameTime, uintptr_t)
{
    ShootObjectData* data = DataOf(object);
    if (!data)
        return;
    const float dt = *static_cast<const float*>(frameTime);
    switch (data->state)
    {
    case kShootIntact:
        // Reaching the threshold is enough: with health 30 and threshold 20, one vehicle hit of 10
        // leaves 20 and starts the hit part.
        if (data->hitThreshold >= data->health)
            data->state = kShootHit;
        break;
    case kShootHit:
    {
        // A scene shorter than the hit part ends it at the scene's end.
        const float end = std::min(data->hitEndTime, AnimLength(object));
        // The step is capped at the end, so a long frame does not run into the break: time 0.95,
        // frame time 0.1 and end 1.0 give 1.0.
        const float t = AnimTime(object);
        if (t >= end)
        {
            // With health left, the animation holds here until further damage. A target that loses
            // all its health at once still plays the hit part before it breaks.
            if (data->health <= 0.0f)
                data->state = kShootBreaking;
        }
        else
            Object_SetAnimTime(object, std::min(t + dt, end));
        break;
    }
    case kShootBreaking:
    {
        float t = AnimTime(object) + dt;
        if (t >= AnimLength(object))
        {
            t = AnimLength(object);
            data->state = kShootBroken;
        }
        // Tested after the state may already have become kShootBroken, so a break shorter than one
        // frame still swaps the bodies.
        if (!data->swapped)
            SwapBodies(object, data);
        Object_SetAnimTime(object, t);
        break;
    }
    default:
        break;
    }
}

void ShootObject_Collision(GameObject* object, void* otherObject, uintptr_t)
{
    ShootObjectData* data = DataOf(object);
    auto* other = static_cast<GameObject*>(otherObject);
    if (!data || !other)
        return;
    const uint32_t kind = ObjectCollision_GetKind();
    // Kind 2 with code 0 is the entry into a phantom. It takes all the health whatever the
    // missile's damage or the vehicle's speed, and a missile is ended through its hook.
    if (kind == 2 && ObjectCollision_GetEventCode() == 0)
    {
        if (IsMissile(other))
        {
            if (g_missiles.finish)
                g_missiles.finish(other);
            data->health = 0.0f;
        }
        else if (Vehicle_IsVehicle(other))
            data->health = 0.0f;
        return;
    }
    // Solid contacts count only from objects whose definition carries the hit flag.
    if (kind != 1 || !(other->definitionWord & kObjectDefinitionHits))
        return;
    // A missile deals what its hook reports, or nothing without one. A vehicle must hit at more
    // than 20, so exactly 20 does no damage, and a faster hit still costs just 10.
    if (IsMissile(other))
        Damage(data, g_missiles.damage ? g_missiles.damage(other) : 0.0f);
    else if (Vehicle_IsVehicle(other) && ObjectCollision_GetImpactSpeed() > kVehicleDamageSpeed)
        Damage(data, kVehicleDamage);
}

void ShootObject_Reset(GameObject* object)
{
    ShootObjectData* data = DataOf(object);
    if (!data)
        return;
    data->health = data->initialHealth;
    if (data->swapped)
    {
        TakeOut(data->brokenBody);
        if (data->brokenBody)
            KhRigidBody_SetUserData(data->brokenBody, nullptr);
        if (KhRigidBody* solid = data->solidBody)
        {
            // Undoes the phantom setting of SwapBodies before the body goes back into the world at
            // its first placement.
            KhRigidBody_SetPhantom(solid, 0);
            PutIn(object, solid, data->position, data->forward, data->up);
            KhRigidBody_SetPinned(solid, 1);
        }
    }
    // Needed after a swap without a broken model too, which left the object with no body. The
    // placement calls below then work on the solid one.
    object->body = data->solidBody;
    Object_SetPosition(object, &data->position, &data->up, &data->forward);
    Object_SetAnimTime(object, 0.0f);
    data->state = kShootIntact;
    data->swapped = 0;
    // Comes last because the swapped branch above made the body solid; without a broken model it
    // has to be a phantom again, as the constructor left it.
    if (object->body && !data->brokenBody)
        KhRigidBody_SetPhantom(object->body, 1);
}

uint32_t ShootObject_IsShootObject(const GameObject* object)
{
    return object && object->callbacks.constructor == ShootObject_Constructor ? 1 : 0;
}

uint32_t ShootObject_GetState(const GameObject* object)
{
    const ShootObjectData* data = DataOf(object);
    return data ? data->state : 0;
}

float ShootObject_GetHealth(const GameObject* object)
{
    const ShootObjectData* data = DataOf(object);
    return data ? data->health : 0.0f;
}

void ShootObject_SetMissileHooks(const ShootObjectMissileHooks* hooks)
{
    // With a null argument all three hooks are null, which is why each is tested before it is
    // called.
    g_missiles = hooks ? *hooks : ShootObjectMissileHooks{};
}
