/*
 * Turns the readings of a player's devices into named actions, each with a value and an edge
 * state. Bindings come from configuration text or direct calls and are stored in slots of pooled
 * action records found by name hash. A value read runs ramps, polarity and combos over the slots;
 * a state read works on press and release edges and holds back those of combo members. Both finish
 * at the latch: while latch mode is on they give 0 or idle and sweep the latched actions. Devices
 * must be bound before bindings are loaded, because a binding keeps the device pointer of that
 * moment.
 */
#include "Interface/KiController.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Base/Strings.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Input/Input.h"
#include "Interface/KiInterface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// A latched action counts as let go below this magnitude, so a stick resting at 0.05 ends its
// latch although it does not read exactly 0.
constexpr float kLatchRelease = 0.075f;
// Binding lines are copied into a buffer of this size because parsing cuts the text up in place;
// anything past 255 characters is dropped.
constexpr size_t kBindingTextSize = 256;
// Combos over combos read this deep at most, so a file that makes a combo a
// member of its own member cannot read without end.
constexpr int kMaxComboDepth = 8;
// Shared by nested reads: raised around each member read and lowered after it, so it is back at 0
// when the outermost read returns.
int g_comboDepth = 0;

float Clamp1(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Texts without their leading and trailing white space, in place.
char* Trim(char* text)
{
    // The start moves forward, so callers must go on with the returned pointer. Text of nothing
    // but blanks comes back as an empty string.
    while (*text == ' ' || *text == '\t')
        ++text;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        text[--n] = '\0';
    return text;
}

// A bracketed number after a name ("Cross[0.5]"): cut off, and its value.
float CutBracket(char* text)
{
    char* bracket = std::strchr(text, '[');
    // Without a bracket the result is 0, which means no ramp for a device binding and no window
    // for a combo.
    if (!bracket)
        return 0.0f;
    *bracket = '\0';
    return String_ReadFloat(bracket + 1);
}

// The bound flag belongs to the whole action, so the device pointer tells whether this slot was
// filled. The code is tested here because callers cast it to unsigned, where -1 would become a
// huge index.
bool Readable(const KiControllerAction* a, int slot)
{
    return (a->flags & KI_ACTION_BOUND) && a->device[slot] && a->code[slot] >= 0;
}

bool IsAnalogSlot(const KiControllerAction* a)
{
    // This is the slot that last gave a device value, so UpdateAction has to run before the answer
    // means anything for the current frame.
    const int slot = a->activeSlot;
    if (slot < 0 || slot >= kKiBindingSlots || !a->device[slot])
        return false;
    const int32_t code = a->code[slot];
    switch (Input_GetDeviceType(a->device[slot]))
    {
    case INPUT_MOUSE:
        return code == MOUSE_X || code == MOUSE_Y;
    case INPUT_PAD:
        return code == PAD_X_AXIS || code == PAD_Y_AXIS || code == PAD_SECONDARY_X_AXIS ||
               code == PAD_SECONDARY_Y_AXIS;
    default:
        return false;
    }
}

// Declared early because the two call each other: a combo in UpdateAction reads its members
// through RawValue, which runs UpdateAction on them.
float RawValue(KiControllerAction* action);

// The value from the bindings: ramps, polarity and combos.
void UpdateAction(KiControllerAction* a)
{
    const float now = Process_GetTotalTime();
    // The ramp set up by an earlier call moves on before the devices are read. With target 1, a
    // start at 10.0 and an end at 10.5, the value at 10.2 is 0.2 / 0.5 = 0.4.
    if (a->value != 0.0f || a->targetValue != 0.0f)
    {
        const float length = a->rampEnd - a->rampStart;
        if (length > 0.0f)
            a->value = Clamp1(a->targetValue * (now - a->rampStart) / length);
        else
            a->value = a->targetValue;
        // The clamp above stops at 1 and not at the target: with target 0.5, twice the ramp's
        // length would give 1.0. Past the end the target itself is taken.
        if (now >= a->rampEnd)
            a->value = a->targetValue;
    }

    // The first slot that gives a value ends the loop, so lower slots win. A release seen on the
    // way keeps the last value from being cleared in this call.
    bool gave = false;
    bool released = false;
    for (int slot = 0; slot < kKiBindingSlots && !gave; ++slot)
    {
        if (Readable(a, slot))
        {
            InputDevice* device = a->device[slot];
            const uint32_t code = static_cast<uint32_t>(a->code[slot]);
            float v = Input_GetValue(device, code);
            if (v != 0.0f)
            {
                const bool mouse = device == a->controller->mouse;
                // Mouse values stay unclamped because the axes arrive as window coordinates, which
                // the polarity step below still has to scale.
                if (Input_GetDeviceType(device) != INPUT_MOUSE)
                    v = Clamp1(v);
                a->targetValue = v;
                a->activeSlot = slot;
                if (a->polarity[slot] != 0)
                {
                    // With a polarity, a mouse axis is measured from the middle of the window: at
                    // width 1280 the half is 640, and x = 960 gives (960 - 640) / 640 = 0.5.
                    if (mouse && (code == MOUSE_X || code == MOUSE_Y))
                    {
                        const float half = 0.5f * float(code == MOUSE_X ? App_GetWidth() : App_GetHeight());
                        if (half > 0.0f)
                            a->targetValue = (a->targetValue - half) / half;
                    }
                    // A negative polarity keeps the negative half and turns it positive, so -0.4
                    // becomes 0.4 and 0.4 becomes 0. A positive polarity keeps the positive half
                    // as it is.
                    if (a->polarity[slot] < 0)
                        a->targetValue = a->targetValue < 0.0f ? -a->targetValue : 0.0f;
                    else if (a->targetValue < 0.0f)
                        a->targetValue = 0.0f;
                    // The mouse takes its value at once; being nonzero, it also keeps the ramp
                    // below from starting.
                    if (mouse)
                        a->value = a->targetValue;
                }
                if (a->ramp[slot] <= 0.0f)
                {
                    // Equal start and end make the ramp length 0, so the next call takes the
                    // target straight away instead of dividing by it.
                    a->value = a->targetValue;
                    a->rampStart = now;
                    a->rampEnd = now;
                }
                else if (a->value == 0.0f)
                {
                    // A ramp starts only from rest. While the input is held the value is already
                    // nonzero and the start time stays, so the climb goes on instead of beginning
                    // again.
                    a->rampStart = now;
                    a->rampEnd = now + a->ramp[slot];
                }
                // Judged after polarity: a stick pushed the unwanted way gives 0 here and lets the
                // next slot try.
                gave = a->targetValue != 0.0f;
            }
            released = released || Input_JustReleased(device, code);
        }
        else if ((a->flags & KI_ACTION_COMBO) && a->memberCount[slot] > 0 && g_comboDepth < kMaxComboDepth)
        {
            // The combo's value is its weakest member's, once every member has one.
            float minimum = 1.0f;
            bool all = true;
            for (int i = 0; i < a->memberCount[slot] && all; ++i)
            {
                ++g_comboDepth;
                // The magnitude counts, so an axis pushed either way takes part: members at 0.8
                // and -0.3 give the combo 0.3. A member at 0 ends the loop and the combo gives
                // nothing.
                const float m = std::fabs(RawValue(a->members[slot][i]));
                --g_comboDepth;
                all = m != 0.0f;
                if (m < minimum)
                    minimum = m;
            }
            if (all)
            {
                a->value = minimum;
                gave = true;
            }
        }
    }
    // At rest everything goes back to 0, which lets the next press start a new ramp. In the frame
    // of a release this is put off, so the last value can still be read.
    if (!gave && !released)
    {
        a->value = 0.0f;
        a->targetValue = 0.0f;
        a->rampStart = 0.0f;
        a->rampEnd = 0.0f;
    }
}

void EndForceIfOld(KiControllerAction* a)
{
    // The force lasts while the clock still shows the time it was set at. Callers take the forced
    // value or state first, so the read that ends the force still returns it.
    if (Process_GetTotalTime() != a->forceTime)
    {
        a->flags &= ~KI_ACTION_FORCED;
        a->forcedState = KI_ACTION_IDLE;
    }
}

// The value without the latch: forced, or from the bindings.
float RawValue(KiControllerAction* a)
{
    // A force goes before the bindings; they are not read at all meanwhile and their ramp times
    // stand still.
    if (a->flags & KI_ACTION_FORCED)
    {
        a->value = a->forcedValue;
        EndForceIfOld(a);
        return a->value;
    }
    UpdateAction(a);
    return a->value;
}

// Returns 0 so that the pool walk goes on to the end. The flag behind data is set when at least
// one latched action is still held.
int SweepOne(void* entry, void* data)
{
    auto* a = static_cast<KiControllerAction*>(entry);
    if (a->flags & KI_ACTION_LATCHED)
    {
        if (std::fabs(RawValue(a)) >= kLatchRelease)
            *static_cast<bool*>(data) = true;
        else
            a->flags &= ~KI_ACTION_LATCHED;
    }
    return 0;
}

// Latched actions stay latched while held; latch mode ends with the last.
// Combo members are read raw, so the sweep never comes back into itself.
void SweepLatches(KiController* controller)
{
    bool any = false;
    Pool_ForEach(controller->actions, SweepOne, &any);
    if (!any)
        controller->latchMode = 0;
}

int32_t InputState(const InputDevice* device, uint32_t code)
{
    // The press is asked for first, so an input that reports both pressed and down shows as
    // pressed, and so does one pressed and released within a frame.
    if (Input_JustPressed(device, code))
        return KI_ACTION_PRESSED;
    if (Input_IsDown(device, code))
        return KI_ACTION_HELD;
    if (Input_JustReleased(device, code))
        return KI_ACTION_RELEASED;
    return KI_ACTION_IDLE;
}

// A member's own edges wait out its combo's window before they show.
int32_t MemberState(KiControllerAction* a, int32_t state)
{
    const float now = Process_GetTotalTime();
    // Both 0 and idle mean that no edge is waiting. A new edge is stored with its time and idle is
    // reported instead. With a window of 0.1, a press at 5.0 shows from 5.1 on.
    if (a->pendingState == 0 || a->pendingState == KI_ACTION_IDLE)
    {
        if (state != KI_ACTION_IDLE)
        {
            a->pendingState = state;
            a->pendingTime = now;
        }
        return KI_ACTION_IDLE;
    }
    const float window = a->owningCombo ? a->owningCombo->comboWindow : 0.0f;
    if (now - a->pendingTime < window)
        return KI_ACTION_IDLE;
    // The stored edge is handed out once and its place emptied; the state passed in by this call
    // is not looked at.
    const int32_t pending = a->pendingState;
    a->pendingState = 0;
    a->pendingTime = 0.0f;
    return pending;
}

// 0 when the combo slot says nothing, else its state (idle kept by a press
// and a release in the same frame).
int32_t ComboState(KiControllerAction* a, int slot, int32_t state, bool* decided)
{
    bool allDown = true;
    bool pressed = false;
    bool released = false;
    for (int i = 0; i < a->memberCount[slot]; ++i)
    {
        const KiControllerAction* m = a->members[slot][i];
        bool down = false;
        // The members' devices are read directly and not through their own state, so their waiting
        // edges are left alone until the combo is complete. One held input is enough for a member
        // to count as down.
        for (int s = 1; s < kKiBindingSlots; ++s)
        {
            if (!Readable(m, s))
                continue;
            const uint32_t code = static_cast<uint32_t>(m->code[s]);
            pressed = pressed || Input_JustPressed(m->device[s], code);
            down = down || Input_IsDown(m->device[s], code);
            released = released || Input_JustReleased(m->device[s], code);
        }
        allDown = allDown && down;
    }
    *decided = false;
    if (!allDown)
        return state;
    // With all members down, a fresh press gives pressed, no edge gives held and a release alone
    // gives released. A press together with a release keeps the state passed in and tells the
    // caller to stop looking.
    if (pressed && !released)
        state = KI_ACTION_PRESSED;
    else if (!pressed)
        state = released ? KI_ACTION_RELEASED : KI_ACTION_HELD;
    *decided = pressed && released;
    // The members' waiting edges are dropped, so pressing A and B inside the window shows the
    // combo and not A or B alone. This depends on the combo's state being read before the window
    // runs out.
    for (int i = 0; i < a->memberCount[slot]; ++i)
    {
        a->members[slot][i]->pendingState = KI_ACTION_IDLE;
        a->members[slot][i]->pendingTime = 0.0f;
    }
    return state;
}

KiControllerAction* TakeAction(KiController* controller, uint32_t hash)
{
    // An existing action is reused, so several slots build up on one record. Only the fields below
    // are set, so a new record must come zeroed from the pool.
    KiControllerAction* a = KiController_FindAction(controller, hash);
    if (!a)
        a = static_cast<KiControllerAction*>(Pool_Alloc(controller->actions));
    if (!a)
        return nullptr;
    a->nameHash = hash;
    a->controller = controller;
    a->forcedValue = 0.0f;
    a->forcedState = KI_ACTION_IDLE;
    return a;
}

struct IndexSearch
{
    int32_t index;
    int32_t at;
};

int IsAtIndex(void*, void* data)
{
    auto* search = static_cast<IndexSearch*>(data);
    // A nonzero result stops the walk and makes it return that record. For index 2 the counter
    // passes 0 and 1 and matches at the third record.
    return search->at++ == search->index;
}

int LatchOne(void* entry, void*)
{
    auto* a = static_cast<KiControllerAction*>(entry);
    // The value is read first because that updates the active slot the second test looks at. Axes
    // are left out: a mouse position stays nonzero without being held and would keep latch mode
    // on.
    if (RawValue(a) != 0.0f && !IsAnalogSlot(a))
        a->flags |= KI_ACTION_LATCHED;
    return 0;
}

int ClearOne(void* entry, void*)
{
    static_cast<KiControllerAction*>(entry)->flags &= ~KI_ACTION_LATCHED;
    return 0;
}

// Clears what changes while playing; bindings, combo members and the combo window stay.
int ResetOne(void* entry, void*)
{
    auto* a = static_cast<KiControllerAction*>(entry);
    a->flags &= ~(KI_ACTION_LATCHED | KI_ACTION_FORCED);
    a->value = a->targetValue = a->forcedValue = 0.0f;
    a->rampStart = a->rampEnd = a->forceTime = a->pendingTime = 0.0f;
    a->forcedState = KI_ACTION_IDLE;
    a->pendingState = 0;
    return 0;
}

KiControllerAction* AddCombo(KiController* controller, uint32_t hash, int32_t slot,
                             KiControllerAction* const* members, int32_t count, float window)
{
    // Callers have already ruled out the action itself and null pointers among the members; here
    // the slot and the count of 2 to kKiComboMembers are checked.
    if (!controller || slot < 0 || slot >= kKiBindingSlots || !members || count < 2 || count > kKiComboMembers)
        return nullptr;
    KiControllerAction* a = TakeAction(controller, hash);
    if (!a)
        return nullptr;
    a->comboWindow = window;
    a->pendingTime = 0.0f;
    a->memberCount[slot] = count;
    for (int i = 0; i < count; ++i)
    {
        a->members[slot][i] = members[i];
        members[i]->flags |= KI_ACTION_MEMBER;
        // A member points at one combo, so an action used in several waits out the window of the
        // one added last.
        members[i]->owningCombo = a;
    }
    a->flags |= KI_ACTION_USED | KI_ACTION_DEFINED | KI_ACTION_COMBO;
    return a;
}

// One "|" item of an action line into a slot: "Kind, Input[ramp], polarity"
// or "Combo, A+B[window]".
bool LoadBinding(KiController* controller, uint32_t hash, int slot, char* text)
{
    char* parts[3] = {};
    const int n = String_Tokenise(text, parts, 3, ",", 0);
    if (n < 2)
        return false;
    char* kindText = Trim(parts[0]);
    char* input = Trim(parts[1]);
    // The bracket has to go before the name is looked up, and the second trim removes a blank left
    // in front of it: "Cross [0.5]" gives "Cross". The number is the ramp of a device binding or
    // the window of a combo.
    const float bracket = CutBracket(input);
    input = Trim(input);
    const int32_t kind = Input_ParseDeviceName(kindText);
    if (kind >= 0)
    {
        // Without a third part the polarity is 0, which lets the value through with its sign.
        const int32_t polarity = n >= 3 ? String_ReadInt(Trim(parts[2])) : 0;
        const int32_t code = Input_FindCode(kind, input);
        return KiController_AddBinding(controller, hash, slot, KiController_GetDevice(controller, kind), code,
                                       polarity, bracket) != nullptr;
    }
    if (strcasecmp(kindText, "Combo") != 0)
        return false;
    // For a combo the bracket was cut at its first occurrence, so it has to follow the last name.
    char* names[kKiComboMembers] = {};
    int count = String_Tokenise(input, names, kKiComboMembers, "+", 0);
    if (count > kKiComboMembers)
        count = kKiComboMembers;
    KiControllerAction* members[kKiComboMembers] = {};
    int found = 0;
    // Names are looked up now, so members must stand on earlier lines than their combo. Unknown
    // ones are left out: "A+B+C" without a C becomes A+B.
    for (int i = 0; i < count; ++i)
        if (KiControllerAction* m = KiController_FindActionByName(controller, Trim(names[i])))
            members[found++] = m;
    if (found < 2)
        return false;
    for (int i = 0; i < found; ++i)
        if (members[i]->nameHash == hash)
            return false; // a combo over itself would read itself without end
    return AddCombo(controller, hash, slot, members, found, bracket) != nullptr;
}
} // namespace

