// Hinges and point-to-point constraints on Bullet's. Their frames are taken
// from where the bodies are when the pivot or axis is given, in world space,
// and kept in each body's frame from then on. Strength is the error
// reduction. Damping resists turning at the joint with a torque (a hinge's
// motor holding the turning speed at 0, or at the motor's value), so the
// motion is the same whatever the sub-step.
#include "Kits/Physics/KitInternal.h"

#include <algorithm>
#include <cmath>

namespace Havok
{
namespace
{
// Damping is given as the greatest impulse over a race sub-step of this length.
constexpr btScalar kDampingStep = 0.02f;
// A motor's greatest torque without a damping.
constexpr btScalar kMotorTorque = 10.0f / kDampingStep;

btTransform PoseOf(const RigidBody* body)
{
    return body ? body->bulletBody()->getWorldTransform() : btTransform::getIdentity();
}

btRigidBody& BulletOf(RigidBody* body)
{
    return body ? *body->bulletBody() : btTypedConstraint::getFixedBody();
}

// A hinge whose motor's greatest impulse follows the sub-step.
class Hinge : public btHingeConstraint
{
  public:
    using btHingeConstraint::btHingeConstraint;
    btScalar torque = 0;

    void getInfo2(btConstraintInfo2* info) override
    {
        setMaxMotorImpulse(torque / info->fps);
        btHingeConstraint::getInfo2(info);
    }
};

// A point-to-point constraint that also resists turning about its pivot
// with a torque, one row an axis, when it has one.
class Ball : public btPoint2PointConstraint
{
  public:
    using btPoint2PointConstraint::btPoint2PointConstraint;
    btScalar torque = 0;

    void getInfo1(btConstraintInfo1* info) override
    {
        btPoint2PointConstraint::getInfo1(info);
        if (torque > 0)
            info->m_numConstraintRows += 3;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        btPoint2PointConstraint::getInfo2(info);
        if (!(torque > 0))
            return;
        btScalar impulse = torque / info->fps;
        for (int k = 0; k < 3; ++k)
        {
            int row = (3 + k) * info->rowskip;
            info->m_J1angularAxis[row + k] = 1;
            if (info->m_J2angularAxis)
                info->m_J2angularAxis[row + k] = -1;
            info->m_lowerLimit[row] = -impulse;
            info->m_upperLimit[row] = impulse;
        }
    }
};

// A frame at the pivot whose z is the axis, in world space.
btTransform WorldFrame(const Vector& pivot, const Vector& axis)
{
    btVector3 z = ToBt(axis);
    z = z.length2() > 0 && std::isfinite(z.length2()) ? z.normalized() : btVector3(0, 0, 1);
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    return btTransform(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()), ToBt(pivot));
}
} // namespace

Constraint::Constraint(uint32_t type, RigidBody* a, RigidBody* b) : m_type(type), m_a(a), m_b(b)
{
    a->getTransform(&m_pivot, nullptr);
    const btTransform frame = WorldFrame(m_pivot, m_axis);
    if (type == kConstraintHinge)
        m_constraint = new Hinge(BulletOf(a), BulletOf(b), PoseOf(a).inverse() * frame, PoseOf(b).inverse() * frame);
    else
    {
        // Bullet's velocity damping of the rows: the joint always holds.
        auto* ball = new Ball(BulletOf(a), BulletOf(b), PoseOf(a).invXform(frame.getOrigin()),
                              PoseOf(b).invXform(frame.getOrigin()));
        ball->m_setting.m_damping = 1;
        m_constraint = ball;
    }
    setStrength(m_strength);
}

Constraint::~Constraint()
{
    if (m_toolkit)
        m_toolkit->removeConstraint(this);
    delete m_constraint;
}

void Constraint::setStrength(float s)
{
    m_strength = std::clamp(s, 0.0f, 1.0f);
    m_constraint->setParam(BT_CONSTRAINT_ERP, m_strength);
    m_constraint->setParam(BT_CONSTRAINT_STOP_ERP, m_strength);
}

void Constraint::setDamping(float d)
{
    m_damping = d > 0 ? d : 0.0f;
    m_dampingSet = true;
    applyTorque();
}

void Constraint::setPivot(const Vector& pivot)
{
    if (m_type != kConstraintBall)
        return;
    m_pivot = pivot;
    auto* ball = static_cast<Ball*>(m_constraint);
    ball->setPivotA(PoseOf(m_a).invXform(ToBt(pivot)));
    ball->setPivotB(PoseOf(m_b).invXform(ToBt(pivot)));
}

void Constraint::setHingeAxis(const Vector& pivot, const Vector& axis)
{
    if (m_type != kConstraintHinge)
        return;
    m_pivot = pivot;
    m_axis = axis;
    const btTransform frame = WorldFrame(pivot, axis);
    static_cast<Hinge*>(m_constraint)->setFrames(PoseOf(m_a).inverse() * frame, PoseOf(m_b).inverse() * frame);
}

void Constraint::setHingeLimits(float first, float second)
{
    if (m_type != kConstraintHinge)
        return;
    m_limits = true;
    m_first = first;
    m_second = second;
    static_cast<Hinge*>(m_constraint)->setLimit(std::min(first, second), std::max(first, second));
}

void Constraint::setHingeMotor(float value)
{
    if (m_type != kConstraintHinge)
        return;
    m_motor = value;
    applyTorque();
}

void Constraint::applyTorque()
{
    btScalar torque = m_dampingSet ? m_damping / kDampingStep : kMotorTorque;
    if (m_type == kConstraintBall)
    {
        static_cast<Ball*>(m_constraint)->torque = m_dampingSet ? torque : 0;
        return;
    }
    auto* hinge = static_cast<Hinge*>(m_constraint);
    hinge->torque = torque;
    hinge->enableAngularMotor(m_motor != 0 || m_dampingSet, m_motor, 0);
}

bool Constraint::hingeLimits(float* first, float* second) const
{
    *first = m_first;
    *second = m_second;
    return m_limits;
}

bool Constraint::hingeMotor(float* value) const
{
    *value = m_motor;
    return m_motor != 0;
}

void Toolkit::addConstraint(Constraint* constraint)
{
    if (constraint->m_toolkit == this)
        return;
    if (constraint->m_toolkit)
        constraint->m_toolkit->removeConstraint(constraint);
    constraint->m_toolkit = this;
    m_impl->world->addConstraint(constraint->m_constraint, true);
}

void Toolkit::removeConstraint(Constraint* constraint)
{
    if (constraint->m_toolkit != this)
        return;
    m_impl->world->removeConstraint(constraint->m_constraint);
    constraint->m_toolkit = nullptr;
    // What it held at rest moves on.
    for (RigidBody* body : {constraint->m_a, constraint->m_b})
        if (body)
            body->setActive(true);
}
} // namespace Havok
