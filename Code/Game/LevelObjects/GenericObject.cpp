// Generic level objects: placement, the settle clock, the missile launch and
// the reset of a restart.
#include "Game/LevelObjects/GenericObject.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"

namespace
{
constexpr float kLaunchSpeed = 60.0f;
constexpr float kLaunchRise = 45.0f;

// Allocated only for an object whose body has mass, so missing type data is how the functions
// below recognise a fixed object and leave its body alone.
struct GenericObjectData
{
    Vector3d position;
    Vector3d up;
    Vector3d forward;
    float settleTime; // FPVal0
    float timer;      // seconds since it was first disturbed; 0 until then
};

GenericObjectMissileTest g_missileTest;

GenericObjectData* DataOf(const GameObject* object)
{
    return static_cast<GenericObjectData*>(Object_GetTypeData(object));
}

// Sets or clears the body's state once, keeping the object's flag beside it.
void SetBodyState(GameObject* object, uint32_t flag, bool on)
{
    // The object's flag records what the body was last told. Update asks for the same state on
    // every frame past a threshold, and this test lets only the first request through to physics.
    if (((Object_GetFlags(object) & flag) != 0) == on)
        return;
    if (flag == kObjectPinned)
        KhRigidBody_SetPinned(object->body, on);
    else
        KhRigidBody_SetPhantom(object->body, on);
    Object_SetFlags(object, flag, on);
}
} // namespace

void GenericObject_RegisterCallbacks()
{
    NamedCallbacks_Register("GenericObject_Constructor", &GenericObject_Constructor);
    NamedCallbacks_Register("GenericObject_Destructor", &GenericObject_Destructor);
    NamedCallbacks_Register("GenericObject_Update", &GenericObject_Update);
    NamedCallbacks_Register("GenericObject_Collision", &GenericObject_Collision);
}

void GenericObject_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    // Placement precedes the mass test because fixed objects need it too, and precedes the
    // position read below because Reset returns to that pose.
    ObjectDefs_PlaceAtCurrentNode(object);
    if (!object->body || KhRigidBody_GetMass(object->body) <= 0.0f)
        return;
    // The block is zeroed, so without shared values the settle time stays 0 and the clock never
    // starts.
    auto* data = static_cast<GenericObjectData*>(Mem_Calloc(sizeof(GenericObjectData), alignof(GenericObjectData)));
    if (!data)
        return;
    Object_GetPosition(object, &data->position, &data->up, &data->forward);
    if (const auto* values = static_cast<const ObjectSharedValues*>(sharedValues))
        data->settleTime = values->floats[0];
    Object_SetTypeData(object, data);
}

void GenericObject_Destructor(GameObject* object, void*, uintptr_t)
{
    Mem_Free(Object_GetTypeData(object));
    Object_SetTypeData(object, nullptr);
}

void GenericObject_Update(GameObject* object, void* data, uintptr_t)
{
    const float dt = *static_cast<const float*>(data);
    // Advanced before the checks so that objects without settle data still animate.
    Object_AdvanceAnim(object, dt);
    GenericObjectData* generic = DataOf(object);
    if (!generic || !(generic->settleTime > 0.0f))
        return;
    // A timer of 0 doubles as "not started". Once it is above 0 the body's activity no longer
    // matters, so the clock runs on even if the body falls asleep.
    if (generic->timer == 0.0f && !KhRigidBody_IsActive(object->body))
        return; // not disturbed yet
    generic->timer += dt;
    // The later threshold is tested first because passing it also passes the earlier one. With a
    // settle time of 3, the object turns phantom after 3 seconds and is pinned after 6, still
    // phantom.
    if (generic->timer > 2.0f * generic->settleTime)
        SetBodyState(object, kObjectPinned, true);
    else if (generic->timer > generic->settleTime)
        SetBodyState(object, kObjectPhantom, true);
}

void GenericObject_Collision(GameObject* object, void* data, uintptr_t)
{
    auto* other = static_cast<GameObject*>(data);
    if (!DataOf(object) || !other || !g_missileTest || !g_missileTest(other))
        return;
    Vector3d position, up, forward;
    Object_GetPosition(other, &position, &up, &forward);
    Vector3d velocity;
    Vec3_Scale(&velocity, &forward, kLaunchSpeed);
    // Replaces the vertical part of the scaled forward, so a missile flying level along z gives
    // (0, 45, 60) whatever the object's own speed was.
    velocity.y = kLaunchRise;
    KhRigidBody_SetLinearVelocity(object->body, &velocity);
}

void GenericObject_Reset(GameObject* object)
{
    GenericObjectData* generic = DataOf(object);
    if (!generic)
        return;
    SetBodyState(object, kObjectPhantom, false);
    SetBodyState(object, kObjectPinned, false);
    Object_SetPosition(object, &generic->position, &generic->up, &generic->forward);
    KhRigidBody_ZeroVelocities(object->body);
    // Update starts the clock on an active body, so one left awake here would begin settling again
    // untouched.
    KhRigidBody_SetActive(object->body, 0);
    generic->timer = 0.0f;
}

uint32_t GenericObject_IsGenericObject(const GameObject* object)
{
    // The constructor pointer serves as the type tag.
    return object && object->callbacks.constructor == GenericObject_Constructor;
}

void GenericObject_SetMissileTest(GenericObjectMissileTest test)
{
    g_missileTest = test;
}