KiController* KiController_Create()
{
    Pool* pool = KiInterface_GetControllerPool();
    if (!pool)
        return nullptr;
    auto* c = static_cast<KiController*>(Pool_Alloc(pool));
    if (!c)
        return nullptr;
    c->typeTag = KiInterface_GetControllerHash();
    c->actions = Pool_Create(sizeof(KiControllerAction), 4);
    return c;
}

void KiController_Destroy(KiController** controller)
{
    if (!controller || !*controller)
        return;
    // The actions go first, since their pool hangs on the record. Action pointers taken from this
    // controller are dead afterwards.
    Pool_Release(&(*controller)->actions);
    Pool_Free(KiInterface_GetControllerPool(), *controller);
    *controller = nullptr;
}

int KiController_IsController(const void* record)
{
    // Reads the first four bytes, so the record must begin with its type tag.
    return record && *static_cast<const uint32_t*>(record) == KiInterface_GetControllerHash();
}

// Keyboard and mouse are the first of their kind for every controller; only the pad differs.
// Bindings made earlier keep the devices they were given.
void KiController_BindDevices(KiController* controller, uint32_t padIndex)
{
    if (!controller)
        return;
    controller->mouse = Input_GetDevice(INPUT_MOUSE, 0);
    controller->keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    controller->pad = Input_GetDevice(INPUT_PAD, padIndex);
    controller->devicesBound = 1;
}

