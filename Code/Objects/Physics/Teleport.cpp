// Teleports: a body put down somewhere resolves what it lands in. The pairs
// are collected before any event is raised, and bodies that listeners
// destroy meanwhile stay readable until the last event.
#include "Objects/Physics/PhysicsInternal.h"

#include <cmath>

// Moves a body, collides it once at the new place and turns the result into events. It returns 2
// when nothing is touched, 0 when there are penetrations and 1 when there are only contacts.
// Penetrations take precedence: they raise overlap events alone, without impulses, and any
// contacts are then ignored. Deletes are held from before the first event until after the last, so
// no path may return in between.
int KhRigidBody_Teleport(KhWorld* world, KhRigidBody* body, const Vector3d* position, const Vector3d* up,
                         const Vector3d* forward, float impulseFactor)
{
    KhRigidBody_SetTransform(body, position, up, forward);
    KhRigidBody_SetActive(body, 1);
    Havok::Toolkit* toolkit = world->toolkit;
    Havok::RigidBody* self = body->kitBody; // listeners may free the record
    Havok::CollideResult result;
    toolkit->collide(self, &result);
    if (result.penetrationCount == 0 && result.contactCount == 0)
        return 2;

    Havok::EventRegistry& registry = toolkit->eventRegistry();
    toolkit->holdDeletes(true);
    int outcome = 0;
    if (result.penetrationCount > 0)
    {
        for (uint32_t i = 0; i < result.penetrationCount; ++i)
        {
            const Havok::Contact& c = result.penetrations[i];
            // A listener of an earlier event may have destroyed either body, and such pairs get no
            // further events.
            if (c.first->body->isDoomed() || c.second->body->isDoomed())
                continue;
            Havok::OverlapEvent e;
            e.type = Havok::kEventOverlap;
            e.first = c.first;
            e.second = c.second;
            e.code = Havok::kOverlapBegins;
            registry.raise(&e);
        }
    }
    else
    {
        outcome = 1;
        for (uint32_t i = 0; i < result.contactCount; ++i)
        {
            const Havok::Contact& c = result.contacts[i];
            if (c.first->body->isDoomed() || c.second->body->isDoomed())
                continue;
            // n runs from the other body towards the teleported one.
            bool firstIsBody = c.first->body == self;
            Havok::RigidBody* other = firstIsBody ? c.second->body : c.first->body;
            Havok::Vector n = firstIsBody ? c.normal : Havok::Vector{-c.normal.x, -c.normal.y, -c.normal.z};
            if (impulseFactor > 0 && !other->isFixed() && !other->isPinned())
            {
                // n points at the teleported body, so the push along -n drives the other one away:
                // n = (0,1,0) with factor 2 gives (0,-2,0).
                other->applyImpulse({-n.x * impulseFactor, -n.y * impulseFactor, -n.z * impulseFactor}, c.position);
                other->setActive(true);
            }
            Havok::CollisionEvent e;
            e.type = Havok::kEventCollision;
            e.first = c.first;
            e.second = c.second;
            e.point = c.position;
            // The event keeps the contact's own first and second order, so it takes the unflipped
            // normal rather than n.
            e.normal = c.normal;
            e.separation = c.separation;
            // Velocities are read after the push above, so the impact speed is that of the bodies
            // as they are now.
            Havok::Vector v1 = c.first->body->pointVelocity(c.position);
            Havok::Vector v2 = c.second->body->pointVelocity(c.position);
            e.impactSpeed = std::fabs(c.normal.x * (v2.x - v1.x) + c.normal.y * (v2.y - v1.y) +
                                      c.normal.z * (v2.z - v1.z));
            registry.raise(&e);
        }
    }
    toolkit->holdDeletes(false);
    return outcome;
}
