/*
 * Drives the input layer with made-up keys and pads and checks the values it reports. The key
 * table tests need no device, while the hardware tests open the input system around each test.
 * Their usual path is to create a device, acquire it, change the virtual pad or push keys, pump
 * messages, read the state and release the device. The cursor test stands apart and needs only a
 * window.
 */
#include "Platform/System/Input.h"
#include "Support/VirtualInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Every keyboard code that has a name.
constexpr int kNamedCodes[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,
    43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  86,
    87,  88,  100, 101, 102, 112, 115, 121, 123, 125, 126, 141, 144, 145, 146, 147, 148, 149, 150, 151, 153,
    156, 157, 160, 161, 162, 164, 174, 176, 178, 179, 181, 183, 184, 197, 199, 200, 201, 203, 205, 207, 208,
    209, 210, 211, 219, 220, 221, 222, 223, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237,
};

TEST(KeyTable, EveryNamedCodeHasAScancodeOfItsOwn)
{
    // Guards the list itself, so an entry lost or added by mistake is noticed before the table is
    // blamed.
    EXPECT_EQ(sizeof kNamedCodes / sizeof kNamedCodes[0], 144u);
    std::set<int> scancodes;
    for (int code : kNamedCodes)
    {
        const int scancode = Keyboard_ScancodeFromCode(code);
        EXPECT_NE(scancode, 0) << code;
        EXPECT_EQ(Keyboard_CodeFromScancode(scancode), code) << code;
        scancodes.insert(scancode);
    }
    EXPECT_EQ(scancodes.size(), 144u);
    // These are gaps between named codes, codes past the last named one, 237, and values outside a
    // byte. Zero means no key in both directions.
    for (int code : {0, 84, 85, 89, 99, 238, 255, 256, -1})
        EXPECT_EQ(Keyboard_ScancodeFromCode(code), 0) << code;
    // SDL_NUM_SCANCODES is one past the last index of SDL's range, while F24 is a real key that
    // has no code here.
    for (int scancode : {0, -1, static_cast<int>(SDL_NUM_SCANCODES), static_cast<int>(SDL_SCANCODE_F24)})
        EXPECT_EQ(Keyboard_CodeFromScancode(scancode), 0) << scancode;
}

// Pins the actual pairs. The round trip in the test above would still pass if two keys had swapped
// codes, so it cannot replace this list.
TEST(KeyTable, KeysOfTheDefaultBindingsAndMenus)
{
    const struct
    {
        int code;
        SDL_Scancode scancode;
    } keys[] = {
        {1, SDL_SCANCODE_ESCAPE},      {14, SDL_SCANCODE_BACKSPACE},   {15, SDL_SCANCODE_TAB},
        {16, SDL_SCANCODE_Q},          {17, SDL_SCANCODE_W},           {18, SDL_SCANCODE_E},
        {22, SDL_SCANCODE_U},          {23, SDL_SCANCODE_I},           {24, SDL_SCANCODE_O},
        {28, SDL_SCANCODE_RETURN},     {29, SDL_SCANCODE_LCTRL},       {30, SDL_SCANCODE_A},
        {31, SDL_SCANCODE_S},          {32, SDL_SCANCODE_D},           {36, SDL_SCANCODE_J},
        {37, SDL_SCANCODE_K},          {38, SDL_SCANCODE_L},           {42, SDL_SCANCODE_LSHIFT},
        {44, SDL_SCANCODE_Z},          {46, SDL_SCANCODE_C},           {48, SDL_SCANCODE_B},
        {49, SDL_SCANCODE_N},          {50, SDL_SCANCODE_M},           {51, SDL_SCANCODE_COMMA},
        {52, SDL_SCANCODE_PERIOD},     {53, SDL_SCANCODE_SLASH},       {54, SDL_SCANCODE_RSHIFT},
        {55, SDL_SCANCODE_KP_MULTIPLY}, {57, SDL_SCANCODE_SPACE},      {58, SDL_SCANCODE_CAPSLOCK},
        {59, SDL_SCANCODE_F1},         {71, SDL_SCANCODE_KP_7},        {72, SDL_SCANCODE_KP_8},
        {73, SDL_SCANCODE_KP_9},       {74, SDL_SCANCODE_KP_MINUS},    {75, SDL_SCANCODE_KP_4},
        {76, SDL_SCANCODE_KP_5},       {77, SDL_SCANCODE_KP_6},        {78, SDL_SCANCODE_KP_PLUS},
        {82, SDL_SCANCODE_KP_0},       {156, SDL_SCANCODE_KP_ENTER},   {157, SDL_SCANCODE_RCTRL},
        {181, SDL_SCANCODE_KP_DIVIDE}, {184, SDL_SCANCODE_RALT},       {200, SDL_SCANCODE_UP},
        {201, SDL_SCANCODE_PAGEUP},    {203, SDL_SCANCODE_LEFT},       {205, SDL_SCANCODE_RIGHT},
        {207, SDL_SCANCODE_END},       {208, SDL_SCANCODE_DOWN},       {209, SDL_SCANCODE_PAGEDOWN},
        {211, SDL_SCANCODE_DELETE},
    };
    for (const auto& k : keys)
    {
        EXPECT_EQ(Keyboard_CodeFromScancode(k.scancode), k.code) << SDL_GetScancodeName(k.scancode);
        EXPECT_EQ(Keyboard_ScancodeFromCode(k.code), k.scancode) << k.code;
    }
    // Other scancodes of the same keys read as those keys.
    EXPECT_EQ(Keyboard_CodeFromScancode(SDL_SCANCODE_NONUSHASH), 43);
    // Only this direction is checked for the extra scancodes: several may give one code, but a
    // code gives back a single scancode.
    EXPECT_EQ(Keyboard_CodeFromScancode(SDL_SCANCODE_AUDIOMUTE), 160);
    EXPECT_EQ(Keyboard_CodeFromScancode(SDL_SCANCODE_SYSREQ), 183);
    EXPECT_EQ(Keyboard_CodeFromScancode(SDL_SCANCODE_MENU), 221);
}