InputDevice* KiController_GetDevice(const KiController* controller, int32_t kind)
{
    if (!controller)
        return nullptr;
    switch (kind)
    {
    case INPUT_KEYBOARD:
        return controller->keyboard;
    case INPUT_MOUSE:
        return controller->mouse;
    case INPUT_PAD:
        return controller->pad;
    default:
        return nullptr;
    }
}

int KiController_HasConfig(const char* path)
{
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return 0;
    const int has = Config_FindEntry(config, "KiController") != nullptr;
    Config_Release(config);
    return has;
}

int KiController_Load(KiController* controller, const char* path)
{
    if (!controller)
        return 0;
    ConfigEntry* config = Config_Load(path);
    if (!config)
        return 0;
    int read = 0;
    if (Config_FindEntry(config, "KiController"))
    {
        for (ConfigEntry* e = Config_FirstChild(config, "KiController::Actions"); e; e = Config_NextSibling(e))
        {
            if (!e->value)
                continue;
            char text[kBindingTextSize];
            std::snprintf(text, sizeof text, "%s", e->value);
            char* bindings[3] = {};
            int n = String_Tokenise(text, bindings, 3, "|", 0);
            if (n > 3)
                n = 3;
            // The same hashing as in the lookup by name, so case and white space in the key do not
            // matter.
            const uint32_t hash = Hash_String(e->key, 1, 1);
            // Items fill slots 1 to 3, leaving slot 0 empty. One that cannot be read leaves its
            // slot as it was and does not move the others up.
            for (int i = 0; i < n; ++i)
                if (LoadBinding(controller, hash, i + 1, bindings[i]))
                    read = 1;
        }
    }
    Config_Release(config);
    return read;
}

