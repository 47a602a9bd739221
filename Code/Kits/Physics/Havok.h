// The physics kit: rigid bodies, collision geometry, a stepped world with
// collision groups and events, segment picks, constraints and actions, on
// Bullet (with convex hulls from Qhull). Callers see only these classes;
// Bullet stays inside the kit.
#pragma once

#include <cstddef>
#include <cstdint>

class btCollisionShape;
class btRigidBody;
class btTypedConstraint;

namespace Havok
{
struct Vector
{
    float x, y, z;
};

// Scalar first.
struct Quaternion
{
    float w, x, y, z;
};

// Every kit allocation goes through these; none restores the C heap.
typedef void* (*AllocFn)(size_t size, size_t alignment);
typedef void (*FreeFn)(void* block);
void SetMemoryFunctions(AllocFn alloc, FreeFn release);
void* Alloc(size_t size);
void Free(void* block);

// Every kit object is allocated through the memory functions.
class BaseObject
{
  public:
    virtual ~BaseObject() = default;
    static void* operator new(size_t size) { return Alloc(size); }
    static void operator delete(void* block) { Free(block); }
};

// Rotation matrices as rows right, up, at (forward).
void Rotation_FromMatrix(Quaternion* out, const Vector rows[3]);
void Rotation_ToMatrix(const Quaternion* q, Vector rows[3]);

enum PrimitiveType : uint32_t
{
    kPrimitiveMesh = 4,
    kPrimitiveConvex = 1024,
    kPrimitiveSphere = 4096,
};

// Collision geometry, shared by every primitive made from it (counted).
class Geometry : public BaseObject
{
  public:
    uint32_t type() const { return m_type; }
    // Convex: the hull's points; mesh: the vertices. Four floats each.
    const float* points() const;
    uint32_t pointCount() const;
    // Mesh only: three vertex indices each.
    const uint32_t* triangles() const;
    uint32_t triangleCount() const;
    float radius() const { return m_radius; }
    void addRef() { ++m_refs; }
    void release();
    // The shape a body of this mass collides with: a moving body's triangle
    // mesh collides as the hull of its vertices.
    btCollisionShape* shape(bool moving);

  protected:
    explicit Geometry(uint32_t type) : m_type(type) {}
    ~Geometry() override;
    friend Geometry* ConvexGeometry_CreateFromPoints(const float*, uint32_t, float, float, float, float, float);
    friend class MeshGeometry;
    friend Geometry* SphereGeometry_Create(float);
    struct Data;
    uint32_t m_type;
    int32_t m_refs = 1;
    float m_radius = 0;
    Data* m_data = nullptr;
};

// The hull of points given four floats apart; none when they span no volume
// (fewer than four points, all in one plane, or not finite). The hull
// parameters are the kit's; the tolerance is the hull's collision margin.
Geometry* ConvexGeometry_CreateFromPoints(const float* points, uint32_t count, float p0, float p1, float p2, float p3,
                                          float tolerance);
Geometry* SphereGeometry_Create(float radius);

class MeshGeometry : public Geometry
{
  public:
    MeshGeometry();
    // Four floats a point.
    void addVertices(const float* points, uint32_t count);
    // Indices below the vertex count; others are dropped.
    void addTriangles(const uint32_t* indices, uint32_t count);
};

class RigidBody;
class Toolkit;

// One collision geometry of a body, with its own mass.
struct Primitive
{
    RigidBody* body;
    Geometry* geometry;
    float mass;
    uint32_t index; // in the body
    bool events;    // registered with the event dispatcher
    uint64_t picks; // the intersection solver it is registered with; 0 none
};

class RigidBody : public BaseObject
{
  public:
    // Mass 0 makes a fixed body.
    RigidBody(Geometry* geometry, float mass);
    ~RigidBody() override;
    // A copy: pose, mass, material, user word and primitives (the geometry
    // shared), at rest; in no world.
    RigidBody* clone() const;

    void addGeometry(Geometry* geometry, float mass);
    uint32_t primitiveCount() const;
    Primitive* primitive(uint32_t i) const;

