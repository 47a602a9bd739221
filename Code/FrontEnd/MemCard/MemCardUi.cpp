/*
 * Owns the single MemCardUiState and runs the process that shows it. MemCardUi_Init makes the
 * state and loads its sprites, MemCardUi_RequestMode picks a mode, and MemCardUi_CreateProcess
 * then hands out the process. In each update the panel fades in; once it is full, the message does
 * its frame and the mode's flow hook decides what follows, until the mode is none. Closing the
 * process gives the menu input back, and the state stays for the next request.
 */
#include "FrontEnd/MemCard/MemCardInternal.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/SaveDevice.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Setup/Switches.h"
#include "Scene/Sprite/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
constexpr size_t kModeNameSize = 64;
constexpr float kPanelFull = 0.8f;
constexpr float kDimmerFull = 0.65f;
constexpr float kLongestFrame = 0.2f;

// Filled by MemCardUi_Init, which must run before MemCardUi_FindMode can match a mode.
char g_modeNames[kMemCardModeCount][kModeNameSize];
MemCardUiState* g_state = nullptr;

Sprite* LoadImage(const ConfigEntry* config, const char* key)
{
    const char* name = Config_GetValue(config, key);
    return name ? Sprite_Load(name) : nullptr;
}

// A blank sprite of an "r:g:b:a" colour; none without the key.
Sprite* LoadColour(const ConfigEntry* config, const char* key)
{
    float r, g, b, a;
    if (!Config_GetColour4(config, key, &r, &g, &b, &a))
        return nullptr;
    Sprite* sprite = Sprite_Create();
    if (sprite)
        Sprite_SetColour(sprite, r, g, b, a);
    return sprite;
}

// Card icons 1 to 9; one that is missing takes the last that loaded. A
// resource-building run loads the console variants too, so the archive
// holds them.
void LoadCardIcons(const ConfigEntry* config, MemCardUiState* s)
{
    // Icons ahead of the first that loads stay null. With 1 and 3 missing and 2 present, entry 0
    // is null and entries 1 and 2 share one sprite.
    Sprite* last = nullptr;
    for (uint32_t i = 0; i < kMemCardIcons; ++i)
    {
        char key[64];
        if (Game_IsWadProcess())
            for (const char* platform : {"PS2", "XBOX"})
            {
                std::snprintf(key, sizeof key, "MemCard::Images::FileIcon%s%u", platform, i + 1);
                Sprite* variant = LoadImage(config, key);
                // Loading is all that is wanted of a variant, so it is released at once.
                Sprite_Destroy(&variant);
            }
        std::snprintf(key, sizeof key, "MemCard::Images::FileIconPC%u", i + 1);
        Sprite* icon = LoadImage(config, key);
        // A shared icon takes its own reference, because MemCardUi_Shutdown destroys each entry
        // separately.
        if (icon)
            last = icon;
        else if (last)
            icon = Sprite_AddRef(last);
        s->cardIcons[i] = icon;
    }
}

void ReadConfiguration(MemCardUiState* s)
{
    ConfigEntry* config = Config_Load("Configs\\FrontEnd\\MemCard.cfg");
    if (!config)
        return;
    int32_t disabled = 0;
    Config_GetBool(config, "MemCard::Disabled", &disabled);
    s->disabled = disabled ? 1 : 0;
    Config_GetFloat(config, "MemCard::Text::TitleTextSize", &s->titleSize);
    Config_GetFloat(config, "MemCard::Text::MessageTextSize", &s->messageSize);
    Config_GetFloat(config, "MemCard::Text::InfoTextSize", &s->infoSize);
    s->dimmer = LoadColour(config, "MemCard::Colours::Overlay1");
    s->frame = LoadColour(config, "MemCard::Colours::Overlay2");
    s->bar = LoadColour(config, "MemCard::Colours::Overlay3");
    s->panel = LoadImage(config, "MemCard::Images::Panel");
    s->slotIcon = LoadImage(config, "MemCard::Images::FileIcon");
    s->progressBack = LoadImage(config, "MemCard::Images::ProgressBack");
    s->progressBar = LoadImage(config, "MemCard::Images::ProgressBar");
    LoadCardIcons(config, s);
    Config_Release(config);
}

// A slot of -1 opens the input to all players; without front-end data nothing happens.
void SetInputLock(int32_t slot)
{
    if (FrontEndData* data = FrontEnd_GetData())
        data->inputLock = slot;
}

