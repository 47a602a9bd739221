// The physics wrapper: worlds stepped in fixed sub-steps with their pools of
// bodies, geometries and constraints; rigid bodies built from models (with
// collision cache files), boxes' hulls and spheres; line picks; hinges and
// point-to-point constraints. Game code holds handles; only this module
// touches the physics kit.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstddef>
#include <cstdint>

struct Node;
struct Pool;
struct RwStream;

namespace Havok
{
class Action;
class BaseObject;
class Constraint;
class Geometry;
class IntersectionSolver;
class RigidBody;
class Toolkit;
struct Primitive;
} // namespace Havok

// Capacities, in this order, as the list-size file names them.
enum : uint32_t
{
    kKhSizeRigidBodies,   // "khtkrigidbody"
    kKhSizeSyncedBodies,  // "khtkactiverigidbody"
    kKhSizeGeometries,    // "khtkgeometry"
    kKhSizeVehicles,      // "khtkvehicle"
    kKhSizeCount,
};

struct KhWorld
{
    Pool* rigidBodies;
    Pool* constraints;
    Pool* listEntries;
    Pool* geometries;
    Havok::Toolkit* toolkit;
    double clock; // seconds of clamped step time since creation
    Pool* synced; // KhListEntry: bodies whose nodes follow them
    uint32_t userValue;
    uint32_t vehicleCapacity; // for the vehicle records' pool
    Pool* vehicles;           // KhVehicle records, destroyed with the world
};

struct KhListEntry
{
    void* item;
};

enum : uint32_t
{
    kKhBodyKeepRotation = 1, // the node keeps its own rotation
    kKhBodyKeepPosition = 2, // the node keeps its own position
};

struct KhRigidBody
{
    Havok::RigidBody* kitBody;
    Node* node;
    Havok::Geometry* kitGeometry; // of the first primitive, when made from a KhGeometry
    uint32_t flags;
    uint32_t collisionGroup;
};

struct KhGeometry
{
    Havok::Geometry* kitGeometry;
    uint32_t convex; // 1 a convex hull, 0 a triangle mesh
};

enum : uint32_t
{
    kKhConstraintHinge = 0,       // a kit constraint
    kKhConstraintSpring = 1,      // kit actions from here on, except the ball
    kKhConstraintBall = 2,        // a kit constraint
    kKhConstraintAxisSpring = 6,
    kKhConstraintOrientation = 7,
};

struct KhConstraint
{
    uint32_t actionSlot; // for the actions: the slot they were added with
    uint32_t type;
    Havok::BaseObject* kitObject; // a Havok::Constraint, or a Havok::Action for the actions
};

// A plain model: points, and triangles as three point indices each, in layers.
struct KhModelLayer
{
    const Vector3d* points;
    uint32_t pointCount;
    const uint32_t* triangles;
    uint32_t triangleCount;
};

struct KhModel
{
    const KhModelLayer* layers;
    uint32_t layerCount;
};

enum : int32_t
{
    kKhModelMesh = 0,     // one triangle mesh of the whole model
    kKhModelHull = 1,     // one convex hull of the whole model
    kKhModelLayerHulls = 2, // one convex hull per layer, all in one body
};

// Module and worlds.
void KhPhysics_Init();
// Destroys every world and the pick solver.
void KhPhysics_Shutdown();
float KhPhysics_GetEventThreshold();
void KhPhysics_SetEventThreshold(float threshold);
// The four capacities from "configs\listSizes.cfg", defaults where it says nothing.
void KhPhysics_ReadListSizes(uint32_t sizes[kKhSizeCount]);
KhWorld* KhWorld_Create(const uint32_t sizes[kKhSizeCount]);
// Destroys everything the world holds, vehicle records too; the caller's
// handle must not be used again.
void KhWorld_Destroy(KhWorld* world);
void KhWorld_SetUserValue(KhWorld* world, uint32_t value);
// One step of at most 0.1 s in ceil(dt / 0.02) equal sub-steps, then every
// synchronised body moves its node.
void KhWorld_Step(KhWorld* world, float dt);
float KhWorld_GetClock(const KhWorld* world);
// forward and up may be none: the identity orientation.
void KhWorld_AddRigidBody(KhWorld* world, KhRigidBody* body, const Vector3d* position, const Vector3d* forward,
                          const Vector3d* up);
