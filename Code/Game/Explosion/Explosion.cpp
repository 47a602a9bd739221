/*
 * Keeps a fixed set of explosion objects made up front and reuses them, so a spawn creates no
 * object. Loading makes the first object from the definition and clones the others from it. A
 * spawn takes a free slot, hangs the object under the root node and rewinds its animation; the
 * object's own update gives the slot back when the animation ends. The objects live in the
 * caller's pool, so the module frees only its record.
 */
#include "Game/Explosion/Explosion.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Data/GameData.h"
#include "Objects/Core/Object.h"
#include "Scene/Graph/Node.h"

#include <cstring>

namespace
{
struct ExplosionModule
{
    uint32_t inUse[kExplosionSlots];
    GameObject* objects[kExplosionSlots];
    char definition[kExplosionNameSize];
};

struct ExplosionData
{
    uint32_t slot;
    uint32_t active;
};

ExplosionModule* g_module;

ExplosionData* DataOf(GameObject* object)
{
    return static_cast<ExplosionData*>(Object_GetTypeData(object));
}

// If the allocation fails the type data is null, and both the update and the spawn pass over the
// object.
void Constructor(GameObject* object, void*, uintptr_t slot)
{
    auto* data = static_cast<ExplosionData*>(Mem_Calloc(sizeof(ExplosionData), 8));
    if (data)
        data->slot = static_cast<uint32_t>(slot);
    Object_SetTypeData(object, data);
}

void Destructor(GameObject* object, void*, uintptr_t)
{
    Mem_Free(Object_GetTypeData(object));
    Object_SetTypeData(object, nullptr);
}

// Gives the slot back: no longer drawn, free for the next spawn.
void Finish(GameObject* object, ExplosionData* data)
{
    if (object->node)
        Node_SetParent(object->node, nullptr);
    data->active = 0;
    // The identity test stops an object left from an earlier load from freeing a slot that now
    // belongs to a newer object.
    if (g_module && data->slot < kExplosionSlots && g_module->objects[data->slot] == object)
        g_module->inUse[data->slot] = 0;
}

void Update(GameObject* object, void*, uintptr_t)
{
    ExplosionData* data = DataOf(object);
    if (!data || !data->active)
        return;
    // Without an animation there is nothing to wait for.
    const bool animated = object->scene || object->animSet;
    if (!animated || Object_AdvanceAnim(object, Game_GetFrameTime()))
        Finish(object, data);
}

// Needs g_module with its definition name already filled in. If the first object fails, the slots
// stay empty and each spawn returns none.
void Create(Pool* pool)
{
    ObjectDef def{};
    std::strncpy(def.name, "Explosion", sizeof def.name - 1);
    def.visualModel = g_module->definition;
    def.ownership = kObjectOwnsVisuals;
    def.callbacks.constructor = Constructor;
    def.callbacks.destructor = Destructor;
    def.callbacks.update = Update;
    GameObject* first = Object_Create(pool, &def);
    if (!first)
        return;
    g_module->objects[0] = first;
    // Detached so that a waiting explosion is not drawn until a spawn attaches it.
    if (first->node)
        Node_SetParent(first->node, nullptr);
    for (uint32_t i = 1; i < kExplosionSlots; ++i)
    {
        GameObject* clone = Object_Clone(nullptr, first, i, nullptr, pool);
        g_module->objects[i] = clone;
        if (clone && clone->node)
            Node_SetParent(clone->node, nullptr);
    }
}
} // namespace

void Explosion_LoadDef(const char* file, Pool* pool)
{
    // These tests come before the free, so a refused call leaves an earlier record in place.
    if (!file || !*file || !GameData_GetUseDamage() || !pool)
        return;
    Explosions_Free();
    g_module = static_cast<ExplosionModule*>(Mem_Calloc(sizeof(ExplosionModule), 8));
    if (!g_module)
        return;
    // The record is zeroed and the last byte is never written, so a longer name is cut but stays
    // terminated.
    std::strncpy(g_module->definition, file, sizeof g_module->definition - 1);
    Create(pool);
}

void Explosions_Free()
{
    Mem_Free(g_module);
    g_module = nullptr;
}

GameObject* Explosion_Spawn(const Vector3d* position, const Vector3d* direction, const Vector3d* up)
{
    if (!GameData_GetUseDamage() || !g_module)
        return nullptr;
    for (uint32_t slot = 0; slot < kExplosionSlots; ++slot)
    {
        GameObject* object = g_module->objects[slot];
        ExplosionData* data = object ? DataOf(object) : nullptr;
        if (g_module->inUse[slot] || !data)
            continue;
        g_module->inUse[slot] = 1;
        data->active = 1;
        if (object->node)
            Node_SetParent(object->node, Objects_GetRootNode());
        // Up goes before direction here, the reverse of this function's own parameters.
        Object_SetPosition(object, position, up, direction);
        // A reused object stopped at the end of its last run; without the rewind it would finish
        // again at once.
        Object_SetAnimTime(object, 0.0f);
        SoundList_PlayByName("explosion", 0, 0, 1.0f, 24000, 0.0f, object->node);
        return object;
    }
    return nullptr;
}

GameObject* Explosion_GetObject(uint32_t slot)
{
    return g_module && slot < kExplosionSlots ? g_module->objects[slot] : nullptr;
}

uint32_t Explosion_IsInUse(uint32_t slot)
{
    return g_module && slot < kExplosionSlots ? g_module->inUse[slot] : 0;
}
