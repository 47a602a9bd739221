// Wheels: their rays down the suspension, contacts and ground-following
// velocity, spin, and the bodies that follow them.
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Tracks each wheel of a raycast vehicle by casting a ray down its suspension and turning the
// result into a contact, a spin and a share of its axle's friction. RaycastVehicle::UpdateBodies
// refreshes the chassis state, then fills position, contact and spin in the wheel records.
// ApplyWheels reads those records together with the suspension, steering, brake and transmission
// results, pushes the chassis and builds the per-axle sums. SyncBodies copies position and
// orientation to the wheel bodies, so it needs both earlier passes to have run for the step.
VehicleWheelsData::VehicleWheelsData(uint32_t count)
    : wheelCount(count), axle(count, 0), radius(count, 0.5f), width(count, 0.3f), friction(count, 1.0f),
      viscosityFriction(count, 0.1f), mass(count, 3.0f), bodies(count, nullptr)
{
}

VehicleWheels::VehicleWheels(const VehicleWheelsData& data)
    : wheelCount(data.wheelCount), radius(wheelCount), width(wheelCount), friction(wheelCount),
      viscosityFriction(wheelCount), axle(wheelCount), records(wheelCount), bodies(data.bodies)
{
    ReloadParameters(data);
}

// Copies the tunable values and rebuilds the axle tables; the wheel count and the bodies stay as
// the constructor set them. Axle numbers count from zero, so wheels on axles 0, 0, 1, 1 give
// axleCount 2 and two wheels on each.
void VehicleWheels::ReloadParameters(const VehicleWheelsData& data)
{
    axleCount = 0;
    for (uint32_t i = 0; i < wheelCount; ++i)
    {
        axle[i] = data.axle[i];
        radius[i] = data.radius[i];
        width[i] = data.width[i];
        friction[i] = data.friction[i];
        viscosityFriction[i] = data.viscosityFriction[i];
        records[i].mass = data.mass[i];
        if (axle[i] + 1 > axleCount)
            axleCount = axle[i] + 1;
    }
    wheelsPerAxle.assign(axleCount, 0);
    for (uint32_t i = 0; i < wheelCount; ++i)
        ++wheelsPerAxle[axle[i]];
}

void VehicleWheels::SyncBodies()
{
    for (uint32_t i = 0; i < wheelCount; ++i)
    {
        // A wheel without a body is still simulated; it just has nothing to move.
        if (!bodies[i])
            continue;
        Havok::Quaternion q;
        Havok::Rotation_FromMatrix(&q, records[i].axes);
        bodies[i]->setTransform(records[i].position, q);
    }
}

namespace
{
constexpr uint32_t kCastWheels = 8;

// Keeps the nearest hit; an equal one replaces it. The vehicle's own chassis
// is never hit, even when it is registered for picks.
class VehicleWheelRayTest : public Havok::SegmentTest
{
  public:
    // The best distance starts at the ray's full length, so a hit reported beyond it cannot move
    // the contact past the ray's end.
    VehicleWheelRayTest(const Vector& from, const Vector& to, float length, const Havok::RigidBody* own)
        : SegmentTest(from, to), best(length), own(own)
    {
    }
    bool onHit(const Hit& hit) override
    {
        if (hit.primitive && hit.primitive->body == own)
            return false;
        this->hit = true;
        if (hit.t <= best)
        {
            best = hit.t;
            normal = hit.normal;
            friction = hit.primitive && hit.primitive->body ? hit.primitive->body->friction() : -1.0f;
        }
        return false;
    }
    bool hit = false;
    float best;
    const Havok::RigidBody* own;
    Vector normal = {0, 1, 0};
    float friction = -1.0f;
};
} // namespace

