// Physics worlds: their pools, the clamped step in fixed sub-steps, the node
// synchronisation after it, collision groups, excluded pairs and events.
#include "Objects/Physics/PhysicsInternal.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/ListFile.h"
#include "Scene/Graph/Node.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#endif

namespace
{
// Keeps physics worlds in one shared pool, each with its own pools of bodies, constraints,
// geometries and vehicles and its own kit toolkit. KhWorld_Step limits the frame time, advances
// the world's clock, steps the toolkit to that time and then copies the bodies on the synchronised
// list to their scene nodes. Adding a rigid body puts it in both the toolkit and that list, and
// removing it takes it out of both. The kit allocates through functions installed by
// KhPhysics_Init, so shutdown destroys the worlds before withdrawing them.
Pool* s_worlds;
float s_eventThreshold;

constexpr float kMaxStep = 0.1f;
constexpr float kSubStep = 0.02f;

int DestroyBodyStep(void* entry, void* world)
{
    KhRigidBody_Destroy(static_cast<KhWorld*>(world), static_cast<KhRigidBody*>(entry));
    return 0;
}

int DestroyVehicleStep(void* entry, void* world)
{
    auto* vehicle = static_cast<KhVehicle*>(entry);
    KhVehicle_Destroy(static_cast<KhWorld*>(world), &vehicle);
    return 0;
}

int FreeEntryStep(void* entry, void* world)
{
    KhWorld_FreeListEntry(static_cast<KhWorld*>(world), static_cast<KhListEntry*>(entry));
    return 0;
}

// The constraint is taken out of the world before its record is destroyed.
int DestroyConstraintStep(void* entry, void* world)
{
    auto* w = static_cast<KhWorld*>(world);
    auto* constraint = static_cast<KhConstraint*>(entry);
    KhConstraint_Remove(w, constraint);
    KhConstraint_Destroy(w, constraint);
    return 0;
}

int DestroyGeometryStep(void* entry, void* world)
{
    KhGeometry_Destroy(static_cast<KhGeometry*>(entry), static_cast<KhWorld*>(world));
    return 0;
}

int DestroyWorldStep(void* entry, void*)
{
    KhWorld_Destroy(static_cast<KhWorld*>(entry));
    return 0;
}

int SyncStep(void* entry, void*)
{
    KhWorld_SyncBodyFrame(static_cast<KhRigidBody*>(static_cast<KhListEntry*>(entry)->item));
    return 0;
}

// A non-zero result ends the pool walk and makes it return this entry, which KhWorld_SetFrameSync
// relies on; the other steps return 0 to carry on.
int MatchItem(void* entry, void* item)
{
    return static_cast<KhListEntry*>(entry)->item == item;
}

Pool* CreatePool(uint32_t size, uint32_t preallocate)
{
    Pool* pool = Pool_Create(size, 4);
    if (preallocate)
        Pool_Preallocate(pool, int32_t(preallocate));
    return pool;
}

// Runs the step over the pool until nothing is left (a step may free others).
void Empty(Pool* pool, PoolPredicate step, void* data)
{
    // Each pass has to free at least one entry, or this loop would not end.
    while (Pool_GetCount(pool) > 0)
        Pool_ForEach(pool, step, data);
}
} // namespace

void* KhMemory_Alloc(size_t size, size_t alignment)
{
    // Alignment is raised to at least 16: a request for 4 gets 16, a request for 64 keeps 64.
    return Mem_Alloc(size, uint32_t(alignment > 16 ? alignment : 16));
}

void KhMemory_Free(void* block)
{
    if (block)
        Mem_Free(block);
}

// A repeated call keeps the existing worlds but sets the event threshold back to zero, so a
// threshold has to be set afterwards.
void KhPhysics_Init()
{
    if (!s_worlds)
        s_worlds = Pool_Create(sizeof(KhWorld), 4);
    s_eventThreshold = 0.0f;
    Havok::SetMemoryFunctions(KhMemory_Alloc, KhMemory_Free);
}

void KhPhysics_Shutdown()
{
    if (!s_worlds)
        return;
    Empty(s_worlds, DestroyWorldStep, nullptr);
    Pool_Release(&s_worlds);
    KhPick_Destroy(); // kit memory: it goes before the kit's allocator is let go
    Havok::SetMemoryFunctions(nullptr, nullptr);
}

float KhPhysics_GetEventThreshold()
{
    return s_eventThreshold;
}

void KhPhysics_SetEventThreshold(float threshold)
{
    s_eventThreshold = threshold;
}

void KhPhysics_ReadListSizes(uint32_t sizes[kKhSizeCount])
{
    static const char* const kNames[kKhSizeCount] = {"khtkrigidbody", "khtkactiverigidbody", "khtkgeometry",
                                                      "khtkvehicle"};
    // The defaults go in before the list file is read into the same array.
    sizes[kKhSizeRigidBodies] = 1024;
    sizes[kKhSizeSyncedBodies] = 1024;
    sizes[kKhSizeGeometries] = 1024;
    sizes[kKhSizeVehicles] = 16;
    ListFile_ReadSizes("configs\\listSizes.cfg", kNames, sizes, kKhSizeCount);
}

