/*
 * These tests drive single particles through a set of timed steps and check both the particle's
 * own fields and the quad it adds to the shared quad batch. Step empties the batch, updates one
 * particle and hands back the first quad, so a null result means that the update drew nothing.
 * Times and sizes are chosen so that the expected values can be worked out by hand. Callbacks
 * receive one integer of user data, which carries either a counter's address or the value to
 * return.
 */
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const float kSize[2] = {1.0f, 2.0f};
const Vector3d kOrigin{0, 0, 0};

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Particle updates add their quads to the batch, so the batch is set up first and shut
        // down last.
        QuadBatch_Init();
        Particle_Init();
    }

    void TearDown() override
    {
        // This runs the death callbacks of particles still alive, so whatever their data points to
        // must still exist here.
        Particle_DestroyAll();
        Particle_Shutdown();
        QuadBatch_Shutdown();
    }

    Particle* Make(const Vector3d& velocity, float lifetime = 10.0f)
    {
        return Particle_Create(nullptr, &texture, &kOrigin, &velocity, kSize, 1.0f, 0.5f, 0.25f, 1.0f, lifetime);
    }

    // Updates one particle by dt; the quad it added, or none.
    const BatchQuad* Step(Particle* p, float dt)
    {
        // The returned pointer leads into the batch, so the next Step overwrites the quad it
        // shows.
        QuadBatch_Reset();
        Particle_Update(p, &dt);
        const QuadBatch* b = QuadBatch_Get();
        return b->count ? &b->quads[0] : nullptr;
    }

    // A null raster is enough, because these tests read queued quads and never render them.
    BatchTexture texture{2, nullptr, nullptr, 1, 1, 3};
};

TEST_F(ParticleTest, CreationNeedsATextureAndRoom)
{
    EXPECT_EQ(Particle_Create(nullptr, nullptr, &kOrigin, &kOrigin, kSize, 1, 1, 1, 1, 1), nullptr);
    Particle* p = Make(kOrigin);
    ASSERT_NE(p, nullptr);
    // Colours are cut, not rounded, to bytes: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 = 63.75
    // gives 63.
    EXPECT_EQ(p->colour[0], 255);
    EXPECT_EQ(p->colour[1], 127);
    EXPECT_EQ(p->colour[2], 63);
    EXPECT_EQ(p->flags, kParticleFade);
    EXPECT_EQ(p->normal.z, 1.0f);
    EXPECT_EQ(p->up.y, 1.0f);
    EXPECT_EQ(Particle_GetLifetime(p), 10.0f);
    // Counting starts at 1 because p already holds one place, so the loop fills the pool exactly.
    for (uint32_t i = 1; i < kParticleCapacity; ++i)
        ASSERT_NE(Make(kOrigin), nullptr);
    EXPECT_EQ(Particle_GetCount(), 1500);
    EXPECT_EQ(Make(kOrigin), nullptr);
    // After this p and the other particles are gone; only new ones may be used.
    Particle_RemoveAll();
    EXPECT_EQ(Particle_GetCount(), 0);
    EXPECT_NE(Make(kOrigin), nullptr);
}

TEST_F(ParticleTest, MotionAccelerationAndDrag)
{
    Particle* p = Make(Vector3d{2, 0, 0});
    const Vector3d gravity{1, -1, 0};
    Particle_SetAcceleration(p, &gravity);
    EXPECT_TRUE(p->flags & kParticleAccelerate);
    Step(p, 0.5f);
    Vector3d pos, previous, velocity;
    Particle_GetPosition(p, &pos);
    Particle_GetPreviousPosition(p, &previous);
    Particle_GetVelocity(p, &velocity);
    EXPECT_FLOAT_EQ(pos.x, 1.0f); // moved by the velocity before it changed
    EXPECT_FLOAT_EQ(previous.x, 0.0f);
    // 2 + 1 * 0.5 = 2.5. Had the velocity changed before the move, x would have ended at 1.25, not
    // 1.
    EXPECT_FLOAT_EQ(velocity.x, 2.5f);
    EXPECT_FLOAT_EQ(velocity.y, -0.5f);
    const Vector3d none{0, 0, 0};
    Particle_SetAcceleration(p, &none);
    EXPECT_FALSE(p->flags & kParticleAccelerate);

    struct Case
    {
        float drag;
        float dt;
        float speed;
    };
    // A drag that would turn the particle round stops it instead.
    const Case cases[] = {{0.5f, 1.0f, 5.0f}, {2.0f, 0.5f, 0.0f}, {3.0f, 0.5f, 0.0f}, {100.0f, 1.0f, 0.0f}};
    // The speed left is 10 * (1 - drag * dt), held at zero: 0.5 * 1 leaves 5, 2 * 0.5 leaves
    // exactly 0, and 3 * 0.5 would give -5.
    for (const Case& c : cases)
    {
        const Vector3d v{10, 0, 0};
        // Each case starts again from 10, and the acceleration is already off, so drag alone
        // changes the speed.
        Particle_SetVelocity(p, &v);
        Particle_SetDrag(p, c.drag);
        Step(p, c.dt);
        Particle_GetVelocity(p, &velocity);
        EXPECT_FLOAT_EQ(velocity.x, c.speed) << "drag " << c.drag;
    }
    Particle_SetDrag(p, 0.0f);
    EXPECT_FALSE(p->flags & kParticleDrag);
}

