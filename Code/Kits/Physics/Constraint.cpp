// Hinges and point-to-point constraints on Bullet's. Pivots and axes are
// given in world space and turned into each body's frame whenever the
// constraint is rebuilt. Strength is the error reduction; a ball's damping is
// its own; a hinge's damping is a motor holding the turning speed at 0 (or at
// the motor's value) with at most that impulse per sub-step.
#include "Kits/Physics/KitInternal.h"

#include <algorithm>

namespace Havok
{
namespace
{
constexpr float kHingeMotorImpulse = 10.0f; // a motor's impulse per sub-step without a damping

btVector3 ToLocal(const RigidBody* body, const Vector& point)
{
    return body->bulletBody()->getWorldTransform().inverse() * ToBt(point);
}

btVector3 ToLocalAxis(const RigidBody* body, const Vector& axis)
{
    return body->bulletBody()->getWorldTransform().getBasis().transpose() * ToBt(axis);
}
} // namespace

Constraint::Constraint(uint32_t type, RigidBody* a, RigidBody* b) : m_type(type), m_a(a), m_b(b)
{
    Vector position;
    a->getTransform(&position, nullptr);
    m_pivot = position;
    rebuild();
}

Constraint::~Constraint()
{
    if (m_toolkit)
        m_toolkit->removeConstraint(this);
    delete m_constraint;
}

void Constraint::rebuild()
{
    Toolkit* toolkit = m_toolkit;
    if (toolkit)
        toolkit->removeConstraint(this);
    delete m_constraint;
    m_constraint = nullptr;
    btRigidBody& a = *m_a->bulletBody();
    if (m_type == kConstraintHinge)
    {
        btVector3 axis = ToBt(m_axis);
        if (axis.length2() == 0)
            axis = btVector3(0, 0, 1);
        axis.normalize();
        Vector unit = FromBt(axis);
        btHingeConstraint* hinge =
            m_b ? new btHingeConstraint(a, *m_b->bulletBody(), ToLocal(m_a, m_pivot), ToLocal(m_b, m_pivot),
                                        ToLocalAxis(m_a, unit), ToLocalAxis(m_b, unit))
                : new btHingeConstraint(a, ToLocal(m_a, m_pivot), ToLocalAxis(m_a, unit));
        if (m_limits)
            hinge->setLimit(m_first, m_second);
        if (m_motor != 0 || m_dampingSet)
            hinge->enableAngularMotor(true, m_motor,
                                      m_dampingSet ? m_damping : kHingeMotorImpulse);
        hinge->setParam(BT_CONSTRAINT_ERP, m_strength);
        hinge->setParam(BT_CONSTRAINT_STOP_ERP, m_strength);
        m_constraint = hinge;
    }
    else
    {
        btPoint2PointConstraint* ball =
            m_b ? new btPoint2PointConstraint(a, *m_b->bulletBody(), ToLocal(m_a, m_pivot), ToLocal(m_b, m_pivot))
                : new btPoint2PointConstraint(a, ToLocal(m_a, m_pivot));
        ball->m_setting.m_tau = m_strength;
        ball->m_setting.m_damping = m_damping;
        m_constraint = ball;
    }
    if (toolkit)
        toolkit->addConstraint(this);
}

void Constraint::setStrength(float s)
{
    m_strength = std::clamp(s, 0.0f, 1.0f);
    rebuild();
}

void Constraint::setDamping(float d)
{
    m_damping = std::max(d, 0.0f);
    m_dampingSet = m_type == kConstraintHinge;
    rebuild();
}

void Constraint::setPivot(const Vector& pivot)
{
    if (m_type != kConstraintBall)
        return;
    m_pivot = pivot;
    rebuild();
}

void Constraint::setHingeAxis(const Vector& pivot, const Vector& axis)
{
    if (m_type != kConstraintHinge)
        return;
    m_pivot = pivot;
    m_axis = axis;
    rebuild();
}

void Constraint::setHingeLimits(float first, float second)
{
    if (m_type != kConstraintHinge)
        return;
    m_limits = true;
    m_first = first;
    m_second = second;
    rebuild();
}

void Constraint::setHingeMotor(float value)
{
    if (m_type != kConstraintHinge)
        return;
    m_motor = value;
    rebuild();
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
}
} // namespace Havok
