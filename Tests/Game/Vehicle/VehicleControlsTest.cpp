// The driving controls: the actions of a human (forced as a frame's button
// values) or of the computer driver become steer, throttle, brake, reverse
// and handbrake; the rescue on demand, the jukebox, the water brakes, the
// stuck clock and what the wreck, the falls and the penalty take away.
#include "VehicleObjectFixture.h"

#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Ai/Ai.h"

#include <vector>

namespace test
{
namespace
{
// Drives one human racer, and in one test a computer one, by writing button values and vehicle
// state directly and calling a single step of the controls, with no race running. Each table row
// sets the fields its step depends on, since steer, throttle and clocks carry over from call to
// call. Some results are seen indirectly: a rescue by the held item being cleared, a jukebox step
// by the number its hook appends to this vector.
std::vector<int32_t> g_jukebox;

class VehicleControlsTest : public VehicleObjectTest
{
protected:
    // The base fixture comes first, because Create needs the world it sets up. The racer made with
    // 0 is a human's; the computer's is made with 1.
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        g_jukebox.clear();
        racer = Create(0);
        ASSERT_NE(racer, nullptr);
        v = VehicleOf(racer);
        VehicleRaceHooks hooks{};
        // The lambda captures nothing and writes to the file's vector, which is why that is
        // cleared before every test.
        hooks.jukeboxStep = [](int32_t step) { g_jukebox.push_back(step); };
        Vehicles_SetRaceHooks(&hooks);
    }

    void TearDown() override
    {
        // The track direction is not part of the racer: the steering test ends on a reversed
        // track, which would mirror later tests.
        RaceSetup_SetTrackDirection(0);
        VehicleObjectTest::TearDown();
    }

    // This frame's buttons: every action released but those given.
    void Press(std::initializer_list<std::pair<uint32_t, float>> held)
    {
        // Goes through all the actions first, so nothing held by an earlier Press carries over
        // into this frame.
        for (uint32_t a = 0; a < kVehicleActionCount; ++a)
            ForceAction(v, a, 0.0f);
        for (const auto& [action, value] : held)
            ForceAction(v, action, value);
    }

