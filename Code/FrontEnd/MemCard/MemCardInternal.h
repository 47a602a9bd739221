// What the memory-card screens' sources share among themselves.
#pragma once

#include "FrontEnd/MemCard/MemCardUi.h"

#include <cstddef>
#include <cstdint>

// The message ids the flows decide by.
enum MemCardMessageId : uint32_t
{
    MSG_BOOT_NO_FILE = 76,
    MSG_BOOT_NO_SPACE = 78,
    MSG_BOOT_SELECT_CARD = 81,
    MSG_BOOT_SELECT_FILE = 82,
    MSG_CHECK_IN_PROGRESS = 85,
    MSG_SUCCESS_LOAD = 88,
    MSG_LOAD_WARNING = 89,
    MSG_LOAD_SELECT_CARD = 90,
    MSG_LOAD_SELECT_FILE = 91,
    MSG_LOAD_IN_PROGRESS = 92,
    MSG_ERROR_LOAD_FAILED = 93,
    MSG_SUCCESS_SAVE = 97,
    MSG_SAVE_WARNING = 98,
    MSG_SAVE_SELECT_CARD = 99,
    MSG_SAVE_SELECT_FILE = 100,
    MSG_SAVE_IN_PROGRESS = 101,
    MSG_ERROR_SAVE_FAILED = 102,
    MSG_ERROR_SAVE_NO_SPACE = 104,
    MSG_SUCCESS_AUTOSAVE = 106,
    MSG_AUTOSAVE_CANCEL = 108,
    MSG_ERROR_AUTOSAVE_FAILED = 109,
    MSG_ERROR_AUTOSAVE_NO_SPACE = 111,
    MSG_SUCCESS_OVERWRITE = 113,
    MSG_OVERWRITE_IN_PROGRESS = 114,
    MSG_ERROR_OVERWRITE_FAILED = 115,
    MSG_SUCCESS_DELETE = 125,
    MSG_DELETE_WARNING = 126,
    MSG_DELETE_IN_PROGRESS = 127,
};

enum MemCardTitleId : uint32_t
{
    TITLE_CHECKING = 84,
    TITLE_LOAD = 87,
    TITLE_SAVE = 96,
    TITLE_AUTOSAVE = 105,
};

// Per mode: enter, shutdown, flow, render and text; only enter and flow do
// anything.
struct MemCardModeHooks
{
    void (*enter)();
    void (*shutdown)();
    void (*flow)();
    void (*render)();
    void (*text)();
};
const MemCardModeHooks* MemCardUi_GetModeHooks(uint32_t mode);

MemCardUiState* MemCardUi_State();

// The message's own text, hint line and kind from the catalogue.
void MemCardUi_ShowMessage(uint32_t titleId, uint32_t messageId);

// The current message's work for the frame.
void MemCardUi_UpdateMessage(float dt);
void MemCardUi_MoveGridCursor();
// Forgets which direction acted, as at the start of a program.
void MemCardUi_ResetGridLatch();

// Removes the save of the card and slot text (its folder too when empty);
// the last result is 16 when the device cannot.
int MemCardUi_DeleteSave(char card, const char* slotText);
// The free bytes a new save needs.
uint32_t MemCardUi_NeededBytes();
// Whether any slot of any listed card holds a save, with one listing of the device.
int MemCardUi_AnySaveExists();

void MemCardUi_ProcessRender(Process* process);
