/*
 * Drives the DInput port layer with virtual pads and keys and checks what its ports report. A test
 * attaches pads, calls DInput_Create with a number of ports, opens ports by kind and then repeats
 * one cycle: change a pad or key, pump messages, poll the port, read values by code. Values belong
 * to the last poll, so a change shows after the next one and a release reads -1 for a single poll.
 * Later tests add activation messages, the InputActions tables that own a port, and rumble. The
 * port array is module state shared by the tests, so the fixture shuts it down after each one.
 */
#include "Engine/Base/Memory.h"
#include "Engine/Core/App.h"
#include "Engine/Input/DInput.h"
#include "Platform/System/Input.h"
#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Two numberings meet here: the virtual keyboard is pressed by system scancode, while ports are
// read by keyboard code, so tests push kReturn but read code 28.
const int kReturn = Keyboard_ScancodeFromCode(28);

// The pads are members, so they outlive TearDown and still exist while DInput_Shutdown runs. Some
// tests shut down by themselves, and TearDown then calls it once more.
class DInputTest : public ::testing::Test
{
protected:
    void SetUp() override { test::VirtualInput_Init(); }
    void TearDown() override { DInput_Shutdown(); }

    // Tests call this before DInput_Create. The index in pads is the order of attachment, which is
    // also the port order as long as no pad has force feedback.
    void Attach(int count, const char* prefix = "Pad ")
    {
        for (int i = 0; i < count; ++i)
            pads.push_back(std::make_unique<test::VirtualPad>(prefix + std::to_string(i)));
    }

    // Pumping first lets changes made on the virtual devices reach the poll. One pump serves
    // several ports, so a second port in the same step is polled with DInput_PollPort directly.
    static void Poll(uint8_t port)
    {
        test::PumpMessages();
        DInput_PollPort(port);
    }

    std::vector<std::unique_ptr<test::VirtualPad>> pads;
};

TEST_F(DInputTest, SevenControllersFillTheSixControllerSlots)
{
    Attach(7);
    // Eight ports for seven pads: the seventh open fails on the limit of six controllers while two
    // ports are still free.
    ASSERT_EQ(DInput_Create(8), 1);
    uint8_t ports[7];
    for (int i = 0; i < 7; ++i)
        ports[i] = DInput_OpenPort(DINPUT_CONTROLLER);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ports[i], i);
    EXPECT_EQ(ports[6], DINPUT_NO_PORT);

    // Pad i holds button i: each port reads its own pad, in enumeration order.
    for (int i = 0; i < 7; ++i)
        pads[static_cast<size_t>(i)]->SetButton(i, true);
    test::PumpMessages();
    for (int i = 0; i < 6; ++i)
    {
        DInput_PollPort(ports[i]);
        // Button codes start at 1, so pad button i reads as code i + 1: port 2 must read 1 at code
        // 3 and 0 at the others. Code 7 stays 0 on all six ports because its pad got none.
        for (int button = 1; button <= 7; ++button)
            EXPECT_EQ(DInput_GetValue(ports[i], static_cast<uint32_t>(button)), button == i + 1 ? 1 : 0)
                << "port " << i << " button " << button;
    }
}

TEST_F(DInputTest, ForceFeedbackControllerTakesOneSlotAndComesFirst)
{
    // The plain pad is attached first, yet the first port must belong to the force feedback pad,
    // so pads[1] is the one read through first.
    pads.push_back(std::make_unique<test::VirtualPad>("Plain"));
    pads.push_back(std::make_unique<test::VirtualPad>("Rumble", true));
    ASSERT_EQ(DInput_Create(4), 1);
    const uint8_t first = DInput_OpenPort(DINPUT_CONTROLLER);
    const uint8_t second = DInput_OpenPort(DINPUT_CONTROLLER);
    // Two of the four ports are still free, so this fails for want of a controller. It would
    // succeed if the force feedback pad were listed twice.
    EXPECT_EQ(DInput_OpenPort(DINPUT_CONTROLLER), DINPUT_NO_PORT);
    ASSERT_NE(second, DINPUT_NO_PORT);

    pads[1]->SetButton(0, true);
    Poll(first);
    DInput_PollPort(second);
    EXPECT_EQ(DInput_GetValue(first, 1), 1);
    EXPECT_EQ(DInput_GetValue(second, 1), 0);
}

