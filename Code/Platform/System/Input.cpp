/*
 * Presents SDL's keyboard, joysticks and cursor in the manner of DirectInput, with numbered key
 * codes, axis ranges and devices that must be acquired. InputSystem_Open comes first, since the
 * create functions return null without it. A device is then created, acquired and polled, and
 * finally released. Key states come from an event watch that fills a table in g_system shared by
 * all keyboard devices, while controller states are read from SDL at each poll and scaled by the
 * device's own axis formats. Acquiring is a flag kept here, refused while the program is marked as
 * in the background.
 */
#include "Platform/System/Input.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace
{
enum class Kind
{
    Keyboard,
    Mouse,
    Controller,
};

struct AxisFormat
{
    int32_t minimum;
    int32_t maximum;
    // 2500 ignores the first quarter of the travel on either side of the centre.
    uint32_t deadZone; // ten-thousandths of the half range
};

struct KeyPair
{
    int code;
    SDL_Scancode scancode;
};

// The keyboard's scan codes (extended keys at 0x80 and up) by the system's
// scancodes. The first entry of a code is the way back. Keys of the NEC and AX
// keyboards and the wake key, which the system does not tell apart, take
// reserved scancodes so that every named code has one of its own.
constexpr KeyPair kKeys[] = {
    {1, SDL_SCANCODE_ESCAPE},
    {2, SDL_SCANCODE_1},
    {3, SDL_SCANCODE_2},
    {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4},
    {6, SDL_SCANCODE_5},
    {7, SDL_SCANCODE_6},
    {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8},
    {10, SDL_SCANCODE_9},
    {11, SDL_SCANCODE_0},
    {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS},
    {14, SDL_SCANCODE_BACKSPACE},
    {15, SDL_SCANCODE_TAB},
    {16, SDL_SCANCODE_Q},
    {17, SDL_SCANCODE_W},
    {18, SDL_SCANCODE_E},
    {19, SDL_SCANCODE_R},
    {20, SDL_SCANCODE_T},
    {21, SDL_SCANCODE_Y},
    {22, SDL_SCANCODE_U},
    {23, SDL_SCANCODE_I},
    {24, SDL_SCANCODE_O},
    {25, SDL_SCANCODE_P},
    {26, SDL_SCANCODE_LEFTBRACKET},
    {27, SDL_SCANCODE_RIGHTBRACKET},
    {28, SDL_SCANCODE_RETURN},
    {29, SDL_SCANCODE_LCTRL},
    {30, SDL_SCANCODE_A},
    {31, SDL_SCANCODE_S},
    {32, SDL_SCANCODE_D},
    {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G},
    {35, SDL_SCANCODE_H},
    {36, SDL_SCANCODE_J},
    {37, SDL_SCANCODE_K},
    {38, SDL_SCANCODE_L},
    {39, SDL_SCANCODE_SEMICOLON},
    {40, SDL_SCANCODE_APOSTROPHE},
    {41, SDL_SCANCODE_GRAVE},
    {42, SDL_SCANCODE_LSHIFT},
    {43, SDL_SCANCODE_BACKSLASH},
    {44, SDL_SCANCODE_Z},
    {45, SDL_SCANCODE_X},
    {46, SDL_SCANCODE_C},
    {47, SDL_SCANCODE_V},
    {48, SDL_SCANCODE_B},
    {49, SDL_SCANCODE_N},
    {50, SDL_SCANCODE_M},
    {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD},
    {53, SDL_SCANCODE_SLASH},
    {54, SDL_SCANCODE_RSHIFT},
    {55, SDL_SCANCODE_KP_MULTIPLY},
    {56, SDL_SCANCODE_LALT},
    {57, SDL_SCANCODE_SPACE},
    {58, SDL_SCANCODE_CAPSLOCK},
    {59, SDL_SCANCODE_F1},
    {60, SDL_SCANCODE_F2},
    {61, SDL_SCANCODE_F3},
    {62, SDL_SCANCODE_F4},
    {63, SDL_SCANCODE_F5},
    {64, SDL_SCANCODE_F6},
    {65, SDL_SCANCODE_F7},
    {66, SDL_SCANCODE_F8},
    {67, SDL_SCANCODE_F9},
    {68, SDL_SCANCODE_F10},
    {69, SDL_SCANCODE_NUMLOCKCLEAR},
    {70, SDL_SCANCODE_SCROLLLOCK},
    {71, SDL_SCANCODE_KP_7},
    {72, SDL_SCANCODE_KP_8},
    {73, SDL_SCANCODE_KP_9},
    {74, SDL_SCANCODE_KP_MINUS},
    {75, SDL_SCANCODE_KP_4},
    {76, SDL_SCANCODE_KP_5},
    {77, SDL_SCANCODE_KP_6},
    {78, SDL_SCANCODE_KP_PLUS},
    {79, SDL_SCANCODE_KP_1},
    {80, SDL_SCANCODE_KP_2},
    {81, SDL_SCANCODE_KP_3},
    {82, SDL_SCANCODE_KP_0},
    {83, SDL_SCANCODE_KP_PERIOD},
    {86, SDL_SCANCODE_NONUSBACKSLASH},
    {87, SDL_SCANCODE_F11},
    {88, SDL_SCANCODE_F12},
    {100, SDL_SCANCODE_F13},
    {101, SDL_SCANCODE_F14},
    {102, SDL_SCANCODE_F15},
    {112, SDL_SCANCODE_INTERNATIONAL2}, // kana
    {115, SDL_SCANCODE_INTERNATIONAL1}, // ro, Brazilian "/?"
    {121, SDL_SCANCODE_INTERNATIONAL4}, // convert
    {123, SDL_SCANCODE_INTERNATIONAL5}, // no convert
    {125, SDL_SCANCODE_INTERNATIONAL3}, // yen
    {126, SDL_SCANCODE_KP_COMMA},       // Brazilian keypad "."
    {141, SDL_SCANCODE_KP_EQUALS},
    {144, SDL_SCANCODE_AUDIOPREV},
    {145, SDL_SCANCODE_KP_AT},
    {146, SDL_SCANCODE_KP_COLON},
    {147, SDL_SCANCODE_INTERNATIONAL7}, // underline
    {148, SDL_SCANCODE_LANG2},          // kanji (hanja)
    {149, SDL_SCANCODE_STOP},
    {150, SDL_SCANCODE_INTERNATIONAL8}, // AX
    {151, SDL_SCANCODE_INTERNATIONAL9}, // unlabeled
    {153, SDL_SCANCODE_AUDIONEXT},
    {156, SDL_SCANCODE_KP_ENTER},
    {157, SDL_SCANCODE_RCTRL},
    {160, SDL_SCANCODE_MUTE},
    {161, SDL_SCANCODE_CALCULATOR},
    {162, SDL_SCANCODE_AUDIOPLAY},
    {164, SDL_SCANCODE_AUDIOSTOP},
    {174, SDL_SCANCODE_VOLUMEDOWN},
    {176, SDL_SCANCODE_VOLUMEUP},
    {178, SDL_SCANCODE_AC_HOME},
    {179, SDL_SCANCODE_INTERNATIONAL6}, // keypad comma of NEC keyboards
    {181, SDL_SCANCODE_KP_DIVIDE},
    {183, SDL_SCANCODE_PRINTSCREEN},
    {184, SDL_SCANCODE_RALT},
    {197, SDL_SCANCODE_PAUSE},
    {199, SDL_SCANCODE_HOME},
    {200, SDL_SCANCODE_UP},
    {201, SDL_SCANCODE_PAGEUP},
    {203, SDL_SCANCODE_LEFT},
    {205, SDL_SCANCODE_RIGHT},
    {207, SDL_SCANCODE_END},
    {208, SDL_SCANCODE_DOWN},
    {209, SDL_SCANCODE_PAGEDOWN},
    {210, SDL_SCANCODE_INSERT},
    {211, SDL_SCANCODE_DELETE},
    {219, SDL_SCANCODE_LGUI},
    {220, SDL_SCANCODE_RGUI},
    {221, SDL_SCANCODE_APPLICATION},
    {222, SDL_SCANCODE_POWER},
    {223, SDL_SCANCODE_SLEEP},
    {227, SDL_SCANCODE_LANG6}, // wake
    {229, SDL_SCANCODE_AC_SEARCH},
    {230, SDL_SCANCODE_AC_BOOKMARKS},
    {231, SDL_SCANCODE_AC_REFRESH},
    {232, SDL_SCANCODE_AC_STOP},
    {233, SDL_SCANCODE_AC_FORWARD},
    {234, SDL_SCANCODE_AC_BACK},
    {235, SDL_SCANCODE_COMPUTER},
    {236, SDL_SCANCODE_MAIL},
    {237, SDL_SCANCODE_MEDIASELECT},
    // Other scancodes of the same keys.
    {43, SDL_SCANCODE_NONUSHASH},
    {160, SDL_SCANCODE_AUDIOMUTE},
    {183, SDL_SCANCODE_SYSREQ},
    {221, SDL_SCANCODE_MENU},
};

// Lookup in both directions, where 0 means no counterpart. A code fits a byte because the highest
// in kKeys is 237.
struct KeyTables
{
    uint8_t code[SDL_NUM_SCANCODES];
    uint16_t scancode[256];
};

constexpr KeyTables MakeKeyTables()
{
    // The tables must start zeroed: 0 marks a missing key, and the test below relies on it to tell
    // whether a code already has its scancode.
    KeyTables t{};
    for (const KeyPair& k : kKeys)
    {
        t.code[k.scancode] = static_cast<uint8_t>(k.code);
        // Keeps the first entry of a code. Both BACKSLASH and NONUSHASH give 43, but 43 leads back
        // to BACKSLASH because that entry comes earlier in kKeys.
        if (t.scancode[k.code] == 0)
            t.scancode[k.code] = static_cast<uint16_t>(k.scancode);
    }
    return t;
}

// Built at compile time, so an entry in kKeys whose code or scancode lies outside the arrays stops
// the build.
constexpr KeyTables kKeyTables = MakeKeyTables();

// State shared by every device. The two subsystem flags record what InputSystem_Open managed to
// start, so that InputSystem_Close quits only that.
struct InputSystem
{
    bool open;
    bool joysticks;
    bool gameControllers;
    bool background; // devices cannot be acquired, as at the foreground level
    bool keyDown[SDL_NUM_SCANCODES];
};

InputSystem g_system;

// Tracks keys from the event stream, so that pushed events count as typed ones.
int SDLCALL WatchKeys(void*, SDL_Event* event)
{
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP)
    {
        const int scancode = event->key.keysym.scancode;
        // Scancode 0 is SDL's unknown key and is left out; the upper bound protects the table.
        if (scancode > 0 && scancode < SDL_NUM_SCANCODES)
            g_system.keyDown[scancode] = event->type == SDL_KEYDOWN;
    }
    // SDL ignores what an event watch returns, so the event still reaches the queue.
    return 0;
}

