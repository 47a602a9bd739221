// Segment picks against the primitives registered with a solver, as ray
// tests in a toolkit's world.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
namespace
{
// Primitives are tagged with a solver's number, and a segment is cast as a Bullet ray that reports
// its crossings of tagged primitives to the caller's test. A single segment goes through the
// world's ray test. A batch first gathers the objects around all its segments, then tests each
// segment against that short list. Both routes use the same collector, which filters by primitive
// and lets the test end the cast early. Numbers start at 1 because zero marks a primitive that no
// solver holds.
uint64_t s_nextSolver = 1;

// Whether the object has a primitive registered with the solver.
bool HoldsAny(const IntersectionSolver& solver, const btCollisionObject* object)
{
    const RigidBody* body = BodyOf(object);
    if (!body)
        return false;
    for (uint32_t i = 0; i < body->primitiveCount(); ++i)
        if (solver.holds(body->primitive(i)))
            return true;
    return false;
}

struct RayCollector : btCollisionWorld::RayResultCallback
{
    const IntersectionSolver* solver;
    SegmentTest* test;
    float length;
    bool crossed = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Replaces Bullet's group and mask test, so registration alone decides what a ray can
        // meet.
        return HoldsAny(*solver, static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // A compound names its child in the triangle index.
        int child = -1;
        // A lone convex shape brings no shape info and a mesh triangle a part of zero or more.
        // Both leave the child at -1, which selects the body's first primitive.
        if (result.m_localShapeInfo && result.m_localShapeInfo->m_shapePart == -1)
            child = result.m_localShapeInfo->m_triangleIndex;
        Primitive* primitive = PrimitiveOf(result.m_collisionObject, child);
        // A body passes the broadphase filter if one primitive is registered, so its others must
        // be refused here, without shortening the ray.
        if (!primitive || !solver->holds(primitive))
            return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        crossed = true;
        // A fraction of 0.25 on a segment 8 long is reported as distance 2. When the test answers
        // true, the fraction drops to 0 and nothing farther can count.
        if (test->onHit({float(result.m_hitFraction) * length, FromBt(normal), primitive}))
            m_closestHitFraction = 0;
        // Every crossing is reported: the fraction stays where it was.
        return m_closestHitFraction;
    }
};

// The objects whose bounds a box meets that hold a registered primitive.
struct BoxCollector : btBroadphaseAabbCallback
{
    static constexpr uint32_t kMost = 64;
    const IntersectionSolver* solver;
    const btCollisionObject* objects[kMost];
    uint32_t count = 0;
    bool full = false;

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!HoldsAny(*solver, object))
            return true;
        // Should the broadphase carry on after the false, later candidates end here too, so
        // nothing is written past the array.
        if (count == kMost)
        {
            full = true;
            return false;
        }
        objects[count++] = object;
        return true;
    }
};

RayCollector CollectorFor(const IntersectionSolver* solver, SegmentTest& test, const btVector3& from,
                          const btVector3& to)
{
    RayCollector collector;
    collector.solver = solver;
    collector.test = &test;
    collector.length = float((to - from).length());
    collector.m_closestHitFraction = 1;
    return collector;
}
} // namespace

IntersectionSolver::IntersectionSolver() : m_id(s_nextSolver++) {}

void IntersectionSolver::add(Primitive* primitive)
{
    // There is room for one number, so adding a primitive to a second solver takes it from the
    // first.
    primitive->picks = m_id;
}

void IntersectionSolver::remove(Primitive* primitive)
{
    if (primitive->picks == m_id)
        primitive->picks = 0;
}

bool IntersectionSolver::holds(const Primitive* primitive) const
{
    return primitive->picks == m_id;
}

void IntersectionSolver::clear()
{
    // A fresh number drops all the solver's primitives at once without visiting them: their old
    // tag no longer matches.
    m_id = s_nextSolver++;
}

bool IntersectionSolver::castSegment(Toolkit& toolkit, SegmentTest& test) const
{
    btVector3 from = ToBt(test.from()), to = ToBt(test.to());
    RayCollector collector = CollectorFor(this, test, from, to);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(collector.length > 0))
        return false;
    toolkit.impl()->world->rayTest(from, to, collector);
    return collector.crossed;
}

void IntersectionSolver::castSegments(Toolkit& toolkit, SegmentTest* const* tests, uint32_t count) const
{
    if (count == 0)
        return;
    btVector3 low = ToBt(tests[0]->from()), high = low;
    for (uint32_t i = 0; i < count; ++i)
        for (const Vector& end : {tests[i]->from(), tests[i]->to()})
        {
            low.setMin(ToBt(end));
            high.setMax(ToBt(end));
        }
    btCollisionWorld* world = toolkit.impl()->world;
    BoxCollector near;
    near.solver = this;
    world->getBroadphase()->aabbTest(low, high, near);
    // The list is incomplete, so each segment searches the world itself.
    if (near.full)
    {
        for (uint32_t i = 0; i < count; ++i)
            castSegment(toolkit, *tests[i]);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const btVector3 from = ToBt(tests[i]->from()), to = ToBt(tests[i]->to());
        RayCollector collector = CollectorFor(this, *tests[i], from, to);
        if (!(collector.length > 0))
            continue;
        const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
        for (uint32_t k = 0; k < near.count && collector.m_closestHitFraction > 0; ++k)
        {
            const btCollisionObject* object = near.objects[k];
            btVector3 boxLow, boxHigh;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), boxLow, boxHigh);
            // A copy, because btRayAabb overwrites the fraction it is given and the collector's
            // must stay as it was.
            btScalar fraction = collector.m_closestHitFraction;
            btVector3 normal;
            if (btRayAabb(from, to, boxLow, boxHigh, fraction, normal))
                btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(object),
                                                object->getCollisionShape(), object->getWorldTransform(), collector);
        }
    }
}
} // namespace Havok