    void getTransform(Vector* position, Quaternion* orientation) const;
    // Refreshes the body's bounds in its world at once.
    void setTransform(const Vector& position, const Quaternion& orientation);
    Vector linearVelocity() const;
    Vector angularVelocity() const;
    void setLinearVelocity(const Vector& v);
    void setAngularVelocity(const Vector& v);
    // Linear + angular × (point − centre of mass).
    Vector pointVelocity(const Vector& point) const;
    void addForce(const Vector& f);
    void addTorque(const Vector& t);
    // What the sub-step's solve adds to the velocity over its length, as a
    // force: gravity and the forces added since the step began.
    Vector force() const;
    void clearForces();
    void applyImpulse(const Vector& impulse, const Vector& point);
    void applyLinearImpulse(const Vector& impulse);

    // 0 for a fixed body. Setting 0 fixes the body; a fixed body keeps its
    // mass; a moving body's inertia scales with the new mass.
    float mass() const;
    void setMass(float mass);
    bool isFixed() const { return m_fixed; }
    // The local inertia's diagonal; the kit keeps no products of inertia.
    void getInertia(Vector* diagonal) const;
    void setInertia(const Vector& diagonal);
    // The world inverse inertia tensor as rows; zero for a fixed body.
    void getInverseInertiaWorld(Vector rows[3]) const;
    // Turning about a world axis is allowed (1) or locked (0).
    void setAngularFactor(const Vector& factors);
    Vector angularFactor() const;
    // The geometries move by −offset relative to the body; the shifts add up.
    void shiftCentreOfMass(const Vector& offset);
    Vector centreOfMassShift() const { return m_comShift; }
    // Over every geometry, in world space.
    void getBoundingBox(Vector* min, Vector* max) const;
    // Moving farther than this in a sub-step, the body is swept with its
    // shapes so it cannot pass through thin geometry or sink far into it:
    // 0.1 m, or less for a body thinner than 0.2 m (its shapes' smallest
    // half extent).
    float sweepReach() const { return m_sweepReach; }

    float restitution() const;
    float friction() const;
    void setRestitution(float r);
    void setFriction(float f);

    bool isActive() const;
    void setActive(bool on);
    // Counted: while above 0 the body never sleeps.
    void setAwake(bool on);
    bool isPinned() const { return m_pinned; }
    void setPinned(bool on);
    bool isPhantom() const { return m_phantom; }
    void setPhantom(bool on);
    uint32_t collisionGroup() const { return m_group; }
    void setCollisionGroup(uint32_t group);
    void* userData() const { return m_user; }
    void setUserData(void* user) { m_user = user; }

    Toolkit* toolkit() const { return m_toolkit; }
    // Destroyed while its toolkit held deletes: gone once they are let go.
    bool isDoomed() const { return m_removePending; }
    btRigidBody* bulletBody() const { return m_body; }

  private:
    friend class Toolkit;
    void rebuildShape();
    void rebuildMass(float inertiaScale);
    void applyFlags();

    btRigidBody* m_body = nullptr;
    btCollisionShape* m_compound = nullptr; // with several primitives or a shift
    struct Primitives;
    Primitives* m_primitives = nullptr;
    Toolkit* m_toolkit = nullptr; // the world it is in
    Toolkit* m_joining = nullptr; // the world it joins when that world's hold ends
    void* m_user = nullptr;
    Vector m_comShift = {0, 0, 0};
    Vector m_angularFactor = {1, 1, 1};
    float m_mass = 0;
    float m_sweepReach = 0;
    int32_t m_awake = 0;
    uint32_t m_group = 0;
    bool m_fixed = false;
    bool m_pinned = false;
    bool m_phantom = false;
    bool m_removePending = false;
};

// Events: type 2 a new contact point, type 5 a code word for a pair.
enum : uint32_t
{
    kEventCollision = 2,
    kEventOverlap = 5,
};

enum : uint32_t
{
    kOverlapBegins = 0, // also: an interpenetration found by a query
    kOverlapEnds = 1,
};

struct Event
{
    uint32_t type;
    Primitive* first;
    Primitive* second;
};

// The normal runs from the second body towards the first; the impact speed
// is the closing speed along it, from the velocities before the solve.
struct CollisionEvent : Event
{
    Vector point;
    Vector normal;
    float separation;
    float impactSpeed;
};

struct OverlapEvent : Event
{
    uint32_t code;
};

typedef void (*EventFn)(const Event* event, void* data);

class EventRegistry
{
  public:
    void addCallback(uint32_t type, EventFn fn, void* data);
    void removeCallback(uint32_t type, EventFn fn, void* data);
    void raise(const Event* event) const;