void RaycastVehicle::UpdateBodies(Havok::Toolkit& toolkit)
{
    // The chassis state is read afresh from the kit body first, because the rays and contact
    // velocities below are worked out from this copy.
    VehicleBodyState& c = chassis->body;
    Havok::Quaternion q;
    chassisBody->getTransform(&c.position, &q);
    Havok::Rotation_ToMatrix(&q, c.axes);
    c.linearVelocity = chassisBody->linearVelocity();
    c.angularVelocity = chassisBody->angularVelocity();
    c.mass = chassisBody->mass();

    const VehicleSuspensionData& s = suspension->d;
    const auto place = [&](uint32_t i, const VehicleWheelRayTest& test) {
        VehicleWheelState& wheel = wheels->records[i];
        float r = wheels->radius[i];
        Vector P = c.PointToWorld(s.hardPoints[i]);
        Vector D = c.ToWorld(s.directions[i]);
        wheel.contact = test.hit;
        if (test.hit)
        {
            // The ray runs from the hard point to the bottom of the wheel, so the centre lies one
            // radius short of the hit. With a hit at 0.8 and a radius of 0.5 it sits 0.3 along the
            // ray.
            wheel.position = P + D * (test.best - r);
            wheel.contactPoint = P + D * test.best;
            // The normal is turned to face against the ray, whichever side of the surface was
            // reported.
            wheel.contactNormal = Dot(test.normal, D) < 0 ? test.normal : -test.normal;
            wheel.groundFriction = test.friction;
            Vector N = wheel.contactNormal;
            Vector vp = c.linearVelocity + Cross(c.angularVelocity, P - c.position);
            float nd = Dot(N, D);
            // Slides the hard point's velocity along the suspension until it lies in the ground
            // plane. With N = (0, 1, 0), D = (0, -1, 0) and vp = (10, -2, 0) the result is (10, 0,
            // 0). A ray nearly parallel to the surface would make the division blow up, so it
            // gives zero instead.
            wheel.linearVelocity = std::fabs(nd) < 0.1f ? Vector{0, 0, 0} : vp - D * (Dot(N, vp) / nd);
        }
        else
        {
            // In the air the wheel hangs at full suspension length, and the opposite of the ray
            // serves as normal so that ApplyWheels still has a direction to work with.
            wheel.position = P + D * s.lengths[i];
            wheel.contactPoint = P + D * (s.lengths[i] + r);
            wheel.contactNormal = -D;
            wheel.linearVelocity = c.linearVelocity;
            wheel.groundFriction = 0;
        }
    };
    // The wheels' rays, cast together a few at a time: they lie within the
    // chassis' reach.
    for (uint32_t first = 0; first < wheels->wheelCount; first += kCastWheels)
    {
        const uint32_t n = std::min(wheels->wheelCount - first, kCastWheels);
        std::optional<VehicleWheelRayTest> tests[kCastWheels];
        Havok::SegmentTest* cast[kCastWheels];
        uint32_t castCount = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            const uint32_t i = first + k;
            Vector P = c.PointToWorld(s.hardPoints[i]);
            Vector D = c.ToWorld(s.directions[i]);
            float rayLength = s.lengths[i] + wheels->radius[i];
            tests[k].emplace(P, P + D * rayLength, rayLength, chassisBody);
            // A ray of no length is left out of the cast; its test stays a miss and the wheel
            // counts as airborne, as it does when there is no solver.
            if (rayLength > 0)
                cast[castCount++] = &*tests[k];
        }
        if (segmentSolver)
            segmentSolver->castSegments(toolkit, cast, castCount);
        for (uint32_t k = 0; k < n; ++k)
            place(first + k, *tests[k]);
    }
    float v = chassis->ForwardSpeed();
    for (uint32_t i = 0; i < wheels->wheelCount; ++i)
    {
        VehicleWheelState& wheel = wheels->records[i];
        if (brake->blocked[i])
        {
            // A blocked wheel stops at its present angle, since the angle is not advanced.
            wheel.spinRate = 0;
            continue;
        }
        float r = wheels->radius[i];
        // Rolling speed plus slip over the radius: 10 forward with no slip on a radius of 0.5
        // gives 20 radians per second.
        wheel.spinRate = r > 0 ? (v + wheel.slipVelocity) / r : 0.0f;
        wheel.spinAngle += wheel.spinRate * dt;
    }
}

namespace
{
// The axis must have unit length, or the result is not a pure rotation.
Havok::Quaternion AxisAngle(Vector axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

// The product applies b first and then a.
Havok::Quaternion Multiply(const Havok::Quaternion& a, const Havok::Quaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Vector Rotate(const Havok::Quaternion& q, Vector v)
{
    Vector u = {q.x, q.y, q.z};
    Vector t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
} // namespace

// The wheels' orientation, their suspension impulses, and their sums per axle.
void RaycastVehicle::ApplyWheels(VehicleImpulseBody& body)
{
    const VehicleBodyState& c = chassis->body;
    Havok::Quaternion qc;
    Havok::Rotation_FromMatrix(&qc, c.axes);
    const VehicleSuspensionData& s = suspension->d;
    Vector right = chassis->right;
    for (uint32_t i = 0; i < wheels->wheelCount; ++i)
    {
        VehicleWheelState& wheel = wheels->records[i];
        Havok::Quaternion steer = AxisAngle(s.directions[i], steering->wheelAngles[i]);
        Havok::Quaternion spin = AxisAngle(right, -wheel.spinAngle);
        // Read from the right: the wheel spins about its axle, is steered about the suspension
        // direction, then is carried into the world by the chassis.
        Havok::Quaternion q = Multiply(qc, Multiply(steer, spin));
        Havok::Rotation_ToMatrix(&q, wheel.axes);
        // Spin is left out because turning about the axle does not move the axle.
        Vector a = c.ToWorld(Rotate(steer, right));

        float F = wheel.contact ? suspension->forces[i] : 0.0f;
        Vector N = wheel.contactNormal;
        if (wheel.contact)
            body.ApplyImpulse(N * (F * dt), c.PointToWorld(s.hardPoints[i]));
        // Both directions lie in the contact plane: f is where the wheel rolls, l is the axle
        // flattened onto the ground.
        Vector f = Normalised(Cross(N, a));
        Vector l = Cross(f, N);
        // The small addition keeps the weights above zero when the axle carries no load.
        float w = F + 0.01f;
        VehicleAxleFriction& axle = axleFriction[wheels->axle[i]];
        // These lines add to what the axle record already holds, so the records must be cleared
        // before this call.
        axle.contactPoint += wheel.contactPoint * w;
        axle.lateral += l;
        axle.forward += f;
        axle.friction += w * wheels->friction[i] * wheel.groundFriction;
        axle.viscosityFriction += w * wheels->viscosityFriction[i];
        axle.normalForce += F;
        float r = wheels->radius[i];
        if (r > 0)
            axle.driveForce += (brake->brakingTorques[i] + transmission->wheelTorques[i]) / r;
        axle.wheelMass += wheel.mass;
        axle.blocked = axle.blocked || brake->blocked[i];
    }
    for (uint32_t k = 0; k < wheels->axleCount; ++k)
    {
        VehicleAxleFriction& axle = axleFriction[k];
        axle.lateral = Normalised(axle.lateral);
        axle.forward = Normalised(axle.forward);
        // This is one over the sum of the weights, making the scaled values load-weighted
        // averages. Loads of 3000 and 1000 with friction products 1.0 and 0.5 give about 0.875.
        // Drive force, wheel mass and normal force stay as totals.
        float scale = 1.0f / (float(wheels->wheelsPerAxle[k]) * 0.01f + axle.normalForce);
        axle.contactPoint = axle.contactPoint * scale;
        axle.friction *= scale;
        axle.viscosityFriction *= scale;
    }
}
