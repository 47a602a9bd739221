/*
 * Keeps one list of device records per type and refreshes their values in Input_Update from the
 * controller ports, the keyboard port and the window's cursor and buttons. Input_Init builds the
 * alias tables, then the record pool, then the devices; the query functions afterwards compare a
 * record's current and previous values without reading the hardware. The shared state is the
 * single record g_input. Names go in through Input_RegisterName and are looked up by
 * Input_FindCode, while the stored pad model decides what Input_ApplyPadModel binds.
 * Input_Shutdown gives the records back before it releases their pool.
 */
#include "Engine/Input/Input.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Core/App.h"
#include "Engine/Input/DInput.h"
#include "Platform/System/Input.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr uint32_t kDefaultPadLimit = 8;
constexpr float kStickDeadZone = 0.075f;
// Input_MatchName looks no further than this, so an eleventh alias on a code is stored but not
// found.
constexpr int kMaxAliasItems = 10;

struct CodeName
{
    uint32_t code;
    const char* name;
};

constexpr const char* kMouseNames[INPUT_MOUSE_CODES] = {"X", "Y", "LeftButton", "RightButton"};

// Indexed by pad code, so the order must follow the enumerators. A missing entry would shift the
// later names and leave a null at the end for Register to print.
constexpr const char* kPadNames[INPUT_PAD_CODES] = {
    "Left",          "Right",          "Up",             "Down",           "XAxis",
    "YAxis",         "DigitalLeft",    "DigitalRight",   "DigitalUp",      "DigitalDown",
    "SecondaryLeft", "SecondaryRight", "SecondaryUp",    "SecondaryDown",  "SecondaryXAxis",
    "SecondaryYAxis", "Triangle",      "Circle",         "Cross",          "Square",
    "L1",            "L2",             "R1",             "R2",             "Start",
    "Select",        "White",          "Black",          "LThumb",         "RThumb",
};

// Further names for codes already in kPadNames. With them the text for Cross ends as
// "P|Cross,P|A,P|3".
constexpr CodeName kPadAliases[] = {
    {PAD_CROSS, "A"},    {PAD_CIRCLE, "B"}, {PAD_SQUARE, "X"}, {PAD_TRIANGLE, "Y"},
    {PAD_TRIANGLE, "1"}, {PAD_CIRCLE, "2"}, {PAD_CROSS, "3"},  {PAD_SQUARE, "4"},
    {PAD_L1, "5"},       {PAD_R1, "6"},     {PAD_SELECT, "Back"},
};