TEST_F(ParticleTest, GrowthSpinAndFrames)
{
    Particle* p = Make(kOrigin);
    Particle_SetGrowth(p, 2.0f);
    Particle_SetSpin(p, 90.0f);
    p->flags |= kParticleFrames;
    p->frameDuration = 0.3f;
    const BatchQuad* q = Step(p, 0.5f);
    EXPECT_FLOAT_EQ(p->size[0], 2.0f);
    EXPECT_FLOAT_EQ(p->size[1], 3.0f);
    EXPECT_FLOAT_EQ(p->rotation, 45.0f);
    EXPECT_EQ(p->frame, 1u); // one frame a step at most
    // The 0.5 step passes the 0.3 frame time, and the remaining 0.2 counts towards the next frame.
    EXPECT_FLOAT_EQ(p->frameClock, 0.2f);
    ASSERT_NE(q, nullptr);
    // The new width of 2 turned by the new 45 degrees spans 2 * cos 45 in x, so the quad is built
    // after growth and spin.
    EXPECT_FLOAT_EQ(q->corners[1].x - q->corners[0].x, 2.0f * 0.70710677f);

    // -10 * 0.5 would take the sizes 2 and 3 to -3 and -2; both stop at zero.
    Particle_SetGrowth(p, -10.0f);
    Step(p, 0.5f);
    EXPECT_EQ(p->size[0], 0.0f);
    EXPECT_EQ(p->size[1], 0.0f);

    Particle* q2 = Make(Vector3d{1, 0, 0});
    Particle_SetGrowth(q2, 1.0f);
    Particle_SetSpin(q2, 10.0f);
    // One advance applies four seconds at once: life 10 - 4, height 2 + 4, rotation 10 * 4.
    Particle_Advance(q2, 4.0f);
    EXPECT_FLOAT_EQ(q2->remainingLife, 6.0f);
    EXPECT_FLOAT_EQ(q2->position.x, 4.0f);
    EXPECT_FLOAT_EQ(q2->size[1], 6.0f);
    EXPECT_FLOAT_EQ(q2->rotation, 40.0f);
}

TEST_F(ParticleTest, FadesInOverTheFirstHalfOfItsLifeAndOutOverTheSecond)
{
    Particle* p = Make(kOrigin, 2.0f);
    const BatchQuad* q = Step(p, 0.0f);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Colour_GetAlpha(q->colour), 0);
    EXPECT_EQ(Colour_GetRed(q->colour), 255); // colour kept without the colour fade
    Particle_Advance(p, 1.0f);
    EXPECT_EQ(Colour_GetAlpha(Step(p, 0.0f)->colour), 255);
    Particle_SetColourFade(p, 1);
    Particle_Advance(p, 1.5f);
    q = Step(p, 0.0f);
    // 255 * 0.7071 cut to a whole number is 180, as a sine curve gives; a straight ramp would give
    // 127.
    EXPECT_EQ(Colour_GetAlpha(q->colour), 180);
    EXPECT_EQ(Colour_GetRed(q->colour), 180);
    EXPECT_EQ(p->colour[3], 255); // the stored colour never changes
    Particle_SetFadeFlags(p, 0, 1);
    EXPECT_EQ(Colour_GetAlpha(Step(p, 0.0f)->colour), 255);
    EXPECT_TRUE(p->flags & kParticleSecondFade);
}

// The data is the address of an int, which must outlive the particle.
void CountDeath(Particle*, uintptr_t data)
{
    ++*reinterpret_cast<int*>(data);
}

