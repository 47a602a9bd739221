// A vehicle's frame: its steps in their order for each drive state, the
// computer's horn, and the first reaction to collisions of every kind.
#include "VehicleObjectFixture.h"

#include "Game/Mode/GameMode.h"
#include "Objects/Projectile/Projectile.h"

#include <string>
#include <vector>

namespace test
{
namespace
{
// Runs whole vehicle frames and single collisions on a fixture kart, then reads back what they did
// from logs, the animation state and the vehicle's fields. The steps and hooks handed to the
// vehicle code are lambdas without captures, so they report through the variables at file level,
// which the tests reset before relying on them. A collision takes two moves: the contact or event
// is set as the current collision context, then Vehicle_Collision is called with the other object.
// The weapon tests take the longer way, launching a real rocket from altered configs and handing
// it to the same call.
std::vector<std::string> g_log;

// Builds a table whose steps do nothing but append their own name to g_log, so the log afterwards
// is the exact order in which the frame called them.
VehicleFrameSteps RecordingSteps()
{
    VehicleFrameSteps s{};
    s.placeVoices = [](GameObject*) { g_log.push_back("placeVoices"); };
    s.waypoints = [](GameObject*) { g_log.push_back("waypoints"); };
    s.speech = [](GameObject*) { g_log.push_back("speech"); };
    s.computerDriver = [](GameObject*) { g_log.push_back("computerDriver"); };
    s.applyComputerDriver = [](GameObject*) { g_log.push_back("applyComputerDriver"); };
    s.controls = [](GameObject*, float) { g_log.push_back("controls"); };
    s.computerHorn = [](GameObject*, float) { g_log.push_back("computerHorn"); };
    s.driverAnim = [](GameObject*) { g_log.push_back("driverAnim"); };
    s.rumble = [](GameObject*) { g_log.push_back("rumble"); };
    s.wheelEffects = [](GameObject*, float) { g_log.push_back("wheelEffects"); };
    s.timers = [](GameObject*) { g_log.push_back("timers"); };
    s.targeting = [](GameObject*) { g_log.push_back("targeting"); };
    s.turboShield = [](GameObject*) { g_log.push_back("turboShield"); };
    return s;
}

// One space goes between names and none in front, because the separator is left out while the text
// is still empty. An empty list gives an empty string. A whole order can then be compared at once
// and shows in full when it differs.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The start and the tail of the frame are the same in the three states and the middle alone
// differs. A finished vehicle is driven by the computer's steps as well, but without the horn.
TEST_F(VehicleObjectTest, EachDriveStateRunsItsStepsInOrder)
{
    GameObject* racer = Create(0);
    ASSERT_NE(racer, nullptr);
    const VehicleFrameSteps steps = RecordingSteps();
    Vehicles_SetSteps(&steps);
    const std::string common = "placeVoices waypoints speech";
    const std::string tail = "driverAnim rumble wheelEffects timers targeting turboShield";
    const struct
    {
        uint32_t driveState;
        std::string middle;
    } cases[] = {
        {kVehicleHuman, "controls"},
        {kVehicleComputer, "computerDriver applyComputerDriver controls computerHorn"},
        {kVehicleFinished, "computerDriver applyComputerDriver controls"},
    };
    for (const auto& c : cases)
    {
        VehicleOf(racer)->driveState = c.driveState;
        // Without this the second state would be compared with the steps of two frames.
        g_log.clear();
        Vehicle_Update(racer, nullptr, 0);
        EXPECT_EQ(Joined(g_log), common + " " + c.middle + " " + tail) << c.driveState;
    }
    g_log.clear();
}

// With an empty step table, what changes here is the frame's own work: the token count is carried
// over, the timers run down and the fall is caught.
TEST_F(VehicleObjectTest, TheFrameCountsTimersDownAndRescuesAFallBelowTheFloor)
{
    GameObject* racer = Create(1);
    ASSERT_NE(racer, nullptr);
    const VehicleFrameSteps none{};
    Vehicles_SetSteps(&none);
    Vehicle* v = VehicleOf(racer);
    v->tokenCount = 3;
    // Shorter than one 0.04 s frame, so plain subtraction would give -0.03. The cooldown has to
    // stop at exactly zero, whereas the scrape timer, at 0.02, is expected to run on below zero.
    v->impactCooldown = 0.01f;
    // Half a unit below the floor at -300. The height is written to the vehicle's record, while
    // the check further down reads the object's position, which the rescue has moved.
    v->position = {0.0f, -300.5f, 0.0f};
    v->scrapeTimer = 0.02f;
    Vehicle_Update(racer, nullptr, 0);
    EXPECT_EQ(v->previousTokenCount, 3u);
    EXPECT_EQ(v->impactCooldown, 0.0f);
    EXPECT_LT(v->scrapeTimer, 0.0f);
    Vector3d at;
    Object_GetPosition(racer, &at, nullptr, nullptr);
    EXPECT_GT(at.y, -300.0f) << "rescued in the same frame";
}

// Horn starts of a computer over ten minutes of 0.04 s frames.
uint32_t HornStarts(GameObject* racer, uint32_t animState)
{
    Vehicle* v = VehicleOf(racer);
    uint32_t starts = 0;
    // 15000 frames of 0.04 s make 600 s.
    for (int frame = 0; frame < 15000; ++frame)
    {
        // Written again before each update, so the count belongs to one state from the first frame
        // to the last.
        v->animState = animState;
        const bool before = v->hornVoice != nullptr;
        Vehicle_UpdateComputerHorn(racer, 0.04f);
        // Counts the change from no voice to a voice, so a horn that sounds over many frames is
        // one start, and a horn already sounding on entry is none.
        starts += !before && v->hornVoice ? 1 : 0;
    }
    return starts;
}

// The horn is a matter of chance, so the count is held to a wide range around the expected twenty
// instead of one number.
TEST_F(VehicleObjectTest, AComputerHonksNowAndThenButNotAsAWreck)
{
    GameObject* racer = Create(1);
    ASSERT_NE(racer, nullptr);
    ConfigEntry* config = Config_Load(kKart);
    Vehicle_ReadEngineSoundConfig(racer, config, 0, 0);
    Config_Release(config);
    // A check a second on average, one in thirty a horn: about twenty in ten minutes.
    const uint32_t starts = HornStarts(racer, kVehicleAnimNone);
    EXPECT_GE(starts, 8u);
    EXPECT_LE(starts, 40u);
    Vehicle* v = VehicleOf(racer);
    // Started by hand so that the wreck has a horn to silence. As its voice is already there on
    // the first frame, it does not count as a start and the expected number stays 0.
    Vehicle_StartHorn(racer);
    ASSERT_NE(v->hornVoice, nullptr);
    v->hornTime = 3.0f;
    EXPECT_EQ(HornStarts(racer, kVehicleAnimExplode), 0u);
    EXPECT_EQ(v->hornVoice, nullptr) << "the wreck silences a horn at once";
}

// What the race's hooks were asked in a collision.
struct HookLog
{
    uint32_t groundObjects = 0;
    // Weather types in the order the hook received them, repeats included.
    std::vector<uint32_t> weather;
};
HookLog g_hooks;
// The one object the isGround hook says yes to. While it is null the hook says no to everything, a
// null object included.
GameObject* g_ground = nullptr;

// Puts a racer in the air at height 5 with a hook that knows the ground object. The collision
// context and g_ground are global, so TearDown clears them before the base class takes its turn,
// and no later test inherits them.
class VehicleCollisionTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        g_hooks = {};
        racer = Create(0);
        ASSERT_NE(racer, nullptr);
        VehicleRaceHooks hooks{};
        hooks.isGround = [](const GameObject* o) -> uint32_t { return o && o == g_ground; };
        Vehicles_SetRaceHooks(&hooks);
        Vector3d at = {0.0f, 5.0f, 0.0f};
        Object_SetPosition(racer, &at, &g_upAxis, nullptr);
        // The object and the vehicle's record hold a position each, and both have to agree before
        // a collision is handled.
        VehicleOf(racer)->position = at;
    }