// Opens the input system for each test and closes it afterwards. Tests release their devices
// themselves, before TearDown runs.
class HardwareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The virtual input is set up before the system opens. A failed open stops the test here,
        // so its body never runs against a closed system.
        test::VirtualInput_Init();
        ASSERT_EQ(InputSystem_Open(), 1);
    }
    void TearDown() override { InputSystem_Close(); }

    // Lists instance numbers in the order of the walk. The callback has no captures, so the vector
    // travels through the data pointer, and returning 1 asks for the next controller.
    static std::vector<int32_t> Controllers(int forceFeedbackOnly)
    {
        std::vector<int32_t> found;
        Controller_Enumerate(
            forceFeedbackOnly,
            [](int32_t instance, void* data) {
                static_cast<std::vector<int32_t>*>(data)->push_back(instance);
                return 1;
            },
            &found);
        return found;
    }

    // Takes an index into the enumeration, not an instance number. Gives null when there is no
    // such controller or it cannot be created; otherwise the caller must release the device. The
    // result of the acquire is not passed on, so a failure there shows up in the first Read.
    static InputHardware* AcquiredController(size_t index)
    {
        const std::vector<int32_t> found = Controllers(0);
        if (index >= found.size())
            return nullptr;
        InputHardware* device = Controller_Create(found[index]);
        if (device)
            InputHardware_Acquire(device);
        return device;
    }

    // Pumps first, so that changes just made on the virtual pad are in the state. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value, so after a failure the
    // caller still gets a state to look at.
    static ControllerState Read(InputHardware* device)
    {
        test::PumpMessages();
        ControllerState state{};
        EXPECT_EQ(InputHardware_GetControllerState(device, &state), HARDWARE_OK);
        return state;
    }
};

