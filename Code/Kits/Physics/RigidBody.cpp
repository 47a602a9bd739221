// Rigid bodies: a Bullet body over one or more primitives, with the flags the
// world reads (fixed, pinned, phantom, group word, activation count).
#include "Kits/Physics/KitInternal.h"

#include <algorithm>

namespace Havok
{
// Wraps a Bullet rigid body around a list of counted geometries and derives its collision shape,
// mass and flags from them. One unshifted primitive lends its shape directly; otherwise the body
// owns a compound that places the children. A change of shape takes the body out of its toolkit
// first and puts it back afterwards. The Bullet object's user pointer leads back to the wrapper,
// which is how hits find their body and primitive. Setters for fixed, pinned, phantom and awake
// state change a member, then have one method reapply them all.
RigidBody* BodyOf(const btCollisionObject* object)
{
    return object ? static_cast<RigidBody*>(object->getUserPointer()) : nullptr;
}

Primitive* PrimitiveOf(const btCollisionObject* object, int childIndex)
{
    RigidBody* body = BodyOf(object);
    if (!body || body->primitiveCount() == 0)
        return nullptr;
    // Compounds are built in primitive order, so a child's index is also its primitive's. An index
    // out of range falls through to the first primitive.
    if (body->primitiveCount() > 1 && childIndex >= 0 && uint32_t(childIndex) < body->primitiveCount())
        return body->primitive(uint32_t(childIndex));
    return body->primitive(0);
}

RigidBody::RigidBody(Geometry* geometry, float mass)
{
    m_primitives = new (Alloc(sizeof(Primitives))) Primitives();
    // Zero, negative and NaN masses all make a fixed body.
    m_fixed = !(mass > 0);
    m_mass = m_fixed ? 0.0f : mass;
    btRigidBody::btRigidBodyConstructionInfo info(m_mass, nullptr, nullptr);
    m_body = new btRigidBody(info);
    m_body->setUserPointer(this);
    m_body->setSleepingThresholds(kSleepSpeed, kSleepTurning);
    addGeometry(geometry, mass);
}

RigidBody::~RigidBody()
{
    // The world points at the Bullet body, so it must let go before anything below is deleted.
    if (Toolkit* toolkit = m_toolkit)
    {
        toolkit->removeBody(this);
        toolkit->release(this);
    }
    if (m_joining)
        m_joining->release(this);
    // Users go before what they use: the body points at the compound, and the compound's children
    // are shapes the geometries own.
    delete m_body;
    delete m_compound;
    for (int i = 0; i < m_primitives->list.size(); ++i)
    {
        m_primitives->list[i]->geometry->release();
        Free(m_primitives->list[i]);
    }
    m_primitives->~Primitives();
    Free(m_primitives);
}

RigidBody* RigidBody::clone() const
{
    const Primitive* first = primitive(0);
    auto* copy = new RigidBody(first->geometry, first->mass);
    for (uint32_t i = 1; i < primitiveCount(); ++i)
        copy->addGeometry(primitive(i)->geometry, primitive(i)->mass);
    // setMass can leave the body's mass different from the sum of its pieces, so the members are
    // overwritten once the pieces are in. Velocities, the awake count and the toolkit are not
    // carried over.
    copy->m_fixed = m_fixed;
    copy->m_mass = m_mass;
    copy->m_comShift = m_comShift;
    copy->m_group = m_group;
    copy->m_phantom = m_phantom;
    copy->m_pinned = m_pinned;
    copy->m_user = m_user;
    copy->m_body->setWorldTransform(m_body->getWorldTransform());
    copy->m_body->setInterpolationWorldTransform(m_body->getWorldTransform());
    copy->m_body->setRestitution(m_body->getRestitution());
    copy->m_body->setFriction(m_body->getFriction());
    copy->m_angularFactor = m_angularFactor;
    copy->rebuildShape();
    // The inertia is copied, not recomputed, because setInertia may have replaced the one the
    // shapes give.
    copy->m_body->setMassProps(m_fixed ? 0 : m_mass, m_body->getLocalInertia());
    copy->m_body->updateInertiaTensor();
    copy->applyFlags();
    return copy;
}

void RigidBody::addGeometry(Geometry* geometry, float mass)
{
    auto* p = static_cast<Primitive*>(Alloc(sizeof(Primitive)));
    *p = Primitive{this, geometry, mass, uint32_t(m_primitives->list.size()), false, 0};
    geometry->addRef();
    m_primitives->list.push_back(p);
    // The constructor has already counted the first primitive's mass. A body made with 2 and given
    // a piece of 3 weighs 5.
    if (p->index > 0 && !m_fixed)
        m_mass += mass > 0 ? mass : 0.0f;
    // Kept in a local so that the body can be added back whatever removeBody does to the member.
    Toolkit* toolkit = m_toolkit;
    if (toolkit)
        toolkit->removeBody(this);
    rebuildShape();
    // This replaces any inertia set through setInertia with one computed from the shapes.
    rebuildMass(1.0f);
    applyFlags();
    if (toolkit)
        toolkit->addBody(this);
}

uint32_t RigidBody::primitiveCount() const
{
    return uint32_t(m_primitives->list.size());
}

Primitive* RigidBody::primitive(uint32_t i) const
{
    return i < primitiveCount() ? m_primitives->list[int(i)] : nullptr;
}

void RigidBody::rebuildShape()
{
    // Until the new shape is set, the Bullet body may point at the deleted compound, so it must
    // not be in a world meanwhile.
    delete m_compound;
    m_compound = nullptr;
    // A moving body collides with a mesh's hull, a fixed one with the mesh itself.
    bool moving = !m_fixed;
    bool shifted = m_comShift.x != 0 || m_comShift.y != 0 || m_comShift.z != 0;
    if (primitiveCount() == 1 && !shifted)
        m_body->setCollisionShape(primitive(0)->geometry->shape(moving));
    else
    {
        auto* compound = new btCompoundShape(false, int(primitiveCount()));
        compound->setMargin(0); // the children carry their own
        // Bullet takes the body's origin as its centre of mass, so the children move the opposite
        // way: a shift of 0.5 in y puts them at -0.5.
        btTransform child(btQuaternion::getIdentity(), -ToBt(m_comShift));
        for (uint32_t i = 0; i < primitiveCount(); ++i)
            compound->addChildShape(child, primitive(i)->geometry->shape(moving));
        m_compound = compound;
        m_body->setCollisionShape(compound);
    }
    btVector3 lo, hi;
    m_body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // Bounds with half extents 0.5, 0.03 and 0.5 give a reach of 0.03, while a unit cube is capped
    // at 0.1. Inverted bounds give 0.
    m_sweepReach = lo.x() <= hi.x() ? std::min(float(half[half.minAxis()]), kSweepReach) : 0.0f;
}

// Each primitive's inertia about the body's origin; products of inertia are dropped.
void RigidBody::rebuildMass(float inertiaScale)
{
    if (m_fixed)
    {
        m_body->setMassProps(0, btVector3(0, 0, 0));
        m_body->updateInertiaTensor();
        return;
    }
    btVector3 inertia(0, 0, 0);
    btVector3 d = -ToBt(m_comShift);
    for (uint32_t i = 0; i < primitiveCount(); ++i)
    {
        const Primitive* p = primitive(i);
        float m = p->mass > 0 ? p->mass : 0.0f;
        btVector3 local(0, 0, 0);
        p->geometry->shape(true)->calculateLocalInertia(m, local);
        // The added term is the parallel axis rule: 2 kg shifted by 0.5 in y adds 2 * 0.25 = 0.5
        // about x and z, and nothing about y.
        inertia += local + m * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                         d.x() * d.x() + d.y() * d.y());
    }
    // A body whose primitives carry no mass still turns.
    float total = 0;
    for (uint32_t i = 0; i < primitiveCount(); ++i)
        total += primitive(i)->mass > 0 ? primitive(i)->mass : 0.0f;
    // Scales the pieces' sum to the body's own mass: pieces totalling 4 in a body of 6 have their
    // inertia multiplied by 1.5.
    if (total > 0)
        inertia *= m_mass / total;
    else
        primitive(0)->geometry->shape(true)->calculateLocalInertia(m_mass, inertia);
    m_body->setMassProps(m_mass, inertia * inertiaScale);
    m_body->updateInertiaTensor();
}