  private:
    struct Entry
    {
        uint32_t type;
        EventFn fn;
        void* data;
    };
    Entry m_entries[16] = {};
    uint32_t m_count = 0;
};

// Kit actions run once per sub-step, after collision detection and before
// the solve, with the sub-step's end time and the time before it.
class Action : public BaseObject
{
  public:
    virtual void apply(Toolkit& toolkit, double time, double previousTime) = 0;
    // Whether the action pushes the body (its owner removes it before the body goes).
    virtual bool acts(const RigidBody* body) const { return false; }
};

// A spring between a point fixed in A and one fixed in B (each in its body's
// frame), at rest at the distance they are apart when it is made; with an
// axis, only their separation along that world axis counts. Each sub-step
// pushes both with strength × stretch + damping × stretching speed.
class SpringAction : public Action
{
  public:
    SpringAction(RigidBody* a, RigidBody* b, const Vector& pointA, const Vector& pointB, const Vector* axis);
    void setStrength(float strength) { m_strength = strength; }
    void setDamping(float damping) { m_damping = damping; }
    void apply(Toolkit& toolkit, double time, double previousTime) override;
    bool acts(const RigidBody* body) const override { return body == m_a || body == m_b; }

  private:
    RigidBody* m_a;
    RigidBody* m_b;
    Vector m_pointA, m_pointB, m_axis;
    bool m_alongAxis;
    float m_rest;
    float m_strength = 1.0f;
    float m_damping = 0.1f;
};

// Turns A back towards the orientation it had when the action was made: each
// sub-step its turning speed gains strength × the angle off (about the axis
// that leads back) less damping × its turning speed.
class OrientationAction : public Action
{
  public:
    explicit OrientationAction(RigidBody* a);
    void setStrength(float strength) { m_strength = strength; }
    void setDamping(float damping) { m_damping = damping; }
    void apply(Toolkit& toolkit, double time, double previousTime) override;
    bool acts(const RigidBody* body) const override { return body == m_a; }

  private:
    RigidBody* m_a;
    Quaternion m_target;
    float m_strength = 1.0f;
    float m_damping = 0.1f;
};

// A segment test: every primitive it crosses is handed to onHit, distance t
// from the start; returning true stops the cast.
class SegmentTest : public BaseObject
{
  public:
    SegmentTest(const Vector& from, const Vector& to) : m_from(from), m_to(to) {}
    struct Hit
    {
        float t;
        Vector normal;
        Primitive* primitive;
    };
    virtual bool onHit(const Hit& hit) = 0;
    const Vector& from() const { return m_from; }
    const Vector& to() const { return m_to; }

  private:
    Vector m_from, m_to;
};

// Picks against registered primitives only.
class IntersectionSolver : public BaseObject
{
  public:
    IntersectionSolver();
    // Each primitive once.
    void add(Primitive* primitive);
    void remove(Primitive* primitive);
    bool holds(const Primitive* primitive) const;
    // Forgets every primitive.
    void clear();
    // Casts in the toolkit's world; false when nothing registered was crossed.
    bool castSegment(Toolkit& toolkit, SegmentTest& test) const;
    // Casts segments that lie close together, as castSegment casts each, with
    // one broadphase query for all of them.
    void castSegments(Toolkit& toolkit, SegmentTest* const* tests, uint32_t count) const;

