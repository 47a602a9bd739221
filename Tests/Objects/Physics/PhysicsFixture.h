// A world of its own for each test, with helpers for floors and boxes.
#pragma once

#include "Kits/Physics/Havok.h"
#include "Objects/Physics/Physics.h"

#include <gtest/gtest.h>

#include <vector>

namespace test
{
inline const Vector3d kUnitHalf = {0.5f, 0.5f, 0.5f};

// A flat grid of cells × cells squares (two triangles each) at height y.
struct GridModel
{
    std::vector<Vector3d> points;
    std::vector<uint32_t> triangles;
    KhModelLayer layer;

    GridModel(int cells, float halfSize, float y)
    {
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
                points.push_back({-halfSize + 2 * halfSize * i / cells, y, -halfSize + 2 * halfSize * j / cells});
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
            {
                uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
                // Wound so the faces look up.
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        layer = {points.data(), uint32_t(points.size()), triangles.data(), uint32_t(triangles.size() / 3)};
    }
};

// A trough of two slopes meeting at the bottom along z, 4 m wide and 1 m deep.
struct TroughModel
{
    Vector3d points[6] = {{-2, 1, -2}, {-2, 1, 2}, {0, 0, -2}, {0, 0, 2}, {2, 1, -2}, {2, 1, 2}};
    uint32_t triangles[12] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    KhModelLayer layer = {points, 6, triangles, 4};
};
inline const TroughModel kTrough{};

// Where a ball of 0.25 m dropped 3 m above the origin, off by x, rests after 3 s.
inline float DropBall(KhWorld* world, float x)
{
    KhRigidBody* ball = KhRigidBody_CreateSphere(world, 0.25f, 1.0f);
    const Vector3d above = {x, 3, 0};
    KhWorld_AddRigidBody(world, ball, &above, nullptr, nullptr);
    for (int i = 0; i < 75; ++i)
        KhWorld_Step(world, 0.04f);
    Vector3d p;
    KhRigidBody_GetPosition(ball, &p);
    return p.y;
}

class PhysicsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        KhPhysics_Init();
        world = KhWorld_Create(worldSizes);
    }

    void TearDown() override { KhPhysics_Shutdown(); }

    KhRigidBody* Floor(float y = 0.0f)
    {
        GridModel grid(8, 20.0f, y);
        KhRigidBody* floor = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, floor, &origin, nullptr, nullptr);
        return floor;
    }

    KhRigidBody* Box(Vector3d at, float half = 0.5f, float mass = 1.0f)
    {
        const Vector3d size = {half, half, half};
        KhRigidBody* box = KhRigidBody_CreateBox(world, &size, mass);
        KhWorld_AddRigidBody(world, box, &at, nullptr, nullptr);
        return box;
    }

    void Run(float seconds, float frame = 0.04f)
    {
        for (float t = 0; t < seconds; t += frame)
            KhWorld_Step(world, frame);
    }

    static Vector3d Position(const KhRigidBody* body)
    {
        Vector3d p;
        KhRigidBody_GetPosition(body, &p);
        return p;
    }

    uint32_t worldSizes[kKhSizeCount] = {64, 64, 64, 4}; // a fixture may set larger ones
    KhWorld* world = nullptr;
};

inline void ExpectNear(const Vector3d& v, const Vector3d& expected, float tolerance)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}
} // namespace test
