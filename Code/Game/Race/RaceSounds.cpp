// The announcer's and the crowd's sounds of a race.
#include "Game/Race/TruckMain.h"

#include "Engine/Sound/SoundList.h"

#include <string>

namespace
{
constexpr uint32_t kOwnLoad = 1024; // "321Go" keeps a load of the file to itself

const char* const kLapFiles[] = {"Announcer_Lap_2nd", "Announcer_Lap_3rd", "Announcer_Lap_4th"};
const char* const kLapNames[] = {"Lap_2nd", "Lap_3rd", "Lap_4th"};
const char* const kPlaces[] = {"1st", "2nd", "3rd", "4th"};
// The take of each of a place's three lines: the second place has two takes.
const int kPlaceTakes[4][3] = {{1, 2, 3}, {1, 2, 2}, {1, 2, 3}, {1, 2, 3}};

void Add(const std::string& file, const char* name, uint32_t flags = 0)
{
    SoundList_Add(file.c_str(), name, flags, nullptr);
}

std::string Speech(const std::string& line)
{
    return "SoundFX\\InGameSpeech\\" + line + ".wav";
}

std::string PlaceFile(uint32_t place, uint32_t line)
{
    return Speech(std::string("Announcer_Place_") + kPlaces[place] + "_" + std::to_string(kPlaceTakes[place][line]));
}

std::string CheerFile(uint32_t take)
{
    return "SoundFx\\Crowd_Cheer_" + std::to_string(take + 1) + ".wav";
}
} // namespace

void TruckMain_AddRaceSounds()
{
    Add(Speech("Announcer_Start_Engines"), "startEngines");
    Add(Speech("Announcer_321Go"), "321Go", kOwnLoad);
    for (uint32_t lap = 0; lap < 3; ++lap)
        Add(Speech(kLapFiles[lap]), kLapNames[lap]);
    Add(Speech("Announcer_Lap_Final"), "Lap_Final");
    for (uint32_t place = 0; place < 4; ++place)
    {
        const std::string name = std::string("Place_") + kPlaces[place];
        for (uint32_t line = 0; line < 3; ++line)
            Add(PlaceFile(place, line), name.c_str());
    }
    for (uint32_t take = 0; take < 3; ++take)
        Add(CheerFile(take), "crowd_Cheer");
    // The same lines under the names the racers' speech plays.
    for (uint32_t lap = 0; lap < 3; ++lap)
        Add(Speech(kLapFiles[lap]), "SpeechLapNum");
    Add(Speech("Announcer_Lap_Final"), "SpeechFinalLap");
    for (uint32_t place = 0; place < 4; ++place)
        for (uint32_t line = 0; line < 3; ++line)
            Add(PlaceFile(place, line), "SpeechPlaceSting");
    for (uint32_t take = 0; take < 3; ++take)
        Add(CheerFile(take), "cheer");
}