TEST_F(HardwareTest, KeyboardStateFollowsTheKeyEvents)
{
    InputHardware* keyboard = Keyboard_Create();
    ASSERT_NE(keyboard, nullptr);
    uint8_t keys[256];
    EXPECT_EQ(InputHardware_GetKeyboardState(keyboard, keys), HARDWARE_NOT_ACQUIRED);
    ASSERT_EQ(InputHardware_Acquire(keyboard), 1);

    // Return and the keypad's Enter have separate codes, 28 and 156, and must not be merged.
    test::PushKey(SDL_SCANCODE_RETURN, true);
    test::PushKey(SDL_SCANCODE_KP_ENTER, true);
    test::PushKey(SDL_SCANCODE_A, true); // down and up before the read: never seen
    test::PushKey(SDL_SCANCODE_A, false);
    test::PumpMessages();
    ASSERT_EQ(InputHardware_GetKeyboardState(keyboard, keys), HARDWARE_OK);
    // Goes through all 256 codes, so a key that lights up a second slot is caught as well. A held
    // key reads 0x80, not 1.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(keys[code], code == 28 || code == 156 ? 0x80 : 0) << code;

    // No PumpMessages call follows this push, so the read has to notice the release without one.
    test::PushKey(SDL_SCANCODE_RETURN, false);
    ASSERT_EQ(InputHardware_GetKeyboardState(keyboard, keys), HARDWARE_OK);
    EXPECT_EQ(keys[28], 0);
    // The other key is still held: letting one go must not clear the rest.
    EXPECT_EQ(keys[156], 0x80);

    InputHardware_Unacquire(keyboard);
    EXPECT_EQ(InputHardware_GetKeyboardState(keyboard, keys), HARDWARE_NOT_ACQUIRED);
    InputHardware_Release(keyboard);
}

TEST_F(HardwareTest, AxesKeepTheirOrderAndDefaultRange)
{
    test::VirtualPad pad("Eight axes");
    InputHardware* device = AcquiredController(0);
    ASSERT_NE(device, nullptr);
    // Every axis gets a different value, so two swapped axes cannot pass. The default range is the
    // raw value plus 32768: -32768 reads 0, -1000 reads 31768 and 32767 reads 65535.
    const int16_t set[AXIS_COUNT] = {-32768, -1000, 0, 1, 1000, 32767, -20000, 20000};
    for (int axis = 0; axis < AXIS_COUNT; ++axis)
        pad.SetAxis(axis, set[axis]);
    const ControllerState state = Read(device);
    for (int axis = 0; axis < AXIS_COUNT; ++axis)
        EXPECT_EQ(state.axes[axis], set[axis] + 32768) << axis;
    InputHardware_Release(device);
}

// A game controller gives its axes as a DirectInput driver gives such a pad,
// so at rest every axis reads its centre.
TEST_F(HardwareTest, GameControllerAxesComeInTheDriversOrder)
{
    test::VirtualPad pad = test::VirtualPad::GameController("Known pad");
    InputHardware* device = AcquiredController(0);
    ASSERT_NE(device, nullptr);
    // Read before any axis is set, so this is the state of an untouched pad.
    const ControllerState rest = Read(device);
    for (int axis = 0; axis < AXIS_COUNT; ++axis)
        EXPECT_EQ(rest.axes[axis], 32768) << axis;

    // The int16_t fields are what the pad is given and the int32_t fields what must be read. Both
    // triggers share Z and pull it opposite ways: left alone gives 65535, right alone 0, and both
    // together cancel out at 32768. A released trigger is -32768, not 0, so the stick rows pass
    // that value for both.
    struct Case
    {
        const char* what;
        int16_t leftX, leftY, rightX, rightY, leftTrigger, rightTrigger;
        int32_t x, y, z, rx, ry;
    } cases[] = {
        {"left stick", -32768, 32767, 0, 0, -32768, -32768, 0, 65535, 32768, 32768, 32768},
        {"right stick", 0, 0, 32767, -32768, -32768, -32768, 32768, 32768, 32768, 65535, 0},
        {"left trigger", 0, 0, 0, 0, 32767, -32768, 32768, 32768, 65535, 32768, 32768},
        {"right trigger", 0, 0, 0, 0, -32768, 32767, 32768, 32768, 0, 32768, 32768},
        {"both triggers", 0, 0, 0, 0, 32767, 32767, 32768, 32768, 32768, 32768, 32768},
    };
    for (const Case& c : cases)
    {
        // All six inputs are set in each round, so nothing is left over from the case before.
        pad.SetAxis(test::PAD_LEFT_X, c.leftX);
        pad.SetAxis(test::PAD_LEFT_Y, c.leftY);
        pad.SetAxis(test::PAD_RIGHT_X, c.rightX);
        pad.SetAxis(test::PAD_RIGHT_Y, c.rightY);
        pad.SetAxis(test::PAD_LEFT_TRIGGER, c.leftTrigger);
        pad.SetAxis(test::PAD_RIGHT_TRIGGER, c.rightTrigger);
        const ControllerState state = Read(device);
        EXPECT_EQ(state.axes[AXIS_X], c.x) << c.what;
        EXPECT_EQ(state.axes[AXIS_Y], c.y) << c.what;
        // One trigger moves by 65535, and half of that is not a whole number, so the result may be
        // off by one either way.
        EXPECT_NEAR(state.axes[AXIS_Z], c.z, 1) << c.what;
        EXPECT_EQ(state.axes[AXIS_RX], c.rx) << c.what;
        EXPECT_EQ(state.axes[AXIS_RY], c.ry) << c.what;
        // No stick or trigger feeds these three, so they stay at the centre throughout.
        for (int axis : {int(AXIS_RZ), int(AXIS_SLIDER0), int(AXIS_SLIDER1)})
            EXPECT_EQ(state.axes[axis], 32768) << c.what << " " << axis;
    }
    InputHardware_Release(device);
}

