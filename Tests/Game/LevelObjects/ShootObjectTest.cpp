// Shoot objects on the sample target (health 30, threshold 20, hit end
// 0.5 s, a broken stump) and on variants of it.
#include "LevelObjectsFixture.h"

#include "Game/LevelObjects/ShootObject.h"
#include "Scene/Anim/Scene.h"

namespace test
{
namespace
{
constexpr const char* kTarget = "Configs\\Objects\\ShootTarget.cfg";
constexpr uint32_t kMissileTag = 78;

class ShootObjectTest : public LevelObjectsTest
{
protected:
    void SetUp() override
    {
        LevelObjectsTest::SetUp();
        kart = Racer();
        ASSERT_NE(kart, nullptr);
        ShootObjectMissileHooks hooks{};
        hooks.isMissile = [](const GameObject* o) -> uint32_t { return o->gameTag == kMissileTag; };
        hooks.damage = [](const GameObject*) { return 12.0f; };
        hooks.finish = [](GameObject* o) { o->gameTag = 0; };
        ShootObject_SetMissileHooks(&hooks);
    }

    void TearDown() override
    {
        ShootObject_SetMissileHooks(nullptr);
        LevelObjectsTest::TearDown();
    }

    // A variant of the sample target with one text replaced.
    GameObject* Variant(const std::string& from, const std::string& to)
    {
        WriteConfigFile("Configs\\Objects\\TargetVariant.cfg", Replaced(KartSource("Configs/Objects/ShootTarget.cfg"),
                                                                          from, to));
        return Make("Configs\\Objects\\TargetVariant.cfg", {10, 0, 0});
    }

    // Frames until the target is broken; the seconds taken, or -1 past 10 s.
    float RunUntilBroken(GameObject* target, float dt, std::vector<uint32_t>* states = nullptr)
    {
        for (float t = 0; t < 10.0f; t += dt)
        {
            Frame(dt);
            if (states && (states->empty() || states->back() != ShootObject_GetState(target)))
                states->push_back(ShootObject_GetState(target));
            if (ShootObject_GetState(target) == kShootBroken)
                return t + dt;
        }
        return -1.0f;
    }

