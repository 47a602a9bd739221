// The race game type's process ("GAME_TYPE_TRUCKMAIN"): the race of every
// game mode and a whole cup, from its loads to the return to the front end.
// One race frame runs in a fixed order: the level and weapon objects, the
// projectiles, the race phase (intro, countdown, start, running race), one
// physics step, the racers; then the menus and the end of the race (results,
// banking through the memory-card screens, the next level of a cup).
#pragma once

#include <cstdint>

struct InGameMenu;
struct Pool;
struct Process;

enum TruckMainPhase : uint32_t
{
    kTruckPhaseIntro,
    kTruckPhaseCountdown,
    kTruckPhaseStart,
    kTruckPhaseRunning,
};

// End states of the race: 2 is not used.
enum TruckMainEndState : uint32_t
{
    kTruckEndNone = 0,
    kTruckEndResults = 1,
    kTruckEndAcknowledged = 3,
    kTruckEndFadeToSave = 4,
    kTruckEndSaving = 5,
    kTruckEndSaved = 6,
    kTruckEndFadeToNext = 7,
};

constexpr float kTruckMaxFrameTime = 0.04f;
constexpr float kTruckSettleTime = 1000.0f;  // the grid's settling step (the world clamps it)
constexpr float kTruckHoldTime = 0.5f;       // the karts are held this long into the countdown
constexpr float kTruckCountdownTime = 2.5f;  // "321Go" and the start from here

// The process record with the race's four callbacks; none when the engine has none to give.
Process* TruckMain_Create(uint32_t unused);
void TruckMain_Init(Process* process);
Process* TruckMain_Update(Process* process, float frameTime);
void TruckMain_Render(Process* process);
void TruckMain_Shutdown(Process* process);

// The race's three object pools: the level's objects, the weapons, and the
// objects made during the race; none outside a race.
Pool* TruckMain_GetLevelObjects();
Pool* TruckMain_GetWeaponObjects();
Pool* TruckMain_GetSpawnedObjects();
uint32_t TruckMain_GetPhase();
uint32_t TruckMain_GetEndState();
// 1 once the end state is not 0; 0 outside a race.
uint32_t TruckMain_IsRaceOver();
// -1 outside a race.
int32_t TruckMain_GetLevelIndex();
uint32_t TruckMain_GetHumanCount();
float TruckMain_GetCountdownClock();
float TruckMain_GetRaceClock();
uint32_t TruckMain_GetRestartKeepsAward();
void TruckMain_SetRestartKeepsAward(uint32_t on);
// The results page's acknowledgement: the race moves on from its results.
void TruckMain_AcknowledgeResults();
// The level's mission screens; the race stands still while they are open.
InGameMenu* TruckMain_GetInGameMenu();

// The level from its start: objects, racers, places, sounds and music put back.
void TruckMain_RestartLevel();
// A replay: the level restarted into its countdown.
void TruckMain_ReplayLevel();
// A cup's next level in the same process; past the cup's last the quit request.
void TruckMain_NextLevel();
// The race's progress banked, then the in-game save's screens.
void TruckMain_BankRace();

// The announcer's and the crowd's lines in sound group 0 under the names
// the race speaks them by: "startEngines", "321Go", "Lap_2nd" to "Lap_4th",
// "Lap_Final", three variants each of "Place_1st" to "Place_4th" and
// "crowd_Cheer"; and under the names of the racers' own speech:
// "SpeechLapNum" (the 2nd to 4th lap), "SpeechFinalLap", "SpeechPlaceSting"
// (variant 3p + k is place p's line k) and "cheer". A file that does not
// load is left out.
void TruckMain_AddRaceSounds();
