// Virtual input hardware for the tests: controllers the system treats as
// attached, key presses and cursor moves pushed as the system's own events.
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace test
{
// Lets controller input through while no window has focus (a headless window
// never gets it) and starts the joystick system. Call before attaching pads.
void VirtualInput_Init();

// Hat directions, combined for diagonals.
enum : uint8_t
{
    HAT_UP = 1,
    HAT_RIGHT = 2,
    HAT_DOWN = 4,
    HAT_LEFT = 8,
};

// The axes of a virtual game controller.
enum : int
{
    PAD_LEFT_X,
    PAD_LEFT_Y,
    PAD_RIGHT_X,
    PAD_RIGHT_Y,
    PAD_LEFT_TRIGGER,
    PAD_RIGHT_TRIGGER,
};

// A controller attached for the object's life. Axes run -32768..32767 as the
// system reports them; buttons and hats count from 0.
class VirtualPad
{
public:
    explicit VirtualPad(const std::string& name, bool forceFeedback = false, int axes = 8, int buttons = 32,
                        int hats = 4);
    // A pad the system knows as a game controller, its axes as above (the
    // triggers rest at -32768).
    static VirtualPad GameController(const std::string& name);
    VirtualPad(VirtualPad&& other) noexcept;
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Attached() const { return joystick_ != nullptr; }
    // What the system last asked of a force-feedback pad's motors, and how often.
    struct Rumble
    {
        uint16_t low = 0;
        uint16_t high = 0;
        int calls = 0;
    };
    Rumble LastRumble() const { return rumble_ ? *rumble_ : Rumble{}; }
    void SetAxis(int axis, int16_t value);
    void SetButton(int button, bool down);
    void SetHat(int hat, uint8_t directions);
    // Unplugs it; the object then does nothing.
    void Detach();

private:
    VirtualPad() = default;
    void Attach(const std::string& name, int type, bool forceFeedback, int axes, int buttons, int hats);

    int32_t instance_ = -1;
    void* joystick_ = nullptr;
    std::unique_ptr<Rumble> rumble_;
};

// A key event of the system's scancode, as the keyboard would send it.
void PushKey(int scancode, bool down);
// A press and release of the named key ("Return", "Escape", "X"), with Alt
// held when asked, for the window or for whichever has the keyboard.
void PushKeyPress(const char* key, bool alt = false, HWND window = nullptr);
// Puts the cursor at a point of a window's client area.
void WarpCursor(HWND window, int x, int y);
// Takes every waiting event into messages and dispatches them, as the main
// loop does before each frame; controller states are brought up to date.
void PumpMessages();
} // namespace test