// Scales a raw reading to the axis range around its centre. For 0 to 65535 the centre is 32768: a
// raw 32767 gives 32768 + 32767 = 65535, a raw -32768 gives 32768 - 32768 = 0, and 0 gives 32768.
int32_t MapAxis(int16_t value, const AxisFormat& format)
{
    // Widened to 64 bits because the span between two 32-bit limits may not fit in 32.
    const int64_t minimum = format.minimum;
    const int64_t maximum = format.maximum;
    const int64_t centre = minimum + (maximum - minimum + 1) / 2;
    // The negative side of a 16-bit value reaches one step further, so each side has its own
    // divisor and both ends come to exactly 1.0.
    const double magnitude = value >= 0 ? value / 32767.0 : -(value / 32768.0);
    const double dead = format.deadZone / 10000.0;
    // A reading of 0 ends here, whatever the dead zone. So does every reading when the dead zone
    // is full, as magnitude is at most 1.0, and that keeps the division below from dividing by
    // zero.
    if (magnitude <= dead)
        return static_cast<int32_t>(centre);
    // Stretches the travel left outside the dead zone back to 0 to 1, so the axis leaves the
    // centre without a jump. With a dead zone of 2500, a stick at 0.625 gives (0.625 - 0.25) /
    // 0.75 = 0.5.
    const double t = (magnitude - dead) / (1.0 - dead);
    if (value > 0)
        return static_cast<int32_t>(centre + std::llround(t * static_cast<double>(maximum - centre)));
    return static_cast<int32_t>(centre - std::llround(t * static_cast<double>(centre - minimum)));
}

