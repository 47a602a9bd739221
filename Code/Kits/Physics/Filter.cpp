// Which pairs may touch: never one body with itself, never an excluded pair,
// and two grouped bodies only when the group table lets them. Decided again
// on every sub-step, since group words change between frames.
#include "Kits/Physics/KitInternal.h"

namespace Havok
{
void Toolkit::enableGroups(int a, int b, bool on)
{
    if (a < 1 || a > 32 || b < 1 || b > 32)
        return;
    uint32_t* rows = m_impl->groups;
    if (on)
    {
        rows[a - 1] |= 1u << (b - 1);
        rows[b - 1] |= 1u << (a - 1);
    }
    else
    {
        rows[a - 1] &= ~(1u << (b - 1));
        rows[b - 1] &= ~(1u << (a - 1));
    }
}

uint32_t Toolkit::groupRow(int g) const
{
    return g >= 1 && g <= 32 ? m_impl->groups[g - 1] : 0;
}

void Toolkit::excludePair(RigidBody* a, RigidBody* b, bool excluded)
{
    btAlignedObjectArray<const RigidBody*>& pairs = m_impl->excluded;
    for (int i = 0; i < pairs.size(); i += 2)
        if ((pairs[i] == a && pairs[i + 1] == b) || (pairs[i] == b && pairs[i + 1] == a))
        {
            if (!excluded)
            {
                pairs.swap(i, pairs.size() - 2);
                pairs.swap(i + 1, pairs.size() - 1);
                pairs.pop_back();
                pairs.pop_back();
            }
            return;
        }
    if (excluded)
    {
        pairs.push_back(a);
        pairs.push_back(b);
        m_impl->wakeParted(a);
    }
}

void Toolkit::Impl::forget(const RigidBody* body)
{
    for (int i = excluded.size() - 2; i >= 0; i -= 2)
        if (excluded[i] == body || excluded[i + 1] == body)
        {
            excluded.swap(i, excluded.size() - 2);
            excluded.swap(i + 1, excluded.size() - 1);
            excluded.pop_back();
            excluded.pop_back();
        }
    for (int i = overlaps.size() - 1; i >= 0; --i)
        if (overlaps[i].first->body == body || overlaps[i].second->body == body)
            overlaps.removeAtIndex(i);
}

void Toolkit::Impl::wakeParted(RigidBody* body)
{
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        RigidBody* a = BodyOf(manifold->getBody0());
        RigidBody* b = BodyOf(manifold->getBody1());
        if (a && b && (a == body || b == body) && manifold->getNumContacts() > 0 && !owner->mayCollide(a, b))
        {
            a->setActive(true);
            b->setActive(true);
        }
    }
}

bool Toolkit::mayCollide(const RigidBody* a, const RigidBody* b) const
{
    if (!a || !b)
        return true;
    if (a == b)
        return false;
    const btAlignedObjectArray<const RigidBody*>& pairs = m_impl->excluded;
    for (int i = 0; i < pairs.size(); i += 2)
        if ((pairs[i] == a && pairs[i + 1] == b) || (pairs[i] == b && pairs[i + 1] == a))
            return false;
    uint32_t ga = a->collisionGroup(), gb = b->collisionGroup();
    if (ga == 0 || gb == 0)
        return true;
    for (int g = 0; g < 32; ++g)
        if ((ga >> g & 1) && (m_impl->groups[g] & gb))
            return true;
    return false;
}

// A rejected pair loses the contacts it had, so the solver never sees them.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    RigidBody* bodyA = BodyOf(a);
    if (bodyA && bodyA->toolkit() && !bodyA->toolkit()->mayCollide(bodyA, BodyOf(b)))
    {
        if (pair.m_algorithm)
        {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
} // namespace Havok
