// The memory-card screens: the save and load dialogue that runs as a child
// process over the front end or a finished race, in one of four modes. The
// front end resolves item links that name no page to a mode, requests the
// mode when such an item is chosen and pushes the screens' process as its
// child while a request is pending.
#pragma once

#include <cstdint>

struct Process;

enum MemCardUiMode : int32_t
{
    MEMCARD_MODE_NONE = 0,
    MEMCARD_MODE_BOOT = 1,   // "MemCardUIMode_Boot"
    MEMCARD_MODE_LOAD = 2,   // "MemCardUIMode_Load"
    MEMCARD_MODE_SAVE = 3,   // "MemCardUIMode_Save"
    MEMCARD_MODE_IN_GAME = 4, // "MemCardUIMode_InGame"
    kMemCardModeCount = 5,
};

// The mode of that name without regard to case; 0 when none.
int32_t MemCardUi_FindMode(const char* name);
// A mode out of range is ignored.
void MemCardUi_RequestMode(int32_t mode);
int32_t MemCardUi_GetRequestedMode();
// The screens' process while a mode is requested, or none. The screens
// themselves are not built yet: this is always none.
Process* MemCardUi_CreateProcess();
