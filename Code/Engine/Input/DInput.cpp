/*
 * Turns the state of keyboards and game controllers into per-port arrays of values with press and
 * release edges. DInput_Create makes the port array and fills the device slots; opening a port
 * binds it to a slot, polling copies the device state into the port, and the query functions read
 * that copy without touching the device. Slots own the devices, while ports only borrow them and
 * are counted in their slot. All of it lives in g_dinput, so nothing works before DInput_Create or
 * after DInput_Shutdown. The action tables at the end each hold one open port and a list of raw
 * codes.
 */
#include "Engine/Input/DInput.h"

#include "Engine/Base/Memory.h"
#include "Engine/Input/Input.h"
#include "Platform/System/Input.h"

#include <cstring>

namespace
{
constexpr uint8_t kSlotCount = 8;
constexpr uint8_t kFirstControllerSlot = 2;
constexpr uint8_t kKeyboardPortLimit = 6;
constexpr uint32_t kKindLimit = 5;
constexpr uint32_t kStickDeadZone = 2500;

// Port flags.
enum : uint32_t
{
    kOpen = 1,
    kDataValid = 2,
    kReadSucceeded = 4,
};

struct InputPort
{
    uint32_t flags;
    uint32_t kind;
    // Meaningful only while kind is not DINPUT_NONE; unbinding leaves the old number here.
    uint8_t slot;
    InputHardware* device;
    int32_t values[256];
};

struct DeviceSlot
{
    InputHardware* device;
    uint32_t kind;
    uint8_t portCount; // ports bound to it
};

struct DInputState
{
    bool system; // the input system is open
    DeviceSlot slots[kSlotCount];
    // Only grows until shutdown, so the controller slots below it are filled without gaps.
    uint8_t nextSlot;
    InputPort* ports;
    uint8_t portCount;
    uint8_t openCount;
};

DInputState g_dinput = {false, {}, kFirstControllerSlot, nullptr, 0, 0};

// DINPUT_NO_PORT (255) gives none as well, because portCount is at most 255 and the index has to
// be below it.
InputPort* PortAt(uint8_t port)
{
    return g_dinput.ports && port < g_dinput.portCount ? &g_dinput.ports[port] : nullptr;
}

// Needs the value of the previous poll still in place: down, down, up, up stores 1, 1, -1, 0. A
// key pressed again right after its release goes from -1 straight to 1.
void StoreEdge(int32_t& value, bool down)
{
    value = down ? 1 : (value == 1 ? -1 : 0);
}

int ReadKeyboard(InputPort& port)
{
    uint8_t keys[256];
    const int result = InputHardware_GetKeyboardState(port.device, keys);
    // A failed read leaves the old values alone, so a key let go in the meantime still gives its
    // -1 at the next good poll.
    if (result == HARDWARE_OK)
        for (int code = 0; code < 256; ++code)
            StoreEdge(port.values[code], (keys[code] & 0x80) != 0);
    return result;
}

int ReadController(InputPort& port)
{
    ControllerState state;
    const int result = InputHardware_GetControllerState(port.device, &state);
    if (result != HARDWARE_OK)
        return result;
    int32_t* values = port.values;
    for (int button = 0; button < 32; ++button)
        StoreEdge(values[1 + button], (state.buttons[button] & 0x80) != 0);
    values[DINPUT_AXIS_X] = state.axes[AXIS_X];
    // Negated so that up is positive: the device range of -128 to 127 becomes -127 to 128.
    values[DINPUT_AXIS_UP] = -state.axes[AXIS_Y];
    values[DINPUT_AXIS_Z] = state.axes[AXIS_Z];
    values[DINPUT_AXIS_RX] = state.axes[AXIS_RX];
    values[DINPUT_AXIS_RUP] = -state.axes[AXIS_RY];
    values[DINPUT_AXIS_RZ] = state.axes[AXIS_RZ];
    values[DINPUT_SLIDER0] = state.axes[AXIS_SLIDER0];
    values[DINPUT_SLIDER1] = state.axes[AXIS_SLIDER1];
    for (int hat = 0; hat < 4; ++hat)
        values[DINPUT_HAT0 + hat] = state.hats[hat] == HAT_CENTRED ? 0 : static_cast<int32_t>(state.hats[hat]);
    // The stick also acts as four buttons. Any non-zero position counts as pressed, so the dead
    // zone set in AddController is what keeps a resting stick quiet. With X going from -128 to 0
    // and staying there, DINPUT_STICK_LEFT reads 1, -1, 0.
    StoreEdge(values[DINPUT_STICK_LEFT], values[DINPUT_AXIS_X] < 0);
    StoreEdge(values[DINPUT_STICK_RIGHT], values[DINPUT_AXIS_X] > 0);
    StoreEdge(values[DINPUT_STICK_DOWN], values[DINPUT_AXIS_UP] < 0);
    StoreEdge(values[DINPUT_STICK_UP], values[DINPUT_AXIS_UP] > 0);
    return HARDWARE_OK;
}

bool HasSlot(int32_t instance)
{
    for (uint8_t s = kFirstControllerSlot; s < g_dinput.nextSlot && s < kSlotCount; ++s)
        if (InputHardware_GetInstance(g_dinput.slots[s].device) == instance)
            return true;
    return false;
}

// Each physical controller takes one slot: the pass over controllers with
// force feedback finds them first, and the pass over all skips them.
int AddController(int32_t instance, void*)
{
    // The result is 1 for a controller that is skipped or unusable too; 0 comes back only when no
    // slot is left.
    if (HasSlot(instance))
        return 1;
    InputHardware* device = Controller_Create(instance);
    if (!device)
        return 1;
    // A controller that refuses any of these settings is given up, since the stick codes rely on
    // both the signed range and the dead zone.
    if (!InputHardware_SetRange(device, AXIS_X, -128, 127) || !InputHardware_SetRange(device, AXIS_Y, -128, 127) ||
        !InputHardware_SetDeadZone(device, AXIS_X, kStickDeadZone) ||
        !InputHardware_SetDeadZone(device, AXIS_Y, kStickDeadZone))
    {
        InputHardware_Release(device);
        return 1;
    }
    InputHardware_Acquire(device);
    // On success the slot owns the device and DInput_Shutdown releases it; on failure it has to be
    // released here.
    if (!DInput_AddDeviceSlot(DINPUT_CONTROLLER, device))
    {
        InputHardware_Unacquire(device);
        InputHardware_Release(device);
        return 0;
    }
    // Once a model is known, further controllers no longer change it.
    if (Input_GetPadModel() == 0)
    {
        char name[260];
        if (InputHardware_GetProductName(device, name, sizeof name))
            Input_DetectPadModel(name);
    }
    return 1;
}

InputHardware* AddSystemDevice(uint8_t slot, uint32_t kind, InputHardware* device)
{
    if (device)
    {
        InputHardware_Acquire(device);
        g_dinput.slots[slot] = DeviceSlot{device, kind, 0};
    }
    return device;
}
} // namespace

