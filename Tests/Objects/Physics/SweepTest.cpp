// Fast bodies against thin walls: swept with their shapes, they stop at the
// face whatever the phase they arrive in.
#include "PhysicsFixture.h"

#include <algorithm>
#include <vector>

namespace
{
using test::PhysicsTest;

constexpr float kFace = 10.0f;

// A fixed wall from the face at kFace onwards: a hull box of the thickness,
// or a single sheet of triangles at the face.
KhRigidBody* Wall(KhWorld* world, float thickness)
{
    KhRigidBody* wall;
    Vector3d centre = {0, 0, kFace + thickness / 2};
    if (thickness > 0)
    {
        const Vector3d half = {5, 5, thickness / 2};
        wall = KhRigidBody_CreateBox(world, &half, 0.0f);
    }
    else
    {
        std::vector<Vector3d> points = {{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}, {5, 5, 0}};
        std::vector<uint32_t> triangles = {0, 1, 2, 1, 3, 2};
        KhModelLayer layer = {points.data(), 4, triangles.data(), 2};
        wall = KhRigidBody_CreateFromMesh(world, &layer, 0.0f, 0, 1, 1, 1);
    }
    KhWorld_AddRigidBody(world, wall, &centre, nullptr, nullptr);
    return wall;
}

TEST_F(PhysicsTest, AProjectileAtAHundredMetresASecondStopsAtAThinWall)
{
    const float speed = 100.0f, radius = 0.1f;
    for (float thickness : {0.1f, 0.5f, 0.0f})
    {
        KhRigidBody* wall = Wall(world, thickness);
        int through = 0;
        for (int phase = 0; phase < 40; ++phase)
        {
            KhRigidBody* shot = KhRigidBody_CreateSphere(world, radius, 1.0f);
            const Vector3d start = {0, 1, kFace - 5.0f - speed * 0.02f * float(phase) / 40.0f};
            KhWorld_AddRigidBody(world, shot, &start, nullptr, nullptr);
            const Vector3d v = {0, 0, speed};
            KhRigidBody_SetLinearVelocity(shot, &v);
            float farthest = 0;
            for (int frame = 0; frame < 10; ++frame)
            {
                KhWorld_Step(world, 0.04f);
                farthest = std::max(farthest, Position(shot).z + radius);
            }
            through += farthest > kFace + 0.05f;
            KhRigidBody_Destroy(world, shot);
        }
        EXPECT_EQ(through, 0) << thickness;
        KhRigidBody_Destroy(world, wall);
    }
}

TEST_F(PhysicsTest, AFastBodySlidingAlongAFloorOrAWallKeepsItsSpeed)
{
    // Boxes sliding without friction at 30 m/s, farther than their half size
    // a sub-step: on the floor, and pressed along a wall as well.
    Floor();
    KhRigidBody* wall = Wall(world, 0.5f);
    const struct
    {
        Vector3d at, v;
    } cases[] = {
        {{-10, 0.5f, 0}, {30, 0, 0}},
        {{-4, 0.5f, kFace - 0.5f}, {30, 0, 0.1f}},
    };
    for (const auto& c : cases)
    {
        KhRigidBody* box = Box(c.at);
        KhRigidBody_SetFriction(box, 0.0f);
        KhRigidBody_SetFriction(wall, 0.0f);
        KhRigidBody_SetLinearVelocity(box, &c.v);
        Run(0.2f);
        Vector3d v;
        KhRigidBody_GetLinearVelocity(box, &v);
        EXPECT_NEAR(v.x, 30.0f, 0.5f) << c.at.z;
        KhRigidBody_Destroy(world, box);
    }
}
} // namespace
