// What the music game's process files share: its one state, and the level's
// set-up and start.
#pragma once

#include "MusicGame/Main/MusicMain.h"

struct ConfigEntry;

// The running game's state; none outside it.
MusicMainState*& MusicMain_State();
// The song, pause menu, screens and players' keys of the race setup's first level.
void MusicMain_LoadLevelConfig(MusicMainState* state);
// The level from its start: notes and slots reset, the song loaded and
// played, every HUD on "levelHud".
void MusicMain_StartLevel(MusicMainState* state);
