// Rigid bodies: records around kit bodies, their material, mass, forces,
// velocities, pose, activation, pins, phantoms and groups.
#include "Objects/Physics/PhysicsInternal.h"

#include "Engine/Base/Pool.h"

#include <cmath>

// Puts a pooled record around each kit body and passes calls on to the kit, converting vectors
// with ToKit and FromKit. The creators build a kit body and end in KhRigidBody_Wrap, while
// KhRigidBody_Destroy undoes the links to a body before freeing it. Mass, material, velocity and
// pose are read from and written to the kit body; the node, flags and a copy of the collision
// group sit in the record.
KhRigidBody* KhRigidBody_Wrap(KhWorld* world, Havok::RigidBody* kitBody, Havok::Geometry* kitGeometry)
{
    auto* body = static_cast<KhRigidBody*>(Pool_Alloc(world->rigidBodies));
    body->kitBody = kitBody;
    body->kitGeometry = kitGeometry;
    return body;
}

uint32_t KhRigidBody_GetRecordSize()
{
    return sizeof(KhRigidBody);
}

// The record remembers the kit geometry it was built from; sphere bodies and clones store null
// there instead.
KhRigidBody* KhRigidBody_CreateFromGeometry(KhWorld* world, KhGeometry* geometry, float mass)
{
    return KhRigidBody_Wrap(world, new Havok::RigidBody(geometry->kitGeometry, mass), geometry->kitGeometry);
}

void KhRigidBody_AddGeometry(KhRigidBody* body, KhGeometry* geometry, float mass)
{
    body->kitBody->addGeometry(geometry->kitGeometry, mass);
}

KhRigidBody* KhRigidBody_CreateSphere(KhWorld* world, float radius, float mass)
{
    Havok::Geometry* sphere = Havok::SphereGeometry_Create(radius);
    auto* kitBody = new Havok::RigidBody(sphere, mass);
    // Drops the reference held here once the body has been built on the sphere; the record is
    // therefore given null rather than this pointer.
    sphere->release();
    kitBody->setRestitution(0.5f);
    kitBody->setFriction(1.0f);
    return KhRigidBody_Wrap(world, kitBody, nullptr);
}

KhRigidBody* KhRigidBody_CreateBox(KhWorld* world, const Vector3d* halfSize, float mass)
{
    float corners[8 * 4];
    for (int i = 0; i < 8; ++i)
    {
        // The low three bits of i choose the signs of x, y and z, which gives all eight corners: i
        // = 5 (binary 101) is (+x, -y, +z).
        corners[i * 4 + 0] = i & 1 ? halfSize->x : -halfSize->x;
        corners[i * 4 + 1] = i & 2 ? halfSize->y : -halfSize->y;
        corners[i * 4 + 2] = i & 4 ? halfSize->z : -halfSize->z;
        // KhGeometry_BuildHull takes four floats per point, so the stride is 4 and the last one is
        // filled with zero.
        corners[i * 4 + 3] = 0;
    }
    Havok::Geometry* hull = KhGeometry_BuildHull(corners, 8);
    // A box without volume, such as one with a zero half size, yields no hull; returning here
    // comes before any record is taken from the world.
    if (!hull)
        return nullptr;
    KhGeometry* geometry = KhWorld_AllocGeometry(world);
    geometry->kitGeometry = hull;
    geometry->convex = 1;
    return KhRigidBody_CreateFromGeometry(world, geometry, mass);
}

// The new record wraps a clone of the kit body, so the two records do not share one; node, flags
// and group are not carried over here.
KhRigidBody* KhRigidBody_WrapKitBody(KhWorld* world, KhRigidBody* body)
{
    return KhRigidBody_Wrap(world, body->kitBody->clone(), nullptr);
}

// Null is accepted. The order matters: frame sync, picks and constraints are undone while the kit
// body and the record are still valid, since removing picks walks the body's primitives. Then the
// kit body goes, and the record returns to the pool last because its kitBody pointer is needed
// until then.
void KhRigidBody_Destroy(KhWorld* world, KhRigidBody* body)
{
    if (!body)
        return;
    body->node = nullptr;
    KhWorld_SetFrameSync(world, body, 0);
    KhPick_RemoveRigidBody(body);
    KhConstraint_DestroyAllOf(world, body);
    world->toolkit->destroyBody(body->kitBody);
    Pool_Free(world->rigidBodies, body);
}

void KhRigidBody_SetRestitution(KhRigidBody* body, float restitution)
{
    body->kitBody->setRestitution(restitution);
}

float KhRigidBody_GetRestitution(const KhRigidBody* body)
{
    return body->kitBody->restitution();
}

void KhRigidBody_SetFriction(KhRigidBody* body, float friction)
{
    body->kitBody->setFriction(friction);
}

float KhRigidBody_GetFriction(const KhRigidBody* body)
{
    return body->kitBody->friction();
}

void KhRigidBody_SetMass(KhRigidBody* body, float mass)
{
    body->kitBody->setMass(mass);
}

float KhRigidBody_GetMass(const KhRigidBody* body)
{
    return body->kitBody->mass();
}

