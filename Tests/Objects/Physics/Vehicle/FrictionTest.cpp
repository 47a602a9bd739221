// The two-axle friction solve on a chassis given by hand.
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <gtest/gtest.h>

namespace
{
// 100 kg, inertia 50 about every axis, axles 0.5 m ahead of and behind the centre.
VehicleImpulseBody Chassis(Vector v, Vector w = {0, 0, 0})
{
    // The centre is at the origin, so a contact point is also its own lever arm.
    VehicleImpulseBody b;
    b.linear = v;
    b.angular = w;
    b.centre = {0, 0, 0};
    b.mass = 100;
    b.inverseMass = 0.01f;
    for (int i = 0; i < 3; ++i)
    {
        // Each row is cleared and then gets its diagonal element: row 1 of the inverse inertia
        // becomes (0, 0.02, 0). The body's axes are set to the world's in the same way.
        b.inverseInertia[i] = {0, 0, 0};
        (&b.inverseInertia[i].x)[i] = 1.0f / 50;
        b.axes[i] = {0, 0, 0};
        (&b.axes[i].x)[i] = 1;
    }
    return b;
}

// Both axles get the same load and friction, with their contacts 0.3 m below the centre; a test
// then changes only what it is about. An axle can pass on at most friction × load × time step, so
// 500 N at friction 1 over 0.02 s makes 10 N s.
VehicleFrictionWorkspace Workspace(float normal, float friction)
{
    VehicleFrictionWorkspace w;
    const float z[2] = {0.5f, -0.5f};
    for (int a = 0; a < 2; ++a)
    {
        VehicleAxleFriction& axle = w.axles[a];
        axle.contactPoint = {0, -0.3f, z[a]};
        axle.forward = {0, 0, 1};
        axle.lateral = {1, 0, 0};
        axle.normalForce = normal;
        axle.friction = friction;
        axle.wheelMass = 6;
    }
    // Indices into the body's axes: x is right, y up and z forward, in line with the axle
    // directions above.
    w.upIndex = 1;
    w.forwardIndex = 2;
    w.rightIndex = 0;
    w.p.pitchFactorTorque = w.p.rollFactorTorque = w.p.yawFactorTorque = 1;
    return w;
}

// Sideways speed of the body at the axle's contact, with the part that comes from its rotation.
float LateralAt(const VehicleImpulseBody& b, const VehicleAxleFriction& axle)
{
    return Dot(b.PointVelocity(axle.contactPoint), axle.lateral);
}
} // namespace

TEST(VehicleFriction, GrippingAxlesStopSidewaysMotion)
{
    // The yaw adds 0.2 × 0.5 = 0.1 m/s in front and takes it off behind, so the contacts slide at
    // 0.4 and 0.2 m/s. Each axle can give 100 N s against a sideways momentum of only 30, so both
    // must stop without slipping.
    VehicleFrictionWorkspace w = Workspace(5000, 1.0f);
    VehicleImpulseBody b = Chassis({0.3f, 0, 10}, {0, 0.2f, 0});
    VehicleFriction_Solve(w, b, 0.02f);
    for (int a = 0; a < 2; ++a)
    {
        EXPECT_NEAR(LateralAt(b, w.axles[a]), 0.0f, 1e-4f) << a;
        EXPECT_EQ(w.out[a].slipVelocity, 0.0f);
        EXPECT_EQ(w.out[a].skidForce, 0.0f);
    }
    EXPECT_NEAR(w.wheelbase, 1.0f, 1e-6f);
}

TEST(VehicleFriction, TooMuchDriveSlidesAndSpinsTheWheels)
{
    VehicleFrictionWorkspace w = Workspace(500, 1.0f);
    w.axles[1].driveForce = 5000; // ten times what the axle can pass on
    VehicleImpulseBody b = Chassis({0, 0, 10});
    VehicleFriction_Solve(w, b, 0.02f);
    EXPECT_GT(w.out[1].slipVelocity, 0.0f);
    float limit = 1.0f * 0.02f * 500;
    // The ground takes 10 of the drive's 100 N s. The other 90 spin up the axle's wheel mass of 6,
    // which gives a slip of 15 m/s.
    EXPECT_NEAR(w.out[1].longitudinalImpulse, limit, 1e-3f);
    EXPECT_NEAR(w.out[1].slipVelocity, (5000 * 0.02f - limit) / 6, 1e-3f);
    // Slipping wheels skid in the next step.
    VehicleFriction_Solve(w, b, 0.02f);
    // The slip is kept in the workspace between solves, so the second call must get the same one.
    EXPECT_GT(w.out[1].skidForce, 0.0f);
}

