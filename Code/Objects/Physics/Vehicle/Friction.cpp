// The two-axle tyre friction solve on the chassis: last step's longitudinal
// impulses, a steering yaw impulse, the lateral impulse pair that stops both
// axles sliding sideways, each axle clamped to its friction circle.
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <algorithm>

// Solves tyre friction for two axles on a working copy of the chassis's velocities. The caller
// loads the copy from the Havok body, runs the solve and stores the result. Within the solve, rows
// measure and change velocity at the contacts, and the axle clamp limits each pair of impulses.
// The workspace lasts between solves: a rolling axle's longitudinal impulse, the slip velocities,
// the wheelbase and the steering term found in one solve are used by the next.
void VehicleImpulseBody::Load(const Havok::RigidBody& body)
{
    Havok::Quaternion q;
    body.getTransform(&centre, &q);
    Havok::Rotation_ToMatrix(&q, axes);
    linear = body.linearVelocity();
    angular = body.angularVelocity();
    mass = body.mass();
    // A body without mass gets 0, so impulses do not change its linear velocity.
    inverseMass = mass > 0 ? 1.0f / mass : 0.0f;
    // Each load clears this, so a caller that wants it must set it afterwards. Store does not
    // write it to the body.
    pending = {0, 0, 0};
    body.getInverseInertiaWorld(inverseInertia);
}

void VehicleImpulseBody::Store(Havok::RigidBody& body) const
{
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
}

void VehicleImpulseBody::ApplyImpulse(Vector impulse, Vector point)
{
    linear += impulse * inverseMass;
    ApplyAngularImpulse(Cross(point - centre, impulse));
}

namespace
{
// One direction u at an offset arm from the centre of mass. Velocity reads the body's speed along
// it, spin included, and Apply gives an impulse along it.
struct Row
{
    Vector u, arm;
    float Velocity(const VehicleImpulseBody& b) const { return Dot(u, b.Ending()) + Dot(Cross(arm, u), b.angular); }
    void Apply(VehicleImpulseBody& b, float lambda) const
    {
        b.linear += u * (lambda * b.inverseMass);
        b.ApplyAngularImpulse(Cross(arm, u) * lambda);
    }
};

// The change in speed along row i for a unit impulse along row j. With i and j the same row it is
// the inverse of the effective mass there.
float Coupling(const VehicleImpulseBody& b, const Row& i, const Row& j)
{
    return Dot(i.u, j.u) * b.inverseMass + Dot(Cross(i.arm, i.u), MulRows(b.inverseInertia, Cross(j.arm, j.u)));
}

// One axle's working values in a solve; kf is its longitudinal row's inverse effective mass.
struct AxleSolve
{
    float vf = 0, vl = 0, normal = 0, kf = 0;
    float jf = 0, jl = 0, excess = 0;
};

// Clamps the axle's impulses to its friction circle; true when it slides.
bool ClampAxle(const VehicleAxleFriction& axle, VehicleFrictionAxleOutput& out, AxleSolve& a, float lambda, float dt)
{
    float M = axle.wheelMass, s = out.slipVelocity;
    float c = std::sqrt(a.vf * a.vf + a.vl * a.vl);
    if (!axle.blocked)
    {
        // The excess ends up as (1 − k) × jf net of the old slip, and becomes new slip velocity.
        // With a wheel mass of 20, no slip, a drive force of 4000 and dt 0.01, jf is 40; a limit
        // of 30 lets 30 through, and the other 10 adds 0.5 to the slip.
        a.excess = -M * s;
        a.jf = dt * axle.driveForce + M * s;
        a.jl = lambda;
        float sigma = std::sqrt(s * s + a.vl * a.vl);
        // The grip limit is an impulse: load × friction × time, with the friction raised by the
        // slip speed.
        float limit = (sigma * axle.viscosityFriction + axle.friction) * dt * a.normal;
        float j2 = a.jf * a.jf + a.jl * a.jl;
        bool slides = j2 > limit * limit;
        out.skidForce = 0;
        if (slides)
        {
            float k = limit / std::sqrt(j2);
            a.excess += (1 - k) * a.jf;
            // Below 0.01 the contact speed is too small to divide by.
            out.skidForce = c > 0.01f ? (sigma / c) * limit : 0.0f;
            a.jf *= k;
            a.jl *= k;
        }
        out.lateralForce = a.jl / dt;
        return slides;
    }
    // Locked: the impulses that stop the contact, within its friction circle.
    a.jf = a.kf > 0 ? -a.vf / a.kf : 0.0f;
    a.jl = lambda;
    float limit = (c * axle.viscosityFriction + axle.friction) * dt * a.normal;
    float j2 = a.jf * a.jf + a.jl * a.jl;
    out.skidForce = 0;
    if (j2 > limit * limit)
    {
        float k = limit / std::sqrt(j2);
        out.skidForce = c > 0.01f ? limit : 0.0f;
        a.jf *= k;
        a.jl *= k;
    }
    out.lateralForce = a.jl / dt;
    a.excess = 0;
    // A locked wheel does not turn, so its slip is the whole contact speed, reversed.
    out.slipVelocity = -a.vf;
    // Reported as sliding even within the limit, so the solve always takes its second pass for a
    // locked axle.
    return true;
}

float LocalCoordinate(const VehicleImpulseBody& b, Vector v, uint32_t axis)
{
    return Dot(v, b.axes[axis]);
}
} // namespace

