// The race game type's process ("GAME_TYPE_TRUCKMAIN"): the race of every
// game mode and a whole cup, from its loads to the return to the front end.
#pragma once

#include <cstdint>

// The announcer's and the crowd's lines in sound group 0 under the names
// the race speaks them by: "startEngines", "321Go", "Lap_2nd" to "Lap_4th",
// "Lap_Final", three variants each of "Place_1st" to "Place_4th" and
// "crowd_Cheer"; and under the names of the racers' own speech:
// "SpeechLapNum" (the 2nd to 4th lap), "SpeechFinalLap", "SpeechPlaceSting"
// (variant 3p + k is place p's line k) and "cheer". A file that does not
// load is left out.
void TruckMain_AddRaceSounds();
