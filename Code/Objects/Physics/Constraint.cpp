// Constraints from the world's constraint pool: hinges and point-to-point
// constraints held by the world's solver, and springs and the orientation
// action run by the world as actions.
#include "Objects/Physics/PhysicsInternal.h"

#include "Engine/Base/Pool.h"

namespace
{
// Decides how kitObject may be cast, so it must agree with MakeKitObject: types 1, 6 and 7 are
// actions, everything else counts as a joint. A new action type has to be listed here too, or
// Joint would cast it to the wrong class.
bool IsAction(uint32_t type)
{
    return type == kKhConstraintSpring || type == kKhConstraintAxisSpring || type == kKhConstraintOrientation;
}

// The kit object as what it is; none for the other kind.
Havok::Constraint* Joint(const KhConstraint* c)
{
    // The static_cast is unchecked; the record's type is the only evidence of what the object is.
    return IsAction(c->type) ? nullptr : static_cast<Havok::Constraint*>(c->kitObject);
}

Havok::Action* Action(const KhConstraint* c)
{
    return IsAction(c->type) ? static_cast<Havok::Action*>(c->kitObject) : nullptr;
}

// Since a created record has a kit object, exactly one of Joint and Action is non-null, so Action
// needs no test once Joint gave none.
bool Names(const KhConstraint* c, const Havok::RigidBody* body)
{
    if (Havok::Constraint* joint = Joint(c))
        return joint->bodyA() == body || joint->bodyB() == body;
    return Action(c)->acts(body);
}

// Packs both values that DestroyIfNames needs into the single data pointer Pool_ForEach passes on.
struct OfBody
{
    KhWorld* world;
    Havok::RigidBody* body;
};

int DestroyIfNames(void* entry, void* data)
{
    auto* constraint = static_cast<KhConstraint*>(entry);
    auto* query = static_cast<OfBody*>(data);
    if (Names(constraint, query->body))
    {
        KhConstraint_Remove(query->world, constraint);
        KhConstraint_Destroy(query->world, constraint);
    }
    return 0;
}

int RemoveAndDestroy(void* entry, void* world)
{
    KhConstraint_Remove(static_cast<KhWorld*>(world), static_cast<KhConstraint*>(entry));
    KhConstraint_Destroy(static_cast<KhWorld*>(world), static_cast<KhConstraint*>(entry));
    return 0;
}

// Expects a to be set, which KhConstraint_Create checks. Without b, a hinge or ball gets a null
// second body, a spring yields nothing, and the orientation action ignores b altogether.
Havok::BaseObject* MakeKitObject(KhRigidBody* a, KhRigidBody* b, int32_t type)
{
    const Havok::Vector origin = {0, 0, 0}, up = {0, 1, 0};
    switch (type)
    {
    case kKhConstraintHinge:
    case kKhConstraintBall:
        return new Havok::Constraint(uint32_t(type), a->kitBody, b ? b->kitBody : nullptr);
    case kKhConstraintSpring:
        return b ? new Havok::SpringAction(a->kitBody, b->kitBody, origin, origin, nullptr) : nullptr;
    case kKhConstraintAxisSpring:
        // Differs from the plain spring only in the axis pointer: null there, (0, 1, 0) here.
        return b ? new Havok::SpringAction(a->kitBody, b->kitBody, origin, origin, &up) : nullptr;
    case kKhConstraintOrientation:
        return new Havok::OrientationAction(a->kitBody);
    default:
        return nullptr;
    }
}
} // namespace

uint32_t KhConstraint_GetRecordSize()
{
    return sizeof(KhConstraint);
}

KhConstraint* KhConstraint_Create(KhWorld* world, KhRigidBody* a, KhRigidBody* b, int32_t type)
{
    // The kit object is made before a pool record is taken, so a missing a, an unknown type or a
    // spring without b returns with the pool untouched.
    Havok::BaseObject* kitObject = a ? MakeKitObject(a, b, type) : nullptr;
    if (!kitObject)
        return nullptr;
    auto* constraint = static_cast<KhConstraint*>(Pool_Alloc(world->constraints));
    constraint->type = uint32_t(type);
    constraint->kitObject = kitObject;
    return constraint;
}

// Removal comes first because it reads the type and kit object from the record and the toolkit
// must not keep a pointer to a deleted object. The record goes back to the pool last.
void KhConstraint_Destroy(KhWorld* world, KhConstraint* constraint)
{
    KhConstraint_Remove(world, constraint);
    delete constraint->kitObject;
    Pool_Free(world->constraints, constraint);
}

void KhConstraint_Add(KhWorld* world, KhConstraint* constraint, uint32_t slot)
{
    if (Havok::Action* action = Action(constraint))
    {
        // The slot is kept for actions only; a joint ignores the argument.
        constraint->actionSlot = slot;
        world->toolkit->addAction(action);
    }
    else
        world->toolkit->addConstraint(Joint(constraint));
}

void KhConstraint_Remove(KhWorld* world, KhConstraint* constraint)
{
    if (Havok::Action* action = Action(constraint))
        world->toolkit->removeAction(action);
    else
        world->toolkit->removeConstraint(Joint(constraint));
}

void KhWorld_AddConstraint(KhWorld* world, KhConstraint* constraint, uint32_t slot)
{
    KhConstraint_Add(world, constraint, slot);
}

void KhWorld_RemoveConstraint(KhWorld* world, KhConstraint* constraint)
{
    KhConstraint_Remove(world, constraint);
}

void KhWorld_RemoveAllConstraints(KhWorld* world)
{
    if (!world)
        return;
    // Passes repeat until the pool is empty; the loop ends only because RemoveAndDestroy frees the
    // records it visits.
    while (Pool_GetCount(world->constraints) > 0)
        Pool_ForEach(world->constraints, RemoveAndDestroy, world);
}

void KhConstraint_DestroyAllOf(KhWorld* world, KhRigidBody* body)
{
    // Matching is by kit body, so call this while the record still holds its kitBody.
    OfBody query{world, body->kitBody};
    Pool_ForEach(world->constraints, DestroyIfNames, &query);
}

// Each action class is cast to its own type before its setter is called; the last branch serves
// both spring types, 1 and 6.
void KhConstraint_SetStrength(KhConstraint* constraint, float strength)
{
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setStrength(strength);
    else if (constraint->type == kKhConstraintOrientation)
        static_cast<Havok::OrientationAction*>(constraint->kitObject)->setStrength(strength);
    else
        static_cast<Havok::SpringAction*>(constraint->kitObject)->setStrength(strength);
}

// Applies to joints only; for springs and the orientation action the call does nothing.
void KhConstraint_SetDamping(KhConstraint* constraint, float damping)
{
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setDamping(damping);
}

void KhConstraint_SetHingeAxis(KhConstraint* constraint, const Vector3d* pivot, const Vector3d* axis)
{
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setHingeAxis(ToKit(*pivot), ToKit(*axis));
}

void KhConstraint_SetPivot(KhConstraint* constraint, const Vector3d* pivot)
{
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setPivot(ToKit(*pivot));
}

void KhConstraint_SetHingeLimits(KhConstraint* constraint, float b, float a)
{
    // The arguments arrive second limit first and are swapped here: a call with b = 1.5 and a =
    // -0.5 reaches the joint as (-0.5, 1.5).
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setHingeLimits(a, b);
}

void KhConstraint_SetHingeMotor(KhConstraint* constraint, float value)
{
    if (Havok::Constraint* joint = Joint(constraint))
        joint->setHingeMotor(value);
}