TEST_F(DInputTest, ControllerCodes)
{
    Attach(1);
    ASSERT_EQ(DInput_Create(2), 1);
    const uint8_t port = DInput_OpenPort(DINPUT_CONTROLLER);
    ASSERT_NE(port, DINPUT_NO_PORT);
    test::VirtualPad& pad = *pads[0];
    // Axis n reads at code 33 + n. Axes 0 and 1 are scaled down to 8-bit size; the other six are
    // moved up by 32768, so their centre reads 32768 and not 0.
    const int16_t axes[8] = {32767, -32768, -32768, 100, 32767, 0, -100, 200};
    for (int axis = 0; axis < 8; ++axis)
        pad.SetAxis(axis, axes[axis]);
    pad.SetHat(1, test::HAT_RIGHT);
    pad.SetHat(2, test::HAT_UP);
    pad.SetButton(4, true);
    Poll(port);

    // Axis 1 is negated, so -32768 reads 128. Axis 3 at 100 reads 100 + 32768 = 32868 at code 36;
    // axis 4 is negated after the shift, so 32767 reads -65535 at code 37. Hats follow from code
    // 41 in hundredths of a degree: right is 9000, and up is 0, the same as a hat left alone.
    // Codes 45 to 48 are the stick's left, right, down and up as on/off values.
    const struct
    {
        uint32_t code;
        int32_t value;
    } expected[] = {
        {0, 0},       {5, 1},          {6, 0},       {33, 127},    {34, 128},     {35, 0},
        {36, 32868},  {37, -65535},    {38, 32768},  {39, 32668},  {40, 32968},   {41, 0},
        {42, 9000},   {43, 0},         {44, 0},      {45, 0},      {46, 1},       {47, 0},
        {48, 1},      {255, 0},        {256, 0},
    };
    for (const auto& e : expected)
        EXPECT_EQ(DInput_GetValue(port, e.code), e.value) << e.code;

    // Swinging the stick to the opposite corner sets left and down and lets go of right and up,
    // which read -1 in this poll just as a released button does.
    pad.SetAxis(0, -32768);
    pad.SetAxis(1, 32767);
    Poll(port);
    EXPECT_EQ(DInput_GetValue(port, 45), 1);
    EXPECT_EQ(DInput_GetValue(port, 46), -1);
    EXPECT_EQ(DInput_GetValue(port, 47), 1);
    EXPECT_EQ(DInput_GetValue(port, 48), -1);
    // The range is uneven: full down reads -127 where full up read 128.
    EXPECT_EQ(DInput_GetValue(port, 34), -127);
}

TEST_F(DInputTest, ButtonEdgesAcrossPolls)
{
    Attach(1);
    ASSERT_EQ(DInput_Create(2), 1);
    const uint8_t port = DInput_OpenPort(DINPUT_CONTROLLER);
    // 1 lasts as long as the button is held, -1 marks the first poll after the release, and 0
    // follows. The last entries press again right after a release, so 1 must be able to follow -1
    // with no 0 between.
    const struct
    {
        bool held;
        int32_t value;
    } polls[] = {{true, 1}, {true, 1}, {false, -1}, {false, 0}, {true, 1}, {false, -1}, {true, 1}};
    for (const auto& p : polls)
    {
        pads[0]->SetButton(2, p.held);
        Poll(port);
        EXPECT_EQ(DInput_GetValue(port, 3), p.value);
        EXPECT_EQ(DInput_IsDown(port, 3), p.value > 0);
        // -1 counts as up too, so in the poll of the release IsUp and WasReleased are both true.
        EXPECT_EQ(DInput_IsUp(port, 3), p.value <= 0);
        EXPECT_EQ(DInput_WasReleased(port, 3), p.value == -1);
    }
}