// Pairs rather than an indexed array, because the codes have gaps such as 84 and 85. A code
// without a name can still be read by number, but Input_FindCode does not find it.
constexpr CodeName kKeyNames[] = {
    {1, "Escape"},        {2, "1"},           {3, "2"},             {4, "3"},
    {5, "4"},             {6, "5"},           {7, "6"},             {8, "7"},
    {9, "8"},             {10, "9"},          {11, "0"},            {12, "Minus"},
    {13, "Equals"},       {14, "Back"},       {15, "Tab"},          {16, "Q"},
    {17, "W"},            {18, "E"},          {19, "R"},            {20, "T"},
    {21, "Y"},            {22, "U"},          {23, "I"},            {24, "O"},
    {25, "P"},            {26, "LBracket"},   {27, "RBracket"},     {28, "Return"},
    {29, "LControl"},     {30, "A"},          {31, "S"},            {32, "D"},
    {33, "F"},            {34, "G"},          {35, "H"},            {36, "J"},
    {37, "K"},            {38, "L"},          {39, "Semicolon"},    {40, "Apostrophe"},
    {41, "Grave"},        {42, "LShift"},     {43, "Backslash"},    {44, "Z"},
    {45, "X"},            {46, "C"},          {47, "V"},            {48, "B"},
    {49, "N"},            {50, "M"},          {51, "Comma"},        {52, "Period"},
    {53, "Slash"},        {54, "RShift"},     {55, "Multiply"},     {56, "LMenu"},
    {57, "Space"},        {58, "Capital"},    {59, "F1"},           {60, "F2"},
    {61, "F3"},           {62, "F4"},         {63, "F5"},           {64, "F6"},
    {65, "F7"},           {66, "F8"},         {67, "F9"},           {68, "F10"},
    {69, "Numlock"},      {70, "Scroll"},     {71, "Numpad7"},      {72, "Numpad8"},
    {73, "Numpad9"},      {74, "Subtract"},   {75, "Numpad4"},      {76, "Numpad5"},
    {77, "Numpad6"},      {78, "Add"},        {79, "Numpad1"},      {80, "Numpad2"},
    {81, "Numpad3"},      {82, "Numpad0"},    {83, "Decimal"},      {86, "Oem_102"},
    {87, "F11"},          {88, "F12"},        {100, "F13"},         {101, "F14"},
    {102, "F15"},         {112, "Kana"},      {115, "Abnt_C1"},     {121, "Convert"},
    {123, "NoConvert"},   {125, "Yen"},       {126, "Abnt_C2"},     {141, "NumPadEquals"},
    {144, "PrevTrack"},   {145, "At"},        {146, "Colon"},       {147, "Underline"},
    {148, "Kanji"},       {149, "Stop"},      {150, "Ax"},          {151, "Unlabeled"},
    {153, "NextTrack"},   {156, "NumPadEnter"}, {157, "RControl"},  {160, "Mute"},
    {161, "Calculator"},  {162, "PlayPause"}, {164, "MediaStop"},   {174, "VolumeDown"},
    {176, "VolumeUp"},    {178, "WebHome"},   {179, "NumPadComma"}, {181, "Divide"},
    {183, "SysRQ"},       {184, "RMenu"},     {197, "Pause"},       {199, "Home"},
    {200, "Up"},          {201, "Prior"},     {203, "Left"},        {205, "Right"},
    {207, "End"},         {208, "Down"},      {209, "Next"},        {210, "Insert"},
    {211, "Delete"},      {219, "LWin"},      {220, "RWin"},        {221, "Apps"},
    {222, "Power"},       {223, "Sleep"},     {227, "Wake"},        {229, "WebSearch"},
    {230, "WebFavorites"}, {231, "WebRefresh"}, {232, "WebStop"},   {233, "WebForward"},
    {234, "WebBack"},     {235, "MyComputer"}, {236, "Mail"},       {237, "MediaSelect"},
};

// A pad input (code) and the controller input that feeds it (raw), as handed to
// InputActions_SetBinding.
struct Binding
{
    uint32_t code;
    uint32_t raw;
};

struct PadMap
{
    const Binding* bindings;
    size_t count;
};

