// The music game's notes of a score's marked part, as its notes file holds
// them: a count line, then "time:string:duration[:value]" a note, times in
// milliseconds, the string as its bit (1, 2, 4, 8, 16 for strings 0 to 4).
//   - lane by pitch: the part's distinct pitches spread over the five
//     strings in their order, the lowest on the first, the highest on the last;
//   - a chord where notes start together (one note a string);
//   - a sustain for a note that sounds at least a beat, its duration what it sounds;
//   - a value of 1 for a note of a quick run: a single note starting at most
//     a third of a beat after a single note on another string that is no
//     sustain, so it plays without a strum.
#pragma once

#include "Tools/SoundScore.h"

#include <string>
#include <vector>

std::string SoundNotes_Chart(std::vector<ScoreNote> notes);