void KhRigidBody_SetCentreOfMass(KhRigidBody* body, float x, float y, float z)
{
    body->kitBody->shiftCentreOfMass({x, y, z});
}

// Zeroes the angular factor of one axis (0 is x, 1 is y, 2 is z) and leaves the other two as they
// were. Repeated calls add up, so axes 0 and 2 leave only y; an axis outside 0 to 2 is ignored.
void KhRigidBody_ClearInertiaAxis(KhRigidBody* body, int32_t axis)
{
    if (axis < 0 || axis > 2)
        return;
    Havok::Vector f = body->kitBody->angularFactor();
    (axis == 0 ? f.x : axis == 1 ? f.y : f.z) = 0.0f;
    body->kitBody->setAngularFactor(f);
}

void KhRigidBody_AddForce(KhRigidBody* body, const Vector3d* force)
{
    body->kitBody->addForce(ToKit(*force));
}

// Only the direction of the axis counts, as it is normalised first: axis (0,2,0) with magnitude 3
// gives the torque (0,3,0).
void KhRigidBody_AddTorque(KhRigidBody* body, const Vector3d* axis, float magnitude)
{
    Vector3d t = *axis;
    Vec3_Normalize(&t);
    Vec3_Scale(&t, &t, magnitude);
    body->kitBody->addTorque(ToKit(t));
}

void KhRigidBody_ApplyLinearImpulse(KhRigidBody* body, const Vector3d* impulse)
{
    body->kitBody->applyLinearImpulse(ToKit(*impulse));
}

void KhRigidBody_ApplyImpulseAtPoint(KhRigidBody* body, const Vector3d* impulse, const Vector3d* point)
{
    body->kitBody->applyImpulse(ToKit(*impulse), ToKit(*point));
}

// f is the share taken away, not the share kept: 0.25 leaves three quarters of both velocities, 0
// changes nothing, 1 stops the body and more than 1 reverses it.
void KhRigidBody_ScaleVelocities(KhRigidBody* body, float f)
{
    Vector3d v = FromKit(body->kitBody->linearVelocity());
    Vector3d w = FromKit(body->kitBody->angularVelocity());
    Vec3_Scale(&v, &v, 1.0f - f);
    Vec3_Scale(&w, &w, 1.0f - f);
    body->kitBody->setLinearVelocity(ToKit(v));
    body->kitBody->setAngularVelocity(ToKit(w));
}

void KhRigidBody_ZeroVelocities(KhRigidBody* body)
{
    body->kitBody->setLinearVelocity({0, 0, 0});
    body->kitBody->setAngularVelocity({0, 0, 0});
}

void KhRigidBody_GetLinearVelocity(const KhRigidBody* body, Vector3d* out)
{
    *out = FromKit(body->kitBody->linearVelocity());
}

void KhRigidBody_SetLinearVelocity(KhRigidBody* body, const Vector3d* v)
{
    body->kitBody->setLinearVelocity(ToKit(*v));
}

void KhRigidBody_GetAngularVelocity(const KhRigidBody* body, Vector3d* out)
{
    *out = FromKit(body->kitBody->angularVelocity());
}

void KhRigidBody_SetAngularVelocity(KhRigidBody* body, const Vector3d* v)
{
    body->kitBody->setAngularVelocity(ToKit(*v));
}

void KhRigidBody_GetPosition(const KhRigidBody* body, Vector3d* out)
{
    Havok::Vector p;
    body->kitBody->getTransform(&p, nullptr);
    *out = FromKit(p);
}

void KhRigidBody_SetPosition(KhRigidBody* body, const Vector3d* position)
{
    Havok::Quaternion q;
    // setTransform takes position and rotation together, so the current rotation is read first and
    // handed back unchanged.
    body->kitBody->getTransform(nullptr, &q);
    body->kitBody->setTransform(ToKit(*position), q);
}

namespace
{
// Builds the rotation from the rows right, up and forward, with right = up x forward: up (0,1,0)
// and forward (0,0,1) give right (1,0,0). Nothing is normalised here, so callers must pass unit
// vectors at right angles to each other.
Havok::Quaternion OrientationOf(const Vector3d* up, const Vector3d* forward)
{
    Vector3d right;
    Vec3_Cross(&right, up, forward);
    const Havok::Vector rows[3] = {ToKit(right), ToKit(*up), ToKit(*forward)};
    Havok::Quaternion q;
    Havok::Rotation_FromMatrix(&q, rows);
    return q;
}
} // namespace

void KhRigidBody_SetTransform(KhRigidBody* body, const Vector3d* position, const Vector3d* up,
                              const Vector3d* forward)
{
    body->kitBody->setTransform(ToKit(*position), OrientationOf(up, forward));
}

void KhRigidBody_SetOrientation(KhRigidBody* body, const Vector3d* up, const Vector3d* forward)
{
    Havok::Vector p;
    body->kitBody->getTransform(&p, nullptr);
    body->kitBody->setTransform(p, OrientationOf(up, forward));
}