KiControllerAction* KiController_AddBinding(KiController* controller, uint32_t actionHash, int32_t slot,
                                            InputDevice* device, int32_t code, int32_t polarity, float ramp)
{
    if (!controller || slot < 0 || slot >= kKiBindingSlots)
        return nullptr;
    KiControllerAction* a = TakeAction(controller, actionHash);
    if (!a)
        return nullptr;
    a->device[slot] = device;
    a->code[slot] = code;
    a->polarity[slot] = polarity;
    a->ramp[slot] = ramp;
    // The readers return 0 for an action without the defined flag, so an action counts from its
    // first binding on.
    a->flags |= KI_ACTION_USED | KI_ACTION_DEFINED | KI_ACTION_BOUND;
    return a;
}

KiControllerAction* KiController_AddBindingByName(KiController* controller, const char* action, int32_t slot,
                                                  InputDevice* device, int32_t code, int32_t polarity, float ramp)
{
    return action ? KiController_AddBinding(controller, Hash_String(action, 1, 1), slot, device, code, polarity, ramp)
                  : nullptr;
}

KiControllerAction* KiController_AddCombo(KiController* controller, const char* action, int32_t slot,
                                          KiControllerAction* const* members, int32_t count, float window)
{
    if (!action)
        return nullptr;
    const uint32_t hash = Hash_String(action, 1, 1);
    // An action among its own members is refused, as reading it would lead back to itself. A null
    // member array skips this loop and is turned down in AddCombo.
    for (int32_t i = 0; i < count && members; ++i)
        if (!members[i] || members[i]->nameHash == hash)
            return nullptr;
    return AddCombo(controller, hash, slot, members, count, window);
}

