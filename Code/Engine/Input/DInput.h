// Device slots and ports: the keyboard in slot 0, the mouse in slot 1 and up
// to six game controllers in slots 2 to 7. A port is bound to one device and
// keeps that device's latest values as 256 raw codes with press and release
// edges: 1 while down, -1 at the first poll after the release, else 0.
// Devices are acquired again when lost and when the game becomes active.
#pragma once

#include <cstdint>

// Device kinds.
enum : uint32_t
{
    DINPUT_NONE = 0,
    DINPUT_KEYBOARD = 1,
    DINPUT_MOUSE = 2,
    DINPUT_CONTROLLER = 3,
};

constexpr uint8_t DINPUT_NO_PORT = 0xFF;

// A controller port's raw codes. Buttons 1 to 32 are codes 1 to 32; the
// vertical axes read upwards; a centred hat reads 0.
enum : uint32_t
{
    DINPUT_AXIS_X = 33,
    DINPUT_AXIS_UP = 34, // -Y
    DINPUT_AXIS_Z = 35,
    DINPUT_AXIS_RX = 36,
    DINPUT_AXIS_RUP = 37, // -Ry
    DINPUT_AXIS_RZ = 38,
    DINPUT_SLIDER0 = 39,
    DINPUT_SLIDER1 = 40,
    DINPUT_HAT0 = 41, // to 44, hundredths of a degree
    DINPUT_STICK_LEFT = 45,
    DINPUT_STICK_RIGHT = 46,
    DINPUT_STICK_DOWN = 47,
    DINPUT_STICK_UP = 48,
};

// A pad's binding table: the raw code each logical input reads (0 unbound).
struct InputActionTable
{
    uint8_t port;
    uint32_t count;
    uint32_t* bindings;
};

struct InputHardware;

// Opens the input system with that many ports and creates the keyboard, the
// mouse and the attached controllers, one slot each; 0 (and nothing left
// open) when the system, the keyboard or the mouse cannot be had.
uint8_t DInput_Create(uint8_t portCount);
// Zeroes the module and makes the port array; 0 when it cannot.
int DInput_Init(uint8_t portCount);
int DInput_Shutdown();
// Acquires (non-zero) or releases every device while the port array exists;
// while inactive no device can be acquired again, so every port reads 0.
void DInput_SetActive(int active);
int DInput_AddDeviceSlot(uint32_t kind, InputHardware* device);

// The first closed port that binds to a device of that kind, or DINPUT_NO_PORT.
uint8_t DInput_OpenPort(uint32_t kind);
int DInput_ClosePort(uint8_t port);
// Kind 0 unbinds. The keyboard binds up to six ports, the mouse and each
// controller one.
int DInput_BindPort(uint8_t port, uint32_t kind);
// Reads the device; 1 when the port is open. A device found lost or not
// acquired is acquired again, and the port reads 0 until a poll succeeds.
int DInput_PollPort(uint8_t port);
// 0 for a code of 256 or more, or while the port's data is not valid.
int32_t DInput_GetValue(uint8_t port, uint32_t code);
int DInput_IsDown(uint8_t port, uint32_t code);
int DInput_IsUp(uint8_t port, uint32_t code);
int DInput_WasReleased(uint8_t port, uint32_t code);
// Runs the motors of the controller bound to the port (0 to 65535 each) for
// the time; 1 when it took it, 0 for other ports and controllers without motors.
int DInput_RumblePort(uint8_t port, uint16_t low, uint16_t high, uint32_t milliseconds);
int DInput_IsPortValid(uint8_t port);
int DInput_IsPortAcquired(uint8_t port);

// A table of count unbound entries on a newly opened port of the kind; none
// when no port can be opened.
InputActionTable* InputActions_CreateForDevice(uint32_t count, uint32_t kind);
void InputActions_SetBinding(InputActionTable* table, uint32_t index, uint32_t rawCode);
uint32_t InputActions_GetBinding(const InputActionTable* table, uint32_t index);
// Polls the table's port; 1 when the read succeeded and its data is valid.
int InputActions_Update(InputActionTable* table, float dt);
// Closes the table's port and frees it, clearing *table; 0 when the port
// cannot be closed (the table then stays, without its entries).
int InputActions_Destroy(InputActionTable** table);
