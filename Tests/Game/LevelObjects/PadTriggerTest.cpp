// Speed-up pads, triggers and the gate under its trigger, on the sample
// definitions (the pad: boosts 0.5 s to 3 s after arming; the trigger: 10,
// twice a race) and on variants.
#include "LevelObjectsFixture.h"

#include "Game/LevelObjects/SpeedUp.h"
#include "Game/LevelObjects/Trigger.h"
#include "Game/LevelObjects/TriggerableAnim.h"
#include "Game/Vehicle/VehicleInternal.h"
#include "Scene/Anim/Scene.h"

namespace test
{
namespace
{
constexpr const char* kPad = "Configs\\Objects\\SpeedPad.cfg";
constexpr const char* kTrigger = "Configs\\Objects\\Trigger.cfg";

class PadTriggerTest : public LevelObjectsTest
{
protected:
    void SetUp() override
    {
        LevelObjectsTest::SetUp();
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        for (GameObject*& kart : karts)
        {
            kart = Racer();
            ASSERT_NE(kart, nullptr);
        }
    }

    static int32_t Clip(const GameObject* pad) { return pad->animSet ? pad->animSet->currentClip : -1; }

    // A trigger variant of the sample with its uses and threshold.
    GameObject* TriggerWith(int32_t uses)
    {
        WriteConfigFile("Configs\\Objects\\TriggerVariant.cfg",
                        Replaced(KartSource("Configs/Objects/Trigger.cfg"), "S32Val0 = 2",
                                 "S32Val0 = " + std::to_string(uses)));
        return Make("Configs\\Objects\\TriggerVariant.cfg", {0, 0, 0});
    }

    // A kart at the speed entering the trigger, then leaving it, with the
    // trigger's frames between; 1 when it fired.
    uint32_t DriveThrough(GameObject* trigger, GameObject* kart, float speed)
    {
        VehicleOf(kart)->speed = speed;
        Touch(trigger, kart, 2, 0);
        const uint32_t fired = Trigger_GetState(trigger) == kTriggerFired;
        for (int frame = 0; frame < 3; ++frame)
            Frame(0.04f);
        Touch(trigger, kart, 2, 1);
        for (int frame = 0; frame < 3; ++frame)
            Frame(0.04f);
        return fired;
    }

    GameObject* karts[2] = {};
};

// The first kart arms the pad without a boost; karts over it from 0.5 s to
// 3 s after that get a second each; at 3 s it disarms.
TEST_F(PadTriggerTest, APadIsArmedByTheFirstKartAndBoostsFromHalfASecondToThree)
{
    GameObject* pad = Make(kPad, {0, 0, 0});
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->animSet, nullptr);
    EXPECT_EQ(Clip(pad), 0);
    Touch(pad, karts[0], 2, 0);
    EXPECT_EQ(Clip(pad), 1);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(karts[0]), 0.0f);
    const struct
    {
        float at;   // seconds after arming
        float adds; // turbo seconds the touch gives
    } touches[] = {{0.2f, 0}, {0.44f, 0}, {0.56f, 1}, {1.5f, 1}, {2.88f, 1}};
    float t = 0;
    for (const auto& touch : touches)
    {
        while (t < touch.at - 1e-4f)
        {
            Frame(0.04f);
            t += 0.04f;
        }
        const float before = Vehicle_GetTurboTime(karts[1]);
        Touch(pad, karts[1], 2, 0);
        Touch(pad, karts[1], 2, 1); // leaving gives nothing
        EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(karts[1]) - before, touch.adds) << touch.at;
    }
    while (t < 3.04f)
    {
        Frame(0.04f);
        t += 0.04f;
    }
    EXPECT_EQ(Clip(pad), 0) << "disarmed at 3 s";
    // The next touch arms it again without a boost.
    const float before = Vehicle_GetTurboTime(karts[1]);
    Touch(pad, karts[1], 2, 0);
    EXPECT_EQ(Clip(pad), 1);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(karts[1]), before);
    // A restart disarms it.
    SpeedUp_Reset(pad);
    EXPECT_EQ(Clip(pad), 0);
}

TEST_F(PadTriggerTest, InTheTimeTrialEveryTouchBoosts)
{
    GameMode_Set(GAME_MODE_TIME_TRIAL);
    GameObject* pad = Make(kPad, {0, 0, 0});
    ASSERT_NE(pad, nullptr);
    Frame(0.04f);
    EXPECT_EQ(Clip(pad), 1);
    for (int touch = 1; touch <= 3; ++touch)
    {
        Touch(pad, karts[0], 2, 0);
        EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(karts[0]), static_cast<float>(touch));
        Frame(0.04f);
        Vehicle_SetTurboTime(karts[0], static_cast<float>(touch));
    }
}

