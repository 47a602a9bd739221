/*
 * Checks the Input layer, which turns raw port values into named codes, scaled floats and
 * per-frame edges. A test attaches virtual pads, calls Input_Init, then changes devices and runs
 * frames, each a message pump followed by Input_Update, and queries an InputDevice by code. Name
 * lookup and pad model detection are tested beside this, partly without the fixture. The pad
 * model, the pad limit and the fact that Input has been started are module state, so they are
 * reset between tests. The last test runs a whole engine frame to check that input is read before
 * the processes run.
 */
#include "Engine/Base/Memory.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Input/Input.h"
#include "Main/Main.h"
#include "Platform/System/Input.h"
#include "Support/VirtualInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Keys are pushed by system scancode but queried by keyboard code, so pushing kReturn shows up at
// code 28.
const int kReturn = Keyboard_ScancodeFromCode(28);

// The system's stick value that reads as this raw X or Y value once the
// stick's range (-128..127) and dead zone (a quarter) are applied.
int16_t StickValueFor(int raw)
{
    // Without this case 0 would fall through to the negative formula and give -8192, the edge of
    // the dead zone, instead of a centred stick.
    if (raw == 0)
        return 0;
    // The inverse of the dead zone scaling: the first quarter of the travel is skipped and raw
    // 1..127 is spread over the rest. Raw 64 gives 0.25 + 0.75 * 64 / 127 = 0.628, which is 20576;
    // raw 127 gives 32767.
    if (raw > 0)
        return static_cast<int16_t>(std::lround((0.25 + 0.75 * raw / 127.0) * 32767.0));
    // The negative side has one step more on both scales, hence 128 and 32768. Raw -10 gives
    // -10112 and raw -128 gives -32768; the sign is applied before the cast because +32768 does
    // not fit in 16 bits.
    return static_cast<int16_t>(-std::lround((0.25 + 0.75 * -raw / 128.0) * 32768.0));
}

// The pads are members, so they still exist while TearDown shuts Input down. A test calls
// Input_Init itself, after it has attached its pads and set any pad limit.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::VirtualInput_Init();
        App_InitGlobals();
        App_InitRecord();
    }
    void TearDown() override
    {
        // Input does not start again after a shutdown, and tests also change the pad model and
        // limit. The reset has to follow the shutdown so that the next test can start from the
        // defaults.
        Input_Shutdown();
        Input_ResetForTests();
    }

    // The reference stays valid when more pads are attached: the vector may move its pointers, but
    // not the pads they own.
    test::VirtualPad& Attach(const std::string& name, bool forceFeedback = false)
    {
        pads.push_back(std::make_unique<test::VirtualPad>(name, forceFeedback));
        return *pads.back();
    }

    // One frame as the main loop runs it: messages first, then the input update.
    static void Frame()
    {
        test::PumpMessages();
        Input_Update(0.016f);
    }

    static InputDevice* Keyboard() { return Input_GetDevice(INPUT_KEYBOARD, 0); }
    static InputDevice* Pad(uint32_t index = 0) { return Input_GetDevice(INPUT_PAD, index); }

    std::vector<std::unique_ptr<test::VirtualPad>> pads;
};