void VehicleFriction_Solve(VehicleFrictionWorkspace& w, VehicleImpulseBody& b, float dt)
{
    // The lateral forces are divided by dt; this test also stops a dt that is not a number.
    if (!(dt > 0))
        return;
    const VehicleFrictionParameters& p = w.p;
    // Old slip fades: a dt of 0.02 keeps 0.96 of it, and no step keeps less than 0.2.
    for (VehicleFrictionAxleOutput& out : w.out)
        out.slipVelocity *= std::max(0.2f, 1 - 2 * dt);

    Vector arms[2];
    Row longitudinal[2];
    float recorded[2];
    for (int a = 0; a < 2; ++a)
    {
        arms[a] = w.axles[a].contactPoint - b.centre;
        longitudinal[a] = {w.axles[a].forward, arms[a] * p.pitchFactorTorque};
        // Read before either axle's impulse is applied; the steering term below uses this speed.
        recorded[a] = longitudinal[a].Velocity(b);
    }
    for (int a = 0; a < 2; ++a)
        longitudinal[a].Apply(b, w.out[a].longitudinalImpulse);

    // With no load on the axles there is no steering yaw, and the previous steering term stays as
    // it was.
    if (w.axles[0].normalForce + w.axles[1].normalForce != 0)
    {
        float term = w.steeringAngle * p.extraAngularImpulseFactor;
        float x = term - w.previousSteeringTerm;
        w.previousSteeringTerm = term;
        float y = dt * w.steeringInput * p.extraTorqueFactor;
        // This is the wheelbase of the previous solve, as the new one is set further down; while
        // it is 0 the term is left out.
        if (w.wheelbase != 0)
            y += x * recorded[0] / w.wheelbase;
        Vector U = b.axes[w.upIndex];
        // This is the inverse inertia about the up axis. Dividing by it makes y the exact change
        // in spin about that axis.
        float inertia = Dot(U, MulRows(b.inverseInertia, U));
        if (y != 0 && inertia > 0)
            b.ApplyAngularImpulse(U * (y / inertia));
    }

    AxleSolve s[2];
    Row lateral[2];
    for (int a = 0; a < 2; ++a)
    {
        // Measured after the drive and steering impulses, so the lateral solve also cancels the
        // sideways motion they cause.
        s[a].vf = longitudinal[a].Velocity(b);
        s[a].kf = Coupling(b, longitudinal[a], longitudinal[a]);
        lateral[a] = {w.axles[a].lateral, arms[a]};
        s[a].vl = lateral[a].Velocity(b);
    }
    float K[2][2] = {{Coupling(b, lateral[0], lateral[0]), Coupling(b, lateral[0], lateral[1])},
                     {Coupling(b, lateral[1], lateral[0]), Coupling(b, lateral[1], lateral[1])}};
    float det = K[0][0] * K[1][1] - K[0][1] * K[1][0];
    float lambda[2] = {0, 0};
    // Axles at one point cannot be told apart: no lateral solve.
    if (std::fabs(det) > 1e-12f * std::max(1.0f, std::fabs(K[0][0] * K[1][1])))
    {
        // Solves K × lambda = −vl for both axles together, since an impulse at one also moves the
        // other.
        lambda[0] = -(K[1][1] * s[0].vl - K[0][1] * s[1].vl) / det;
        lambda[1] = -(-K[1][0] * s[0].vl + K[0][0] * s[1].vl) / det;
    }

    float rho[2] = {LocalCoordinate(b, arms[0], w.forwardIndex), LocalCoordinate(b, arms[1], w.forwardIndex)};
    w.wheelbase = rho[0] - rho[1];
    float E = p.frictionEqualiser;
    for (int a = 0; a < 2; ++a)
        s[a].normal = w.axles[a].normalForce;
    if (E != 0 && w.wheelbase != 0)
    {
        float N = w.axles[0].normalForce + w.axles[1].normalForce, L = w.wheelbase;
        // E blends the measured loads with those the lever arms give. With E at 1, axles at 1.5
        // and −1 and a total of 10000, the front takes 4000 and the rear 6000. The sum stays the
        // same when E is between.
        s[0].normal = (1 - E) * w.axles[0].normalForce - E * rho[1] * N / L;
        s[1].normal = (1 - E) * w.axles[1].normalForce + E * rho[0] * N / L;
    }

    bool slides[2];
    for (int a = 0; a < 2; ++a)
        slides[a] = ClampAxle(w.axles[a], w.out[a], s[a], lambda[a], dt);
    // The joint solution fails once an axle cannot deliver its share. The sliding axle, the second
    // if both slide, is solved alone; its clamped impulse is added to the other's lateral speed
    // through K, and the other is solved against that.
    if (slides[0] || slides[1])
    {
        int j = slides[1] ? 1 : 0, o = 1 - j;
        ClampAxle(w.axles[j], w.out[j], s[j], K[j][j] > 0 ? -s[j].vl / K[j][j] : 0.0f, dt);
        s[o].vl += s[j].jl * K[o][j];
        ClampAxle(w.axles[o], w.out[o], s[o], K[o][o] > 0 ? -s[o].vl / K[o][o] : 0.0f, dt);
    }

    for (int a = 0; a < 2; ++a)
    {
        // A locked axle's grip acts on this solve's velocity at once; a
        // rolling axle's drive goes on in the next solve.
        if (w.axles[a].blocked)
        {
            longitudinal[a].Apply(b, s[a].jf);
            w.out[a].longitudinalImpulse = 0;
        }
        else
            w.out[a].longitudinalImpulse = s[a].jf;
        if (w.axles[a].wheelMass > 0)
            w.out[a].slipVelocity += s[a].excess / w.axles[a].wheelMass;
    }

    for (int a = 0; a < 2; ++a)
    {
        // The lateral impulse acts at an arm scaled along each chassis axis, which tunes how far
        // cornering rolls, yaws and pitches the body. The solve above used the true arms.
        Vector r = arms[a];
        Vector arm = b.axes[w.upIndex] * (LocalCoordinate(b, r, w.upIndex) * p.rollFactorTorque) +
                     b.axes[w.forwardIndex] * (LocalCoordinate(b, r, w.forwardIndex) * p.yawFactorTorque) +
                     b.axes[w.rightIndex] * (LocalCoordinate(b, r, w.rightIndex) * p.pitchFactorTorque);
        Row{w.axles[a].lateral, arm}.Apply(b, s[a].jl);
    }
}
