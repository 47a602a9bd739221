// The sound options: Left and Right step the music and the effects volume in
// sixteenths, every 0.1 s while held, each shown by a 3D slider whose
// animation follows its volume. Select keeps the change (and autosaves it);
// going back restores the volumes the page was entered with.
#include "FrontEnd/Pages/Pages.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Draw/FrontEndDraw.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "FrontEnd/Pages/PageScene.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <algorithm>

namespace
{
constexpr float kVolumeStep = 0.0625f;
constexpr float kRepeatTime = 0.1f;

enum : int32_t
{
    kItemMusic = 0,
    kItemEffects = 1,
    kItemSwitch = 2,
    kItemSwitchOn = 3, // shows the switch set
    kItemSwitchOff = 4,
};

// Screen animation 0 is the music slider, 1 the effects slider.
enum : int32_t
{
    kMusicSlider = 0,
    kEffectsSlider = 1,
};

struct SoundOptionsState
{
    Node* rootNode;
    Mesh* musicSlider;
    Mesh* fxSlider;
};

SoundOptionsState* g_state = nullptr;
float g_repeatTimer = 0.0f;
int32_t g_confirmed = 0;
float g_savedSound = 0.0f;
float g_savedMusic = 0.0f;

Mesh* SliderMesh(int32_t anim, const char* node)
{
    const Scene* scene = PageScene_Current(FRONTEND_PAGE_SOUND_OPTIONS, anim);
    Node* found = scene ? Scene_FindNodeIndexed(scene, node, 0) : nullptr;
    Mesh* mesh = found ? Node_GetMesh(found) : nullptr;
    if (mesh)
        Mesh_SetTextureFrame(mesh, 0);
    return mesh;
}

// The volume a sixteenth lower or higher, kept to whole sixteenths.
float Stepped(float volume, float step)
{
    const float v = std::clamp(volume + step, 0.0f, 1.0f);
    return kVolumeStep * float(int32_t(v * 16.0f) % 256);
}

void ApplyVolumes(const FrontEndData* data)
{
    Sound_SetMasterVolume(data->soundVolume);
    Jukebox_SetVolume(data->musicVolume);
}

// One step of the focused item's setting; true when something changed.
bool Step(FrontEndData* data, int32_t item, int32_t direction)
{
    switch (item)
    {
    case kItemMusic:
    case kItemEffects:
    {
        float& volume = item == kItemMusic ? data->musicVolume : data->soundVolume;
        if (direction < 0 ? volume <= 0.0f : volume >= 1.0f)
            return false;
        volume = Stepped(volume, float(direction) * kVolumeStep);
        ApplyVolumes(data);
        return true;
    }
    case kItemSwitch:
    {
        const uint32_t wanted = direction < 0 ? 1u : 0u;
        if (data->soundOptionsSwitch == wanted)
            return false;
        data->soundOptionsSwitch = wanted;
        return true;
    }
    default:
        return false;
    }
}

void ShowVolume(int32_t anim, float volume)
{
    if (AnimSet* set = FrontEnd_GetScreenAnimSet(FRONTEND_PAGE_SOUND_OPTIONS, anim))
        AnimSet_SetTime(set, AnimSet_GetClipLength(set) * volume);
}

void Highlight(Mesh* mesh, int32_t frame)
{
    if (mesh)
        Mesh_SetTextureFrame(mesh, frame);
}
} // namespace

void FrontEnd_SoundOptions_Enter(float*)
{
    FrontEndData* data = FrontEnd_GetData();
    if (g_state || !data)
        return;
    g_state = static_cast<SoundOptionsState*>(Mem_Calloc(sizeof(SoundOptionsState), 16));
    if (!g_state)
        return;
    g_state->rootNode = PageScene_Hang(FRONTEND_PAGE_SOUND_OPTIONS);
    PageScene_FollowCamera(g_state->rootNode, data->cameraNode, 0);
    g_state->musicSlider = SliderMesh(kMusicSlider, "&T_Music_slider");
    g_state->fxSlider = SliderMesh(kEffectsSlider, "&T_FX_slider");
    data->slotMasking = 0;
    g_confirmed = 0;
    g_savedSound = data->soundVolume;
    g_savedMusic = data->musicVolume;
}

void FrontEnd_SoundOptions_Exit(float*)
{
    if (!g_state)
        return;
    PageScene_Unhang(FRONTEND_PAGE_SOUND_OPTIONS, &g_state->rootNode);
    Mem_Free(g_state);
    g_state = nullptr;
    FrontEndData* data = FrontEnd_GetData();
    if (!data)
        return;
    if (g_confirmed)
        MemCardUi_RequestMode(MEMCARD_MODE_IN_GAME);
    else
    {
        data->soundVolume = g_savedSound;
        data->musicVolume = g_savedMusic;
    }
    ApplyVolumes(data);
}

void FrontEnd_SoundOptions_Update(float* frameTime)
{
    FrontEndData* data = FrontEnd_GetData();
    FrontEndPage* page = FrontEnd_GetCurrentPage();
    if (!data || !page || !g_state)
        return;
    const float dt = frameTime ? *frameTime : 0.0f;
    g_repeatTimer = std::max(0.0f, g_repeatTimer - dt);
    const int32_t item = page->selectedItem;
    if (g_repeatTimer == 0.0f)
    {
        const int32_t direction = FrontEnd_IsLeftHeld(kAllSlots) ? -1 : FrontEnd_IsRightHeld(kAllSlots) ? 1 : 0;
        if (direction)
        {
            g_repeatTimer = kRepeatTime;
            if (Step(data, item, direction))
                FrontEnd_PlaySound(FRONTEND_SOUND_GENERIC);
        }
    }
    // Leaves on the frame after the confirmation, once: the page stays current
    // while it fades out, and each further step back would pop the history.
    if (FrontEnd_IsSelectPressed(kAllSlots))
        g_confirmed = 1;
    else if (g_confirmed && data->requestedPage == data->currentPage)
        FrontEnd_GoBack();

    ShowVolume(kMusicSlider, data->musicVolume);
    ShowVolume(kEffectsSlider, data->soundVolume);
    Highlight(g_state->musicSlider, item == kItemEffects ? 1 : 0);
    Highlight(g_state->fxSlider, item == kItemMusic ? 1 : 0);
    if (page->itemCount > kItemSwitchOff)
    {
        const bool on = data->soundOptionsSwitch != 0;
        (on ? FrontEnd_UpdateItemHi : FrontEnd_UpdateItemLo)(&page->items[kItemSwitchOn], dt);
        (on ? FrontEnd_UpdateItemLo : FrontEnd_UpdateItemHi)(&page->items[kItemSwitchOff], dt);
    }
}

void FrontEnd_SoundOptions_Render(float*)
{
    const FrontEndData* data = FrontEnd_GetData();
    if (!g_state || !data)
        return;
    PageScene_FollowCamera(g_state->rootNode, data->cameraNode, 0);
    PageScene_Render(g_state->rootNode, data->cameraNode, nullptr);
}