// A pad's axes as a DirectInput driver gives them: the left stick on X and Y,
// both triggers on Z (the left one up, the right one down, centred when both
// or neither are pulled), the right stick on Rx and Ry; Rz and the sliders
// rest at their centre.
void PadAxes(SDL_GameController* controller, int16_t* axes)
{
    // Slots not written here keep the caller's zeros, which MapAxis turns into the centre.
    axes[AXIS_X] = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    axes[AXIS_Y] = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    const int triggers = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) -
                         SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // The difference is computed as an int and clamped before the cast, so that it cannot wrap to
    // the opposite sign.
    axes[AXIS_Z] = static_cast<int16_t>(triggers < -32768 ? -32768 : triggers > 32767 ? 32767 : triggers);
    axes[AXIS_RX] = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    axes[AXIS_RY] = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
}

// Directions are hundredths of a degree, clockwise from up: right and down together are 135
// degrees, so 13500. Combinations without a case, such as up with down, count as centred.
uint32_t MapHat(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return HAT_CENTRED;
    }
}

// SDL opens joysticks by index, and indices shift as devices come and go while instance ids stay.
// The index is therefore looked up just before use and not stored.
int FindDeviceIndex(int32_t instance)
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance)
            return i;
    return -1;
}
} // namespace

// One type serves all three kinds. Keyboards and mice have null SDL handles and an instance of -1,
// so a non-null joystick is what marks a device that can be unplugged or can rumble.
struct InputHardware
{
    Kind kind;
    bool acquired;
    SDL_Joystick* joystick;
    SDL_GameController* controller; // a pad the system knows: its axes by name
    int32_t instance;
    int axisCount;
    int buttonCount;
    int hatCount;
    AxisFormat axes[AXIS_COUNT];
};

