// Continuous collision: a moving body that would travel farther in a sub-step
// than its reach is swept along that motion with its own shapes, and stops
// where they first meet anything it may collide with. Its velocity stays, so
// the next sub-step's contact meets it at full speed.
#include "Kits/Physics/KitInternal.h"

#include <algorithm>

namespace Havok
{
namespace
{
// A swept body stops this far into what it meets, so that the contact of the
// next sub-step finds the shapes overlapping and gives every point of the
// touching faces, not one.
constexpr btScalar kSweepOverlap = 0.01f;

// The earliest meeting of a sweep with what the body may collide with;
// grazing hits, which move into the surface less than the penetration depth,
// are left to the discrete contacts.
struct SweepCallback : btCollisionWorld::ConvexResultCallback
{
    SweepCallback(const btCollisionObject* self, const btVector3& motion) : self(self), motion(motion) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self || !other->hasContactResponse())
            return false;
        const RigidBody* a = BodyOf(self);
        return !a->toolkit() || a->toolkit()->mayCollide(a, BodyOf(other));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        if (result.m_hitNormalLocal.dot(motion) < -kPenetrationDepth)
            m_closestHitFraction = std::min(m_closestHitFraction, result.m_hitFraction);
        return m_closestHitFraction;
    }

    const btCollisionObject* self;
    btVector3 motion;
};

// The fraction of the move from the body's transform to the target that it
// makes before it meets something; 1 for the whole move.
btScalar SweptFraction(const btCollisionWorld& world, const btRigidBody& body, const btTransform& target)
{
    const RigidBody* owner = BodyOf(&body);
    const btTransform& from = body.getWorldTransform();
    btVector3 motion = target.getOrigin() - from.getOrigin();
    btScalar reach = owner ? owner->sweepReach() : 0;
    if (!(reach > 0) || motion.length2() <= reach * reach || !body.hasContactResponse())
        return 1;
    // Along the motion alone, turned as the body is now.
    const btTransform to(from.getBasis(), target.getOrigin());
    SweepCallback callback(&body, motion);
    const btCollisionShape* shape = body.getCollisionShape();
    if (shape->isConvex())
        world.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, callback, kSweepOverlap);
    else if (shape->isCompound())
    {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            const btTransform& local = compound->getChildTransform(i);
            if (child->isConvex())
                world.convexSweepTest(static_cast<const btConvexShape*>(child), from * local, to * local, callback,
                                      kSweepOverlap);
        }
    }
    return callback.m_closestHitFraction;
}
} // namespace

void SweptWorld::integrateTransforms(btScalar dt)
{
    btAlignedObjectArray<btRigidBody*>& bodies = getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
    {
        btRigidBody* body = bodies[i];
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject())
            continue;
        btTransform target;
        body->predictIntegratedTransform(dt, target);
        btScalar fraction = SweptFraction(*this, *body, target);
        if (fraction < 1)
        {
            body->setHitFraction(fraction);
            body->predictIntegratedTransform(dt * fraction, target);
        }
        body->proceedToTransform(target);
    }
}
} // namespace Havok
