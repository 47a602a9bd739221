// The menu input tests every menu of the game reads (the front-end pages,
// the pause menu, the in-game menus, the memory-card screens, the music
// game's menus), and the pad sequences typed on the credits page.
//
// A test takes a player slot (0 to 7) or kAllSlots and answers 1 or 0. A slot
// takes part when it has an input device (Pads_GetPlayerDevice), its
// controller is not idle while masking is on (FrontEndData::controllerIdle),
// and the input is not locked to another slot (FrontEndData::inputLock).
// Slots are tried in ascending order; the first that passes is kept as the
// last slot (FrontEndData::lastInputSlot). With FrontEndData::inputDisabled
// set every test answers 0. The actions are the menu bindings of the pads
// (Pads_GetBinding): 0 up, 1 down, 2 left, 3 right, 4 select, 5 and 6 two
// further buttons, 7 back, 10 the keyboard's Escape.
#pragma once

#include <cstdint>

constexpr uint8_t kAllSlots = 255;

// Just pressed this frame.
int FrontEnd_IsUpPressed(uint8_t slot);
int FrontEnd_IsDownPressed(uint8_t slot);
int FrontEnd_IsLeftPressed(uint8_t slot);
int FrontEnd_IsRightPressed(uint8_t slot);
int FrontEnd_IsSelectPressed(uint8_t slot);
int FrontEnd_IsAction5Pressed(uint8_t slot);
int FrontEnd_IsAction6Pressed(uint8_t slot);
// Back, or Escape on a slot whose device is the keyboard.
int FrontEnd_IsBackPressed(uint8_t slot);
// Start (pad button 24) of the pad numbered like the slot, or the keyboard's
// Escape for any slot that takes part.
int FrontEnd_IsStartPressed(uint8_t slot);
// Held beyond 0.75, on every frame while held.
int FrontEnd_IsUpHeld(uint8_t slot);
int FrontEnd_IsDownHeld(uint8_t slot);
int FrontEnd_IsLeftHeld(uint8_t slot);
int FrontEnd_IsRightHeld(uint8_t slot);

// A removed controller is never reported here: always 0.
int FrontEnd_IsPadDisconnected(uint8_t slot);
int FrontEnd_IsAnyPadDisconnected(uint32_t unused);
// Select by slot 0, 1, 2 or 3.
int FrontEnd_IsSelectPressedByHumans();
// Up and Down by any slot, or Left and Right on a Horizontal page.
int FrontEnd_IsPrevPressed();
int FrontEnd_IsNextPressed();

// Reads the pad sequences on the credits page; a sequence's presses must
// follow each other within one second.
void FrontEnd_CheckCheats(float frameTime);
// The entry buffer back to spaces and its timer to 0 (as a program starts).
void FrontEnd_ResetCheats();
