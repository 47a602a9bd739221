// Controllers: one player's keyboard, mouse and pad turned into named actions
// with values in -1..1, edge states, combos and the page-switch latch.
#pragma once

#include <cstdint>

struct InputDevice;
struct Pool;
struct KiController;

constexpr int kKiBindingSlots = 4;
constexpr int kKiComboMembers = 4;

// Edge states.
enum : int32_t
{
    KI_ACTION_IDLE = 1,
    KI_ACTION_PRESSED = 2,
    KI_ACTION_HELD = 3,
    KI_ACTION_RELEASED = 4,
};

// Action flags.
enum : uint32_t
{
    KI_ACTION_USED = 0x01,
    KI_ACTION_DEFINED = 0x02,
    KI_ACTION_LATCHED = 0x04,
    KI_ACTION_FORCED = 0x08,
    KI_ACTION_BOUND = 0x10,
    KI_ACTION_COMBO = 0x20,
    KI_ACTION_MEMBER = 0x40,
};

struct KiControllerAction
{
    uint32_t nameHash;
    KiController* controller;
    uint32_t flags;
    InputDevice* device[kKiBindingSlots]; // slot 0 stays empty
    int32_t code[kKiBindingSlots];        // -1: the input name was unknown
    int32_t polarity[kKiBindingSlots];
    float ramp[kKiBindingSlots];
    KiControllerAction* members[kKiBindingSlots][kKiComboMembers];
    int32_t memberCount[kKiBindingSlots];
    int32_t activeSlot;
    float targetValue;
    float rampStart;
    float rampEnd;
    float value;
    float forcedValue;
    int32_t forcedState;
    float forceTime;
    float comboWindow;
    float pendingTime;
    KiControllerAction* owningCombo;
    int32_t pendingState;
};

struct KiController
{
    uint32_t typeTag;
    uint32_t latchMode;
    uint32_t devicesBound;
    InputDevice* pad;
    InputDevice* mouse;
    InputDevice* keyboard;
    Pool* actions;
};

// None when the pool is exhausted or the layer is not started.
KiController* KiController_Create();
void KiController_Destroy(KiController** controller);
int KiController_IsController(const void* record);
void KiController_BindDevices(KiController* controller, uint32_t padIndex);
// 0 keyboard, 1 mouse, 2 pad; none for anything else.
InputDevice* KiController_GetDevice(const KiController* controller, int32_t kind);

int KiController_HasConfig(const char* path);
// 1 when at least one action was read.
int KiController_Load(KiController* controller, const char* path);
KiControllerAction* KiController_AddBinding(KiController* controller, uint32_t actionHash, int32_t slot,
                                            InputDevice* device, int32_t code, int32_t polarity, float ramp);
KiControllerAction* KiController_AddBindingByName(KiController* controller, const char* action, int32_t slot,
                                                  InputDevice* device, int32_t code, int32_t polarity, float ramp);
KiControllerAction* KiController_AddCombo(KiController* controller, const char* action, int32_t slot,
                                          KiControllerAction* const* members, int32_t count, float window);

KiControllerAction* KiController_FindAction(const KiController* controller, uint32_t nameHash);
KiControllerAction* KiController_FindActionByName(const KiController* controller, const char* name);

// 0 and state 0 for none or an undefined action; 0 and idle while latched.
float KiController_GetActionValue(KiControllerAction* action);
int32_t KiController_GetActionState(KiControllerAction* action);
// The value of this frame only, with the edges a real button would give.
void KiController_ForceActionValue(KiControllerAction* action, float value);

void KiController_LatchHeldActions(KiController* controller);
void KiController_ClearLatches(KiController* controller);
// Every action idle at 0, without a force, a ramp, a held-back edge or a
// latch, and the latch mode left; nothing for none.
void KiController_ResetActions(KiController* controller);

int32_t KiController_GetCount();
KiController* KiController_GetByIndex(int32_t index);