namespace
{
struct HashSearch
{
    uint32_t hash;
};

int HasHash(void* entry, void* data)
{
    return static_cast<KiControllerAction*>(entry)->nameHash == static_cast<HashSearch*>(data)->hash;
}
} // namespace

KiControllerAction* KiController_FindAction(const KiController* controller, uint32_t nameHash)
{
    if (!controller || !controller->actions)
        return nullptr;
    HashSearch search{nameHash};
    return static_cast<KiControllerAction*>(Pool_ForEach(controller->actions, HasHash, &search));
}

KiControllerAction* KiController_FindActionByName(const KiController* controller, const char* name)
{
    return name ? KiController_FindAction(controller, Hash_String(name, 1, 1)) : nullptr;
}

float KiController_GetActionValue(KiControllerAction* action)
{
    if (!action || !(action->flags & KI_ACTION_DEFINED))
        return 0.0f;
    // The value is worked out even in latch mode, so ramps go on and the release that ends the
    // latch is noticed.
    const float value = RawValue(action);
    KiController* controller = action->controller;
    if (!controller->latchMode)
        return value;
    if (value == 0.0f)
        action->flags &= ~KI_ACTION_LATCHED;
    SweepLatches(controller);
    // Also returned by the call whose sweep ends latch mode; real values come back with the next
    // read.
    return 0.0f;
}

