// Map-scene node names of any bytes, one a line, through the level's marker
// filter in a mode chosen by the first byte: a marker is consumed and adds
// its waypoint or camera point (none past the path's capacity), a pickup is
// consumed only in the time trial and qualifying, any other name is left to
// the object system.
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/Track/Track.h"
#include "Game/Waypoint/Waypoint.h"
#include "LevelFuzz.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
bool Begins(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool IsPickup(const std::string& base)
{
    for (const char* pickup : {"pickup", "pickup_special", "star", "dollar2", "star_silver", "Kredit_Token"})
        if (base == pickup)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Level& level = fuzz::StartLevel();
    Track_Init(level.pool);
    Waypoint_FreeAll();
    const uint32_t modes[] = {GAME_MODE_SINGLE_RACE, GAME_MODE_TIME_TRIAL, GAME_MODE_QUALIFY, GAME_MODE_DEATH_RACE};
    const uint32_t mode = modes[size ? data[0] % 4 : 0];
    GameMode_Set(mode);
    const bool noPickups = mode == GAME_MODE_TIME_TRIAL || mode == GAME_MODE_QUALIFY;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t waypoints = 0, cameras = 0;
    for (size_t start = size ? 1 : 0; start <= text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A node name ends at its first zero byte.
        const std::string line = text.substr(start, end - start).c_str();
        start = end + 1;
        // The scene reader's base name: the node name less its "_00" ending.
        const std::string base = line.size() > 3 && line[line.size() - 3] == '_' ? line.substr(0, line.size() - 3) : line;
        Node* node = Node_Create(nullptr);
        fuzz::Check(node != nullptr);
        Node_SetName(node, line.c_str());
        const Vector3d at = {static_cast<float>(line.size()), 0.0f, static_cast<float>(waypoints)};
        Node_SetPosition(node, &at);
        char name[kObjectNameSize] = {};
        Node_GetName(node, name, sizeof name);
        const uint32_t consumed = TruckMain_FilterLevelObject(node, base.c_str());
        Node_Destroy(&node);

        const bool pickup = noPickups && IsPickup(base);
        const bool waypoint = !pickup && Begins(name, "__Waypoint");
        const bool camera = !pickup && Begins(name, "__Fixed_Camera");
        const bool marker = waypoint || camera || (!pickup && Begins(name, "__TruckPosition"));
        fuzz::Check(consumed == (pickup || marker ? 1u : 0u));
        waypoints += waypoint;
        cameras += camera;
        fuzz::Check(Waypoint_GetCount() == std::min(waypoints, kWaypointCapacity));
        fuzz::Check(Track_GetFixedCameraCount() == cameras);
    }
    Waypoint_Prepare();
    Track_Shutdown();
    return 0;
}
