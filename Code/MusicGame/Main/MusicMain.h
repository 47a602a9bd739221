// The music game, the second game type ("GAME_TYPE_MUSICGAME"): every human
// player plays a note highway in time with a streamed song, in one view per
// player, with the level's interface screens around it (a level-start
// screen, each player's HUD, the results) and a pause menu from configuration.
// Its level is the race setup's first level, block "LevelConfig".
#pragma once

#include <cstddef>
#include <cstdint>

struct InGameMenu;
struct KiFrontEnd;
struct MusicPlayer;
struct MusicStream;
struct Process;
struct VariableList;

constexpr size_t kMusicSongNameSize = 1024;
constexpr float kMusicMaxFrameTime = 0.04f;

enum : uint32_t
{
    kMusicLevelStarted = 1,
    kMusicSongFinished = 2,
    kMusicResultsShown = 4,
};

struct MusicMainState
{
    uint32_t flags;
    uint32_t playerCount;
    MusicPlayer* players;
    float nearClip;
    float farClip;
    KiFrontEnd* screens; // "mainMenu"; user word: this state
    char songName[kMusicSongNameSize];
    MusicStream* song;
    InGameMenu* pauseMenu;
    int32_t songPosition; // milliseconds
    int32_t songLength;   // -1 when unknown
    uint32_t levelHudPage;
    uint32_t resultsHudPage;
    uint32_t resultsPage;
};

// The game type's process; the argument is unused.
Process* MusicMain_Create(uint32_t unused);
void MusicMain_Init(Process* process);
Process* MusicMain_Update(Process* process, float frameTime);
void MusicMain_Render(Process* process);
void MusicMain_Shutdown(Process* process);
// The interface callbacks of the level's screens and HUDs; once at start-up.
void MusicMain_RegisterCallbacks();
// The song's volume, when one is open.
void MusicMain_SetMusicVolume(float volume);
// The running game's state; none outside it.
const MusicMainState* MusicMain_GetState();

// Interface callbacks: the safe areas of the general screens and of each
// player's HUD, and the level-start screen's Play.
uint32_t MusicMain_UpdateSafeAreaGeneral(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t MusicMain_UpdateSafeAreaPlayer(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t MusicMain_StartLevel_InterfaceCallback(VariableList* args, void* owner, KiFrontEnd* context);