TEST_F(ParticleTest, ALifeEndingAtZeroDrawsOnceMoreThenDies)
{
    int deaths = 0;
    Particle* p = Make(kOrigin, 1.0f);
    Particle_SetDeathCallback(p, CountDeath, reinterpret_cast<uintptr_t>(&deaths));
    // Life goes from 1 to exactly 0, and only a value below zero ends it.
    EXPECT_NE(Step(p, 1.0f), nullptr);
    EXPECT_EQ(p->remainingLife, 0.0f);
    EXPECT_EQ(deaths, 0);
    EXPECT_NE(Step(p, 0.0f), nullptr); // drawn once more at 0
    EXPECT_EQ(Particle_GetCount(), 1);
    float dt = 0.01f;
    Particle_UpdateAll(dt);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Particle_GetCount(), 0);

    Particle* a = Make(kOrigin);
    Particle* b = Make(kOrigin);
    Particle_SetDeathCallback(a, CountDeath, reinterpret_cast<uintptr_t>(&deaths));
    Particle_SetDeathCallback(b, CountDeath, reinterpret_cast<uintptr_t>(&deaths));
    Particle_DestroyAll();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(Particle_GetCount(), 0);
}

std::vector<Vector3d> g_groundHits;

// Returns its own data, so the value given at registration decides whether the frame ends.
uintptr_t Landed(Particle*, Vector3d ground, uintptr_t result)
{
    g_groundHits.push_back(ground);
    return result;
}

uintptr_t Hold(Particle*, uintptr_t data)
{
    return data;
}

TEST_F(ParticleTest, CallbacksCanEndAFrameWithoutDrawingOrAgeing)
{
    g_groundHits.clear();
    Particle* p = Make(Vector3d{1, -4, 2});
    Particle_SetGroundCallback(p, -1.0f, Landed, 1);
    EXPECT_NE(Step(p, 0.1f), nullptr); // still above the floor
    EXPECT_EQ(Step(p, 0.5f), nullptr);
    ASSERT_EQ(g_groundHits.size(), 1u);
    // The second step moves x from 0.1 to 0.6 and y from -0.4 to -2.4. The callback gets the end
    // of the step with y put on the floor, not the point of crossing, which would be x 0.25.
    EXPECT_FLOAT_EQ(g_groundHits[0].x, 0.6f);
    EXPECT_FLOAT_EQ(g_groundHits[0].y, -1.0f);
    EXPECT_FLOAT_EQ(p->remainingLife, 9.9f);
    EXPECT_FALSE(p->flags & kParticleGroundCallback);
    EXPECT_NE(Step(p, 0.1f), nullptr); // the callback is gone
    EXPECT_EQ(g_groundHits.size(), 1u);

    Particle_SetUpdateCallback(p, Hold, 1);
    EXPECT_EQ(Step(p, 0.1f), nullptr);
    // The drawn step took life from 9.9 to 9.8; the held one took nothing.
    EXPECT_FLOAT_EQ(p->remainingLife, 9.8f);
    p->updateData = 0;
    EXPECT_NE(Step(p, 0.1f), nullptr);
    g_groundHits.clear();
}

TEST_F(ParticleTest, OrientedBatchedRelativeAndStreakParticles)
{
    Particle* p = Make(kOrigin);
    Particle_SetOrientation(p, 1, nullptr, nullptr);
    EXPECT_EQ(Step(p, 0.1f), nullptr); // oriented but not batched: not drawn
    Particle_SetBatched(p, 1);
    const BatchQuad* q = Step(p, 0.1f);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, kQuadOriented);
    for (const Vector3d& c : q->corners)
        EXPECT_FLOAT_EQ(c.y, 0.0f); // by default flat, facing up
    const Vector3d normal{0, 1, 0}, up{0, 0, -1};
    Particle_SetOrientation(p, 1, &normal, &up);
    q = Step(p, 0.1f);
    for (const Vector3d& c : q->corners)
        EXPECT_FLOAT_EQ(c.z, 0.0f); // upright, facing along the up axis

    Particle_SetOrientation(p, 0, nullptr, nullptr);
    p->flags |= kParticleStreak;
    // Batching works the other way for a streak: it is drawn only when not batched.
    EXPECT_EQ(Step(p, 0.1f), nullptr);
    Particle_SetBatched(p, 0);
    q = Step(p, 0.1f);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, kQuadBillboard);

    Node_InitPool();
    Node* node = Node_Create(Node_Create(nullptr));
    const Vector3d where{10, 20, 30};
    Node_SetPosition(node, &where);
    Particle* r = Particle_Create(node, &texture, &kOrigin, &kOrigin, kSize, 1, 1, 1, 1, 5);
    r->flags |= kParticleRelative;
    q = Step(r, 0.1f);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->filter, node);
    // The node's z of 30 is added to the particle's own 0.
    EXPECT_FLOAT_EQ(q->position.z, 30.0f);
    // The particle refers to the node, so it goes first.
    Particle_Destroy(r);
    Node_DestroyAll();
}
} // namespace
