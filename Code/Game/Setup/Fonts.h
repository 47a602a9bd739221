// The game's fonts: the placeholder default font, the primary font and four
// secondary fonts (the PC set, else the PS2 set). With the animating-font
// flag off all four secondary handles are one font.
#pragma once

#include <cstdint>

struct Font;

// Into the shared front-end record; each handle holds its own reference.
void Game_LoadFonts();
// Drops every handle Game_LoadFonts gave out.
void Game_ReleaseFonts();
Font* Game_GetPrimaryFont();
// Secondary font 0.
Font* Game_GetSecondaryFont();
// None from 4 on.
Font* Game_GetSecondaryFontByIndex(uint32_t index);
