// Segment picks against the primitives registered with a solver, as ray
// tests in a toolkit's world.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
namespace
{
uint64_t s_nextSolver = 1;

struct RayCollector : btCollisionWorld::RayResultCallback
{
    const IntersectionSolver* solver;
    SegmentTest* test;
    float length;
    bool crossed = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        RigidBody* body = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!body)
            return false;
        for (uint32_t i = 0; i < body->primitiveCount(); ++i)
            if (solver->holds(body->primitive(i)))
                return true;
        return false;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // A compound names its child in the triangle index.
        int child = -1;
        if (result.m_localShapeInfo && result.m_localShapeInfo->m_shapePart == -1)
            child = result.m_localShapeInfo->m_triangleIndex;
        Primitive* primitive = PrimitiveOf(result.m_collisionObject, child);
        if (!primitive || !solver->holds(primitive))
            return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        crossed = true;
        if (test->onHit({float(result.m_hitFraction) * length, FromBt(normal), primitive}))
            m_closestHitFraction = 0;
        // Every crossing is reported: the fraction stays where it was.
        return m_closestHitFraction;
    }
};
} // namespace

IntersectionSolver::IntersectionSolver() : m_id(s_nextSolver++) {}

void IntersectionSolver::add(Primitive* primitive)
{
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
    m_id = s_nextSolver++;
}

bool IntersectionSolver::castSegment(Toolkit& toolkit, SegmentTest& test) const
{
    btVector3 from = ToBt(test.from()), to = ToBt(test.to());
    float length = float((to - from).length());
    if (!(length > 0))
        return false;
    RayCollector collector;
    collector.solver = this;
    collector.test = &test;
    collector.length = length;
    collector.m_closestHitFraction = 1;
    toolkit.impl()->world->rayTest(from, to, collector);
    return collector.crossed;
}
} // namespace Havok