TEST_F(HardwareTest, NothingIsAcquiredInTheBackground)
{
    test::VirtualPad pad("Pad");
    InputHardware* keyboard = Keyboard_Create();
    // at() throws when no controller is listed, which fails the test instead of reading past the
    // end.
    InputHardware* device = Controller_Create(Controllers(0).at(0));
    ASSERT_NE(device, nullptr);
    InputSystem_SetForeground(0);
    EXPECT_EQ(InputHardware_Acquire(keyboard), 0);
    EXPECT_EQ(InputHardware_Acquire(device), 0);
    uint8_t keys[256];
    // A refused acquire must leave the device as it was, not half acquired.
    EXPECT_EQ(InputHardware_GetKeyboardState(keyboard, keys), HARDWARE_NOT_ACQUIRED);
    InputSystem_SetForeground(1);
    // The same devices can be acquired once the program is in front again; they need not be
    // created anew.
    EXPECT_EQ(InputHardware_Acquire(keyboard), 1);
    EXPECT_EQ(InputHardware_Acquire(device), 1);
    InputHardware_Release(device);
    InputHardware_Release(keyboard);
}

TEST_F(HardwareTest, StickRangeAndDeadZone)
{
    test::VirtualPad pad("Stick");
    InputHardware* device = AcquiredController(0);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(InputHardware_SetRange(device, AXIS_X, -128, 127), 1);
    ASSERT_EQ(InputHardware_SetRange(device, AXIS_Y, -128, 127), 1);
    // The dead zone is in ten-thousandths of the way from the centre to the end: 2500 is a
    // quarter, or 8192 of 32768 raw steps.
    ASSERT_EQ(InputHardware_SetDeadZone(device, AXIS_X, 2500), 1);
    ASSERT_EQ(InputHardware_SetDeadZone(device, AXIS_Y, 2500), 1);
    // Refused in turn: an axis past the last one, a range with no width, and a dead zone above the
    // whole, 10000.
    EXPECT_EQ(InputHardware_SetRange(device, AXIS_COUNT, -1, 1), 0);
    EXPECT_EQ(InputHardware_SetRange(device, AXIS_Z, 5, 5), 0);
    EXPECT_EQ(InputHardware_SetDeadZone(device, AXIS_Z, 10001), 0);

    // Up to 8192 steps from the centre reads 0, and what is left is stretched over the full range,
    // so there is no jump at the edge. For 16384, (16384 - 8192) / 24576 is a third: 127 / 3
    // rounds to 42, and on the other side -128 / 3 rounds to -43. At 24576 it is two thirds,
    // 84.67, which rounds to 85.
    const struct
    {
        int16_t value;
        int32_t expected;
    } cases[] = {
        {0, 0},       {8191, 0},      {-8192, 0},     {16384, 42},    {-16384, -43},
        {24576, 85},  {32767, 127},   {-32768, -128}, {-32767, -128},
    };
    for (const auto& c : cases)
    {
        pad.SetAxis(AXIS_X, c.value);
        pad.SetAxis(AXIS_Y, c.value);
        pad.SetAxis(AXIS_Z, c.value);
        const ControllerState state = Read(device);
        EXPECT_EQ(state.axes[AXIS_X], c.expected) << c.value;
        EXPECT_EQ(state.axes[AXIS_Y], c.expected) << c.value;
        // The refused calls above must not have changed this axis: 8191 still reads 40959, with no
        // dead zone.
        EXPECT_EQ(state.axes[AXIS_Z], c.value + 32768) << c.value; // untouched
    }
    InputHardware_Release(device);
}