void KhWorld_RemoveRigidBody(KhWorld* world, KhRigidBody* body);
KhListEntry* KhWorld_SetFrameSync(KhWorld* world, KhRigidBody* body, int on);
void KhWorld_SyncBodyFrame(KhRigidBody* body);
void KhWorld_SetGravity(KhWorld* world, const Vector3d* gravity);
void KhWorld_DisableCollisionPair(KhWorld* world, KhRigidBody* a, KhRigidBody* b);
void KhWorld_EnableCollisionPair(KhWorld* world, KhRigidBody* a, KhRigidBody* b);
// Groups 1..32; others change nothing.
void KhWorld_EnableGroupCollision(KhWorld* world, int32_t a, int32_t b);
void KhWorld_DisableGroupCollision(KhWorld* world, int32_t a, int32_t b);
void KhWorld_AddConstraint(KhWorld* world, KhConstraint* constraint, uint32_t slot);
void KhWorld_RemoveConstraint(KhWorld* world, KhConstraint* constraint);
// None does nothing.
void KhWorld_RemoveAllConstraints(KhWorld* world);
Havok::Toolkit* KhWorld_GetToolkit(KhWorld* world);
KhGeometry* KhWorld_AllocGeometry(KhWorld* world);
uint32_t KhWorld_GetListEntrySize();
void KhWorld_FreeListEntry(KhWorld* world, KhListEntry* entry);
void KhRigidBody_EnableCollisionEvents(KhWorld* world, KhRigidBody* body);
void KhRigidBody_DisableCollisionEvents(KhWorld* world, KhRigidBody* body);
// Clears pending exceptions and sets the x87 precision: 0 single, 2 double, 3 extended.
void KhFpu_SetPrecision(int32_t precision);
// The kit's memory hooks onto the engine allocator (alignment 16 or more).
void* KhMemory_Alloc(size_t size, size_t alignment);
void KhMemory_Free(void* block);

// Bodies and geometry. Bodies start outside the world.
// From the LightWave object of the name: the collision cache of the name
// first, else built from the object (and the cache written). Mode 2 builds a
// hull of each layer numbered 0, 1, 2, ... while there is one; a layer
// without volume adds nothing. None when no geometry can be built.
KhRigidBody* KhRigidBody_CreateFromModel(const char* name, KhWorld* world, float mass, int32_t mode, float sx,
                                         float sy, float sz);
KhRigidBody* KhRigidBody_CreateFromModelUnscaled(const char* name, KhWorld* world, float mass, int32_t mode);
// The same from a plain model in memory.
KhRigidBody* KhRigidBody_CreateFromModelData(const char* name, const KhModel* model, KhWorld* world, float mass,
                                             int32_t mode, float sx, float sy, float sz);
// Convex: the hull of the points; else their triangles. None without geometry.
KhGeometry* KhGeometry_CreateFromMesh(KhWorld* world, const KhModelLayer* layer, int convex, float sx, float sy,
                                      float sz);
KhRigidBody* KhRigidBody_CreateFromGeometry(KhWorld* world, KhGeometry* geometry, float mass);
KhRigidBody* KhRigidBody_CreateFromMesh(KhWorld* world, const KhModelLayer* layer, float mass, int convex, float sx,
                                        float sy, float sz);
