// The sample kart, built from its files, driven into thin walls fast: it
// stops at the wall's face, on the ground, whatever the phase it arrives in;
// and its sweep passes what it may not collide with.
#include "GameKartFixture.h"

#include "Kits/Physics/Havok.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace test
{
namespace
{
constexpr float kTopSpeed = 25.0f;
constexpr float kWall = 10.0f; // the wall's face, across the kart's path
constexpr float kThickness = 0.3f;

class KartWallTest : public GameKartTest
{
  protected:
    void SetUp() override
    {
        GameKartTest::SetUp();
        GridModel grid(40, 100.0f, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(ground);
    }

    // A fixed wall 20 m wide and 2 m high from the face at kWall: a hull, or a
    // triangle mesh of the same box.
    KhRigidBody* Wall(bool mesh)
    {
        const Vector3d half = {10, 1, kThickness / 2}, centre = {0, 1, kWall + kThickness / 2};
        KhRigidBody* wall;
        if (mesh)
        {
            std::vector<Vector3d> points;
            for (int i = 0; i < 8; ++i)
                points.push_back({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
            std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
            KhModelLayer layer = {points.data(), 8, triangles.data(), 12};
            wall = KhRigidBody_CreateFromMesh(world, &layer, 0.0f, 0, 1, 1, 1);
        }
        else
            wall = KhRigidBody_CreateBox(world, &half, 0.0f);
        KhWorld_AddRigidBody(world, wall, &centre, nullptr, nullptr);
        return wall;
    }

    // A kart on the ground at the distance from the wall, facing it at the speed.
    KhVehicle* Kart(float distance, float speed)
    {
        KhVehicle* v = KhVehicle_Create(world, kKartConfig, parent, KhPick_GetSolver(), 0);
        EXPECT_NE(v, nullptr);
        if (!v)
            return nullptr;
        KhRigidBody* chassis = KhVehicle_GetChassis(v);
        const Vector3d start = {0, 0.45f, kWall - distance}, forward = {0, 0, 1}, up = {0, 1, 0};
        KhRigidBody_SetTransform(chassis, &start, &up, &forward);
        const Vector3d velocity = {0, 0, speed};
        KhRigidBody_SetLinearVelocity(chassis, &velocity);
        return v;
    }
};

Vector3d Position(const KhRigidBody* body)
{
    Vector3d p;
    KhRigidBody_GetPosition(body, &p);
    return p;
}

// The lowest and highest world coordinates of the body's hull points.
void Extent(const KhRigidBody* body, Vector3d* lo, Vector3d* hi)
{
    const Havok::Geometry* hull = KhRigidBody_GetKitBody(body)->primitive(0)->geometry;
    const Vector3d p = Position(body);
    Vector3d forward, up, right;
    KhRigidBody_GetTransform(body, &forward, &up);
    Vec3_Cross(&right, &up, &forward);
    *lo = {1e9f, 1e9f, 1e9f};
    *hi = {-1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; i < hull->pointCount(); ++i)
    {
        const float* q = hull->points() + 4 * i;
        const Vector3d w = {p.x + right.x * q[0] + up.x * q[1] + forward.x * q[2],
                            p.y + right.y * q[0] + up.y * q[1] + forward.y * q[2],
                            p.z + right.z * q[0] + up.z * q[1] + forward.z * q[2]};
        *lo = {std::min(lo->x, w.x), std::min(lo->y, w.y), std::min(lo->z, w.z)};
        *hi = {std::max(hi->x, w.x), std::max(hi->y, w.y), std::max(hi->z, w.z)};
    }
}

TEST_F(KartWallTest, AtUpToTwiceItsTopSpeedTheKartStopsAtTheFaceOfAThinWall)
{
    for (bool mesh : {false, true})
    {
        KhRigidBody* wall = Wall(mesh);
        for (float speed : {0.5f * kTopSpeed, kTopSpeed, 1.5f * kTopSpeed, 2.0f * kTopSpeed})
        {
            float deepest = -1, lowest = 1;
            int past = 0;
            // Arrival phases across one sub-step's travel.
            for (int phase = 0; phase < 40; ++phase)
            {
                KhVehicle* v = Kart(3.0f + speed * 0.02f * float(phase) / 40.0f, speed);
                ASSERT_NE(v, nullptr);
                KhRigidBody* chassis = KhVehicle_GetChassis(v);
                for (int frame = 0; frame < 40; ++frame)
                {
                    KhVehicle_SetControls(v, 0, -1, 0, 0);
                    KhWorld_Step(world, 0.04f);
                    Vector3d lo, hi;
                    Extent(chassis, &lo, &hi);
                    deepest = std::max(deepest, hi.z - kWall);
                    lowest = std::min(lowest, lo.y);
                }
                past += Position(chassis).z > kWall;
                KhVehicle_Destroy(world, &v);
            }
            EXPECT_EQ(past, 0) << speed << (mesh ? " mesh" : " hull");
            EXPECT_LT(deepest, 0.05f) << speed << (mesh ? " mesh" : " hull") << ": into the wall";
            EXPECT_GT(lowest, -0.05f) << speed << (mesh ? " mesh" : " hull") << ": into the ground";
        }
        KhRigidBody_Destroy(world, wall);
    }
}

TEST_F(KartWallTest, TheSweepPassesWhatTheKartMayNotCollideWith)
{
    // A projectile just ahead of the nose, on the kart's centre line: the
    // kart's own (an excluded pair), one of a group it does not meet, or a
    // body it hits.
    enum Rule
    {
        kExcluded,
        kGroups,
        kHits
    };
    for (Rule rule : {kExcluded, kGroups, kHits})
        for (int phase = 0; phase < 8; ++phase)
        {
            KhVehicle* v = Kart(3.0f + kTopSpeed * 0.02f * float(phase) / 8.0f, kTopSpeed);
            ASSERT_NE(v, nullptr);
            KhRigidBody* chassis = KhVehicle_GetChassis(v);
            KhRigidBody* shot = KhRigidBody_CreateSphere(world, 0.2f, 0.0f);
            const Vector3d at = {0, 0.45f, kWall - 1.0f};
            KhWorld_AddRigidBody(world, shot, &at, nullptr, nullptr);
            if (rule == kExcluded)
                KhWorld_DisableCollisionPair(world, chassis, shot);
            if (rule == kGroups)
            {
                KhRigidBody_SetCollisionGroup(chassis, 1);
                KhRigidBody_SetCollisionGroup(shot, 2);
            }
            for (int frame = 0; frame < 5; ++frame)
            {
                KhVehicle_SetControls(v, 0, -1, 0, 0);
                KhWorld_Step(world, 0.04f);
            }
            Vector3d velocity;
            KhRigidBody_GetLinearVelocity(chassis, &velocity);
            if (rule == kHits)
                EXPECT_LT(Position(chassis).z, kWall - 1.0f) << phase;
            else
            {
                EXPECT_GT(Position(chassis).z, kWall - 0.5f) << rule << " " << phase;
                EXPECT_GT(velocity.z, 0.9f * kTopSpeed) << rule << " " << phase;
            }
            KhRigidBody_Destroy(world, shot);
            KhVehicle_Destroy(world, &v);
        }
}
} // namespace
} // namespace test
