// Debris on the karts' sample templates: thrown from a wreck, flying with
// their spreads, knocking, and removing themselves at rest or at 25 s.
#include "LevelObjectsFixture.h"

#include "Game/LevelObjects/Debris.h"
#include "Game/Vehicle/VehicleInternal.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
// The two definitions cover both ways of giving the launch speeds: the panel states its own, and
// the wheel's zeros select the defaults of 8, 1 and 8.
constexpr const char* kPanel = "Configs\\Objects\\DebrisPanel.cfg"; // Vector3dVal0 6, 12, 6
constexpr const char* kWheel = "Configs\\Objects\\DebrisWheel.cfg"; // Vector3dVal0 0, 0, 0

class DebrisTest : public LevelObjectsTest
{
protected:
    GameObject* Throw(GameObject* templ, Vector3d at, Vector3d spin = {0, 0, 0})
    {
        const Vector3d forward = {0, 1, 0}, up = {0, 0, 1};
        return Debris_SpawnFromVehicle(templ, &at, &forward, &up, &spin);
    }

    static Vector3d Velocity(GameObject* part)
    {
        Vector3d v;
        KhRigidBody_GetLinearVelocity(part->body, &v);
        return v;
    }

    // A removed part's place in the pool can be taken by another object, so the pointer is checked
    // together with the serial noted while the part was alive.
    bool Alive(GameObject* part, uint32_t serial) const { return Object_IsAlive(part, serial) != 0; }
};

TEST_F(DebrisTest, EachKartKeepsItsThreeTemplatesOutOfTheWorld)
{
    ASSERT_EQ(CreateRacers(2, 1), 2u);
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        const Vehicle* v = VehicleOf(Player_GetVehicle(Players_Get(slot)));
        for (uint32_t i = 0; i < 3; ++i)
        {
            // A kart fills the first three entries with templates and leaves the fourth null.
            GameObject* templ = v->debrisObjects[i];
            ASSERT_NE(templ, nullptr) << i;
            EXPECT_TRUE(Debris_IsDebris(templ));
            EXPECT_EQ(Debris_GetState(templ), kDebrisTemplate);
            // A node without a parent hangs in no scene, which keeps the template out of the
            // picture while parts are made from it.
            EXPECT_EQ(Node_GetParent(templ->node), nullptr);
        }
        EXPECT_EQ(v->debrisObjects[3], nullptr);
    }
}

// Vector3dVal0 (0, 0, 0): straight up at 1.0, spread up to 8 each way;
// given values are taken as they are.
TEST_F(DebrisTest, APartFliesWithItsTemplatesSpreadAndSpin)
{
    const struct
    {
        const char* definition;
        Vector3d spread; // across, up, along
    } cases[] = {{kWheel, {8, 1, 8}}, {kPanel, {6, 12, 6}}};
    for (const auto& c : cases)
    {
        GameObject* templ = Make(c.definition, {0, 0, 0});
        ASSERT_NE(templ, nullptr);
        float widest[2] = {0, 0};
        // 200 throws make the lower bounds below reliable. If the speeds are spread evenly, the
        // chance that none passes 90% of the range is 0.9 to the power of 200, less than one in a
        // billion.
        for (int i = 0; i < 200; ++i)
        {
            GameObject* part = Throw(templ, {0, 50, 0}, {0, 3, 0});
            ASSERT_NE(part, nullptr);
            const Vector3d v = Velocity(part);
            // The upward speed is exact, with no spread, while the two sideways speeds are
            // anywhere within their limits. The velocity is read before a physics step, so gravity
            // has not changed it yet.
            EXPECT_FLOAT_EQ(v.y, c.spread.y);
            ASSERT_LE(std::fabs(v.x), c.spread.x);
            ASSERT_LE(std::fabs(v.z), c.spread.z);
            widest[0] = std::max(widest[0], std::fabs(v.x));
            widest[1] = std::max(widest[1], std::fabs(v.z));
            Vector3d spin;
            KhRigidBody_GetAngularVelocity(part->body, &spin);
            EXPECT_FLOAT_EQ(spin.y, 3.0f);
            EXPECT_EQ(Debris_GetState(part), kDebrisFlying);
            // The parts are destroyed as the loop goes, so 400 throws do not pile up in the pool.
            Object_Destroy(part);
        }
        EXPECT_GT(widest[0], 0.9f * c.spread.x) << c.definition;
        EXPECT_GT(widest[1], 0.9f * c.spread.z) << c.definition;
    }
    EXPECT_EQ(Throw(nullptr, {0, 0, 0}), nullptr);
}