int InputSystem_Open()
{
    if (g_system.open)
        return 1;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return 0;
    // Joysticks are optional: if they fail to start, opening still succeeds and only the
    // controller functions come back empty.
    g_system.joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    g_system.gameControllers = g_system.joysticks && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Keys already held when the system opens produce no new press, so the table starts from SDL's
    // current state before the watch takes over.
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i)
        g_system.keyDown[i] = i < count && keys[i];
    SDL_AddEventWatch(WatchKeys, nullptr);
    g_system.open = true;
    return 1;
}

void InputSystem_Close()
{
    if (!g_system.open)
        return;
    // The watch goes first, so that no key event is recorded while the rest shuts down. The reset
    // at the end also clears the background mark, which has to be set again after a new open if it
    // is still wanted.
    SDL_DelEventWatch(WatchKeys, nullptr);
    if (g_system.gameControllers)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (g_system.joysticks)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    // The event system stays: the window messages run on it.
    g_system = InputSystem{};
}

void InputSystem_SetForeground(int foreground)
{
    // Looked at only by InputHardware_Acquire. Devices acquired before going to the background
    // stay acquired until they are unacquired.
    g_system.background = !foreground;
}

InputHardware* Keyboard_Create()
{
    if (!g_system.open)
        return nullptr;
    // Holds no SDL resource; it is only a gate to the shared key table, so several keyboards see
    // the same keys.
    return new InputHardware{Kind::Keyboard, false, nullptr, nullptr, -1, 0, 0, 0, {}};
}

InputHardware* Mouse_Create()
{
    if (!g_system.open)
        return nullptr;
    return new InputHardware{Kind::Mouse, false, nullptr, nullptr, -1, 0, 0, 0, {}};
}

