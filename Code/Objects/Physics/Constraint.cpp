// Constraints: hinges and point-to-point constraints held by the world's
// solver, from the world's constraint pool.
#include "Objects/Physics/PhysicsInternal.h"

#include "Engine/Pool.h"

namespace
{
struct OfBody
{
    KhWorld* world;
    Havok::RigidBody* body;
};

int DestroyIfNames(void* entry, void* data)
{
    auto* constraint = static_cast<KhConstraint*>(entry);
    auto* query = static_cast<OfBody*>(data);
    if (constraint->kitObject->bodyA() == query->body || constraint->kitObject->bodyB() == query->body)
    {
        KhConstraint_Remove(query->world, constraint);
        KhConstraint_Destroy(query->world, constraint);
    }
    return 0;
}
} // namespace

uint32_t KhConstraint_GetRecordSize()
{
    return sizeof(KhConstraint);
}

KhConstraint* KhConstraint_Create(KhWorld* world, KhRigidBody* a, KhRigidBody* b, int32_t type)
{
    if ((type != kKhConstraintHinge && type != kKhConstraintBall) || !a)
        return nullptr;
    auto* constraint = static_cast<KhConstraint*>(Pool_Alloc(world->constraints));
    constraint->type = uint32_t(type);
    constraint->kitObject = new Havok::Constraint(uint32_t(type), a->kitBody, b ? b->kitBody : nullptr);
    return constraint;
}

void KhConstraint_Destroy(KhWorld* world, KhConstraint* constraint)
{
    delete constraint->kitObject;
    Pool_Free(world->constraints, constraint);
}

void KhConstraint_Add(KhWorld* world, KhConstraint* constraint, uint32_t slot)
{
    constraint->actionSlot = slot;
    world->toolkit->addConstraint(constraint->kitObject);
}

void KhConstraint_Remove(KhWorld* world, KhConstraint* constraint)
{
    world->toolkit->removeConstraint(constraint->kitObject);
}

void KhWorld_AddConstraint(KhWorld* world, KhConstraint* constraint, uint32_t slot)
{
    KhConstraint_Add(world, constraint, slot);
}

void KhWorld_RemoveConstraint(KhWorld* world, KhConstraint* constraint)
{
    KhConstraint_Remove(world, constraint);
}

static int RemoveAndDestroy(void* entry, void* world)
{
    KhConstraint_Remove(static_cast<KhWorld*>(world), static_cast<KhConstraint*>(entry));
    KhConstraint_Destroy(static_cast<KhWorld*>(world), static_cast<KhConstraint*>(entry));
    return 0;
}

void KhWorld_RemoveAllConstraints(KhWorld* world)
{
    if (!world)
        return;
    while (Pool_GetCount(world->constraints) > 0)
        Pool_ForEach(world->constraints, RemoveAndDestroy, world);
}

void KhConstraint_DestroyAllOf(KhWorld* world, KhRigidBody* body)
{
    OfBody query{world, body->kitBody};
    Pool_ForEach(world->constraints, DestroyIfNames, &query);
}

void KhConstraint_SetStrength(KhConstraint* constraint, float strength)
{
    constraint->kitObject->setStrength(strength);
}

void KhConstraint_SetDamping(KhConstraint* constraint, float damping)
{
    constraint->kitObject->setDamping(damping);
}

void KhConstraint_SetHingeAxis(KhConstraint* constraint, const Vector3d* pivot, const Vector3d* axis)
{
    constraint->kitObject->setHingeAxis(ToKit(*pivot), ToKit(*axis));
}

void KhConstraint_SetPivot(KhConstraint* constraint, const Vector3d* pivot)
{
    constraint->kitObject->setPivot(ToKit(*pivot));
}

void KhConstraint_SetHingeLimits(KhConstraint* constraint, float b, float a)
{
    constraint->kitObject->setHingeLimits(a, b);
}

void KhConstraint_SetHingeMotor(KhConstraint* constraint, float value)
{
    constraint->kitObject->setHingeMotor(value);
}
