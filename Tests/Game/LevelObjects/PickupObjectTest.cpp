// Pickups on the sample definitions: who sees them, the spin and bob, the
// first vehicle's collection and the respawn, the random weapon box, the
// gather counts, the ammunition refill, and the money a hit throws out.
#include "LevelObjectsFixture.h"

#include "Game/Effects/Effects.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/Vehicle/VehicleInternal.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace test
{
namespace
{
constexpr const char* kWeaponBox = "Configs\\Objects\\pickup.cfg"; // kind -1, respawn 5
constexpr const char* kMoney = "Configs\\Objects\\dollar2.cfg";    // kind 1, amount 5
constexpr const char* kStar = "Configs\\Objects\\star.cfg";

class PickupObjectTest : public LevelObjectsTest
{
protected:
    void SetUp() override
    {
        LevelObjectsTest::SetUp();
        GameMode_Set(GAME_MODE_SINGLE_RACE);
    }

    void TearDown() override
    {
        PickupObject_SetAmmunitionFn(nullptr);
        LevelObjectsTest::TearDown();
    }

    GameObject* Kart(uint32_t slot) { return Player_GetVehicle(Players_Get(slot)); }

    // Every racer at the race place given, and the objects made during the
    // race in the fixture's pool.
    void SetRaceLinks(int32_t place)
    {
        static int32_t s_place;
        static Pool* s_spawned;
        s_place = place;
        s_spawned = pool;
        RaceLinks links = *RaceLinks_Get();
        links.playerPlace = [](const Player*) { return s_place; };
        links.spawnedObjects = [] { return s_spawned; };
        RaceLinks_Set(&links);
    }

    static bool Hidden(const GameObject* object) { return (object->node->flags & kNodeHidden) != 0; }

    static Vector3d Position(GameObject* object)
    {
        Vector3d p;
        Object_GetPosition(object, &p, nullptr, nullptr);
        return p;
    }
};

// The nearest human counts; computers never do; the default clipping
// distance is 10000 (stored squared).
TEST_F(PickupObjectTest, AnAvailablePickupHidesFartherThanTheClippingDistanceFromEveryHuman)
{
    ASSERT_EQ(CreateRacers(3, 2), 3u);
    GameObject* box = Make(kWeaponBox, {0, 1, 0});
    ASSERT_NE(box, nullptr);
    const struct
    {
        float human0, human1, computer;
        bool shown;
    } cases[] = {
        {9990, 20000, 0, true},  {10010, 20000, 0, false}, {20000, 9990, 0, true},
        {20000, 10010, 0, false}, {30000, 30000, 0, false}, {0, 15000, 5, true},
    };
    for (const auto& c : cases)
    {
        Place(Kart(0), {c.human0, 0, 0});
        Place(Kart(1), {0, 0, c.human1});
        Place(Kart(2), {c.computer, 0, 0});
        Game_SetFrameTime(0.04f);
        PickupObject_UpdateVisual(box);
        EXPECT_EQ(!Hidden(box), c.shown) << c.human0 << " " << c.human1;
    }
}

// The bob is a hop under gravity: the frames overshoot the smooth curve by
// up to a few frames' rise, so the peak is checked within that.
TEST_F(PickupObjectTest, ASpinningPickupRisesAbout168AndIsDownInAbout067Seconds)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    for (const float dt : {0.005f, 0.01f, 0.02f, 0.04f})
    {
        SCOPED_TRACE(dt);
        GameObject* box = Make(kWeaponBox, {3, 1, 4});
        ASSERT_NE(box, nullptr);
        float peak = 0, t = 0, previous = 0;
        std::vector<float> launches; // frames where a fall turns into a rise
        bool falling = false;
        while (t < 2.5f)
        {
            Frame(dt);
            t += dt;
            const float h = Height(box) - 1.0f;
            ASSERT_GE(h, -10.5f * dt); // a frame may end just below the base
            peak = std::max(peak, h);
            if (falling && h > previous)
                launches.push_back(t);
            falling = h < previous;
            previous = h;
            const Vector3d p = Position(box);
            ASSERT_NEAR(p.x, 3, 1e-3f);
            ASSERT_NEAR(p.z, 4, 1e-3f);
        }
        EXPECT_GT(peak, 1.66f);
        EXPECT_LT(peak, 1.68f + 6.0f * dt);
        ASSERT_GE(launches.size(), 2u);
        for (size_t i = 1; i < launches.size(); ++i)
            EXPECT_NEAR(launches[i] - launches[i - 1], 0.672f, 2.0f * dt + 1e-3f);
        Object_Destroy(box);
    }
}

// The first vehicle takes it; a second one in the same frame gets nothing;
// it is back in the first frame after its five seconds, at every frame length.
TEST_F(PickupObjectTest, TheFirstVehicleTakesItAndItIsBackInTheFirstFrameAfterItsRespawnTime)
{
    ASSERT_EQ(CreateRacers(2, 2), 2u);
    for (const float dt : {0.04f, 0.03f, 0.017f})
    {
        SCOPED_TRACE(dt);
        GameObject* box = Make(kMoney, {0, 1, 0});
        ASSERT_NE(box, nullptr);
        Vehicle_SetMoney(Kart(0), 0);
        Vehicle_SetMoney(Kart(1), 0);
        Touch(box, Kart(0), 2, 0);
        Touch(box, Kart(1), 2, 0);
        EXPECT_EQ(Vehicle_GetMoney(Kart(0)), 5u);
        EXPECT_EQ(Vehicle_GetMoney(Kart(1)), 0u);
        EXPECT_EQ(PickupObject_GetState(box), kPickupHidden);
        EXPECT_TRUE(Hidden(box));
        // Leaving it (code 1) and touching it hidden take nothing more.
        Touch(box, Kart(1), 2, 1);
        Touch(box, Kart(1), 1);
        EXPECT_EQ(Vehicle_GetMoney(Kart(1)), 0u);
        double t = 0;
        while (PickupObject_GetState(box) == kPickupHidden && t < 20)
        {
            Frame(dt);
            t += dt;
        }
        EXPECT_GT(t, 10.0 - 1e-4);
        EXPECT_LT(t, 10.0 + dt + 1e-4);
        EXPECT_FALSE(Hidden(box));
        EXPECT_NEAR(Height(box), 1.0f, 0.3f) << "back where it stood";
        Object_Destroy(box);
    }
}

// A weapon box's kind, drawn many times for a kart at the place among the racers.
std::set<uint32_t> DrawnKinds(GameObject* box, GameObject* kart)
{
    std::set<uint32_t> kinds;
    for (int draw = 0; draw < 200; ++draw)
    {
        Vehicle_SetHeldItem(kart, 0);
        PickupObject_Respawn(box);
        ObjectCollisionContext c{};
        c.kind = 2;
        ObjectCollision_SetContextForTests(&c);
        PickupObject_Collision(box, kart, 0);
        ObjectCollision_SetContextForTests(nullptr);
        kinds.insert(Vehicle_GetHeldItem(kart));
    }
    return kinds;
}

// The last of eight always gets its second draw, a turbo or a repair; a
// place at (or past) the racer count has no second draw to divide by.
TEST_F(PickupObjectTest, AWeaponBoxForTheLastOfEightIsAlwaysATurboOrARepair)
{
    ASSERT_EQ(CreateRacers(8, 1), 8u);
    GameObject* box = Make(kWeaponBox, {0, 1, 0});
    ASSERT_NE(box, nullptr);
    const struct
    {
        int32_t place;
        std::set<uint32_t> kinds;
    } cases[] = {{7, {3, 4}}, {0, {3, 4, 5}}, {8, {3, 4, 5}}, {9, {3, 4, 5}}};
    for (const auto& c : cases)
    {
        SetRaceLinks(c.place);
        EXPECT_EQ(DrawnKinds(box, Kart(3)), c.kinds) << c.place;
    }
    // A kart that holds an item gets that item's kind again.
    Vehicle_SetHeldItem(Kart(3), 5);
    PickupObject_Respawn(box);
    Touch(box, Kart(3), 2, 0);
    EXPECT_EQ(Vehicle_GetHeldItem(Kart(3)), 5u);
}

TEST_F(PickupObjectTest, GatherItemsAreCountedWhenTheyAreMade)
{
    Game_SetGatherRequired(0);
    for (uint32_t i = 0; i < 3; ++i)
        Game_SetGatherOptional(i, 0);
    for (const char* item : {"GatherItem", "GatherItem", "GatherBonus1", "GatherBonus2", "GatherBonus3",
                             "GatherBonus3", "dollar2"})
        ASSERT_NE(Make((std::string("Configs\\Objects\\") + item + ".cfg").c_str(), {0, 1, 0}), nullptr) << item;
    EXPECT_EQ(Game_GetGatherRequired(), 2u);
    EXPECT_EQ(Game_GetGatherOptional(0), 1u);
    EXPECT_EQ(Game_GetGatherOptional(1), 1u);
    EXPECT_EQ(Game_GetGatherOptional(2), 2u);
}

// A slot that takes the box as its ammunition fills up to its maximum, and
// the box gives nothing else.
TEST_F(PickupObjectTest, AnAmmunitionBoxFillsTheSlotThatNamesItUpToItsMaximum)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    static uint32_t ammunition;
    ammunition = 25;
    PickupObject_SetAmmunitionFn([](GameObject*, const GameObject* pickup, uint32_t amount) -> uint32_t {
        if (std::string(pickup->name) != "AmmoBox")
            return 0;
        ammunition = std::min(ammunition + amount, 30u);
        return 1;
    });
    GameObject* ammo = Make("Configs\\Objects\\AmmoBox.cfg", {0, 1, 0});
    GameObject* money = Make(kMoney, {5, 1, 0});
    ASSERT_NE(ammo, nullptr);
    Touch(ammo, Kart(0), 2, 0);
    EXPECT_EQ(ammunition, 30u);
    EXPECT_EQ(Vehicle_GetHeldItem(Kart(0)), 0u);
    EXPECT_EQ(PickupObject_GetState(ammo), kPickupHidden);
    Touch(money, Kart(0), 2, 0);
    EXPECT_EQ(Vehicle_GetMoney(Kart(0)), 5u);
}

