// The pause page's volume callbacks: two sliders whose knobs (the images of
// "sfxVolumeAdjuster" and "musicVolumeAdjuster") sit along their bars by the
// shared volumes, and Left and Right on "sfxVolumeSelection" or
// "musicVolumeSelection" stepping a volume by a sixteenth, every 0.1 s while held.
#include "FrontEnd/InGameMenu/InGameMenuInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "MusicGame/Main/MusicMain.h"
#include "Objects/Core/NamedCallbacks.h"

#include <algorithm>
#include <cmath>

namespace
{
// A sixteenth is exact in binary floating point, so stepping along the grid from 0 to 1 and back
// gathers no rounding error.
constexpr float kStep = 1.0f / 16.0f;
constexpr float kRepeatSeconds = 0.1f;

struct Slider
{
    InGameMenuImage* knob; // none: the volume steps without a slider
    Vector2d start;
    Vector2d end;
};

// One block per page: Init allocates it and hangs it on page->userData, Update reads it from
// there, and Shutdown frees it.
struct VolumePage
{
    Slider sfx;
    Slider music;
    uint32_t changeSound; // name hash in the menu's sound list
    float repeat;
};

// Takes the knob's position at the time of the call as the volume 0 end of the bar and adds the
// configured range to get the volume 1 end. It therefore has to run before PlaceKnob first moves
// the image. A knob at x 100 with a range of 160 gives a bar from 100 to 260.
Slider ReadSlider(InGameMenuPage* page, ConfigEntry* config, const char* adjuster, const char* rangeKey)
{
    Slider slider{};
    InGameMenuItem* item = InGameMenu_FindItem(page, adjuster);
    slider.knob = item ? item->image : nullptr;
    if (!slider.knob)
        return slider;
    slider.start = {slider.knob->x, slider.knob->y};
    float range[2] = {0.0f, 0.0f};
    Config_GetVector2(config, rangeKey, range);
    slider.end = {slider.start.x + range[0], slider.start.y + range[1]};
    return slider;
}

// Works from the stored ends and not from where the knob is now, so calling it every frame cannot
// make the knob drift. On a bar from x 100 to 260, volume 0.25 puts it at 140.
void PlaceKnob(const Slider& slider, float volume)
{
    if (!slider.knob)
        return;
    Vector2d at;
    Vec2_Lerp(&at, &slider.start, &slider.end, volume);
    slider.knob->x = at.x;
    slider.knob->y = at.y;
}

// One step of the volume, kept to whole sixteenths; false when it stays.
bool Step(float* volume, float direction)
{
    // Only the end in the direction of travel blocks a step: at 1.0 a step up is refused, while a
    // step down still works.
    if (direction < 0.0f ? *volume <= 0.0f : *volume >= 1.0f)
        return false;
    // Rounding down pulls a volume that is off the grid back onto it. From 0.70, a step up gives
    // 0.7625, which is 12.2 sixteenths, and stores 0.75; a step down gives 0.6375, which is 10.2
    // sixteenths, and stores 0.625.
    const float stepped = std::clamp(*volume + direction * kStep, 0.0f, 1.0f);
    *volume = std::floor(stepped * 16.0f) / 16.0f;
    return true;
}

// Writes the new volume to the shared front-end data first and then passes that same value to the
// sound or music side, so the stored and the audible volume agree.
void StepSelected(InGameMenuPage* page, InGameMenu* menu, const VolumePage* self, float direction)
{
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    if (page->cursor == InGameMenu_FindItemIndex(page, "sfxVolumeSelection"))
    {
        if (!Step(&data->soundVolume, direction))
            return;
        Sound_SetMasterVolume(data->soundVolume);
    }
    else if (page->cursor == InGameMenu_FindItemIndex(page, "musicVolumeSelection"))
    {
        if (!Step(&data->musicVolume, direction))
            return;
        MusicMain_SetMusicVolume(data->musicVolume);
    }
    else
        return;
    // Reached only after a volume has really changed, so holding a direction at the end of a bar
    // is silent.
    SoundList_Play(self->changeSound, menu->soundGroup, 0, 1.0f, 0, 0.0f, nullptr);
}

void InGameMenu_Callbacks_PauseMenuMainInit(InGameMenuPage* page, InGameMenu*, ConfigEntry* config)
{
    // Zeroed memory matters here: repeat starts at 0, so the first press acts at once, and
    // changeSound stays 0 when the page names no sound.
    auto* self = static_cast<VolumePage*>(Mem_Calloc(sizeof(VolumePage), 4));
    self->sfx = ReadSlider(page, config, "sfxVolumeAdjuster", "sfxScrollBarRange");
    self->music = ReadSlider(page, config, "musicVolumeAdjuster", "musicScrollBarRange");
    if (const char* sound = Config_GetValue(config, "sfxChangeSound"))
        self->changeSound = Hash_String(sound, 1, 1);
    // Frees the block of an earlier Init before its pointer is overwritten, so running Init again
    // does not leak it.
    Mem_Free(page->userData);
    page->userData = self;
}

void InGameMenu_Callbacks_PauseMenuMainUpdate(InGameMenuPage* page, InGameMenu* menu, ConfigEntry*)
{
    auto* self = static_cast<VolumePage*>(page->userData);
    const FrontEndData* data = FrontEnd_GetData();
    if (!self || !data)
        return;
    // The wait ends on a frame boundary. With frames of 0.04 s, 0.1 falls to 0.06, 0.02 and then
    // 0, so the steps come 0.12 s apart.
    self->repeat = std::max(0.0f, self->repeat - Game_GetFrameTime());
    // The knobs are placed before the input is read and before the wait can return, so they follow
    // the volumes on every frame; a step made below shows at the next update.
    PlaceKnob(self->sfx, data->soundVolume);
    PlaceKnob(self->music, data->musicVolume);
    if (self->repeat > 0.0f)
        return;
    if (FrontEnd_IsLeftHeld(menu->player))
    {
        self->repeat = kRepeatSeconds;
        StepSelected(page, menu, self, -1.0f);
    }
    // Tested independently of Left: with both held, 0.5 goes to 0.4375 and back to 0.5 within one
    // frame.
    if (FrontEnd_IsRightHeld(menu->player))
    {
        self->repeat = kRepeatSeconds;
        StepSelected(page, menu, self, 1.0f);
    }
}

void InGameMenu_Callbacks_PauseMenuMainShutdown(InGameMenuPage* page, InGameMenu*, ConfigEntry*)
{
    Mem_Free(page->userData);
    // With the pointer cleared, a later Update stops at its null test and a later Init does not
    // free the old block twice.
    page->userData = nullptr;
}

} // namespace

void InGameMenu_RegisterCallbacks()
{
    // The callbacks have internal linkage, so these registered names are how code outside this
    // file reaches them.
    NamedCallbacks_Register("InGameMenu_Callbacks_PauseMenuMainUpdate", InGameMenu_Callbacks_PauseMenuMainUpdate);
    NamedCallbacks_Register("InGameMenu_Callbacks_PauseMenuMainInit", InGameMenu_Callbacks_PauseMenuMainInit);
    NamedCallbacks_Register("InGameMenu_Callbacks_PauseMenuMainShutdown", InGameMenu_Callbacks_PauseMenuMainShutdown);
}