// Reads back the rows that OrientationOf writes, row 2 as forward and row 1 as up. Either output
// may be null. The arguments come forward first, whereas KhRigidBody_SetTransform takes up before
// forward, and the compiler cannot catch a swap.
void KhRigidBody_GetTransform(const KhRigidBody* body, Vector3d* forward, Vector3d* up)
{
    Havok::Quaternion q;
    body->kitBody->getTransform(nullptr, &q);
    Havok::Vector rows[3];
    Havok::Rotation_ToMatrix(&q, rows);
    if (forward)
        *forward = FromKit(rows[2]);
    if (up)
        *up = FromKit(rows[1]);
}

void KhRigidBody_GetBoundingBox(const KhRigidBody* body, Vector3d* min, Vector3d* max)
{
    Havok::Vector lo, hi;
    body->kitBody->getBoundingBox(&lo, &hi);
    // The centre-of-mass shift is added to both corners, so the box moves by it but keeps its
    // size.
    Vector3d shift = FromKit(body->kitBody->centreOfMassShift());
    *min = FromKit(lo);
    *max = FromKit(hi);
    Vec3_Add(min, min, &shift);
    Vec3_Add(max, max, &shift);
}

void KhRigidBody_ClampSpeed(KhRigidBody* body, float maximum)
{
    Vector3d v = FromKit(body->kitBody->linearVelocity());
    // Squared lengths are compared to spare a square root, and slower bodies are not written to.
    // With a maximum of 5, a velocity of (6,0,8) has length 10 and becomes (3,0,4); the direction
    // stays.
    if (maximum * maximum < Vec3_LengthSq(&v))
    {
        Vec3_Normalize(&v);
        Vec3_Scale(&v, &v, maximum);
        body->kitBody->setLinearVelocity(ToKit(v));
    }
}

// Each axis loses its own factor times f: a factor of 0.5 with f = 0.1 keeps 0.95 of that
// component. The result is not clamped, so a product above 1 turns the component round.
void KhRigidBody_DampVelocity(KhRigidBody* body, const float factors[3], float f)
{
    Vector3d v = FromKit(body->kitBody->linearVelocity());
    v.x *= 1.0f - factors[0] * f;
    v.y *= 1.0f - factors[1] * f;
    v.z *= 1.0f - factors[2] * f;
    body->kitBody->setLinearVelocity(ToKit(v));
}

void KhRigidBody_SetActive(KhRigidBody* body, int on)
{
    body->kitBody->setActive(on != 0);
}

int KhRigidBody_IsActive(const KhRigidBody* body)
{
    return body->kitBody->isActive();
}

void KhRigidBody_SetAwake(KhRigidBody* body, int on)
{
    body->kitBody->setAwake(on != 0);
}

void KhRigidBody_SetPinned(KhRigidBody* body, int on)
{
    body->kitBody->setPinned(on != 0);
}

// Being fixed and being pinned are separate states in the kit, and either one makes the body count
// as immovable.
int KhRigidBody_IsMovable(const KhRigidBody* body)
{
    return !body->kitBody->isFixed() && !body->kitBody->isPinned();
}

void KhRigidBody_SetPhantom(KhRigidBody* body, int on)
{
    body->kitBody->setPhantom(on != 0);
}

int KhRigidBody_IsPhantom(const KhRigidBody* body)
{
    // A body without primitives is reported as no phantom, without asking the kit.
    return body->kitBody->primitiveCount() > 0 && body->kitBody->isPhantom();
}

void KhRigidBody_SetCollisionGroup(KhRigidBody* body, uint32_t group)
{
    body->kitBody->setCollisionGroup(group);
    // The getter reads this copy, so groups should be changed through this function to keep record
    // and kit body in step.
    body->collisionGroup = group;
}

uint32_t KhRigidBody_GetCollisionGroup(const KhRigidBody* body)
{
    return body->collisionGroup;
}

void KhRigidBody_SetUserData(KhRigidBody* body, void* user)
{
    body->kitBody->setUserData(user);
}

// Looks at the first primitive only. It returns 0 and leaves the output untouched when there is
// none or it is not a sphere.
int KhRigidBody_GetSphereRadius(const KhRigidBody* body, float* out)
{
    const Havok::Primitive* first = body->kitBody->primitive(0);
    if (!first || first->geometry->type() != Havok::kPrimitiveSphere)
        return 0;
    *out = first->geometry->radius();
    return 1;
}

void KhRigidBody_SetNode(KhRigidBody* body, Node* node)
{
    body->node = node;
}

Node* KhRigidBody_GetNode(const KhRigidBody* body)
{
    return body->node;
}

void KhRigidBody_ClearNode(KhRigidBody* body)
{
    body->node = nullptr;
}

void KhRigidBody_SetFlags(KhRigidBody* body, uint32_t flags)
{
    body->flags = flags;
}

uint32_t KhRigidBody_GetFlags(const KhRigidBody* body)
{
    return body->flags;
}

Havok::RigidBody* KhRigidBody_GetKitBody(const KhRigidBody* body)
{
    return body->kitBody;
}

uint32_t KhRigidBody_GetPrimitiveCount(const KhRigidBody* body)
{
    return body->kitBody->primitiveCount();
}
