// The menus' player devices: each human player's input device (a game
// controller, else the keyboard), its binding preset, and the input code of
// each menu action from the default tables.
#pragma once

#include <cstddef>
#include <cstdint>

struct InputDevice;

constexpr uint32_t kPadPlayers = 8;
constexpr uint32_t kPadKeyboardPlayers = 4;
constexpr uint32_t kPadPresets = 3;

enum PadAction : uint32_t
{
    PAD_ACTION_UP,
    PAD_ACTION_DOWN,
    PAD_ACTION_LEFT,
    PAD_ACTION_RIGHT,
    PAD_ACTION_SELECT,
    PAD_ACTION_EXTRA1,
    PAD_ACTION_EXTRA2,
    PAD_ACTION_BACK,
    PAD_ACTION_8,
    PAD_ACTION_9,
    PAD_ACTION_PAUSE,
    PAD_ACTION_11,
    PAD_ACTION_12,
    PAD_ACTION_13,
    kPadActionCount,
};

// Each player up to the game data's maximum humans gets preset 0 and the
// game controller of its number; unless exactly four controllers are
// present, the players without one share the keyboard.
void Pads_AssignDefaults();
// No devices, every preset 0.
void Pads_Reset();
// Players from 8 on are ignored and have none.
void Pads_SetPlayerDevice(uint32_t player, InputDevice* device);
InputDevice* Pads_GetPlayerDevice(uint32_t player);
void Pads_ApplyPreset(uint32_t player, uint8_t preset);
uint8_t Pads_GetPreset(uint32_t player);
// The preset-0 code of the action: the pad code when the player's device is
// the game controller of its number, else the player's key code (0 for a
// player without a key table, from 4 on).
uint32_t Pads_GetBinding(uint32_t player, uint32_t action);
// The text of "LS_CONTROLLER_" and player + 1, copied into out.
char* Pads_GetControllerName(uint32_t player, char* out, size_t size);
