// The object manager: its pools, world, root node and shared-value table.
#include "Objects/Core/ObjectInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Objects/Core/ConstraintObject.h"
#include "Scene/Graph/Node.h"

namespace
{
// Keeps the one manager record that the object module shares: its pools, world, root node and
// shared-value table. The setters and pool creation make the record on first use, while the
// getters answer null without one. Objects are updated and destroyed by walking their pool. At the
// end the pools are emptied before the root and the table go, because a dying object still
// releases its shared values.
ObjectManager* g_manager;

// The walk stops at a nonzero result, so these callbacks return 0 to reach every object.
int UpdateOne(void* entry, void* data)
{
    Object_Update(static_cast<GameObject*>(entry), static_cast<const float*>(data));
    return 0;
}

int DestroyOne(void* entry, void*)
{
    Object_Destroy(static_cast<GameObject*>(entry));
    return 0;
}

int DestroyConstraintObject(void* entry, void*)
{
    auto* object = static_cast<GameObject*>(entry);
    if (Hinge_IsType(object) || Point2Point_IsType(object))
        Object_Destroy(object);
    return 0;
}
} // namespace

ObjectManager* Objects_GetManager()
{
    return g_manager;
}

void Objects_CreateManager()
{
    if (g_manager)
        return;
    g_manager = static_cast<ObjectManager*>(Mem_Calloc(sizeof(ObjectManager), alignof(ObjectManager)));
    if (!g_manager)
        return;
    g_manager->root = Node_Create(nullptr);
    g_manager->sharedValues = NameTable_Create();
}

// The number of pools is fixed: null is returned once every slot is taken.
Pool* Objects_CreatePool()
{
    Objects_CreateManager();
    if (!g_manager)
        return nullptr;
    for (Pool*& slot : g_manager->pools)
        if (!slot)
        {
            slot = Pool_Create(sizeof(GameObject), alignof(GameObject));
            return slot;
        }
    return nullptr;
}

void Objects_SetWorld(KhWorld* world)
{
    Objects_CreateManager();
    if (g_manager)
        g_manager->world = world;
}

KhWorld* Objects_GetWorld()
{
    return g_manager ? g_manager->world : nullptr;
}

// Objects_DestroyAll destroys whatever node is set here, so the manager takes it over.
void Objects_SetRootNode(Node* node)
{
    Objects_CreateManager();
    if (g_manager)
        g_manager->root = node;
}

Node* Objects_GetRootNode()
{
    return g_manager ? g_manager->root : nullptr;
}

Pool* Objects_GetSharedValueTable()
{
    return g_manager ? g_manager->sharedValues : nullptr;
}

void Objects_SetTriggerResolver(AnimResolverFn resolver)
{
    Objects_CreateManager();
    if (g_manager)
        g_manager->triggerResolver = resolver;
}

AnimResolverFn Objects_GetTriggerResolver()
{
    return g_manager ? g_manager->triggerResolver : nullptr;
}

void Objects_UpdatePool(Pool* pool, float frameTime)
{
    if (pool)
        Pool_ForEach(pool, UpdateOne, &frameTime);
}

// Destroys the objects but keeps the pool and its slot for further use.
void Objects_EmptyPool(Pool* pool)
{
    Pool_ForEach(pool, DestroyOne, nullptr);
}

void Objects_DestroyPool(Pool* pool)
{
    if (!g_manager || !pool)
        return;
    // A pool the manager does not hold matches no slot and is left untouched.
    for (Pool*& slot : g_manager->pools)
        if (slot == pool)
        {
            // Constraints go before the bodies they hold.
            Pool_ForEach(pool, DestroyConstraintObject, nullptr);
            Pool_ForEach(pool, DestroyOne, nullptr);
            Pool_Release(&slot);
            return;
        }
}

void Objects_DestroyAllPools()
{
    if (!g_manager)
        return;
    // Empty slots pass null, which Objects_DestroyPool ignores.
    for (Pool* pool : g_manager->pools)
        Objects_DestroyPool(pool);
}

void Objects_DestroyAll()
{
    if (!g_manager)
        return;
    Objects_DestroyAllPools();
    Node_Destroy(&g_manager->root);
    NameTable_Destroy(g_manager->sharedValues);
    // Each viewpoint is its own allocation, so they are freed before the array that points at
    // them.
    for (uint32_t i = 0; i < g_manager->viewpointCount; ++i)
        Mem_Free(g_manager->viewpoints[i]);
    Mem_Free(g_manager->viewpoints);
    Mem_Free(g_manager);
    // Cleared so that the getters answer null again and a later setter starts a fresh manager.
    g_manager = nullptr;
}