TEST_F(InputTest, NamesFindTheirCodes)
{
    // Names can be looked up between Input_Init and Input_Shutdown; after the shutdown a lookup
    // gives -1.
    Input_Init();
    // A name is looked up within one device type, so "Y" is 21 on the keyboard and 16 on a pad,
    // and "Cross" is unknown to the keyboard. Several names may share a pad code, as "A", "Cross"
    // and "3" do with 18. Callers pass the bare name: the stored form with its prefix, "K|Escape",
    // does not match.
    const struct
    {
        int32_t type;
        const char* name;
        int32_t code;
    } cases[] = {
        {INPUT_KEYBOARD, "escape", 1},
        {INPUT_KEYBOARD, "ESCAPE", 1},
        {INPUT_KEYBOARD, "1", 2},
        {INPUT_KEYBOARD, "Back", 14},
        {INPUT_KEYBOARD, "Return", 28},
        {INPUT_KEYBOARD, "Y", 21},
        {INPUT_KEYBOARD, "Numpad0", 82},
        {INPUT_KEYBOARD, "Oem_102", 86},
        {INPUT_KEYBOARD, "NumPadEnter", 156},
        {INPUT_KEYBOARD, "Up", 200},
        {INPUT_KEYBOARD, "MediaSelect", 237},
        {INPUT_KEYBOARD, "K|Escape", -1},
        {INPUT_KEYBOARD, "", -1},
        {INPUT_KEYBOARD, "Cross", -1},
        {INPUT_MOUSE, "X", 0},
        {INPUT_MOUSE, "rightbutton", 3},
        {INPUT_MOUSE, "Escape", -1},
        {INPUT_PAD, "Left", 0},
        {INPUT_PAD, "SecondaryYAxis", 15},
        {INPUT_PAD, "A", 18},
        {INPUT_PAD, "Cross", 18},
        {INPUT_PAD, "3", 18},
        {INPUT_PAD, "Y", 16},
        {INPUT_PAD, "1", 16},
        {INPUT_PAD, "5", 20},
        {INPUT_PAD, "6", 22},
        {INPUT_PAD, "Back", 25},
        {INPUT_PAD, "select", 25},
        {INPUT_PAD, "RThumb", 29},
        {INPUT_PAD, "7", -1},
        {3, "Escape", -1},
        {-1, "Escape", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Input_FindCode(c.type, c.name), c.code) << c.type << " " << c.name;
    EXPECT_EQ(Input_FindCode(INPUT_KEYBOARD, nullptr), -1);
    // A name far longer than the known ones must come back as unknown too.
    EXPECT_EQ(Input_FindCode(INPUT_KEYBOARD, std::string(300, 'A').c_str()), -1);
}

TEST(InputNames, RegisterJoinsAliasesAndMatchIgnoresCase)
{
    // A table of the test's own, zeroed so that its alias slots start as null. Neither the fixture
    // nor Input_Init is needed for it.
    InputAliasTable table{};
    EXPECT_EQ(Input_MatchName(&table, 5, "P|Left"), 0); // no aliases yet
    // The stored alias is the letter after "Input", a bar, and what follows the first underscore:
    // "InputPad_Left" becomes "P|Left". Later underscores are kept, so "InputPad_Other_Name"
    // becomes "P|Other_Name". A second name for the same code is appended after a comma.
    Input_RegisterName(&table, 5, "InputPad_Left");
    ASSERT_STREQ(table.aliases[5], "P|Left");
    Input_RegisterName(&table, 5, "InputPad_Other_Name");
    ASSERT_STREQ(table.aliases[5], "P|Left,P|Other_Name");
    Input_RegisterName(&table, 5, "NoBar");   // no "_": nothing
    // 256 is one past the last code, so this name is dropped, and a null name leaves slot 6 empty.
    Input_RegisterName(&table, 256, "InputPad_X");
    Input_RegisterName(&table, 6, nullptr);
    EXPECT_STREQ(table.aliases[5], "P|Left,P|Other_Name");
    EXPECT_EQ(table.aliases[6], nullptr);

    // One whole alias has to match, apart from case. Neither the start of an alias nor the
    // complete joined text counts.
    const struct
    {
        const char* text;
        int match;
    } cases[] = {{"P|Left", 1}, {"p|other_name", 1}, {"P|Le", 0}, {"P|Left,P|Other_Name", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Input_MatchName(&table, 5, c.text), c.match) << c.text;
    EXPECT_EQ(Input_MatchName(&table, 256, "P|Left"), 0);
    EXPECT_EQ(Input_MatchName(nullptr, 5, "P|Left"), 0);

    // Only the first ten aliases count.
    for (int i = 0; i < 11; ++i)
        Input_RegisterName(&table, 7, ("InputKeyboard_" + std::to_string(i)).c_str());
    // Names 0 to 10 make eleven aliases: "K|9" is the tenth and still matches, "K|10" is the
    // eleventh and does not.
    EXPECT_EQ(Input_MatchName(&table, 7, "K|9"), 1);
    EXPECT_EQ(Input_MatchName(&table, 7, "K|10"), 0);
    // Registering allocates the joined texts, and whoever holds the table frees them.
    for (char* text : table.aliases)
        Mem_Free(text);
}

TEST(InputNames, DeviceNames)
{
    // The whole word must match whatever its case, so "Pads" is refused although it begins with
    // "Pad". Null gives -1 like an unknown name.
    const struct
    {
        const char* text;
        int32_t type;
    } cases[] = {{"Keyboard", 0}, {"MOUSE", 1}, {"PAD", 2}, {"pad", 2}, {"Pads", -1},
                 {"Joystick", -1}, {"Abc", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Input_ParseDeviceName(c.text), c.type) << (c.text ? c.text : "none");
}

TEST(InputPadModels, NamesAndDetection)
{
    const char* names[] = {"Generic Controller",    "MadCatz Controller", "Boom PSX-USB Converter",
                           "Gravis Destroyer Tilt", "Saitek Controller",  "Nintendo Wii Controller (ppjoy)",
                           "Generic Controller"};
    // Model 6 falls back to the name of model 0.
    for (uint32_t model = 0; model < 7; ++model)
    {
        char text[64];
        Input_GetPadModelName(model, text, sizeof text);
        EXPECT_STREQ(text, names[model]) << model;
    }
    char cut[8];
    // The buffer takes exactly seven characters and the terminator, so the name is cut after
    // "MadCatz" and still ends properly.
    Input_GetPadModelName(1, cut, sizeof cut);
    EXPECT_STREQ(cut, "MadCatz");

    // An expected 4 means that detection left the model alone, since each case starts from that
    // model. "Catz" or "Destroyer" alone is not enough, and the PPJoy name has to stand at the
    // start of the product name.
    const struct
    {
        const char* product;
        uint32_t model;
    } cases[] = {
        {"Mad Catz Wired Pad", 1},
        {"MADCATZ", 1},
        {"Catz", 4},
        {"Gravis Destroyer TiltPad", 3},
        {"Destroyer", 4},
        {"4 Axis 16 Button Joystick", 2},
        {"4 axis 16 button joystick 2", 4},
        {"PPJoy Virtual joystick 1", 5},
        {"My PPJoy Virtual joystick", 4},
        {"Saitek P880", 4},
        {"", 4},
        {nullptr, 4},
    };
    for (const auto& c : cases)
    {
        Input_SetPadModel(PAD_MODEL_SAITEK); // only the user picks this one
        Input_DetectPadModel(c.product);
        EXPECT_EQ(Input_GetPadModel(), c.model) << (c.product ? c.product : "none");
    }
    // This test has no fixture to clean up after it, and the model would otherwise carry over into
    // tests that expect the generic one.
    Input_ResetForTests(); // the detected model
}

TEST_F(InputTest, PadModelsBindButtons)
{
    test::VirtualPad& pad = Attach("Generic");
    Input_Init();
    ASSERT_EQ(Input_GetPadModel(), PAD_MODEL_GENERIC);
    // The models are switched while Input runs, and a switch keeps bindings the new model does not
    // list, so the order of these cases is part of the test. The unknown model 9 must bind button
    // 1 as model 0 does.
    const struct
    {
        uint32_t model;
        int button; // raw code: button number, counted from 1
        uint32_t code;
    } cases[] = {
        {0, 1, PAD_CROSS},    {0, 4, PAD_TRIANGLE},     {0, 9, PAD_START},     {1, 5, PAD_WHITE},
        {1, 6, PAD_BLACK},    {1, 11, PAD_L1},          {1, 7, PAD_SELECT},    {2, 1, PAD_TRIANGLE},
        {2, 12, PAD_START},   {3, 1, PAD_SQUARE},       {3, 2, PAD_CROSS},     {4, 2, PAD_TRIANGLE},
        {4, 10, PAD_SELECT},  {5, 8, PAD_DIGITAL_UP}, {5, 13, PAD_R2},      {9, 1, PAD_CROSS},
    };
    for (const auto& c : cases)
    {
        Input_SetPadModel(c.model);
        pad.SetButton(c.button - 1, true);
        Frame();
        // All pad codes are checked, not just the expected one, so a button that also drives a
        // second code is noticed.
        for (uint32_t code = 0; code < INPUT_PAD_CODES; ++code)
        {
            // A digital direction also sets its stick direction.
            const bool held = code == c.code || (c.code == PAD_DIGITAL_UP && code == PAD_UP);
            EXPECT_EQ(Input_GetValue(Pad(), code), held ? 1.0f : 0.0f)
                << "model " << c.model << " button " << c.button << " code " << code;
        }
        EXPECT_EQ(Input_JustPressed(Pad(), c.code), 1);
        // Releasing here tests the falling edge and also leaves no button held when the next case
        // changes the bindings.
        pad.SetButton(c.button - 1, false);
        Frame();
        EXPECT_EQ(Input_JustReleased(Pad(), c.code), 1);
    }
}

TEST_F(InputTest, ModelKeepsBindingsItDoesNotList)
{
    test::VirtualPad& pad = Attach("Generic");
    Input_Init();
    Input_SetPadModel(PAD_MODEL_MADCATZ);     // L2 on button 8
    Input_SetPadModel(PAD_MODEL_GRAVIS_DESTROYER); // lists no L2
    // SetButton counts from 0, so 7 is button 8, the one MadCatz gave to L2.
    pad.SetButton(7, true);
    Frame();
    EXPECT_EQ(Input_GetValue(Pad(), PAD_L2), 1.0f);
    pad.SetButton(7, false);
    // Button 5 now feeds two codes at once: L1 from the newer model and White from the older one.
    pad.SetButton(4, true);
    Frame();
    EXPECT_EQ(Input_GetValue(Pad(), PAD_L1), 1.0f); // rebound from 11 to 5
    EXPECT_EQ(Input_GetValue(Pad(), PAD_WHITE), 1.0f); // MadCatz left White on 5
}

TEST_F(InputTest, ProductNameChoosesTheModel)
{
    test::VirtualPad& pad = Attach("Mad Catz Xbox Controller");
    Input_Init();
    EXPECT_EQ(Input_GetPadModel(), PAD_MODEL_MADCATZ);
    // Index 10 is button 11, which is L1 under the MadCatz bindings. It shows that detection
    // during Input_Init also bound the buttons and did not just store the model.
    pad.SetButton(10, true);
    Frame();
    EXPECT_EQ(Input_GetValue(Pad(), PAD_L1), 1.0f);
}

TEST_F(InputTest, StickMathsAndDeadZone)
{
    test::VirtualPad& pad = Attach("Stick");
    Input_Init();
    // The dead zone applies to the directions but not to the axis: raw 9 is 0.071, which the axis
    // reports while Right stays 0, and raw 10 is 0.079 and passes. Positive values are divided by
    // 127 and negative ones by 128, so both ends reach exactly 1.
    const struct
    {
        int raw;
        float axis, negative, positive;
    } cases[] = {
        {0, 0.0f, 0.0f, 0.0f},
        {9, 9 / 127.0f, 0.0f, 0.0f}, // below the 0.075 dead zone
        {10, 10 / 127.0f, 0.0f, 10 / 127.0f},
        {64, 64 / 127.0f, 0.0f, 64 / 127.0f},
        {127, 1.0f, 0.0f, 1.0f},
        {-9, -9 / 128.0f, 0.0f, 0.0f},
        {-10, -10 / 128.0f, 10 / 128.0f, 0.0f},
        {-128, -1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        pad.SetAxis(AXIS_X, StickValueFor(c.raw));
        Frame();
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_X_AXIS), c.axis) << c.raw;
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_LEFT), c.negative) << c.raw;
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_RIGHT), c.positive) << c.raw;
    }

    // The vertical axis reads upwards: the device's -Y. Full up reads a little
    // past 1 on the axis; the direction stays at 1.
    const struct
    {
        int y; // the device's raw Y
        float axis, up, down;
    } vertical[] = {
        {-10, 10 / 127.0f, 10 / 127.0f, 0.0f},
        {9, -9 / 128.0f, 0.0f, 0.0f},
        {127, -127 / 128.0f, 0.0f, 127 / 128.0f},
        {-128, 128 / 127.0f, 1.0f, 0.0f},
    };
    // The horizontal cases end at full left, so X is centred before the vertical ones.
    pad.SetAxis(AXIS_X, 0);
    // The sign is turned before scaling, so up is divided by 127 and down by 128. Full up is 128 /
    // 127 = 1.008 on the axis and is cut to 1 for the direction; full down is 127 / 128 = 0.992
    // and so does not quite reach 1.
    for (const auto& v : vertical)
    {
        pad.SetAxis(AXIS_Y, StickValueFor(v.y));
        Frame();
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_Y_AXIS), v.axis) << v.y;
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_UP), v.up) << v.y;
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_DOWN), v.down) << v.y;
    }

    // The second stick: Rz across, Z down the screen, with no dead zone.
    const struct
    {
        int16_t value;
        float axis;
    } second[] = {{0, 0.0f}, {32767, 1.0f}, {-32768, -1.0f}, {1000, 1000 / 32767.0f}, {-1000, -1000 / 32768.0f}};
    // These axes keep their 16-bit precision: 1000 / 32767 is about 0.03, which the first stick's
    // dead zone would have swallowed. Z is not turned round as Y is, so both axes read with the
    // device's sign.
    for (const auto& s : second)
    {
        pad.SetAxis(AXIS_RZ, s.value);
        pad.SetAxis(AXIS_Z, s.value);
        Frame();
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_SECONDARY_X_AXIS), s.axis) << s.value;
        EXPECT_FLOAT_EQ(Input_GetValue(Pad(), PAD_SECONDARY_Y_AXIS), s.axis) << s.value;
    }
}

