// The game's set-up before its first frame: the switches, the archive, the
// start-up logos, the pool sizes, the shared front-end record with the main
// view and the fonts, the sixteen scene frames, the default counts, the
// memory-card screens with their boot request, the localised text and the
// liquids.
#pragma once

#include <cstdint>

struct Font;
struct Node;

constexpr int32_t kGameFrames = 16;

// The liquids "Configs\Liquid.cfg" added.
uint32_t Game_PreInit();
// Everything Game_PreInit made, released and cleared.
void Game_FreeSetup();
// Scene frame 0..15, root nodes of their own; none outside.
Node* Game_GetFrame(int32_t index);
// The placeholder font the game holds apart from the front end's.
Font* Game_GetDefaultFont();
