// The front end's 35 sound slots: six interface blips and 29 announcer lines.
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Core/FrontEndInternal.h"
#include "Engine/Sound/Sound.h"

namespace
{
constexpr int32_t kInterfaceSounds = 6; // slots 1 to 6
} // namespace

void FrontEnd_LoadSounds()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    for (int32_t i = 1; i < kFrontEndSoundSlots; ++i)
    {
        Sound*& slot = data->sounds[i];
        if (i <= kInterfaceSounds && slot)
            continue;
        // An announcer line is loaded again at every start; the slot's last load goes first.
        Sound_Release(&slot);
        slot = Sound_Load(FrontEnd_GetSoundFile(i), 0);
    }
}

void FrontEnd_FreeSounds()
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    for (Sound*& slot : data->sounds)
        Sound_Release(&slot);
}

void FrontEnd_PlaySound(int32_t index)
{
    const FrontEndData* data = FrontEnd_GetData();
    if (data && index > 0 && index < kFrontEndSoundSlots && data->sounds[index])
        Sound_Play(data->sounds[index], nullptr);
}
