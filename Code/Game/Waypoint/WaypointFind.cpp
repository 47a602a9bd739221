// Where a point stands on the path: its distance past a waypoint's plane and
// the waypoint whose approach it is nearest to.
#include "Game/Waypoint/WaypointInternal.h"

namespace
{
constexpr float kFarAway = 999999995904.0f;
constexpr float kAtWaypointSq = 0.00001f;
} // namespace

float Waypoint_GetPlaneDistance(const Waypoint* waypoint, const Vector3d* point)
{
    if (!waypoint)
        return 0.0f;
    return Vec3_PlaneDistance(point, &waypoint->position, &waypoint->travel);
}

Waypoint* Waypoint_FindNearest(const Vector3d* point)
{
    const WaypointPath* path = WaypointPath_Get();
    if (!path || !path->first)
        return nullptr;
    Waypoint* nearest = path->first;
    float best = kFarAway;
    for (Waypoint* w = path->first; w; w = w->next)
    {
        if (Waypoint_GetPlaneDistance(w, point) > 0.0f)
            continue;
        const Waypoint* from = Waypoint_GetPrevious(w);
        Vector3d closest;
        const float d = Vec3_DistanceToSegment(point, &from->position, &w->position, &closest);
        if (Vec3_DistanceSq(&closest, &w->position) <= kAtWaypointSq)
            continue;
        if (d < best)
        {
            best = d;
            nearest = w;
        }
    }
    return nearest;
}
