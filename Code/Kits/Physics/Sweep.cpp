// Continuous collision: a moving body that would travel farther in a sub-step
// than its reach is swept along that motion with its own shapes, and stops
// where they first meet anything it may collide with; into what it already
// touches it may sink by its reach. Its velocity stays, so the next
// sub-step's contact meets it at full speed.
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
// At most this many bodies that a sweep starts out touching are set aside.
constexpr int kMaxTouched = 4;

// The earliest meeting of a sweep with what the body may collide with;
// grazing hits, which move into the surface less than the penetration depth,
// are left to the discrete contacts.
//
// A hit met within the overlap of the start is with something the body
// already touches, and the normal Bullet gives for it is poor: tilted enough
// at times to take a slide along a wall for a move into it. The first pass
// sets what it touches aside; a second sweeps only that, letting the body
// sink into it by its reach as an unswept body may, for the discrete contacts
// to push it out.
struct SweepCallback : btCollisionWorld::ConvexResultCallback
{
    SweepCallback(const btCollisionObject* self, const btVector3& motion, const SweepCallback* firstPass = nullptr)
        : self(self), motion(motion), length(motion.length()), firstPass(firstPass)
    {
        if (firstPass)
            m_closestHitFraction = firstPass->m_closestHitFraction;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self || !other->hasContactResponse() || (firstPass && !firstPass->touches(other)))
            return false;
        const RigidBody* a = BodyOf(self);
        return !a->toolkit() || a->toolkit()->mayCollide(a, BodyOf(other));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override
    {
        if (result.m_hitNormalLocal.dot(motion) >= -kPenetrationDepth)
            return m_closestHitFraction;
        if (!firstPass && result.m_hitFraction * length <= kSweepOverlap && setAside(result.m_hitCollisionObject))
            return m_closestHitFraction;
        m_closestHitFraction = std::min(m_closestHitFraction, result.m_hitFraction);
        return m_closestHitFraction;
    }

    bool touches(const btCollisionObject* other) const
    {
        return std::find(touched, touched + touchedCount, other) != touched + touchedCount;
    }

    // False when there is no room left: the hit then stops the body.
    bool setAside(const btCollisionObject* other)
    {
        if (touches(other))
            return true;
        if (touchedCount == kMaxTouched)
            return false;
        touched[touchedCount++] = other;
        return true;
    }

    const btCollisionObject* self;
    btVector3 motion;
    btScalar length;
    const SweepCallback* firstPass;
    const btCollisionObject* touched[kMaxTouched] = {};
    int touchedCount = 0;
};

// Sweeps the body's shapes from its transform to the target, along the
// motion alone, turned as the body is now.
void Sweep(const btCollisionWorld& world, const btRigidBody& body, const btTransform& target,
           SweepCallback& callback, btScalar allowedPenetration)
{
    const btTransform& from = body.getWorldTransform();
    const btTransform to(from.getBasis(), target.getOrigin());
    const btCollisionShape* shape = body.getCollisionShape();
    if (shape->isConvex())
        world.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, callback, allowedPenetration);
    else if (shape->isCompound())
    {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            const btTransform& local = compound->getChildTransform(i);
            if (child->isConvex())
                world.convexSweepTest(static_cast<const btConvexShape*>(child), from * local, to * local, callback,
                                      allowedPenetration);
        }
    }
}

// The fraction of the move from the body's transform to the target that it
// makes before it meets something; 1 for the whole move.
btScalar SweptFraction(const btCollisionWorld& world, const btRigidBody& body, const btTransform& target)
{
    const RigidBody* owner = BodyOf(&body);
    const btVector3 motion = target.getOrigin() - body.getWorldTransform().getOrigin();
    btScalar reach = owner ? owner->sweepReach() : 0;
    if (!(reach > 0) || motion.length2() <= reach * reach || !body.hasContactResponse())
        return 1;
    SweepCallback first(&body, motion);
    Sweep(world, body, target, first, kSweepOverlap);
    if (first.touchedCount == 0)
        return first.m_closestHitFraction;
    SweepCallback again(&body, motion, &first);
    Sweep(world, body, target, again, reach);
    return again.m_closestHitFraction;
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