TEST_F(DInputTest, KeyboardPortReadsKeysWithEdges)
{
    ASSERT_EQ(DInput_Create(1), 1);
    const uint8_t port = DInput_OpenPort(DINPUT_KEYBOARD);
    ASSERT_EQ(port, 0);
    const int32_t expected[] = {1, 1, -1, 0};
    const bool held[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
    {
        // Pushing a state the key already has must add no edge: the second down reads 1 again, and
        // the second up moves on from -1 to 0.
        test::PushKey(kReturn, held[i]);
        Poll(port);
        EXPECT_EQ(DInput_GetValue(port, 28), expected[i]) << i;
        EXPECT_EQ(DInput_IsPortValid(port), 1);
        EXPECT_EQ(DInput_IsPortAcquired(port), 1);
    }
}

TEST_F(DInputTest, PortsAndBinding)
{
    // Eight ports are more than the keyboard's share of six, so the refusals below come from the
    // limits of each kind and not from a full array: port 7 stays free during all the opens.
    ASSERT_EQ(DInput_Create(8), 1);
    uint8_t keyboard[6];
    for (uint8_t& port : keyboard)
        port = DInput_OpenPort(DINPUT_KEYBOARD);
    EXPECT_EQ(keyboard[5], 5);
    EXPECT_EQ(DInput_OpenPort(DINPUT_KEYBOARD), DINPUT_NO_PORT); // the seventh
    EXPECT_EQ(DInput_OpenPort(DINPUT_MOUSE), 6);
    EXPECT_EQ(DInput_OpenPort(DINPUT_MOUSE), DINPUT_NO_PORT);
    EXPECT_EQ(DInput_OpenPort(DINPUT_CONTROLLER), DINPUT_NO_PORT); // none attached
    EXPECT_EQ(DInput_OpenPort(4), DINPUT_NO_PORT);

    // Closing a keyboard port gives its share back.
    EXPECT_EQ(DInput_ClosePort(keyboard[2]), 1);
    // The lowest free port is handed out, so 2 comes back although 7 is free as well.
    EXPECT_EQ(DInput_OpenPort(DINPUT_KEYBOARD), keyboard[2]);

    // A kind of 5 or more, or the kind the port has, does not bind.
    EXPECT_EQ(DInput_BindPort(7, 5), 0);
    // Port 7 has not been bound yet, so DINPUT_NONE is the kind it already has.
    EXPECT_EQ(DInput_BindPort(7, DINPUT_NONE), 0);
    EXPECT_EQ(DInput_BindPort(keyboard[0], DINPUT_KEYBOARD), 0);
    // Moving a port from the mouse to the keyboard frees the mouse.
    EXPECT_EQ(DInput_BindPort(6, DINPUT_KEYBOARD), 0); // six keyboard ports already
    // The order matters: unbinding port 0 brings the keyboard down to five ports, which lets port
    // 6 become the sixth, and that in turn frees the mouse for port 7.
    EXPECT_EQ(DInput_BindPort(keyboard[0], DINPUT_NONE), 1);
    EXPECT_EQ(DInput_BindPort(6, DINPUT_KEYBOARD), 1);
    EXPECT_EQ(DInput_BindPort(7, DINPUT_MOUSE), 1);

    EXPECT_EQ(DInput_PollPort(7), 0); // bound but not open
    EXPECT_EQ(DInput_PollPort(200), 0);
    EXPECT_EQ(DInput_GetValue(200, 1), 0);
    EXPECT_EQ(DInput_ClosePort(200), 0);
}

TEST_F(DInputTest, DeactivationAndReacquire)
{
    Attach(1);
    ASSERT_EQ(DInput_Create(2), 1);
    const uint8_t keys = DInput_OpenPort(DINPUT_KEYBOARD);
    const uint8_t pad = DInput_OpenPort(DINPUT_CONTROLLER);
    // Key and button stay held to the end and are not pushed again, so a 1 after reactivation
    // comes from reading the device state anew, not from a new event.
    test::PushKey(kReturn, true);
    pads[0]->SetButton(0, true);
    auto pollBoth = [&] {
        Poll(keys);
        DInput_PollPort(pad);
    };
    pollBoth();
    ASSERT_EQ(DInput_GetValue(keys, 28), 1);
    ASSERT_EQ(DInput_GetValue(pad, 1), 1);

    // The window procedure releases the devices as the game is deactivated.
    App_WndProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    pollBoth();
    for (uint8_t port : {keys, pad})
    {
        EXPECT_EQ(DInput_IsPortValid(port), 0);
        EXPECT_EQ(DInput_IsPortAcquired(port), 0);
    }
    // The values drop straight to 0 without a poll at -1: at this level, losing a device is not
    // reported as a release.
    EXPECT_EQ(DInput_GetValue(keys, 28), 0);
    EXPECT_EQ(DInput_GetValue(pad, 1), 0);
    // In the background a failed poll cannot acquire them again.
    for (int i = 0; i < 3; ++i)
    {
        pollBoth();
        EXPECT_EQ(DInput_GetValue(keys, 28), 0) << i;
        EXPECT_EQ(DInput_GetValue(pad, 1), 0) << i;
        EXPECT_EQ(DInput_IsPortAcquired(pad), 0) << i;
    }
    App_WndProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    pollBoth();
    EXPECT_EQ(DInput_GetValue(keys, 28), 1);
    EXPECT_EQ(DInput_GetValue(pad, 1), 1);

    // A release made by a direct call, without a deactivation message, is undone by the same
    // activation message.
    DInput_SetActive(0);
    App_WndProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    pollBoth();
    EXPECT_EQ(DInput_IsPortValid(keys), 1);
    EXPECT_EQ(DInput_GetValue(pad, 1), 1);
}

TEST_F(DInputTest, UnpluggedControllerReadsZeros)
{
    Attach(1);
    ASSERT_EQ(DInput_Create(2), 1);
    const uint8_t port = DInput_OpenPort(DINPUT_CONTROLLER);
    pads[0]->SetAxis(0, 32767);
    Poll(port);
    ASSERT_EQ(DInput_GetValue(port, 33), 127);
    // The stick is still at full right when the pad goes, so a kept last state would read 127. The
    // second poll checks that a repeated failure does not bring it back.
    pads[0]->Detach();
    for (int i = 0; i < 2; ++i)
    {
        Poll(port);
        EXPECT_EQ(DInput_IsPortValid(port), 0);
        EXPECT_EQ(DInput_GetValue(port, 33), 0);
    }
}

TEST_F(DInputTest, CreatingAgainFindsTheControllersAgain)
{
    Attach(2);
    for (int round = 0; round < 2; ++round)
    {
        // The pads stay attached over both rounds, so after a full shutdown the second round must
        // find the same two.
        ASSERT_EQ(DInput_Create(3), 1) << round;
        EXPECT_NE(DInput_OpenPort(DINPUT_CONTROLLER), DINPUT_NO_PORT) << round;
        EXPECT_NE(DInput_OpenPort(DINPUT_CONTROLLER), DINPUT_NO_PORT) << round;
        EXPECT_EQ(DInput_Shutdown(), 1);
    }
    DInput_SetActive(1); // no port array: nothing happens
    EXPECT_EQ(DInput_OpenPort(DINPUT_KEYBOARD), DINPUT_NO_PORT);
}

TEST_F(DInputTest, BindingTables)
{
    ASSERT_EQ(DInput_Create(3), 1);
    EXPECT_EQ(InputActions_CreateForDevice(30, DINPUT_CONTROLLER), nullptr); // no controller

    InputActionTable* table = InputActions_CreateForDevice(30, DINPUT_KEYBOARD);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 30u);
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(InputActions_GetBinding(table, i), 0u);
    // 29 is the last index of the 30 entries. An entry without a binding and an index past the end
    // both read 0.
    InputActions_SetBinding(table, 29, 28);
    InputActions_SetBinding(table, 30, 5); // past the end: ignored
    EXPECT_EQ(InputActions_GetBinding(table, 29), 28u);
    EXPECT_EQ(InputActions_GetBinding(table, 30), 0u);

    test::PushKey(kReturn, true);
    // InputActions_Update polls the table's port itself, so a pump is all it needs beforehand.
    // Once the devices are released the poll fails and it returns 0.
    test::PumpMessages();
    EXPECT_EQ(InputActions_Update(table, 0.016f), 1);
    EXPECT_EQ(DInput_GetValue(table->port, InputActions_GetBinding(table, 29)), 1);
    DInput_SetActive(0);
    EXPECT_EQ(InputActions_Update(table, 0.016f), 0);

    // Saved now because Destroy sets the table pointer to null. Getting the same number from the
    // next open shows that the port was given back.
    const uint8_t port = table->port;
    EXPECT_EQ(InputActions_Destroy(&table), 1);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(InputActions_Destroy(&table), 0);
    EXPECT_EQ(DInput_OpenPort(DINPUT_KEYBOARD), port); // the port was closed

    // With the ports gone the table cannot close its port and stays.
    table = InputActions_CreateForDevice(4, DINPUT_KEYBOARD);
    ASSERT_NE(table, nullptr);
    // Shutting down first makes Destroy fail on the port, yet it has already let go of the
    // bindings. Just the table block is left, and the caller has to free it.
    DInput_Shutdown();
    EXPECT_EQ(InputActions_Destroy(&table), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bindings, nullptr);
    Mem_Free(table);
}
} // namespace