void Controller_Enumerate(int forceFeedbackOnly, ControllerEnumFn callback, void* data)
{
    if (!g_system.open || !g_system.joysticks || !callback)
        return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
    {
        // A negative id means SDL has no such device at this index any more.
        const int32_t instance = SDL_JoystickGetDeviceInstanceID(i);
        if (instance < 0)
            continue;
        if (forceFeedbackOnly)
        {
            // Rumble can only be asked of an open joystick. SDL counts opens, so closing it again
            // leaves a device that is in use elsewhere open.
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            const bool rumble = joystick && SDL_JoystickHasRumble(joystick);
            if (joystick)
                SDL_JoystickClose(joystick);
            if (!rumble)
                continue;
        }
        // The callback gets the id that Controller_Create expects, and returning 0 ends the
        // enumeration.
        if (!callback(instance, data))
            return;
    }
}

InputHardware* Controller_Create(int32_t instance)
{
    if (!g_system.open || !g_system.joysticks)
        return nullptr;
    const int index = FindDeviceIndex(instance);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick)
        return nullptr;
    // A recognised pad is opened twice: the controller handle supplies axes by name, the joystick
    // handle buttons and hats. If this open fails, the pointer is null and the raw axes are used.
    SDL_GameController* controller =
        g_system.gameControllers && SDL_IsGameController(index) ? SDL_GameControllerOpen(index) : nullptr;
    InputHardware* device = new InputHardware{Kind::Controller, false, joystick, controller, instance, 0, 0, 0, {}};
    device->axisCount = SDL_JoystickNumAxes(joystick);
    device->buttonCount = SDL_JoystickNumButtons(joystick);
    device->hatCount = SDL_JoystickNumHats(joystick);
    // Until InputHardware_SetRange is called, axes run from 0 to 65535 with no dead zone.
    for (AxisFormat& axis : device->axes)
        axis = AxisFormat{0, 65535, 0};
    return device;
}

void InputHardware_Release(InputHardware* device)
{
    if (!device)
        return;
    // Each handle came from its own open and needs its own close.
    if (device->controller)
        SDL_GameControllerClose(device->controller);
    if (device->joystick)
        SDL_JoystickClose(device->joystick);
    delete device;
}

int InputHardware_Acquire(InputHardware* device)
{
    if (!device)
        return 0;
    // Keyboards and mice have no joystick, so for them only the background mark can refuse.
    if (g_system.background || (device->joystick && !SDL_JoystickGetAttached(device->joystick)))
        return 0;
    device->acquired = true;
    return 1;
}

void InputHardware_Unacquire(InputHardware* device)
{
    if (device)
        device->acquired = false;
}

int InputHardware_SetRange(InputHardware* device, int axis, int32_t minimum, int32_t maximum)
{
    // The minimum must lie strictly below the maximum, so MapAxis never sees an empty or reversed
    // range.
    if (!device || device->kind != Kind::Controller || axis < 0 || axis >= AXIS_COUNT || minimum >= maximum)
        return 0;
    device->axes[axis].minimum = minimum;
    device->axes[axis].maximum = maximum;
    return 1;
}

int InputHardware_SetDeadZone(InputHardware* device, int axis, uint32_t deadZone)
{
    // 10000 is allowed and holds the axis at its centre for good.
    if (!device || device->kind != Kind::Controller || axis < 0 || axis >= AXIS_COUNT || deadZone > 10000)
        return 0;
    device->axes[axis].deadZone = deadZone;
    return 1;
}

int InputHardware_GetKeyboardState(InputHardware* device, uint8_t* keys)
{
    if (!device || device->kind != Kind::Keyboard || !keys)
        return HARDWARE_FAILED;
    if (!device->acquired)
        return HARDWARE_NOT_ACQUIRED;
    // The caller's buffer must hold 256 bytes, one for each key code.
    std::memset(keys, 0, 256);
    // Walks kKeys and not the lookup tables, so a code with two scancodes is down when either of
    // them is. Entries only set bytes, so a later one that is up cannot clear an earlier press.
    for (const KeyPair& k : kKeys)
        if (g_system.keyDown[k.scancode])
            keys[k.code] = 0x80;
    return HARDWARE_OK;
}