    GameObject* racer = nullptr;
    Vehicle* v = nullptr;
};

// Left is positive and right negative, and a button counts only above 0.1. With a rate of 5 a
// second, 0.04 s moves the steer by 0.2. A cutoff speed blends that with the full value: at speed
// 10 of 20 it is half way from 1.0 to 0.2, so 0.6, and at speed 0 it is 1.0.
TEST_F(VehicleControlsTest, SteeringFollowsTheTurnButtons)
{
    const struct
    {
        float left, right, analogRate, cutoff, speed;
        uint32_t mirrored;
        float steer;
    } cases[] = {
        {0.1f, 0.0f, 0.0f, 0.0f, 10.0f, 0, 0.0f},   // the dead zone's edge
        {0.11f, 0.0f, 0.0f, 0.0f, 10.0f, 0, 0.11f}, // just past it, at once without a rate
        {1.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0, 0.0f},   // both: straight on
        {0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0, -1.0f},
        {1.0f, 0.0f, 5.0f, 20.0f, 0.0f, 0, 1.0f},   // at a standstill the rate is bypassed
        {1.0f, 0.0f, 5.0f, 0.0f, 10.0f, 0, 0.2f},   // five a second for 0.04 s
        {1.0f, 0.0f, 5.0f, 20.0f, 10.0f, 0, 0.6f},  // half way to the cutoff speed
        {1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1, -1.0f},  // a reversed track mirrors a human
    };
    for (const auto& c : cases)
    {
        // The rate moves the steer on from its last value, so each row must start from the centre.
        v->steer = 0.0f;
        v->steerAnalogSpeed = c.analogRate;
        v->steerAnalogCutoffSpeed = c.cutoff;
        v->speed = c.speed;
        RaceSetup_SetTrackDirection(c.mirrored);
        Press({{kVehicleActionTurnLeft, c.left}, {kVehicleActionTurnRight, c.right}});
        Vehicle_ApplyDriveActions(racer, 0.04f);
        EXPECT_NEAR(v->steer, c.steer, 1e-5f) << c.left << " " << c.right << " " << c.analogRate << " " << c.speed;
    }
}

// Braking wins when both pedals are down. Above the top speed the accelerator gives no throttle
// unless turbo time is left, while the brake works at any speed listed.
TEST_F(VehicleControlsTest, PedalsAccelerateBrakeAndStopAtTheTopSpeed)
{
    const float top = Vehicle_GetTopSpeed(racer);
    ASSERT_GT(top, 0.0f);
    const struct
    {
        bool accelerate, reverse;
        float speed, turbo;
        bool braking;
        int throttleSign; // -1 forward (the physics vehicle's sign), 1 braking, 0 none
    } cases[] = {
        {true, false, 10.0f, 0.0f, false, -1}, {true, true, 10.0f, 0.0f, true, 1},
        {false, true, 10.0f, 0.0f, true, 1},   {false, false, 10.0f, 0.0f, false, 0},
        {true, false, top + 1, 0.0f, false, 0}, {true, false, top + 1, 2.0f, false, -1},
        {false, true, top + 1, 0.0f, true, 1},
    };
    for (const auto& c : cases)
    {
        v->throttle = 0.0f;
        v->speed = c.speed;
        v->turboTime = c.turbo;
        Press({{kVehicleActionAccelerate, c.accelerate ? 1.0f : 0.0f},
               {kVehicleActionReverse, c.reverse ? 1.0f : 0.0f}});
        Vehicle_UpdateControls(racer, 0.04f);
        // Only the direction is compared, as the amount of throttle is not what this test is
        // about.
        const int sign = v->throttle < 0.0f ? -1 : v->throttle > 0.0f ? 1 : 0;
        EXPECT_EQ(sign, c.throttleSign) << c.accelerate << c.reverse << " at " << c.speed << " turbo " << c.turbo;
        EXPECT_EQ(v->braking != 0, c.braking) << c.accelerate << c.reverse << " at " << c.speed;
    }
}

// The limit itself is excluded: 7.5 gives no rescue, 7.4 does.
TEST_F(VehicleControlsTest, RescueOnDemandOnlyWhenSlow)
{
    for (const auto& [speed, rescued] : {std::pair{7.5f, false}, std::pair{8.0f, false}, std::pair{7.4f, true}})
    {
        // Serves as the marker: a rescue empties the held item, so 0 afterwards means that the
        // rescue took place.
        v->heldItem = 2;
        v->speed = speed;
        Press({});
        Press({{kVehicleActionRescue, 1.0f}});
        Vehicle_HandleInput(racer, 0.04f);
        EXPECT_EQ(v->heldItem == 0, rescued) << speed;
    }
}

TEST_F(VehicleControlsTest, JukeboxButtonsStepOneTrackAPress)
{
    // Previous held for three frames steps once, next held for two steps once. The 0.2 is too weak
    // to count as a press, and it does not use up the full press that follows, which gives the
    // last -1.
    const std::pair<float, float> frames[] = {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0}, {0.2f, 0}, {1, 0}};
    for (const auto& [prev, next] : frames)
    {
        Press({{kVehicleActionJukeboxPrev, prev}, {kVehicleActionJukeboxNext, next}});
        Vehicle_HandleInput(racer, 0.04f);
    }
    EXPECT_EQ(g_jukebox, (std::vector<int32_t>{-1, 1, -1}));
}

// The clock runs only if all conditions hold together: a human, accelerator down, no handbrake,
// low speed and no wreck or fall playing. Each later row breaks just one of them.
TEST_F(VehicleControlsTest, TheStuckClockRunsOnlyWhileAHumanDrivesSlowly)
{
    const struct
    {
        uint32_t computer, accelerate, handbrake, anim;
        float speed;
        bool runs;
    } cases[] = {
        {0, 1, 0, kVehicleAnimNone, 2.0f, true},     {0, 1, 0, kVehicleAnimNone, 6.0f, false},
        {0, 0, 0, kVehicleAnimNone, 2.0f, false},    {0, 1, 1, kVehicleAnimNone, 2.0f, false},
        {1, 1, 0, kVehicleAnimNone, 2.0f, false},    {0, 1, 0, kVehicleAnimFallSmall, 2.0f, false},
        {0, 1, 0, kVehicleAnimExplode, 2.0f, false},
    };
    for (const auto& c : cases)
    {
        v->isComputer = c.computer;
        v->animState = c.anim;
        v->speed = c.speed;
        // Starting from 1 lets the check tell a running clock from one that is stopped or set
        // back.
        v->stuckTime = 1.0f;
        v->rescueBlockTime = 0.0f;
        Press({{kVehicleActionAccelerate, float(c.accelerate)}, {kVehicleActionHandbrake, float(c.handbrake)}});
        Vehicle_CheckStuck(racer);
        EXPECT_EQ(v->stuckTime > 1.0f, c.runs) << c.computer << c.accelerate << c.handbrake << c.anim << c.speed;
    }
    // Past the reset time the clock rescues, after the quarter-second fade.
    v->isComputer = 0;
    v->animState = kVehicleAnimNone;
    v->heldItem = 2;
    // Speed 2 and the held accelerator are still in place from the last row, so the clock's
    // conditions are met again.
    v->stuckTime = GameData_GetVehicleResetTime() + 0.1f;
    // The rescue waits for the fade, so several calls are needed; the loop ends as soon as the
    // item is gone, and ten frames bound it.
    for (int frame = 0; frame < 10 && v->heldItem; ++frame)
        Vehicle_CheckStuck(racer);
    EXPECT_EQ(v->heldItem, 0u);
    EXPECT_EQ(v->stuckTime, 0.0f) << "the rescue zeroes the clock that called it";
}