uint8_t DInput_Create(uint8_t portCount)
{
    if (!DInput_Init(portCount))
        return 0;
    g_dinput.system = InputSystem_Open() != 0;
    // Evaluation stops at the first failure, so the mouse is not created without a keyboard.
    // DInput_Shutdown copes with the half-filled slots because it skips those without a device.
    if (!g_dinput.system || !AddSystemDevice(0, DINPUT_KEYBOARD, Keyboard_Create()) ||
        !AddSystemDevice(1, DINPUT_MOUSE, Mouse_Create()))
    {
        DInput_Shutdown();
        return 0;
    }
    // Slots are handed out in order of discovery, so force feedback controllers get the lowest
    // ones and are the first that DInput_BindPort picks.
    Controller_Enumerate(1, AddController, nullptr);
    Controller_Enumerate(0, AddController, nullptr);
    return 1;
}

int DInput_Init(uint8_t portCount)
{
    if (g_dinput.ports || g_dinput.system)
        DInput_Shutdown();
    g_dinput = DInputState{false, {}, kFirstControllerSlot, nullptr, 0, 0};
    // The zeroed memory matters: it makes each port closed and bound to DINPUT_NONE.
    g_dinput.ports = static_cast<InputPort*>(Mem_Calloc(sizeof(InputPort) * portCount, alignof(InputPort)));
    if (!g_dinput.ports)
        return 0;
    g_dinput.portCount = portCount;
    return 1;
}