void RigidBody::applyFlags()
{
    // Clears just the flags decided below and leaves Bullet's others alone.
    int flags = m_body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (m_fixed)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (m_body->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK; // its inner edges are smoothed
    if (m_phantom)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    m_body->setCollisionFlags(flags);
    // Zero factors stop forces and impulses from moving a pinned body, which still keeps its mass
    // and is not made static.
    m_body->setLinearFactor(m_pinned ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    m_body->setAngularFactor(m_pinned ? btVector3(0, 0, 0) : ToBt(m_angularFactor));
    // Forcing is needed in both branches: the plain setter will not take a body out of
    // DISABLE_DEACTIVATION. Once the count is back to zero the body may sleep again.
    if (m_awake > 0 && !m_fixed)
        m_body->forceActivationState(DISABLE_DEACTIVATION);
    else if (m_body->getActivationState() == DISABLE_DEACTIVATION)
        m_body->forceActivationState(ACTIVE_TAG);
}

void RigidBody::getTransform(Vector* position, Quaternion* orientation) const
{
    const btTransform& t = m_body->getWorldTransform();
    if (position)
        *position = FromBt(t.getOrigin());
    if (orientation)
        *orientation = FromBt(t.getRotation());
}

void RigidBody::setTransform(const Vector& position, const Quaternion& orientation)
{
    btQuaternion q = ToBt(orientation);
    // A zero quaternion has no direction to normalise, so it stands for no rotation.
    if (q.length2() > 0)
        q.normalize();
    else
        q = btQuaternion::getIdentity();
    btTransform t(q, ToBt(position));
    m_body->setWorldTransform(t);
    m_body->setInterpolationWorldTransform(t);
    if (m_toolkit)
        m_toolkit->impl()->refreshBounds(this);
}

Vector RigidBody::linearVelocity() const
{
    return FromBt(m_body->getLinearVelocity());
}

Vector RigidBody::angularVelocity() const
{
    return FromBt(m_body->getAngularVelocity());
}

void RigidBody::setLinearVelocity(const Vector& v)
{
    m_body->setLinearVelocity(ToBt(v));
}

void RigidBody::setAngularVelocity(const Vector& v)
{
    m_body->setAngularVelocity(ToBt(v));
}

Vector RigidBody::pointVelocity(const Vector& point) const
{
    // Bullet wants the offset from the centre of mass in world axes, hence the subtraction without
    // a rotation.
    return FromBt(m_body->getVelocityInLocalPoint(ToBt(point) - m_body->getCenterOfMassPosition()));
}

void RigidBody::addForce(const Vector& f)
{
    m_body->applyCentralForce(ToBt(f));
}

void RigidBody::addTorque(const Vector& t)
{
    m_body->applyTorque(ToBt(t));
}

Vector RigidBody::force() const
{
    return FromBt(m_body->getTotalForce());
}

void RigidBody::clearForces()
{
    m_body->clearForces();
}

void RigidBody::applyImpulse(const Vector& impulse, const Vector& point)
{
    m_body->applyImpulse(ToBt(impulse), ToBt(point) - m_body->getCenterOfMassPosition());
}

void RigidBody::applyLinearImpulse(const Vector& impulse)
{
    m_body->applyCentralImpulse(ToBt(impulse));
}

float RigidBody::mass() const
{
    return m_fixed ? 0.0f : m_mass;
}

void RigidBody::setMass(float mass)
{
    // Being fixed is final here: a later positive mass does not set the body moving again.
    if (m_fixed)
        return;
    if (!(mass > 0))
    {
        Toolkit* toolkit = m_toolkit;
        if (toolkit)
            toolkit->removeBody(this);
        m_fixed = true;
        m_body->setLinearVelocity(btVector3(0, 0, 0));
        m_body->setAngularVelocity(btVector3(0, 0, 0));
        rebuildShape(); // a triangle mesh collides as itself once fixed
        rebuildMass(1.0f);
        applyFlags();
        if (toolkit)
            toolkit->addBody(this);
        return;
    }
    // Scaling keeps an inertia set by hand in proportion: going from 2 to 6 triples it. The
    // division holds because a body that is not fixed has a mass above zero.
    btVector3 inertia = m_body->getLocalInertia() * (mass / m_mass);
    m_mass = mass;
    m_body->setMassProps(mass, inertia);
    m_body->updateInertiaTensor();
}

void RigidBody::getInertia(Vector* diagonal) const
{
    *diagonal = FromBt(m_body->getLocalInertia());
}

void RigidBody::setInertia(const Vector& diagonal)
{
    if (m_fixed)
        return;
    m_body->setMassProps(m_mass, ToBt(diagonal));
    m_body->updateInertiaTensor();
}

void RigidBody::getInverseInertiaWorld(Vector rows[3]) const
{
    const btMatrix3x3& m = m_body->getInvInertiaTensorWorld();
    for (int i = 0; i < 3; ++i)
        rows[i] = FromBt(m.getRow(i));
}

void RigidBody::setAngularFactor(const Vector& factors)
{
    m_angularFactor = factors;
    applyFlags();
}

Vector RigidBody::angularFactor() const
{
    return m_angularFactor;
}

void RigidBody::shiftCentreOfMass(const Vector& offset)
{
    // Shifts add up: 0.2 and then 0.3 along an axis leaves 0.5.
    m_comShift = {m_comShift.x + offset.x, m_comShift.y + offset.y, m_comShift.z + offset.z};
    Toolkit* toolkit = m_toolkit;
    if (toolkit)
        toolkit->removeBody(this);
    // Rotation locks live in the angular factors, so recomputing the mass keeps them.
    rebuildShape();
    rebuildMass(1.0f);
    if (toolkit)
        toolkit->addBody(this);
}

void RigidBody::getBoundingBox(Vector* min, Vector* max) const
{
    btVector3 lo, hi;
    m_body->getCollisionShape()->getAabb(m_body->getWorldTransform(), lo, hi);
    *min = FromBt(lo);
    *max = FromBt(hi);
}

float RigidBody::restitution() const
{
    return float(m_body->getRestitution());
}

float RigidBody::friction() const
{
    return float(m_body->getFriction());
}

void RigidBody::setRestitution(float r)
{
    m_body->setRestitution(r);
}

void RigidBody::setFriction(float f)
{
    m_body->setFriction(f);
}

bool RigidBody::isActive() const
{
    return m_body->isActive();
}

void RigidBody::setActive(bool on)
{
    if (m_fixed)
        return;
    if (on)
        m_body->activate(true);
    else if (m_awake == 0)
        m_body->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::setAwake(bool on)
{
    // Requests nest, so two calls with true need two with false. Calls on a fixed or pinned body
    // are not counted.
    if (m_fixed || m_pinned)
        return;
    if (on)
    {
        ++m_awake;
        m_body->activate(true);
    }
    else if (m_awake > 0)
        --m_awake;
    applyFlags();
}

void RigidBody::setPinned(bool on)
{
    // Pinning and unpinning both start the body from rest, so no earlier motion or force
    // resurfaces on release.
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->clearForces();
    m_pinned = on;
    applyFlags();
    setActive(!on);
}

void RigidBody::setPhantom(bool on)
{
    m_phantom = on;
    applyFlags();
}

void RigidBody::setCollisionGroup(uint32_t group)
{
    if (group == m_group)
        return;
    // Stored before the wake, which has to judge the contacts by the new group.
    m_group = group;
    if (m_toolkit)
        m_toolkit->impl()->wakeParted(this);
}
} // namespace Havok
