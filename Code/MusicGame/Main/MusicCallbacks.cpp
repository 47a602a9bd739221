// The interface callbacks the level's screens and HUDs name: the safe areas
// elements keep to (the whole title-safe screen, or a player's half of it),
// and the start of the level from the level-start screen.
#include "MusicGame/Main/MusicMainInternal.h"

#include "Interface/KiCallback.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "MusicGame/Player/MusicPlayer.h"

namespace
{
constexpr float kSafeOffset[2] = {64.0f, 48.0f};
constexpr float kSafeSize[2] = {512.0f, 384.0f};
// The upper half's area runs from 48 to 192 and the lower's from 240 to 384 (240 + 144), so both
// lie within the whole area's 48 to 432 with 48 between them.
constexpr float kLowerHalfOffset[2] = {64.0f, 240.0f};
constexpr float kHalfSize[2] = {512.0f, 144.0f};

// An owner that is not an element is left alone, and the result is 1 either way.
uint32_t PlaceElement(void* owner, const float* offset, const float* size)
{
    if (!KiElement_IsElement(owner))
        return 1;
    auto* element = static_cast<KiElement*>(owner);
    KiElement_OverrideOffset(element, offset, 0);
    KiElement_OverrideSize(element, size, 0);
    return 1;
}
} // namespace

uint32_t MusicMain_UpdateSafeAreaGeneral(VariableList*, void* owner, KiFrontEnd*)
{
    return PlaceElement(owner, kSafeOffset, kSafeSize);
}

uint32_t MusicMain_UpdateSafeAreaPlayer(VariableList*, void* owner, KiFrontEnd* context)
{
    const auto* player = static_cast<const MusicPlayer*>(KiFrontEnd_GetUserData(context));
    const MusicMainState* state = MusicMain_State();
    // A lone player, or a screen whose user data holds no player, gets the whole area.
    if (!player || !state || state->playerCount <= 1)
        return PlaceElement(owner, kSafeOffset, kSafeSize);
    return PlaceElement(owner, player->index == 0 ? kSafeOffset : kLowerHalfOffset, kHalfSize);
}

uint32_t MusicMain_StartLevel_InterfaceCallback(VariableList*, void*, KiFrontEnd*)
{
    MusicMainState* state = MusicMain_State();
    if (!state)
        return 1;
    // The screens must be down for the song to run, since FollowSong pauses it while they are
    // active.
    KiFrontEnd_SetActive(state->screens, 0);
    MusicMain_StartLevel(state);
    // From here on MusicMain_Update lets the start button or a lost pad open the pause menu.
    state->flags |= kMusicLevelStarted;
    return 1;
}

// Interface data refers to these functions by text, so each string must match the name used there.
void MusicMain_RegisterCallbacks()
{
    KiCallback_Register("MusicMain_UpdateSafeAreaGeneral", MusicMain_UpdateSafeAreaGeneral);
    KiCallback_Register("MusicMain_UpdateSafeAreaPlayer", MusicMain_UpdateSafeAreaPlayer);
    KiCallback_Register("MusicMain_StartLevel_InterfaceCallback", MusicMain_StartLevel_InterfaceCallback);
}