KhWorld* KhWorld_Create(const uint32_t sizes[kKhSizeCount])
{
    // The first world brings the physics up by itself if nobody has called KhPhysics_Init.
    if (!s_worlds)
        KhPhysics_Init();
    auto* world = static_cast<KhWorld*>(Pool_Alloc(s_worlds));
    world->userValue = 3;
    world->rigidBodies = CreatePool(KhRigidBody_GetRecordSize(), sizes[kKhSizeRigidBodies]);
    world->synced = CreatePool(sizeof(KhListEntry), sizes[kKhSizeSyncedBodies]);
    world->listEntries = CreatePool(sizeof(KhListEntry), 0);
    world->constraints = CreatePool(KhConstraint_GetRecordSize(), 0);
    world->geometries = CreatePool(KhGeometry_GetRecordSize(), sizes[kKhSizeGeometries]);
    world->vehicleCapacity = sizes[kKhSizeVehicles];
    world->vehicles = Pool_Create(KhVehicle_GetRecordSize(), 16);
    Pool_Preallocate(world->vehicles, int32_t(sizes[kKhSizeVehicles]));
    world->toolkit = new Havok::Toolkit();
    world->clock = 0;
    return world;
}

void KhWorld_Destroy(KhWorld* world)
{
    if (!world)
        return;
    // Vehicles return to their pool as they go, and take their bodies.
    Empty(world->vehicles, DestroyVehicleStep, world);
    Pool_Release(&world->vehicles);
    // Bodies leave the synchronised list as they go.
    Empty(world->rigidBodies, DestroyBodyStep, world);
    Pool_Release(&world->rigidBodies);
    // The synchronised pool must outlive the bodies, because taking a body off the list searches
    // it.
    Pool_Release(&world->synced);
    Empty(world->listEntries, FreeEntryStep, world);
    Pool_Release(&world->listEntries);
    Empty(world->constraints, DestroyConstraintStep, world);
    Pool_Release(&world->constraints);
    Empty(world->geometries, DestroyGeometryStep, world);
    Pool_Release(&world->geometries);
    // The toolkit goes after the pools are emptied, so it is still there for a destroy step that
    // reaches it through the world.
    delete world->toolkit;
    Pool_Free(s_worlds, world);
}

void KhWorld_SetUserValue(KhWorld* world, uint32_t value)
{
    world->userValue = value;
}

// Clears the pending floating-point exceptions, then on x86 writes the two precision bits of the
// x87 control word, bits 8 and 9, leaving the rest alone. The value 3 selects extended precision,
// 2 double and 0 single.
void KhFpu_SetPrecision(int32_t precision)
{
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t word;
    _FPU_GETCW(word);
    word = fpu_control_t((word & ~0x300u) | ((uint32_t(precision) & 3u) << 8));
    _FPU_SETCW(word);
#endif
}

void KhWorld_Step(KhWorld* world, float dt)
{
    // Time above the limit is dropped, not caught up later: a frame of 0.5 seconds moves the world
    // by 0.1, so a long stall slows the simulation.
    if (double(dt) > double(kMaxStep))
        dt = kMaxStep;
    else if (!(dt >= 0.0f))
        dt = 0.0f; // a negative or not-a-number time would run the clock back
    // The count is rounded up, so 0.05 seconds gives 2.5 and then 3 sub-steps. Rounding the
    // quotient to float first matters at the limit, where the exact ratio of the two constants is
    // a hair above 5 and would otherwise become 6.
    int n = int(std::ceil(float(dt / kSubStep)));
    world->clock += dt;

    // Extended precision for the kit; the program's own precision after it
    // (on x86-64 ordinary arithmetic is SSE, which this does not touch).
#if defined(__i386__) || defined(__x86_64__)
    fpu_control_t saved;
    _FPU_GETCW(saved);
#endif
    KhFpu_SetPrecision(3);
    // The toolkit is given the clock's absolute time, not the length of this step.
    world->toolkit->step(world->clock, n);
#if defined(__i386__) || defined(__x86_64__)
    KhFpu_SetPrecision(int32_t((saved >> 8) & 3u));
#endif
    // Nodes are moved only after the whole step, so they show its final state and not a sub-step.
    Pool_ForEach(world->synced, SyncStep, nullptr);
}

float KhWorld_GetClock(const KhWorld* world)
{
    return float(world->clock);
}

