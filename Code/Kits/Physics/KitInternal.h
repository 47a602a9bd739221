// What the kit's source files share: Bullet types behind the public classes.
#pragma once

#include "Kits/Physics/Havok.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

namespace Havok
{
inline btVector3 ToBt(const Vector& v) { return btVector3(v.x, v.y, v.z); }
inline Vector FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q)
{
    return {float(q.w()), float(q.x()), float(q.y()), float(q.z())};
}

// Contact points closer than this are interpenetrations; contacts reach out
// to the front end's tolerance.
constexpr float kPenetrationDepth = 0.05f;
constexpr float kContactTolerance = 0.1f;
constexpr float kHullMargin = 0.01f;
// The farthest a body moves in a sub-step unswept, so the deepest it sinks
// into a wall it meets; a thinner body's reach is its smallest half extent.
constexpr float kSweepReach = 0.1f;
// A body sleeps once it has been slower than these for two seconds: at rest,
// not sliding or drifting slowly.
constexpr float kSleepSpeed = 0.008f;  // m/s
constexpr float kSleepTurning = 0.01f; // rad/s

struct Geometry::Data
{
    btAlignedObjectArray<float> points; // four floats a point
    btAlignedObjectArray<uint32_t> triangles;
    btCollisionShape* shape = nullptr;       // as the geometry is
    btCollisionShape* movingShape = nullptr; // a mesh's hull, for moving bodies
    btTriangleIndexVertexArray* meshArray = nullptr;
    btTriangleInfoMap* edges = nullptr; // a mesh's inner edges
};

struct RigidBody::Primitives
{
    btAlignedObjectArray<Primitive*> list;
};

struct PrimitivePair
{
    Primitive* first;
    Primitive* second;
};

// The kit's collision configuration: convex pairs other than balls find
// every point of a new contact at once, and contacts on a fixed mesh's
// triangles are smoothed over its inner edges (for bodies flagged with a
// custom material callback).
class ContactConfiguration : public btDefaultCollisionConfiguration
{
  public:
    ContactConfiguration();
    ~ContactConfiguration() override;
    btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int a, int b) override;

  private:
    btCollisionAlgorithmCreateFunc* m_ballCreateFunc;
};

// Bullet's contact-added callback: a contact on a mesh's triangle takes the
// surface's normal where it touches an inner edge.
bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* a, int partA, int indexA,
                       const btCollisionObjectWrapper* b, int partB, int indexB);

struct Toolkit::Impl
{
    Toolkit* owner = nullptr;
    ContactConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr; // a StepWorld
    const btAlignedObjectArray<btPersistentManifold*>* predictive = nullptr; // its swept bodies' contacts
    double time = 0;         // of the last sub-step's end
    double previousTime = 0; // before it
    int holds = 0; // deletes wait while above 0
    uint32_t groups[32] = {};
    btAlignedObjectArray<const RigidBody*> excluded; // pairs, two entries each
    btAlignedObjectArray<Action*> actions;
    btAlignedObjectArray<RigidBody*> doomed;   // destroyed during the hold
    btAlignedObjectArray<RigidBody*> departed; // taken out during it: back at once
    btAlignedObjectArray<RigidBody*> joining;  // added during it
    btAlignedObjectArray<PrimitivePair> overlaps; // phantom pairs that overlap now
    btAlignedObjectArray<CollisionEvent> collisionEvents;
    btAlignedObjectArray<OverlapEvent> overlapEvents;
    EventRegistry registry;

    void refreshBounds(RigidBody* body);
    // Forgets every pair that names the body.
    void forget(const RigidBody* body);
    // Wakes both bodies of each contact of the body's that may no longer
    // collide, so neither rests on what it now passes through.
    void wakeParted(RigidBody* body);
    // After collision detection, before the solve: new contact points (any
    // the kit keeps, touching or within its margin, and the swept bodies'
    // predicted ones) and phantom overlaps become events, copied out first,
    // then raised.
    void dispatchEvents();
    void runActions();
};

// Bullet's hook for a manifold point's own data, which the events keep there.
bool ForgetReported(void* reported);

// A dynamics world whose moving bodies cannot pass through thin geometry: one
// that would move farther than its sweep reach in a sub-step is swept with
// its shapes and stops where they first meet what it may collide with.
class SweptWorld : public btDiscreteDynamicsWorld
{
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void integrateTransforms(btScalar dt) override;
};

// The primitive of a body that a Bullet shape index names (a compound's child).
Primitive* PrimitiveOf(const btCollisionObject* object, int childIndex);
RigidBody* BodyOf(const btCollisionObject* object);

// The hull's vertices of points four floats apart; false when there is no
// volume. Qhull's messages go nowhere.
bool BuildHull(const float* points, uint32_t count, btAlignedObjectArray<float>* hull);
} // namespace Havok