    void TearDown() override
    {
        ObjectCollision_SetContextForTests(nullptr);
        g_ground = nullptr;
        VehicleObjectTest::TearDown();
    }

    // A contact under the vehicle, the normal pointing up into it.
    static void Contact(float impactSpeed) { SetContact({0.0f, 4.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, impactSpeed); }

    // A collision without contact data: the kind and the code are set and the rest of the context
    // stays zero.
    static void Event(uint32_t kind, uint32_t code)
    {
        ObjectCollisionContext c{};
        c.kind = kind;
        c.eventCode = code;
        ObjectCollision_SetContextForTests(&c);
    }

    GameObject* racer = nullptr;
};

// A plain body the vehicle touches, not a vehicle.
GameObject* Box(Pool* pool, KhWorld* world)
{
    const Vector3d half = {1.0f, 1.0f, 1.0f};
    KhRigidBody* body = KhRigidBody_CreateBox(world, &half, 10.0f);
    ObjectDef def{};
    def.body = body;
    def.active = 1;
    // Without a body no object is made, and the null result stops the caller at its own assertion.
    return body ? Object_Create(pool, &def) : nullptr;
}

// The cases close in on the limits from both sides: large gives way to small between 35.6 and
// 35.5, small to a landing between 20.5 and 20.0, and a landing to nothing between 5.5 and 5.0.
TEST_F(VehicleCollisionTest, ImpactSpeedsChooseTheAnimation)
{
    GameObject* wall = Box(pool, world);
    ASSERT_NE(wall, nullptr);
    // Falling (not rising), the contact under the wheels.
    const Vector3d falling = {0.0f, -3.0f, 0.0f};
    const struct
    {
        float speed;
        uint32_t state;
    } cases[] = {{35.6f, kVehicleAnimFallLarge}, {35.5f, kVehicleAnimFallSmall}, {20.5f, kVehicleAnimFallSmall},
                 {20.0f, kVehicleAnimLand},      {10.0f, kVehicleAnimLand},      {5.5f, kVehicleAnimLand},
                 {5.0f, kVehicleAnimNone}};
    for (const auto& c : cases)
    {
        // A playing state yields only to a higher priority. The table runs from hard to soft, so a
        // state left from the pass before could hide the softer one.
        Vehicle_ClearAnimState(racer);
        KhRigidBody_SetLinearVelocity(racer->body, &falling);
        Contact(c.speed);
        Vehicle_Collision(racer, wall, 0);
        EXPECT_EQ(Vehicle_GetAnimState(racer), c.state) << c.speed;
    }
    // Rising, only a knock from below above 10 plays.
    const Vector3d rising = {0.0f, 3.0f, 0.0f};
    for (const auto& c : {std::pair{10.5f, kVehicleAnimHit}, std::pair{10.0f, kVehicleAnimNone}})
    {
        Vehicle_ClearAnimState(racer);
        KhRigidBody_SetLinearVelocity(racer->body, &rising);
        Contact(c.first);
        Vehicle_Collision(racer, wall, 0);
        EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(c.second)) << c.first;
    }
}

