// "FrontEnd_Hybrid1": a menu of the interface layer inside the page-table
// front end. While the page is current the interface front end named by the
// page's "userStringVar" ("FILE|START PAGE") runs and draws with eight
// controllers of its own, and the page table's input tests are silent. Its
// pages reach the game through three interface callbacks, one of which,
// "FrontEndHybrid_Callback_LaunchLevel", is the only way to the music game.
#pragma once

#include <cstdint>

struct KiFrontEnd;
struct VariableList;

void FrontEnd_Hybrid1_Load(float* unused);
void FrontEnd_Hybrid1_Unload(float* unused);
void FrontEnd_Hybrid1_Enter(float* unused);
void FrontEnd_Hybrid1_Exit(float* unused);
void FrontEnd_Hybrid1_Update(float* frameTime);
void FrontEnd_Hybrid1_Render(float* unused);
// The interface front end while the page's state exists; none otherwise.
KiFrontEnd* FrontEndHybrid_GetFrontEnd();

// Registers, in this order: "FrontEndHybrid_Callback_LaunchLevel" (level
// file, game-type name without "GAME_TYPE_": the level alone in the race
// setup, that game type current, and on to the launch page with the input
// locked to slot 0), "FrontEndHybrid_Callback_CallFrontendGoBack" (back in
// the page history) and "FrontEndHybrid_Callback_SetGlobalVariableValue"
// (target and source names of the game's variables, as hashes). Called once
// the interface layer has started.
void FrontEndHybrid_RegisterCallbacks();
uint32_t FrontEndHybrid_Callback_LaunchLevel(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t FrontEndHybrid_Callback_CallFrontendGoBack(VariableList* args, void* owner, KiFrontEnd* context);
uint32_t FrontEndHybrid_Callback_SetGlobalVariableValue(VariableList* args, void* owner, KiFrontEnd* context);
