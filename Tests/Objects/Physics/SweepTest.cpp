// Fast bodies against thin walls: swept with their shapes, they stop at the
// face whatever the phase they arrive in.
#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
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

// A fixed wall 200 m long along z, its face at x = face looking back at
// the origin: a hull half a metre thick, or a single sheet of triangles.
KhRigidBody* SideWall(KhWorld* world, bool sheet, float face, float z)
{
    KhRigidBody* wall;
    if (sheet)
    {
        std::vector<Vector3d> points = {{0, -1.5f, -100}, {0, -1.5f, 100}, {0, 1.5f, -100}, {0, 1.5f, 100}};
        std::vector<uint32_t> triangles = {0, 1, 2, 1, 3, 2};
        KhModelLayer layer = {points.data(), 4, triangles.data(), 2};
        wall = KhRigidBody_CreateFromMesh(world, &layer, 0.0f, 0, 1, 1, 1);
    }
    else
    {
        const Vector3d half = {0.25f, 1.5f, 100.0f};
        wall = KhRigidBody_CreateBox(world, &half, 0.0f);
    }
    const Vector3d centre = {sheet ? face : face + 0.25f, 0, z};
    KhWorld_AddRigidBody(world, wall, &centre, nullptr, nullptr);
    KhRigidBody_SetFriction(wall, 0.0f);
    return wall;
}

TEST_F(PhysicsTest, ABodyPressedIntoAWallAtAnAngleSlidesAlongItAtItsSpeed)
{
    // In free space a box meets a long wall at 20 m/s and an angle, near the
    // wall's end or far along it and from several distances, and is pushed
    // against it. Once it touches, each frame it travels along the wall as
    // far as the lesser of its speeds along it at the frame's ends says.
    const Vector3d still = {0, 0, 0};
    KhWorld_SetGravity(world, &still);
    const float speed = 20.0f, frame = 0.04f, face = 4.0f;
    const Vector3d half = {0.6f, 0.3f, 0.9f}, push = {2000.0f, 0, 0};
    int frames = 0, touching = 0, stuck = 0;
    std::string first;
    for (bool sheet : {false, true})
        for (float along : {0.0f, 60.0f, 1000.0f})
            for (float degrees : {10.0f, 15.0f, 20.0f, 30.0f, 45.0f})
                for (int phase = 0; phase < 8; ++phase)
                {
                    KhRigidBody* wall = SideWall(world, sheet, face, along + 97.0f);
                    const Vector3d at = {face - half.x - 0.05f * float(phase), 0, along};
                    KhRigidBody* box = KhRigidBody_CreateBox(world, &half, 100.0f);
                    KhWorld_AddRigidBody(world, box, &at, nullptr, nullptr);
                    KhRigidBody_SetFriction(box, 0.0f);
                    const float a = degrees * kPi / 180.0f;
                    const Vector3d v = {speed * std::sin(a), 0, speed * std::cos(a)};
                    KhRigidBody_SetLinearVelocity(box, &v);
                    bool arrived = false;
                    for (int f = 0; f < 10; ++f)
                    {
                        const Vector3d p = Position(box);
                        const bool touches = p.x + half.x > face - 0.02f;
                        Vector3d before, after;
                        KhRigidBody_GetLinearVelocity(box, &before);
                        KhRigidBody_AddForce(box, &push);
                        KhWorld_Step(world, frame);
                        KhRigidBody_GetLinearVelocity(box, &after);
                        if (!arrived)
                        {
                            arrived = touches;
                            continue;
                        }
                        ++frames;
                        touching += touches;
                        // Held still for one sub-step of the two, it would make half the way.
                        const float due = std::min(before.z, after.z) * frame;
                        if (Position(box).z - p.z < 0.75f * due && stuck++ == 0)
                            first = std::string(sheet ? "sheet" : "hull") + " at " + std::to_string(along) + ", " +
                                    std::to_string(degrees) + " degrees, phase " + std::to_string(phase) +
                                    ", frame " + std::to_string(f);
                    }
                    KhRigidBody_Destroy(world, box);
                    KhRigidBody_Destroy(world, wall);
                }
    EXPECT_EQ(stuck, 0) << "first " << first;
    EXPECT_GT(touching, frames * 3 / 4);
}
} // namespace