TEST(VehicleFriction, NoLoadNoImpulse)
{
    // Without load the limit is zero: the drive gives no impulse and the sideways speed stays as
    // it was.
    VehicleFrictionWorkspace w = Workspace(0, 1.0f);
    w.axles[1].driveForce = 1000;
    VehicleImpulseBody b = Chassis({0.5f, 0, 5});
    VehicleFriction_Solve(w, b, 0.02f);
    for (int a = 0; a < 2; ++a)
    {
        EXPECT_EQ(w.out[a].longitudinalImpulse, 0.0f);
        EXPECT_EQ(w.out[a].skidForce, 0.0f);
    }
    EXPECT_FLOAT_EQ(b.linear.x, 0.5f);
}

TEST(VehicleFriction, BlockedAxleAtRestStaysAtRest)
{
    // With no motion there is nothing for the locked wheels to oppose, so the solve must not
    // invent an impulse or a skid.
    VehicleFrictionWorkspace w = Workspace(500, 1.0f);
    w.axles[0].blocked = w.axles[1].blocked = true;
    VehicleImpulseBody b = Chassis({0, 0, 0});
    VehicleFriction_Solve(w, b, 0.02f);
    for (int a = 0; a < 2; ++a)
    {
        EXPECT_EQ(w.out[a].longitudinalImpulse, 0.0f);
        EXPECT_EQ(w.out[a].skidForce, 0.0f);
        EXPECT_EQ(w.out[a].slipVelocity, 0.0f);
    }
}

TEST(VehicleFriction, ALockedAxleStopsItsContactInTheSameSolve)
{
    // Rolling or sliding slowly, with the gravity the kit adds after the solve
    // pulling it along: the locked rear axle holds the contact still at once.
    const struct
    {
        Vector velocity, pending;
    } cases[] = {
        {{0, 0, 0.05f}, {0, 0, 0}},
        {{0, 0, -0.06f}, {0, 0, 0}},
        {{0, 0, 0}, {0, -0.2f, 0.04f}},
        {{0.02f, 0, 0.03f}, {0, 0, -0.04f}},
    };
    // All cases lie within the grip: the largest speed along the kart, 0.06 m/s, is at most 100 ×
    // 0.06 = 6 N s, and the rear axle can give 10.
    for (const auto& c : cases)
    {
        VehicleFrictionWorkspace w = Workspace(500, 1.0f);
        w.axles[1].blocked = true;
        VehicleImpulseBody b = Chassis(c.velocity);
        b.pending = c.pending;
        VehicleFriction_Solve(w, b, 0.02f);
        const VehicleAxleFriction& rear = w.axles[1];
        EXPECT_NEAR(Dot(b.PointVelocity(rear.contactPoint), rear.forward), 0.0f, 1e-4f) << c.velocity.z;
        // The solve has already used this impulse, so keeping it would push the kart a second
        // time.
        EXPECT_EQ(w.out[1].longitudinalImpulse, 0.0f) << "nothing left over for the next solve";
        EXPECT_EQ(w.out[1].skidForce, 0.0f) << "within its grip";
    }
}

TEST(VehicleFriction, EqualiserSplitsTheLoadByTheLever)
{
    VehicleFrictionWorkspace w = Workspace(0, 1.0f);
    w.axles[0].normalForce = 900;
    w.axles[1].normalForce = 100;
    // Far more drive than either axle can pass on, so the impulses show the limits themselves. The
    // unequal loads would give 18 and 2 N s; fully equalised they must both be 10.
    w.axles[0].driveForce = w.axles[1].driveForce = 100000;
    w.p.frictionEqualiser = 1;
    VehicleImpulseBody b = Chassis({0, 0, 0});
    VehicleFriction_Solve(w, b, 0.02f);
    // Both slide at their limit: half the 1000 N each.
    EXPECT_NEAR(w.out[0].longitudinalImpulse, 0.02f * 500, 1e-3f);
    EXPECT_NEAR(w.out[1].longitudinalImpulse, 0.02f * 500, 1e-3f);
}

TEST(VehicleFriction, AxlesAtOnePointSkipTheLateralSolve)
{
    VehicleFrictionWorkspace w = Workspace(500, 1.0f);
    // The distance between the axles becomes zero, which a solve for yaw from two contacts can't
    // divide by.
    w.axles[1].contactPoint = w.axles[0].contactPoint;
    VehicleImpulseBody b = Chassis({0.5f, 0, 5});
    VehicleFriction_Solve(w, b, 0.02f);
    for (float f : {b.linear.x, b.linear.y, b.linear.z, b.angular.x, b.angular.y, b.angular.z})
        EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(w.wheelbase, 0.0f);
    // The next solve divides by nothing either.
    w.steeringAngle = 0.3f;
    // The workspace still holds the zero wheelbase from the first solve; steering and the extra
    // angular impulse now take part as well.
    w.p.extraAngularImpulseFactor = 1;
    VehicleFriction_Solve(w, b, 0.02f);
    EXPECT_TRUE(std::isfinite(b.angular.y));
}
