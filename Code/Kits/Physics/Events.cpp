// Events of a sub-step: one collision event per new contact point, and the
// beginning and end of each overlap between a phantom and another body.
// They are copied out of Bullet's manifolds first and raised afterwards, so
// a listener may change the world. A contact starts when Bullet first keeps
// its point, which may be before the bodies touch: its impact speed is the
// speed they close with then, before the solve slows them. Bullet keeps a
// point that slides over a body as the same point; once it has slid farther
// than the manifold's breaking distance it counts as new, as a rolling
// point does.
#include "Kits/Physics/KitInternal.h"

#include <cmath>

namespace Havok
{
namespace
{
// Where a manifold point was, in each body's frame, at its last event; kept
// by Bullet with the point and freed with it.
struct Reported
{
    btVector3 onA, onB;
};

bool Slid(const Reported& r, const btManifoldPoint& point, btScalar distance)
{
    return (point.m_localPointA - r.onA).length2() > distance * distance ||
           (point.m_localPointB - r.onB).length2() > distance * distance;
}

bool SamePair(const PrimitivePair& p, const Primitive* a, const Primitive* b)
{
    return (p.first == a && p.second == b) || (p.first == b && p.second == a);
}

bool Gone(const Event& e)
{
    return e.first->body->toolkit() == nullptr || e.second->body->toolkit() == nullptr;
}

bool Holds(const btAlignedObjectArray<PrimitivePair>& pairs, const Primitive* a, const Primitive* b)
{
    for (int i = 0; i < pairs.size(); ++i)
        if (SamePair(pairs[i], a, b))
            return true;
    return false;
}

// The pairs of one list that the other lacks, as overlap events with the code.
void Differences(const btAlignedObjectArray<PrimitivePair>& pairs, const btAlignedObjectArray<PrimitivePair>& others,
                 uint32_t code, btAlignedObjectArray<OverlapEvent>* out)
{
    for (int i = 0; i < pairs.size(); ++i)
        if (!Holds(others, pairs[i].first, pairs[i].second))
        {
            OverlapEvent e;
            e.type = kEventOverlap;
            e.first = pairs[i].first;
            e.second = pairs[i].second;
            e.code = code;
            out->push_back(e);
        }
}

// The registered or moving body first.
bool PutFirst(const Primitive* a, const Primitive* b)
{
    if (a->events != b->events)
        return a->events;
    return !a->body->isFixed() || b->body->isFixed();
}
} // namespace

void EventRegistry::addCallback(uint32_t type, EventFn fn, void* data)
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].type == type && m_entries[i].fn == fn && m_entries[i].data == data)
            return;
    if (m_count < sizeof m_entries / sizeof m_entries[0])
        m_entries[m_count++] = {type, fn, data};
}

void EventRegistry::removeCallback(uint32_t type, EventFn fn, void* data)
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].type == type && m_entries[i].fn == fn && m_entries[i].data == data)
        {
            for (uint32_t j = i + 1; j < m_count; ++j)
                m_entries[j - 1] = m_entries[j];
            --m_count;
            return;
        }
}

void EventRegistry::raise(const Event* event) const
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].type == event->type)
            m_entries[i].fn(event, m_entries[i].data);
}

bool ForgetReported(void* reported)
{
    Free(reported);
    return true;
}

EventRegistry& Toolkit::eventRegistry()
{
    return m_impl->registry;
}

void Toolkit::registerEvents(Primitive* primitive, bool on)
{
    primitive->events = on;
}

void Toolkit::Impl::dispatchEvents()
{
    collisionEvents.clear();
    overlapEvents.clear();
    btAlignedObjectArray<PrimitivePair> now;
    int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        RigidBody* a = BodyOf(objectA);
        RigidBody* b = BodyOf(objectB);
        if (!a || !b)
            continue;
        bool phantom = a->isPhantom() || b->isPhantom();
        if (a->isPhantom() && b->isPhantom())
            continue;
        bool predicted = predictive && predictive->findLinearSearch(manifold) < predictive->size();
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            btManifoldPoint& point = manifold->getContactPoint(i);
            Primitive* pa = PrimitiveOf(objectA, point.m_index0);
            Primitive* pb = PrimitiveOf(objectB, point.m_index1);
            if (!pa || !pb || !(pa->events || pb->events))
                continue;
            if (phantom)
            {
                // An overlap is an interpenetration, not a near miss.
                if (point.getDistance() <= 0 && !Holds(now, pa, pb))
                    now.push_back(PutFirst(pa, pb) ? PrimitivePair{pa, pb} : PrimitivePair{pb, pa});
                continue;
            }
            auto* reported = static_cast<Reported*>(point.m_userPersistentData);
            if (reported && !Slid(*reported, point, manifold->getContactBreakingThreshold()))
                continue;
            if (!reported)
            {
                reported = new (Alloc(sizeof(Reported))) Reported();
                point.m_userPersistentData = reported;
            }
            reported->onA = point.m_localPointA;
            reported->onB = point.m_localPointB;

            // Bullet's normal points from B towards A.
            btVector3 normal = point.m_normalWorldOnB;
            CollisionEvent e;
            e.type = kEventCollision;
            e.first = pa;
            e.second = pb;
            if (!PutFirst(pa, pb))
            {
                e.first = pb;
                e.second = pa;
                normal = -normal;
            }
            // A predicted point holds the swept sphere's centre where it meets B.
            btVector3 at = predicted ? point.getPositionWorldOnB() -
                                           point.m_normalWorldOnB * objectA->getCcdSweptSphereRadius()
                                     : (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            e.point = FromBt(at);
            e.normal = FromBt(normal);
            e.separation = float(point.getDistance());
            Vector v1 = e.first->body->pointVelocity(e.point);
            Vector v2 = e.second->body->pointVelocity(e.point);
            e.impactSpeed = std::fabs(float(normal.dot(ToBt(v2) - ToBt(v1))));
            collisionEvents.push_back(e);
        }
    }

    Differences(now, overlaps, kOverlapBegins, &overlapEvents);
    Differences(overlaps, now, kOverlapEnds, &overlapEvents);
    overlaps = now;

    // A listener may destroy a body: later events that name it are dropped.
    for (int i = 0; i < collisionEvents.size(); ++i)
        if (!Gone(collisionEvents[i]))
            registry.raise(&collisionEvents[i]);
    for (int i = 0; i < overlapEvents.size(); ++i)
        if (!Gone(overlapEvents[i]))
            registry.raise(&overlapEvents[i]);
}
} // namespace Havok
