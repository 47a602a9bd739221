// The menu input tests, by player slot.
#include "FrontEnd/Input/FrontEndInput.h"

#include "Engine/Input/Input.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Pads/Pads.h"

namespace
{
constexpr uint32_t kSlots = 8;
constexpr uint32_t kKeyEscape = 1;
constexpr uint32_t kPadStart = 24;
constexpr float kHeldValue = 0.75f;

// Selects the rule Passes applies. Only Pressed and Held use the action passed along; Back and
// Start have their inputs built in.
enum class Test
{
    Pressed, // the action's binding rose this frame
    Held,    // the action's value is beyond 0.75
    Back,    // Back, or Escape on the keyboard
    Start,   // the pad's Start, or the keyboard's Escape
};

// The idle mark counts only while slotMasking is on, and an inputLock of -1 leaves the input open
// to every slot.
bool TakesPart(const FrontEndData* data, uint32_t slot)
{
    if (!Pads_GetPlayerDevice(slot))
        return false;
    if (data->slotMasking && data->controllerIdle[slot])
        return false;
    return data->inputLock == -1 || data->inputLock == static_cast<int32_t>(slot);
}

// Expects a slot that TakesPart has already accepted, which is what guarantees that the player's
// device exists.
bool Passes(uint32_t slot, Test test, uint32_t action)
{
    InputDevice* device = Pads_GetPlayerDevice(slot);
    switch (test)
    {
    case Test::Pressed:
        return Input_JustPressed(device, Pads_GetBinding(slot, action)) != 0;
    case Test::Held:
        return Input_GetValue(device, Pads_GetBinding(slot, action)) > kHeldValue;
    case Test::Back:
        // The device type is checked before the pause binding, so that binding counts as Back on a
        // keyboard but not on a pad.
        return Input_JustPressed(device, Pads_GetBinding(slot, PAD_ACTION_BACK)) ||
               (Input_GetDeviceType(device) == INPUT_KEYBOARD &&
                Input_JustPressed(device, Pads_GetBinding(slot, PAD_ACTION_PAUSE)));
    case Test::Start:
    {
        // Start goes past the player's device and bindings: slot 2 reads pad number 2, whatever
        // device player 2 uses. Since the keyboard is asked for every slot, Escape is credited to
        // the first slot that takes part.
        InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
        return Input_JustPressed(Input_GetDevice(INPUT_PAD, slot), kPadStart) ||
               (keyboard && Input_JustPressed(keyboard, kKeyEscape));
    }
    }
    return false;
}

// The common path of all the pressed and held tests. A pass has a side effect, recording the slot
// in lastInputSlot; a failed test leaves the earlier value in place.
int Ask(uint8_t slot, Test test, uint32_t action = 0)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data || data->inputDisabled)
        return 0;
    const uint32_t first = slot == kAllSlots ? 0 : slot;
    // kAllSlots gives the range 0 to 8 and slot 3 gives 3 to 4, the end excluded. The extra bound
    // in the loop makes a slot such as 9 answer 0 instead of indexing past the eight slots.
    const uint32_t last = slot == kAllSlots ? kSlots : slot + 1u;
    for (uint32_t s = first; s < last && s < kSlots; ++s)
        if (TakesPart(data, s) && Passes(s, test, action))
        {
            data->lastInputSlot = static_cast<int32_t>(s);
            return 1;
        }
    return 0;
}

// The page number is checked against both ends of the table before it is used as an index. With no
// data or no valid page the answer is false, so Prev and Next fall back to Up and Down.
bool CurrentPageIsHorizontal()
{
    const FrontEndData* data = FrontEnd_GetData();
    return data && data->currentPage >= 0 && data->currentPage < kFrontEndPageCount &&
           data->pages[data->currentPage].horizontal == 1;
}
} // namespace

int FrontEnd_IsUpPressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_UP);
}

int FrontEnd_IsDownPressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_DOWN);
}

int FrontEnd_IsLeftPressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_LEFT);
}

int FrontEnd_IsRightPressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_RIGHT);
}

int FrontEnd_IsSelectPressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_SELECT);
}

int FrontEnd_IsAction5Pressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_EXTRA1);
}

int FrontEnd_IsAction6Pressed(uint8_t slot)
{
    return Ask(slot, Test::Pressed, PAD_ACTION_EXTRA2);
}

int FrontEnd_IsBackPressed(uint8_t slot)
{
    // The action stays at its default of 0, which Passes does not read for this test.
    return Ask(slot, Test::Back);
}

int FrontEnd_IsStartPressed(uint8_t slot)
{
    return Ask(slot, Test::Start);
}

int FrontEnd_IsUpHeld(uint8_t slot)
{
    return Ask(slot, Test::Held, PAD_ACTION_UP);
}

int FrontEnd_IsDownHeld(uint8_t slot)
{
    return Ask(slot, Test::Held, PAD_ACTION_DOWN);
}

int FrontEnd_IsLeftHeld(uint8_t slot)
{
    return Ask(slot, Test::Held, PAD_ACTION_LEFT);
}

int FrontEnd_IsRightHeld(uint8_t slot)
{
    return Ask(slot, Test::Held, PAD_ACTION_RIGHT);
}

int FrontEnd_IsPadDisconnected(uint8_t)
{
    // The platform reports no removal of a controller.
    return 0;
}

int FrontEnd_IsAnyPadDisconnected(uint32_t)
{
    return FrontEnd_IsPadDisconnected(kAllSlots) != 0;
}

int FrontEnd_IsSelectPressedByHumans()
{
    // Asks the four slots one by one, because kAllSlots would let slots 4 to 7 answer as well.
    for (uint8_t slot = 0; slot < 4; ++slot)
        if (FrontEnd_IsSelectPressed(slot))
            return 1;
    return 0;
}

int FrontEnd_IsPrevPressed()
{
    return CurrentPageIsHorizontal() ? FrontEnd_IsLeftPressed(kAllSlots) : FrontEnd_IsUpPressed(kAllSlots);
}

int FrontEnd_IsNextPressed()
{
    return CurrentPageIsHorizontal() ? FrontEnd_IsRightPressed(kAllSlots) : FrontEnd_IsDownPressed(kAllSlots);
}