TEST_F(InputTest, PadDirectionsFireOncePastHalfWay)
{
    test::VirtualPad& pad = Attach("Stick");
    Input_Init();
    // 64 / 127 = 0.504 is the first value past one half and fires; 63 / 127 = 0.496 does not.
    // Falling back to 60 (0.472) is no release but arms the direction again, so 70 fires a second
    // time. The release comes when the value reaches 0, which raw 5 does inside the dead zone.
    const struct
    {
        int raw;
        int pressed, released;
    } frames[] = {{20, 0, 0}, {40, 0, 0}, {63, 0, 0}, {64, 1, 0}, {100, 0, 0},
                  {127, 0, 0}, {60, 0, 0}, {70, 1, 0},  {5, 0, 1},   {0, 0, 0}};
    for (const auto& f : frames)
    {
        pad.SetAxis(AXIS_X, StickValueFor(f.raw));
        Frame();
        EXPECT_EQ(Input_JustPressed(Pad(), PAD_RIGHT), f.pressed) << f.raw;
        EXPECT_EQ(Input_JustReleased(Pad(), PAD_RIGHT), f.released) << f.raw;
    }
    // Other pad codes fire as soon as they leave 0: X at 20 is 0.157 on the axis.
    pad.SetAxis(AXIS_X, StickValueFor(20));
    Frame();
    // Both codes follow the same stick, but Right is still below one half here while the axis has
    // already left 0.
    EXPECT_EQ(Input_JustPressed(Pad(), PAD_X_AXIS), 1);
    EXPECT_EQ(Input_JustPressed(Pad(), PAD_RIGHT), 0);
}