// The computer's decision is made by Ai_Update and turned into action values by
// Vehicle_ApplyComputerDriver, which is where the hold appears: no accelerator, no turning,
// handbrake on. Vehicle_UpdateControls then makes the driving values from those actions, so the
// three calls must stay in this order.
TEST_F(VehicleControlsTest, TheWreckTheFallsAndThePenaltyHoldTheComputerStill)
{
    GameObject* computer = Create(1);
    ASSERT_NE(computer, nullptr);
    Vehicle* c = VehicleOf(computer);
    for (const uint32_t anim : {kVehicleAnimExplode, kVehicleAnimFallSmall, kVehicleAnimFallLarge, kVehicleAnimPenalty,
                                kVehicleAnimNone})
    {
        c->animState = anim;
        c->speed = 20.0f;
        Ai_Update(c->aiState);
        Vehicle_ApplyComputerDriver(computer);
        const bool held = anim != kVehicleAnimNone;
        if (held)
        {
            EXPECT_EQ(ActionValue(c, kVehicleActionAccelerate), 0.0f) << anim;
            EXPECT_EQ(ActionValue(c, kVehicleActionTurnLeft) + ActionValue(c, kVehicleActionTurnRight), 0.0f) << anim;
            EXPECT_EQ(ActionValue(c, kVehicleActionHandbrake), 1.0f) << anim;
        }
        Vehicle_UpdateControls(computer, 0.04f);
        // For the penalty only the actions are checked, not the driving values made from them.
        if (anim != kVehicleAnimPenalty && held)
        {
            EXPECT_EQ(c->throttle, 0.0f) << anim;
            EXPECT_EQ(c->steer, 0.0f) << anim;
            EXPECT_EQ(c->handbrake, 1u) << anim;
        }
    }
}

// Up to a heat of 0.7 the brakes keep their full share, then lose it evenly until 1.0. At 0.85 the
// share is (1.0 - 0.85) / 0.3 = 0.5, so a throttle of 0.5 becomes 0.25.
TEST_F(VehicleControlsTest, HotWaterBrakesFadeFromSevenTenthsToNothing)
{
    SetRule("WaterBrakes = FALSE", "WaterBrakes = TRUE");
    // Stops here if the rule did not take effect, as the heat values below mean nothing without
    // it.
    ASSERT_EQ(GameData_GetWaterBrakes(), 1);
    v->forward = {0.0f, 0.0f, 1.0f};
    const Vector3d ahead = {0.0f, 0.0f, 10.0f};
    for (const auto& [heat, share] : {std::pair{0.5f, 1.0f}, std::pair{0.7f, 1.0f}, std::pair{0.85f, 0.5f},
                                      std::pair{1.0f, 0.0f}})
    {
        // Velocity, speed and throttle are set anew for each heat, so that one row's result does
        // not feed the next. The positive throttle is the braking direction while the kart rolls
        // forward.
        KhRigidBody_SetLinearVelocity(racer->body, &ahead);
        v->brakeHeat = heat;
        v->speed = 10.0f;
        v->throttle = 0.5f;
        v->turboTime = 0.0f;
        Press({{kVehicleActionReverse, 1.0f}});
        Vehicle_LimitControls(racer);
        EXPECT_NEAR(v->throttle, 0.5f * share, 1e-3f) << heat;
    }
}
} // namespace
} // namespace test
