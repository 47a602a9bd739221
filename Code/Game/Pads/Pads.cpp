/*
 * Keeps an input device and a binding preset for each of eight players, and finds the input code a
 * menu action has on the player's device. All of it lives in g_pads, which Pads_AssignDefaults
 * fills and the setters change one entry at a time. Pads_GetBinding compares the stored device
 * with the pad of the player's number to choose between the pad and key tables, and reads preset 0
 * whatever preset is stored. The devices are borrowed pointers; nothing here frees them.
 */
#include "Game/Pads/Pads.h"

#include "Engine/Data/LocalText.h"
#include "Engine/Input/Input.h"
#include "Game/Data/GameData.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Pad codes by action, one column a preset.
constexpr uint16_t kPadBindings[kPadActionCount][kPadPresets] = {
    {2, 2, 2},    {3, 3, 3},    {0, 0, 0},    {1, 1, 1},    {18, 20, 18}, {17, 17, 16}, {19, 16, 19},
    {16, 18, 20}, {20, 19, 17}, {22, 22, 22}, {24, 24, 24}, {25, 25, 25}, {21, 21, 21}, {23, 23, 23},
};

// Key codes by player, preset and action.
constexpr uint16_t kKeyBindings[kPadKeyboardPlayers][kPadPresets][kPadActionCount] = {
    {
        {200, 208, 203, 205, 28, 54, 157, 14, 53, 209, 1, 59, 211, 207},
        {200, 208, 203, 205, 28, 54, 157, 14, 201, 209, 1, 59, 211, 207},
        {200, 208, 203, 205, 14, 28, 54, 157, 201, 209, 1, 59, 211, 207},
    },
    {
        {17, 31, 30, 32, 57, 42, 58, 15, 16, 18, 1, 59, 44, 46},
        {17, 31, 30, 32, 29, 42, 58, 15, 16, 18, 1, 59, 44, 46},
        {17, 31, 30, 32, 29, 42, 58, 15, 16, 18, 1, 59, 44, 46},
    },
    {
        {23, 37, 36, 38, 184, 50, 49, 48, 22, 24, 1, 59, 51, 52},
        {23, 37, 36, 38, 184, 50, 49, 48, 22, 24, 1, 59, 51, 52},
        {23, 37, 36, 38, 184, 50, 49, 48, 22, 24, 1, 59, 51, 52},
    },
    {
        {72, 76, 75, 77, 74, 55, 78, 181, 156, 82, 1, 59, 71, 73},
        {72, 76, 75, 77, 74, 55, 78, 181, 156, 82, 1, 59, 71, 73},
        {72, 76, 75, 77, 74, 55, 78, 181, 156, 82, 1, 59, 71, 73},
    },
};

struct PlayerPads
{
    InputDevice* devices[kPadPlayers];
    uint8_t presets[kPadPlayers];
};

// Zeroed at program start, which is the same state Pads_Reset restores: null devices and preset 0.
PlayerPads g_pads;
} // namespace

void Pads_AssignDefaults()
{
    // The game data's maximum may exceed the arrays, so it is capped at their size.
    const uint32_t players = std::min(GameData_GetMaxHumans(), kPadPlayers);
    for (uint32_t p = 0; p < players; ++p)
    {
        g_pads.presets[p] = 0;
        g_pads.devices[p] = Input_GetDevice(INPUT_PAD, p);
    }
    const uint32_t pads = Input_GetDeviceCount(INPUT_PAD);
    if (pads == 4)
        return;
    // Starts at the first player without a pad: with 2 pads and 4 players, players 2 and 3 both
    // get keyboard 0. With as many pads as players or more the loop does nothing.
    for (uint32_t p = pads; p < players; ++p)
        g_pads.devices[p] = Input_GetDevice(INPUT_KEYBOARD, 0);
}

void Pads_Reset()
{
    g_pads = PlayerPads{};
}

void Pads_SetPlayerDevice(uint32_t player, InputDevice* device)
{
    if (player < kPadPlayers)
        g_pads.devices[player] = device;
}

InputDevice* Pads_GetPlayerDevice(uint32_t player)
{
    return player < kPadPlayers ? g_pads.devices[player] : nullptr;
}

void Pads_ApplyPreset(uint32_t player, uint8_t preset)
{
    if (player < kPadPlayers)
        g_pads.presets[player] = preset;
}

uint8_t Pads_GetPreset(uint32_t player)
{
    return player < kPadPlayers ? g_pads.presets[player] : 0;
}

uint32_t Pads_GetBinding(uint32_t player, uint32_t action)
{
    if (action >= kPadActionCount)
        return 0;
    InputDevice* device = Pads_GetPlayerDevice(player);
    // Only the pad of the player's own number counts. Player 1 holding pad 0 is answered from the
    // key table.
    if (device && device == Input_GetDevice(INPUT_PAD, player))
        return kPadBindings[action][0];
    return player < kPadKeyboardPlayers ? kKeyBindings[player][0][action] : 0;
}

char* Pads_GetControllerName(uint32_t player, char* out, size_t size)
{
    // Room enough for the 14 letters of the prefix, the ten digits of the largest number and the
    // terminator.
    char key[32];
    std::snprintf(key, sizeof key, "LS_CONTROLLER_%u", player + 1);
    return LocalText_Get(key, 0, out, size);
}
