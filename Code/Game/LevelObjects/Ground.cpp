// Ground objects: their data from the shared values, and its accessors.
#include "Game/LevelObjects/Ground.h"

#include "Engine/Base/Memory.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Scene/Batch/QuadBatch.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kRoughSpeedFactor = 0.5f;
constexpr float kRoughDragFactor = 0.99f;

// DataOf gives null for an object of another type and also for a ground whose allocation failed,
// so the accessors answer with their neutral values in both cases.
struct GroundData
{
    uint32_t kind;
    BatchTexture* effectTexture; // owned; none without a picture
    uint32_t effectValues[3];
    float speedFactor;
    float dragFactor;
};

const GroundData* DataOf(const GameObject* object)
{
    return Ground_IsGround(object) ? static_cast<const GroundData*>(Object_GetTypeData(object)) : nullptr;
}

// A factor of the shared values, or the kind's default when it is 0, below
// 0 or no finite number (a vehicle's speed and velocity scale by it).
float Factor(float value, float fallback)
{
    return std::isfinite(value) && value > 0.0f ? value : fallback;
}

// The quad batch's mode for the definition's blend choice.
uint8_t BlendMode(uint32_t choice)
{
    // The definition's numbers are not the batch's: 2 becomes 0 and 3 becomes 1, while 0, 1 and
    // unknown choices all end as 2.
    switch (choice)
    {
    case 2:
        return 0; // additive
    case 3:
        return 1; // subtractive
    default:
        return 2; // alpha
    }
}
} // namespace

void Ground_RegisterCallbacks()
{
    NamedCallbacks_Register("Ground_Constructor", &Ground_Constructor);
    NamedCallbacks_Register("Ground_Destructor", &Ground_Destructor);
    NamedCallbacks_Register("Ground_Update", &Ground_Update);
    NamedCallbacks_Register("Ground_Collision", &Ground_Collision);
    // The speed factor reaches the vehicles through this separate function pointer; the drag
    // factor and the effect go through the hooks of LevelObjects_FillRaceHooks.
    Vehicles_SetGroundSpeedFn(Ground_GetSpeedFactor);
}

void Ground_Constructor(GameObject* object, void* sharedValues, uintptr_t)
{
    auto* data = static_cast<GroundData*>(Mem_Calloc(sizeof(GroundData), alignof(GroundData)));
    if (data)
    {
        // Without shared values this zeroed block is read instead, giving a road with no picture
        // and, through the fallbacks, both factors 1.
        ObjectSharedValues none{};
        const auto* values = sharedValues ? static_cast<const ObjectSharedValues*>(sharedValues) : &none;
        data->kind = values->unsigneds[0];
        const char* picture = values->strings[0];
        // A text that fills its field without a terminator is rejected here, since the loader
        // takes a plain string pointer and could read past the field.
        if (picture[0] && std::memchr(picture, '\0', kSharedStringSize))
            data->effectTexture = QuadBatch_LoadTexture(picture, nullptr, BlendMode(values->unsigneds[2]));
        for (uint32_t i = 0; i < 3; ++i)
            data->effectValues[i] = values->unsigneds[3 + i];
        const bool rough = data->kind == kGroundRough;
        // Each factor falls back on its own: rough ground with a speed value of 0 and a drag value
        // of 0.9 gets 0.5 and 0.9.
        data->speedFactor = Factor(values->floats[1], rough ? kRoughSpeedFactor : 1.0f);
        data->dragFactor = Factor(values->floats[2], rough ? kRoughDragFactor : 1.0f);
        Object_SetTypeData(object, data);
    }
    // Outside the allocation test, so a ground without data is still placed.
    ObjectDefs_PlaceAtCurrentNode(object);
}

void Ground_Destructor(GameObject* object, void*, uintptr_t)
{
    auto* data = static_cast<GroundData*>(Object_GetTypeData(object));
    Object_SetTypeData(object, nullptr);
    if (!data)
        return;
    // The call takes the address of a pointer inside the block, so it has to come before the block
    // is freed.
    QuadBatch_ReleaseTexture(&data->effectTexture);
    Mem_Free(data);
}

void Ground_Update(GameObject* object, void* data, uintptr_t)
{
    Object_AdvanceAnim(object, *static_cast<const float*>(data));
}

void Ground_Collision(GameObject*, void*, uintptr_t)
{
}

uint32_t Ground_IsGround(const GameObject* object)
{
    return object && object->callbacks.constructor == Ground_Constructor;
}

uint32_t Ground_GetKind(const GameObject* object)
{
    const GroundData* data = DataOf(object);
    return data ? data->kind : kGroundRoad;
}

float Ground_GetSpeedFactor(const GameObject* object)
{
    // Vehicles call this through the pointer set at registration; an answer of 1 leaves a top
    // speed scaled by it unchanged.
    const GroundData* data = DataOf(object);
    return data ? data->speedFactor : 1.0f;
}

float Ground_GetDragFactor(const GameObject* object)
{
    const GroundData* data = DataOf(object);
    return data ? data->dragFactor : 1.0f;
}

BatchTexture* Ground_GetEffectTexture(const GameObject* object)
{
    const GroundData* data = DataOf(object);
    return data ? data->effectTexture : nullptr;
}

void Ground_GetEffectValues(const GameObject* object, uint32_t* first, uint32_t* second, uint32_t* third)
{
    const GroundData* data = DataOf(object);
    // A caller may pass null for values it does not want. Those it does ask for are written even
    // without ground data, as 0, so none is left unset.
    uint32_t* const out[3] = {first, second, third};
    for (uint32_t i = 0; i < 3; ++i)
        if (out[i])
            *out[i] = data ? data->effectValues[i] : 0;
}