  private:
    uint64_t m_id;
};

// The pairs a body meets now: interpenetrations (deeper than the
// penetration depth) and contacts (within the tolerance).
struct Contact
{
    Primitive* first;
    Primitive* second;
    Vector normal; // from second to first
    float separation;
    Vector position;
};

struct CollideResult
{
    Contact* penetrations = nullptr;
    uint32_t penetrationCount = 0;
    Contact* contacts = nullptr;
    uint32_t contactCount = 0;
    ~CollideResult();
};

enum ConstraintType : uint32_t
{
    kConstraintHinge = 0,
    kConstraintBall = 2,
};

// A hinge or a point-to-point constraint between A and B, or A and the
// world, held where the bodies are when its pivot or axis is given (the
// hinge's angle is 0 there). Strength is the error reduction (0..1). Damping
// resists turning at the joint: the greatest impulse over a sub-step of
// 0.02 s, a torque the same at any sub-step; a hinge's is its motor's.
class Constraint : public BaseObject
{
  public:
    Constraint(uint32_t type, RigidBody* a, RigidBody* b);
    ~Constraint() override;
    uint32_t type() const { return m_type; }
    RigidBody* bodyA() const { return m_a; }
    RigidBody* bodyB() const { return m_b; }
    void setStrength(float s);
    void setDamping(float d);
    // World space.
    void setPivot(const Vector& pivot);
    void setHingeAxis(const Vector& pivot, const Vector& axis);
    // The angles either way round.
    void setHingeLimits(float first, float second);
    // On exactly when the value (a target turning speed, rad/s) is not 0.
    void setHingeMotor(float value);
    bool hingeLimits(float* first, float* second) const;
    bool hingeMotor(float* value) const;

  private:
    friend class Toolkit;
    void applyTorque();
    uint32_t m_type;
    RigidBody* m_a;
    RigidBody* m_b;
    Toolkit* m_toolkit = nullptr;
    btTypedConstraint* m_constraint = nullptr;
    Vector m_pivot = {0, 0, 0};
    Vector m_axis = {0, 0, 1};
    float m_strength = 0.2f;
    float m_damping = 0;
    float m_first = 0, m_second = 0;
    float m_motor = 0;
    bool m_limits = false;
    bool m_dampingSet = false;
};

// A named timing monitor: while timing is on, each scope adds its wall time and
// one call to its name's totals. Names nest with "/". It changes no behaviour.
class Monitor
{
  public:
    explicit Monitor(const char* name);
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Off at start; turning it off keeps the totals.
    static void setTiming(bool on);
    static bool timing();
    // Since the last reset; 0 for a name never measured.
    static double seconds(const char* name);
    static uint64_t calls(const char* name);
    static void reset();

  private:
    const char* m_name;
    int64_t m_start;
};

// One world with its simulation, bodies, actions, constraints, collision
// front end (group table, excluded pairs, queries) and event registry.
class Toolkit : public BaseObject
{
  public:
    Toolkit();
    ~Toolkit() override;

    // Advances to the time in n equal sub-steps: gravity once, the sub-steps,
    // then the forces are cleared. No sub-steps moves nothing.
    void step(double time, int n);
    void setGravity(const Vector& g);

    // While the toolkit holds deletes (during a step, or between
    // holdDeletes(true) and (false)) a body new to the world joins it when
    // the hold ends; one taken out during the hold goes back at once.
    void addBody(RigidBody* body);
    // Out of the world at once; event listeners and actions may do it mid-step.
    void removeBody(RigidBody* body);
    // Forgets the body's pairs, takes it out of the world and deletes it.
    // While the toolkit holds deletes the delete waits until the hold ends,
    // whether or not the body was taken out of the world first.
    void destroyBody(RigidBody* body);
    void holdDeletes(bool on);
    void addAction(Action* action);
    void removeAction(Action* action);
    void addConstraint(Constraint* constraint);
    void removeConstraint(Constraint* constraint);

    // Rows of 32 bits, row g − 1 the groups that group g collides with.
    void enableGroups(int a, int b, bool on);
    uint32_t groupRow(int g) const;
    void excludePair(RigidBody* a, RigidBody* b, bool excluded);
    bool mayCollide(const RigidBody* a, const RigidBody* b) const;
    void collide(RigidBody* body, CollideResult* result);

    EventRegistry& eventRegistry();
    // The primitive's pairs raise events (contacts, and overlaps with phantoms).
    void registerEvents(Primitive* primitive, bool on);

    struct Impl;
    Impl* impl() const { return m_impl; }

  private:
    friend class RigidBody;
    // Drops the body from the hold's lists.
    void release(RigidBody* body);
    // At the end of the outermost hold: the joining bodies join, the doomed go.
    void endHold();
    Impl* m_impl;
};
} // namespace Havok