// A pad without its own settings (no "SpeedUpData" reader) boosts every touch.
TEST_F(PadTriggerTest, APadWithoutItsSettingsBoostsEveryTouch)
{
    WriteConfigFile("Configs\\Objects\\PadVariant.cfg",
                    Replaced(KartSource("Configs/Objects/SpeedPad.cfg"),
                             "        ReadSharedValues = SpeedUp_ReadSharedData\n", ""));
    GameObject* pad = Make("Configs\\Objects\\PadVariant.cfg", {0, 0, 0});
    ASSERT_NE(pad, nullptr);
    Touch(pad, karts[0], 2, 0);
    Touch(pad, karts[0], 2, 0);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(karts[0]), 2.0f);
    EXPECT_FLOAT_EQ(SpeedUp_GetTimer(pad), 0.0f);
}

TEST_F(PadTriggerTest, TriggersFireByTheirUsesChanceAndSpeed)
{
    const struct
    {
        int32_t uses;
        float speed;
        int entries;
        int lowest, highest; // firings
    } cases[] = {
        {2, 30.0f, 10, 2, 2},   {0, 30.0f, 10, 10, 10}, {2, 10.0f, 10, 0, 0},
        {0, 10.01f, 5, 5, 5},   {-4, 30.0f, 400, 70, 130}, {-1, 30.0f, 20, 20, 20},
        {-2147483647 - 1, 30.0f, 20, 0, 0},
    };
    for (const auto& c : cases)
    {
        GameObject* trigger = TriggerWith(c.uses);
        ASSERT_NE(trigger, nullptr);
        int fired = 0;
        for (int entry = 0; entry < c.entries; ++entry)
            fired += DriveThrough(trigger, karts[entry % 2], c.speed);
        EXPECT_GE(fired, c.lowest) << c.uses << " at " << c.speed;
        EXPECT_LE(fired, c.highest) << c.uses << " at " << c.speed;
        Object_Destroy(trigger);
    }
}

// Fired lasts one full update; leaving releases it for one more, then idle.
TEST_F(PadTriggerTest, ATriggersStatesFollowEntryAndExit)
{
    GameObject* trigger = Make(kTrigger, {0, 0, 0});
    ASSERT_NE(trigger, nullptr);
    VehicleOf(karts[0])->speed = 20.0f;
    Touch(trigger, karts[0], 2, 0);
    const uint32_t expected[] = {kTriggerFired, kTriggerHeld, kTriggerHeld};
    for (uint32_t state : expected)
    {
        Frame(0.04f);
        EXPECT_EQ(Trigger_GetState(trigger), state);
    }
    Touch(trigger, karts[1], 2, 0);
    EXPECT_EQ(Trigger_GetState(trigger), kTriggerHeld) << "held: no second firing";
    Touch(trigger, karts[0], 2, 1);
    EXPECT_EQ(Trigger_GetState(trigger), kTriggerReleased);
    Frame(0.04f);
    EXPECT_EQ(Trigger_GetState(trigger), kTriggerReleased);
    Frame(0.04f);
    EXPECT_EQ(Trigger_GetState(trigger), kTriggerIdle);
    EXPECT_EQ(Trigger_GetState(karts[0]), kTriggerIdle) << "no trigger";
    EXPECT_EQ(Trigger_GetState(nullptr), kTriggerIdle);
}

// On Circuit01 the gate under the trigger swings when a kart drives through,
// plays once, and plays again only after the trigger went idle and fired.
TEST_F(PadTriggerTest, TheGateSwingsOnceEachTimeItsTriggerFires)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    LoadLevel(kCircuit01);
    GameObject* gate = nullptr;
    for (GameObject* object : PoolObjects(pool))
        if (TriggerableAnim_GetState(object) == kTriggerableWaiting && std::string(object->name) == "Gate")
            gate = object;
    ASSERT_NE(gate, nullptr);
    GameObject* trigger = TriggerableAnim_GetTrigger(gate);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(std::string(trigger->name), "Trigger");
    GameObject* kart = Player_GetVehicle(Players_Get(0));
    VehicleOf(kart)->speed = 30.0f;
    Touch(trigger, kart, 2, 0);
    float t = 0;
    while (TriggerableAnim_GetState(gate) != kTriggerableDone && t < 10)
    {
        Frame(0.04f);
        t += 0.04f;
    }
    EXPECT_NEAR(t, Scene_GetLength(gate->scene), 0.1f);
    // Still held: it waits, done.
    for (int frame = 0; frame < 30; ++frame)
        Frame(0.04f);
    EXPECT_EQ(TriggerableAnim_GetState(gate), kTriggerableDone);
    Touch(trigger, kart, 2, 1);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.04f);
    EXPECT_EQ(TriggerableAnim_GetState(gate), kTriggerableWaiting);
    EXPECT_FLOAT_EQ(Scene_GetTime(gate->scene), 0.0f);
    Touch(trigger, kart, 2, 0);
    Frame(0.04f);
    EXPECT_EQ(TriggerableAnim_GetState(gate), kTriggerablePlaying);
}
} // namespace
} // namespace test
