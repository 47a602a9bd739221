// Collision dispatch: the physics kit's contact and overlap events, and
// phantom overlap queries, handed to the two objects' Collision callbacks.
// A callback may destroy either object: each call checks first that its
// object, and its body, still live.
#include "Objects/Core/ObjectInternal.h"

#include "Kits/Physics/Havok.h"
#include "Objects/Physics/Physics.h"

#include <cmath>

namespace
{
// Passes the physics kit's pair events to both objects' collision callbacks and keeps, in one
// global record, what the latest dispatch was about. The listeners fill that record before they
// call, so a callback can ask the getters for the kind, event code, contact point, normal and
// impact speed. A direct dispatch leaves the record alone, while a phantom dispatch runs its own
// overlap query and marks the record with its own kind. Both objects of a pair are captured with
// their serials before the first callback runs, because that callback may destroy either one.
struct DispatchState
{
    // Set to 1 for a contact event, 2 for an overlap event and 3 for a phantom query. It is not
    // reset after a dispatch, so it keeps the last value.
    uint32_t kind;
    uint32_t eventCode;
    // Borrowed from the event while OnContactAdded runs, or aimed at g_testContact by the test
    // setter.
    const Havok::CollisionEvent* contact;
};

DispatchState g_dispatch;
Havok::CollisionEvent g_testContact; // the contact a test sets

// A doomed body gives null just as a missing one does, so the Party made from it is never called.
GameObject* ObjectOf(const Havok::Primitive* primitive)
{
    if (!primitive || !primitive->body || primitive->body->isDoomed())
        return nullptr;
    return static_cast<GameObject*>(primitive->body->userData());
}

// An object with its serial as it was when the event was read.
struct Party
{
    GameObject* object;
    uint32_t serial;
    // Null in a direct dispatch, where only the object's own serial is checked.
    const Havok::RigidBody* kitBody;

    explicit Party(GameObject* o, const Havok::RigidBody* body = nullptr)
        : object(o), serial(o ? o->serial : 0), kitBody(body)
    {
    }

    bool Alive() const
    {
        return Object_IsAlive(object, serial) && !(kitBody && kitBody->isDoomed());
    }

    GameObject* IfAlive() const { return Alive() ? object : nullptr; }
};

// The other object is passed as null once it has died, so a callback must accept null. If a's
// callback destroys b, the second call finds b dead and does nothing.
void Call(const Party& self, const Party& other, uintptr_t side)
{
    if (self.Alive() && self.object->callbacks.collision)
        self.object->callbacks.collision(self.object, other.IfAlive(), side);
}

void OnContactAdded(const Havok::Event* event, void*)
{
    if (!event->first || !event->second || !event->first->body || !event->second->body)
        return;
    const Party a(ObjectOf(event->first), event->first->body);
    const Party b(ObjectOf(event->second), event->second->body);
    // Kept so that a contact event raised from within a callback gives the outer callback its own
    // contact back afterwards.
    const Havok::CollisionEvent* previous = g_dispatch.contact;
    g_dispatch.kind = 1;
    g_dispatch.contact = static_cast<const Havok::CollisionEvent*>(event);
    // The side tells a callback whether its object was the event's first (0) or second (1) body.
    // Overlap and phantom calls pass 0 to both.
    Call(a, b, 0);
    Call(b, a, 1);
    g_dispatch.contact = previous;
}

void OnCollision(const Havok::Event* event, void*)
{
    if (!event->first || !event->second || !event->first->body || !event->second->body)
        return;
    const Party a(ObjectOf(event->first), event->first->body);
    const Party b(ObjectOf(event->second), event->second->body);
    g_dispatch.kind = 2;
    g_dispatch.eventCode = static_cast<const Havok::OverlapEvent*>(event)->code;
    Call(a, b, 0);
    Call(b, a, 0);
}

Havok::Toolkit* Toolkit()
{
    KhWorld* world = Objects_GetWorld();
    return world ? KhWorld_GetToolkit(world) : nullptr;
}

void Store(Vector3d* out, const Havok::Vector& v)
{
    *out = {v.x, v.y, v.z};
}
} // namespace