// The level's weather message: the index from its data rounded, only the seven types.
TEST_F(VehicleCollisionTest, AWeatherChangeOutsideTheSevenTypesDoesNothing)
{
    // Static, so that the hook below can read it without a capture.
    static float s_index;
    VehicleRaceHooks hooks{};
    // Plays the part of the level's object: it fills in the message with the weather hash, the
    // index and a transition of 2.5, and returns 1 to say there is one.
    hooks.hitModeObjectHit = [](GameObject*, float, uint32_t, uint32_t, VehicleHitMessage* message) -> uint32_t {
        message->groupHash = Vehicles_GetMessageHash(kVehicleMessageWeatherChange);
        message->values[0] = s_index;
        message->values[1] = 2.5f;
        return 1;
    };
    hooks.setWeather = [](uint32_t type, float transition) {
        EXPECT_EQ(transition, 2.5f);
        g_hooks.weather.push_back(type);
    };
    Vehicles_SetRaceHooks(&hooks);
    GameObject* barrier = Box(pool, world);
    ASSERT_NE(barrier, nullptr);
    // Rounding decides what passes. -0.4 becomes 0 and 6.4 becomes 6, both valid, while -0.6
    // becomes -1 and 6.6 becomes 7, both outside 0 to 6. Five of the ten values therefore reach
    // the hook: 0, 0, 3, 6 and 6.
    for (const float index : {-1.0f, -0.6f, -0.4f, 0.0f, 3.0f, 6.0f, 6.4f, 6.6f, 7.0f, 1000.0f})
    {
        s_index = index;
        Event(2, 1);
        Vehicle_Collision(racer, barrier, 0);
    }
    EXPECT_EQ(g_hooks.weather, (std::vector<uint32_t>{0, 0, 3, 6, 6}));
}

