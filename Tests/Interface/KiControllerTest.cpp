/*
 * Feeds controller actions with made-up keyboard, mouse and pad input and checks the value and the
 * edge state that come out. A test binds actions, writes raw numbers into a device, reads the
 * action and then steps the frame. The reads are not passive: a latch ends, and a spent force is
 * seen out, while an action is being read, so their order matters. The last two tests turn to the
 * config loader and to the pool of controllers.
 */
#include "Engine/Base/Hash.h"
#include "Interface/KiController.h"
#include "InterfaceFixture.h"

#include <cmath>

namespace
{
constexpr uint32_t kZ = 44;
constexpr uint32_t kX = 45;
constexpr uint32_t kReturn = 28;

class KiControllerTest : public test::InterfaceTest
{
protected:
    // The controller is made after the base fixture is up, and TearDown goes the other way round.
    // The pad gets its type here because it starts as a zeroed struct.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        controller_ = KiController_Create();
        ASSERT_NE(controller_, nullptr);
        KiController_BindDevices(controller_, 0);
        pad_.type = INPUT_PAD;
    }

    void TearDown() override
    {
        KiController_Destroy(&controller_);
        InterfaceTest::TearDown();
    }

    void Step(float dt = kFrame) { Frame(dt, {&pad_}); }

    KiControllerAction* Bind(const char* name, InputDevice* device, int32_t code, int32_t polarity = 0,
                             float ramp = 0.0f)
    {
        return KiController_AddBindingByName(controller_, name, 1, device, code, polarity, ramp);
    }

    KiController* controller_ = nullptr;
    InputDevice pad_{}; // a pad of the test's own
};

// The value holds through the frame of the release.
TEST_F(KiControllerTest, KeyEdgesRunPressedHeldReleasedIdle)
{
    KiControllerAction* a = Bind("FeAction", Keyboard(), kReturn);
    const struct
    {
        bool down;
        int32_t state;
        float value;
    } frames[] = {{false, KI_ACTION_IDLE, 0}, {true, KI_ACTION_PRESSED, 1}, {true, KI_ACTION_HELD, 1},
                  {false, KI_ACTION_RELEASED, 1}, {false, KI_ACTION_IDLE, 0}};
    // The step comes before the key change, so the change belongs to the frame being read: the
    // second row presses the key and sees PRESSED with value 1 in the same pass.
    for (const auto& f : frames)
    {
        Step();
        Key(kReturn, f.down);
        EXPECT_EQ(KiController_GetActionState(a), f.state);
        EXPECT_EQ(KiController_GetActionValue(a), f.value);
    }
    EXPECT_EQ(KiController_GetActionValue(nullptr), 0.0f);
    EXPECT_EQ(KiController_GetActionState(KiController_FindActionByName(controller_, "Missing")), 0);
}

TEST_F(KiControllerTest, RampRisesLinearlyOverItsTime)
{
    KiControllerAction* a = Bind("Throttle", &pad_, PAD_CROSS, 1, 0.5f);
    pad_.current[PAD_CROSS] = 1.0f;
    // With a ramp of 0.5 s each step of 0.1 s adds 0.1 / 0.5 = 0.2. The first read comes before
    // any time has passed; the sixth comes after 0.5 s and gives 1, where the value stays.
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float e : expected)
    {
        EXPECT_NEAR(KiController_GetActionValue(a), e, 1e-4f);
        Step(0.1f);
    }
}

TEST_F(KiControllerTest, MousePositionInPixelsOrHalvesByPolarity)
{
    struct Case
    {
        int32_t polarity;
        float x;
        float value;
    };
    // Polarity 0 gives the pixel position. Polarity 1 and -1 measure from the middle of a
    // 640-pixel width: 480 gives (480 - 320) / 320 = 0.5 with 1, and 0.5 gives 319.5 / 320 =
    // 0.9984375 with -1. The opposite half reads 0.
    const Case cases[] = {{0, 160, 160},  {0, 600, 600},  {1, 160, 0},    {1, 480, 0.5f},
                          {1, 640, 1},    {-1, 160, 0.5f}, {-1, 0.5f, 0.9984375f}, {-1, 480, 0}};
    for (const Case& c : cases)
    {
        KiControllerAction* a = KiController_AddBindingByName(controller_, "PointerX", 1, Mouse(), MOUSE_X,
                                                              c.polarity, 0.0f);
        Mouse()->current[MOUSE_X] = c.x;
        EXPECT_NEAR(KiController_GetActionValue(a), c.value, 1e-5f) << c.polarity << " at " << c.x;
        Step();
    }
}

