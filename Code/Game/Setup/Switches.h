// The game's developer switches, read once from the command line at start-up.
// Each is taken out of the shared argument list; "BuildProcess",
// "PlatformProcess", "PsfBuild", "BossTest", "AI", "EngineSpeed" and
// "PlayerOrder" are taken out too and do nothing.
#pragma once

#include <cstdint>

void Game_ReadSwitches();
void Game_ResetSwitches();
uint32_t Game_IsWadProcess();
uint32_t Game_IsTestProcess();
// Starts straight into a two-player race without logos.
uint32_t Game_IsPromoDemo();
// Keeps every file in the data folder: no group archive is mounted.
uint32_t Game_IsSingleWadBuild();