    GameObject* kart = nullptr;
};

// A vehicle's touch (an overlap event) takes all its health: the hit part
// plays to 0.5 s, the break to the scene's end, and the stump replaces the
// target's body; a restart builds it again, at every frame length.
TEST_F(ShootObjectTest, AVehiclesTouchBreaksItAndARestartRebuildsIt)
{
    GameObject* target = Make(kTarget, {10, 0, 0});
    ASSERT_NE(target, nullptr);
    KhRigidBody* solid = target->body;
    ASSERT_NE(solid, nullptr);
    EXPECT_FALSE(KhRigidBody_IsPhantom(solid)) << "with a broken model it stands solid";
    for (const float dt : {0.04f, 0.03f, 0.017f})
    {
        SCOPED_TRACE(dt);
        Touch(target, kart, 2, 0);
        EXPECT_EQ(ShootObject_GetHealth(target), 0.0f);
        std::vector<uint32_t> states;
        const float took = RunUntilBroken(target, dt, &states);
        EXPECT_EQ(states, (std::vector<uint32_t>{kShootHit, kShootBreaking, kShootBroken}));
        // A frame each to start the hit and to start the break.
        EXPECT_NEAR(took, Scene_GetLength(target->scene) + 2 * dt, 1.5f * dt);
        EXPECT_NE(target->body, solid);
        ASSERT_NE(target->body, nullptr);

        ShootObject_Reset(target);
        EXPECT_EQ(ShootObject_GetState(target), kShootIntact);
        EXPECT_EQ(ShootObject_GetHealth(target), 30.0f);
        EXPECT_EQ(target->body, solid);
        EXPECT_FLOAT_EQ(Scene_GetTime(target->scene), 0.0f);
        for (int frame = 0; frame < 50; ++frame)
            Frame(dt);
        EXPECT_EQ(ShootObject_GetState(target), kShootIntact);
    }
}

// Contacts: a vehicle above 20 takes 10 (exactly 20 nothing), a missile its
// damage, and a missile passing through ends and takes everything.
TEST_F(ShootObjectTest, ContactsWearItDownAndOnlyFromHittingObjects)
{
    GameObject* target = Make(kTarget, {10, 0, 0});
    GameObject* missile = BoxObject(world, pool, {0, 5, 0}, 0.3f, 1.0f);
    GameObject* crate = Make("Configs\\Levels\\Circuit01\\Crate.cfg", {0, 8, 0});
    ASSERT_NE(target, nullptr);
    missile->gameTag = kMissileTag;
    const struct
    {
        GameObject* other;
        uint32_t hits; // the definition's hit flag
        float speed;
        float health;
    } contacts[] = {
        {kart, 1, 20.0f, 30.0f}, {kart, 1, 20.01f, 20.0f}, {crate, 1, 50.0f, 20.0f},
        {missile, 0, 0.0f, 20.0f}, {missile, 1, 0.0f, 8.0f},
    };
    for (const auto& c : contacts)
    {
        c.other->definitionWord = c.hits ? kObjectDefinitionHits : 0;
        Touch(target, c.other, 1, 0, c.speed);
        EXPECT_FLOAT_EQ(ShootObject_GetHealth(target), c.health) << c.speed;
    }
    ShootObject_Reset(target);
    Touch(target, missile, 2, 0);
    EXPECT_EQ(ShootObject_GetHealth(target), 0.0f);
    EXPECT_EQ(missile->gameTag, 0u) << "the missile is finished";
    // Leaving (code 1) does nothing.
    ShootObject_Reset(target);
    Touch(target, kart, 2, 1);
    EXPECT_EQ(ShootObject_GetHealth(target), 30.0f);
}

TEST_F(ShootObjectTest, AThresholdBelowItsHealthWithoutDamageNeverAnimates)
{
    GameObject* target = Make(kTarget, {10, 0, 0});
    ASSERT_NE(target, nullptr);
    for (int frame = 0; frame < 200; ++frame)
        Frame(0.04f);
    EXPECT_EQ(ShootObject_GetState(target), kShootIntact);
    EXPECT_FLOAT_EQ(Scene_GetTime(target->scene), 0.0f);
    // Worn down to its threshold, the hit part plays and waits at its end.
    kart->definitionWord = kObjectDefinitionHits;
    Touch(target, kart, 1, 0, 30.0f);
    for (int frame = 0; frame < 100; ++frame)
        Frame(0.04f);
    EXPECT_EQ(ShootObject_GetState(target), kShootHit);
    EXPECT_NEAR(Scene_GetTime(target->scene), 0.5f, 1e-4f);
}

TEST_F(ShootObjectTest, WithoutABrokenModelItIsAPhantomAndKeepsNoBodyOnceBroken)
{
    GameObject* target = Variant("        StringVal0 = Objects\\Levels\\TargetStump.lwo\n", "");
    ASSERT_NE(target, nullptr);
    KhRigidBody* solid = target->body;
    EXPECT_TRUE(KhRigidBody_IsPhantom(solid));
    Touch(target, kart, 2, 0);
    EXPECT_GT(RunUntilBroken(target, 0.04f), 0.0f);
    EXPECT_EQ(target->body, nullptr);
    ShootObject_Reset(target);
    EXPECT_EQ(target->body, solid);
    EXPECT_TRUE(KhRigidBody_IsPhantom(solid));
}

// A hit end time past the scene's 1.5 s: the wait ends at the scene's end.
TEST_F(ShootObjectTest, AHitEndTimePastTheSceneStillBreaks)
{
    GameObject* target = Variant("FPVal2 = 0.5", "FPVal2 = 4");
    ASSERT_NE(target, nullptr);
    Touch(target, kart, 2, 0);
    EXPECT_GT(RunUntilBroken(target, 0.04f), 0.0f);
}
} // namespace
} // namespace test
