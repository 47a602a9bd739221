// Input devices: the keyboard, the mouse and up to six game controllers
// ("pads"), each a record of one float per input code for this frame and the
// last. Codes are named for the controller configuration files ("Escape",
// "Cross", "LeftButton"); the pad model says which controller button means
// which pad input.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputActionTable;

// Device types.
enum : int32_t
{
    INPUT_KEYBOARD = 0,
    INPUT_MOUSE = 1,
    INPUT_PAD = 2,
    INPUT_NO_DEVICE = 3,
};

// Keyboard codes 0 to 237 are the keys' scan codes (Escape 1, Return 28, the
// arrows 200, 203, 205 and 208): 1 while down.
constexpr uint32_t INPUT_KEY_CODES = 238;

// Mouse codes: the cursor in client pixels of the main window, the buttons 1 while down.
enum : uint32_t
{
    MOUSE_X = 0,
    MOUSE_Y = 1,
    MOUSE_LEFT_BUTTON = 2,
    MOUSE_RIGHT_BUTTON = 3,
    INPUT_MOUSE_CODES = 4,
};

// Pad codes: the axes in -1..1, everything else in 0..1.
enum : uint32_t
{
    PAD_LEFT,
    PAD_RIGHT,
    PAD_UP,
    PAD_DOWN,
    PAD_X_AXIS,
    PAD_Y_AXIS,
    PAD_DIGITAL_LEFT,
    PAD_DIGITAL_RIGHT,
    PAD_DIGITAL_UP,
    PAD_DIGITAL_DOWN,
    PAD_SECONDARY_LEFT,
    PAD_SECONDARY_RIGHT,
    PAD_SECONDARY_UP,
    PAD_SECONDARY_DOWN,
    PAD_SECONDARY_X_AXIS,
    PAD_SECONDARY_Y_AXIS,
    PAD_TRIANGLE,
    PAD_CIRCLE,
    PAD_CROSS,
    PAD_SQUARE,
    PAD_L1,
    PAD_L2,
    PAD_R1,
    PAD_R2,
    PAD_START,
    PAD_SELECT,
    PAD_WHITE,
    PAD_BLACK,
    PAD_LTHUMB,
    PAD_RTHUMB,
    INPUT_PAD_CODES,
};

// Pad models.
enum : uint32_t
{
    PAD_MODEL_GENERIC,
    PAD_MODEL_MADCATZ,
    PAD_MODEL_BOOM_PSX_USB,
    PAD_MODEL_GRAVIS_DESTROYER,
    PAD_MODEL_SAITEK,
    PAD_MODEL_WII_PPJOY,
    INPUT_PAD_MODELS,
};

struct InputDevice
{
    int32_t type;
    InputActionTable* padBindings; // pads only
    uint8_t keyboardPort;          // keyboards only
    float current[256];
    float previous[256];
};

// One text of aliases per code, "P|Cross" or "P|Triangle,P|Y,P|1".
struct InputAliasTable
{
    char* aliases[256];
};

// Builds the names and the devices once; later calls do nothing, and there is
// no starting again after Input_Shutdown.
void Input_Init();
void Input_Shutdown();
// Test seam: shuts input down and leaves it as before its first start (pad
// limit and model too), so that a test can start it again.
void Input_ResetForTests();
// Last frame's values become the previous ones, and every device is read.
void Input_Update(float dt);

uint32_t Input_GetDeviceCount(uint32_t type);
// None out of range, and none for pads while the pad limit is 0.
InputDevice* Input_GetDevice(uint32_t type, uint32_t index);
int32_t Input_GetDeviceType(const InputDevice* device);
// Codes are taken as 16-bit; those of 256 and more read 0.
float Input_GetValue(const InputDevice* device, uint32_t code);
int Input_IsDown(const InputDevice* device, uint32_t code);
// The frame the input rises: past 0.5 for a pad's directions, else from 0.
int Input_JustPressed(const InputDevice* device, uint32_t code);
int Input_JustReleased(const InputDevice* device, uint32_t code);
// Runs a pad's low- and high-frequency motors at strengths 0..1 for the time
// (0 stops them); 1 when the pad took it. Keyboards, mice and pads without
// motors do nothing.
int Input_Rumble(InputDevice* device, float low, float high, uint32_t milliseconds);

// "Keyboard" 0, "Mouse" 1, "Pad" 2 in any case, else -1.
int32_t Input_ParseDeviceName(const char* text);
// The lowest code of the type that has the name as an alias, or -1.
int32_t Input_FindCode(int32_t type, const char* name);
// 1 when one of the code's first ten aliases equals the text, in any case.
int Input_MatchName(const InputAliasTable* table, uint32_t code, const char* text);
// Adds "InputPad_Left" as "P|Left": the sixth letter, a bar, the part after the first "_".
void Input_RegisterName(InputAliasTable* table, uint32_t code, const char* name);

// n = 0 also hides every pad; the pad records stay.
void Input_SetPadCount(uint32_t n);
uint32_t Input_GetPadLimit();
// Stores the model and binds every pad to it.
void Input_SetPadModel(uint32_t model);
uint32_t Input_GetPadModel();
void Input_GetPadModelName(uint32_t model, char* text, size_t size);
// Chooses the model from a controller's product name; an unknown name keeps it.
void Input_DetectPadModel(const char* productName);
// Writes the bindings the stored model lists; the others keep theirs.
void Input_ApplyPadModel(InputDevice* device);
void Input_AddDevice(int32_t type, InputDevice* device);
void Input_FreeDevice(InputDevice* device);
