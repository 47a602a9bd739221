// The race camera's other modes: the rear view, the tour of the level's
// fixed camera points (and their table), the watch and the animated camera.
#include "Game/Camera/RaceCameraInternal.h"

#include "Engine/Base/Memory.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"

#include <algorithm>

namespace
{
// Places the camera for the modes that do not chase: each update works out a position and a look
// direction and hands both to RaceCamera_Place. The rear view and the fixed points start from the
// target's frame, the watch turns on the spot, and the animated mode copies a scene's camera node.
// The fixed points live in one table shared by every camera, filled through
// RaceCamera_AddFixedPoint and dropped by RaceCamera_FreeFixedPoints, while the index into it
// belongs to each camera.
struct FixedPoints
{
    Vector3d points[kFixedCameraPoints];
    uint32_t count;
};

// Null until the first point is added and again after the table is freed.
FixedPoints* g_fixed;
} // namespace

void RaceCamera_AddFixedPoint(const Vector3d* position, uint32_t index)
{
    if (index >= kFixedCameraPoints)
        return;
    // The zeroed memory matters: count has to start at 0.
    if (!g_fixed)
        g_fixed = static_cast<FixedPoints*>(Mem_Calloc(sizeof(FixedPoints), alignof(FixedPoints)));
    if (!g_fixed)
        return;
    g_fixed->points[index] = *position;
    // Counts calls, not the highest index, and the tour visits the indices below count. Points
    // must therefore be added from index 0 without gaps or repeats.
    g_fixed->count = std::min(g_fixed->count + 1, kFixedCameraPoints);
}

void RaceCamera_FreeFixedPoints()
{
    Mem_Free(g_fixed);
    // Lets a later add allocate a new table, and makes the tour report 0 until then.
    g_fixed = nullptr;
}

void RaceCamera_UpdateRearView(RaceCamera* c)
{
    const TargetFrame t = RaceCamera_Target(c, 0);
    const Vector3d p = RaceCamera_FromTarget(t, c->offsetRear);
    const Vector3d look = RaceCamera_FromTarget(t, c->interestOffsetRear);
    const Vector3d d = RaceCamera_Direction(p, look, c->viewDirection);
    c->smoothing = 1.0f;
    // After a cut the old direction means nothing, so it is replaced instead of blended.
    if (c->snap)
        c->viewDirection = d;
    else
    {
        Vector3d& v = c->viewDirection;
        // The vertical part follows more slowly than the others: for a change of 0.4, one update
        // moves x by 0.38 but y by only 0.1. Only the direction is smoothed; the position is taken
        // as it is.
        v = {Math_Lerp(v.x, d.x, 0.95f * c->smoothing), Math_Lerp(v.y, d.y, 0.25f * c->smoothing),
             Math_Lerp(v.z, d.z, 0.95f * c->smoothing)};
    }
    RaceCamera_Place(c, p, c->viewDirection, g_upAxis);
    c->cameraPosition = p;
    c->snap = 0;
}

int RaceCamera_UpdateFixedPoints(RaceCamera* c)
{
    if (!g_fixed || g_fixed->count == 0)
        return 0;
    const TargetFrame t = RaceCamera_Target(c, 0);
    TargetFrame lowered = t;
    // Aims 2 units below the usual interest point, on a copy so that t stays intact.
    lowered.position.y -= 2.0f;
    const Vector3d target = RaceCamera_FromTarget(lowered, c->interestOffsetRear);
    // The index is kept between updates and may come from a longer table.
    if (c->fixedPointIndex >= g_fixed->count)
        c->fixedPointIndex = 0;
    // At most one step an update, once the next point is as near.
    const uint32_t next = c->fixedPointIndex + 1 < g_fixed->count ? c->fixedPointIndex + 1 : 0;
    // A tie moves on. With a single point next is the same index, so the camera stays there.
    if (Vec3_DistanceSq(&target, &g_fixed->points[c->fixedPointIndex]) >=
        Vec3_DistanceSq(&target, &g_fixed->points[next]))
        c->fixedPointIndex = next;
    const Vector3d& p = g_fixed->points[c->fixedPointIndex];
    RaceCamera_Place(c, p, RaceCamera_Direction(p, target, c->viewDirection), g_upAxis);
    return 1;
}

// The position stays where another mode last stored it; only the direction follows the target.
void RaceCamera_UpdateWatch(RaceCamera* c)
{
    Vector3d look;
    Node_LocalToWorld(c->targetNode, &look, &c->interestOffset[c->slot]);
    RaceCamera_Place(c, c->cameraPosition, RaceCamera_Direction(c->cameraPosition, look, c->viewDirection),
                     g_upAxis);
}

void RaceCamera_UpdateAnimated(RaceCamera* c)
{
    // Without a scene or a camera node in it, the frame simply keeps its last placement.
    if (!c->animScene)
        return;
    Node* camera = Scene_GetCameraNode(c->animScene, 0, nullptr);
    if (!camera)
        return;
    Vector3d p, at, up;
    Node_GetWorldPosition(camera, &p);
    Node_GetWorldOrientation(camera, &at, &up);
    RaceCamera_Place(c, p, at, up);
}
