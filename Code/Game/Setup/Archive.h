// Group archives. Each game state names its group ("FrontEnd", "TruckMain",
// a level's group); mounting one closes the archive mounted before and opens
// "Resource\D\HHHHHHHH.wad", HHHHHHHH being the group name's hash and D its
// first digit. Without that file the data folder is read. Once the single
// archive "SingleWad" is in use (or "SingleWadBuild" is given) every later
// mount without force does nothing.
#pragma once

#include <cstdint>

// Wad_Open's result, 0 when skipped.
uint32_t Game_MountWad(const char* group, uint32_t force);
// The group of a file named by its path: the last part after "\", less its
// last four characters (the extension) when it is longer than four.
uint32_t Game_MountWadOfFile(const char* path);
// The archive path of a group in out (at least 32 bytes).
void Game_MakeWadPath(const char* group, char* out, uint32_t size);
void Game_SetSingleWad(uint32_t on);
uint32_t Game_IsSingleWad();
