// The map scene's marker nodes: grid positions, the racing line, the fixed
// camera points, and the pickups that the time trial and qualifying leave out.
#include "Game/Track/TrackInternal.h"

#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/Racers/Players.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Core/Object.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* kGridPrefix = "__TruckPosition";
constexpr const char* kWaypointPrefix = "__Waypoint";
constexpr const char* kCameraPrefix = "__Fixed_Camera";
constexpr const char* kPickupNames[] = {"pickup", "pickup_special", "star", "dollar2", "star_silver", "Kredit_Token"};

// The text after the prefix, or none when the name does not begin with it.
const char* After(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return std::strncmp(name, prefix, length) == 0 ? name + length : nullptr;
}

// The decimal digits at the text's start; 0 without any, at most 2^31 - 1.
uint32_t Digits(const char* text)
{
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value > 214748363u ? 2147483647u : value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

// The number up to the next "_" (or the end); 0 when it is none.
float OrderValue(const char* text)
{
    char field[64];
    const size_t length = std::min(std::strcspn(text, "_"), sizeof field - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
    const float value = std::strtof(field, nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

bool IsPickup(const char* baseName)
{
    for (const char* pickup : kPickupNames)
        if (std::strcmp(baseName, pickup) == 0)
            return true;
    return false;
}
} // namespace

uint32_t TruckMain_FilterLevelObject(Node* node, const char* baseName)
{
    const uint32_t mode = GameMode_Get();
    if ((mode == GAME_MODE_TIME_TRIAL || mode == GAME_MODE_QUALIFY) && baseName && IsPickup(baseName))
        return 1;
    char name[kObjectNameSize];
    if (!node || !Node_GetName(node, name, sizeof name))
        return 0;
    const char* rest = nullptr;
    Vector3d position, forward, up;
    Node_SyncWorld(node);
    Node_GetWorldPosition(node, &position);
    Node_GetWorldOrientation(node, &forward, &up);
    if ((rest = After(name, kGridPrefix)) != nullptr)
        Players_SetGridPosition(Digits(rest), &position, &forward, &up);
    else if ((rest = After(name, kWaypointPrefix)) != nullptr)
        Waypoint_Add(&position, &forward, &up, OrderValue(rest), 0, name);
    else if ((rest = After(name, kCameraPrefix)) != nullptr)
        RaceCamera_AddFixedPoint(&position, Track_State().fixedCameraCount++);
    else
        return 0;
    return 1;
}

uint32_t Track_GetFixedCameraCount()
{
    return Track_State().fixedCameraCount;
}
