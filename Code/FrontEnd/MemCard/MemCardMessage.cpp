/*
 * Advances the message on screen by one frame. MemCardUi_UpdateMessage adds the frame time, then
 * goes by the message kind to the yes/no choice, a grid cursor, the slot check or the save, load
 * and delete step. They all work on the one MemCardUiState, whose cursor changes meaning with the
 * kind: a choice, a grid cell, a count of slots or a frame counter. MemCardUi_SetMessage therefore
 * has to reset cursor, timer and result before a new kind runs. Outcomes are left in lastResult,
 * slotUsed and the remembered card and slot.
 */
#include "FrontEnd/MemCard/MemCardInternal.h"

#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/Input/FrontEndInput.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kRescanInterval = 0.1f;
constexpr float kSlotCheckInterval = 0.0625f;
constexpr uint32_t kGridColumns = 4;

// Both outlive the state, so MemCardUi_Init clears them through MemCardUi_ResetGridLatch.
float g_rescanTimer = 0.0f;
uint32_t g_gridLatch = 0;

void ReadCards(MemCardUiState* s)
{
    s->cardCount = uint8_t(MemCardUi_ScanCards(s->cardLetters));
}

void UpdateCardGrid(MemCardUiState* s, float dt)
{
    if (s->rescan)
    {
        ReadCards(s);
        s->rescan = 0;
    }
    else
    {
        g_rescanTimer = std::max(0.0f, g_rescanTimer - dt);
        // A zero timer, as after a reset, reads the list on the first step; later timed reads are
        // at least 0.1 s apart.
        if (g_rescanTimer == 0.0f)
        {
            ReadCards(s);
            g_rescanTimer = kRescanInterval;
        }
    }
    // A chosen card that has left the list gives way to the first letter, and an empty list to 0.
    if (!s->cardCount)
        s->chosenCard = 0;
    else if (!s->chosenCard || !std::memchr(s->cardLetters, s->chosenCard, s->cardCount))
        s->chosenCard = s->cardLetters[0];
    MemCardUi_MoveGridCursor();
    // A cursor on an empty cell keeps the earlier choice: with three cards, cell 5 leaves
    // chosenCard as it is.
    if (s->cursor < s->cardCount)
        s->chosenCard = s->cardLetters[s->cursor];
}

// One slot's header a step, every 0.0625 s; once all eight are read, a card
// without saves and without room for one reports the lack of space (not when
// loading).
void CheckSlots(MemCardUiState* s)
{
    // Called for its side effect: it clears lastResult on each step, so the space test below must
    // run again on later frames to keep its result.
    MemCardUi_IsCardReady(s->chosenCard);
    // Slot k is read once the timer passes k * 0.0625 s, at most one a frame: slot 0 on the first
    // step, slot 7 after 0.4375 s.
    if (s->cursor < kMemCardSlots && float(s->cursor) * kSlotCheckInterval < s->messageTimer)
    {
        const uint32_t slot = s->cursor++;
        const uint32_t bit = 1u << slot;
        s->slotUsed &= ~bit;
        char text[kSaveDevicePathSize];
        MemCardUi_GetSlotText(slot, text, sizeof text);
        if (MemCardUi_SaveExists(s->chosenCard, text))
        {
            // A damaged save leaves its bit clear but must not fail the whole check, so the
            // earlier result is put back.
            const uint32_t before = s->lastResult;
            if (MemCardUi_ReadSaveHeader(s->chosenCard, text, &s->slotHeaders[slot]))
                s->slotUsed |= bit;
            else
                s->lastResult = before;
        }
    }
    if (s->cursor == kMemCardSlots && s->mode != MEMCARD_MODE_LOAD && !s->slotUsed &&
        SaveDevice_GetFreeSpace(s->chosenCard) < MemCardUi_NeededBytes())
        s->lastResult = MEMCARD_RESULT_NO_SPACE;
}

void Remember(MemCardUiState* s)
{
    s->remembered = 1;
    s->rememberedCard = s->chosenCard;
    s->rememberedSlot = uint8_t(s->currentSlot);
}