TEST_F(VehicleCollisionTest, NothingOrABodilessObjectIsNoCollision)
{
    // A speed from the hardest band, so an untouched animation state and full damage show that the
    // call ended early, not that the knock was too soft.
    Contact(40.0f);
    Vehicle_Collision(racer, nullptr, 0);
    ObjectDef def{};
    GameObject* ghost = Object_Create(pool, &def);
    ASSERT_NE(ghost, nullptr);
    Vehicle_Collision(racer, ghost, 0);
    EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimNone));
    EXPECT_EQ(VehicleOf(racer)->damage, 100.0f);
}

// Kinds 2 and 3 count with code 0, the start of an overlap. Code 1 of kind 2 does not count, nor
// does an ordinary contact, kind 1, with the same object.
TEST_F(VehicleCollisionTest, AGroundPhantomCountsOnItsOverlapStartAndThenRescues)
{
    g_ground = Box(pool, world);
    ASSERT_NE(g_ground, nullptr);
    Vehicle* v = VehicleOf(racer);
    const struct
    {
        uint32_t kind, code;
        float counted;
    } cases[] = {{2, 0, 1.0f}, {2, 1, 0.0f}, {3, 0, 1.0f}, {1, 0, 0.0f}};
    for (const auto& c : cases)
    {
        // Reset for each case, so the expected value is what this one event added and not a
        // running sum.
        v->groundOverlapCount = 0.0f;
        if (c.kind == 1)
            Contact(1.0f);
        else
            Event(c.kind, c.code);
        Vehicle_Collision(racer, g_ground, 0);
        EXPECT_EQ(v->groundOverlapCount, c.counted) << c.kind << " " << c.code;
    }
    // The next control pass rescues and clears the count.
    v->groundOverlapCount = 1.0f;
    // Marks the rescue: the held item is gone only if the rescue ran, which the cleared count
    // alone would not prove.
    v->heldItem = 2;
    Vehicle_CheckStuck(racer);
    EXPECT_EQ(v->groundOverlapCount, 0.0f);
    EXPECT_EQ(v->heldItem, 0u) << "rescued";
}
} // namespace
} // namespace test

namespace test
{
namespace
{
// The sample weapons, their rocket lowering the meter by 30, ready at once and plentiful.
class VehicleWeaponTest : public ProjectileFixture<VehicleObjectTest>
{
protected:
    // The altered configs have to be written before StartProjectiles, so the base setup is called
    // directly and the projectiles are started last.
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        for (const char* name : {"projectileDefs", "Rocket", "Bomb", "Seeker", "Drone", "SampleSet"})
        {
            std::string source = KartSource(std::string("Configs/Projectiles/") + name + ".cfg");
            // Only the set is changed; the other files are written as they were read. With -30 a
            // rocket takes 30 from the meter, and no delay and 99 rounds let the cases fire one
            // after another.
            if (name == std::string("SampleSet"))
                source = Replaced(Replaced(Replaced(source, "FPVal0 = 25", "FPVal0 = -30"), "FiringDelay = 1.0",
                                           "FiringDelay = 0"),
                                  "defaultAmmo = 2", "defaultAmmo = 99");
            WriteConfigFile((std::string("Configs\\Projectiles\\") + name + ".cfg").c_str(), source);
        }
        StartProjectiles();
    }

