// Where a point stands on the path: its distance past a waypoint's plane and
// the waypoint whose approach it is nearest to.
#include "Game/Waypoint/WaypointInternal.h"

namespace
{
constexpr float kFarAway = 999999995904.0f;
constexpr float kAtWaypointSq = 0.00001f;

// Whether the point lies too far from the approach's middle for its distance
// to the approach to beat the best: no nearer than the middle's distance less
// half the approach's length, with room for rounding to spare.
bool CannotBeat(const Waypoint* w, const Vector3d* point, float best)
{
    const float reach = best * 1.0001f + 0.001f + w->approachHalf;
    return Vec3_DistanceSq(point, &w->approachMiddle) > reach * reach;
}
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
        if (Waypoint_GetPlaneDistance(w, point) > 0.0f || (path->prepared && CannotBeat(w, point, best)))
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
