// The computer driver in the battle and gather modes, posed by hand: the
// hunt's target dropped after its focus time, the human chance, the gather
// search ahead, beside and all round, the gather corrections skipped with
// the nose up, the weapon choice by range and bearing, and the turbo chance.
#include "RaceFixture.h"

#include "Engine/Base/Pool.h"
#include "Game/Mode/GameMode.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Core/NamedCallbacks.h"

#include <vector>

namespace test
{
namespace
{
// Each test poses racers and items by hand, calls one of the computer driver's functions directly
// and checks the state it leaves. The fixture gives the driver a pool of its own as the level's
// objects and installs combat hooks that read an object's gameTag and count turbos. The pool and
// the counter are globals so that these captureless lambdas can reach them. This tag is the one
// that the gather tests expect the driver to look for.
constexpr uint32_t kItemTag = 6;
Pool* g_items = nullptr;
uint32_t g_turbos = 0;

class AiBattleTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        g_items = Objects_CreatePool();
        g_turbos = 0;
        // Works on a copy of the current links and replaces only levelObjects, so the others stay
        // as they were.
        RaceLinks links = *RaceLinks_Get();
        links.levelObjects = [] { return g_items; };
        RaceLinks_Set(&links);
        Ai_SetCombatHooks([](const GameObject* object) { return object->gameTag; },
                          [](GameObject*, uint32_t) { ++g_turbos; });
    }

    // The hooks and the game mode outlive a single test, so they are put back here before the base
    // fixture clears up its own part.
    void TearDown() override
    {
        Ai_SetCombatHooks(nullptr, nullptr);
        Objects_EmptyPool(g_items);
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        RaceTest::TearDown();
    }

    // A gather item (kind 6 unless said) at the point.
    static GameObject* Item(Vector3d at, uint32_t kind = kItemTag)
    {
        ObjectDef def{};
        def.gameTag = kind;
        GameObject* item = Object_Create(g_items, &def);
        Node_SetPosition(item->node, &at);
        Node_SyncWorld(item->node);
        return item;
    }
};

TEST_F(AiBattleTest, AHuntedTargetIsDroppedAfterItsFocusTimeAndAnotherDrawn)
{
    GameMode_Set(GAME_MODE_BATTLE);
    GameObject* hunter = AddRacer();
    std::vector<GameObject*> rivals;
    for (int i = 0; i < 3; ++i)
        rivals.push_back(AddRacer());
    Pose(hunter, {0, 0, 0}, 0, 0);
    // The rivals stand side by side at x -10, 0 and 10, all at z 20.
    for (int i = 0; i < 3; ++i)
        Pose(rivals[i], {static_cast<float>(i * 10 - 10), 0, 20}, 0, 0);
    AiState* s = Ai(hunter);
    VehicleOf(hunter)->attackFocusDuration = 4.0f;
    VehicleOf(hunter)->attackNearestLimit = 1.0f;
    const float focus = Vehicle_GetAttackFocusDuration(hunter);
    Ai_UpdateBattle(s);
    GameObject* first = Ai_GetTargetObject(s);
    ASSERT_NE(first, nullptr);
    // Starts at 1 because the update that drew the target already counted as a frame. The cap of
    // 1000 ends the loop if the focus time stops growing.
    int frames = 1;
    while (Ai_GetFocusTime(s) < focus && frames < 1000)
    {
        Ai_UpdateBattle(s);
        EXPECT_EQ(Ai_GetTargetObject(s), first) << "held while focused";
        ++frames;
    }
    // Each update adds one kFrame, so the frames counted must match the focus time to within about
    // one frame.
    EXPECT_NEAR(frames * kFrame, focus, kFrame * 1.01f);
    Ai_UpdateBattle(s);
    EXPECT_FLOAT_EQ(Ai_GetFocusTime(s), kFrame) << "dropped, a new one drawn and held from now";
    EXPECT_NE(Ai_GetTargetObject(s), nullptr);
    EXPECT_NE(Ai_GetTargetObject(s), hunter);
}

TEST_F(AiBattleTest, WithTheHumanChanceAtOneTheDriverAlwaysHuntsAValidHuman)
{
    GameMode_Set(GAME_MODE_BATTLE);
    GameObject* human = AddRacer(0);
    GameObject* hunter = AddRacer();
    GameObject* other = AddRacer();
    Game_SetHumanPlayerCount(1);
    // The human is ten times as far away as the other racer, so distance alone would not pick the
    // human.
    Pose(human, {0, 0, 50}, 0, 0);
    Pose(hunter, {0, 0, 0}, 0, 0);
    Pose(other, {0, 0, 5}, 0, 0);
    VehicleOf(hunter)->attackHumanChance = 1.0f;
    VehicleOf(hunter)->attackNearestLimit = 1.0f;
    AiState* s = Ai(hunter);
    for (int i = 0; i < 200; ++i)
    {
        // Clearing the target forces a new draw in each round; otherwise the driver could simply
        // hold the last one.
        Ai_SetTargetObject(s, nullptr);
        Ai_UpdateBattle(s);
        ASSERT_EQ(Ai_GetTargetObject(s), human) << i;
    }
    // With the chance at 1 the driver does not fall back on the other racer, who is still in
    // reach: the target stays empty and the target point is the origin.
    VehicleOf(human)->animState = kVehicleAnimExplode;
    Ai_SetTargetObject(s, nullptr);
    Ai_UpdateBattle(s);
    EXPECT_EQ(Ai_GetTargetObject(s), nullptr) << "a wrecked human is not hunted";
    ExpectNear(*Ai_GetTargetPoint(s), {0, 0, 0}, 0.0f);
    Game_SetHumanPlayerCount(0);
    Ai_UpdateBattle(s);
    EXPECT_EQ(Ai_GetTargetObject(s), nullptr) << "no humans: no draw by zero";
}