TEST_F(HardwareTest, HatsInHundredthsOfADegreeAndButtons)
{
    test::VirtualPad pad("Hats");
    InputHardware* device = AcquiredController(0);
    ASSERT_NE(device, nullptr);
    // Angles run clockwise from up, so right is 90 degrees, or 9000. Up is 0, which is why a
    // centred hat needs a value of its own.
    const struct
    {
        uint8_t directions;
        uint32_t expected;
    } cases[] = {
        {0, HAT_CENTRED},
        {test::HAT_UP, 0},
        {test::HAT_UP | test::HAT_RIGHT, 4500},
        {test::HAT_RIGHT, 9000},
        {test::HAT_DOWN | test::HAT_RIGHT, 13500},
        {test::HAT_DOWN, 18000},
        {test::HAT_DOWN | test::HAT_LEFT, 22500},
        {test::HAT_LEFT, 27000},
        {test::HAT_UP | test::HAT_LEFT, 31500},
    };
    for (const auto& c : cases)
    {
        // Only the third hat moves. The first is checked below to show that hats do not leak into
        // each other.
        pad.SetHat(2, c.directions);
        const ControllerState state = Read(device);
        EXPECT_EQ(state.hats[2], c.expected) << int(c.directions);
        EXPECT_EQ(state.hats[0], HAT_CENTRED);
    }

    // The first and last of the 32 buttons, to catch an index that is off by one at either end.
    pad.SetButton(0, true);
    pad.SetButton(31, true);
    ControllerState state = Read(device);
    for (int button = 0; button < 32; ++button)
        EXPECT_EQ(state.buttons[button], button == 0 || button == 31 ? 0x80 : 0) << button;
    pad.SetButton(0, false);
    state = Read(device);
    EXPECT_EQ(state.buttons[0], 0);
    InputHardware_Release(device);
}

TEST_F(HardwareTest, WhatAControllerLacksReadsAtRest)
{
    // A pad with two axes, four buttons and no hat. The state has the same size for every
    // controller, so the rest must be filled with resting values.
    test::VirtualPad pad("Small", false, 2, 4, 0);
    InputHardware* device = AcquiredController(0);
    ASSERT_NE(device, nullptr);
    InputHardware_SetRange(device, AXIS_X, -128, 127);
    for (int button = 0; button < 4; ++button)
        pad.SetButton(button, true);
    const ControllerState state = Read(device);
    // Rest follows the range that was set: the middle of -128 to 127 reads 0, while axes left at
    // the default range read 32768.
    EXPECT_EQ(state.axes[AXIS_X], 0);
    for (int axis = AXIS_Z; axis < AXIS_COUNT; ++axis)
        EXPECT_EQ(state.axes[axis], 32768) << axis;
    for (uint32_t hat : state.hats)
        EXPECT_EQ(hat, HAT_CENTRED);
    for (int button = 0; button < 32; ++button)
        EXPECT_EQ(state.buttons[button], button < 4 ? 0x80 : 0) << button;
    InputHardware_Release(device);
}

