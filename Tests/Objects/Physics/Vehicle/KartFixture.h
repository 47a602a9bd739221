// A kart built straight from its blueprints on a flat triangle-mesh ground,
// stepped as a race steps it.
#pragma once

#include "../PhysicsFixture.h"
#include "KartBlueprints.h"

namespace test
{
// Ground and Build put bodies into the world that the base class provides. The karts are kept
// here, because their actions and vehicles are deleted by this class.
class KartTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // Created before any test body, since Ground registers with the picks and Build takes its
        // ray solver from them.
        KhPick_Create();
    }

    void TearDown() override
    {
        // Runs while the world still exists. Each action leaves the toolkit before it is deleted,
        // and the vehicle it was made with goes last.
        for (auto& kart : karts)
        {
            KhWorld_GetToolkit(world)->removeAction(kart.action);
            delete kart.action;
            delete kart.vehicle;
        }
        PhysicsTest::TearDown();
    }

    KhRigidBody* Ground(float halfSize = 500.0f)
    {
        GridModel grid(40, halfSize, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
        // Registered for picks so that the wheel rays can find it.
        KhPick_AddRigidBody(ground);
        return ground;
    }

    struct Kart
    {
        KhRigidBody* body;
        RaycastVehicle* vehicle;
        VehicleAction* action;
    };

    // The body enters the world first, then the vehicle is built on its kit body, and the action
    // that steps it is added last. The reference returned lasts only until the next Build, since
    // the vector may move its elements.
    Kart& Build(const KartBlueprints& b, Vector3d at = {0, 0.45f, 0})
    {
        const Vector3d half = {0.6f, 0.2f, 0.9f};
        KhRigidBody* body = KhRigidBody_CreateBox(world, &half, 100.0f);
        const Vector3d forward = {0, 0, 1}, up = {0, 1, 0};
        KhWorld_AddRigidBody(world, body, &at, &forward, &up);
        RaycastVehicle* vehicle = b.Build(KhRigidBody_GetKitBody(body), KhPick_GetSolver());
        auto* action = new VehicleAction(vehicle);
        KhWorld_GetToolkit(world)->addAction(action);
        karts.push_back({body, vehicle, action});
        return karts.back();
    }

    // Writes straight to the driver input, with no clamping.
    static void Controls(Kart& kart, float steering, float throttle, bool handbrake = false)
    {
        VehicleDriverInput& input = *kart.vehicle->driverInput;
        input.steeringInput = steering;
        input.throttleInput = throttle;
        input.handbrakeInput = handbrake;
    }

    static Vector Velocity(const Kart& kart) { return kart.vehicle->chassisBody->linearVelocity(); }
    static float Speed(const Kart& kart) { return Length(Velocity(kart)); }

    static bool Finite(const Kart& kart)
    {
        Vector3d p = Position(kart.body);
        Vector v = Velocity(kart), w = kart.vehicle->chassisBody->angularVelocity();
        // The engine's rpm is included because a bad value there need not have reached the body
        // yet.
        float all[] = {p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z, kart.vehicle->engine->rpm};
        for (float f : all)
            if (!std::isfinite(f))
                return false;
        return true;
    }

    std::vector<Kart> karts;
};
} // namespace test