int DInput_Shutdown()
{
    Mem_Free(g_dinput.ports);
    g_dinput.ports = nullptr;
    g_dinput.portCount = 0;
    g_dinput.openCount = 0;
    // Devices are released before the input system that they came from is closed.
    for (DeviceSlot& slot : g_dinput.slots)
    {
        if (slot.device)
        {
            InputHardware_Unacquire(slot.device);
            InputHardware_Release(slot.device);
        }
        slot = DeviceSlot{};
    }
    g_dinput.nextSlot = kFirstControllerSlot;
    if (g_dinput.system)
        InputSystem_Close();
    g_dinput.system = false;
    return 1;
}

void DInput_SetActive(int active)
{
    if (!g_dinput.ports)
        return;
    // The devices are at the foreground level: while the game is in the
    // background no poll can acquire them again.
    InputSystem_SetForeground(active);
    for (DeviceSlot& slot : g_dinput.slots)
    {
        if (!slot.device)
            continue;
        if (active)
            InputHardware_Acquire(slot.device);
        else
            InputHardware_Unacquire(slot.device);
    }
}

int DInput_AddDeviceSlot(uint32_t kind, InputHardware* device)
{
    if (g_dinput.nextSlot >= kSlotCount)
        return 0;
    g_dinput.slots[g_dinput.nextSlot++] = DeviceSlot{device, kind, 0};
    return 1;
}

uint8_t DInput_OpenPort(uint32_t kind)
{
    if (!g_dinput.ports || g_dinput.openCount >= g_dinput.portCount)
        return DINPUT_NO_PORT;
    for (uint8_t i = 0; i < g_dinput.portCount; ++i)
    {
        InputPort& port = g_dinput.ports[i];
        // A failed bind changes nothing in the port, so the search can simply go on to the next
        // closed one.
        if ((port.flags & kOpen) || !DInput_BindPort(i, kind))
            continue;
        ++g_dinput.openCount;
        port.flags = kOpen;
        // Without this a 1 left by the former device would turn into a false release at the first
        // poll.
        std::memset(port.values, 0, sizeof port.values);
        return i;
    }
    return DINPUT_NO_PORT;
}

int DInput_ClosePort(uint8_t port)
{
    InputPort* p = PortAt(port);
    if (!p)
        return 0;
    // Closing a port that is already closed succeeds without lowering openCount twice.
    if (p->flags & kOpen)
    {
        DInput_BindPort(port, DINPUT_NONE);
        p->flags = 0;
        --g_dinput.openCount;
    }
    return 1;
}

// The new slot is found before the old one is given up, so a refused bind leaves the port as it
// was. Asking for the kind already bound is refused too, which also stops an unbound port from
// lowering a slot's count again.
int DInput_BindPort(uint8_t port, uint32_t kind)
{
    InputPort* p = PortAt(port);
    if (!p || kind >= kKindLimit || kind == p->kind)
        return 0;
    DeviceSlot* slots = g_dinput.slots;
    if (kind == DINPUT_NONE)
    {
        --slots[p->slot].portCount;
        p->kind = DINPUT_NONE;
        p->device = nullptr;
        return 1;
    }
    int slot = -1;
    if (kind == DINPUT_KEYBOARD)
    {
        if (slots[0].kind == DINPUT_KEYBOARD && slots[0].portCount < kKeyboardPortLimit)
            slot = 0;
    }
    else if (kind == DINPUT_MOUSE)
    {
        if (slots[1].kind == DINPUT_MOUSE && slots[1].portCount == 0)
            slot = 1;
    }
    else
    {
        // Takes the lowest free slot: with slot 2 in use and controllers in 2 and 3, the port gets
        // 3.
        for (int s = kFirstControllerSlot; s < kSlotCount && slot < 0; ++s)
            if (slots[s].kind == kind && slots[s].portCount == 0)
                slot = s;
    }
    if (slot < 0)
        return 0;
    // Moves the count along with the port: going from the keyboard to a controller in slot 2
    // lowers slot 0's count and raises slot 2's.
    if (p->kind != DINPUT_NONE)
        --slots[p->slot].portCount;
    ++slots[slot].portCount;
    p->kind = kind;
    p->slot = static_cast<uint8_t>(slot);
    p->device = slots[slot].device;
    return 1;
}

