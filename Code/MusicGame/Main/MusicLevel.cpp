// The level: what its configuration names (the song, the pause menu, the
// screens and every player's highway), and its start, which every replay
// goes through again.
#include "MusicGame/Main/MusicMainInternal.h"

#include "Engine/Data/Config.h"
#include "Engine/Sound/Music.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Interface/KiFrontEnd.h"
#include "MusicGame/Player/MusicPlayer.h"

namespace
{
constexpr const char* kDefaultPauseMenu = "configs\\ingamemenu.cfg";

// The player's pad: the controller its slot chose, else its own number.
uint32_t PadOf(uint32_t player)
{
    const FrontEndData* data = FrontEnd_GetData();
    // Both missing data and a player beyond the slots count as no choice. If slot 1 chose
    // controller 3, player 1 gets pad 3; if it holds -1, player 1 gets pad 1.
    const int32_t chosen = data && player < kPlayerSlots ? data->controllerOfSlot[player] : -1;
    return chosen >= 0 ? static_cast<uint32_t>(chosen) : player;
}
} // namespace

// Needs the player count and the initialised players to be in place. Without a configuration it
// returns early, leaving the song name, pause menu and screens as they were.
void MusicMain_LoadLevelConfig(MusicMainState* state)
{
    ConfigEntry* config = Config_Load(RaceSetup_GetLevel(0));
    if (!config)
        return;
    Config_SetSection(config, "LevelConfig");
    Config_GetString(config, "musicFilename", state->songName, sizeof state->songName);
    const char* pauseMenu = Config_GetValue(config, "pauseMenu");
    state->pauseMenu = InGameMenu_Load(pauseMenu && *pauseMenu ? pauseMenu : kDefaultPauseMenu);
    InGameMenu_SetActive(state->pauseMenu, 0, 1);
    if (const char* screens = Config_GetValue(config, "mainMenu"); screens && *screens)
    {
        state->screens = KiFrontEnd_Create();
        KiFrontEnd_SetUserData(state->screens, state);
        KiFrontEnd_Load(state->screens, screens);
    }
    for (uint32_t i = 0; i < state->playerCount; ++i)
        MusicMain_LoadPlayerConfig(&state->players[i], config, PadOf(i));
    // Released last, because the loading of each player still reads from it.
    Config_Release(config);
}

// Serves the first start and every replay, so it resets whatever the last run left; the song is
// loaded anew and so begins at its start.
void MusicMain_StartLevel(MusicMainState* state)
{
    state->songPosition = 0;
    Music_Release(state->song);
    state->song = nullptr;
    for (uint32_t i = 0; i < state->playerCount; ++i)
        MusicPlayer_Reset(&state->players[i]);
    // -1 means unknown length. FollowSong then never ends the song, which also covers a level with
    // no song or one that failed to load.
    state->songLength = -1;
    if (state->songName[0])
    {
        state->song = Music_Load(state->songName, 0);
        if (state->song)
            state->songLength = static_cast<int32_t>(Music_GetLengthMs(state->song));
    }
    if (state->song)
    {
        Music_Play(state->song);
        const FrontEndData* data = FrontEnd_GetData();
        Music_SetVolume(state->song, data ? data->musicVolume : 1.0f);
    }
    for (uint32_t i = 0; i < state->playerCount; ++i)
    {
        KiFrontEnd* hud = state->players[i].hud;
        KiFrontEnd_SetActive(hud, 1);
        KiFrontEnd_SwitchPage(hud, KiFrontEnd_FindPage(hud, state->levelHudPage), 0, 0);
    }
    // Without clearing both, a replay would count as finished at once or never show its results.
    // The started flag stays set.
    state->flags &= ~(kMusicSongFinished | kMusicResultsShown);
}

// Changes just the song now loaded; the next start takes its volume from the front end's data
// again.
void MusicMain_SetMusicVolume(float volume)
{
    if (MusicMainState* state = MusicMain_State(); state && state->song)
        Music_SetVolume(state->song, volume);
}