TEST_F(AiBattleTest, TheGatherSearchLooksAheadThenBesideThenAllRound)
{
    GameMode_Set(GAME_MODE_GATHER);
    GameObject* driver = AddRacer();
    Pose(driver, {0, 0, 0}, 0, 0);
    AiState* s = Ai(driver);
    struct Case
    {
        std::vector<Vector3d> items;
        int expected; // the item found, -1 none
    };
    // The driver is at the origin with positive z ahead, and expected is an index into the case's
    // own list. The point {30, 0, 1} is almost straight to the side, so it counts as beside, not
    // ahead.
    const Case cases[] = {
        {{{0, 0, -5}}, 0},                     // behind only: the third search
        {{{0, 0, -5}, {30, 0, 1}}, 1},         // beside beats behind
        {{{0, 0, -5}, {30, 0, 1}, {3, 0, 60}}, 2}, // ahead beats both
        {{{5, 0, 40}, {0, 0, 30}}, 1},         // the nearer of two ahead
        {{}, -1},
    };
    for (const Case& c : cases)
    {
        // Removes the items of the case before, which could otherwise be found in this one.
        Objects_EmptyPool(g_items);
        std::vector<GameObject*> items;
        for (const Vector3d& at : c.items)
            items.push_back(Item(at));
        // At distance 2 and straight ahead, this is nearer than any listed item, so it would win
        // every case if the tag were ignored. In the last case it is the only object, and nothing
        // may be found.
        Item({0, 0, 2}, 7); // not a gather item
        Ai_SetTargetObject(s, nullptr);
        Ai_UpdateGather(s);
        EXPECT_EQ(Ai_GetTargetObject(s), c.expected < 0 ? nullptr : items[c.expected]) << c.items.size();
    }
}

TEST_F(AiBattleTest, ANoseSteeplyUpSkipsTheGatherCorrections)
{
    GameMode_Set(GAME_MODE_GATHER);
    GameObject* driver = AddRacer();
    AiState* s = Ai(driver);
    GameObject* item = Item({0, 0, -30});
    for (const float noseUp : {0.0f, 0.6f})
    {
        Pose(driver, {0, 0, 0}, 0, 15.0f);
        // Overrides the direction after posing and keeps it at unit length: with 0.6 up, z is
        // sqrt(1 - 0.36) = 0.8.
        VehicleOf(driver)->forward = {0.0f, noseUp, std::sqrt(1.0f - noseUp * noseUp)};
        Ai_SetTargetObject(s, item);
        // No search runs here, so the target point is filled in by hand to match the item.
        s->target = {0, 0, -30};
        Ai_DriveToTarget(s);
        // The 0.5 only tells the two runs, 0 and 0.6, apart.
        if (noseUp > 0.5f)
        {
            EXPECT_EQ(Ai_GetTargetObject(s), item) << "kept";
        }
        else
        {
            EXPECT_EQ(Ai_GetTargetObject(s), nullptr) << "an item behind is given up";
        }
    }
}

TEST_F(AiBattleTest, WeaponsAreChosenOnlyForRivalsNearAheadOrBehind)
{
    GameObject* driver = AddRacer();
    GameObject* rival = AddRacer();
    Vehicle* v = VehicleOf(driver);
    v->weaponCount = 3;
    for (uint32_t i = 0; i < 3; ++i)
        v->weapons[i].fire = [](GameObject*) {};
    struct Case
    {
        Vector3d at;
        bool chosen;
    };
    // The range ends between 199, which is accepted, and 200, which is not. Straight behind counts
    // as well as straight ahead.
    const Case cases[] = {
        {{0, 0, 50}, true}, {{0, 0, 199}, true}, {{0, 0, 200}, false}, {{0, 0, 500}, false},
        {{50, 0, 0}, false}, {{40, 0, 40}, false}, // beside and at 45 degrees
        {{0, 0, -50}, true},
    };
    Pose(driver, {0, 0, 0}, 0, 0);
    for (const Case& c : cases)
    {
        Pose(rival, c.at, 0, 0);
        bool chosen = false;
        // A single call need not choose a weapon even when the rival is well placed, so a good
        // place has to succeed once within 4000 tries and a bad one has to fail them all.
        for (int i = 0; i < 4000 && !chosen; ++i)
        {
            // Slot 7 lies outside the three weapons, so any other value afterwards shows that a
            // choice was made.
            Vehicle_SetCurrentWeapon(driver, 7);
            // All three slots start above 0, so the check below can see that the chosen one was
            // reset.
            v->weapons[0].fireTime = v->weapons[1].fireTime = v->weapons[2].fireTime = 5.0f;
            Ai_TryFireWeapon(Ai(driver));
            chosen = Vehicle_GetCurrentWeapon(driver) != 7;
            if (chosen)
            {
                EXPECT_EQ(Vehicle_GetCurrentWeaponSlot(driver)->fireTime, 0.0f) << "its delay cleared";
            }
        }
        EXPECT_EQ(chosen, c.chosen) << c.at.x << ", " << c.at.z;
    }
}

TEST_F(AiBattleTest, TheTurboIsTakenOnceInAHundredFrames)
{
    GameObject* driver = AddRacer();
    for (int i = 0; i < 20000; ++i)
        Ai_TryTurbo(Ai(driver));
    // One chance in 100 over 20000 frames gives 200 on average with a standard deviation of about
    // 14, so both bounds lie more than four deviations away.
    EXPECT_GT(g_turbos, 140u);
    EXPECT_LT(g_turbos, 260u);
}
} // namespace
} // namespace test