// Any of these cuts the panel's fade short in ProcessUpdate.
int AnyMenuPress()
{
    return FrontEnd_IsSelectPressed(kAllSlots) || FrontEnd_IsAction5Pressed(kAllSlots) ||
           FrontEnd_IsAction6Pressed(kAllSlots) || FrontEnd_IsBackPressed(kAllSlots) ||
           FrontEnd_IsUpPressed(kAllSlots) || FrontEnd_IsDownPressed(kAllSlots) ||
           FrontEnd_IsLeftPressed(kAllSlots) || FrontEnd_IsRightPressed(kAllSlots);
}

void ProcessInit(Process*)
{
    if (const MemCardModeHooks* hooks = MemCardUi_GetModeHooks(g_state->mode))
        hooks->enter();
}

Process* ProcessUpdate(Process* process, float dt)
{
    MemCardUiState* s = g_state;
    // At 0.2 s the panel's factor dt * 5 is 1, so a long frame brings the panel to its full value
    // and not past it. The message timer gets the capped time too.
    dt = std::min(dt, kLongestFrame);
    s->dimmerAlpha = Math_Lerp(s->dimmerAlpha, kDimmerFull, dt * 10.0f);
    s->panelFade = Math_Lerp(s->panelFade, kPanelFull, dt * 5.0f);
    // The fade closes in on 0.8 without reaching it, so from 99% (0.792) it is set outright. From
    // 0 at 60 frames a second that takes about 53 frames.
    if (s->panelFade >= 0.792f || AnyMenuPress())
        s->panelFade = kPanelFull;
    // The exact comparison holds because the line above assigns this very constant. Until then no
    // message time passes, no work is done and no flow runs.
    if (s->panelFade == kPanelFull)
    {
        // The message goes before the flow, so the flow sees this frame's cursor and result; a
        // message the flow sets begins on the next frame.
        MemCardUi_UpdateMessage(dt);
        if (const MemCardModeHooks* hooks = MemCardUi_GetModeHooks(s->mode))
            hooks->flow();
    }
    // Tested after the flow, which may have just closed the screens. A resource-building run
    // leaves after one update.
    if (s->mode == MEMCARD_MODE_NONE || Game_IsWadProcess())
        return nullptr;
    return process;
}

void ProcessShutdown(Process*)
{
    if (const MemCardModeHooks* hooks = MemCardUi_GetModeHooks(g_state->mode))
        hooks->shutdown();
    // Lets MemCardUi_CreateProcess make a new process next time; the lock taken by
    // MemCardUi_RequestMode is then released.
    g_state->process = nullptr;
    SetInputLock(-1);
}
} // namespace

MemCardUiState* MemCardUi_State()
{
    return g_state;
}

const MemCardUiState* MemCardUi_GetState()
{
    return g_state;
}

void MemCardUi_Init()
{
    const char* names[kMemCardModeCount] = {"", "MemCardUIMode_Boot", "MemCardUIMode_Load", "MemCardUIMode_Save",
                                            "MemCardUIMode_InGame"};
    for (int32_t i = 0; i < kMemCardModeCount; ++i)
        std::snprintf(g_modeNames[i], kModeNameSize, "%s", names[i]);
    // Frees an earlier state, so a second call does not leak it; on the first call there is
    // nothing to free.
    MemCardUi_Shutdown();
    g_state = static_cast<MemCardUiState*>(Mem_Calloc(sizeof(MemCardUiState), 16));
    if (!g_state)
        return;
    // Set before the configuration is read: without the file ReadConfiguration returns early and
    // these sizes stand.
    g_state->titleSize = 0.7f;
    g_state->messageSize = 0.7f;
    g_state->infoSize = 0.55f;
    MemCardUi_ResetGridLatch();
    ReadConfiguration(g_state);
}

// The process callbacks use the state without a test, so the process must have ended before this
// is called.
void MemCardUi_Shutdown()
{
    if (!g_state)
        return;
    MemCardUiState* s = g_state;
    for (Sprite*& icon : s->cardIcons)
        Sprite_Destroy(&icon);
    for (Sprite** sprite : {&s->slotIcon, &s->dimmer, &s->frame, &s->bar, &s->panel, &s->progressBack,
                            &s->progressBar})
        Sprite_Destroy(sprite);
    Mem_Free(s);
    g_state = nullptr;
}