void KhRigidBody_AddGeometry(KhRigidBody* body, KhGeometry* geometry, float mass);
// Restitution 0.5, friction 1.0.
KhRigidBody* KhRigidBody_CreateSphere(KhWorld* world, float radius, float mass);
// A box of the half sizes as a hull of its corners.
KhRigidBody* KhRigidBody_CreateBox(KhWorld* world, const Vector3d* halfSize, float mass);
// A copy of the body's kit body (pose, mass, material, user word, primitives), at rest, not in the world.
KhRigidBody* KhRigidBody_WrapKitBody(KhWorld* world, KhRigidBody* body);
// Unregisters the body from the synchronised list, the picks and every
// constraint that names it, then frees it.
void KhRigidBody_Destroy(KhWorld* world, KhRigidBody* body);
void KhGeometry_Destroy(KhGeometry* geometry, KhWorld* world);
uint32_t KhRigidBody_GetRecordSize();
uint32_t KhGeometry_GetRecordSize();

void KhRigidBody_SetRestitution(KhRigidBody* body, float restitution);
float KhRigidBody_GetRestitution(const KhRigidBody* body);
void KhRigidBody_SetFriction(KhRigidBody* body, float friction);
float KhRigidBody_GetFriction(const KhRigidBody* body);
// 0 fixes the body; a fixed body stays fixed.
void KhRigidBody_SetMass(KhRigidBody* body, float mass);
float KhRigidBody_GetMass(const KhRigidBody* body);
void KhRigidBody_SetCentreOfMass(KhRigidBody* body, float x, float y, float z);
// Locks turning about the world axis 0..2.
void KhRigidBody_ClearInertiaAxis(KhRigidBody* body, int32_t axis);
void KhRigidBody_AddForce(KhRigidBody* body, const Vector3d* force);
void KhRigidBody_AddTorque(KhRigidBody* body, const Vector3d* axis, float magnitude);
void KhRigidBody_ApplyLinearImpulse(KhRigidBody* body, const Vector3d* impulse);
void KhRigidBody_ApplyImpulseAtPoint(KhRigidBody* body, const Vector3d* impulse, const Vector3d* point);
// Both velocities × (1 − f).
void KhRigidBody_ScaleVelocities(KhRigidBody* body, float f);
void KhRigidBody_ZeroVelocities(KhRigidBody* body);
void KhRigidBody_GetLinearVelocity(const KhRigidBody* body, Vector3d* out);
void KhRigidBody_SetLinearVelocity(KhRigidBody* body, const Vector3d* v);
void KhRigidBody_GetAngularVelocity(const KhRigidBody* body, Vector3d* out);
void KhRigidBody_SetAngularVelocity(KhRigidBody* body, const Vector3d* v);
void KhRigidBody_GetPosition(const KhRigidBody* body, Vector3d* out);
void KhRigidBody_SetPosition(KhRigidBody* body, const Vector3d* position);
void KhRigidBody_SetTransform(KhRigidBody* body, const Vector3d* position, const Vector3d* up,
                              const Vector3d* forward);
void KhRigidBody_SetOrientation(KhRigidBody* body, const Vector3d* up, const Vector3d* forward);
void KhRigidBody_GetTransform(const KhRigidBody* body, Vector3d* forward, Vector3d* up);
// With the accumulated centre-of-mass shift added to both corners.
void KhRigidBody_GetBoundingBox(const KhRigidBody* body, Vector3d* min, Vector3d* max);
void KhRigidBody_ClampSpeed(KhRigidBody* body, float maximum);
void KhRigidBody_DampVelocity(KhRigidBody* body, const float factors[3], float f);
// Moves the body and resolves what it lands in: 0 when it interpenetrates
// something (an overlap event with code 0 per pair), 1 when it only touches
// (a collision event per contact, and others pushed by the impulse factor),
// 2 in free space. The pairs are collected first, then the events raised.
int KhRigidBody_Teleport(KhWorld* world, KhRigidBody* body, const Vector3d* position, const Vector3d* up,
                         const Vector3d* forward, float impulseFactor);