int InputHardware_GetControllerState(InputHardware* device, ControllerState* state)
{
    if (!device || device->kind != Kind::Controller || !state)
        return HARDWARE_FAILED;
    if (!device->acquired)
        return HARDWARE_NOT_ACQUIRED;
    if (!SDL_JoystickGetAttached(device->joystick))
    {
        // Loss is reported once; later reads return HARDWARE_NOT_ACQUIRED until the device is
        // acquired again.
        device->acquired = false;
        return HARDWARE_LOST;
    }
    // Axes the device lacks stay 0 and so read as centred.
    int16_t axes[AXIS_COUNT] = {};
    if (device->controller)
        PadAxes(device->controller, axes);
    else
        for (int a = 0; a < AXIS_COUNT && a < device->axisCount; ++a)
            axes[a] = SDL_JoystickGetAxis(device->joystick, a);
    for (int a = 0; a < AXIS_COUNT; ++a)
        state->axes[a] = MapAxis(axes[a], device->axes[a]);
    for (int h = 0; h < 4; ++h)
        state->hats[h] = h < device->hatCount ? MapHat(SDL_JoystickGetHat(device->joystick, h)) : HAT_CENTRED;
    // Buttons come from the joystick even for a recognised pad, so they keep the joystick's
    // numbering. Those past the 32nd are dropped, and missing ones read as up.
    for (int b = 0; b < 32; ++b)
        state->buttons[b] = b < device->buttonCount && SDL_JoystickGetButton(device->joystick, b) ? 0x80 : 0;
    return HARDWARE_OK;
}

int32_t InputHardware_GetInstance(const InputHardware* device)
{
    return device && device->kind == Kind::Controller ? device->instance : -1;
}

int InputHardware_HasForceFeedback(const InputHardware* device)
{
    return device && device->joystick && SDL_JoystickHasRumble(device->joystick) ? 1 : 0;
}

int InputHardware_Rumble(InputHardware* device, uint16_t low, uint16_t high, uint32_t milliseconds)
{
    // Only the joystick is checked, so rumble works on a device that is not acquired.
    if (!device || !device->joystick || !SDL_JoystickHasRumble(device->joystick))
        return 0;
    return SDL_JoystickRumble(device->joystick, low, high, milliseconds) == 0 ? 1 : 0;
}

int InputHardware_GetProductName(const InputHardware* device, char* text, size_t size)
{
    if (!text || size == 0)
        return 0;
    // Set before the device is checked, so the caller has a terminated string even on failure. A
    // joystick without a name gives an empty text and still returns 1.
    text[0] = '\0';
    if (!device || !device->joystick)
        return 0;
    const char* name = SDL_JoystickName(device->joystick);
    SDL_strlcpy(text, name ? name : "", size);
    return 1;
}

int Keyboard_CodeFromScancode(int scancode)
{
    return scancode > 0 && scancode < SDL_NUM_SCANCODES ? kKeyTables.code[scancode] : 0;
}

int Keyboard_ScancodeFromCode(int code)
{
    return code > 0 && code < 256 ? kKeyTables.scancode[code] : 0;
}

void Cursor_GetScreenPos(int* x, int* y)
{
    int cx = 0, cy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        // Over one of the program's windows the position is relative to that window, so its origin
        // is added: (20, 30) in a window at (100, 50) gives (120, 80). Elsewhere the global
        // position is used, and without video the result is (0, 0).
        if (SDL_Window* focus = SDL_GetMouseFocus())
        {
            int wx = 0, wy = 0;
            SDL_GetMouseState(&cx, &cy);
            SDL_GetWindowPosition(focus, &wx, &wy);
            cx += wx;
            cy += wy;
        }
        else
        {
            SDL_GetGlobalMouseState(&cx, &cy);
        }
    }
    if (x)
        *x = cx;
    if (y)
        *y = cy;
}

// Converts in place, the reverse of the sum in Cursor_GetScreenPos: (120, 80) with a window at
// (100, 50) becomes (20, 30). Without a native window the values are left as they were, still in
// screen coordinates.
void Cursor_ScreenToClient(HWND window, int* x, int* y)
{
    SDL_Window* sdl = static_cast<SDL_Window*>(Window_GetNativeHandle(window));
    if (!sdl)
        return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl, &wx, &wy);
    if (x)
        *x -= wx;
    if (y)
        *y -= wy;
}
