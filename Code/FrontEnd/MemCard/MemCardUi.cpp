#include "FrontEnd/MemCard/MemCardUi.h"

#include <strings.h>

namespace
{
constexpr const char* kModeNames[kMemCardModeCount] = {
    "", "MemCardUIMode_Boot", "MemCardUIMode_Load", "MemCardUIMode_Save", "MemCardUIMode_InGame",
};

int32_t g_mode = MEMCARD_MODE_NONE;
} // namespace

int32_t MemCardUi_FindMode(const char* name)
{
    if (!name)
        return MEMCARD_MODE_NONE;
    for (int32_t mode = 0; mode < kMemCardModeCount; ++mode)
        if (strcasecmp(kModeNames[mode], name) == 0)
            return mode;
    return MEMCARD_MODE_NONE;
}

void MemCardUi_RequestMode(int32_t mode)
{
    if (mode >= 0 && mode < kMemCardModeCount)
        g_mode = mode;
}

int32_t MemCardUi_GetRequestedMode()
{
    return g_mode;
}

Process* MemCardUi_CreateProcess()
{
    return nullptr;
}