int32_t KiController_GetActionState(KiControllerAction* action)
{
    if (!action || !(action->flags & KI_ACTION_DEFINED))
        return 0;
    int32_t state = KI_ACTION_IDLE;
    if (action->flags & KI_ACTION_FORCED)
    {
        // Taken before the force may end, because ending it sets the forced state back to idle.
        state = action->forcedState;
        EndForceIfOld(action);
    }
    else
    {
        for (int slot = 1; slot < kKiBindingSlots; ++slot)
        {
            if (Readable(action, slot))
            {
                state = InputState(action->device[slot], static_cast<uint32_t>(action->code[slot]));
                if ((action->flags & KI_ACTION_MEMBER) && action->owningCombo)
                    state = MemberState(action, state);
            }
            else if ((action->flags & KI_ACTION_COMBO) && action->memberCount[slot] > 0)
            {
                bool decided = false;
                state = ComboState(action, slot, state, &decided);
                if (decided)
                    break;
            }
            // The first slot with something to say wins; later slots are not asked.
            if (state != KI_ACTION_IDLE)
                break;
        }
    }
    KiController* controller = action->controller;
    if (!controller->latchMode)
        return state;
    if (state == KI_ACTION_IDLE)
        action->flags &= ~KI_ACTION_LATCHED;
    SweepLatches(controller);
    return KI_ACTION_IDLE;
}

