// Debris: templates, the throw of a part, its knocks and its removal.
#include "Game/LevelObjects/Debris.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/SoundList.h"
#include "Game/LevelObjects/LevelObjectsInternal.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Graph/Node.h"

namespace
{
// Keeps a template object out of the world and throws clones of it as short-lived parts. The
// constructor reads the template's speeds and sound group, and each spawn copies them into a clone
// and gives it a random velocity. From then on the part's state drives it: the update ages it and
// later destroys it, and hard knocks play a sound while it flies. The sound group belongs to the
// template, so parts must never free it.
constexpr uintptr_t kThrownPart = 1; // the clone's constructor argument
constexpr float kLifetime = 25.0f;
constexpr float kKnockSpeed = 5.0f;
constexpr float kDefaultSpread = 8.0f;
constexpr float kDefaultUpSpeed = 1.0f;
constexpr Vector3d kWithoutValues = {8.0f, 15.0f, 8.0f};

struct DebrisData
{
    uint32_t state;
    float timer; // seconds since the throw
    float spreadAcross;
    float upSpeed;
    float spreadAlong;
    uint32_t soundGroup; // the template's; a part only borrows it
};

// Null for any object of another type, which lets the callbacks and queries below take any object.
DebrisData* DataOf(const GameObject* object)
{
    return Debris_IsDebris(object) ? static_cast<DebrisData*>(Object_GetTypeData(object)) : nullptr;
}

// Zero counts as not set: shared values of (0, 3, 0) give spreads of 8 and an up speed of 3, so a
// spread of exactly zero cannot be asked for.
float OrDefault(float value, float fallback)
{
    return value != 0.0f ? value : fallback;
}

// -1 to just below 1, in thousandths.
float RandomSpread()
{
    return static_cast<float>(GameRandom_Below(2000)) / 1000.0f - 1.0f;
}
} // namespace

void Debris_RegisterCallbacks()
{
    NamedCallbacks_Register("Debris_Constructor", &Debris_Constructor);
    NamedCallbacks_Register("Debris_Destructor", &Debris_Destructor);
    NamedCallbacks_Register("Debris_Update", &Debris_Update);
    NamedCallbacks_Register("Debris_Collision", &Debris_Collision);
}

void Debris_Constructor(GameObject* object, void* sharedValues, uintptr_t argument)
{
    auto* data = static_cast<DebrisData*>(Mem_Calloc(sizeof(DebrisData), alignof(DebrisData)));
    Object_SetTypeData(object, data);
    // A part leaves here zeroed, so its sound group is 0 until the throw has filled it in.
    if (!data || argument == kThrownPart)
        return; // the throw fills in a part
    if (object->node)
        Node_SetParent(object->node, nullptr);
    // A template only serves as the source of clones, so its body is taken out of picking and
    // simulation but stays on the object.
    if (object->body)
    {
        KhPick_RemoveRigidBody(object->body);
        if (KhWorld* world = Objects_GetWorld())
            KhWorld_RemoveRigidBody(world, object->body);
    }
    if (sharedValues)
    {
        const auto* values = static_cast<const ObjectSharedValues*>(sharedValues);
        data->spreadAcross = OrDefault(values->vectors[0].x, kDefaultSpread);
        data->upSpeed = OrDefault(values->vectors[0].y, kDefaultUpSpeed);
        data->spreadAlong = OrDefault(values->vectors[0].z, kDefaultSpread);
        if (const char* sound = LevelObjects_SharedText(values, 0))
            SoundList_Add(sound, "debris", 0, &data->soundGroup);
    }
    else
    {
        data->spreadAcross = kWithoutValues.x;
        data->upSpeed = kWithoutValues.y;
        data->spreadAlong = kWithoutValues.z;
    }
}

void Debris_Destructor(GameObject* object, void*, uintptr_t)
{
    auto* data = static_cast<DebrisData*>(LevelObjects_TakeTypeData(object));
    // Parts hold the same group number; freeing it with the first part removed would take the
    // sound from the template and the other parts.
    if (data && data->state == kDebrisTemplate && data->soundGroup) // 0 is the shared group
        SoundList_FreeGroup(&data->soundGroup);
    Mem_Free(data);
}

GameObject* Debris_SpawnFromVehicle(GameObject* debris, const Vector3d* position, const Vector3d* forward,
                                    const Vector3d* up, const Vector3d* angularVelocity)
{
    const DebrisData* source = DataOf(debris);
    if (!source || source->state != kDebrisTemplate || !position || !forward || !up)
        return nullptr;
    GameObject* part = Object_Clone(nullptr, debris, kThrownPart, Objects_GetRootNode(), debris->pool);
    DebrisData* data = DataOf(part);
    if (!data)
    {
        Object_Destroy(part);
        return nullptr;
    }
    Object_SetPosition(part, position, up, forward);
    Object_Sync(part, kSyncAll);
    Object_SetPosition(part, position, up, forward);
    if (KhRigidBody* body = part->body)
    {
        // The braces fix the order of the two draws, across before along. A draw of 1500 gives
        // 0.5, which with a spread of 8 makes 4; the up speed is not random.
        const Vector3d velocity = {RandomSpread() * source->spreadAcross, source->upSpeed,
                                   RandomSpread() * source->spreadAlong};
        KhRigidBody_SetLinearVelocity(body, &velocity);
        if (angularVelocity)
            KhRigidBody_SetAngularVelocity(body, angularVelocity);
        KhRigidBody_SetActive(body, 1);
        KhRigidBody_EnableCollisionEvents(Objects_GetWorld(), body);
    }
    data->spreadAcross = source->spreadAcross;
    data->upSpeed = source->upSpeed;
    data->spreadAlong = source->spreadAlong;
    data->soundGroup = source->soundGroup;
    data->timer = 0.0f;
    // Set last, because the flying state is what makes the update and the collision callback act
    // on the part.
    data->state = kDebrisFlying;
    return part;
}

// Removal takes two updates: one marks the part, the next destroys it. With steps of 0.5 s the
// 50th update reaches 25 s and the 51st destroys. A part whose body is missing or has gone
// inactive is marked at once, whatever its age.
void Debris_Update(GameObject* object, void* frameTime, uintptr_t)
{
    DebrisData* data = DataOf(object);
    if (!data)
        return;
    if (data->state == kDebrisFlying)
    {
        // The frame time is read unchecked, so the caller must pass one.
        data->timer += *static_cast<const float*>(frameTime);
        if (data->timer >= kLifetime || !object->body || !KhRigidBody_IsActive(object->body))
            data->state = kDebrisRemove;
    }
    else if (data->state == kDebrisRemove)
        Object_Destroy(object);
}

void Debris_Collision(GameObject* object, void*, uintptr_t)
{
    const DebrisData* data = DataOf(object);
    // Written as a negated >= so that a speed that is not a number is turned away along with those
    // below 5. The state stays flying, so every later hard knock sounds again.
    if (!data || data->state != kDebrisFlying || ObjectCollision_GetKind() != 1 ||
        !(ObjectCollision_GetImpactSpeed() >= kKnockSpeed))
        return;
    SoundList_PlayByName("debris", data->soundGroup, 0, 1.0f, 24000, 0.0f, object->node);
}

uint32_t Debris_IsDebris(const GameObject* object)
{
    // The constructor pointer serves as the type tag; an object set up with a different
    // constructor would get no data from DataOf.
    return object && object->callbacks.constructor == Debris_Constructor ? 1 : 0;
}

uint32_t Debris_GetState(const GameObject* object)
{
    const DebrisData* data = DataOf(object);
    return data ? data->state : 0;
}