// Bound for every model, before the model's own map. UpdatePad later replaces these four values
// with ones worked out from the axes.
constexpr Binding kStickMap[] = {
    {PAD_LEFT, DINPUT_STICK_LEFT},
    {PAD_RIGHT, DINPUT_STICK_RIGHT},
    {PAD_UP, DINPUT_STICK_UP},
    {PAD_DOWN, DINPUT_STICK_DOWN},
};
constexpr Binding kGenericMap[] = {
    {PAD_CROSS, 1}, {PAD_CIRCLE, 2}, {PAD_SQUARE, 3}, {PAD_TRIANGLE, 4}, {PAD_L1, 5},
    {PAD_R1, 6},    {PAD_L2, 7},     {PAD_R2, 8},     {PAD_START, 9},
};
constexpr Binding kMadCatzMap[] = {
    {PAD_CROSS, 1}, {PAD_CIRCLE, 2}, {PAD_SQUARE, 3}, {PAD_TRIANGLE, 4}, {PAD_WHITE, 5},  {PAD_BLACK, 6},
    {PAD_L1, 11},   {PAD_R1, 12},    {PAD_L2, 8},     {PAD_R2, 10},      {PAD_SELECT, 7}, {PAD_START, 9},
};
constexpr Binding kBoomMap[] = {
    {PAD_TRIANGLE, 1}, {PAD_CIRCLE, 2}, {PAD_CROSS, 3}, {PAD_SQUARE, 4},  {PAD_L1, 5},
    {PAD_R1, 6},       {PAD_L2, 7},     {PAD_R2, 8},    {PAD_SELECT, 11}, {PAD_START, 12},
};
constexpr Binding kGravisMap[] = {
    {PAD_CROSS, 2}, {PAD_CIRCLE, 3}, {PAD_SQUARE, 1}, {PAD_TRIANGLE, 4}, {PAD_L1, 5}, {PAD_R1, 6},
};
constexpr Binding kSaitekMap[] = {
    {PAD_CROSS, 3}, {PAD_CIRCLE, 4}, {PAD_SQUARE, 1}, {PAD_TRIANGLE, 2}, {PAD_L1, 7},
    {PAD_R1, 5},    {PAD_L2, 8},     {PAD_R2, 6},     {PAD_SELECT, 10},  {PAD_START, 9},
};
// The one map that binds the digital directions to buttons: button 5 down makes PAD_DIGITAL_LEFT
// 1, and UpdatePad then raises PAD_LEFT to 1 too.
constexpr Binding kWiiMap[] = {
    {PAD_DIGITAL_LEFT, 5}, {PAD_DIGITAL_RIGHT, 6}, {PAD_DIGITAL_UP, 8}, {PAD_DIGITAL_DOWN, 7}, {PAD_CROSS, 1},
    {PAD_CIRCLE, 2},       {PAD_SQUARE, 4},        {PAD_TRIANGLE, 3},   {PAD_L1, 9},           {PAD_R1, 10},
    {PAD_L2, 12},          {PAD_R2, 13},           {PAD_START, 11},
};

#define PAD_MAP(m) PadMap{m, sizeof m / sizeof m[0]}
// Indexed by pad model, so the order must match the PAD_MODEL_ enumerators. The macro takes the
// count from the array, so a binding can be added to a map without another edit.
constexpr PadMap kPadMaps[INPUT_PAD_MODELS] = {
    PAD_MAP(kGenericMap), PAD_MAP(kMadCatzMap), PAD_MAP(kBoomMap),
    PAD_MAP(kGravisMap),  PAD_MAP(kSaitekMap),  PAD_MAP(kWiiMap),
};
#undef PAD_MAP

constexpr const char* kPadModelNames[INPUT_PAD_MODELS] = {
    "Generic Controller",    "MadCatz Controller", "Boom PSX-USB Converter",
    "Gravis Destroyer Tilt", "Saitek Controller",  "Nintendo Wii Controller (ppjoy)",
};

// Two lengths, so that pads can be hidden without being freed: count equals length, or is 0 while
// the list is hidden. Reading and queries go by count, freeing goes by length.
struct DeviceList
{
    InputDevice** devices;
    uint32_t length; // records in the array
    uint32_t count;  // records in view
};

struct InputState
{
    // Like lists, indexed by device type 0 to 2. INPUT_NO_DEVICE has no slot, so a type must be
    // checked before it is used as an index.
    InputAliasTable names[3];
    DeviceList lists[3];
    Pool* pool;
    uint32_t padLimit; // 8 until set
    uint32_t padModel;
    // Still set after Input_Shutdown; only Input_ResetForTests clears it.
    bool initialised;
};

// The values go by position, so they must follow the member order of InputState.
constexpr InputState kUnstarted = {{}, {}, nullptr, kDefaultPadLimit, PAD_MODEL_GENERIC, false};
InputState g_input = kUnstarted;

constexpr uint32_t kCodeLimit[3] = {INPUT_KEY_CODES, INPUT_MOUSE_CODES, INPUT_PAD_CODES};
// Must equal the sixth letter of the prefix below: Input_RegisterName takes that letter for the
// alias, and Input_FindCode puts this one before the name it seeks.
constexpr char kTypeLetter[3] = {'K', 'M', 'P'};
constexpr const char* kTypePrefix[3] = {"InputKeyboard_", "InputMouse_", "InputPad_"};

