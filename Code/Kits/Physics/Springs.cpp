// Actions that push their bodies every sub-step: springs and an orientation keeper.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
namespace
{
// Springs and an orientation keeper correct their bodies at each sub-step, whose length is the
// difference of the two times passed in. Each takes its rest state from where the bodies are at
// construction, so they must be placed first. The correction is the deviation times a strength,
// with damping, scaled by the step.
btVector3 WorldPoint(const RigidBody* body, const Vector& local)
{
    return body->bulletBody()->getWorldTransform() * ToBt(local);
}
} // namespace

SpringAction::SpringAction(RigidBody* a, RigidBody* b, const Vector& pointA, const Vector& pointB, const Vector* axis)
    : m_a(a), m_b(b), m_pointA(pointA), m_pointB(pointB), m_axis(axis ? *axis : Vector{0, 0, 0}),
      m_alongAxis(axis != nullptr)
{
    btVector3 d = WorldPoint(m_b, m_pointB) - WorldPoint(m_a, m_pointA);
    if (m_alongAxis)
    {
        btVector3 unit = ToBt(m_axis);
        // An axis of zero length falls back to y.
        unit = unit.length2() > 0 ? unit.normalized() : btVector3(0, 1, 0);
        m_axis = FromBt(unit);
        m_rest = float(d.dot(unit));
    }
    else
        m_rest = float(d.length());
}

void SpringAction::apply(Toolkit&, double time, double previousTime)
{
    btScalar dt = btScalar(time - previousTime);
    btVector3 pa = WorldPoint(m_a, m_pointA), pb = WorldPoint(m_b, m_pointB);
    btVector3 d = pb - pa;
    btVector3 unit;
    btScalar stretch;
    if (m_alongAxis)
    {
        unit = ToBt(m_axis);
        stretch = d.dot(unit) - m_rest;
    }
    else
    {
        btScalar length = d.length();
        // Coincident points give no direction to push in.
        if (length <= SIMD_EPSILON)
            return;
        unit = d / length;
        stretch = length - m_rest;
    }
    btVector3 va = ToBt(m_a->pointVelocity(FromBt(pa))), vb = ToBt(m_b->pointVelocity(FromBt(pb)));
    // Positive while the points part, so damping then adds to the pull. Strength 100, stretch 0.1,
    // damping 5, speed 0.2 and a step of 0.01 give (10 + 1) * 0.01 = 0.11.
    btScalar speed = (vb - va).dot(unit);
    // Stretched, it pulls A towards B and B towards A.
    btVector3 impulse = unit * ((m_strength * stretch + m_damping * speed) * dt);
    m_a->applyImpulse(FromBt(impulse), FromBt(pa));
    m_b->applyImpulse(FromBt(-impulse), FromBt(pb));
}

OrientationAction::OrientationAction(RigidBody* a) : m_a(a)
{
    m_a->getTransform(nullptr, &m_target);
}

void OrientationAction::apply(Toolkit&, double time, double previousTime)
{
    btRigidBody* body = m_a->bulletBody();
    if (m_a->isFixed() || m_a->isPinned())
        return;
    btScalar dt = btScalar(time - previousTime);
    // The world-space turn from the present orientation to the target.
    btQuaternion off = ToBt(m_target) * body->getWorldTransform().getRotation().inverse();
    if (off.w() < 0)
        off = -off; // the shorter way round
    btScalar angle = off.getAngle();
    btVector3 back = angle > SIMD_EPSILON ? off.getAxis() * angle : btVector3(0, 0, 0);
    btVector3 w = body->getAngularVelocity();
    // Changes the velocity directly, so the response does not depend on the body's inertia.
    body->setAngularVelocity(w + (back * m_strength - w * m_damping) * dt);
}
} // namespace Havok