void KiController_ForceActionValue(KiControllerAction* action, float value)
{
    if (!action)
        return;
    action->flags |= KI_ACTION_FORCED;
    action->forcedValue = value;
    action->forceTime = Process_GetTotalTime();
    // Repeated calls build the edges from the state before: values 1, 1, 0, 0 give pressed, held,
    // released, idle. Only positive values count as down.
    const int32_t s = action->forcedState;
    if (value > 0.0f)
        action->forcedState = (s == KI_ACTION_PRESSED || s == KI_ACTION_HELD) ? KI_ACTION_HELD : KI_ACTION_PRESSED;
    else if (s == KI_ACTION_PRESSED || s == KI_ACTION_HELD)
        action->forcedState = KI_ACTION_RELEASED;
    else
        action->forcedState = KI_ACTION_IDLE;
}

void KiController_LatchHeldActions(KiController* controller)
{
    if (!controller)
        return;
    Pool_ForEach(controller->actions, LatchOne, nullptr);
    // Set even when nothing was held; the next read's sweep then finds no latched action and
    // switches it off again.
    controller->latchMode = 1;
}

void KiController_ClearLatches(KiController* controller)
{
    if (!controller)
        return;
    Pool_ForEach(controller->actions, ClearOne, nullptr);
    controller->latchMode = 0;
}

void KiController_ResetActions(KiController* controller)
{
    if (!controller)
        return;
    Pool_ForEach(controller->actions, ResetOne, nullptr);
    controller->latchMode = 0;
}

int32_t KiController_GetCount()
{
    Pool* pool = KiInterface_GetControllerPool();
    return pool ? Pool_GetCount(pool) : 0;
}

KiController* KiController_GetByIndex(int32_t index)
{
    Pool* pool = KiInterface_GetControllerPool();
    if (!pool || index < 0)
        return nullptr;
    IndexSearch search{index, 0};
    return static_cast<KiController*>(Pool_ForEach(pool, IsAtIndex, &search));
}