bool IsType(int32_t type)
{
    return type >= INPUT_KEYBOARD && type <= INPUT_PAD;
}

// A new block holding the formatted text, or none.
char* Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The arguments are walked twice, to measure and then to write. vsnprintf uses up a va_list,
    // so the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // One byte more than the length, for the terminator. A negative length means a formatting
    // error and gives null. The caller frees the block with Mem_Free.
    char* text = length >= 0 ? static_cast<char*>(Mem_Alloc(static_cast<size_t>(length) + 1, 4)) : nullptr;
    if (text)
        std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
    va_end(again);
    return text;
}

// Builds the long form that Input_RegisterName takes apart again: type 0 with "Escape" gives
// "InputKeyboard_Escape", stored as "K|Escape".
void Register(int32_t type, uint32_t code, const char* shortName)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kTypePrefix[type], shortName);
    Input_RegisterName(&g_input.names[type], code, name);
}

void RegisterNames()
{
    for (uint32_t code = 0; code < INPUT_MOUSE_CODES; ++code)
        Register(INPUT_MOUSE, code, kMouseNames[code]);
    for (uint32_t code = 0; code < INPUT_PAD_CODES; ++code)
        Register(INPUT_PAD, code, kPadNames[code]);
    // After the main names, so that a code's own name stays first in its text.
    for (const CodeName& alias : kPadAliases)
        Register(INPUT_PAD, alias.code, alias.name);
    for (const CodeName& key : kKeyNames)
        Register(INPUT_KEYBOARD, key.code, key.name);
}

void FreeNames()
{
    for (InputAliasTable& table : g_input.names)
        for (char*& aliases : table.aliases)
        {
            Mem_Free(aliases);
            // Without this, a later registration would append to freed text and Input_MatchName
            // would read it.
            aliases = nullptr;
        }
}