    // A rocket of the firer touching the target, as a collision event.
    void Hit(GameObject* target, GameObject* by)
    {
        // A failed assertion in this helper leaves the helper alone; the loop that called it goes
        // on to its own checks.
        GameObject* rocket = Projectile_Prepare(Entry("Front", "Rocket"), by, set);
        ASSERT_NE(rocket, nullptr);
        // Far from the karts, so the flight itself touches nothing and the collision is the one
        // reported by hand below.
        const Vector3d from = {50, 50, 50}, direction = {0, 0, 1};
        ASSERT_EQ(Projectile_Launch(rocket, &from, &direction, &g_upAxis, by, by->body), 1);
        ASSERT_NE(rocket->body, nullptr);
        Projectiles_Update(0.3f); // past the time it ignores collisions
        ObjectCollisionContext c{};
        c.kind = 2;
        c.eventCode = 1;
        ObjectCollision_SetContextForTests(&c);
        Vehicle_Collision(target, rocket, 0);
        ObjectCollision_SetContextForTests(nullptr);
        // Removes the rocket, so that it does not fly on into the next case.
        Projectile_Deactivate(rocket, by);
    }
};

TEST_F(VehicleWeaponTest, DamageMessagesScoreTheirFirer)
{
    GameObject* target = Create(1);
    GameObject* firer = Create(1);
    ASSERT_TRUE(target && firer);
    Vehicle* t = VehicleOf(target);
    Vehicle* f = VehicleOf(firer);
    const int32_t hit = GameData_GetWeaponHitScore(), fatal = GameData_GetWeaponFatalHitScore();
    // With 30 taken per rocket, 100 becomes 70, and 20 would become -10, which is stored as
    // kVehicleWrecked and adds the fatal score. A firer that has finished still gets the score but
    // no tallies. With explosions off, a wreck at -5 simply sinks to -35 and counts as a plain
    // hit.
    const struct
    {
        const char* what;
        float damage;
        int32_t lives;
        bool ownRocket, firerFinished, explosions;
        float damageAfter;
        uint32_t hits, fatals;
        int32_t score;
    } cases[] = {
        {"a hit", 100, 1, false, false, true, 70, 1, 0, hit},
        {"a fatal hit", 20, 1, false, false, true, kVehicleWrecked, 1, 1, hit + fatal},
        {"its own rocket", 100, 1, true, false, true, 70, 0, 0, 0},
        {"a racer out of lives", 100, 0, false, false, true, 100, 0, 0, 0},
        {"from a finished firer", 20, 1, false, true, true, kVehicleWrecked, 0, 0, hit + fatal},
        {"on a wreck left standing", -5, 1, false, false, false, -35, 1, 0, hit},
    };
    for (const auto& c : cases)
    {
        SetRule("UseExplosion = TRUE", c.explosions ? "UseExplosion = TRUE" : "UseExplosion = FALSE");
        Vehicle_ClearAnimState(target);
        t->damage = c.damage;
        // The target was created first, so its record is the first one.
        racers[0].lives = c.lives;
        f->driveState = c.firerFinished ? kVehicleFinished : kVehicleComputer;
        // Tallies and score add up over hits, so they start from zero in each case.
        for (uint32_t i = 0; i < kVehicleTallies; ++i)
            Vehicle_SetTally(firer, i, 0, 1);
        f->score = 0.0f;
        Hit(target, c.ownRocket ? target : firer);
        EXPECT_EQ(t->damage, c.damageAfter) << c.what;
        // Tally 3 holds the hits and tally 1 the fatal ones.
        EXPECT_EQ(Vehicle_GetTally(firer, 3), c.hits) << c.what;
        EXPECT_EQ(Vehicle_GetTally(firer, 1), c.fatals) << c.what;
        EXPECT_EQ(Vehicle_GetScore(firer), c.score) << c.what;
    }
}
} // namespace
} // namespace test