TEST_F(InputTest, KeysAcrossFrames)
{
    Input_Init();
    InputDevice* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(Input_GetDeviceType(keyboard), INPUT_KEYBOARD);
    // Pressed is true in the first frame of a hold alone and released in the first frame after it,
    // while down follows the key.
    const struct
    {
        bool held;
        int down, pressed, released;
    } frames[] = {{true, 1, 1, 0}, {true, 1, 0, 0}, {true, 1, 0, 0}, {false, 0, 0, 1}, {false, 0, 0, 0}};
    for (const auto& f : frames)
    {
        test::PushKey(kReturn, f.held);
        Frame();
        EXPECT_EQ(Input_IsDown(keyboard, 28), f.down);
        EXPECT_EQ(Input_JustPressed(keyboard, 28), f.pressed);
        EXPECT_EQ(Input_JustReleased(keyboard, 28), f.released);
        EXPECT_EQ(Input_GetValue(keyboard, 28), f.down ? 1.0f : 0.0f);
    }
    // Pressed and released between two frames: never seen.
    test::PushKey(kReturn, true);
    // Both events are queued before the pump, so the update sees just the final state, which is
    // up.
    test::PushKey(kReturn, false);
    Frame();
    EXPECT_EQ(Input_IsDown(keyboard, 28), 0);
    EXPECT_EQ(Input_JustPressed(keyboard, 28), 0);

    // Codes are 16-bit; those of 256 and more read 0.
    test::PushKey(kReturn, true);
    Frame();
    // 65536 + 28 keeps 28 in its low 16 bits and reads the Return key, which is held.
    EXPECT_EQ(Input_GetValue(keyboard, 65536 + 28), 1.0f);
    // These codes must not wrap to 8 bits: 300 would then become 44 and read some other key.
    for (uint32_t code : {256u, 300u, 65535u})
    {
        EXPECT_EQ(Input_GetValue(keyboard, code), 0.0f) << code;
        EXPECT_EQ(Input_IsDown(keyboard, code), 0) << code;
        EXPECT_EQ(Input_JustPressed(keyboard, code), 0) << code;
        EXPECT_EQ(Input_JustReleased(keyboard, code), 0) << code;
    }
    EXPECT_EQ(Input_GetValue(nullptr, 28), 0.0f);
    EXPECT_EQ(Input_JustPressed(nullptr, 28), 0);
    EXPECT_EQ(Input_GetDeviceType(nullptr), INPUT_NO_DEVICE);
}