// Each side of zero has its own divisor because the raw range is lopsided: with 127 and 128, a
// value of 127 gives 1, -128 gives -1 and -64 gives -0.5.
float Scale(int32_t value, float positive, float negative)
{
    return static_cast<float>(value) / (value > 0 ? positive : negative);
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The maximum itself is allowed, so a cursor at or past the right edge reads the full width.
int ClampInt(int value, int maximum)
{
    value = value < 0 ? 0 : value;
    return value > maximum ? maximum : value;
}

// The order matters: bound inputs first, the axis values and directions over them, then the dead
// zone, then the digital directions.
void UpdatePad(InputDevice* device, float dt)
{
    InputActionTable* table = device->padBindings;
    // A pad without fresh data reads 0 everywhere, its axes included.
    if (!InputActions_Update(table, dt))
        return;
    const uint8_t port = table->port;
    float* value = device->current;
    for (uint32_t code = 0; code < INPUT_PAD_CODES; ++code)
    {
        const int32_t raw = DInput_GetValue(port, InputActions_GetBinding(table, code));
        // 1 is taken as fully down and -1 as 0. Other values are a share of 255, so 255 gives 1
        // and 51 gives 0.2.
        value[code] = raw == 1 ? 1.0f : (raw == -1 ? 0.0f : static_cast<float>(raw) / 255.0f);
    }

    value[PAD_X_AXIS] = Scale(DInput_GetValue(port, DINPUT_AXIS_X), 127.0f, 128.0f);
    // This axis is centred on 32768, which is taken off first: 0 gives -1, 32768 gives 0 and 65535
    // gives 1.
    value[PAD_SECONDARY_X_AXIS] = Scale(DInput_GetValue(port, DINPUT_AXIS_RZ) - 32768, 32767.0f, 32768.0f);
    // Splits the signed axis into two one-sided values: -0.5 makes PAD_LEFT 0.5 and PAD_RIGHT 0.
    value[PAD_LEFT] = Clamp01(-value[PAD_X_AXIS]);
    value[PAD_RIGHT] = Clamp01(value[PAD_X_AXIS]);
    value[PAD_Y_AXIS] = Scale(DInput_GetValue(port, DINPUT_AXIS_UP), 127.0f, 128.0f);
    value[PAD_SECONDARY_Y_AXIS] = Scale(DInput_GetValue(port, DINPUT_AXIS_Z) - 32768, 32767.0f, 32768.0f);
    value[PAD_DOWN] = Clamp01(-value[PAD_Y_AXIS]);
    value[PAD_UP] = Clamp01(value[PAD_Y_AXIS]);
    for (uint32_t code = PAD_LEFT; code <= PAD_DOWN; ++code)
        if (value[code] < kStickDeadZone && value[code] > -kStickDeadZone)
            value[code] = 0.0f;
    // Needs the digital codes in the same left, right, up, down order as codes 0 to 3. A digital
    // press overrides the stick with full deflection, but the axis values stay as they were.
    for (uint32_t code = PAD_LEFT; code <= PAD_DOWN; ++code)
        if (value[PAD_DIGITAL_LEFT + code] != 0.0f)
            value[code] = 1.0f;
}

// Writes just the keys that are down; the others read 0 because Input_Update has cleared the
// record.
void UpdateKeyboard(InputDevice* device)
{
    DInput_PollPort(device->keyboardPort);
    for (uint32_t code = 0; code < INPUT_KEY_CODES; ++code)
        if (DInput_IsDown(device->keyboardPort, code))
            device->current[code] = 1.0f;
}

void UpdateMouse(InputDevice* device)
{
    int x = 0, y = 0;
    Cursor_GetScreenPos(&x, &y);
    // Converts in place. The result can lie outside the window, hence the clamping below: -5
    // becomes 0.
    Cursor_ScreenToClient(App_GetWindow(), &x, &y);
    device->current[MOUSE_X] = static_cast<float>(ClampInt(x, App_GetWidth()));
    device->current[MOUSE_Y] = static_cast<float>(ClampInt(y, App_GetHeight()));
    device->current[MOUSE_LEFT_BUTTON] = App_GetLeftButton() ? 1.0f : 0.0f;
    device->current[MOUSE_RIGHT_BUTTON] = App_GetRightButton() ? 1.0f : 0.0f;
}

void CreatePads()
{
    for (uint32_t i = 0; i < g_input.padLimit; ++i)
    {
        InputDevice* device = static_cast<InputDevice*>(Pool_Alloc(g_input.pool));
        if (!device)
            return;
        device->padBindings = InputActions_CreateForDevice(INPUT_PAD_CODES, DINPUT_CONTROLLER);
        // Once no controller is left every later attempt fails the same way.
        if (!device->padBindings)
        {
            Input_FreeDevice(device);
            return;
        }
        // A model chosen before Input_Init takes effect here, since the bindings did not exist
        // until now.
        Input_ApplyPadModel(device);
        Input_AddDevice(INPUT_PAD, device);
    }
}

void CreateKeyboard()
{
    InputDevice* device = static_cast<InputDevice*>(Pool_Alloc(g_input.pool));
    if (!device)
        return;
    const uint8_t port = DInput_OpenPort(DINPUT_KEYBOARD);
    if (port == DINPUT_NO_PORT)
    {
        // The record is in no list yet, so Input_Shutdown would not come across it.
        Input_FreeDevice(device);
        return;
    }
    device->keyboardPort = port;
    Input_AddDevice(INPUT_KEYBOARD, device);
}

void CreateMouse()
{
    if (InputDevice* device = static_cast<InputDevice*>(Pool_Alloc(g_input.pool)))
        Input_AddDevice(INPUT_MOUSE, device);
}

// Gives the device when the low 16 bits of the code index one of the 256 values, else null: 65541
// counts as 5, while 300 is refused.
const InputDevice* DeviceForCode(const InputDevice* device, uint32_t code)
{
    return device && static_cast<uint16_t>(code) < 256 ? device : nullptr;
}
} // namespace

