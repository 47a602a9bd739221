// What the player's files share.
#pragma once

#include "MusicGame/Player/MusicPlayer.h"

// The judging and display cursors start again when the song position goes back.
void MusicPlayer_FollowPosition(MusicPlayer* player, int32_t songPositionMs);
// The slot without a note, its looks back to "normal" at time 0 and hidden.
void MusicPlayer_FreeSlot(MusicNoteSlot* slot);