TEST_F(InputTest, DevicesAndThePadLimit)
{
    Attach("First");
    Attach("Second");
    Input_Init();
    // Were the second call to start Input again, the keyboard and mouse counts below could double.
    Input_Init(); // once only
    EXPECT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 1u);
    EXPECT_EQ(Input_GetDeviceCount(INPUT_MOUSE), 1u);
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 2u);
    EXPECT_EQ(Input_GetDeviceCount(3), 0u);
    // The limit is a ceiling and not a count: it is 8 by default although two pads are attached.
    EXPECT_EQ(Input_GetPadLimit(), 8u);
    EXPECT_EQ(Input_GetDeviceType(Input_GetDevice(INPUT_MOUSE, 0)), INPUT_MOUSE);
    EXPECT_EQ(Input_GetDeviceType(Pad(1)), INPUT_PAD);
    EXPECT_EQ(Pad(2), nullptr);
    EXPECT_EQ(Input_GetDevice(INPUT_KEYBOARD, 1), nullptr);
    EXPECT_EQ(Input_GetDevice(3, 0), nullptr);

    // The first pad is the controller found first.
    pads[0]->SetButton(0, true);
    Frame();
    EXPECT_EQ(Input_GetValue(Pad(0), PAD_CROSS), 1.0f);
    EXPECT_EQ(Input_GetValue(Pad(1), PAD_CROSS), 0.0f);

    // Lowering the limit after the start hides pads that are already open: they leave the count
    // and can no longer be fetched, while the keyboard is untouched.
    Input_SetPadCount(0);
    EXPECT_EQ(Input_GetPadLimit(), 0u);
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 0u);
    EXPECT_EQ(Pad(0), nullptr);
    Frame(); // hidden pads are not read
    EXPECT_NE(Keyboard(), nullptr);
}

