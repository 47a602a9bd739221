// The start-up movies of "Streams\VideoPC.dat" in the working folder: one a
// line, "NAME[,FLAG[,MARK]]". A mark beginning "PAL" plays only with the
// "-PAL" option, one beginning "NTSC" only without it (either in any case);
// any other line always plays.
#pragma once

// Whether a line's movie plays.
int StartupVideos_ShouldPlay(char** fields, int count, int pal);
// Limits the game controllers to two, then plays the list's movies. The
// engine's video-mode set-up calls it in full-screen mode.
void Game_PlayStartupVideos();
