// The loading screen: a full-screen picture with a frame and a two-block
// indicator sliding along a bar, redrawn and presented from inside the file
// reads of a long load (every eleventh read once 100 ms have passed). The
// same picture fades in over the menus on the launch page and between the
// menus and a game. Its pictures and layout are those of
// "Configs\FrontEnd\Load.cfg" in FrontEndData.
#pragma once

#include <cstdint>

// Installs the redraw as the engine's loading callback and starts the
// indicator again. Called before every long load.
void LoadingScreen_Begin(uint32_t unused);
// Removes the loading callback.
void LoadingScreen_End();
// One redraw: the picture, the frame and the indicator, presented at once.
// The indicator advances by at most a thirtieth of a second a redraw.
void LoadingScreen_Progress(uint32_t elapsedMs, float progress, void* data);
// Makes picture index (0 to 11) the current one. Without force nothing
// happens for the current index, a picture of the same path or an empty
// path. Index -1 leaves no picture; a picture that does not load gives
// picture 0, else a black one, and index 0.
void LoadingScreen_Select(int32_t index, int32_t force);
// The current picture over the whole screen at alpha t x 4 (at most 1), over
// white with drawBacking; 1 when the fade is complete in its direction
// (0 out, else in).
int LoadingScreen_Draw(int32_t drawBacking, float t, int32_t direction);
