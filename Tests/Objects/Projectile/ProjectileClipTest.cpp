// Projectiles with an animation set: the sample rocket's firing clip, which
// launches a drone from its muzzle, its flight clip and its ending clips,
// from the compiled game data.
#include "../ObjectsFixture.h"

#include "Objects/Projectile/Projectile.h"

#include <cstring>

namespace
{
// Fires the rocket and reads its state from outside through the current clip's name, the hit
// message, the body's group word and the firer. A null firer means that the projectile is parked.
class ProjectileClipTest : public test::ProjectileFixture<test::GameDataTest>
{
  protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        StartProjectiles();
        Projectiles_Update(1.0f); // past the firing delays
    }

    GameObject* FireRocket() { return Fire(Entry("Front", "Rocket")); }

    // An object without a set, or without a current clip, gives an empty string, so tests can
    // compare names without checking for null first.
    static std::string Clip(const GameObject* object)
    {
        const char* name = object->animSet ? AnimSet_GetCurrentClipName(object->animSet) : nullptr;
        return name ? name : "";
    }

    static bool Pinned(const GameObject* object)
    {
        return !KhRigidBody_IsMovable(object->body);
    }
};

// While "fired" plays, the rocket has a hit message of 0 and a group word that is not its own.
// Both change to their flying values when the clip gives way to "inAir", and the drone launched by
// the clip is parked at the same time.
TEST_F(ProjectileClipTest, TheFiringClipIgnoresHitsAndLaunchesADroneThatFollowsItsMuzzle)
{
    GameObject* rocket = FireRocket();
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(rocket->animSet, nullptr);
    EXPECT_EQ(AnimSet_GetUserData(rocket->animSet), reinterpret_cast<uintptr_t>(rocket));
    EXPECT_EQ(Clip(rocket), "fired");
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(rocket->body), 0x80000000u);
    GameObject* drone = Entry("Special", "Drone")->def->objects[0];
    EXPECT_EQ(Projectile_GetFirer(drone), nullptr);

    Fly(0.12f); // the muzzle's event has started
    EXPECT_EQ(Projectile_GetHitMessage(rocket), 0u); // still firing
    ASSERT_EQ(Projectile_GetFirer(drone), firer);
    Vector3d muzzle, at;
    Node* muzzleNode = Scene_FindNodeIndexed(AnimSet_GetCurrentScene(rocket->animSet), "Muzzle", 0);
    ASSERT_NE(muzzleNode, nullptr);
    Fly(0.02f);
    Node_GetWorldPosition(muzzleNode, &muzzle);
    KhRigidBody_GetPosition(drone->body, &at);
    // At 40 a second the rocket covers 0.8 in a frame of 0.02 s, so a drone one frame behind the
    // muzzle is still within 1.
    EXPECT_NEAR(at.z, muzzle.z, 1.0f); // within a frame's flight of the muzzle
    EXPECT_GT(at.z, 0.5f);

    Fly(0.12f); // the firing clip has ended
    EXPECT_EQ(Clip(rocket), "inAir");
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(rocket->body), rocket->collisionGroup);
    EXPECT_EQ(Projectile_GetHitMessage(rocket), KeyHash("Damage"));
    EXPECT_EQ(Projectile_GetFirer(drone), nullptr); // its clip is over: called back
    EXPECT_EQ(Projectile_GetFirer(rocket), firer);
}

TEST_F(ProjectileClipTest, AHitPlaysTheHitClipPinnedThenParks)
{
    // At 40 a second the box is reached after about 0.3 s, when the firing clip has ended.
    test::BoxObject(world, pool, {0, 0, 12}, 1.0f, 0.0f);
    GameObject* rocket = FireRocket();
    ASSERT_NE(rocket, nullptr);
    float t = 0;
    // Polls in steps of 0.02 s, and the limit of 1 s ends the loop if the clip never starts.
    while (Clip(rocket) != "hittarget" && t < 1.0f)
    {
        Fly(0.02f);
        t += 0.02f;
    }
    ASSERT_EQ(Clip(rocket), "hittarget");
    EXPECT_GT(t, 0.2f); // not while firing
    EXPECT_TRUE(Pinned(rocket));
    EXPECT_EQ(Projectile_GetFirer(rocket), firer);
    Fly(0.04f);
    EXPECT_EQ(Projectile_GetHitMessage(rocket), 0u); // ending: hits are ignored
    Projectile_Explode(rocket, firer); // already ending: nothing changes
    EXPECT_EQ(Clip(rocket), "hittarget");
    Fly(0.5f);
    EXPECT_EQ(Projectile_GetFirer(rocket), nullptr);
    EXPECT_EQ(Node_GetParent(rocket->node), nullptr);
}

TEST_F(ProjectileClipTest, AnExpiredRocketPlaysItsExpireClipThenParks)
{
    GameObject* rocket = FireRocket();
    ASSERT_NE(rocket, nullptr);
    // The rocket expires after 3 s, so the checks stand on either side of it, at 2.9 and 3.1.
    Fly(2.9f);
    EXPECT_EQ(Clip(rocket), "inAir");
    Fly(0.2f);
    EXPECT_EQ(Clip(rocket), "expire");
    EXPECT_TRUE(Pinned(rocket));
    EXPECT_EQ(Projectile_GetHitMessage(rocket), 0u);
    EXPECT_EQ(Projectile_GetFirer(rocket), firer);
    // Expiring does not park the rocket at once: it keeps its firer until the clip has run out.
    Fly(0.6f);
    EXPECT_EQ(Projectile_GetFirer(rocket), nullptr);
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(rocket->body), 0x80000000u);
}

// With no set there is no ending clip to wait for. The bomb still has its firer at 3.9 s and has
// lost it at 4.1 s, with no pinned stage in between.
TEST_F(ProjectileClipTest, ABombWithoutASetStillParksAtOnceWhenItExpires)
{
    GameObject* bomb = Projectile_Prepare(Entry("Back", "Bomb"), firer, set);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->animSet, nullptr);
    const Vector3d from = {0, 50, 0}, direction = {0, 0, 1};
    ASSERT_TRUE(Projectile_Launch(bomb, &from, &direction, &g_upAxis, firer, nullptr));
    Fly(3.9f);
    EXPECT_EQ(Projectile_GetFirer(bomb), firer);
    Fly(0.2f);
    EXPECT_EQ(Projectile_GetFirer(bomb), nullptr);
}
} // namespace