// Money 3 and a drop of 5 on Circuit01: three stars leave at 120 degrees,
// land on the road, stand there and can be collected.
TEST_F(PickupObjectTest, AHitThrowsItsMoneyOutAsStarsThatLandAndCanBeTaken)
{
    ASSERT_EQ(CreateRacers(2, 2), 2u);
    LoadLevel(kCircuit01);
    SetRaceLinks(0);
    ASSERT_NE(ObjectDef_FindCached(Effects_GetStarEquivalent()), nullptr);
    GameObject* hit = Kart(0);
    Vector3d grid = Position(hit);
    Vehicle_SampleState(hit);
    const std::vector<GameObject*> before = LevelObjects();
    Vehicle_SetMoney(hit, 3);
    EXPECT_EQ(Vehicle_DropPickups(hit, 5), 1u);
    EXPECT_EQ(Vehicle_GetMoney(hit), 0u);
    EXPECT_EQ(Vehicle_DropPickups(hit, 5), 0u) << "no money left";
    std::vector<GameObject*> stars;
    for (GameObject* object : LevelObjects())
        if (std::find(before.begin(), before.end(), object) == before.end())
            stars.push_back(object);
    ASSERT_EQ(stars.size(), 3u);
    const Vector3d* forward = Vehicle_GetForward(hit);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(PickupObject_GetState(stars[i]), kPickupDropped);
        const Vector3d at = Position(stars[i]);
        Vector3d out;
        Vec3_Sub(&out, &at, &grid);
        out.y = 0;
        const float angle = std::atan2(forward->x * out.z - forward->z * out.x, forward->x * out.x + forward->z * out.z);
        EXPECT_NEAR(std::fabs(angle), i == 0 ? 0.0f : 2.0944f, 0.05f) << i;
        EXPECT_NEAR(Vec3_Length(&out), 5.0f, 0.1f);
    }
    for (int frame = 0; frame < 100; ++frame)
        Frame(0.04f);
    for (GameObject* star : stars)
    {
        EXPECT_EQ(PickupObject_GetState(star), kPickupAvailable);
        EXPECT_TRUE(std::isfinite(Height(star)));
    }
    Vehicle_SetMoney(Kart(1), 0);
    Touch(stars[1], Kart(1), 2, 0);
    EXPECT_EQ(Vehicle_GetMoney(Kart(1)), 1u);
}
} // namespace
} // namespace test