// One axis feeds two actions. At -0.6 the negative side reads the magnitude and the positive side
// 0; at 3.0 the positive side is held to 1.
TEST_F(KiControllerTest, PadValuesAreClampedAndPolarityKeepsAHalf)
{
    KiControllerAction* right = Bind("SteerRight", &pad_, PAD_X_AXIS, 1);
    KiControllerAction* left = KiController_AddBindingByName(controller_, "SteerLeft", 1, &pad_, PAD_X_AXIS, -1, 0);
    pad_.current[PAD_X_AXIS] = -0.6f;
    EXPECT_EQ(KiController_GetActionValue(right), 0.0f);
    EXPECT_NEAR(KiController_GetActionValue(left), 0.6f, 1e-6f);
    Step();
    pad_.current[PAD_X_AXIS] = 3.0f;
    EXPECT_EQ(KiController_GetActionValue(right), 1.0f);
    EXPECT_EQ(KiController_GetActionValue(left), 0.0f);
}

TEST_F(KiControllerTest, ForcedValuesLastOneFrameWithButtonEdges)
{
    KiControllerAction* a = Bind("Fire", Keyboard(), kZ);
    // The key stays up during the loop, so these values come from the force, renewed in each pass.
    // On the RELEASED frame the value is the forced 0, whereas a released key still reads 1.
    const float forced[] = {1, 1, 1, 0, 0};
    const int32_t states[] = {KI_ACTION_PRESSED, KI_ACTION_HELD, KI_ACTION_HELD, KI_ACTION_RELEASED, KI_ACTION_IDLE};
    for (int i = 0; i < 5; ++i)
    {
        KiController_ForceActionValue(a, forced[i]);
        EXPECT_EQ(KiController_GetActionState(a), states[i]) << i;
        EXPECT_EQ(KiController_GetActionValue(a), forced[i]) << i;
        Step();
    }
    // Without a force the binding speaks again once the old force has been seen out.
    KiController_GetActionValue(a);
    Key(kZ, true);
    EXPECT_EQ(KiController_GetActionValue(a), 1.0f);
}

TEST_F(KiControllerTest, ComboHoldsBackItsMembersInsideTheWindow)
{
    KiControllerAction* a = Bind("A", Keyboard(), kZ);
    KiControllerAction* b = Bind("B", Keyboard(), kX);
    KiControllerAction* members[] = {a, b};
    KiControllerAction* combo = KiController_AddCombo(controller_, "AB", 1, members, 2, 0.1f);
    ASSERT_NE(combo, nullptr);

    // A alone: nothing for the window, then one pressed edge.
    Key(kZ, true);
    std::vector<int32_t> seen;
    for (int i = 0; i < 10; ++i)
    {
        seen.push_back(KiController_GetActionState(a));
        EXPECT_EQ(KiController_GetActionState(combo), KI_ACTION_IDLE);
        Step(0.025f);
    }
    // Reads are 0.025 s apart, so the fifth comes at 0.1 s, the end of the window, and is the
    // first to differ. Changing the window or the step moves these positions.
    const std::vector<int32_t> expected = {1, 1, 1, 1, 2, 1, 1, 1, 1, 3};
    EXPECT_EQ(seen, expected);
    Key(kZ, false);
    Step(0.025f);
    KiController_GetActionState(a);
    Step(0.5f);
    KiController_GetActionState(a);
    KiController_GetActionState(a);
    Step();

    // Both inside the window: the combo's edges, none of the members'.
    Key(kZ, true);
    Key(kX, true);
    // These reads lie at 0, 0.05, 0.1 and 0.15 s, so the members stay held back beyond the window
    // too. They are read before the combo in each pass and must not rely on it having been read
    // first.
    const int32_t comboStates[] = {KI_ACTION_PRESSED, KI_ACTION_HELD, KI_ACTION_HELD, KI_ACTION_HELD};
    for (int32_t s : comboStates)
    {
        EXPECT_EQ(KiController_GetActionState(a), KI_ACTION_IDLE);
        EXPECT_EQ(KiController_GetActionState(b), KI_ACTION_IDLE);
        EXPECT_EQ(KiController_GetActionState(combo), s);
        EXPECT_EQ(KiController_GetActionValue(combo), 1.0f);
        Step(0.05f);
    }
    // One member alone gives the combo no value.
    Key(kX, false);
    Step();
    EXPECT_EQ(KiController_GetActionValue(combo), 0.0f);
}