TEST_F(InputTest, KeyboardKeepsAPortWhenControllersReachThePadLimit)
{
    Attach("One");
    Attach("Two");
    Attach("Three");
    // Set before Input_Init, the limit caps the pads from the start. Three controllers compete for
    // two places, and the keyboard must still get its port.
    Input_SetPadCount(2); // as the full-screen start does
    Input_Init();
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 2u);
    ASSERT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 1u);
    test::PushKey(kReturn, true);
    Frame();
    EXPECT_EQ(Input_IsDown(Keyboard(), 28), 1);
}

TEST_F(InputTest, ForceFeedbackControllerIsOnePad)
{
    // A force feedback pad must not be counted twice, once as a controller and once for its
    // motors.
    Attach("Rumble", true);
    Input_Init();
    EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), 1u);
}

TEST_F(InputTest, AGameControllerAtRestReadsZeroEverywhere)
{
    // A local pad and not one from the fixture, so it is gone before TearDown shuts Input down.
    test::VirtualPad pad = test::VirtualPad::GameController("Known pad");
    Input_Init();
    Frame();
    ASSERT_NE(Pad(), nullptr);
    // At rest the trigger axis must read as centred as well, not as pushed to one end.
    for (uint32_t code = 0; code < INPUT_PAD_CODES; ++code)
        EXPECT_EQ(Input_GetValue(Pad(), code), 0.0f) << code;
    pad.SetAxis(test::PAD_LEFT_X, 32767);
    // A trigger has no code of its own here: it moves the secondary Y axis, and pulling the left
    // one takes it to +1.
    pad.SetAxis(test::PAD_LEFT_TRIGGER, 32767);
    Frame();
    EXPECT_EQ(Input_GetValue(Pad(), PAD_X_AXIS), 1.0f);
    EXPECT_EQ(Input_GetValue(Pad(), PAD_RIGHT), 1.0f);
    EXPECT_NEAR(Input_GetValue(Pad(), PAD_SECONDARY_Y_AXIS), 1.0f, 1e-4f); // the triggers' axis
    EXPECT_EQ(Input_GetValue(Pad(), PAD_SECONDARY_X_AXIS), 0.0f);
}

