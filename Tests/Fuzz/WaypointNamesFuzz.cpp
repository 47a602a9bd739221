// Waypoint node names of any bytes, one a line: each adds one waypoint (none
// past the capacity) whose values are finite once prepared, and the path
// stays a ring sorted by order value.
#include "Game/Waypoint/Waypoint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
bool Finite(const Vector3d* v)
{
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Waypoint_FreeAll();
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t names = 0;
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        // Places and orders from the name's bytes: ties and shared places come often.
        const float k = static_cast<float>(names);
        const float order = name.empty() ? 0.0f : static_cast<float>(static_cast<uint8_t>(name[0]) % 16);
        const Vector3d at = {std::fmod(k * 7.0f, 23.0f), 0.0f, name.size() > 1 ? float(name[1] % 4) : 0.0f};
        const Vector3d forward = {0.0f, 0.0f, -1.0f}, up = {0.0f, 1.0f, 0.0f};
        Waypoint_Add(&at, &forward, &up, order, names, name.c_str());
        ++names;
        Check(Waypoint_GetCount() == std::min(names, kWaypointCapacity));
        start = end + 1;
    }
    Waypoint_Prepare();
    const uint32_t count = Waypoint_GetCount();
    const Waypoint* w = Waypoint_GetFirst();
    for (uint32_t i = 0; i < count; ++i)
    {
        Check(w && Waypoint_GetPrevious(Waypoint_GetNext(w)) == w);
        Check(std::isfinite(Waypoint_GetCornerSpeed(w)) && std::isfinite(Waypoint_GetStraightSpeed(w)) &&
              std::isfinite(Waypoint_GetBrakeDistance(w)) && std::isfinite(Waypoint_GetHalfWidth(w)));
        Check(Waypoint_GetCornerSpeed(w) >= 0.1f && Waypoint_GetCornerSpeed(w) <= 1.0f &&
              Waypoint_GetStraightSpeed(w) <= 1.0f);
        Check(Finite(Waypoint_GetTravelDirection(w)) && Finite(Waypoint_GetSide(w)));
        if (w != Waypoint_GetLast())
            Check(Waypoint_GetOrder(w) <= Waypoint_GetOrder(Waypoint_GetNext(w)));
        w = Waypoint_GetNext(w);
    }
    Check(w == Waypoint_GetFirst());
    const Vector3d probe = {3.0f, 0.0f, 1.0f};
    Check(Waypoint_FindNearest(&probe) != nullptr);
    return 0;
}