TEST_F(KiControllerTest, LatchWaitsForHeldActionsButNotForSticks)
{
    KiControllerAction* select = Bind("FeAction", Keyboard(), kReturn);
    KiControllerAction* stick = Bind("FeStick", &pad_, PAD_X_AXIS);
    KiControllerAction* trigger = Bind("FeTrigger", &pad_, PAD_R2);
    Key(kReturn, true);
    pad_.current[PAD_X_AXIS] = 0.8f;
    // Latching marks the held actions. The stick is not marked, so it cannot keep the latch alive,
    // yet it reads 0 like the others while latchMode is 1.
    KiController_LatchHeldActions(controller_);
    EXPECT_EQ(controller_->latchMode, 1u);
    EXPECT_TRUE(select->flags & KI_ACTION_LATCHED);
    EXPECT_FALSE(stick->flags & KI_ACTION_LATCHED);
    for (int i = 0; i < 3; ++i)
    {
        Step();
        EXPECT_EQ(KiController_GetActionValue(select), 0.0f);
        EXPECT_EQ(KiController_GetActionState(select), KI_ACTION_IDLE);
        EXPECT_EQ(KiController_GetActionValue(stick), 0.0f);
    }
    Step();
    Key(kReturn, false);
    Step();
    // The read that finds the latched action released still returns 0 and ends the latch. Reads
    // after it get live values again, so these three checks must keep their order.
    EXPECT_EQ(KiController_GetActionValue(select), 0.0f);
    EXPECT_EQ(controller_->latchMode, 0u);
    EXPECT_NEAR(KiController_GetActionValue(stick), 0.8f, 1e-6f);

    // A trigger that falls under the threshold lets go without reaching 0.
    pad_.current[PAD_R2] = 0.9f;
    KiController_LatchHeldActions(controller_);
    Step();
    EXPECT_EQ(KiController_GetActionValue(trigger), 0.0f);
    pad_.current[PAD_R2] = 0.07f;
    Step();
    // Here it is the stick's read that ends the latch, so a read of one action can let go of
    // another.
    EXPECT_EQ(KiController_GetActionValue(stick), 0.0f);
    EXPECT_EQ(controller_->latchMode, 0u);
    EXPECT_NEAR(KiController_GetActionValue(trigger), 0.07f, 1e-6f);
}

TEST_F(KiControllerTest, LatchedComboIsSweptWithoutComingBackIntoTheSweep)
{
    KiControllerAction* a = Bind("A", Keyboard(), kZ);
    KiControllerAction* b = Bind("B", Keyboard(), kX);
    KiControllerAction* members[] = {a, b};
    KiControllerAction* combo = KiController_AddCombo(controller_, "AB", 1, members, 2, 0.1f);
    Key(kZ, true);
    Key(kX, true);
    // Both keys are down, so the combo itself is marked and reads 0 until they are let go. Its
    // value comes from its members, so a sweep that reads it must not start another sweep, or the
    // calls below would not return.
    KiController_LatchHeldActions(controller_);
    EXPECT_TRUE(combo->flags & KI_ACTION_LATCHED);
    for (int i = 0; i < 3; ++i)
    {
        Step();
        EXPECT_EQ(KiController_GetActionValue(combo), 0.0f);
        EXPECT_EQ(KiController_GetActionState(combo), KI_ACTION_IDLE);
        EXPECT_EQ(KiController_GetActionValue(a), 0.0f);
    }
    Key(kZ, false);
    Key(kX, false);
    Step();
    KiController_GetActionValue(combo);
    EXPECT_EQ(controller_->latchMode, 0u);
}

