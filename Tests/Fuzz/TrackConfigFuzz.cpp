// Compiled configuration files of any bytes as a race level: the level is read
// as a race start reads it, at a difficulty chosen by the input's size; what
// it sets stays within the numbers (clip distances above 0, a fog start and a
// track time that are numbers) and a second read of it agrees.
#include "FuzzCache.h"
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Track/Track.h"
#include "Game/Waypoint/Waypoint.h"
#include "LevelFuzz.h"

#include <cmath>
#include <filesystem>

namespace
{
constexpr const char* kLevel = "Configs\\Levels\\Fuzz.cfg";

struct Read
{
    float nearClip, farClip, fogStart, trackTime;
    uint32_t fogColour, laps, views;
};

Read LoadLevel()
{
    TruckMain_LoadTrackConfig(0);
    return {Track_GetNearClip(), Track_GetFarClip(), Track_GetFogStart(), Game_GetTrackTime(),
            Track_GetFogColour(), Game_GetLapCount(), Track_IsFarClipForViews()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Level& level = fuzz::StartLevel();
    const std::string path = fuzz::CacheFile(kLevel, "cfb");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    fuzz::WriteInput(path.c_str(), data, size);
    Track_Init(level.pool);
    Waypoint_FreeAll();
    Game_SetDifficulty(static_cast<uint32_t>(size % 5));
    Game_SetTrackTime(3600.0f);
    RaceSetup_SetLevel(kLevel, 0);
    const Read first = LoadLevel();
    fuzz::Check(first.nearClip > 0.0f && std::isfinite(first.nearClip));
    fuzz::Check(first.farClip > 0.0f && std::isfinite(first.farClip));
    fuzz::Check(std::isfinite(first.fogStart) && std::isfinite(first.trackTime));
    const Read second = LoadLevel();
    fuzz::Check(second.nearClip == first.nearClip && second.farClip == first.farClip &&
                second.fogStart == first.fogStart && second.trackTime == first.trackTime &&
                second.fogColour == first.fogColour && second.laps == first.laps && second.views == first.views);
    Objects_EmptyPool(level.pool);
    Track_Shutdown();
    return 0;
}