void KhWorld_SyncBodyFrame(KhRigidBody* body)
{
    if (!body || !body->node)
        return;
    Havok::Vector p;
    Havok::Quaternion q;
    body->kitBody->getTransform(&p, &q);
    // A quaternion and its negative are the same rotation, so the absolute value picks the shorter
    // turn, at most half a circle. The clamp keeps acos in range when rounding pushes w past 1.
    float angle = 2.0f * std::acos(std::fabs(q.w) > 1.0f ? 1.0f : std::fabs(q.w));
    Vector3d axis = {0.0f, 1.0f, 0.0f};
    // Close to zero the divisor below vanishes and the axis means nothing, so such a small turn is
    // treated as none.
    if (!std::isfinite(angle) || std::fabs(angle) < 0.01f)
        angle = 0.0f;
    else
    {
        float s = std::sqrt(1.0f - q.w * q.w);
        // Matches the absolute value taken above: w = -0.5 gives 120 degrees, and the axis must
        // flip with it.
        if (q.w < 0)
            s = -s;
        axis = {q.x / s, q.y / s, q.z / s};
        if (Vec3_Normalize(&axis) == 0.0f)
            axis = {0.0f, 1.0f, 0.0f};
    }
    // The node receives the angle with its sign reversed from the kit's.
    if (!(body->flags & kKhBodyKeepRotation))
        Node_SetRotation(body->node, &axis, -angle);
    if (!(body->flags & kKhBodyKeepPosition))
    {
        Vector3d position = FromKit(p);
        Node_SetPosition(body->node, &position);
    }
}

// Places the body at rest and starts synchronising its node. The position is required; the
// orientation is used only when both forward and up are given, otherwise the body is unrotated.
void KhWorld_AddRigidBody(KhWorld* world, KhRigidBody* body, const Vector3d* position, const Vector3d* forward,
                          const Vector3d* up)
{
    KhWorld_SetFrameSync(world, body, 1);
    KhRigidBody_ZeroVelocities(body);
    Havok::Quaternion q = {1, 0, 0, 0};
    if (forward && up)
    {
        Matrix m;
        const Vector3d origin = {0, 0, 0};
        Matrix_FromPosAtUp(&m, &origin, forward, up);
        const Havok::Vector rows[3] = {ToKit(m.right), ToKit(m.up), ToKit(m.at)};
        Havok::Rotation_FromMatrix(&q, rows);
    }
    body->kitBody->setTransform(ToKit(*position), q);
    // The body joins the toolkit once its transform is set, so it does not enter at its old place.
    world->toolkit->addBody(body->kitBody);
}

void KhWorld_RemoveRigidBody(KhWorld* world, KhRigidBody* body)
{
    KhWorld_SetFrameSync(world, body, 0);
    world->toolkit->removeBody(body->kitBody);
}

// Switching on twice keeps a single entry, and switching off a body that is not listed does
// nothing. Returns the entry while the body is listed, null otherwise. The list is searched from
// end to end, so the cost grows with the number of synchronised bodies.
KhListEntry* KhWorld_SetFrameSync(KhWorld* world, KhRigidBody* body, int on)
{
    auto* entry = static_cast<KhListEntry*>(Pool_ForEach(world->synced, MatchItem, body));
    if (on && !entry)
    {
        entry = static_cast<KhListEntry*>(Pool_Alloc(world->synced));
        entry->item = body;
    }
    else if (!on && entry)
    {
        Pool_Free(world->synced, entry);
        entry = nullptr;
    }
    return entry;
}

void KhWorld_SetGravity(KhWorld* world, const Vector3d* gravity)
{
    world->toolkit->setGravity(ToKit(*gravity));
}

void KhWorld_DisableCollisionPair(KhWorld* world, KhRigidBody* a, KhRigidBody* b)
{
    world->toolkit->excludePair(a->kitBody, b->kitBody, true);
}

void KhWorld_EnableCollisionPair(KhWorld* world, KhRigidBody* a, KhRigidBody* b)
{
    world->toolkit->excludePair(a->kitBody, b->kitBody, false);
}

void KhWorld_EnableGroupCollision(KhWorld* world, int32_t a, int32_t b)
{
    world->toolkit->enableGroups(a, b, true);
}

void KhWorld_DisableGroupCollision(KhWorld* world, int32_t a, int32_t b)
{
    world->toolkit->enableGroups(a, b, false);
}

Havok::Toolkit* KhWorld_GetToolkit(KhWorld* world)
{
    return world->toolkit;
}

KhGeometry* KhWorld_AllocGeometry(KhWorld* world)
{
    return static_cast<KhGeometry*>(Pool_Alloc(world->geometries));
}

uint32_t KhWorld_GetListEntrySize()
{
    return sizeof(KhListEntry);
}

// Only for entries from the listEntries pool; those of the synchronised list belong to another
// pool and go back through KhWorld_SetFrameSync.
void KhWorld_FreeListEntry(KhWorld* world, KhListEntry* entry)
{
    Pool_Free(world->listEntries, entry);
}

// Covers the primitives the body has at this moment; one added later needs another call.
void KhRigidBody_EnableCollisionEvents(KhWorld* world, KhRigidBody* body)
{
    for (uint32_t i = 0; i < body->kitBody->primitiveCount(); ++i)
        world->toolkit->registerEvents(body->kitBody->primitive(i), true);
}

void KhRigidBody_DisableCollisionEvents(KhWorld* world, KhRigidBody* body)
{
    for (uint32_t i = 0; i < body->kitBody->primitiveCount(); ++i)
        world->toolkit->registerEvents(body->kitBody->primitive(i), false);
}
