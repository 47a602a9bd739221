// The sample data's karts and levels the race tests race on.
#pragma once

namespace test
{
inline const char* const kKarts[] = {
    "Vehicles\\Config\\50cc\\Kart00.cfg", "Vehicles\\Config\\50cc\\Kart01.cfg",
    "Vehicles\\Config\\50cc\\Kart02.cfg", "Vehicles\\Config\\50cc\\Kart03.cfg",
    "Vehicles\\Config\\50cc\\Kart04.cfg", "Vehicles\\Config\\50cc\\Kart05.cfg",
    "Vehicles\\Config\\50cc\\Kart06.cfg", "Vehicles\\Config\\50cc\\Kart07.cfg",
};
inline const char* const kCircuit01 = "Configs\\Levels\\Circuit01.cfg";
inline const char* const kCircuit02 = "Configs\\Levels\\Circuit02.cfg";
} // namespace test