void Input_Init()
{
    if (g_input.initialised)
        return;
    RegisterNames();
    g_input.pool = Pool_Create(sizeof(InputDevice), alignof(InputDevice));
    // One port more than the pad limit, so that the keyboard always has one.
    const uint32_t pads = g_input.padLimit < 254 ? g_input.padLimit : 254;
    // With pads held to 254 the sum fits in eight bits: a limit of 1000 gives 255 ports, not 1001
    // cut down to 233.
    DInput_Create(static_cast<uint8_t>(pads + 1));
    CreatePads();
    CreateKeyboard();
    CreateMouse();
    g_input.initialised = true;
}

void Input_Shutdown()
{
    for (DeviceList& list : g_input.lists)
    {
        // Runs to length, not count, so that hidden pads are freed as well.
        for (uint32_t i = 0; i < list.length; ++i)
            Input_FreeDevice(list.devices[i]);
        Mem_Free(list.devices);
        // Both lengths return to 0, so later queries find no device instead of a freed one.
        list = DeviceList{};
    }
    // Has to follow the loop, because Input_FreeDevice gives the records back to this pool.
    Pool_Release(&g_input.pool);
    DInput_Shutdown();
    FreeNames();
}

void Input_ResetForTests()
{
    // Must come first: the assignment overwrites the pointers, and what they hold could then no
    // longer be freed.
    Input_Shutdown();
    g_input = kUnstarted;
}

void Input_Update(float dt)
{
    // Clearing current matters because the pad and keyboard readers leave some inputs unwritten.
    // Hidden pads are skipped and keep their last values.
    for (DeviceList& list : g_input.lists)
        for (uint32_t i = 0; i < list.count; ++i)
        {
            InputDevice* device = list.devices[i];
            std::memcpy(device->previous, device->current, sizeof device->current);
            std::memset(device->current, 0, sizeof device->current);
        }
    const DeviceList& pads = g_input.lists[INPUT_PAD];
    for (uint32_t i = 0; i < pads.count; ++i)
        UpdatePad(pads.devices[i], dt);
    const DeviceList& keyboards = g_input.lists[INPUT_KEYBOARD];
    for (uint32_t i = 0; i < keyboards.count; ++i)
        UpdateKeyboard(keyboards.devices[i]);
    const DeviceList& mice = g_input.lists[INPUT_MOUSE];
    for (uint32_t i = 0; i < mice.count; ++i)
        UpdateMouse(mice.devices[i]);
}

uint32_t Input_GetDeviceCount(uint32_t type)
{
    return type <= INPUT_PAD ? g_input.lists[type].count : 0;
}

InputDevice* Input_GetDevice(uint32_t type, uint32_t index)
{
    if (type > INPUT_PAD || index >= g_input.lists[type].count)
        return nullptr;
    // Needed besides the count: a pad passed to Input_AddDevice while the list is empty raises
    // count even when the limit is 0.
    if (type == INPUT_PAD && g_input.padLimit == 0)
        return nullptr;
    return g_input.lists[type].devices[index];
}

int32_t Input_GetDeviceType(const InputDevice* device)
{
    return device ? device->type : INPUT_NO_DEVICE;
}

float Input_GetValue(const InputDevice* device, uint32_t code)
{
    device = DeviceForCode(device, code);
    return device ? device->current[static_cast<uint16_t>(code)] : 0.0f;
}

// A stick direction is down from 0.075 on, well before Input_JustPressed reports it. A negative
// axis value does not count as down.
int Input_IsDown(const InputDevice* device, uint32_t code)
{
    return Input_GetValue(device, code) > 0.0f;
}

