// Overlap queries: what a body meets where it stands now, under the same
// filter as the step.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
namespace
{
struct ContactCollector : btCollisionWorld::ContactResultCallback
{
    const Toolkit* toolkit;
    RigidBody* body;
    btAlignedObjectArray<Contact> points;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        RigidBody* other = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return other && other != body && toolkit->mayCollide(body, other);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override
    {
        Primitive* pa = PrimitiveOf(a->getCollisionObject(), indexA);
        Primitive* pb = PrimitiveOf(b->getCollisionObject(), indexB);
        if (!pa || !pb)
            return 0;
        // Bullet's normal points from B towards A, as the contact's does.
        Contact c{pa, pb, FromBt(point.m_normalWorldOnB), float(point.getDistance()),
                  FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f)};
        points.push_back(c);
        return 0;
    }
};

Contact* CopyOut(const btAlignedObjectArray<Contact>& list, uint32_t* count)
{
    *count = uint32_t(list.size());
    if (list.size() == 0)
        return nullptr;
    auto* out = static_cast<Contact*>(Alloc(sizeof(Contact) * size_t(list.size())));
    for (int i = 0; i < list.size(); ++i)
        out[i] = list[i];
    return out;
}
} // namespace

CollideResult::~CollideResult()
{
    Free(penetrations);
    Free(contacts);
}

void Toolkit::collide(RigidBody* body, CollideResult* result)
{
    Free(result->penetrations);
    Free(result->contacts);
    ContactCollector collector;
    collector.toolkit = this;
    collector.body = body;
    collector.m_closestDistanceThreshold = kContactTolerance;
    m_impl->world->contactTest(body->bulletBody(), collector);
    // A pair with a point deeper than the penetration depth interpenetrates
    // (listed once, at its deepest point); every point of the other pairs is a contact.
    btAlignedObjectArray<Contact> penetrations, contacts;
    const btAlignedObjectArray<Contact>& points = collector.points;
    for (int i = 0; i < points.size(); ++i)
    {
        int deepest = i;
        bool seen = false;
        for (int j = 0; j < points.size(); ++j)
        {
            bool samePair = points[j].first == points[i].first && points[j].second == points[i].second;
            if (samePair && j < i)
                seen = true;
            if (samePair && points[j].separation < points[deepest].separation)
                deepest = j;
        }
        if (points[deepest].separation < -kPenetrationDepth)
        {
            if (!seen)
                penetrations.push_back(points[deepest]);
        }
        else
            contacts.push_back(points[i]);
    }
    result->penetrations = CopyOut(penetrations, &result->penetrationCount);
    result->contacts = CopyOut(contacts, &result->contactCount);
}
} // namespace Havok