void ObjectCollision_RegisterListeners()
{
    Havok::Toolkit* toolkit = Toolkit();
    if (!toolkit)
        return;
    Havok::EventRegistry& registry = toolkit->eventRegistry();
    // Removing first keeps a repeated registration from adding the same listeners twice.
    registry.removeCallback(Havok::kEventCollision, OnContactAdded, nullptr);
    registry.removeCallback(Havok::kEventOverlap, OnCollision, nullptr);
    registry.addCallback(Havok::kEventCollision, OnContactAdded, nullptr);
    registry.addCallback(Havok::kEventOverlap, OnCollision, nullptr);
}

void ObjectCollision_Dispatch(GameObject* a, GameObject* b)
{
    const Party pa(a), pb(b);
    Call(pa, pb, 0);
    Call(pb, pa, 0);
}

void ObjectCollision_SetContextForTests(const ObjectCollisionContext* context)
{
    g_dispatch = DispatchState{};
    if (!context)
        return;
    g_testContact = Havok::CollisionEvent{};
    g_testContact.point = {context->point.x, context->point.y, context->point.z};
    g_testContact.normal = {context->normal.x, context->normal.y, context->normal.z};
    g_testContact.impactSpeed = context->impactSpeed;
    g_dispatch.kind = context->kind;
    g_dispatch.eventCode = context->eventCode;
    // The test contact is exposed for kind 1 only, the same condition the contact getters check.
    g_dispatch.contact = context->kind == 1 ? &g_testContact : nullptr;
}

uint32_t ObjectCollision_GetKind()
{
    return g_dispatch.kind;
}

uint32_t ObjectCollision_GetEventCode()
{
    return g_dispatch.eventCode;
}

// Leaves the output untouched when the current dispatch is not a contact, so callers should set a
// default first.
void ObjectCollision_GetContactPoint(Vector3d* out)
{
    if (g_dispatch.kind == 1 && g_dispatch.contact)
        Store(out, g_dispatch.contact->point);
}

void ObjectCollision_GetContactNormal(Vector3d* out)
{
    if (g_dispatch.kind == 1 && g_dispatch.contact)
        Store(out, g_dispatch.contact->normal);
}

float ObjectCollision_GetImpactSpeed()
{
    if (g_dispatch.kind != 1 || !g_dispatch.contact)
        return 0.0f;
    // The closing speed along the normal, from the velocities the bodies met with.
    return std::fabs(g_dispatch.contact->impactSpeed);
}

int ObjectCollision_PhantomHasOverlaps(KhRigidBody* body)
{
    Havok::Toolkit* toolkit = Toolkit();
    if (!toolkit || !body)
        return 0;
    Havok::CollideResult result;
    toolkit->collide(KhRigidBody_GetKitBody(body), &result);
    return result.penetrationCount > 0;
}

void ObjectCollision_DispatchPhantom(GameObject* object)
{
    Havok::Toolkit* toolkit = Toolkit();
    if (!toolkit || !object || !object->body)
        return;
    Havok::CollideResult result;
    toolkit->collide(KhRigidBody_GetKitBody(object->body), &result);
    if (result.penetrationCount == 0)
        return;
    // Set only once an overlap is known, so a query that finds nothing leaves the last dispatch's
    // values in place.
    g_dispatch.kind = 3;
    // Bodies destroyed by a callback stay readable until the last pair.
    toolkit->holdDeletes(true);
    for (uint32_t i = 0; i < result.penetrationCount; ++i)
    {
        const Havok::Contact& pair = result.penetrations[i];
        // Read afresh for each pair: if pair 0's callback doomed a body, pair 1 with the same body
        // gets a null object and skips its callback.
        const Party a(ObjectOf(pair.first), pair.first ? pair.first->body : nullptr);
        const Party b(ObjectOf(pair.second), pair.second ? pair.second->body : nullptr);
        Call(a, b, 0);
        Call(b, a, 0);
    }
    toolkit->holdDeletes(false);
}