// A null or unknown name gives none, and so does a call before the names are filled in.
int32_t MemCardUi_FindMode(const char* name)
{
    if (!name)
        return MEMCARD_MODE_NONE;
    for (int32_t mode = 0; mode < kMemCardModeCount; ++mode)
        if (strcasecmp(g_modeNames[mode], name) == 0)
            return mode;
    return MEMCARD_MODE_NONE;
}

void MemCardUi_RequestMode(int32_t mode)
{
    MemCardUiState* s = g_state;
    // A refused request leaves the current mode as it was, unlike an autosave with nothing
    // remembered, which sets it to none.
    if (!s || s->disabled || mode < 0 || mode >= kMemCardModeCount)
        return;
    s->mode = uint32_t(mode);
    // The lock lasts until ProcessShutdown sets it back to -1.
    if (mode == MEMCARD_MODE_LOAD || mode == MEMCARD_MODE_SAVE)
    {
        if (const FrontEndData* data = FrontEnd_GetData())
            SetInputLock(data->lastInputSlot);
    }
    else if (mode == MEMCARD_MODE_IN_GAME && !s->remembered)
        s->mode = MEMCARD_MODE_NONE;
}

int32_t MemCardUi_GetRequestedMode()
{
    return g_state ? int32_t(g_state->mode) : MEMCARD_MODE_NONE;
}

Process* MemCardUi_CreateProcess()
{
    MemCardUiState* s = g_state;
    if (!s || s->disabled || s->mode == MEMCARD_MODE_NONE)
        return nullptr;
    // The process is kept in the state, so repeated calls return the same one until it shuts down.
    if (!s->process)
    {
        s->process = Process_Create();
        if (!s->process)
            return nullptr;
        Process_SetInit(s->process, ProcessInit);
        Process_SetUpdate(s->process, ProcessUpdate);
        Process_SetRender(s->process, MemCardUi_ProcessRender);
        Process_SetShutdown(s->process, ProcessShutdown);
    }
    return s->process;
}

int32_t MemCardUi_GetSaveSizeKb()
{
    return SaveDevice_SizeInKb(kSaveRecordSize);
}

uint32_t MemCardUi_NeededBytes()
{
    // Whole kilobytes, not the record's own size: 828 bytes count as 1 KB, so 1024 are needed.
    return 1024u * uint32_t(MemCardUi_GetSaveSizeKb());
}

void MemCardUi_GetPanelImages(Sprite** panel, Sprite** dimmer, Sprite** frame)
{
    // Without a state the outs that were given are set to null, not left as they were.
    const MemCardUiState* s = g_state;
    if (panel)
        *panel = s ? s->panel : nullptr;
    if (dimmer)
        *dimmer = s ? s->dimmer : nullptr;
    if (frame)
        *frame = s ? s->frame : nullptr;
}

void MemCardUi_SetMessage(uint32_t titleId, uint32_t messageId, uint32_t titleHash, uint32_t messageHash,
                          uint8_t infoNumber, uint32_t kind)
{
    MemCardUiState* s = g_state;
    if (!s)
        return;
    s->titleId = titleId;
    s->messageId = messageId;
    s->titleHash = titleHash;
    s->messageHash = messageHash;
    s->infoNumber = infoNumber;
    s->messageKind = kind;
    // The zero also starts the slot check at slot 0 and the work steps at frame 0. A question
    // starts on no, so a stray confirm does not accept it.
    s->cursor = kind == MEMCARD_KIND_YES_NO ? 1 : 0;
    s->messageTimer = 0.0f;
    // WorkStep does nothing unless this is clear.
    s->lastResult = MEMCARD_RESULT_DONE;
}

int MemCardUi_ScanCards(char* letters)
{
    char found[kSaveDeviceCards];
    // The clamp turns a negative count into an empty list and keeps the sort inside the array.
    const int count = std::clamp(SaveDevice_GetDriveLetters(found), 0, kSaveDeviceCards);
    std::sort(found, found + count);
    if (letters)
    {
        // The caller's buffer needs room for the count and a terminator: E and C come back as "CE"
        // and a zero. A null buffer just gets the count.
        std::memcpy(letters, found, size_t(count));
        letters[count] = '\0';
    }
    return count;
}

int MemCardUi_IsCardReady(char)
{
    if (g_state)
        g_state->lastResult = MEMCARD_RESULT_DONE;
    return 1;
}
