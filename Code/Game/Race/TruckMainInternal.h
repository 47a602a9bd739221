// What the race process's files share: its one state record and the steps
// its frame, its render and its end of race call in each other.
#pragma once

#include "Game/Mode/GameMode.h"
#include "Game/Race/TruckMain.h"

#include <cstdint>

struct Font;
struct GameObject;
struct HudInstance;
struct InGameMenu;
struct KhWorld;
struct Pool;
struct Sprite;

struct TruckMainState
{
    uint32_t unused;
    uint32_t humanCount;
    uint32_t phase;
    Font* defaultFont;
    Pool* levelObjects;
    Pool* weaponObjects;
    Pool* spawnedObjects;
    uint32_t levelIndex;
    uint32_t endState;
    RaceScore score; // the best lap, the richest racer and the star award
    uint32_t quitRequest;
    float introFade;
    float saveFade;
    float nextLevelFade;
    float countdownClock;
    float raceClock;
    Sprite* blankLogo;
    uint32_t restartKeepsAward;
    uint32_t replayLevelHash;
    uint32_t quitToFrontendHash;
    HudInstance* generalHud; // none while the race has no HUD
    uint32_t resultsAcknowledged;
    uint32_t hudPagePending;
    uint32_t lapCount;
    float blinkTimer; // the intro's blinking line
};

// The race's state; none outside a race.
TruckMainState* TruckMain_State();
KhWorld* TruckMain_World();

// The racers' vehicles in list order (none for a racer without one); their count.
uint32_t TruckMain_Racers(GameObject* out[], uint32_t capacity);

// The frame's phase; the intro takes the rest of the frame's time away.
void TruckMain_RunPhase(TruckMainState* state, float& dt);
// Every racer's engine sound for this frame.
void TruckMain_UpdateEngineSounds(const TruckMainState* state, uint32_t menuShowing);
// The end of a race after its results: the fades, the save's child, the next level.
Process* TruckMain_AdvanceEndState(TruckMainState* state, Process* process, float dt);
// The results, their acknowledgement and the step after it; drawn every frame.
void TruckMain_RenderFinish(TruckMainState* state);
// The results' own lines: the promotional demo's "YOU WIN!" and "YOU LOSE!".
void TruckMain_DrawResults(const TruckMainState* state);