TEST_F(HardwareTest, AcquiringAndLosingAController)
{
    test::VirtualPad pad("Unplugged");
    const std::vector<int32_t> found = Controllers(0);
    // Exactly one controller must be listed, since the test goes on to use its instance number
    // after the pad is gone.
    ASSERT_EQ(found.size(), 1u);
    InputHardware* device = Controller_Create(found[0]);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(InputHardware_GetInstance(device), found[0]);
    ControllerState state{};
    EXPECT_EQ(InputHardware_GetControllerState(device, &state), HARDWARE_NOT_ACQUIRED);
    ASSERT_EQ(InputHardware_Acquire(device), 1);
    EXPECT_EQ(InputHardware_GetControllerState(device, &state), HARDWARE_OK);

    // Unplugged while acquired. The first read then says LOST rather than NOT_ACQUIRED, so a
    // caller can tell a vanished pad from one it has not acquired. After the failed acquire, the
    // answer is the ordinary NOT_ACQUIRED.
    pad.Detach();
    test::PumpMessages();
    EXPECT_EQ(InputHardware_GetControllerState(device, &state), HARDWARE_LOST);
    EXPECT_EQ(InputHardware_Acquire(device), 0);
    EXPECT_EQ(InputHardware_GetControllerState(device, &state), HARDWARE_NOT_ACQUIRED);
    // A lost device still has to be released. Its instance number is of no more use, as the next
    // line shows.
    InputHardware_Release(device);
    EXPECT_EQ(Controller_Create(found[0]), nullptr);
}

TEST_F(HardwareTest, EnumerationAndForceFeedback)
{
    test::VirtualPad plain("Plain Pad");
    test::VirtualPad rumble("Rumble Pad", true);
    const std::vector<int32_t> all = Controllers(0);
    const std::vector<int32_t> withFeedback = Controllers(1);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(withFeedback.size(), 1u);
    // The filter only leaves controllers out; the one that remains keeps the instance number it
    // has in the full list.
    EXPECT_EQ(withFeedback[0], all[1]);

    const char* names[] = {"Plain Pad", "Rumble Pad"};
    for (size_t i = 0; i < all.size(); ++i)
    {
        InputHardware* device = Controller_Create(all[i]);
        ASSERT_NE(device, nullptr);
        char name[64];
        ASSERT_EQ(InputHardware_GetProductName(device, name, sizeof name), 1);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(InputHardware_HasForceFeedback(device), i == 1 ? 1 : 0);
        // Room for five characters and the terminator, so the names are cut to "Plain" and
        // "Rumbl".
        char cut[6];
        InputHardware_GetProductName(device, cut, sizeof cut);
        EXPECT_EQ(std::string(cut), std::string(names[i]).substr(0, 5));
        InputHardware_Release(device);
    }

    // The callback below adds one and then, through the comma operator, returns 0 to stop. With
    // two pads attached, a walk that ignored the answer would count 2.
    int calls = 0;
    Controller_Enumerate(
        0, [](int32_t, void* data) { return ++*static_cast<int*>(data), 0; }, &calls);
    EXPECT_EQ(calls, 1); // the callback ends the walk

    InputHardware* keyboard = Keyboard_Create();
    // Filled beforehand to show that a failed call empties the buffer instead of leaving old text
    // in it.
    char name[8] = "x";
    EXPECT_EQ(InputHardware_GetProductName(keyboard, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    // A keyboard is the same type as a controller but has no instance number, so it answers -1,
    // and the axis call after it is refused.
    EXPECT_EQ(InputHardware_GetInstance(keyboard), -1);
    EXPECT_EQ(InputHardware_SetRange(keyboard, AXIS_X, -128, 127), 0);
    InputHardware_Release(keyboard);
}

TEST(Cursor, ScreenToClientIsRelativeToTheClientArea)
{
    Window_RegisterClass("CursorTest", nullptr);
    HWND window = Window_Create("CursorTest", "c", WS_POPUP, 300, 200, 100, 50);
    ASSERT_NE(window, nullptr);
    // Screen point first, then the expected client point. The client area starts at 300, 200, so
    // 310, 190 becomes 10, -10. Points outside the window give negative or large values and are
    // not clamped.
    const int points[][4] = {{310, 190, 10, -10}, {300, 200, 0, 0}, {0, 500, -300, 300}};
    for (const auto& p : points)
    {
        int x = p[0], y = p[1];
        Cursor_ScreenToClient(window, &x, &y);
        EXPECT_EQ(x, p[2]);
        EXPECT_EQ(y, p[3]);
    }
    int x = 7, y = 8;
    // Without a window there is nothing to subtract, so the point must come back unchanged.
    Cursor_ScreenToClient(nullptr, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    Window_Destroy(window);
}
} // namespace
