// Shared between the jukebox's files.
#pragma once

void Jukebox_RegisterCallbacks();
// Forgets the track the display saw last.
void Jukebox_ResetDisplay();
