// Line picks: the nearest registered primitive that a segment crosses.
#include "Objects/Physics/PhysicsInternal.h"

namespace
{
// Keeps one shared solver filled with the kit primitives of the bodies added to it and answers
// segment queries against it. KhPick_Create has to run before bodies are added, because adding and
// removing do nothing while the solver is null. KhPick_LineTest casts with a KhPick, whose onHit
// gathers the nearest crossing for the caller to read afterwards.
Havok::IntersectionSolver* s_solver;

constexpr float kFarthestHit = 1000.0f;

class KhPick : public Havok::SegmentTest
{
  public:
    KhPick(const Vector3d& from, const Vector3d& to, Vector3d* normal)
        : SegmentTest(ToKit(from), ToKit(to)), m_start(from), m_normal(normal)
    {
        // Unit length matters because onHit uses hit.t as a distance along it: from (0,0,0) to
        // (0,0,10), a hit with t = 4 lands at (0,0,4).
        Vec3_Sub(&m_direction, &to, &from);
        Vec3_Normalize(&m_direction);
    }

    // The nearest crossing wins; of equal ones the first stays.
    bool onHit(const Hit& hit) override
    {
        // m_best starts at 1000, so a hit at or beyond that sets m_hit but leaves m_primitive
        // null, and KhPick_LineTest then reports no pick.
        if (hit.t < m_best)
        {
            Vec3_Scale(&m_position, &m_direction, hit.t);
            Vec3_Add(&m_position, &m_position, &m_start);
            if (m_normal)
                *m_normal = FromKit(hit.normal);
            m_best = hit.t;
            m_primitive = hit.primitive;
        }
        m_hit = true;
        return false;
    }

    Havok::Primitive* m_primitive = nullptr;
    Vector3d m_start;
    Vector3d m_direction;
    Vector3d m_position = {0, 0, 0};
    Vector3d* m_normal;
    float m_best = kFarthestHit;
    bool m_hit = false;
};
} // namespace

Havok::IntersectionSolver* KhPick_Create()
{
    if (!s_solver)
        s_solver = new Havok::IntersectionSolver();
    return s_solver;
}

void KhPick_Destroy()
{
    if (!s_solver)
        return;
    s_solver->clear();
    delete s_solver;
    s_solver = nullptr;
}

Havok::IntersectionSolver* KhPick_GetSolver()
{
    return s_solver;
}

void KhPick_AddRigidBody(KhRigidBody* body)
{
    if (!s_solver)
        return;
    for (uint32_t i = 0; i < body->kitBody->primitiveCount(); ++i)
        s_solver->add(body->kitBody->primitive(i));
}

// Walks the kit body's primitives, so it must run while the kit body still exists.
void KhPick_RemoveRigidBody(KhRigidBody* body)
{
    if (!s_solver)
        return;
    for (uint32_t i = 0; i < body->kitBody->primitiveCount(); ++i)
        s_solver->remove(body->kitBody->primitive(i));
}

Havok::Primitive* KhPick_LineTest(KhWorld* world, const Vector3d* from, const Vector3d* to, Vector3d* position,
                                  Vector3d* normal)
{
    if (normal)
        *normal = {0.0f, 1.0f, 0.0f};
    if (position)
        *position = {0.0f, 0.0f, 0.0f};
    if (!s_solver || !world)
        return nullptr;
    KhPick pick(*from, *to, normal);
    if (!s_solver->castSegment(*world->toolkit, pick) || !pick.m_hit || !pick.m_primitive)
        return nullptr;
    if (position)
        *position = pick.m_position;
    return pick.m_primitive;
}

void* KhPick_GetHitUserData(const Havok::Primitive* primitive)
{
    return primitive && primitive->body ? primitive->body->userData() : nullptr;
}