int Input_JustPressed(const InputDevice* device, uint32_t code)
{
    device = DeviceForCode(device, code);
    if (!device)
        return 0;
    const uint16_t index = static_cast<uint16_t>(code);
    const float now = device->current[index];
    const float before = device->previous[index];
    // Codes 0 to 3 are the stick directions: 0.4 to 0.6 is a press, 0.6 to 0.9 is not, as it was
    // past the middle already.
    if (device->type == INPUT_PAD && index <= PAD_DOWN)
        return now > 0.5f && before <= 0.5f;
    return now > 0.0f && before == 0.0f;
}

int Input_JustReleased(const InputDevice* device, uint32_t code)
{
    device = DeviceForCode(device, code);
    if (!device)
        return 0;
    const uint16_t index = static_cast<uint16_t>(code);
    // Stick directions have no 0.5 threshold here: falling from 0.6 to 0.3 is not a release, which
    // comes when the dead zone brings the value to 0.
    return device->current[index] == 0.0f && device->previous[index] > 0.0f;
}

int Input_Rumble(InputDevice* device, float low, float high, uint32_t milliseconds)
{
    if (!device || device->type != INPUT_PAD || !device->padBindings)
        return 0;
    // Maps a strength to 16 bits, cut down rather than rounded: 0.5 gives 32767, and 2 is held to
    // 1 and gives 65535.
    const auto motor = [](float strength) {
        // Not a number runs the motor down.
        return static_cast<uint16_t>(strength > 0.0f ? std::min(strength, 1.0f) * 65535.0f : 0.0f);
    };
    return DInput_RumblePort(device->padBindings->port, motor(low), motor(high), milliseconds);
}

int32_t Input_ParseDeviceName(const char* text)
{
    if (!text)
        return -1;
    if (strcasecmp(text, "Keyboard") == 0)
        return INPUT_KEYBOARD;
    if (strcasecmp(text, "Mouse") == 0)
        return INPUT_MOUSE;
    if (strcasecmp(text, "Pad") == 0)
        return INPUT_PAD;
    return -1;
}

int32_t Input_FindCode(int32_t type, const char* name)
{
    if (!IsType(type) || !name)
        return -1;
    char alias[128];
    // The stored items carry the type letter, so the search text needs it too: "cross" on a pad
    // becomes "P|cross".
    const int length = std::snprintf(alias, sizeof alias, "%c|%s", kTypeLetter[type], name);
    // A name that does not fit is refused, since its cut-off form could equal another alias.
    if (length < 0 || static_cast<size_t>(length) >= sizeof alias)
        return -1;
    for (uint32_t code = 0; code < kCodeLimit[type]; ++code)
        if (Input_MatchName(&g_input.names[type], code, alias))
            return static_cast<int32_t>(code);
    return -1;
}

int Input_MatchName(const InputAliasTable* table, uint32_t code, const char* text)
{
    if (!table || code >= 256 || !text || !table->aliases[code])
        return 0;
    const size_t length = std::strlen(text);
    const char* item = table->aliases[code];
    for (int i = 0; i < kMaxAliasItems; ++i)
    {
        const char* end = std::strchr(item, ',');
        const size_t itemLength = end ? static_cast<size_t>(end - item) : std::strlen(item);
        // The lengths must agree as well, or "P|L" would match the start of "P|L1".
        if (itemLength == length && strncasecmp(item, text, length) == 0)
            return 1;
        if (!end)
            break;
        item = end + 1;
    }
    return 0;
}

// Repeats are not looked for: a name registered twice is stored twice and takes two of the places
// Input_MatchName searches.
void Input_RegisterName(InputAliasTable* table, uint32_t code, const char* name)
{
    // With six characters or more, name[5] is a character of the name.
    if (!table || code >= 256 || !name || std::strlen(name) < 6)
        return;
    // The first underscore splits the name, so later ones stay in the alias:
    // "InputKeyboard_Abnt_C1" gives "K|Abnt_C1".
    const char* rest = std::strchr(name, '_');
    if (!rest)
        return;
    char* alias = Format("%c|%s", name[5], rest + 1);
    char*& text = table->aliases[code];
    if (alias && text)
    {
        // The old text is read here, so it is freed only once the joined one exists. When an
        // allocation fails, the code keeps the names it had.
        char* joined = Format("%s,%s", text, alias);
        Mem_Free(alias);
        alias = joined;
    }
    if (!alias)
        return;
    Mem_Free(text);
    text = alias;
}