void KhRigidBody_SetActive(KhRigidBody* body, int on);
int KhRigidBody_IsActive(const KhRigidBody* body);
void KhRigidBody_SetAwake(KhRigidBody* body, int on);
void KhRigidBody_SetPinned(KhRigidBody* body, int on);
int KhRigidBody_IsMovable(const KhRigidBody* body);
void KhRigidBody_SetPhantom(KhRigidBody* body, int on);
int KhRigidBody_IsPhantom(const KhRigidBody* body);
void KhRigidBody_SetCollisionGroup(KhRigidBody* body, uint32_t group);
uint32_t KhRigidBody_GetCollisionGroup(const KhRigidBody* body);
void KhRigidBody_SetUserData(KhRigidBody* body, void* user);
// 1 and the radius when the first primitive is a sphere.
int KhRigidBody_GetSphereRadius(const KhRigidBody* body, float* out);
void KhRigidBody_SetNode(KhRigidBody* body, Node* node);
Node* KhRigidBody_GetNode(const KhRigidBody* body);
void KhRigidBody_ClearNode(KhRigidBody* body);
void KhRigidBody_SetFlags(KhRigidBody* body, uint32_t flags);
uint32_t KhRigidBody_GetFlags(const KhRigidBody* body);
Havok::RigidBody* KhRigidBody_GetKitBody(const KhRigidBody* body);
uint32_t KhRigidBody_GetPrimitiveCount(const KhRigidBody* body);

// Collision cache files "[Cache]\xx\xxxxxxxx.rbs" of a model name.
// 0 when the file cannot be written (or a mesh has more points than its indices can name).
int KhRigidBody_WriteCache(const char* name, const KhRigidBody* body);
// None without a file, or for a file that does not hold a whole, sound body.
KhRigidBody* KhRigidBody_ReadCache(const char* name, KhWorld* world, int32_t mode);
// The body that the bytes of a cache file describe, or none.
KhRigidBody* KhRigidBody_ReadCacheBytes(const uint8_t* data, size_t size, KhWorld* world);

// Line picks against the bodies registered with the pick solver, which is
// made after KhPhysics_Init (it is kit memory).
Havok::IntersectionSolver* KhPick_Create();
void KhPick_Destroy();
Havok::IntersectionSolver* KhPick_GetSolver();
void KhPick_AddRigidBody(KhRigidBody* body);
void KhPick_RemoveRigidBody(KhRigidBody* body);
// The nearest registered primitive the segment crosses, less than 1,000
// from its start, or none. Without a hit the position is (0, 0, 0) and the
// normal (0, 1, 0).
Havok::Primitive* KhPick_LineTest(KhWorld* world, const Vector3d* from, const Vector3d* to, Vector3d* position,
                                  Vector3d* normal);
void* KhPick_GetHitUserData(const Havok::Primitive* primitive);

// Constraints: hinges (type 0) and point-to-point constraints (type 2), to
// a second body or, without one, to the world; springs (type 1) and springs
// along the y axis (type 6) between the origins of A and B, strength 1.0 and
// damping 0.1; an orientation action (type 7) holding A as it is now,
// strength 1.0 and damping 0.1. Other types give none (as do springs without B).
KhConstraint* KhConstraint_Create(KhWorld* world, KhRigidBody* a, KhRigidBody* b, int32_t type);
void KhConstraint_Destroy(KhWorld* world, KhConstraint* constraint);
void KhConstraint_Add(KhWorld* world, KhConstraint* constraint, uint32_t slot);
void KhConstraint_Remove(KhWorld* world, KhConstraint* constraint);
void KhConstraint_SetStrength(KhConstraint* constraint, float strength);
void KhConstraint_SetDamping(KhConstraint* constraint, float damping);
void KhConstraint_SetHingeAxis(KhConstraint* constraint, const Vector3d* pivot, const Vector3d* axis);
void KhConstraint_SetPivot(KhConstraint* constraint, const Vector3d* pivot);
// a is the first limit, b the second (radians).
void KhConstraint_SetHingeLimits(KhConstraint* constraint, float b, float a);
void KhConstraint_SetHingeMotor(KhConstraint* constraint, float value);
uint32_t KhConstraint_GetRecordSize();