int DInput_PollPort(uint8_t port)
{
    InputPort* p = PortAt(port);
    if (!p || !(p->flags & kOpen))
        return 0;
    // Cleared before the read, so that after a failure DInput_GetValue gives 0 instead of stale
    // values.
    p->flags &= ~kDataValid;
    int result = HARDWARE_FAILED;
    if (p->kind == DINPUT_KEYBOARD)
        result = ReadKeyboard(*p);
    else if (p->kind == DINPUT_CONTROLLER)
        result = ReadController(*p);
    if (result == HARDWARE_OK)
    {
        p->flags |= kDataValid | kReadSucceeded;
        return 1;
    }
    p->flags &= ~kReadSucceeded;
    // The device is not read again in this call; new data comes with the next successful poll at
    // the earliest.
    if (result == HARDWARE_LOST || result == HARDWARE_NOT_ACQUIRED)
        InputHardware_Acquire(p->device);
    return 1;
}

int32_t DInput_GetValue(uint8_t port, uint32_t code)
{
    const InputPort* p = PortAt(port);
    if (code >= 256 || !p || !(p->flags & kDataValid))
        return 0;
    return p->values[code];
}

int DInput_IsDown(uint8_t port, uint32_t code)
{
    return DInput_GetValue(port, code) > 0;
}

int DInput_IsUp(uint8_t port, uint32_t code)
{
    // A closed port or one without valid data counts as up, because its values read 0.
    return !DInput_IsDown(port, code);
}

int DInput_WasReleased(uint8_t port, uint32_t code)
{
    // Meant for codes with edges; an axis can hold -1 as a plain position.
    return DInput_GetValue(port, code) == -1;
}

int DInput_RumblePort(uint8_t port, uint16_t low, uint16_t high, uint32_t milliseconds)
{
    const InputPort* p = PortAt(port);
    if (!p || !(p->flags & kOpen) || p->kind != DINPUT_CONTROLLER)
        return 0;
    return InputHardware_Rumble(p->device, low, high, milliseconds);
}

int DInput_IsPortValid(uint8_t port)
{
    const InputPort* p = PortAt(port);
    return p && (p->flags & kDataValid) ? 1 : 0;
}

int DInput_IsPortAcquired(uint8_t port)
{
    const InputPort* p = PortAt(port);
    return p && (p->flags & kReadSucceeded) ? 1 : 0;
}

InputActionTable* InputActions_CreateForDevice(uint32_t count, uint32_t kind)
{
    const uint8_t port = DInput_OpenPort(kind);
    if (port == DINPUT_NO_PORT)
        return nullptr;
    InputActionTable* table = static_cast<InputActionTable*>(Mem_Calloc(sizeof(InputActionTable), alignof(InputActionTable)));
    uint32_t* bindings = static_cast<uint32_t*>(Mem_Calloc(sizeof(uint32_t) * count, alignof(uint32_t)));
    // The port is already open here, so it has to be closed again or it would stay taken with no
    // table to close it.
    if (!table || !bindings)
    {
        Mem_Free(table);
        Mem_Free(bindings);
        DInput_ClosePort(port);
        return nullptr;
    }
    *table = InputActionTable{port, count, bindings};
    return table;
}

void InputActions_SetBinding(InputActionTable* table, uint32_t index, uint32_t rawCode)
{
    if (table && index < table->count)
        table->bindings[index] = rawCode;
}

uint32_t InputActions_GetBinding(const InputActionTable* table, uint32_t index)
{
    // An index out of range looks the same as an unbound entry.
    return table && index < table->count ? table->bindings[index] : 0;
}

int InputActions_Update(InputActionTable* table, float dt)
{
    if (!table)
        return 0;
    DInput_PollPort(table->port);
    return DInput_IsPortAcquired(table->port) && DInput_IsPortValid(table->port);
}

int InputActions_Destroy(InputActionTable** table)
{
    if (!table || !*table)
        return 0;
    InputActionTable* t = *table;
    DInput_PollPort(t->port);
    Mem_Free(t->bindings);
    t->bindings = nullptr;
    t->count = 0;
    // This fails once DInput_Shutdown has dropped the port array, so tables have to be destroyed
    // before it. A table that stays has a count of 0, which keeps the binding functions away from
    // the freed list.
    if (!DInput_ClosePort(t->port))
        return 0;
    Mem_Free(t);
    *table = nullptr;
    return 1;
}