TEST_F(InputTest, DeactivatedDevicesReadZeroUntilAcquiredAgain)
{
    test::VirtualPad& pad = Attach("Pad");
    Input_Init();
    test::PushKey(kReturn, true);
    pad.SetButton(0, true);
    // An axis at its far end, so that the checks below would notice an old value being kept.
    pad.SetAxis(AXIS_RZ, -32768);
    Frame();
    ASSERT_EQ(Input_IsDown(Keyboard(), 28), 1);
    ASSERT_EQ(Input_GetValue(Pad(), PAD_CROSS), 1.0f);
    ASSERT_EQ(Input_GetValue(Pad(), PAD_SECONDARY_X_AXIS), -1.0f);

    App_WndProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    Frame();
    // Input compares with its own previous frame, so losing the keyboard does count as a release
    // here, unlike at the port level.
    EXPECT_EQ(Input_JustReleased(Keyboard(), 28), 1);
    // Axes are the delicate part: at the port level most of them read 32768 at the centre, so a
    // plain 0 from a lost device must not be scaled as a stick held at one end.
    for (int frame = 0; frame < 3; ++frame)
    {
        for (uint32_t code = 0; code < INPUT_PAD_CODES; ++code)
            EXPECT_EQ(Input_GetValue(Pad(), code), 0.0f) << frame << " " << code; // the axes too
        EXPECT_EQ(Input_IsDown(Keyboard(), 28), 0) << frame;
        Frame();
    }

    App_WndProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    Frame();
    // The key was held all along and no new event was pushed; going from 0 back to 1 makes it a
    // fresh press.
    EXPECT_EQ(Input_JustPressed(Keyboard(), 28), 1);
    EXPECT_EQ(Input_GetValue(Pad(), PAD_CROSS), 1.0f);
}