namespace
{
TEST_F(DInputTest, RumbleRunsOnlyAPadWithMotors)
{
    pads.push_back(std::make_unique<test::VirtualPad>("Rumble", true));
    pads.push_back(std::make_unique<test::VirtualPad>("Plain"));
    ASSERT_EQ(DInput_Create(4), 1);
    const uint8_t rumble = DInput_OpenPort(DINPUT_CONTROLLER);
    const uint8_t plain = DInput_OpenPort(DINPUT_CONTROLLER);
    // The strengths arrive as low, then high. 60000 lies above the signed 16-bit range, so it
    // would come back changed from a signed value.
    EXPECT_EQ(DInput_RumblePort(rumble, 1000, 60000, 60), 1);
    EXPECT_EQ(pads[0]->LastRumble().low, 1000);
    EXPECT_EQ(pads[0]->LastRumble().high, 60000);
    EXPECT_EQ(DInput_RumblePort(plain, 1000, 1000, 60), 0);
    EXPECT_EQ(DInput_RumblePort(DINPUT_NO_PORT, 1000, 1000, 60), 0);
    // The two refused calls must not reach the pad with motors either, so its count stays at the
    // one accepted call.
    EXPECT_EQ(pads[0]->LastRumble().calls, 1);
}
} // namespace
