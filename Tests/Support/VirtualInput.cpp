/*
 * Feeds made-up input into SDL so that code under test receives it as if from real devices. A
 * VirtualPad attaches a virtual joystick, keeps it open and passes axis, button and hat values to
 * it; key presses go straight into SDL's event queue. Call VirtualInput_Init before creating pads,
 * and PumpMessages after changing input so that it gets dispatched.
 */
#include "Support/VirtualInput.h"

#include <SDL.h>

#include <stdexcept>

namespace test
{
void VirtualInput_Init()
{
    // The hint has to be in place before the joystick subsystem starts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        throw std::runtime_error(SDL_GetError());
}

VirtualPad::VirtualPad(const std::string& name, bool forceFeedback, int axes, int buttons, int hats)
{
    Attach(name, SDL_JOYSTICK_TYPE_UNKNOWN, forceFeedback, axes, buttons, hats); // every axis rests at 0
}

VirtualPad VirtualPad::GameController(const std::string& name)
{
    VirtualPad pad;
    pad.Attach(name, SDL_JOYSTICK_TYPE_GAMECONTROLLER, false, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    return pad;
}

// The source loses its joystick, so its destructor detaches nothing. The Rumble object stays at
// the same heap address, which keeps the pointer given to SDL valid.
VirtualPad::VirtualPad(VirtualPad&& other) noexcept
    : instance_(other.instance_), joystick_(other.joystick_), rumble_(std::move(other.rumble_))
{
    other.joystick_ = nullptr;
}

void VirtualPad::Attach(const std::string& name, int type, bool forceFeedback, int axes, int buttons, int hats)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name.c_str();
    if (forceFeedback)
    {
        rumble_ = std::make_unique<Rumble>();
        desc.userdata = rumble_.get();
        // SDL takes a plain function pointer, so the lambda captures nothing and finds its Rumble
        // through userdata. Returning 0 reports success.
        desc.Rumble = [](void* data, Uint16 low, Uint16 high) {
            auto* rumble = static_cast<Rumble*>(data);
            rumble->low = low;
            rumble->high = high;
            ++rumble->calls;
            return 0;
        };
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        throw std::runtime_error(SDL_GetError());
    // Device indexes shift when other joysticks come or go; the instance id does not, so Detach
    // searches by it.
    instance_ = SDL_JoystickGetDeviceInstanceID(index);
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_)
        throw std::runtime_error(SDL_GetError());
}

VirtualPad::~VirtualPad()
{
    Detach();
}

// SDL holds the value back until its next joystick update, so reading the state right after this
// call still gives the old one. Buttons and hats behave the same.
void VirtualPad::SetAxis(int axis, int16_t value)
{
    if (joystick_)
        SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), axis, value);
}

void VirtualPad::SetButton(int button, bool down)
{
    if (joystick_)
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), button, down ? 1 : 0);
}

void VirtualPad::SetHat(int hat, uint8_t directions)
{
    if (joystick_)
        SDL_JoystickSetVirtualHat(static_cast<SDL_Joystick*>(joystick_), hat, directions);
}

void VirtualPad::Detach()
{
    // Makes a second call, or the destructor after an explicit Detach, harmless.
    if (!joystick_)
        return;
    SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_)
        {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    // Lets SDL process the removal now instead of at the next event pump.
    SDL_JoystickUpdate();
}

void PushKey(int scancode, bool down)
{
    // Only the scancode is filled in; the key symbol, modifiers and window id stay zero.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    SDL_PushEvent(&e);
}

void PushKeyPress(const char* key, bool alt, HWND window)
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return;
    SDL_Window* native = static_cast<SDL_Window*>(Window_GetNativeHandle(window));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // Window id 0 names no particular window.
    e.key.windowID = native ? SDL_GetWindowID(native) : 0;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDL_GetKeyFromName(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    // Alt is carried only as a modifier flag; no key events for Alt itself are sent.
    e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same one can be turned into the release.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void WarpCursor(HWND window, int x, int y)
{
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(Window_GetNativeHandle(window)), x, y);
}

void PumpMessages()
{
    MSG message{};
    while (Message_Peek(&message))
        Message_Dispatch(&message);
}
} // namespace test