// One that lands and comes to rest is gone within two frames of resting;
// one that keeps moving (falling with nothing under it) goes at 25 s.
TEST_F(DebrisTest, APartGoesOnceItRestsOrAfterTwentyFiveSeconds)
{
    Ground();
    GameObject* templ = Make(kPanel, {0, 0, 0}); // a plate: it lies still once down
    ASSERT_NE(templ, nullptr);
    GameObject* resting = Throw(templ, {0, 1, 0});
    // At x 5000 the part has no ground below it and keeps falling, so its age is what removes it.
    GameObject* falling = Throw(templ, {5000, 1, 0});
    ASSERT_NE(resting, nullptr);
    ASSERT_NE(falling, nullptr);
    // The serials are copied now because the parts may be gone by the time they are compared.
    const uint32_t restingSerial = resting->serial, fallingSerial = falling->serial;
    float t = 0, restedAt = -1, restingGoneAt = -1, fallingGoneAt = -1;
    while (t < 30.0f)
    {
        // Alive comes first so that the body of a removed part is not read. Rest is noted before
        // the frame runs, so removal in that frame or the next is seen 0.04 or 0.08 s later.
        if (Alive(resting, restingSerial) && restedAt < 0 && !KhRigidBody_IsActive(resting->body))
            restedAt = t;
        Frame(0.04f);
        t += 0.04f;
        if (restingGoneAt < 0 && !Alive(resting, restingSerial))
            restingGoneAt = t;
        if (fallingGoneAt < 0 && !Alive(falling, fallingSerial))
            fallingGoneAt = t;
    }
    ASSERT_GT(restedAt, 0.0f);
    EXPECT_LT(restedAt, 25.0f);
    EXPECT_LE(restingGoneAt - restedAt, 0.08f + 1e-3f);
    // The age passes 25 s at the frame that ends at 25.04 s, the 626th. The tolerance takes up the
    // rounding of adding 0.04 that many times.
    EXPECT_NEAR(fallingGoneAt, 25.04f, 0.05f);
    EXPECT_TRUE(Alive(templ, templ->serial)) << "the template stays";
}

TEST_F(DebrisTest, AKnockIsHeardFromFive)
{
    GameObject* templ = Make(kPanel, {0, 0, 0});
    GameObject* part = Throw(templ, {0, 20, 0});
    ASSERT_NE(part, nullptr);
    // The heard column is a running total, not a count per knock. 4.9 is too slow and 5.0 adds
    // one; the overlap event (kind 2) adds none even at 9; 12 adds the second; the template stays
    // silent at 12.
    const struct
    {
        GameObject* object;
        uint32_t kind;
        float speed;
        size_t heard;
    } knocks[] = {{part, 1, 4.9f, 0}, {part, 1, 5.0f, 1}, {part, 2, 9.0f, 1}, {part, 1, 12.0f, 2},
                  {templ, 1, 12.0f, 2}};
    for (const auto& k : knocks)
    {
        Touch(k.object, templ, k.kind, 0, k.speed);
        EXPECT_EQ(Plays("debris").size(), k.heard) << k.speed;
    }
}

// A wrecked kart throws its templates' parts through the race's hook.
TEST_F(DebrisTest, AWreckThrowsItsPartsThroughTheRacesHook)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    VehicleRaceHooks hooks{};
    LevelObjects_FillRaceHooks(&hooks);
    Vehicles_SetRaceHooks(&hooks);
    GameObject* kart = Player_GetVehicle(Players_Get(0));
    Pool* kartPool = kart->pool;
    // Counts the parts in flight in the kart's own pool. The templates do not count, as their
    // state is a different one.
    auto flying = [kartPool] {
        const std::vector<GameObject*> objects = PoolObjects(kartPool);
        return std::count_if(objects.begin(), objects.end(),
                             [](GameObject* o) { return Debris_GetState(o) == kDebrisFlying; });
    };
    for (int i = 1; i <= 5; ++i)
    {
        Vehicle_ThrowDebris(kart);
        // One call throws one part until the three templates are used up: the counts run 1, 2, 3,
        // 3, 3.
        EXPECT_EQ(flying(), std::min(i, 3));
    }
    // The hooks are shared by the vehicles of later tests, so they are taken out again here.
    Vehicles_SetRaceHooks(nullptr);
}
} // namespace
} // namespace test