TEST_F(InputTest, MouseInClientPixelsWithinTheWindow)
{
    Window_RegisterClass("MouseTest", nullptr);
    // WS_POPUP windows have no frame, so the client area starts at the window's own corner: (300,
    // 200) for main, and the desktop's corner for other.
    HWND main = Window_Create("MouseTest", "main", WS_POPUP, 300, 200, 200, 100);
    HWND other = Window_Create("MouseTest", "other", WS_POPUP, 0, 0, 800, 600);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    // Input takes the window that mouse positions relate to from the app record, so window and
    // size are set before the first frame.
    App_GetRecord()->window = main;
    App_SetScreenSize(200, 100);
    Input_Init();
    InputDevice* mouse = Input_GetDevice(INPUT_MOUSE, 0);
    ASSERT_NE(mouse, nullptr);

    // The window's corner is subtracted and the result clamped to the screen size: (700, 500)
    // becomes (400, 300) and then (200, 100), and (320, 590) becomes (20, 390) and then (20, 100).
    // The upper bound is included, so X can be 200 and not just 199.
    const struct
    {
        int x, y;       // in the other window, which covers the desktop's corner
        float cx, cy;   // expected client position in the main window
    } cases[] = {{350, 250, 50, 50}, {10, 10, 0, 0}, {700, 500, 200, 100}, {320, 590, 20, 100}};
    for (const auto& c : cases)
    {
        // The warp goes through the other window so that the cursor can also be placed outside the
        // main one. The desktop position is asserted first, since the expected values rest on it.
        test::WarpCursor(other, c.x, c.y);
        Frame();
        int x = 0, y = 0;
        Cursor_GetScreenPos(&x, &y);
        ASSERT_EQ(x, c.x);
        ASSERT_EQ(y, c.y);
        EXPECT_EQ(Input_GetValue(mouse, MOUSE_X), c.cx) << c.x;
        EXPECT_EQ(Input_GetValue(mouse, MOUSE_Y), c.cy) << c.y;
    }

    // Mouse buttons reach Input through the window procedure, so they are sent as messages and not
    // through a virtual device.
    App_WndProc(main, WM_LBUTTONDOWN, 0, 0);
    Frame();
    EXPECT_EQ(Input_IsDown(mouse, MOUSE_LEFT_BUTTON), 1);
    EXPECT_EQ(Input_IsDown(mouse, MOUSE_RIGHT_BUTTON), 0);
    // Two changes in one frame must both be seen, the left release and the right press.
    App_WndProc(main, WM_LBUTTONUP, 0, 0);
    App_WndProc(main, WM_RBUTTONDOWN, 0, 0);
    Frame();
    EXPECT_EQ(Input_JustReleased(mouse, MOUSE_LEFT_BUTTON), 1);
    EXPECT_EQ(Input_IsDown(mouse, MOUSE_RIGHT_BUTTON), 1);
    App_WndProc(main, WM_RBUTTONUP, 0, 0);
    Window_Destroy(other);
    Window_Destroy(main);
}

TEST_F(InputTest, NoStartingAgainAfterShutdown)
{
    Input_Init();
    Input_Shutdown();
    EXPECT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 0u);
    EXPECT_EQ(Input_FindCode(INPUT_KEYBOARD, "Escape"), -1);
    // A start after a shutdown does nothing until the module is reset, so there are still no
    // devices.
    Input_Init();
    EXPECT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 0u);
    // With no devices left, an update just has to return.
    Input_Update(0.016f);
}

// -1 means that the process has not run, which tells a missing call apart from a key that read as
// up.
int g_returnSeen = -1;

Process* ReadReturn(Process* process, float)
{
    g_returnSeen = Input_IsDown(Input_GetDevice(INPUT_KEYBOARD, 0), 28);
    return process;
}

// Neither Input_Init nor Input_Update is called here: Engine_InitModules has to start Input and
// Engine_Update has to update it.
TEST_F(InputTest, EngineFrameReadsInputBeforeTheProcesses)
{
    Engine_InitModules();
    ASSERT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 1u);
    Process_SetUpdate(Process_Create(), ReadReturn);
    test::PushKey(kReturn, true);
    test::PumpMessages();
    // The key went down just before this frame. If the processes ran ahead of the input update,
    // ReadReturn would see the previous state and store 0.
    Engine_Update();
    EXPECT_EQ(g_returnSeen, 1);
    // The engine shuts Input down too, and TearDown then does so a second time.
    Engine_Shutdown();
    EXPECT_EQ(Input_GetDeviceCount(INPUT_KEYBOARD), 0u);
}
} // namespace