TEST_F(KiControllerTest, LoadReadsBindingsAndNeverReadsAMissingDeviceOrUnknownName)
{
    // The number in brackets is a ramp for Throttle and a window for FeBoth; the last field of
    // Throttle is its polarity. Bindings fill the slots from 1 in the order written. The second
    // FeUp line closes a loop, since FeCycle needs FeBoth, FeBoth needs FeUp and FeUp now needs
    // FeCycle.
    WriteConfig("Configs\\Controller\\Test.cfg", R"(
        KiController {
            Actions {
                FeUp = Keyboard, Up | Pad, Up | Pad, DigitalUp
                FeAction = Keyboard, Return | Mouse, LeftButton
                Throttle = Pad, Cross[0.5], 1
                Nothing = Keyboard, NoSuchKey | Joystick, Fire
                FeBoth = Combo, FeUp+FeAction[0.2]
                FeHalf = Combo, FeUp+Missing
                FeCycle = Combo, FeBoth+FeAction
                FeUp = Keyboard, Up | Combo, FeCycle+FeAction
            }
        })");
    EXPECT_TRUE(KiController_HasConfig("Configs\\Controller\\Test.cfg"));
    EXPECT_FALSE(KiController_HasConfig("Configs\\Controller\\Missing.cfg"));
    ASSERT_EQ(KiController_Load(controller_, "Configs\\Controller\\Test.cfg"), 1);

    KiControllerAction* up = KiController_FindActionByName(controller_, "feup");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->code[1], 200);
    EXPECT_EQ(up->code[2], int32_t(PAD_UP));
    EXPECT_EQ(up->code[3], int32_t(PAD_DIGITAL_UP));
    KiControllerAction* throttle = KiController_FindActionByName(controller_, "Throttle");
    ASSERT_NE(throttle, nullptr);
    EXPECT_FLOAT_EQ(throttle->ramp[1], 0.5f);
    EXPECT_EQ(throttle->polarity[1], 1);
    KiControllerAction* nothing = KiController_FindActionByName(controller_, "Nothing");
    ASSERT_NE(nothing, nullptr);
    // An unknown key name leaves the action in place with code -1, and it reads 0 below.
    EXPECT_EQ(nothing->code[1], -1);
    KiControllerAction* both = KiController_FindActionByName(controller_, "FeBoth");
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->flags & KI_ACTION_COMBO);
    EXPECT_FLOAT_EQ(both->comboWindow, 0.2f);
    EXPECT_EQ(KiController_FindActionByName(controller_, "FeHalf"), nullptr);
    // A later line that makes a member into a combo over the first gives a cycle that still reads.
    KiControllerAction* cycle = KiController_FindActionByName(controller_, "FeCycle");
    ASSERT_NE(cycle, nullptr);
    EXPECT_TRUE(cycle->flags & KI_ACTION_COMBO);

    // No pad is attached: its slots exist and are never read.
    Key(200, true);
    EXPECT_EQ(KiController_GetActionValue(up), 1.0f);
    EXPECT_EQ(KiController_GetActionValue(throttle), 0.0f);
    EXPECT_EQ(KiController_GetActionValue(nothing), 0.0f);
    EXPECT_EQ(KiController_GetActionState(throttle), KI_ACTION_IDLE);
    Key(200, false);
    Key(kReturn, true);
    // Return alone does not satisfy the loop, so 0 is expected, but the main point is that reading
    // and latching a combo that contains itself come to an end.
    EXPECT_EQ(KiController_GetActionValue(cycle), 0.0f);
    KiController_LatchHeldActions(controller_);
    EXPECT_EQ(KiController_GetActionValue(cycle), 0.0f);
}

TEST_F(KiControllerTest, ControllersAreCountedAndFoundInPoolOrder)
{
    KiController* second = KiController_Create();
    EXPECT_EQ(KiController_GetCount(), 2);
    EXPECT_EQ(KiController_GetByIndex(0), controller_);
    EXPECT_EQ(KiController_GetByIndex(1), second);
    EXPECT_EQ(KiController_GetByIndex(2), nullptr);
    EXPECT_TRUE(KiController_IsController(second));
    KiController_Destroy(&second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(KiController_GetCount(), 1);
}
} // namespace
