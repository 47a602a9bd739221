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
std::vector<std::string> g_log;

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

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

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
        g_log.clear();
        Vehicle_Update(racer, nullptr, 0);
        EXPECT_EQ(Joined(g_log), common + " " + c.middle + " " + tail) << c.driveState;
    }
    g_log.clear();
}

TEST_F(VehicleObjectTest, TheFrameCountsTimersDownAndRescuesAFallBelowTheFloor)
{
    GameObject* racer = Create(1);
    ASSERT_NE(racer, nullptr);
    const VehicleFrameSteps none{};
    Vehicles_SetSteps(&none);
    Vehicle* v = VehicleOf(racer);
    v->tokenCount = 3;
    v->impactCooldown = 0.01f;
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
    for (int frame = 0; frame < 15000; ++frame)
    {
        v->animState = animState;
        const bool before = v->hornVoice != nullptr;
        Vehicle_UpdateComputerHorn(racer, 0.04f);
        starts += !before && v->hornVoice ? 1 : 0;
    }
    return starts;
}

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
    std::vector<uint32_t> weather;
};
HookLog g_hooks;
GameObject* g_ground = nullptr;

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
        VehicleOf(racer)->position = at;
    }

    void TearDown() override
    {
        ObjectCollision_SetContextForTests(nullptr);
        g_ground = nullptr;
        VehicleObjectTest::TearDown();
    }

    // A contact of kind 1 under the vehicle, the normal pointing up into it.
    static void Contact(float impactSpeed, Vector3d normal = {0.0f, 1.0f, 0.0f})
    {
        ObjectCollisionContext c{};
        c.kind = 1;
        c.point = {0.0f, 4.0f, 0.0f};
        c.normal = normal;
        c.impactSpeed = impactSpeed;
        ObjectCollision_SetContextForTests(&c);
    }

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
    return body ? Object_Create(pool, &def) : nullptr;
}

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

TEST_F(VehicleCollisionTest, NothingOrABodilessObjectIsNoCollision)
{
    Contact(40.0f);
    Vehicle_Collision(racer, nullptr, 0);
    ObjectDef def{};
    GameObject* ghost = Object_Create(pool, &def);
    ASSERT_NE(ghost, nullptr);
    Vehicle_Collision(racer, ghost, 0);
    EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimNone));
    EXPECT_EQ(VehicleOf(racer)->damage, 100.0f);
}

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
    v->heldItem = 2;
    Vehicle_CheckStuck(racer);
    EXPECT_EQ(v->groundOverlapCount, 0.0f);
    EXPECT_EQ(v->heldItem, 0u) << "rescued";
}
} // namespace
} // namespace test