void Input_SetPadCount(uint32_t n)
{
    g_input.padLimit = n;
    // Any other n leaves count alone: it neither trims the pads there are nor brings hidden ones
    // back.
    if (n == 0)
        g_input.lists[INPUT_PAD].count = 0;
}

uint32_t Input_GetPadLimit()
{
    return g_input.padLimit;
}

void Input_SetPadModel(uint32_t model)
{
    // Stored before the loop because Input_ApplyPadModel reads it from g_input. An out-of-range
    // number is kept as given and treated as generic where it is used.
    g_input.padModel = model;
    const DeviceList& pads = g_input.lists[INPUT_PAD];
    for (uint32_t i = 0; i < pads.count; ++i)
        Input_ApplyPadModel(pads.devices[i]);
}

uint32_t Input_GetPadModel()
{
    return g_input.padModel;
}

void Input_GetPadModelName(uint32_t model, char* text, size_t size)
{
    if (text && size > 0)
        std::snprintf(text, size, "%s", kPadModelNames[model < INPUT_PAD_MODELS ? model : PAD_MODEL_GENERIC]);
}

void Input_DetectPadModel(const char* productName)
{
    if (!productName)
        return;
    const char* name = productName;
    // The first match wins. The first two tests want two fragments anywhere in the name, the third
    // the whole name, and the last compares 22 characters, the length of its text, so that
    // anything may follow.
    if (String_FindNoCase(name, "mad") && String_FindNoCase(name, "catz"))
        Input_SetPadModel(PAD_MODEL_MADCATZ);
    else if (String_FindNoCase(name, "destroyer") && String_FindNoCase(name, "tiltpad"))
        Input_SetPadModel(PAD_MODEL_GRAVIS_DESTROYER);
    else if (strcasecmp(name, "4 axis 16 button joystick") == 0)
        Input_SetPadModel(PAD_MODEL_BOOM_PSX_USB);
    else if (strncasecmp(name, "ppjoy virtual joystick", 22) == 0)
        Input_SetPadModel(PAD_MODEL_WII_PPJOY);
}

void Input_ApplyPadModel(InputDevice* device)
{
    if (!device || !device->padBindings)
        return;
    for (const Binding& b : kStickMap)
        InputActions_SetBinding(device->padBindings, b.code, b.raw);
    const PadMap& map = kPadMaps[g_input.padModel < INPUT_PAD_MODELS ? g_input.padModel : PAD_MODEL_GENERIC];
    for (size_t i = 0; i < map.count; ++i)
        InputActions_SetBinding(device->padBindings, map.bindings[i].code, map.bindings[i].raw);
}

void Input_AddDevice(int32_t type, InputDevice* device)
{
    if (!IsType(type) || !device)
        return;
    DeviceList& list = g_input.lists[type];
    const size_t size = sizeof(InputDevice*) * (list.length + 1);
    InputDevice** devices =
        static_cast<InputDevice**>(Mem_Realloc(list.devices, alignof(InputDevice*), size));
    if (!devices || Mem_Size(devices) < size)
        return;
    device->type = type;
    devices[list.length] = device;
    list.devices = devices;
    // A hidden list stays hidden.
    if (list.count == list.length)
        ++list.count;
    ++list.length;
}

// Does not take the record out of its list, so a listed device may be passed here only when the
// list is dropped too, as Input_Shutdown does.
void Input_FreeDevice(InputDevice* device)
{
    if (!device)
        return;
    // Goes first, since the pointer to the bindings lies in the record.
    if (device->padBindings)
        InputActions_Destroy(&device->padBindings);
    if (g_input.pool)
        Pool_Free(g_input.pool, device);
}