// The save, load or delete of the current slot, on the step after the
// message has been drawn twice.
void WorkStep(MemCardUiState* s)
{
    // The counter runs 0, 1, 2 and stays at 2, so the work is done once a message; a result
    // already set blocks it.
    if (s->lastResult == MEMCARD_RESULT_DONE && s->cursor == 1)
    {
        const uint32_t bit = 1u << s->currentSlot;
        char text[kSaveDevicePathSize];
        MemCardUi_GetSlotText(s->currentSlot, text, sizeof text);
        switch (s->messageKind)
        {
        case MEMCARD_KIND_SAVE:
            // A set bit means overwriting, which skips the free-space test in MemCardUi_WriteSave.
            if (MemCardUi_WriteSave(s->chosenCard, text, (s->slotUsed & bit) != 0))
            {
                // The slot holds this save now: a later autosave overwrites it.
                s->slotHeaders[s->currentSlot] = s->record.header;
                s->slotUsed |= bit;
                Remember(s);
            }
            break;
        case MEMCARD_KIND_LOAD:
            if (MemCardUi_ReadSave(s->chosenCard, text))
                Remember(s);
            break;
        default:
            MemCardUi_DeleteSave(s->chosenCard, text);
            break;
        }
    }
    s->cursor = std::min(s->cursor + 1, 2u);
}
} // namespace

void MemCardUi_ResetGridLatch()
{
    g_gridLatch = 0;
    g_rescanTimer = 0.0f;
}

void MemCardUi_MoveGridCursor()
{
    MemCardUiState* s = MemCardUi_State();
    int direction = -1;
    if (FrontEnd_IsLeftHeld(kAllSlots))
        direction = 0;
    else if (FrontEnd_IsRightHeld(kAllSlots))
        direction = 1;
    else if (FrontEnd_IsUpHeld(kAllSlots))
        direction = 2;
    else if (FrontEnd_IsDownHeld(kAllSlots))
        direction = 3;
    // One move a press: the latch opens again when no direction is held, so sliding from Left to
    // Right without letting go moves nothing.
    if (direction < 0)
    {
        g_gridLatch = 0;
        return;
    }
    if (g_gridLatch)
        return;
    g_gridLatch = 1;
    // Two rows of four without wrapping: from cell 5 (column 1) Left gives 4, Up gives 1, Right
    // gives 6 and Down does nothing.
    const uint32_t column = s->cursor % kGridColumns;
    switch (direction)
    {
    case 0:
        if (column > 0)
            --s->cursor;
        break;
    case 1:
        if (column < kGridColumns - 1)
            ++s->cursor;
        break;
    case 2:
        if (s->cursor >= kGridColumns)
            s->cursor -= kGridColumns;
        break;
    default:
        if (s->cursor < kGridColumns)
            s->cursor += kGridColumns;
        break;
    }
}

void MemCardUi_UpdateMessage(float dt)
{
    MemCardUiState* s = MemCardUi_State();
    s->messageTimer += dt;
    switch (s->messageKind)
    {
    case MEMCARD_KIND_YES_NO:
        if (FrontEnd_IsLeftPressed(kAllSlots))
            s->cursor = 0;
        else if (FrontEnd_IsRightPressed(kAllSlots))
            s->cursor = 1;
        return;
    case MEMCARD_KIND_CARD_GRID:
        UpdateCardGrid(s, dt);
        return;
    case MEMCARD_KIND_SLOT_GRID:
        MemCardUi_MoveGridCursor();
        return;
    default:
        break;
    }
    const bool works = s->messageKind == MEMCARD_KIND_SLOT_CHECK || s->messageKind == MEMCARD_KIND_SAVE ||
                       s->messageKind == MEMCARD_KIND_LOAD || s->messageKind == MEMCARD_KIND_DELETE;
    // On a message's first frame messageTimer equals dt and no work is done, so the text can be
    // drawn before the device is used.
    if (!works || s->messageTimer <= dt)
        return;
    if (s->messageKind == MEMCARD_KIND_SLOT_CHECK)
        CheckSlots(s);
    else
        WorkStep(s);
}
