// Input hardware: the keyboard by the 256 scan codes of the PC keyboard
// (extended keys from 0x80 up), the system mouse, and game controllers by raw
// buttons, axes and hats. A device is read whenever it is asked; the window
// message pump keeps the system's key and controller states current.
#pragma once

#include "Platform/Window/Window.h"

#include <cstddef>
#include <cstdint>

struct InputHardware;

// Results of reading a device.
enum : int
{
    HARDWARE_OK = 0,
    HARDWARE_LOST = 1,         // the device went away
    HARDWARE_NOT_ACQUIRED = 2, // acquire it before reading
    HARDWARE_FAILED = 3,       // not a device of that kind
};

// Controller axes, in the order of the state record. A pad the system knows
// as a game controller gives them as a DirectInput driver gives such a pad
// (left stick X and Y, the triggers on Z, the right stick on Rx and Ry), so it
// reads centred on every axis at rest; other joysticks give their axes 0 to 7
// in this order.
enum : int
{
    AXIS_X,
    AXIS_Y,
    AXIS_Z,
    AXIS_RX,
    AXIS_RY,
    AXIS_RZ,
    AXIS_SLIDER0,
    AXIS_SLIDER1,
    AXIS_COUNT,
};

constexpr uint32_t HAT_CENTRED = 0xFFFFFFFFu;

// A controller's state, 80 bytes. Axes report in their range (0 to 65535
// unless set otherwise); an axis the controller lacks reads its centre. Hats
// are in hundredths of a degree clockwise from up. A button down reads 0x80.
struct ControllerState
{
    int32_t axes[AXIS_COUNT];
    uint32_t hats[4];
    uint8_t buttons[32];
};

// The system's input; 0 when it is not available. Controllers are found once
// it is open; without a joystick system there are none.
int InputSystem_Open();
void InputSystem_Close();
// Whether the game is in the foreground; devices can be acquired only then.
void InputSystem_SetForeground(int foreground);

InputHardware* Keyboard_Create();
InputHardware* Mouse_Create();

// Calls back once per attached controller, in the system's order, and only for
// those with force feedback when asked, until the callback returns 0.
typedef int (*ControllerEnumFn)(int32_t instance, void* data);
void Controller_Enumerate(int forceFeedbackOnly, ControllerEnumFn callback, void* data);
InputHardware* Controller_Create(int32_t instance);

void InputHardware_Release(InputHardware* device);
// 1, or 0 when the device is gone.
int InputHardware_Acquire(InputHardware* device);
void InputHardware_Unacquire(InputHardware* device);
// A controller axis's range, and its dead zone in ten-thousandths of the way
// from the centre to either end (saturation is always at the end).
int InputHardware_SetRange(InputHardware* device, int axis, int32_t minimum, int32_t maximum);
int InputHardware_SetDeadZone(InputHardware* device, int axis, uint32_t deadZone);
// 256 bytes, 0x80 for each key down.
int InputHardware_GetKeyboardState(InputHardware* device, uint8_t* keys);
int InputHardware_GetControllerState(InputHardware* device, ControllerState* state);
// The controller's identity while it stays attached; -1 for other devices.
int32_t InputHardware_GetInstance(const InputHardware* device);
int InputHardware_HasForceFeedback(const InputHardware* device);
// Runs a controller's low- and high-frequency motors (0 to 65535) for the
// time, replacing what they did; 0 runs them down. 1 when the controller took
// it; 0 for other devices and controllers without motors.
int InputHardware_Rumble(InputHardware* device, uint16_t low, uint16_t high, uint32_t milliseconds);
// Copies the controller's product name; 0 for other devices.
int InputHardware_GetProductName(const InputHardware* device, char* text, size_t size);

// The keyboard's scan code of a system scancode and back; 0 where there is none.
int Keyboard_CodeFromScancode(int scancode);
int Keyboard_ScancodeFromCode(int code);

// The cursor on the desktop, and a desktop position made relative to a
// window's client area (which may put it outside the window).
void Cursor_GetScreenPos(int* x, int* y);
void Cursor_ScreenToClient(HWND window, int* x, int* y);
