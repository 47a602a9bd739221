// The sample kart assembled from its files (configuration, scene, chassis and
// wheel objects) in a test's data folder, placed on the grounds, slopes, walls
// and kerbs a test makes, and driven through the wrapper's controls.
#pragma once

#include "KartFiles.h"
#include "KartFixture.h"
#include "VehicleModules.h"

#include "Objects/Physics/Vehicle/VehicleWrapper.h"
#include "Tools/LwoText.h"
#include "Tools/LwoWrite.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace test
{
class SampleKartTest : public KartTest
{
  protected:
    SampleKartTest()
    {
        // Room for a few dozen karts of five bodies each.
        worldSizes[kKhSizeRigidBodies] = worldSizes[kKhSizeSyncedBodies] = 256;
        worldSizes[kKhSizeVehicles] = 32;
    }

    static constexpr float kFrame = 0.04f; // a race frame
    static constexpr int kFramesPerSecond = 25;
    static constexpr float kRestHeight = 0.45f;

    void SetUp() override
    {
        std::filesystem::create_directories("DATA/Objects/Vehicles");
        VehicleModules_Start();
        KartTest::SetUp();
        for (const char* name : {"KartChassis", "KartWheel"})
        {
            LwoSource source;
            std::string error;
            ASSERT_TRUE(LwoText_Parse(KartSource(std::string("Objects/Vehicles/") + name + ".lwd"), &source, &error))
                << error;
            ASSERT_TRUE(LwoWrite_File(source.object, std::string("DATA/Objects/Vehicles/") + name + ".lwo", &error))
                << error;
        }
        WriteKartScene("Kart");
        WriteKartConfig();
    }

    void TearDown() override
    {
        for (KhRaycastVehicle*& v : made)
            KhRaycastVehicle_Destroy(world, &v);
        KartTest::TearDown();
        VehicleModules_Stop();
    }

    KhRaycastVehicle* Create(uint32_t flag = 0)
    {
        KhRaycastVehicle* v = KhRaycastVehicle_Create(kKartConfig, world, KhPick_GetSolver(), flag);
        if (v)
            made.push_back(v);
        return v;
    }

    // A new sample kart with its centre at the point, facing the heading
    // (degrees about the up axis from +z towards +x) on ground that rises by
    // the slope (degrees) towards +z.
    KhRaycastVehicle* Placed(Vector3d at = {0, kRestHeight, 0}, float heading = 0, float slope = 0)
    {
        KhRaycastVehicle* v = Create();
        if (v)
        {
            const float h = heading * kDegrees, s = slope * kDegrees;
            const Vector3d up = {0, std::cos(s), -std::sin(s)};
            // The heading's direction, along the ground.
            Vector3d forward = {std::sin(h), 0, std::cos(h)};
            const float along = forward.z * up.z;
            forward = {forward.x, -along * up.y, forward.z - along * up.z};
            const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
            forward = {forward.x / length, forward.y / length, forward.z / length};
            KhRigidBody_SetTransform(KhRaycastVehicle_GetChassisBody(v), &at, &up, &forward);
        }
        return v;
    }

    // The point at the distance up the slope (degrees) from the origin and the height above it.
    static Vector3d OnSlope(float slope, float x, float distance, float height = kRestHeight)
    {
        const float s = slope * kDegrees;
        return {x, distance * std::sin(s) + height * std::cos(s), distance * std::cos(s) - height * std::sin(s)};
    }

    // A plane through the origin that rises by the slope (degrees) towards +z.
    KhRigidBody* Slope(float degrees)
    {
        GridModel grid(40, 200.0f, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const float s = degrees * kDegrees;
        const Vector3d origin = {0, 0, 0}, up = {0, std::cos(s), -std::sin(s)}, forward = {0, std::sin(s), std::cos(s)};
        KhWorld_AddRigidBody(world, ground, &origin, &forward, &up);
        KhPick_AddRigidBody(ground);
        return ground;
    }

    // A fixed box; the wheels stand on it only when it is registered for picks.
    KhRigidBody* Block(Vector3d centre, Vector3d half, bool pickable)
    {
        KhRigidBody* block = KhRigidBody_CreateBox(world, &half, 0.0f);
        KhWorld_AddRigidBody(world, block, &centre, nullptr, nullptr);
        if (pickable)
            KhPick_AddRigidBody(block);
        return block;
    }

    // A kerb of triangles, as a track's are, across x from z0 to z1; its
    // wheels stand on it.
    KhRigidBody* Kerb(float z0, float z1, float height, float halfWidth)
    {
        const float w = halfWidth, h = height;
        const Vector3d points[] = {{-w, 0, z0}, {w, 0, z0}, {-w, h, z0}, {w, h, z0},
                                   {-w, h, z1}, {w, h, z1}, {-w, 0, z1}, {w, 0, z1}};
        const uint32_t triangles[] = {2, 4, 3, 3, 4, 5, 0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
        const KhModelLayer layer = {points, 8, triangles, 6};
        KhRigidBody* kerb = KhRigidBody_CreateFromMesh(world, &layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, kerb, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(kerb);
        return kerb;
    }

    static void Drive(KhRaycastVehicle* v, float steering, float throttle, uint32_t handbrake = 0)
    {
        KhRaycastVehicle_SetControls(v, steering, throttle, handbrake, 0);
    }

    static Vector3d Velocity(const KhRaycastVehicle* v)
    {
        Vector3d velocity;
        KhRigidBody_GetLinearVelocity(KhRaycastVehicle_GetChassisBody(v), &velocity);
        return velocity;
    }

    static float Speed(const KhRaycastVehicle* v)
    {
        Vector3d u = Velocity(v);
        return std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    }

    // Along the chassis's forward axis.
    static float ForwardSpeed(const KhRaycastVehicle* v)
    {
        Vector3d forward, up, u = Velocity(v);
        KhRigidBody_GetTransform(KhRaycastVehicle_GetChassisBody(v), &forward, &up);
        return u.x * forward.x + u.y * forward.y + u.z * forward.z;
    }

    static Vector3d At(const KhRaycastVehicle* v) { return Position(KhRaycastVehicle_GetChassisBody(v)); }

    // The chassis's up axis's height in the world: 1 upright, below 0 on its side or roof.
    static float Upright(const KhRaycastVehicle* v)
    {
        Vector3d forward, up;
        KhRigidBody_GetTransform(KhRaycastVehicle_GetChassisBody(v), &forward, &up);
        return up.y;
    }

    static bool Finite(const KhRaycastVehicle* v)
    {
        Vector3d p = At(v), u = Velocity(v), w;
        KhRigidBody_GetAngularVelocity(KhRaycastVehicle_GetChassisBody(v), &w);
        for (float f : {p.x, p.y, p.z, u.x, u.y, u.z, w.x, w.y, w.z, KhRaycastVehicle_GetEngineRPM(v)})
            if (!std::isfinite(f))
                return false;
        return true;
    }

    static int WheelsInContact(const KhRaycastVehicle* v)
    {
        int n = 0;
        for (uint32_t i = 0; i < KhRaycastVehicle_GetWheelCount(v); ++i)
            n += KhRaycastVehicle_IsWheelInContact(v, i);
        return n;
    }

    static constexpr float kDegrees = 3.14159265f / 180.0f;
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    std::vector<KhRaycastVehicle*> made;
};
} // namespace test
